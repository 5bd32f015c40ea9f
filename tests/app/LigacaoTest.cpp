// The utility's actions over its database link, as the operator meets them: a statement the server
// refuses on a live link is reported in the server's words and the session goes on, and every link
// the server drops gets its attempt to be made again, however earlier attempts went. The window
// over a point-of-sale database on a SQL Server stand-in of the test's own (TStandInProprio),
// reached through our ODBC driver and FreeTDS, which the tests stop and start again.
#include "AppTestSupport.h"

#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.Controller.h"
#include "app/NFCeUtil.DAO.Factory.h"
#include "app/NFCeUtil.View.Main.h"
#include "app/ui_NFCeUtil.View.Main.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"


namespace
{
const QString kEmpresa = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
const QString kPerdida = QStringLiteral("A conexão com a base de dados foi perdida (");
const QString kRefeita = QStringLiteral(") e foi refeita: repita a operação.");
const QString kNaoRefeita = QStringLiteral(") e não pôde ser refeita: Cannot connect to the MSSQL database: ");

class NFCeUtilLigacaoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServidor.Started());
        // The window opens on the month before: December 2025, which holds the one note.
        SetNowFunction([] { return EncodeDateTime(2026, 1, 15, 10, 0, 0, 0); });
        FPasta.WriteSettings("{}");
        FDatabase.Exec(QStringLiteral("insert into carvontel_empresa (id, nome) values ('%1', 'Loja A')").arg(kEmpresa));
        FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica values ('%1', 'RP1', '1', 1, '2025-12-10 10:00', "
                                      "10, 'k1', 'AUTORIZADA', 'PRODUCAO', null, '', '')")
                           .arg(kEmpresa));
        FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values ('%1', 'k1', '%2')")
                           .arg(kEmpresa, QString::fromLatin1(QByteArray("<NFe/>").toBase64())));
        FController = TNFCeUtilController::New();
        FController->Components()->Connection(
            TNFCeUtilComponentsConnection::New([this] { return FDatabase.Connect(FServidor.Port()); }));
        FJanela = std::make_unique<TNFCeUtilViewMain>(FController);
        TNFCeUtilViewMain::TDialogos dialogos;
        dialogos.EscolherPasta = [this](QWidget *, const QString &) { return FPasta.Path(); };
        dialogos.Mensagem = [this](QWidget *, const QString &ATexto) { FMensagens << ATexto; };
        dialogos.Erro = [this](QWidget *, const QString &ATexto) { FErros << ATexto; };
        FJanela->Dialogos(dialogos);
        ASSERT_EQ(FJanela->Controles().EdtEmpresa->count(), 1);
    }
    void TearDown() override
    {
        FJanela.reset();
        FController.reset();
        SetNowFunction({});
    }

    // Clicks "Baixar Xml" for the month: what the window showed as an error, empty when it saved
    // the archive.
    QString BaixarXml()
    {
        const QString arquivo = FPasta.Path() + QStringLiteral("20251201_a_20251231.zip");
        QFile::remove(arquivo);
        FErros.clear();
        FMensagens.clear();
        FJanela->BtnBaixarXmlClick();
        if (!FErros.isEmpty())
            return FErros.join(QLatin1Char('|'));
        EXPECT_EQ(FMensagens, QStringList{QStringLiteral("Arquivo salvo com sucesso.")});
        EXPECT_TRUE(QFile::exists(arquivo));
        return {};
    }

    // Saves a note's XML as the import does after SEFAZ answered: the failure's message, empty
    // when it was saved.
    QString SalvarXml(const QString &AChave, const QString &AXml)
    {
        try {
            FController->DAOFactory()->IdEmpresa(kEmpresa)->NotaEletronicaContent()->Salvar(AChave, AXml);
            return {};
        } catch (const Exception &e) {
            return e.Message();
        }
    }

    // The server's number for the session of the utility's link, read on that link.
    int Sessao(const std::shared_ptr<IOPXConnection> &AConnection)
    {
        return NewQuery(AConnection)
            ->SQL(QStringLiteral("select @@SPID as spid"))
            ->OpenDataSet()
            ->FieldByName(QStringLiteral("spid"))
            .AsInteger();
    }

    TStandInProprio FServidor;
    TProgramFolder FPasta;
    TPontoDeVendaDatabase FDatabase;
    std::shared_ptr<INFCeUtilController> FController;
    std::unique_ptr<TNFCeUtilViewMain> FJanela;
    QStringList FMensagens;
    QStringList FErros;
};

