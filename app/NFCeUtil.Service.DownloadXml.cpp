#include "app/NFCeUtil.Service.DownloadXml.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <QList>
#include <QSaveFile>
#include <cstdio>
#include <zip.h>

// A zip archive built in memory. libzip reads the entries' bytes only when the archive is
// closed, so the archive keeps its own copy of every entry until then.
class TNFCeUtilServiceDownloadXml::TZip
{
public:
    TZip()
    {
        zip_error_t error;
        zip_error_init(&error);
        FSource = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (FSource)
            FZip = zip_open_from_source(FSource, ZIP_TRUNCATE, &error);
        if (!FZip) {
            const QString message = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            if (FSource)
                zip_source_free(FSource);
            throw EInOutError(message);
        }
        zip_error_fini(&error);
        // Kept past zip_close, which would otherwise free it with the written archive in it.
        zip_source_keep(FSource);
    }

    ~TZip()
    {
        if (FZip)
            zip_discard(FZip);
        zip_source_free(FSource);
    }

    TZip(const TZip &) = delete;
    TZip &operator=(const TZip &) = delete;

    // Deflated, at the root, without file attributes.
    void Add(const QString &AName, const QByteArray &AData)
    {
        FDados.append(AData);
        const QByteArray &dados = FDados.last();
        zip_source_t *source = zip_source_buffer(FZip, dados.constData(), static_cast<zip_uint64_t>(dados.size()), 0);
        if (!source)
            throw EInOutError(QString::fromUtf8(zip_strerror(FZip)));
        const zip_int64_t index = zip_file_add(FZip, AName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            throw EInOutError(QString::fromUtf8(zip_strerror(FZip)));
        }
        const auto entrada = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(FZip, entrada, ZIP_CM_DEFLATE, 0) < 0
            || zip_file_set_external_attributes(FZip, entrada, 0, ZIP_OPSYS_DOS, 0) < 0)
            throw EInOutError(QString::fromUtf8(zip_strerror(FZip)));
    }

    // Writes the archive's directory and gives the archive's bytes.
    QByteArray Fechar()
    {
        if (zip_get_num_entries(FZip, 0) == 0) {
            // libzip leaves nothing at all for an archive without entries; a zip file without
            // entries is its end-of-directory record alone.
            zip_discard(FZip);
            FZip = nullptr;
            return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        }
        if (zip_close(FZip) < 0)
            throw EInOutError(QString::fromUtf8(zip_strerror(FZip)));
        FZip = nullptr;
        FDados.clear();

        if (zip_source_open(FSource) < 0)
            throw EInOutError(QString::fromUtf8(zip_error_strerror(zip_source_error(FSource))));
        zip_source_seek(FSource, 0, SEEK_END);
        const zip_int64_t tamanho = zip_source_tell(FSource);
        zip_source_seek(FSource, 0, SEEK_SET);
        QByteArray bytes(static_cast<qsizetype>(tamanho < 0 ? 0 : tamanho), Qt::Uninitialized);
        const zip_int64_t lidos = zip_source_read(FSource, bytes.data(), static_cast<zip_uint64_t>(bytes.size()));
        zip_source_close(FSource);
        if (tamanho < 0 || lidos != tamanho)
            throw EInOutError(QString::fromUtf8(zip_error_strerror(zip_source_error(FSource))));
        return bytes;
    }

private:
    zip_source_t *FSource = nullptr;
    zip_t *FZip = nullptr;
    QList<QByteArray> FDados;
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
    TZip zip;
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
    const QByteArray bytes = AZip.Fechar();
    // Written aside and put in place whole: a failure while writing leaves the old file as it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFCreateError(Format(QStringLiteral("Cannot create file \"%s\". %s"), AFileName, file.errorString()));
}
