#include "AppTestSupport.h"

#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.Controller.h"
#include "app/NFCeUtil.Startup.h"
#include "app/NFCeUtil.View.Main.h"
#include "app/ui_NFCeUtil.View.Main.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QTranslator>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTest>

namespace
{
const QString kEmpresa = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");

// The window over a real database, its dialogs answered by the test.
class NFCeUtilViewMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetNowFunction([] { return EncodeDateTime(2026, 1, 15, 10, 0, 0, 0); });
        FPasta.WriteSettings("{}");
        FDatabase.Exec(QStringLiteral("insert into carvontel_empresa (id, nome) values ('%1', 'Loja A')").arg(kEmpresa));
        FDatabase.Exec(QStringLiteral("insert into carvontel_empresa (id, nome) values ('x-2', 'Loja B')"));
        FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica values ('%1', 'RP1', '1', 1, '2025-12-10 10:00', "
                                      "10, 'k1', 'AUTORIZADA', 'PRODUCAO', null, '', '')").arg(kEmpresa));
        FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values ('%1', 'k1', '%2')")
                           .arg(kEmpresa, QString::fromLatin1(QByteArray("<NFe/>").toBase64())));
        FController = TNFCeUtilController::New();
        FController->Components()->Connection(TNFCeUtilComponentsConnection::New([this] { return FDatabase.Connect(); }));
        FJanela = std::make_unique<TNFCeUtilViewMain>(FController);
        TNFCeUtilViewMain::TDialogos dialogos;
        dialogos.EscolherPasta = [this](QWidget *, const QString &) { return FPastaEscolhida; };
        dialogos.Mensagem = [this](QWidget *, const QString &ATexto) { FMensagens << ATexto; };
        dialogos.Erro = [this](QWidget *, const QString &ATexto) { FErros << ATexto; };
        dialogos.Confirmar = [this](QWidget *, const QString &ATexto) {
            FMensagens << ATexto;
            return false;
        };
        FJanela->Dialogos(dialogos);
    }
    void TearDown() override
    {
        FJanela.reset();
        FController.reset();
        SetNowFunction({});
    }

    Ui::TNFCeUtilViewMain &Ui() { return FJanela->Controles(); }
    void Periodo(QDateEdit *AInicio, QDateEdit *AFim, QDate AData1, QDate AData2)
    {
        AInicio->setDate(AData1);
        AFim->setDate(AData2);
    }

    TProgramFolder FPasta;
    TPontoDeVendaDatabase FDatabase;
    std::shared_ptr<INFCeUtilController> FController;
    std::unique_ptr<TNFCeUtilViewMain> FJanela;
    QString FPastaEscolhida;
    QStringList FMensagens;
    QStringList FErros;
};
} // namespace

TEST_F(NFCeUtilViewMainTest, StartsOnThePreviousMonthWithTheCompanies)
{
    EXPECT_EQ(Ui().EdtDataInicio->date(), QDate(2025, 12, 1));
    EXPECT_EQ(Ui().EdtDataFim->date(), QDate(2025, 12, 31));
    EXPECT_EQ(Ui().EdtDataInicioZeq->date(), QDate(2025, 12, 1));
    EXPECT_EQ(Ui().EdtDataFimZeq->date(), QDate(2025, 12, 31));
    ASSERT_EQ(Ui().EdtEmpresa->count(), 2);
    EXPECT_EQ(Ui().EdtEmpresa->currentIndex(), 0);
    EXPECT_EQ(FJanela->windowTitle(), QStringLiteral("Carvontel_NFCe_Premise_Util 1.0.0.0"));
    EXPECT_EQ(Ui().TabDownloadPeriodo->objectName(), QStringLiteral("TabDownloadPeriodo"));
    EXPECT_EQ(Ui().PageUtilitario->currentIndex(), 0);
}

