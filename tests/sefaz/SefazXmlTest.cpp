/*
 * Exercises the SEFAZ XML layer. It checks reading a note and its access key from an NFe or
 * nfeProc document byte for byte, building the consSitNFe request, validating against the official
 * schemas, reading consultation answers and their protocol, extracting SOAP faults, checking
 * response encodings and assembling nfeProc. The answers come from the TesteProtNFe,
 * TesteRetConsSitNFe and TesteEnvelope helpers, and those helpers are themselves checked against
 * the schemas here. Errors are compared by exception type, ESefazXml for bad documents and
 * ESefazComunicacao for unusable answers, and often by exact message.
 */
#include <QDir>
#include <gtest/gtest.h>

#include "SefazTestDados.h"
#include "SefazTestServidor.h"
#include "platform/sefaz/SefazSchema.h"
#include "platform/sefaz/SefazXml.h"

namespace
{
QString Esquema(const char *nome)
{
    // Resolves a schema file name inside the directory given by SefazTestEsquemas().
    return QDir(SefazTestEsquemas()).filePath(QLatin1String(nome));
}

// The text between the first "<NFe" and the last "</NFe>" of a document.
QString ElementoNFe(const QString &xml)
{
    const qsizetype inicio = xml.indexOf(QLatin1String("<NFe"));
    // Adding 6, the length of "</NFe>", moves fim past the closing tag. For "<a><NFe>x</NFe></a>",
    // inicio is 3, the closing tag starts at 9 and fim is 15, so mid(3, 12) gives "<NFe>x</NFe>".
    const qsizetype fim = xml.lastIndexOf(QLatin1String("</NFe>")) + 6;
    return xml.mid(inicio, fim - inicio);
}

TEST(SefazXml, LoadsTheNoteElementExactlyAndItsKey)
{
    const QString xml = SefazTestNFCe();
    ASSERT_FALSE(xml.isEmpty());
    const TSefazNota nota = SefazLerNota(xml);
    EXPECT_EQ(nota.Chave, SefazTestChave);
    // XmlNFe must equal the raw slice of the input, not a re-serialisation of it.
    EXPECT_EQ(nota.XmlNFe, ElementoNFe(xml));
}

TEST(SefazXml, KeepsTheNoteCharacterForCharacter)
{
    // Single quotes, blanks inside tags, comments, CDATA, entities, characters outside the BMP:
    // none of it may be normalised away.
    const QString nfe = QString::fromUtf8("<NFe xmlns='http://www.portalfiscal.inf.br/nfe'  >\r\n  <!-- emitida offline -->\n"
                                          "  <infNFe Id=\"NFe" "35240112345678000195650010000001239123456780" "\" versao = '4.00'>"
                                          "<xProd>CAF\xC3\x89 &amp; P\xC3\x83O \xF0\x9F\x98\x80</xProd><obs><![CDATA[a<b]]></obs><vazio/>"
                                          "</infNFe >\n</NFe\n>");
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<!-- antes -->") + nfe + QStringLiteral("\n<!-- depois -->\n");
    const TSefazNota nota = SefazLerNota(xml);
    // The prolog and the comments outside the note are dropped, while everything from "<NFe"
    // through "</NFe\n>" is kept verbatim.
    EXPECT_EQ(nota.XmlNFe, nfe);
    EXPECT_EQ(nota.Chave, SefazTestChave);
}

TEST(SefazXml, TakesTheNoteOutOfAnAuthorisedDocument)
{
    const QString nfe = ElementoNFe(SefazTestNFCe());
    const QString proc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                         + nfe + TesteProtNFe(SefazTestChave) + QStringLiteral("</nfeProc>");
    // From an nfeProc only the NFe child comes back. The protocol next to it is not part of
    // XmlNFe.
    const TSefazNota nota = SefazLerNota(proc);
    EXPECT_EQ(nota.XmlNFe, nfe);
    EXPECT_EQ(nota.Chave, SefazTestChave);
}

TEST(SefazXml, DeclaresPrefixesTheNoteInheritedFromItsDocument)
{
    const QString proc = QStringLiteral("<p:nfeProc xmlns:p=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                        "<p:NFe><p:infNFe Id=\"NFe%1\" versao=\"4.00\"/></p:NFe></p:nfeProc>")
                             .arg(SefazTestChave);
    const TSefazNota nota = SefazLerNota(proc);
    // The p prefix is declared only on nfeProc, so the reader copies that declaration onto the
    // extracted root to keep the slice well-formed on its own.
    EXPECT_EQ(nota.XmlNFe, QStringLiteral("<p:NFe xmlns:p=\"http://www.portalfiscal.inf.br/nfe\"><p:infNFe Id=\"NFe%1\" versao=\"4.00\"/></p:NFe>")
                               .arg(SefazTestChave));
    // The note then stands in an authorised document of its own.
    EXPECT_NO_THROW(SefazMontarNfeProc(nota.XmlNFe, TesteProtNFe(SefazTestChave)));

    // A default namespace declared above is declared again unless the authorised document's
    // own is the same; a note in no namespace is left as it is.
    const QString outro = QStringLiteral("<nfeProc xmlns=\"urn:outro\"><NFe><infNFe Id=\"NFe%1\"/></NFe></nfeProc>").arg(SefazTestChave);
    EXPECT_EQ(SefazLerNota(outro).XmlNFe, QStringLiteral("<NFe xmlns=\"urn:outro\"><infNFe Id=\"NFe%1\"/></NFe>").arg(SefazTestChave));
    const QString mesmo = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe%1\"/></NFe></nfeProc>").arg(SefazTestChave);
    EXPECT_EQ(SefazLerNota(mesmo).XmlNFe, QStringLiteral("<NFe><infNFe Id=\"NFe%1\"/></NFe>").arg(SefazTestChave));
    const QString semNamespace = QStringLiteral("<NFe><infNFe Id=\"NFe%1\"/></NFe>").arg(SefazTestChave);
    EXPECT_EQ(SefazLerNota(semNamespace).XmlNFe, semNamespace);
}

