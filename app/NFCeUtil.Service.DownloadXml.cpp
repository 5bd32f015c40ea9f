#include "app/NFCeUtil.Service.DownloadXml.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <ctime>
#include <exception>
#include <utility>
// By its folder: libzip's header of the same name is on the include path too.
#include <minizip/zip.h>

namespace
{
// The quickest level: on NFC-e notes (signatures, certificates and digests that do not compress)
// it costs under 3% in size against the highest, and deflate is a good part of a download's time.
constexpr int kNivelDeflate = Z_BEST_SPEED;
// Notes whose XML is read in one statement.
constexpr int kNotasPorLeitura = 200;

// What the archive writer's result code means, in words.
QString CausaZip(int AResultado)
{
    switch (AResultado) {
    case ZIP_ERRNO:
        return QStringLiteral("the file could not be written");
    case ZIP_PARAMERROR:
        return QStringLiteral("the archive writer refused the entry's name or fields");
    case ZIP_BADZIPFILE:
        return QStringLiteral("the archive writer found the archive it writes damaged");
    case ZIP_INTERNALERROR:
        return QStringLiteral("the archive writer failed inside (out of memory?)");
    default:
        return Format(QStringLiteral("the archive writer failed with code %d"), AResultado);
    }
}

// What the compressor's result code means, in words.
QString CausaDeflate(int AResultado, const char *AMensagem)
{
    QString causa;
    switch (AResultado) {
    case Z_MEM_ERROR:
        causa = QStringLiteral("out of memory");
        break;
    case Z_STREAM_ERROR:
        causa = QStringLiteral("invalid compressor state or level");
        break;
    case Z_BUF_ERROR:
        causa = QStringLiteral("no progress possible");
        break;
    case Z_VERSION_ERROR:
        causa = QStringLiteral("zlib of another version");
        break;
    default:
        causa = Format(QStringLiteral("code %d"), AResultado);
        break;
    }
    if (AMensagem && *AMensagem)
        causa += QStringLiteral(": ") + QString::fromLocal8Bit(AMensagem);
    return QStringLiteral("the compressor failed (") + causa + QLatin1Char(')');
}
} // namespace

// A zip archive written to a temporary file beside its target as the entries come, each entry
// compressed when it is added, so that neither the XML nor the archive is held in memory; the
// file takes the target's name only when the archive is complete.
//
// The writer calls back into this class for the file's work; no exception may cross its C code,
// so a callback that fails keeps what it caught and reports a failure, and the call into the
// writer that led to it raises it once the writer has returned.
class TNFCeUtilServiceDownloadXml::TZip
{
public:
    explicit TZip(const QString &AFileName)
        : FArquivo(AFileName)
    {
        if (!FArquivo.open(QIODevice::WriteOnly))
            throw ErroArquivo();
        zlib_filefunc64_def io{};
        io.zopen64_file = [](voidpf, const void *AArquivo, int) -> voidpf { return const_cast<void *>(AArquivo); };
        io.zwrite_file = &TZip::Gravar;
        io.ztell64_file = &TZip::Posicao;
        io.zseek64_file = &TZip::Posicionar;
        io.zclose_file = [](voidpf, voidpf) -> int { return 0; };
        io.zerror_file = [](voidpf, voidpf AStream) -> int {
            return Zip(AStream).FErroArquivo.isEmpty() && !Zip(AStream).FFalhaRetorno ? 0 : 1;
        };
        const int iniciado = deflateInit2(&FDeflate, kNivelDeflate, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY);
        if (iniciado != Z_OK)
            throw EInOutError(Format(QStringLiteral("Cannot create the archive \"%s\": %s"), FArquivo.fileName(),
                                     CausaDeflate(iniciado, FDeflate.msg)));
        FZip = zipOpen2_64(this, APPEND_STATUS_CREATE, nullptr, &io);
        if (!FZip) {
            deflateEnd(&FDeflate);
            if (FFalhaRetorno)
                RelancarFalhaRetorno(QString());
            throw ErroArquivo();
        }
    }

    // Without Fechar the temporary file goes away and the target stays as it was.
    ~TZip()
    {
        if (FZip) {
            // Only to free what the writer holds: nothing more needs to reach the file.
            FDescartando = true;
            zipClose(FZip, nullptr);
        }
        deflateEnd(&FDeflate);
    }

