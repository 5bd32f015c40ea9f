/*
 * Finds client certificates in one folder of PKCS#12 files. Listar reads every readable .pfx or
 * .p12 file with the given password through SefazLerCertificado, drops the files that raise
 * ESefazCertificado, and sorts the rest. Localizar and Escolher both work on a fresh listing and
 * match by normalized serial number. Escolher hands the list to the chooser FEscolha, which starts
 * as the dialog, and Selecionar returns only the serial number of what Escolher picked.
 */
#include "platform/sefaz/SefazRepositorioCertificados.h"

#include <QDir>
#include <algorithm>

#include "platform/Format.h"
#include "platform/sefaz/SefazDialogoCertificados.h"

QString TSefazRepositorioCertificados::PastaPadrao(const QString &pastaPrograma)
{
    QString pasta = pastaPrograma;
    // An empty program folder stays empty, giving the relative "Certificados/Instalados/";
    // "C:/Prog" becomes "C:/Prog/Certificados/Instalados/".
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta + QStringLiteral("Certificados/Instalados/");
}

TSefazRepositorioCertificados::TSefazRepositorioCertificados(QString pasta)
    : FPasta(std::move(pasta))
    , FEscolha(SefazEscolhaPorDialogo())
{
}

TSefazRepositorioCertificados &TSefazRepositorioCertificados::Escolha(TSefazEscolhaCertificado escolha)
{
    FEscolha = std::move(escolha);
    return *this;
}

QList<TSefazCertificadoInfo> TSefazRepositorioCertificados::Listar(const QString &senha) const
{
    QList<TSefazCertificadoInfo> lista;
    const QStringList filtros{QStringLiteral("*.pfx"), QStringLiteral("*.p12")};
    const QFileInfoList arquivos = QDir(FPasta).entryInfoList(filtros, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &arquivo : arquivos) {
        try {
            lista << SefazLerCertificado(arquivo.filePath(), senha);
        } catch (const ESefazCertificado &) {
            // Not openable with this password: another company's certificate, or not one at all.
        }
    }
    // The sort is stable, so entries with the same holder and serial number keep the file-name
    // order of the directory listing.
    std::stable_sort(lista.begin(), lista.end(), [](const TSefazCertificadoInfo &a, const TSefazCertificadoInfo &b) {
        const int c = a.Titular.localeAwareCompare(b.Titular);
        return c != 0 ? c < 0 : a.NumeroSerie < b.NumeroSerie;
    });
    return lista;
}

TSefazCertificadoInfo TSefazRepositorioCertificados::Localizar(const QString &numeroSerie, const QString &senha) const
{
    // The serial number is normalized before it is compared with the listed ones. An empty result
    // skips the listing and goes straight to the error.
    const QString procurado = SefazNormalizarNumeroSerie(numeroSerie);
    if (!procurado.isEmpty())
        for (const TSefazCertificadoInfo &info : Listar(senha))
            if (info.NumeroSerie == procurado)
                return info;
    // The message shows the serial number as the caller gave it, not the normalized form.
    throw ESefazCertificado(Format(QStringLiteral("Certificado de número de série \"%s\" não encontrado em %s (ou a senha não o abre)."),
                                   numeroSerie, FPasta));
}

QString TSefazRepositorioCertificados::Selecionar(const QString &senha) const
{
    return Escolher(senha).NumeroSerie;
}

TSefazCertificadoInfo TSefazRepositorioCertificados::Escolher(const QString &senha) const
{
    const QList<TSefazCertificadoInfo> lista = Listar(senha);
    if (lista.isEmpty())
        throw ESefazCertificado(Format(QStringLiteral("Nenhum certificado instalado em %s abre com a senha informada."), FPasta));
    // A chooser that is unset and one that returns empty text both count as the operator giving
    // up.
    const QString escolhido = FEscolha ? SefazNormalizarNumeroSerie(FEscolha(lista)) : QString();
    if (escolhido.isEmpty())
        throw ESefazCertificado(QStringLiteral("Nenhum certificado selecionado."));
    // The answer must be one of the listed entries, so a chooser cannot name a certificate that
    // the password does not open.
    const auto listado = std::find_if(lista.cbegin(), lista.cend(),
                                      [&](const TSefazCertificadoInfo &info) { return info.NumeroSerie == escolhido; });
    if (listado == lista.cend())
        throw ESefazCertificado(Format(QStringLiteral("Certificado de número de série \"%s\" não encontrado em %s."), escolhido, FPasta));
    return *listado;
}
