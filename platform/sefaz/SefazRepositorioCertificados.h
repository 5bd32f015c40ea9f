#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "platform/sefaz/SefazCertificado.h"

// The operator's choice among the listed certificates: returns the serial number of the chosen
// one, or empty text when the operator gives up. The program shows a dialog; tests choose in code.
using TSefazEscolhaCertificado = std::function<QString(const QList<TSefazCertificadoInfo> &certificados)>;

// The machine's certificate store: a folder of PKCS#12 files (.pfx, .p12) that the operator
// installs under the program folder. A certificate is chosen once and kept as its serial number,
// then found again by it whenever a query needs it. Reading a file needs its password, so every
// operation takes the password the files are expected to open with.
class TSefazRepositorioCertificados
{
public:
    // The store's folder: the program folder (ending with "/") joined with "Certificados/Instalados/".
    static QString PastaPadrao(const QString &pastaPrograma);

    explicit TSefazRepositorioCertificados(QString pasta);

    const QString &Pasta() const { return FPasta; }

    // The chooser used by Selecionar; the store starts with the dialog (SefazEscolhaPorDialogo).
    TSefazRepositorioCertificados &Escolha(TSefazEscolhaCertificado escolha);

    // The certificates of the folder's files that open with the password, by holder and then
    // serial number. Files that do not open with it (another company's, a wrong password, not a
    // certificate) are left out.
    QList<TSefazCertificadoInfo> Listar(const QString &senha) const;

    // The certificate with that serial number. Raises ESefazCertificado when no file of the folder
    // that opens with the password holds it.
    TSefazCertificadoInfo Localizar(const QString &numeroSerie, const QString &senha) const;

    // Lists the certificates and lets the operator choose one; returns its serial number. Raises
    // ESefazCertificado when none opens with the password, when the operator gives up, or when
    // the chooser names a certificate that was not listed.
    QString Selecionar(const QString &senha) const;
    // The same, giving the whole certificate chosen (its file included).
    TSefazCertificadoInfo Escolher(const QString &senha) const;

private:
    QString FPasta;
    TSefazEscolhaCertificado FEscolha;
};
