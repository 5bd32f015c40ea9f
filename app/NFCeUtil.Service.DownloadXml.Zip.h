#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QSet>
#include <QString>
#include <exception>
// By its folder: libzip's header of the same name is on the include path too.
#include <minizip/zip.h>

class EFCreateError;
class EInOutError;

// The XML download's zip archive, written to a temporary file beside its target as the entries
// come, each entry compressed when it is added, so that neither the XML nor the archive is held in
// memory; the file takes the target's name only when the archive is complete.
//
// The writer calls back into this class for the file's work; no exception may cross its C code,
// so a callback that fails keeps what it caught and reports a failure, and the call into the
// writer that led to it raises it once the writer has returned.
class TNFCeUtilServiceDownloadXmlZip
{
public:
    explicit TNFCeUtilServiceDownloadXmlZip(const QString &AFileName);
    // Without Fechar the temporary file goes away and the target stays as it was.
    ~TNFCeUtilServiceDownloadXmlZip();

    TNFCeUtilServiceDownloadXmlZip(const TNFCeUtilServiceDownloadXmlZip &) = delete;
    TNFCeUtilServiceDownloadXmlZip &operator=(const TNFCeUtilServiceDownloadXmlZip &) = delete;

    // Deflated, at the root, without file attributes. A name already in the archive keeps its
    // first entry: a key repeated in the list reads the same XML again.
    void Add(const QString &AName, const QByteArray &AData);
    // Writes the archive's directory and puts the file in place of the target.
    void Fechar();

private:
    // Raw deflate into the open entry; one compressor serves every entry of the archive.
    void Comprimir(const QString &AName, const QByteArray &AData);

    static TNFCeUtilServiceDownloadXmlZip &Zip(voidpf AStream);
    static uLong Gravar(voidpf, voidpf AStream, const void *ABuffer, uLong ASize);
    static ZPOS64_T Posicao(voidpf, voidpf AStream);
    static long Posicionar(voidpf, voidpf AStream, ZPOS64_T AOffset, int AOrigin);
    // Writes the block gathered so far to the file at its place; false, with the file's reason
    // kept, when the file does not take it all.
    bool Despejar();

    // The file's first failure is kept, with its reason.
    void Falhou(const QString &ACausa);
    EFCreateError ErroArquivo() const;
    // A failure while an entry (AName) was added, or while the archive was finished (no name).
    EInOutError Falha(const QString &AName, const QString &ACausa) const;
    // What a callback caught travels on: the system's own failures as they are, any other
    // (memory that ran out) told as a failure of the entry.
    [[noreturn]] void RelancarFalhaRetorno(const QString &AName);
    // A failure of the file is told as such; any other in words, with the entry it hit.
    void Verificar(int AResultado, const QString &AName);

    // Only opened, put in place or dropped through Qt: the bytes go through Despejar.
    QSaveFile FArquivo;
    QByteArray FBloco;    // what goes to the file next, ending at FPosicao
    qint64 FPosicao = 0;  // where the writer is in the archive
    qint64 FTamanho = 0;  // the bytes the file holds
    zipFile FZip = nullptr;
    z_stream FDeflate{};
    Bytef FSaida[16384];
    bool FDescartando = false;
    QString FErroArquivo;
    std::exception_ptr FFalhaRetorno;
    QSet<QString> FNomes;
};