TEST_F(NFCeUtilViewMainTest, CaptionIsTheProductNameAndVersionAlone)
{
    EXPECT_EQ(FJanela->windowTitle(), QStringLiteral("Carvontel_NFCe_Premise_Util 1.0.0.0"));
    // Qt appends " — <display name>" to every window title once a display name is set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

TEST_F(NFCeUtilViewMainTest, OpensInTheMiddleOfTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect janela = FJanela->geometry();
    EXPECT_EQ(janela.size(), QSize(955, 531));
    EXPECT_LE(qAbs(janela.center().x() - area.center().x()), 1);
    EXPECT_LE(qAbs(janela.center().y() - area.center().y()), 1);
    FJanela->show();
    EXPECT_LE(qAbs(FJanela->geometry().center().x() - area.center().x()), 1);
}

// With the fonts this machine has (the form's "Segoe UI" is not among them), every text of the
// window shows whole, and the controls of a row still follow one another without overlapping.
TEST_F(NFCeUtilViewMainTest, EveryTextShowsWhole)
{
    FJanela->show();
    QStringList cortados;
    const auto larguraDoTexto = [](const QWidget *AControle, const QString &ATexto) {
        return AControle->fontMetrics().horizontalAdvance(ATexto);
    };
    const auto dentroDaJanela = [this](const QWidget *AControle) {
        const QRect area(AControle->mapTo(FJanela.get(), QPoint(0, 0)), AControle->size());
        return FJanela->rect().contains(area);
    };
    const QList<QLabel *> rotulos = FJanela->findChildren<QLabel *>();
    ASSERT_EQ(rotulos.size(), 6);
    for (const QLabel *rotulo : rotulos) {
        const QRect conteudo = rotulo->contentsRect();
        if (larguraDoTexto(rotulo, rotulo->text()) > conteudo.width() || rotulo->fontMetrics().height() > conteudo.height()
            || !dentroDaJanela(rotulo))
            cortados << rotulo->objectName();
    }
    const QList<QPushButton *> botoes = FJanela->findChildren<QPushButton *>();
    ASSERT_EQ(botoes.size(), 4);
    for (const QPushButton *botao : botoes) {
        QStyleOptionButton opcao;
        opcao.initFrom(botao);
        opcao.text = botao->text();
        // The part of the button that the style leaves for its text, inside the bevel.
        const QRect conteudo = botao->style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, botao);
        if (larguraDoTexto(botao, botao->text()) > conteudo.width() || botao->width() < botao->sizeHint().width()
            || !dentroDaJanela(botao))
            cortados << botao->objectName();
    }
    const QTabBar *abas = Ui().PageUtilitario->tabBar();
    ASSERT_EQ(abas->count(), 2);
    for (int i = 0; i < abas->count(); ++i) {
        QStyleOptionTab opcao;
        opcao.initFrom(abas);
        opcao.shape = abas->shape();
        opcao.rect = abas->tabRect(i);
        opcao.text = abas->tabText(i);
        const QRect texto = abas->style()->subElementRect(QStyle::SE_TabBarTabText, &opcao, abas);
        if (larguraDoTexto(abas, abas->tabText(i)) > texto.width() || opcao.rect.right() >= abas->width())
            cortados << abas->tabText(i);
    }
    EXPECT_TRUE(cortados.isEmpty()) << cortados.join(QStringLiteral(", ")).toStdString();

    // The buttons of the second tab keep their order, apart from one another.
    const QList<const QPushButton *> linha = {Ui().BtnIntegrarZeq, Ui().BtnImportarMensagensMortas, Ui().BtnConsultarZeq};
    for (qsizetype i = 1; i < linha.size(); ++i)
        EXPECT_GT(linha[i]->x(), linha[i - 1]->geometry().right()) << linha[i]->objectName().toStdString();
    EXPECT_EQ(Ui().BtnIntegrarZeq->geometry(), QRect(375, 30, 106, 29));

    // To look at the window: run this test on a display (xvfb-run, QT_QPA_PLATFORM=xcb) with
    // CARVONTEL_SCREENSHOT=<file>.png; the screen is saved with each tab in front.
    const QString foto = qEnvironmentVariable("CARVONTEL_SCREENSHOT");
    if (!foto.isEmpty()) {
        for (int i = 0; i < abas->count(); ++i) {
            Ui().PageUtilitario->setCurrentIndex(i);
            QTest::qWait(300);
            QString arquivo = foto;
            if (i > 0)
                arquivo.insert(arquivo.lastIndexOf(QLatin1Char('.')), QStringLiteral("-%1").arg(i + 1));
            EXPECT_TRUE(FJanela->screen()->grabWindow(0).save(arquivo));
        }
    }
}

