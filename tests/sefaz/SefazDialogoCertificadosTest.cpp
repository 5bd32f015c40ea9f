/*
 * Tests the certificate-choosing dialog. Its table shows one row per certificate under five headed
 * columns, and the first row starts selected. The chooser from SefazEscolhaPorDialogo gives the
 * serial number of the accepted row, or empty text on cancel. Interactive cases queue their
 * actions on the event loop before the modal chooser blocks, so the actions run once the dialog is
 * visible.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/sefaz/SefazDialogoCertificados.h"
#include "tests/support/ScopedTimeZone.h"

namespace
{
// Two certificates that share issuer and expiry and differ only in holder, CNPJ and serial; b
// starts as a copy of a so that only the reassigned fields differ.
QList<TSefazCertificadoInfo> Certificados()
{
    TSefazCertificadoInfo a;
    a.Titular = QStringLiteral("ALFA MERCADO LTDA");
    a.CNPJ = QStringLiteral("44555666000199");
    a.Emissor = QStringLiteral("AC Teste SEFAZ");
    a.NumeroSerie = QStringLiteral("7F0001");
    a.ValidoAte = QDateTime(QDate(2031, 5, 20), QTime(14, 30), Qt::UTC);
    TSefazCertificadoInfo b = a;
    b.Titular = QStringLiteral("ZETA COMERCIO LTDA");
    b.CNPJ = QStringLiteral("11222333000181");
    b.NumeroSerie = QStringLiteral("0A1B2C");
    return {a, b};
}

TEST(SefazDialogoCertificados, ShowsOneRowPerCertificate)
{
    // Validity is shown on the local clock: 14:30 UTC is 11:30 in São Paulo.
    const ScopedTimeZone zona("America/Sao_Paulo");
    TSefazDialogoCertificados dialogo(Certificados());
    QTableWidget *tabela = dialogo.Tabela();
    ASSERT_EQ(tabela->rowCount(), 2);
    ASSERT_EQ(tabela->columnCount(), 5);
    QStringList cabecalhos;
    for (int c = 0; c < 5; ++c)
        cabecalhos << tabela->horizontalHeaderItem(c)->text();
    EXPECT_EQ(cabecalhos, (QStringList{QStringLiteral("Titular"), QStringLiteral("CNPJ"), QStringLiteral("Emissor"),
                                       QStringLiteral("Número de série"), QStringLiteral("Válido até")}));
    QStringList linha;
    for (int c = 0; c < 5; ++c)
        linha << tabela->item(1, c)->text();
    // The expiry column reads day/month/year hours:minutes, so 20 May 2031 14:30 UTC shows as
    // 20/05/2031 11:30 under the zone set above.
    EXPECT_EQ(linha, (QStringList{QStringLiteral("ZETA COMERCIO LTDA"), QStringLiteral("11222333000181"), QStringLiteral("AC Teste SEFAZ"),
                                  QStringLiteral("0A1B2C"), QStringLiteral("20/05/2031 11:30")}));
    // The first row starts selected, so OK alone chooses it.
    EXPECT_EQ(dialogo.NumeroSerieEscolhido(), QStringLiteral("7F0001"));
    // With no row selected, the chosen serial comes back empty.
    tabela->clearSelection();
    EXPECT_TRUE(dialogo.NumeroSerieEscolhido().isEmpty());
}

// Runs the dialog's chooser and acts on the dialog once it is shown.
QString Escolher(const std::function<void(TSefazDialogoCertificados *)> &acao)
{
    // A zero-delay timer fires only when an event loop runs, which here is the dialog's own modal
    // loop started by the call below; it must be queued before that call, which blocks while the
    // dialog is open, and it acts only on a visible chooser dialog.
    QTimer::singleShot(0, [acao] {
        for (QWidget *janela : QApplication::topLevelWidgets())
            if (auto *dialogo = qobject_cast<TSefazDialogoCertificados *>(janela); dialogo && dialogo->isVisible())
                acao(dialogo);
    });
    // SefazEscolhaPorDialogo gives a chooser that is called here with the two test certificates;
    // its result is whatever the queued action's button press or double click decided.
    return SefazEscolhaPorDialogo()(Certificados());
}

TEST(SefazDialogoCertificados, ChooserGivesTheSerialOfTheAcceptedRow)
{
    EXPECT_EQ(Escolher([](TSefazDialogoCertificados *d) {
                  // Selecting row 1 before OK picks the second certificate, serial 0A1B2C.
                  d->Tabela()->selectRow(1);
                  d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
              }),
              QStringLiteral("0A1B2C"));
    // A double click on a cell of row 0 accepts that row without pressing OK, giving the first
    // serial.
    EXPECT_EQ(Escolher([](TSefazDialogoCertificados *d) { emit d->Tabela()->cellDoubleClicked(0, 2); }), QStringLiteral("7F0001"));
}

TEST(SefazDialogoCertificados, CancelGivesNothing)
{
    // Cancel yields an empty serial even though the first row starts selected.
    EXPECT_TRUE(Escolher([](TSefazDialogoCertificados *d) { d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click(); })
                    .isEmpty());
}
} // namespace
