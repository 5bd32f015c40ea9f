#include "app/NFCeUtil.Service.DownloadXml.Zip.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <unistd.h>
#include <utility>

namespace
{
// The quickest level: on NFC-e notes (signatures, certificates and digests that do not compress)
// it costs under 3% in size against the highest, and deflate is a good part of a download's time.
constexpr int kNivelDeflate = Z_BEST_SPEED;

// The archive's bytes go to the file in blocks of this size: the writer sends its headers a field
// at a time, and each write may be a request of its own to a network or FUSE share.
constexpr qsizetype kBlocoArquivo = 64 * 1024;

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

TNFCeUtilServiceDownloadXmlZip::TNFCeUtilServiceDownloadXmlZip(const QString &AFileName)
    : FArquivo(AFileName)
{
    if (!FArquivo.open(QIODevice::WriteOnly))
        throw ErroArquivo();
    zlib_filefunc64_def io{};
    io.zopen64_file = [](voidpf, const void *AArquivo, int) -> voidpf { return const_cast<void *>(AArquivo); };
    io.zwrite_file = &TNFCeUtilServiceDownloadXmlZip::Gravar;
    io.ztell64_file = &TNFCeUtilServiceDownloadXmlZip::Posicao;
    io.zseek64_file = &TNFCeUtilServiceDownloadXmlZip::Posicionar;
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

TNFCeUtilServiceDownloadXmlZip::~TNFCeUtilServiceDownloadXmlZip()
{
    if (FZip) {
        // Only to free what the writer holds: nothing more needs to reach the file.
        FDescartando = true;
        zipClose(FZip, nullptr);
    }
    deflateEnd(&FDeflate);
}

void TNFCeUtilServiceDownloadXmlZip::Add(const QString &AName, const QByteArray &AData)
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

void TNFCeUtilServiceDownloadXmlZip::Fechar()
{
    zipFile zip = FZip;
    FZip = nullptr;
    Verificar(zipClose(zip, nullptr), QString());
    // The last block goes out here, and the file takes the name only once every byte reached it:
    // a file-size limit reached by the archive's last bytes (EFBIG: RLIMIT_FSIZE, a FAT32 stick's
    // 4 GB) must not leave the file cut short in place of the target.
    if (!Despejar() || !FArquivo.flush()) {
        Falhou(FArquivo.errorString());
        throw ErroArquivo();
    }
    if (!FArquivo.commit())
        throw ErroArquivo();
}

void TNFCeUtilServiceDownloadXmlZip::Comprimir(const QString &AName, const QByteArray &AData)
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

TNFCeUtilServiceDownloadXmlZip &TNFCeUtilServiceDownloadXmlZip::Zip(voidpf AStream)
{
    return *static_cast<TNFCeUtilServiceDownloadXmlZip *>(AStream);
}

uLong TNFCeUtilServiceDownloadXmlZip::Gravar(voidpf, voidpf AStream, const void *ABuffer, uLong ASize)
{
    TNFCeUtilServiceDownloadXmlZip &zip = Zip(AStream);
    if (zip.FDescartando || zip.FFalhaRetorno)
        return 0;
    try {
        zip.FBloco.append(static_cast<const char *>(ABuffer), static_cast<qsizetype>(ASize));
        zip.FPosicao += static_cast<qint64>(ASize);
        if (zip.FBloco.size() >= kBlocoArquivo && !zip.Despejar())
            return 0;
        return ASize;
    } catch (...) {
        zip.FFalhaRetorno = std::current_exception();
        return 0;
    }
}

bool TNFCeUtilServiceDownloadXmlZip::Despejar()
{
    if (FBloco.isEmpty())
        return FErroArquivo.isEmpty();
    const int arquivo = FArquivo.handle();
    const qint64 inicio = FPosicao - FBloco.size();
    if (lseek(arquivo, static_cast<off_t>(inicio), SEEK_SET) < 0) {
        Falhou(qt_error_string(errno));
        return false;
    }
    // A share may take part of a write: the rest goes again from where it stopped, until the file
    // has it all or tells why it cannot take it. A signal that interrupts a try before any byte
    // went through leaves the same rest to be tried again.
    for (qsizetype gravados = 0; gravados < FBloco.size();) {
        const ssize_t parte = ::write(arquivo, FBloco.constData() + gravados, static_cast<size_t>(FBloco.size() - gravados));
        if (parte < 0 && errno == EINTR)
            continue;
        if (parte <= 0) {
            Falhou(parte < 0 ? qt_error_string(errno) : QStringLiteral("the file took none of the bytes written"));
            return false;
        }
        gravados += parte;
    }
    FTamanho = std::max(FTamanho, FPosicao);
    FBloco.clear();
    return true;
}

ZPOS64_T TNFCeUtilServiceDownloadXmlZip::Posicao(voidpf, voidpf AStream)
{
    return static_cast<ZPOS64_T>(Zip(AStream).FPosicao);
}

long TNFCeUtilServiceDownloadXmlZip::Posicionar(voidpf, voidpf AStream, ZPOS64_T AOffset, int AOrigin)
{
    TNFCeUtilServiceDownloadXmlZip &zip = Zip(AStream);
    if (zip.FDescartando || zip.FFalhaRetorno || !zip.Despejar())
        return -1;
    qint64 posicao = static_cast<qint64>(AOffset);
    if (AOrigin == ZLIB_FILEFUNC_SEEK_CUR)
        posicao += zip.FPosicao;
    else if (AOrigin == ZLIB_FILEFUNC_SEEK_END)
        posicao += zip.FTamanho;
    if (posicao < 0)
        return -1;
    zip.FPosicao = posicao;
    return 0;
}

void TNFCeUtilServiceDownloadXmlZip::Falhou(const QString &ACausa)
{
    if (FErroArquivo.isEmpty())
        FErroArquivo = ACausa;
}

EFCreateError TNFCeUtilServiceDownloadXmlZip::ErroArquivo() const
{
    return EFCreateError(Format(QStringLiteral("Cannot create file \"%s\". %s"), FArquivo.fileName(),
                                FErroArquivo.isEmpty() ? FArquivo.errorString() : FErroArquivo));
}

EInOutError TNFCeUtilServiceDownloadXmlZip::Falha(const QString &AName, const QString &ACausa) const
{
    if (AName.isEmpty())
        return EInOutError(Format(QStringLiteral("Cannot finish the archive \"%s\": %s"), FArquivo.fileName(), ACausa));
    return EInOutError(Format(QStringLiteral("Cannot write the entry \"%s\" to the archive \"%s\": %s"), AName,
                              FArquivo.fileName(), ACausa));
}

void TNFCeUtilServiceDownloadXmlZip::RelancarFalhaRetorno(const QString &AName)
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

void TNFCeUtilServiceDownloadXmlZip::Verificar(int AResultado, const QString &AName)
{
    if (AResultado == ZIP_OK && !FFalhaRetorno)
        return;
    if (FFalhaRetorno)
        RelancarFalhaRetorno(AName);
    if (!FErroArquivo.isEmpty() || FArquivo.error() != QFileDevice::NoError)
        throw ErroArquivo();
    throw Falha(AName, CausaZip(AResultado));
}
