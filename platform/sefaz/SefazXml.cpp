#include "platform/sefaz/SefazXml.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include "platform/Format.h"
#include "platform/Text.h"

const QString SefazNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString SefazNamespaceConsulta = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4");
const QByteArray SefazContentTypeConsulta =
    "application/soap+xml; charset=utf-8; action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF\"";

namespace
{
const QString NamespaceSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString NamespaceSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// A namespace-aware walk over a text that also knows, for every prefix in scope, at which depth
// it was declared, and where in the text the current tag ends.
class TLeitor
{
public:
    struct Vinculo
    {
        QString Uri;
        int Profundidade = 0;
    };

    explicit TLeitor(const QString &texto)
        : Texto(texto)
        , Xml(texto)
    {
        FEscopos.append(QHash<QString, Vinculo>());
    }

    // The next start or end element; false at the end of the text or on an error.
    bool Proximo()
    {
        while (!Xml.atEnd()) {
            switch (Xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                ++Profundidade;
                QHash<QString, Vinculo> escopo = FEscopos.last();
                for (const QXmlStreamNamespaceDeclaration &d : Xml.namespaceDeclarations())
                    escopo.insert(d.prefix().toString(), {d.namespaceUri().toString(), Profundidade});
                FEscopos.append(escopo);
                return true;
            }
            case QXmlStreamReader::EndElement:
                return true;
            default:
                break;
            }
        }
        return false;
    }
    // Called by the owner once it has looked at an end element.
    void Sair()
    {
        FEscopos.removeLast();
        --Profundidade;
    }

    bool Inicio() const { return Xml.isStartElement(); }
    bool Fim() const { return Xml.isEndElement(); }
    bool E(const QString &nome) const { return Xml.name() == nome; }
    // The start tag's "<" (a start tag holds no other: "<" cannot stand in an attribute value).
    qint64 InicioDaTag() const { return Texto.lastIndexOf(QLatin1Char('<'), Xml.characterOffset() - 1); }
    qint64 FimDaTag() const { return Xml.characterOffset(); }
    Vinculo VinculoDe(const QString &prefixo) const { return FEscopos.last().value(prefixo); }

    const QString &Texto;
    QXmlStreamReader Xml;
    int Profundidade = 0;

private:
    QList<QHash<QString, Vinculo>> FEscopos;
};

// Takes one element's text out of a document so that it stands alone: the namespace prefixes it
// uses but that are declared above it are declared again on its start tag.
class TIsolador
{
public:
    bool Ativo() const { return FProfundidade > 0 && !FConcluido; }
    bool Concluido() const { return FConcluido; }

    void Iniciar(const TLeitor &l)
    {
        FProfundidade = l.Profundidade;
        FInicio = l.InicioDaTag();
        FNome = l.Xml.qualifiedName().toString();
    }
    // Every start element of the subtree, the first included.
    void Observar(const TLeitor &l)
    {
        Usar(l, l.Xml.prefix().toString(), true);
        for (const QXmlStreamAttribute &a : l.Xml.attributes())
            if (!a.prefix().isEmpty())
                Usar(l, a.prefix().toString(), false);
    }
    // Every end element while active; true when it closes the element.
    bool Terminar(const TLeitor &l)
    {
        if (l.Profundidade != FProfundidade)
            return false;
        FFim = l.FimDaTag();
        FConcluido = true;
        return true;
    }
    // The element's text, with the declarations it lacks.
    QString Texto(const QString &texto, const QString &padraoHospedeiro) const
    {
        QString trecho = texto.mid(FInicio, FFim - FInicio);
        QString declaracoes;
        for (auto it = FFaltantes.cbegin(); it != FFaltantes.cend(); ++it) {
            // An inherited default namespace is declared only when it is one and differs from
            // the host's (an element in no namespace keeps its text and takes the host's).
            if (it.key().isEmpty() && (it.value().isEmpty() || it.value() == padraoHospedeiro))
                continue;
            const QString atributo = it.key().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + it.key();
            declaracoes += QLatin1Char(' ') + atributo + QStringLiteral("=\"") + it.value().toHtmlEscaped() + QLatin1Char('"');
        }
        if (!declaracoes.isEmpty())
            trecho.insert(1 + FNome.size(), declaracoes);
        return trecho;
    }

private:
    void Usar(const TLeitor &l, const QString &prefixo, bool elemento)
    {
        if (prefixo == QLatin1String("xml") || (prefixo.isEmpty() && !elemento))
            return;
        const TLeitor::Vinculo v = l.VinculoDe(prefixo);
        if (v.Profundidade < FProfundidade)
            FFaltantes.insert(prefixo, v.Uri);
    }

    int FProfundidade = 0;
    bool FConcluido = false;
    qint64 FInicio = 0;
    qint64 FFim = 0;
    QString FNome;
    QMap<QString, QString> FFaltantes;
};

QString Erro(const QXmlStreamReader &xml)
{
    return Format(QStringLiteral("%s (linha %d, coluna %d)"), xml.errorString(), int(xml.lineNumber()), int(xml.columnNumber()));
}

