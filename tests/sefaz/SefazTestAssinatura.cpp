/*
 * Signs and verifies NF-e XML for tests by running the xmlsec1 tool on files in a temporary
 * directory. SefazTestAssinarNFe swaps the note's signature placeholder for an XML-DSig template
 * that points at infNFe's Id. It lets xmlsec1 fill in digest, signature and certificate, then
 * reads the result back. SefazTestFalhaDaAssinatura writes the document and an authority
 * certificate and reports xmlsec1's output on failure. Both go through Xmlsec, which raises
 * std::runtime_error when the tool is missing or does not finish.
 */
#include "SefazTestAssinatura.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>

namespace
{
// The empty DigestValue, SignatureValue and X509Certificate are slots that xmlsec1 --sign fills;
// %1 becomes the Id, so the Reference URI points at infNFe.
const QString Template = QStringLiteral(
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#%1\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue></DigestValue></Reference></SignedInfo>"
    "<SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");

struct TResultado
{
    // Stays -1 when the process crashed instead of exiting normally.
    int Codigo = -1;
    QString Saida;
};

// xmlsec1 finds infNFe's Id only when told that it is one.
TResultado Xmlsec(const QStringList &argumentos)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("xmlsec1"));
    if (programa.isEmpty())
        throw std::runtime_error("xmlsec1 não encontrado (scripts/setup --tests o instala)");
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    // The Id options go right after the command word, which xmlsec1 expects first, and before the
    // remaining arguments.
    processo.start(programa, QStringList{argumentos.first(), QStringLiteral("--id-attr:Id"),
                                         QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe")}
                                 + argumentos.mid(1));
    // Waits at most 60 seconds; because channels are merged, Saida carries both standard output
    // and error text.
    if (!processo.waitForFinished(60000))
        throw std::runtime_error("xmlsec1 não terminou");
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1, QString::fromLocal8Bit(processo.readAll())};
}

void Gravar(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    // A short write counts as failure, as does failing to open the file.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        throw std::runtime_error("arquivo temporário");
}
} // namespace

QByteArray SefazTestAssinarNFe(const QString &xmlNFe, const QString &arquivoPfx, const QString &senha)
{
    // Greedy and spanning newlines: everything from the first <Signature to the last </Signature>
    // is replaced as one piece.
    static const QRegularExpression assinatura(QStringLiteral("<Signature[ >].*</Signature>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression id(QStringLiteral("<infNFe[^>]* Id=\"([^\"]+)\""));
    const QString modelo = QString(xmlNFe).replace(assinatura, Template.arg(id.match(xmlNFe).captured(1)));
    // The directory and its files are removed when pasta goes out of scope, so the signed file
    // must be read before returning.
    QTemporaryDir pasta;
    Gravar(pasta.filePath(QStringLiteral("modelo.xml")), modelo.toUtf8());
    const TResultado r = Xmlsec({QStringLiteral("--sign"), QStringLiteral("--pkcs12"), arquivoPfx, QStringLiteral("--pwd"), senha,
                                 QStringLiteral("--output"), pasta.filePath(QStringLiteral("assinada.xml")),
                                 pasta.filePath(QStringLiteral("modelo.xml"))});
    QFile assinada(pasta.filePath(QStringLiteral("assinada.xml")));
    // A nonzero exit code or a missing output file throws with xmlsec1's merged output attached.
    if (r.Codigo != 0 || !assinada.open(QIODevice::ReadOnly))
        throw std::runtime_error("xmlsec1 --sign: " + r.Saida.toStdString());
    return assinada.readAll();
}

QString SefazTestFalhaDaAssinatura(const QByteArray &documento, const QByteArray &autoridadePem)
{
    QTemporaryDir pasta;
    Gravar(pasta.filePath(QStringLiteral("ac.pem")), autoridadePem);
    Gravar(pasta.filePath(QStringLiteral("documento.xml")), documento);
    const TResultado r = Xmlsec({QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), pasta.filePath(QStringLiteral("ac.pem")),
                                 pasta.filePath(QStringLiteral("documento.xml"))});
    // Exit code 0 means the signature verified; otherwise the code and xmlsec1's text are returned
    // so a failing test shows why.
    return r.Codigo == 0 ? QString() : QStringLiteral("xmlsec1 --verify (%1): %2").arg(r.Codigo).arg(r.Saida);
}