    TZip(const TZip &) = delete;
    TZip &operator=(const TZip &) = delete;

    // Deflated, at the root, without file attributes. A name already in the archive keeps its
    // first entry: a key repeated in the list reads the same XML again.
    void Add(const QString &AName, const QByteArray &AData)
    {
        if (FNomes.contains(AName))
            return;
        const QByteArray nome = AName.toUtf8();
        zip_fileinfo info{};
        const std::time_t agora = std::time(nullptr);
        std::tm local{};
        localtime_r(&agora, &local);
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
        // The language encoding flag tells unzipping tools that a name beyond ASCII is UTF-8.
        const bool ascii = std::none_of(nome.cbegin(), nome.cend(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        const uLong utf8 = ascii ? 0 : 1u << 11;
        // Compressed here rather than by the writer, which would mark text-like entries as text in
        // their internal attributes; an entry carries no attributes at all. "Made by" is ZIP 6.3
        // on MS-DOS, as on the archives this service has always written.
        Verificar(zipOpenNewFileInZip4_64(FZip, nome.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          kNivelDeflate, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          63, utf8, 0),
                  AName);
        Comprimir(AName, AData);
        const auto tamanho = static_cast<uInt>(AData.size());
        const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(AData.constData()), tamanho);
        Verificar(zipCloseFileInZipRaw64(FZip, static_cast<ZPOS64_T>(AData.size()), crc), AName);
        FNomes.insert(AName);
    }

    // Writes the archive's directory and puts the file in place of the target.
    void Fechar()
    {
        zipFile zip = FZip;
        FZip = nullptr;
        Verificar(zipClose(zip, nullptr), QString());
        if (!FArquivo.commit())
            throw ErroArquivo();
    }

private:
    // Raw deflate into the open entry; one compressor serves every entry of the archive.
    void Comprimir(const QString &AName, const QByteArray &AData)
    {
        int resultado = deflateReset(&FDeflate);
        if (resultado != Z_OK)
            throw Falha(AName, CausaDeflate(resultado, FDeflate.msg));
        FDeflate.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AData.constData()));
        FDeflate.avail_in = static_cast<uInt>(AData.size());
        while (resultado != Z_STREAM_END) {
            FDeflate.next_out = FSaida;
            FDeflate.avail_out = sizeof FSaida;
            resultado = deflate(&FDeflate, Z_FINISH);
            if (resultado != Z_OK && resultado != Z_STREAM_END)
                throw Falha(AName, CausaDeflate(resultado, FDeflate.msg));
            Verificar(zipWriteInFileInZip(FZip, FSaida, static_cast<unsigned>(sizeof FSaida - FDeflate.avail_out)), AName);
        }
    }

    static TZip &Zip(voidpf AStream) { return *static_cast<TZip *>(AStream); }

    static uLong Gravar(voidpf, voidpf AStream, const void *ABuffer, uLong ASize)
    {
        TZip &zip = Zip(AStream);
        if (zip.FDescartando || zip.FFalhaRetorno)
            return 0;
        try {
            const qint64 gravados = zip.FArquivo.write(static_cast<const char *>(ABuffer), static_cast<qint64>(ASize));
            if (gravados != static_cast<qint64>(ASize)) {
                zip.Falhou();
                return 0;
            }
            return static_cast<uLong>(gravados);
        } catch (...) {
            zip.FFalhaRetorno = std::current_exception();
            return 0;
        }
    }

    static ZPOS64_T Posicao(voidpf, voidpf AStream)
    {
        TZip &zip = Zip(AStream);
        try {
            return static_cast<ZPOS64_T>(zip.FArquivo.pos());
        } catch (...) {
            zip.FFalhaRetorno = std::current_exception();
            return static_cast<ZPOS64_T>(-1);
        }
    }

    static long Posicionar(voidpf, voidpf AStream, ZPOS64_T AOffset, int AOrigin)
    {
        TZip &zip = Zip(AStream);
        if (zip.FFalhaRetorno)
            return -1;
        try {
            QSaveFile &arquivo = zip.FArquivo;
            qint64 posicao = static_cast<qint64>(AOffset);
            if (AOrigin == ZLIB_FILEFUNC_SEEK_CUR)
                posicao += arquivo.pos();
            else if (AOrigin == ZLIB_FILEFUNC_SEEK_END)
                posicao += arquivo.size();
            if (arquivo.seek(posicao))
                return 0;
            zip.Falhou();
            return -1;
        } catch (...) {
            zip.FFalhaRetorno = std::current_exception();
            return -1;
        }
    }

    // The file's first failure is kept: a later operation that succeeds clears the file's error.
    void Falhou()
    {
        if (FErroArquivo.isEmpty())
            FErroArquivo = FArquivo.errorString();
    }

    EFCreateError ErroArquivo() const
    {
        return EFCreateError(Format(QStringLiteral("Cannot create file \"%s\". %s"), FArquivo.fileName(),
                                    FErroArquivo.isEmpty() ? FArquivo.errorString() : FErroArquivo));
    }

    // A failure while an entry (AName) was added, or while the archive was finished (no name).
    EInOutError Falha(const QString &AName, const QString &ACausa) const
    {
        if (AName.isEmpty())
            return EInOutError(Format(QStringLiteral("Cannot finish the archive \"%s\": %s"), FArquivo.fileName(), ACausa));
        return EInOutError(Format(QStringLiteral("Cannot write the entry \"%s\" to the archive \"%s\": %s"), AName,
                                  FArquivo.fileName(), ACausa));
    }

    // What a callback caught travels on: the system's own failures as they are, any other
    // (memory that ran out) told as a failure of the entry.
    [[noreturn]] void RelancarFalhaRetorno(const QString &AName)
    {
        const std::exception_ptr falha = std::exchange(FFalhaRetorno, nullptr);
        try {
            std::rethrow_exception(falha);
        } catch (const Exception &) {
            throw;
        } catch (const std::exception &e) {
            throw Falha(AName, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            throw Falha(AName, QStringLiteral("unknown failure while writing the file"));
        }
    }

    // A failure of the file is told as such; any other in words, with the entry it hit.
    void Verificar(int AResultado, const QString &AName)
    {
        if (AResultado == ZIP_OK && !FFalhaRetorno)
            return;
        if (FFalhaRetorno)
            RelancarFalhaRetorno(AName);
        if (!FErroArquivo.isEmpty() || FArquivo.error() != QFileDevice::NoError)
            throw ErroArquivo();
        throw Falha(AName, CausaZip(AResultado));
    }

    QSaveFile FArquivo;
    zipFile FZip = nullptr;
    z_stream FDeflate{};
    Bytef FSaida[16384];
    bool FDescartando = false;
    QString FErroArquivo;
    std::exception_ptr FFalhaRetorno;
    QSet<QString> FNomes;
};