TEST_F(NFCeUtilViewMainTest, DownloadChecksThePeriodThenWritesTheArchive)
{
    Ui().EdtEmpresa->setCurrentIndex(Ui().EdtEmpresa->findText(QStringLiteral("Loja A")));
    // 32 days, and a year still to come: refused before any dialog.
    Periodo(Ui().EdtDataInicio, Ui().EdtDataFim, QDate(2025, 1, 1), QDate(2025, 2, 2));
    FJanela->BtnBaixarXmlClick();
    Periodo(Ui().EdtDataInicio, Ui().EdtDataFim, QDate(2027, 1, 1), QDate(2027, 1, 2));
    FJanela->BtnBaixarXmlClick();
    EXPECT_EQ(FErros, (QStringList{QStringLiteral("Período não pode ser maior que 1 mês."), QStringLiteral("Período inválido.")}));

    // 31 days, but the folder dialog cancelled: nothing happens.
    Periodo(Ui().EdtDataInicio, Ui().EdtDataFim, QDate(2025, 1, 1), QDate(2025, 2, 1));
    FJanela->BtnBaixarXmlClick();
    EXPECT_TRUE(Ui().MemoLog->toPlainText().isEmpty());
    EXPECT_TRUE(FMensagens.isEmpty());

    // End before start: accepted, named in the order entered.
    FPastaEscolhida = FPasta.Path();
    Periodo(Ui().EdtDataInicio, Ui().EdtDataFim, QDate(2025, 12, 31), QDate(2025, 12, 1));
    FJanela->BtnBaixarXmlClick();
    EXPECT_EQ(FErros.size(), 2);
    EXPECT_EQ(FMensagens, QStringList{QStringLiteral("Arquivo salvo com sucesso.")});
    EXPECT_TRUE(QFile::exists(FPasta.Path() + QStringLiteral("20251231_a_20251201.zip")));
    EXPECT_TRUE(Ui().MemoLog->toPlainText().contains(QStringLiteral("Carregando notas do período")));
}

TEST_F(NFCeUtilViewMainTest, ZeqActionsLogOnTheirTabAndRestoreTheButtons)
{
    // No authorised contingency note in the period: three lines, no emitter.
    FJanela->BtnIntegrarZeqClick();
    const QStringList linhas = Ui().MemoLogZeq->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(linhas.size(), 3) << Ui().MemoLogZeq->toPlainText().toStdString();
    EXPECT_EQ(linhas.value(2), QStringLiteral("Processamento concluído."));
    EXPECT_TRUE(Ui().BtnIntegrarZeq->isEnabled());
    EXPECT_TRUE(Ui().BtnConsultarZeq->isEnabled());
    EXPECT_TRUE(Ui().BtnImportarMensagensMortas->isEnabled());
    EXPECT_TRUE(Ui().MemoLog->toPlainText().isEmpty());

    // More than 31 days: refused, buttons back, log back on the first tab.
    Periodo(Ui().EdtDataInicioZeq, Ui().EdtDataFimZeq, QDate(2025, 1, 1), QDate(2025, 3, 1));
    FJanela->BtnConsultarZeqClick();
    EXPECT_EQ(FErros, QStringList{QStringLiteral("Período não pode ser maior que 31 dias.")});
    EXPECT_TRUE(Ui().BtnConsultarZeq->isEnabled());

    // A period without local authorised notes: everything is in ZEQ already.
    Periodo(Ui().EdtDataInicioZeq, Ui().EdtDataFimZeq, QDate(2025, 1, 1), QDate(2025, 1, 31));
    FJanela->BtnConsultarZeqClick();
    EXPECT_EQ(FMensagens, QStringList{QStringLiteral("Todas as notas do período já estão importadas no ZEQ.")});

    // The log goes back to the first tab after a ZEQ action.
    FPastaEscolhida = FPasta.Path();
    FJanela->BtnBaixarXmlClick();
    EXPECT_FALSE(Ui().MemoLog->toPlainText().isEmpty());
}