struct TErroSqlCase
{
    const char *Nome;
    // Made straight on the database before the action, and undone after it.
    const char *Quebra;
    const char *Conserto;
    // A write of the import rather than the window's download.
    bool Escrita;
    // What the server says, which the operator must see.
    const char *Palavras;
};

const TErroSqlCase ErrosSql[] = {
    {"the notes' table missing", "alter table nfce_notaeletronica rename to nfce_notaeletronica_fora",
     "alter table nfce_notaeletronica_fora rename to nfce_notaeletronica", false,
     "Invalid object name 'nfce_notaeletronica'."},
    // The notes were read: the statement that fails is the second of the action.
    {"the XML table missing", "alter table nfce_notaeletronica_content rename to nfce_notaeletronica_content_fora",
     "alter table nfce_notaeletronica_content_fora rename to nfce_notaeletronica_content", false,
     "Invalid object name 'nfce_notaeletronica_content'."},
    // The same XML under another key breaks a unique index that an installation added.
    {"a duplicate key", "create unique index ux_conteudo_repetido on nfce_notaeletronica_content (idEmpresa, xmlContent64)",
     "drop index ux_conteudo_repetido", true,
     "Cannot insert duplicate key row in object 'dbo.nfce_notaeletronica_content' with unique index "
     "'ux_conteudo_repetido'."},
};
} // namespace

// A statement that the server refuses on a live link is no lost link: the operator reads the
// server's own words, and the session goes on as it was (the same server session, nothing made
// again), so that the action works once the cause is gone.
TEST_F(NFCeUtilLigacaoTest, AStatementTheServerRefusesIsReportedAsItselfAndTheLinkStays)
{
    const auto ligacao = FController->Components()->Connection()->Connection();
    const int sessao = Sessao(ligacao);
    for (const TErroSqlCase &caso : ErrosSql) {
        SCOPED_TRACE(caso.Nome);
        FDatabase.Exec(QString::fromUtf8(caso.Quebra));
        const QString mostrada = caso.Escrita ? SalvarXml(QStringLiteral("k2"), QStringLiteral("<NFe/>")) : BaixarXml();
        FDatabase.Exec(QString::fromUtf8(caso.Conserto));

        EXPECT_TRUE(mostrada.contains(QString::fromUtf8(caso.Palavras))) << mostrada.toStdString();
        EXPECT_FALSE(mostrada.contains(QStringLiteral("A conexão com a base de dados"))) << mostrada.toStdString();
        EXPECT_TRUE(ligacao->Connected());
        EXPECT_EQ(FController->Components()->Connection()->Connection(), ligacao);
        EXPECT_EQ(Sessao(ligacao), sessao) << "the link was made again";
        const QString depois = caso.Escrita ? SalvarXml(QStringLiteral("k2"), QStringLiteral("<NFe n=\"2\"/>")) : BaixarXml();
        EXPECT_EQ(depois, QString());
        EXPECT_EQ(Sessao(ligacao), sessao) << "the link was made again";
    }
}

// A link the server dropped is made again at once, whatever became of the attempts before: the
// server goes away (the attempt fails, and so does the next action's), comes back (the next action
// works), then restarts under the open link: the action that meets it says that the link was made
// again. Twice over, so that the second round follows a loss whose attempt worked.
TEST_F(NFCeUtilLigacaoTest, EveryLostLinkGetsItsAttemptAlsoAfterOneFailed)
{
    for (const char *sinal : {"TERM", "KILL"}) {
        SCOPED_TRACE(sinal);
        ASSERT_EQ(BaixarXml(), QString());
        ASSERT_TRUE(FServidor.Stop(QString::fromLatin1(sinal)));

        QString mostrada = BaixarXml();
        EXPECT_TRUE(mostrada.startsWith(kPerdida)) << mostrada.toStdString();
        EXPECT_TRUE(mostrada.contains(kNaoRefeita)) << mostrada.toStdString();
        mostrada = BaixarXml();
        EXPECT_TRUE(mostrada.startsWith(QStringLiteral("Cannot connect to the MSSQL database: "))) << mostrada.toStdString();

        ASSERT_TRUE(FServidor.Start());
        EXPECT_EQ(BaixarXml(), QString());

        ASSERT_TRUE(FServidor.Restart());
        mostrada = BaixarXml();
        EXPECT_TRUE(mostrada.startsWith(kPerdida + QStringLiteral("[FreeTDS]"))) << mostrada.toStdString();
        EXPECT_TRUE(mostrada.endsWith(kRefeita)) << mostrada.toStdString();
        EXPECT_EQ(BaixarXml(), QString());
    }
}
