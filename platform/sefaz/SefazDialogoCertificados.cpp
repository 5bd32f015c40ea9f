/*
 * Builds a modal chooser for installed certificates. The constructor fills a read-only table, with
 * single-row selection, with one row per certificate and selects the first row.
 * NumeroSerieEscolhido reads the serial number back from the selected row. SefazEscolhaPorDialogo
 * wraps the dialog in a callable that shows it and returns that serial number, or empty text on
 * cancel.
 */
#include "platform/sefaz/SefazDialogoCertificados.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TSefazDialogoCertificados::TSefazDialogoCertificados(const QList<TSefazCertificadoInfo> &certificados, QWidget *parent)
    : QDialog(parent)
    , FTabela(new QTableWidget(int(certificados.size()), 5, this))
{
    setObjectName(QStringLiteral("DlgCertificados"));
    setWindowTitle(QStringLiteral("Selecione o certificado"));
    FTabela->setObjectName(QStringLiteral("GridCertificados"));
    FTabela->setHorizontalHeaderLabels({QStringLiteral("Titular"), QStringLiteral("CNPJ"), QStringLiteral("Emissor"),
                                        QStringLiteral("Número de série"), QStringLiteral("Válido até")});
    FTabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTabela->setSelectionMode(QAbstractItemView::SingleSelection);
    FTabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTabela->verticalHeader()->hide();
    for (int linha = 0; linha < certificados.size(); ++linha) {
        const TSefazCertificadoInfo &info = certificados[linha];
        const QStringList colunas{info.Titular, info.CNPJ, info.Emissor, info.NumeroSerie,
                                  info.ValidoAte.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))};
        for (int coluna = 0; coluna < colunas.size(); ++coluna)
            FTabela->setItem(linha, coluna, new QTableWidgetItem(colunas[coluna]));
    }
    FTabela->resizeColumnsToContents();
    // Preselecting the first row lets OK alone return a serial number. An empty list leaves
    // nothing selected, so NumeroSerieEscolhido gives empty text.
    if (!certificados.isEmpty())
        FTabela->selectRow(0);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FTabela, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FTabela);
    layout->addWidget(botoes);
    resize(760, 300);
}

QString TSefazDialogoCertificados::NumeroSerieEscolhido() const
{
    const QList<QTableWidgetItem *> selecionados = FTabela->selectedItems();
    if (selecionados.isEmpty())
        return {};
    // With SelectRows, selectedItems holds every cell of the row, so any of them gives the row.
    // Column 3 is the serial number, by the order of colunas above; reordering those columns means
    // changing this index too.
    const QTableWidgetItem *serie = FTabela->item(selecionados.first()->row(), 3);
    return serie ? serie->text() : QString();
}

TSefazEscolhaCertificado SefazEscolhaPorDialogo(QWidget *parent)
{
    // If the parent window is destroyed before the chooser runs, the QPointer yields null and the
    // dialog opens without a parent instead of using a dangling one.
    QPointer<QWidget> janela(parent);
    return [janela](const QList<TSefazCertificadoInfo> &certificados) -> QString {
        TSefazDialogoCertificados dialogo(certificados, janela.data());
        return dialogo.exec() == QDialog::Accepted ? dialogo.NumeroSerieEscolhido() : QString();
    };
}