QString Inicio(const QString &texto)
{
    return texto.size() > 300 ? texto.left(300) + QStringLiteral("...") : texto;
}
} // namespace

bool SefazChaveValida(const QString &chave)
{
    if (chave.size() != 44)
        return false;
    for (const QChar c : chave)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

TSefazNota SefazLerNota(const QString &xml)
{
    TLeitor l(xml);
    TIsolador nfe;
    QString raiz;
    QString id;
    bool temId = false;
    while (l.Proximo()) {
        if (l.Inicio()) {
            if (l.Profundidade == 1)
                raiz = l.Xml.name().toString();
            const bool lugarDaNota = l.Profundidade == 1 || (l.Profundidade == 2 && raiz == QLatin1String("nfeProc"));
            if (!nfe.Ativo() && !nfe.Concluido() && lugarDaNota && l.E(QStringLiteral("NFe")))
                nfe.Iniciar(l);
            if (nfe.Ativo()) {
                nfe.Observar(l);
                if (l.E(QStringLiteral("infNFe")) && !temId) {
                    id = l.Xml.attributes().value(QStringLiteral("Id")).toString();
                    temId = true;
                }
            }
        } else {
            if (nfe.Ativo())
                nfe.Terminar(l);
            l.Sair();
        }
    }
    if (l.Xml.hasError())
        throw ESefazXml(QStringLiteral("XML da NFC-e mal formado: ") + Erro(l.Xml));
    if (!nfe.Concluido())
        throw ESefazXml(Format(QStringLiteral("O XML informado não é uma NFC-e (NFe ou nfeProc): elemento raiz \"%s\"."), raiz));
    const QString chave = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
    if (!SefazChaveValida(chave))
        throw ESefazXml(Format(QStringLiteral("Chave de acesso inválida no XML da NFC-e (Id de infNFe): \"%s\"."), id));
    return {nfe.Texto(xml, SefazNamespaceNFe), chave};
}

QString SefazMontarConsSitNFe(TSefazAmbiente ambiente, const QString &chave)
{
    return QStringLiteral("<consSitNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>%2</tpAmb><xServ>CONSULTAR</xServ><chNFe>%3</chNFe></consSitNFe>")
        .arg(SefazNamespaceNFe, QString::number(SefazTpAmb(ambiente)), chave.toHtmlEscaped());
}

QByteArray SefazMontarEnvelopeConsulta(const QString &consSitNFe)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap12:Envelope xmlns:soap12=\"%1\">"
                          "<soap12:Body><nfeDadosMsg xmlns=\"%2\">%3</nfeDadosMsg></soap12:Body>"
                          "</soap12:Envelope>")
        .arg(NamespaceSoap12, SefazNamespaceConsulta, consSitNFe)
        .toUtf8();
}

namespace
{
// Text taken as UTF-8 (by its mark, its declaration, or for want of both). SEFAZ writes UTF-8, but
// what stands between it and us may hand over Latin-1 or Windows-1252 bytes under a UTF-8 label,
// or under none: bytes that are not UTF-8 are read as Windows-1252, which also reads Latin-1's
// letters, so that "Rejeição" stays "Rejeição" and no character is ever replaced.
QString Utf8OuWindows1252(const QByteArray &bytes)
{
    return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : AnsiDecode(bytes);
}

// The bytes in the encoding the answer names for itself. Bytes that do not fit it are refused: a
// replaced character would change the text, and the protocol's text is under SEFAZ's signature.
// UTF-16 and UTF-32 decoders take a lone surrogate as it is and keep a last incomplete unit for
// more bytes: both are bytes that do not fit (unidade: the encoding's bytes per unit).
QString Decodificar(const QByteArray &bytes, QStringDecoder &decodificador, const QString &nome, int unidade = 1)
{
    QString texto = decodificador(bytes);
    if (decodificador.hasError() || !texto.isValidUtf16() || bytes.size() % unidade != 0)
        throw ESefazComunicacao(Format(QStringLiteral("Resposta da SEFAZ com bytes inválidos na codificação %s."), nome));
    return texto;
}
} // namespace

QString SefazTextoResposta(const QByteArray &resposta)
{
    // SEFAZ answers in UTF-8, but a proxy or a server of its own mind may not: what the text
    // says of itself is believed, so that "Rejeição" stays "Rejeição".
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(resposta, u'<')) {
        if (*bom == QStringConverter::Utf8)
            return Utf8OuWindows1252(resposta.startsWith("\xEF\xBB\xBF") ? resposta.mid(3) : resposta);
        QStringDecoder decodificador(*bom); // drops the mark itself
        const bool utf16 = *bom == QStringConverter::Utf16 || *bom == QStringConverter::Utf16LE || *bom == QStringConverter::Utf16BE;
        return Decodificar(resposta, decodificador, QString::fromLatin1(QStringConverter::nameForEncoding(*bom)), utf16 ? 2 : 4);
    }
    if (resposta.startsWith("<?xml")) {
        const qsizetype fim = resposta.indexOf("?>");
        static const QRegularExpression codificacao(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
        const QRegularExpressionMatch nome =
            fim < 0 ? QRegularExpressionMatch() : codificacao.match(QString::fromLatin1(resposta.left(fim)));
        if (nome.hasMatch()) {
            const QByteArray declarada = nome.captured(2).toLatin1();
            if (QStringConverter::encodingForName(declarada.constData()) == QStringConverter::Utf8)
                return Utf8OuWindows1252(resposta);
            QStringDecoder decodificador(declarada.constData());
            if (!decodificador.isValid())
                throw ESefazComunicacao(
                    Format(QStringLiteral("Resposta da SEFAZ em codificação desconhecida: \"%s\"."), nome.captured(2)));
            return Decodificar(resposta, decodificador, nome.captured(2));
        }
    }
    return Utf8OuWindows1252(resposta);
}