// The ZEQ tab's consultation takes at most 31 days between its dates, in either order.
TEST_F(NFCeUtilViewMainTest, ZeqConsultationTakesAtMost31Days)
{
    const struct
    {
        QDate Inicio;
        QDate Fim;
        bool Aceito;
    } casos[] = {
        {QDate(2025, 1, 1), QDate(2025, 2, 1), true},
        {QDate(2025, 1, 1), QDate(2025, 2, 2), false},
        {QDate(2025, 2, 1), QDate(2025, 1, 1), true},
        {QDate(2025, 2, 2), QDate(2025, 1, 1), false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 a %2").arg(caso.Inicio.toString(Qt::ISODate), caso.Fim.toString(Qt::ISODate)).toStdString());
        FErros.clear();
        FMensagens.clear();
        Periodo(Ui().EdtDataInicioZeq, Ui().EdtDataFimZeq, caso.Inicio, caso.Fim);
        FJanela->BtnConsultarZeqClick();
        // An accepted period has no local authorised note: the consultation runs and says so.
        EXPECT_EQ(FErros, caso.Aceito ? QStringList() : QStringList{QStringLiteral("Período não pode ser maior que 31 dias.")});
        EXPECT_EQ(FMensagens, caso.Aceito ? QStringList{QStringLiteral("Todas as notas do período já estão importadas no ZEQ.")}
                                          : QStringList());
    }
}

// Every line logged reaches the memo, in order, however fast the lines come; the window's pending
// events (input, repaints) run when a line comes at least the interval after they last ran, never
// more often, and the lines that came in between show at that moment in one go.
TEST_F(NFCeUtilViewMainTest, LogLinesAllReachTheMemoWhileEventsRunAtABoundedRate)
{
    qint64 agora = 5000;
    int processados = 0;
    FJanela->BombaDeEventos(TNFCeUtilViewBombaDeEventos([&agora] { return agora; }, [&processados] { ++processados; }));
    const std::shared_ptr<INFCeUtilComponentsLog> log = FController->Components()->Log();
    const auto memo = [this] { return Ui().MemoLog->toPlainText(); };

    // A burst at one instant: the first line shows and lets the events run; the others wait.
    QStringList esperadas;
    for (int i = 1; i <= 2000; ++i) {
        log->Log(QStringLiteral("Baixando XML nota %d de %d."), i, 2000);
        esperadas << QStringLiteral("Baixando XML nota %1 de 2000.").arg(i);
    }
    EXPECT_EQ(processados, 1);
    EXPECT_EQ(memo(), esperadas.first());

    // Time between two lines, and whether the second lets the events run.
    const struct
    {
        qint64 Passados;
        int Processa;
    } casos[] = {{1, 0}, {48, 0}, {1, 1}, {0, 0}, {49, 0}, {2, 1}, {3600000, 1}, {50, 1}, {10, 0}};
    for (const auto &caso : casos) {
        const int antes = processados;
        agora += caso.Passados;
        log->Log(QStringLiteral("linha %d"), static_cast<int>(caso.Passados));
        esperadas << QStringLiteral("linha %1").arg(caso.Passados);
        EXPECT_EQ(processados - antes, caso.Processa) << caso.Passados << " ms later";
        if (caso.Processa) {
            EXPECT_EQ(memo(), esperadas.join(QLatin1Char('\n'))) << "every line so far, in order";
        }
    }
    // A line left waiting shows once the event loop runs again, whatever the clock says.
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo() == esperadas.join(QLatin1Char('\n')); }, 60000));
    EXPECT_EQ(Ui().MemoLog->document()->blockCount(), esperadas.size());

    // An action's lines are all in its memo when it ends, and before any message shows; the rate
    // is the same for the second tab.
    const int antes = processados;
    FJanela->BtnIntegrarZeqClick();
    EXPECT_EQ(Ui().MemoLogZeq->toPlainText().split(QLatin1Char('\n')).size(), 3);
    EXPECT_EQ(processados, antes) << "no time passed since the events last ran";
    QString memoNaMensagem;
    TNFCeUtilViewMain::TDialogos dialogos;
    dialogos.EscolherPasta = [this](QWidget *, const QString &) { return FPasta.Path(); };
    dialogos.Mensagem = [&](QWidget *, const QString &) { memoNaMensagem = memo(); };
    dialogos.Erro = [this](QWidget *, const QString &ATexto) { FErros << ATexto; };
    FJanela->Dialogos(dialogos);
    FJanela->BtnBaixarXmlClick();
    EXPECT_TRUE(memoNaMensagem.startsWith(QStringLiteral("Carregando notas do período\n"))) << memoNaMensagem.toStdString();
    EXPECT_TRUE(memoNaMensagem.endsWith(QStringLiteral("Salvando arquivo em %1").arg(QDir(FPasta.Path()).filePath(
        QStringLiteral("20251201_a_20251231.zip")))))
        << memoNaMensagem.toStdString();
    EXPECT_EQ(processados, antes);
    EXPECT_TRUE(FErros.isEmpty()) << FErros.join(QLatin1Char('\n')).toStdString();
}