TEST(SefazXml, RefusesWhatIsNoNote)
{
    // Each case must throw ESefazXml with exactly this message. A call that returns normally is
    // reported with its input.
    const struct
    {
        QString xml;
        QString mensagem;
    } casos[] = {
        {QStringLiteral("<retConsSitNFe/>"), QStringLiteral("O XML informado não é uma NFC-e (NFe ou nfeProc): elemento raiz \"retConsSitNFe\".")},
        {QStringLiteral("<nfeProc><outro><NFe/></outro></nfeProc>"), QStringLiteral("O XML informado não é uma NFC-e (NFe ou nfeProc): elemento raiz \"nfeProc\".")},
        {QStringLiteral("<NFe><infNFe Id=\"NFe123\"/></NFe>"), QStringLiteral("Chave de acesso inválida no XML da NFC-e (Id de infNFe): \"NFe123\".")},
        {QStringLiteral("<NFe><ide/></NFe>"), QStringLiteral("Chave de acesso inválida no XML da NFC-e (Id de infNFe): \"\".")},
    };
    for (const auto &c : casos) {
        try {
            SefazLerNota(c.xml);
            ADD_FAILURE() << c.xml.toStdString();
        } catch (const ESefazXml &e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
    // Malformed XML with an unclosed infNFe, and an empty string, also end in ESefazXml rather
    // than in a partial note.
    EXPECT_THROW(SefazLerNota(QStringLiteral("<NFe><infNFe Id=\"NFe1\"></NFe>")), ESefazXml);
    EXPECT_THROW(SefazLerNota(QString()), ESefazXml);
}

TEST(SefazXml, RequestIsValidAgainstTheOfficialSchema)
{
    // Production maps to tpAmb 1. The expected text fixes the attribute order and the element
    // order exactly.
    const QString producao = SefazMontarConsSitNFe(TSefazAmbiente::taProducao, SefazTestChave);
    EXPECT_EQ(producao, QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>1</tpAmb>"
                                       "<xServ>CONSULTAR</xServ><chNFe>%1</chNFe></consSitNFe>")
                            .arg(SefazTestChave));
    EXPECT_NO_THROW(SefazValidarSchema(Esquema("consSitNFe_v4.00.xsd"), producao.toUtf8()));
    EXPECT_NO_THROW(SefazValidarSchema(Esquema("consSitNFe_v4.00.xsd"),
                                       SefazMontarConsSitNFe(TSefazAmbiente::taHomologacao, SefazTestChave).toUtf8()));
    try {
        SefazValidarSchema(Esquema("consSitNFe_v4.00.xsd"), SefazMontarConsSitNFe(TSefazAmbiente::taProducao, QStringLiteral("123")).toUtf8());
        FAIL() << "no exception";
    } catch (const ESefazXml &e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("XML rejeitado pelo schema consSitNFe_v4.00.xsd: linha 1:"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QLatin1String("chNFe"))) << e.what();
    }
    // A schema file that does not exist is reported as ESefazXml as well.
    EXPECT_THROW(SefazValidarSchema(Esquema("nao-existe.xsd"), producao.toUtf8()), ESefazXml);
}

