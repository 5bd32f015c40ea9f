#include "app/NFCeUtil.Service.DownloadXml.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <ctime>
// By its folder: libzip's header of the same name is on the include path too.
#include <minizip/zip.h>

// A zip archive written to a temporary file beside its target as the entries come, each entry
// compressed when it is added, so that neither the XML nor the archive is held in memory; the
// file takes the target's name only when the archive is complete.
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
        io.ztell64_file = [](voidpf, voidpf AStream) -> ZPOS64_T { return static_cast<ZPOS64_T>(Zip(AStream).FArquivo.pos()); };
        io.zseek64_file = &TZip::Posicionar;
        io.zclose_file = [](voidpf, voidpf) -> int { return 0; };
        io.zerror_file = [](voidpf, voidpf AStream) -> int { return Zip(AStream).FErroArquivo.isEmpty() ? 0 : 1; };
        if (deflateInit2(&FDeflate, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EInOutError(QStringLiteral("Zip error: deflate"));
        FZip = zipOpen2_64(this, APPEND_STATUS_CREATE, nullptr, &io);
        if (!FZip) {
            deflateEnd(&FDeflate);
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
                                          Z_BEST_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          63, utf8, 0));
        Comprimir(AData);
        const auto tamanho = static_cast<uInt>(AData.size());
        const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(AData.constData()), tamanho);
        Verificar(zipCloseFileInZipRaw64(FZip, static_cast<ZPOS64_T>(AData.size()), crc));
        FNomes.insert(AName);
    }

    // Writes the archive's directory and puts the file in place of the target.
    void Fechar()
    {
        zipFile zip = FZip;
        FZip = nullptr;
        Verificar(zipClose(zip, nullptr));
        if (!FArquivo.commit())
            throw ErroArquivo();
    }

private:
    // Raw deflate into the open entry; one compressor serves every entry of the archive.
    void Comprimir(const QByteArray &AData)
    {
        if (deflateReset(&FDeflate) != Z_OK)
            throw EInOutError(QStringLiteral("Zip error: deflate"));
        FDeflate.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AData.constData()));
        FDeflate.avail_in = static_cast<uInt>(AData.size());
        int resultado = Z_OK;
        while (resultado != Z_STREAM_END) {
            FDeflate.next_out = FSaida;
            FDeflate.avail_out = sizeof FSaida;
            resultado = deflate(&FDeflate, Z_FINISH);
            if (resultado != Z_OK && resultado != Z_STREAM_END)
                throw EInOutError(QStringLiteral("Zip error: deflate"));
            Verificar(zipWriteInFileInZip(FZip, FSaida, static_cast<unsigned>(sizeof FSaida - FDeflate.avail_out)));
        }
    }

    static TZip &Zip(voidpf AStream) { return *static_cast<TZip *>(AStream); }

    static uLong Gravar(voidpf, voidpf AStream, const void *ABuffer, uLong ASize)
    {
        TZip &zip = Zip(AStream);
        if (zip.FDescartando)
            return 0;
        const qint64 gravados = zip.FArquivo.write(static_cast<const char *>(ABuffer), static_cast<qint64>(ASize));
        if (gravados != static_cast<qint64>(ASize)) {
            zip.Falhou();
            return 0;
        }
        return static_cast<uLong>(gravados);
    }

    static long Posicionar(voidpf, voidpf AStream, ZPOS64_T AOffset, int AOrigin)
    {
        QSaveFile &arquivo = Zip(AStream).FArquivo;
        qint64 posicao = static_cast<qint64>(AOffset);
        if (AOrigin == ZLIB_FILEFUNC_SEEK_CUR)
            posicao += arquivo.pos();
        else if (AOrigin == ZLIB_FILEFUNC_SEEK_END)
            posicao += arquivo.size();
        if (arquivo.seek(posicao))
            return 0;
        Zip(AStream).Falhou();
        return -1;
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

    // A failure of the file is told as such; any other is the compressor's.
    void Verificar(int AResultado) const
    {
        if (AResultado == ZIP_OK)
            return;
        if (!FErroArquivo.isEmpty() || FArquivo.error() != QFileDevice::NoError)
            throw ErroArquivo();
        throw EInOutError(Format(QStringLiteral("Zip error %d"), AResultado));
    }

    QSaveFile FArquivo;
    zipFile FZip = nullptr;
    z_stream FDeflate{};
    Bytef FSaida[16384];
    bool FDescartando = false;
    QString FErroArquivo;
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

bool TNFCeUtilServiceDownloadXml::NomeDeEntradaValido(const QString &AChaveEletronica)
{
    for (const QChar c : AChaveEletronica)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return true;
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
    for (int i = 0; i < total; ++i) {
        const QString &chave = ANotas[i].ChaveEletronica;
        log->Log(QStringLiteral("Baixando XML nota %d de %d."), i + 1, total);
        // The company is set for each read: the factory is shared with whatever runs meanwhile.
        const std::optional<QByteArray> xml = FDAO->IdEmpresa(AIdEmpresa)->NotaEletronica()->XmlStream(chave);
        if (!xml)
            log->Log(QStringLiteral("Xml %s não encontrado"), chave);
        else if (!NomeDeEntradaValido(chave))
            log->Log(QStringLiteral("Xml %s deixado fora do arquivo: a chave não serve de nome de arquivo"), chave);
        else
            AZip.Add(Format(QStringLiteral("%s.xml"), chave), *xml);
    }
}

void TNFCeUtilServiceDownloadXml::SalvarZip(TZip &AZip, const QString &AFileName)
{
    FComponents->Log()->Log(QStringLiteral("Salvando arquivo em %s"), AFileName);
    AZip.Fechar();
}
