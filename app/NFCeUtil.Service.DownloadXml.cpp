#include "app/NFCeUtil.Service.DownloadXml.h"

#include "app/NFCeUtil.Service.DownloadXml.Zip.h"
#include "platform/Format.h"

#include <algorithm>
#include <utility>

namespace
{
// Notes whose XML is read in one statement.
constexpr int kNotasPorLeitura = 200;
} // namespace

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
    TNFCeUtilServiceDownloadXmlZip zip(fileName);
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
                                                TNFCeUtilServiceDownloadXmlZip &AZip)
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

void TNFCeUtilServiceDownloadXml::SalvarZip(TNFCeUtilServiceDownloadXmlZip &AZip, const QString &AFileName)
{
    FComponents->Log()->Log(QStringLiteral("Salvando arquivo em %s"), AFileName);
    AZip.Fechar();
}