TEST(SefazXml, TestAnswersAndAuthorisedDocumentAreValidAgainstTheOfficialSchemas)
{
    const QString protNFe = TesteProtNFe(SefazTestChave);
    EXPECT_NO_THROW(SefazValidarSchema(Esquema("retConsSitNFe_v4.00.xsd"),
                                       TesteRetConsSitNFe(100, QStringLiteral("Autorizado o uso da NF-e"), SefazTestChave, protNFe).toUtf8()));
    EXPECT_NO_THROW(SefazValidarSchema(Esquema("retConsSitNFe_v4.00.xsd"),
                                       TesteRetConsSitNFe(217, QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"), SefazTestChave).toUtf8()));
    // A note read from the sample NFC-e, joined to a test protocol, must form an nfeProc valid
    // against procNFe.
    const QString proc = SefazMontarNfeProc(SefazLerNota(SefazTestNFCe()).XmlNFe, protNFe);
    EXPECT_NO_THROW(SefazValidarSchema(Esquema("procNFe_v4.00.xsd"), proc.toUtf8()));
}

TEST(SefazXml, ReadsTheAnswerAndItsProtocolAsSent)
{
    const QString protNFe = TesteProtNFe(SefazTestChave, 150, QStringLiteral("Autorizado o uso da NF-e, autorização fora de prazo"));
    const TSefazRetornoConsulta r = SefazLerRetornoConsulta(
        TesteEnvelope(TesteRetConsSitNFe(150, QStringLiteral("Autorizado o uso da NF-e, autorização fora de prazo"), SefazTestChave, protNFe)));
    EXPECT_EQ(r.cStat, 150);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Autorizado o uso da NF-e, autorização fora de prazo"));
    EXPECT_EQ(r.chNFe, SefazTestChave);
    // The protocol comes back character for character as the builder wrote it. Its key, status and
    // number are also read from infProt.
    EXPECT_EQ(r.XmlProtNFe, protNFe);
    EXPECT_EQ(r.ProtChNFe, SefazTestChave);
    EXPECT_EQ(r.ProtCStat, 150);
    EXPECT_EQ(r.ProtNProt, QStringLiteral("135240000012345"));
    // XmlRetorno is the retConsSitNFe element itself, with the SOAP envelope stripped.
    EXPECT_TRUE(r.XmlRetorno.startsWith(QLatin1String("<retConsSitNFe versao=\"4.00\"")));

    const TSefazRetornoConsulta semProtocolo =
        SefazLerRetornoConsulta(TesteEnvelope(TesteRetConsSitNFe(217, QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"), SefazTestChave)));
    EXPECT_EQ(semProtocolo.cStat, 217);
    // When there is no protNFe, the protocol fields stay empty and ProtCStat stays 0.
    EXPECT_TRUE(semProtocolo.XmlProtNFe.isEmpty());
    EXPECT_EQ(semProtocolo.ProtCStat, 0);
}

TEST(SefazXml, PrefixedAnswerGivesAProtocolThatStandsAlone)
{
    // The n prefix is declared only on the Envelope, two levels above protNFe.
    const QByteArray resposta = QStringLiteral(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:n=\"http://www.portalfiscal.inf.br/nfe\"><env:Body>"
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
        "<n:retConsSitNFe versao=\"4.00\"><n:cStat>100</n:cStat><n:xMotivo>Autorizado o uso da NF-e</n:xMotivo><n:chNFe>%1</n:chNFe>"
        "<n:protNFe versao=\"4.00\"><n:infProt><n:chNFe>%1</n:chNFe><n:cStat>100</n:cStat></n:infProt></n:protNFe>"
        "</n:retConsSitNFe></nfeResultMsg></env:Body></env:Envelope>").arg(SefazTestChave).toUtf8();
    const TSefazRetornoConsulta r = SefazLerRetornoConsulta(resposta);
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(r.ProtChNFe, SefazTestChave);
    EXPECT_EQ(r.XmlProtNFe, QStringLiteral("<n:protNFe xmlns:n=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><n:infProt><n:chNFe>%1</n:chNFe>"
                                           "<n:cStat>100</n:cStat></n:infProt></n:protNFe>").arg(SefazTestChave));
    EXPECT_NO_THROW(SefazMontarNfeProc(SefazLerNota(SefazTestNFCe()).XmlNFe, r.XmlProtNFe));
}

TEST(SefazXml, FaultsAndStrangeAnswers)
{
    // A SOAP 1.2 fault carries its text in Reason/Text and a SOAP 1.1 fault in faultstring. Both
    // are read, and an ordinary answer yields an empty string.
    EXPECT_EQ(SefazFalhaSoap("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
                             "<soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt\">"
                             "Servidor indisponível</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>"),
              QStringLiteral("Servidor indisponível"));
    EXPECT_EQ(SefazFalhaSoap("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Client</faultcode>"
                             "<faultstring>Acesso negado</faultstring></s:Fault></s:Body></s:Envelope>"),
              QStringLiteral("Acesso negado"));
    EXPECT_TRUE(SefazFalhaSoap(TesteEnvelope(TesteRetConsSitNFe(100, QStringLiteral("ok"), SefazTestChave))).isEmpty());

    // An HTML page, truncated XML and an empty cStat are all treated as communication failures,
    // not as a SEFAZ answer.
    EXPECT_THROW(SefazLerRetornoConsulta("<html><body>Service Unavailable</body></html>"), ESefazComunicacao);
    EXPECT_THROW(SefazLerRetornoConsulta("<soap:Envelope"), ESefazComunicacao);
    EXPECT_THROW(SefazLerRetornoConsulta(TesteEnvelope(TesteRetConsSitNFe(0, QStringLiteral("x"), SefazTestChave)).replace("<cStat>0</cStat>", "<cStat/>")),
                 ESefazComunicacao);
}

// Bytes that do not fit the encoding the answer itself names are refused with that encoding's
// name: a replaced character would change the text SEFAZ signed.
TEST(SefazXml, BytesThatDoNotFitTheirDeclaredEncodingAreRefused)
{
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray("<\0a\0/\0>\0", 8);
    const struct
    {
        const char *Nome;
        QByteArray Resposta;
        QString Mensagem;
    } casos[] = {
        {"a lone surrogate in UTF-16", utf16 + QByteArray("\x00\xD8<\0", 4),
         QStringLiteral("Resposta da SEFAZ com bytes inválidos na codificação UTF-16LE.")},
        {"UTF-16 cut in the middle of a character", utf16 + QByteArray("a", 1),
         QStringLiteral("Resposta da SEFAZ com bytes inválidos na codificação UTF-16LE.")},
        {"a byte beyond ASCII declared US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>Rejei\xE7\xE3o</a>",
         QStringLiteral("Resposta da SEFAZ com bytes inválidos na codificação US-ASCII.")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        try {
            const QString texto = SefazTextoResposta(caso.Resposta);
            ADD_FAILURE() << "read as " << texto.toStdString();
        } catch (const ESefazComunicacao &e) {
            EXPECT_EQ(e.Message(), caso.Mensagem);
        }
    }
    EXPECT_EQ(SefazTextoResposta(utf16), QStringLiteral("<a/>"));
}

TEST(SefazXml, AuthorisedDocumentHoldsTheNoteThenTheProtocol)
{
    const QString nfe = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe%1\"/></NFe>").arg(SefazTestChave);
    const QString prot = TesteProtNFe(SefazTestChave);
    // The nfeProc is an XML declaration, then an nfeProc root in the NFe namespace, then the note
    // and the protocol concatenated verbatim.
    EXPECT_EQ(SefazMontarNfeProc(nfe, prot),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                  + nfe + prot + QStringLiteral("</nfeProc>"));
    // A protocol whose prefix is declared nowhere is refused instead of producing an ill-formed
    // document.
    EXPECT_THROW(SefazMontarNfeProc(nfe, QStringLiteral("<x:protNFe/>")), ESefazXml);
}
} // namespace