namespace
{
// What a modal dialog shows: its title and the texts of its labels and buttons.
struct TDialogoVisto
{
    QString Titulo;
    QStringList Textos;
};

// Runs AAbrir, which opens a modal dialog; reads the dialog once it shows, saves a picture of it as
// ACaptura in the folder NFCEUTIL_CAPTURAS names (when set), and closes it with its Escape answer.
TDialogoVisto VerDialogo(const std::function<void()> &AAbrir, const QString &ACaptura)
{
    TDialogoVisto visto;
    QTimer espera;
    espera.setInterval(20);
    QObject::connect(&espera, &QTimer::timeout, [&] {
        QWidget *dialogo = QApplication::activeModalWidget();
        if (!dialogo || !dialogo->isVisible())
            return;
        espera.stop();
        visto.Titulo = dialogo->windowTitle();
        for (const QLabel *label : dialogo->findChildren<QLabel *>())
            visto.Textos << label->text();
        for (const QAbstractButton *botao : dialogo->findChildren<QAbstractButton *>())
            visto.Textos << botao->text();
        const QString pasta = qEnvironmentVariable("NFCEUTIL_CAPTURAS");
        if (!pasta.isEmpty())
            dialogo->grab().save(QDir(pasta).filePath(ACaptura));
        QTest::keyClick(dialogo, Qt::Key_Escape);
    });
    espera.start();
    AAbrir();
    espera.stop();
    return visto;
}
} // namespace

// The window speaks Portuguese, and so do Qt's own dialogs that it opens, whatever the locale.
TEST_F(NFCeUtilViewMainTest, QtsOwnDialogsSpeakPortuguese)
{
    QTranslator *traducao = InstalarTraducoesDoQt();
    ASSERT_NE(traducao, nullptr) << "Qt's Portuguese (Brazil) translations are not installed";
    FJanela->Dialogos(TNFCeUtilViewMain::DialogosPadrao());
    FJanela->show();
    Ui().EdtEmpresa->setCurrentIndex(Ui().EdtEmpresa->findText(QStringLiteral("Loja A")));
    Periodo(Ui().EdtDataInicio, Ui().EdtDataFim, QDate(2025, 12, 1), QDate(2025, 12, 31));

    // "Baixar Xml" asks for the folder: cancelled, nothing happens.
    const TDialogoVisto pasta = VerDialogo([&] { FJanela->BtnBaixarXmlClick(); }, QStringLiteral("pasta.png"));
    EXPECT_EQ(pasta.Titulo, QStringLiteral("Localizar a pasta"));
    EXPECT_TRUE(pasta.Textos.contains(QStringLiteral("Procurar em:"))) << pasta.Textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pasta.Textos.contains(QStringLiteral("Abrir"))) << pasta.Textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pasta.Textos.contains(QStringLiteral("Cancelar"))) << pasta.Textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Ui().MemoLog->toPlainText().isEmpty());

    // The question of "Consultar", with the window's own box.
    bool resposta = true;
    const TDialogoVisto pergunta = VerDialogo(
        [&] {
            resposta = TNFCeUtilViewMain::DialogosPadrao().Confirmar(
                FJanela.get(), QStringLiteral("3 nota(s) não importada(s) no ZEQ. Deseja importar agora?"));
        },
        QStringLiteral("pergunta.png"));
    EXPECT_FALSE(resposta);
    EXPECT_EQ(pergunta.Titulo, TNFCeUtilViewMain::TituloDasMensagens());
    EXPECT_TRUE(pergunta.Textos.contains(QStringLiteral("&Sim"))) << pergunta.Textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pergunta.Textos.contains(QStringLiteral("&Não"))) << pergunta.Textos.join(QLatin1Char('|')).toStdString();

    QCoreApplication::removeTranslator(traducao);
    delete traducao;
}