std::shared_ptr<INFCeUtilServiceDownloadXml> NewDownloadXml()
{
    return TNFCeUtilServiceDownloadXml::New();
}

std::shared_ptr<INFCeUtilServiceDownloadXml> TNFCeUtilServiceDownloadXml::New()
{
    return std::shared_ptr<TNFCeUtilServiceDownloadXml>(new TNFCeUtilServiceDownloadXml());
}

TNFCeUtilServiceDownloadXml::TNFCeUtilServiceDownloadXml() = default;
TNFCeUtilServiceDownloadXml::~TNFCeUtilServiceDownloadXml() = default;

std::shared_ptr<INFCeUtilServiceDownloadXml> TNFCeUtilServiceDownloadXml::Components(std::shared_ptr<INFCeUtilComponents> AValue)
{
    FComponents = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilServiceDownloadXml> TNFCeUtilServiceDownloadXml::DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue)
{
    FDAO = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilServiceDownloadXml> TNFCeUtilServiceDownloadXml::IdEmpresa(const QString &AValue)
{
    FIdEmpresa = AValue;
    return shared_from_this();
}

std::shared_ptr<INFCeUtilServiceDownloadXml> TNFCeUtilServiceDownloadXml::FileName(const QString &AValue)
{
    FFileName = AValue;
    return shared_from_this();
}

std::shared_ptr<INFCeUtilServiceDownloadXml> TNFCeUtilServiceDownloadXml::DataInicio(TDateTime AValue)
{
    FDataInicio = AValue;
    return shared_from_this();
}

std::shared_ptr<INFCeUtilServiceDownloadXml> TNFCeUtilServiceDownloadXml::DataFim(TDateTime AValue)
{
    FDataFim = AValue;
    return shared_from_this();
}

QString TNFCeUtilServiceDownloadXml::NomeDaEntrada(const QString &AChaveEletronica)
{
    return Format(QStringLiteral("%s.xml"), AChaveEletronica);
}

bool TNFCeUtilServiceDownloadXml::NomeDeEntradaValido(const QString &AChaveEletronica)
{
    for (const QChar c : AChaveEletronica)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    // A zip entry's name is at most 65 535 bytes (UTF-8 here).
    return NomeDaEntrada(AChaveEletronica).toUtf8().size() <= 0xFFFF;
}

void TNFCeUtilServiceDownloadXml::Executar()
{
    // The log lets the window take clicks meanwhile, and the download button stays enabled: a run
    // works on its own parameters, notes and archive, so one started from inside another leaves
    // the outer one whole.
    const QString idEmpresa = FIdEmpresa;
    const QString fileName = FFileName;
    FNotas.clear();
    FNotas = CarregarNotasPeriodo(idEmpresa, FDataInicio, FDataFim);
    const TNFCeUtilModeloNotaEletronicaList notas = FNotas;
    TZip zip(fileName);
    AdicionarXmls(idEmpresa, notas, zip);
    SalvarZip(zip, fileName);
}

TNFCeUtilModeloNotaEletronicaList TNFCeUtilServiceDownloadXml::CarregarNotasPeriodo(const QString &AIdEmpresa,
                                                                                  TDateTime ADataInicio, TDateTime ADataFim)
{
    const std::shared_ptr<INFCeUtilComponentsLog> log = FComponents->Log();
    const std::shared_ptr<INFCeUtilDAONotaEletronica> dao = FDAO->IdEmpresa(AIdEmpresa)->NotaEletronica();
    log->Log(QStringLiteral("Carregando notas do período"));
    TNFCeUtilModeloNotaEletronicaList notas = dao->Listar(ADataInicio, ADataFim);
    log->Log(QStringLiteral("%d notas encontradas."), static_cast<int>(notas.size()));
    return notas;
}

void TNFCeUtilServiceDownloadXml::AdicionarXmls(const QString &AIdEmpresa, const TNFCeUtilModeloNotaEletronicaList &ANotas,
                                                TZip &AZip)
{
    const std::shared_ptr<INFCeUtilComponentsLog> log = FComponents->Log();
    const int total = static_cast<int>(ANotas.size());
    // What was read ahead and not taken (a run that failed) is let go, never read by a later action.
    struct TDescartarAntecipados
    {
        std::shared_ptr<INFCeUtilDAONotaEletronica> Dao;
        // Only forgets what it holds: it sends nothing to the server.
        ~TDescartarAntecipados() { Dao->AnteciparXml({}); }
    } descartar{FDAO->IdEmpresa(AIdEmpresa)->NotaEletronica()};
    for (int i = 0; i < total; ++i) {
        const QString &chave = ANotas[i].ChaveEletronica;
        log->Log(QStringLiteral("Baixando XML nota %d de %d."), i + 1, total);
        // The XML of the next notes in one statement: a round trip to the server per note was most
        // of a month's download.
        if (i % kNotasPorLeitura == 0) {
            QStringList chaves;
            for (int j = i; j < std::min(total, i + kNotasPorLeitura); ++j)
                chaves << ANotas[j].ChaveEletronica;
            FDAO->IdEmpresa(AIdEmpresa)->NotaEletronica()->AnteciparXml(chaves);
        }
        // The company is set for each read: the factory is shared with whatever runs meanwhile.
        const std::optional<QByteArray> xml = FDAO->IdEmpresa(AIdEmpresa)->NotaEletronica()->XmlStream(chave);
        if (!xml)
            log->Log(QStringLiteral("Xml %s não encontrado"), chave);
        else if (!NomeDeEntradaValido(chave))
            log->Log(QStringLiteral("Xml %s deixado fora do arquivo: a chave não serve de nome de arquivo"), chave);
        else
            AZip.Add(NomeDaEntrada(chave), *xml);
    }
}

void TNFCeUtilServiceDownloadXml::SalvarZip(TZip &AZip, const QString &AFileName)
{
    FComponents->Log()->Log(QStringLiteral("Salvando arquivo em %s"), AFileName);
    AZip.Fechar();
}
