#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/sefaz/SefazTipos.h"

// The address of the NFC-e consultation web service (NFeConsultaProtocolo4) of each state and
// environment. The program uses the table it ships as a resource; tests hand the client their
// own table pointing at a local server.
class TSefazEnderecos
{
public:
    // The shipped table (":/sefaz/sefaz-nfce-consulta.csv").
    static TSefazEnderecos Padrao();
    // A table in the shipped CSV form: a header line, then "uf,autorizador,tpAmb,url" lines
    // (tpAmb 1 production, 2 homologation). Raises ESefazEndereco on a line it cannot read.
    static TSefazEnderecos FromCsv(const QByteArray &csv);

    TSefazEnderecos &Adicionar(const QString &uf, TSefazAmbiente ambiente, const QString &url);

    // The address, or empty text when the table has none for the state and environment.
    // The state is matched without regard to case or surrounding blanks.
    QString Localizar(const QString &uf, TSefazAmbiente ambiente) const;
    // The address; raises ESefazEndereco with a message naming the state and environment when
    // the table has none.
    QString Url(const QString &uf, TSefazAmbiente ambiente) const;

    // The states that have at least one address, in alphabetical order.
    QStringList UFs() const;

private:
    static QString Chave(const QString &uf, TSefazAmbiente ambiente);
    QHash<QString, QString> FUrls;
};