TEST(NFCeUtilTraducoesTest, WithoutQtsTranslationsTheProgramGoesOnInEnglish)
{
    const QTemporaryDir vazia;
    ASSERT_EQ(InstalarTraducoesDoQt(vazia.path()), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// A point-of-sale database whose company table has no row: the picker is empty, and each action
// says that there is no company to choose, before it asks for a folder or touches anything.
TEST(NFCeUtilViewMainSemEmpresaTest, EveryActionSaysThereIsNoCompanyToChoose)
{
    SetNowFunction([] { return EncodeDateTime(2026, 1, 15, 10, 0, 0, 0); });
    TProgramFolder pasta;
    pasta.WriteSettings("{}");
    TPontoDeVendaDatabase database;
    auto controller = TNFCeUtilController::New();
    controller->Components()->Connection(TNFCeUtilComponentsConnection::New([&] { return database.Connect(); }));
    QStringList erros;
    QStringList perguntas;
    int pastasPedidas = 0;
    {
        TNFCeUtilViewMain janela(controller);
        TNFCeUtilViewMain::TDialogos dialogos;
        dialogos.EscolherPasta = [&](QWidget *, const QString &) {
            ++pastasPedidas;
            return pasta.Path();
        };
        dialogos.Mensagem = [&](QWidget *, const QString &ATexto) { perguntas << ATexto; };
        dialogos.Erro = [&](QWidget *, const QString &ATexto) { erros << ATexto; };
        dialogos.Confirmar = [&](QWidget *, const QString &ATexto) {
            perguntas << ATexto;
            return true;
        };
        janela.Dialogos(dialogos);
        janela.show();
        EXPECT_EQ(janela.Controles().EdtEmpresa->count(), 0);
        janela.Controles().BtnBaixarXml->click();
        janela.Controles().PageUtilitario->setCurrentIndex(1);
        janela.Controles().BtnIntegrarZeq->click();
        janela.Controles().BtnImportarMensagensMortas->click();
        janela.Controles().BtnConsultarZeq->click();
        // The window stays usable.
        EXPECT_TRUE(janela.Controles().BtnIntegrarZeq->isEnabled());
    }
    SetNowFunction({});
    EXPECT_EQ(pastasPedidas, 0);
    EXPECT_TRUE(perguntas.isEmpty()) << perguntas.join(QLatin1Char('|')).toStdString();
    const QString semEmpresa = QStringLiteral(
        "Nenhuma empresa cadastrada na base de dados (tabela carvontel_empresa): não há empresa para escolher.");
    EXPECT_EQ(erros, QStringList(4, semEmpresa));
    EXPECT_TRUE(QDir(pasta.Path()).entryList({QStringLiteral("*.zip")}).isEmpty());
}

// With the window open, the server stops for good: "Baixar Xml" says that the link was lost and
// could not be made again, and where it went.
TEST(NFCeUtilViewMainLigacaoTest, DownloadAfterTheServerStoppedSaysTheLinkIsLostForGood)
{
    SetNowFunction([] { return EncodeDateTime(2026, 1, 15, 10, 0, 0, 0); });
    TProgramFolder pasta;
    pasta.WriteSettings("{}");
    TStandInProprio servidor;
    ASSERT_TRUE(servidor.Started());
    TPontoDeVendaDatabase database;
    database.Exec(QStringLiteral("insert into carvontel_empresa (id, nome) values ('%1', 'Loja A')").arg(kEmpresa));
    auto controller = TNFCeUtilController::New();
    controller->Components()->Connection(
        TNFCeUtilComponentsConnection::New([&] { return database.Connect(servidor.Port()); }));
    QStringList erros;
    {
        TNFCeUtilViewMain janela(controller);
        TNFCeUtilViewMain::TDialogos dialogos;
        dialogos.EscolherPasta = [&](QWidget *, const QString &) { return pasta.Path(); };
        dialogos.Mensagem = [](QWidget *, const QString &) {};
        dialogos.Erro = [&](QWidget *, const QString &ATexto) { erros << ATexto; };
        janela.Dialogos(dialogos);
        ASSERT_EQ(janela.Controles().EdtEmpresa->count(), 1);

        ASSERT_TRUE(servidor.Stop(QStringLiteral("TERM")));
        janela.BtnBaixarXmlClick();
    }
    SetNowFunction({});
    ASSERT_EQ(erros.size(), 1);
    const QString onde = QStringLiteral(R"((server "%1", port %2, database "%3", user "%4"))")
                             .arg(MssqlTestServer::Host())
                             .arg(servidor.Port())
                             .arg(database.Name(), MssqlTestServer::User());
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("A conexão com a base de dados foi perdida ("))) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains(QStringLiteral("e não pôde ser refeita: Cannot connect to the MSSQL database: ")))
        << erros[0].toStdString();
    EXPECT_TRUE(erros[0].endsWith(QLatin1Char(' ') + onde)) << erros[0].toStdString();
    EXPECT_FALSE(QFile::exists(pasta.Path() + QStringLiteral("20251201_a_20251231.zip")));
}
