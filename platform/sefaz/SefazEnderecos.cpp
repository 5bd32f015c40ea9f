/*
 * Keeps the consultation addresses in a hash keyed by normalised state and environment. Padrao
 * reads the shipped CSV resource and hands it to FromCsv, which checks each line and stores it
 * through Adicionar. Localizar and Url look addresses up through the same Chave, and UFs recovers
 * the states from the keys.
 */
#include "platform/sefaz/SefazEnderecos.h"

#include <QFile>
#include <QSet>

#include "platform/Format.h"
#include "platform/Text.h"

// Resources of a static library are linked only when something refers to their initialiser.
static void InicializarRecursos()
{
    Q_INIT_RESOURCE(sefaz);
}

TSefazEnderecos TSefazEnderecos::Padrao()
{
    InicializarRecursos();
    QFile arquivo(QStringLiteral(":/sefaz/sefaz-nfce-consulta.csv"));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ESefazEndereco(QStringLiteral("Tabela de endereços da SEFAZ não encontrada nos recursos do programa."));
    return FromCsv(arquivo.readAll());
}

TSefazEnderecos TSefazEnderecos::FromCsv(const QByteArray &csv)
{
    TSefazEnderecos tabela;
    const QStringList linhas = QString::fromUtf8(csv).split(QLatin1Char('\n'));
    for (int i = 1; i < linhas.size(); ++i) { // the first line is the header
        const QString linha = Trim(linhas[i]);
        if (linha.isEmpty())
            continue;
        // A URL containing a comma splits into more than four fields, so its line is rejected.
        const QStringList campos = linha.split(QLatin1Char(','));
        const QString tpAmb = campos.value(2).trimmed();
        if (campos.size() != 4 || (tpAmb != QLatin1String("1") && tpAmb != QLatin1String("2")))
            throw ESefazEndereco(Format(QStringLiteral("Linha %d da tabela de endereços da SEFAZ inválida: %s"), i + 1, linha));
        // The second field (the authoriser) is read but not kept. A later line for the same state
        // and environment replaces an earlier one.
        tabela.Adicionar(campos[0], tpAmb == QLatin1String("1") ? TSefazAmbiente::taProducao : TSefazAmbiente::taHomologacao,
                         Trim(campos[3]));
    }
    return tabela;
}

TSefazEnderecos &TSefazEnderecos::Adicionar(const QString &uf, TSefazAmbiente ambiente, const QString &url)
{
    FUrls.insert(Chave(uf, ambiente), url);
    return *this;
}

QString TSefazEnderecos::Localizar(const QString &uf, TSefazAmbiente ambiente) const
{
    return FUrls.value(Chave(uf, ambiente));
}

QString TSefazEnderecos::Url(const QString &uf, TSefazAmbiente ambiente) const
{
    const QString url = Localizar(uf, ambiente);
    if (url.isEmpty())
        throw ESefazEndereco(Format(QStringLiteral("Não há endereço do serviço de consulta da NFC-e para a UF \"%s\" em %s."),
                                    Trim(uf), SefazNomeAmbiente(ambiente)));
    return url;
}

QStringList TSefazEnderecos::UFs() const
{
    QSet<QString> ufs;
    for (auto it = FUrls.cbegin(); it != FUrls.cend(); ++it)
        ufs.insert(it.key().section(QLatin1Char('|'), 0, 0));
    QStringList lista(ufs.cbegin(), ufs.cend());
    lista.sort();
    return lista;
}

QString TSefazEnderecos::Chave(const QString &uf, TSefazAmbiente ambiente)
{
    // Trimming and upper-casing the state makes " sp " and "SP" produce the same key.
    return Trim(uf).toUpper() + QLatin1Char('|') + QString::number(SefazTpAmb(ambiente));
}