QString SefazFalhaSoap(const QByteArray &resposta)
{
    QXmlStreamReader xml(SefazTextoResposta(resposta));
    bool falha = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const bool soap = xml.namespaceUri() == NamespaceSoap12 || xml.namespaceUri() == NamespaceSoap11;
        if (soap && xml.name() == QLatin1String("Fault"))
            falha = true;
        else if (falha && ((soap && xml.name() == QLatin1String("Text")) || xml.name() == QLatin1String("faultstring")))
            return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    return falha ? QStringLiteral("falha SOAP sem descrição") : QString();
}

TSefazRetornoConsulta SefazLerRetornoConsulta(const QByteArray &resposta)
{
    const QString texto = SefazTextoResposta(resposta);
    TLeitor l(texto);
    TIsolador retorno, protocolo;
    TSefazRetornoConsulta r;
    QString cStat, protCStat;
    int nivelRetorno = 0;
    while (l.Proximo()) {
        if (l.Inicio()) {
            if (!nivelRetorno && !retorno.Concluido() && l.E(QStringLiteral("retConsSitNFe")) && l.Xml.namespaceUri() == SefazNamespaceNFe) {
                nivelRetorno = l.Profundidade;
                retorno.Iniciar(l);
            }
            if (nivelRetorno && l.Profundidade == nivelRetorno + 1 && l.E(QStringLiteral("protNFe")) && !protocolo.Concluido())
                protocolo.Iniciar(l);
            if (retorno.Ativo())
                retorno.Observar(l);
            if (protocolo.Ativo())
                protocolo.Observar(l);
            if (nivelRetorno && l.Profundidade == nivelRetorno + 1) {
                if (l.E(QStringLiteral("cStat")))
                    cStat = l.Xml.readElementText();
                else if (l.E(QStringLiteral("xMotivo")))
                    r.xMotivo = l.Xml.readElementText();
                else if (l.E(QStringLiteral("chNFe")))
                    r.chNFe = l.Xml.readElementText();
            } else if (protocolo.Ativo() && l.Profundidade == nivelRetorno + 3) { // protNFe/infProt/*
                if (l.E(QStringLiteral("chNFe")))
                    r.ProtChNFe = l.Xml.readElementText();
                else if (l.E(QStringLiteral("cStat")))
                    protCStat = l.Xml.readElementText();
                else if (l.E(QStringLiteral("nProt")))
                    r.ProtNProt = l.Xml.readElementText();
            }
            if (l.Fim()) // a text read above stops on its element's end
                l.Sair();
        } else {
            if (protocolo.Ativo())
                protocolo.Terminar(l);
            if (retorno.Ativo() && retorno.Terminar(l))
                nivelRetorno = 0;
            l.Sair();
        }
    }
    if (l.Xml.hasError())
        throw ESefazComunicacao(QStringLiteral("Resposta da SEFAZ mal formada: ") + Erro(l.Xml));
    if (!retorno.Concluido())
        throw ESefazComunicacao(QStringLiteral("Resposta da SEFAZ sem retConsSitNFe: ") + Inicio(texto));
    bool numero = false;
    r.cStat = cStat.trimmed().toInt(&numero);
    if (!numero)
        throw ESefazComunicacao(Format(QStringLiteral("Resposta da SEFAZ com cStat inválido: \"%s\"."), cStat));
    r.ProtCStat = protCStat.trimmed().toInt();
    r.XmlRetorno = retorno.Texto(texto, SefazNamespaceNFe);
    if (protocolo.Concluido())
        r.XmlProtNFe = protocolo.Texto(texto, SefazNamespaceNFe);
    return r;
}

bool SefazStatusAutorizado(int cStat)
{
    return cStat == 100 || cStat == 150;
}

QString SefazMontarNfeProc(const QString &xmlNFe, const QString &xmlProtNFe)
{
    const QString proc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"%1\">")
                             .arg(SefazNamespaceNFe)
                         + xmlNFe + xmlProtNFe + QStringLiteral("</nfeProc>");
    QXmlStreamReader verificacao(proc);
    while (!verificacao.atEnd())
        verificacao.readNext();
    if (verificacao.hasError())
        throw ESefazXml(QStringLiteral("O XML autorizado montado não é válido: ") + Erro(verificacao));
    return proc;
}
