#pragma once

#include <QDialog>
#include <QList>

#include "platform/sefaz/SefazRepositorioCertificados.h"

class QTableWidget;

// Lists the installed certificates, one row each (holder, CNPJ, issuer, serial number, valid
// until), for the operator to choose one: a double click or OK accepts the selected row.
class TSefazDialogoCertificados : public QDialog
{
    Q_OBJECT

public:
    explicit TSefazDialogoCertificados(const QList<TSefazCertificadoInfo> &certificados, QWidget *parent = nullptr);

    QTableWidget *Tabela() const { return FTabela; }
    // The serial number of the selected row, or empty text when no row is selected.
    QString NumeroSerieEscolhido() const;

private:
    QTableWidget *FTabela;
};

// A chooser that shows the dialog modally over the given window: the serial number of the row
// accepted, or empty text when the operator cancels.
TSefazEscolhaCertificado SefazEscolhaPorDialogo(QWidget *parent = nullptr);
