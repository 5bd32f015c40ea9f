#include "AppTestSupport.h"

#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.Controller.h"
#include "app/NFCeUtil.View.Main.h"
#include "app/ui_NFCeUtil.View.Main.h"

#include <QApplication>
#include <QDir>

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
        auto controller = TNFCeUtilController::New();
        controller->Components()->Connection(TNFCeUtilComponentsConnection::New([this] { return FDatabase.Connect(); }));
        FJanela = std::make_unique<TNFCeUtilViewMain>(controller);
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
