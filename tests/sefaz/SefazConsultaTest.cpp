/*
 * Exercises the NFC-e status query client TSefazNFCeConsulta end to end against a local TLS test
 * server that demands a client certificate. A suite-wide fixture writes a program folder with
 * certificates, an installed certificate in the machine's store and the test authority in the
 * authorities folder, then starts one server. Each test gets a fresh client from Cliente(), sets
 * the server's answer with Responder, calls Consultar and checks the client's status, reason,
 * authorised document and exceptions. It also checks what the server recorded: method, headers,
 * body, client name and serial, and handshake and resumption counts. Parameterised suites cover
 * answer statuses, SOAP layouts and text encodings, refused certificates, oversized answers and
 * reconfiguring the certificate between queries, and the last tests use a small socket proxy.
 */
#include <QDir>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pkcs12.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "SefazTestDados.h"
#include "SefazTestPki.h"
#include "SefazTestServidor.h"
#include "platform/sefaz/SefazConsulta.h"
#include "platform/sefaz/SefazRepositorioCertificados.h"
#include "platform/sefaz/SefazSchema.h"

namespace
{
// The reason SEFAZ gives with status 100. Parameterised cases also check it as the reason inside
// the protocol.
const QString Autorizado = QStringLiteral("Autorizado o uso da NF-e");
// The reason for status 150, an authorisation that still counts even though it was late.
const QString ForaDePrazo = QStringLiteral("Autorizado o uso da NF-e, autorização fora de prazo");
// The rejection for status 217, the note not being known. Many tests use it as a plain
// non-authorising answer.
const QString NaoConsta = QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
// A valid-length access key of 44 digits that differs from SefazTestChave. It is used for a
// protocol of another note and for querying a key other than the loaded one.
const QString OutraChave = QStringLiteral("35240112345678000195650010000009999123456785");

// Creates the parent folders first. Its ASSERT only returns from Gravar, so a caller goes on even
// when the file could not be opened.
void Gravar(const QString &arquivo, const QByteArray &conteudo)
{
    QDir().mkpath(QFileInfo(arquivo).path());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// The program folder of these tests: the company's certificates (one in the legacy encryption),
// one installed in the machine's store, and the test authority among the extra ones.
class SefazConsulta : public ::testing::Test
{
protected:
    // gtest calls this once for each suite that uses the fixture, including each derived
    // parameterised suite. Within a suite one server serves every test. That is why tests set
    // their own answer before querying and compare Recebidas against a count taken just before.
    static void SetUpTestSuite()
    {
        FPasta = new QTemporaryDir();
        TSefazTestPki &pki = SefazTestPkiComum();
        pki.CriarPfx(Programa() + QStringLiteral("empresa.pfx"), QStringLiteral("1234"), QStringLiteral("EMPRESA TESTE LTDA"),
                     QStringLiteral("12345678000195"), "1001");
        pki.CriarPfx(Programa() + QStringLiteral("legado.pfx"), QStringLiteral("1234"), QStringLiteral("EMPRESA LEGADA LTDA"),
                     QStringLiteral("12345678000195"), "1002", TSefazTestPki::Cifra::Legada);
        // The store folder is created first so the installed certificate can be written into it.
        // It is the only file there, which later tests rely on when they take the first entry of
        // the store.
        QDir().mkpath(TSefazRepositorioCertificados::PastaPadrao(Programa()));
        pki.CriarPfx(TSefazRepositorioCertificados::PastaPadrao(Programa()) + QStringLiteral("instalado.pfx"), QStringLiteral("1234"),
                     QStringLiteral("EMPRESA INSTALADA LTDA"), QStringLiteral("12345678000195"), "ABCDEF0123");
        // The test authority goes into the default authorities folder, so a client from Cliente()
        // trusts the test server without further settings. The untrusted-server test points
        // PastaAutoridades at an empty folder to show the opposite.
        Gravar(TSefazConfiguracao::PastaAutoridadesPadrao(Programa()) + QStringLiteral("ac-teste.pem"), pki.CaPem());
        // Created after the certificates, from the same PKI, so the server's chain and the client
        // certificates come from one authority.
        FServidor = new TSefazTestServidor(pki);
    }
    static void TearDownTestSuite()
    {
        delete FServidor;
        delete FPasta;
    }
    static QString Programa() { return FPasta->path() + QLatin1Char('/'); }

    static TSefazEnderecos EnderecosDeTeste()
    {
        TSefazEnderecos enderecos;
        // Both environments reach the same server. Production uses the name "localhost" rather
        // than the default host, so the client counts them as two servers, which the
        // connection-reuse test depends on.
        enderecos.Adicionar(QStringLiteral("SP"), TSefazAmbiente::taHomologacao, FServidor->Url())
            .Adicionar(QStringLiteral("SP"), TSefazAmbiente::taProducao, FServidor->Url(QStringLiteral("localhost")));
        return enderecos;
    }

    static TSefazNFCeConsulta Cliente()
    {
        // A new client per call, so settings one test changes never reach another. The test
        // schemas in PathSchemas make the client validate each request before it is sent.
        TSefazNFCeConsulta cliente(Programa());
        cliente.Enderecos(EnderecosDeTeste()).CertificadoArquivo(Programa() + QStringLiteral("empresa.pfx"), QStringLiteral("1234"));
        cliente.Configuracoes().UF = QStringLiteral("SP");
        cliente.Configuracoes().PathSchemas = SefazTestEsquemas();
        return cliente;
    }

    // Wraps a retConsSitNFe for SefazTestChave in an envelope and makes it the server's answer to
    // every later request. An empty protNFe means the answer carries no protocol.
    static void Responder(int cStat, const QString &xMotivo, const QString &protNFe = {})
    {
        FServidor->Responder(TesteEnvelope(TesteRetConsSitNFe(cStat, xMotivo, SefazTestChave, protNFe)));
    }

    // Counts every request the server has recorded since the suite started, not since the test
    // began.
    static qsizetype Recebidas() { return FServidor->Requisicoes().size(); }
    // The request most recently recorded by the server.
    static TSefazTestServidor::Requisicao Ultima() { return FServidor->Requisicoes().last(); }

    static QTemporaryDir *FPasta;
    static TSefazTestServidor *FServidor;
};
QTemporaryDir *SefazConsulta::FPasta = nullptr;
TSefazTestServidor *SefazConsulta::FServidor = nullptr;

// The body the client must send, byte for byte. tpAmb is 2 in homologation and 1 in production,
// and the only other thing that varies is the key.
QByteArray EnvelopeEsperado(int tpAmb, const QString &chave)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                          "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
                          "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>%1</tpAmb><xServ>CONSULTAR</xServ>"
                          "<chNFe>%2</chNFe></consSitNFe></nfeDadosMsg></soap12:Body></soap12:Envelope>")
        .arg(tpAmb)
        .arg(chave)
        .toUtf8();
}

TEST_F(SefazConsulta, SendsTheExactRequestWithTheClientCertificate)
{
    // A note is loaded here, so Consultar takes its key and the answer's protocol completes the
    // note.
    Responder(100, Autorizado, TesteProtNFe(SefazTestChave));
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CarregarXml(SefazTestNFCe()).Consultar();

    const TSefazTestServidor::Requisicao r = Ultima();
    EXPECT_EQ(r.Metodo, "POST");
    EXPECT_EQ(r.Caminho, TSefazTestServidor::Caminho);
    // The SOAP 1.2 action travels inside Content-Type. The two checks below hold the client to
    // sending neither a SOAPAction header nor an Expect header.
    EXPECT_EQ(r.Cabecalhos.find("Content-Type")->second,
              "application/soap+xml; charset=utf-8; action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF\"");
    EXPECT_EQ(r.Cabecalhos.count("SOAPAction"), 0u);
    EXPECT_EQ(r.Cabecalhos.count("Expect"), 0u);
    EXPECT_EQ(r.Corpo, EnvelopeEsperado(2, SefazTestChave));
    // The server reports the client certificate's subject as holder and CNPJ joined by a colon, so
    // this proves which certificate the handshake carried.
    EXPECT_EQ(r.ClienteCN, QStringLiteral("EMPRESA TESTE LTDA:12345678000195"));

    // What the envelope carries is the official message.
    const qsizetype inicio = r.Corpo.indexOf("<consSitNFe");
    // 13 is the length of "</consSitNFe>", so the slice runs from the opening tag through the
    // closing one and is checked against the official schema on its own.
    const qsizetype fim = r.Corpo.indexOf("</consSitNFe>") + 13;
    EXPECT_NO_THROW(SefazValidarSchema(QDir(SefazTestEsquemas()).filePath(QStringLiteral("consSitNFe_v4.00.xsd")), r.Corpo.mid(inicio, fim - inicio)));
}

TEST_F(SefazConsulta, ProductionGoesToItsOwnAddressWithItsOwnCode)
{
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    // Changing Ambiente after the client was built switches both the address and the tpAmb the
    // request carries.
    cliente.Configuracoes().Ambiente = TSefazAmbiente::taProducao;
    // Querying by key alone never yields a document, and status 217 carries no protocol anyway.
    EXPECT_TRUE(cliente.Consultar(SefazTestChave).isEmpty());
    EXPECT_EQ(Ultima().Corpo, EnvelopeEsperado(1, SefazTestChave));
}

TEST_F(SefazConsulta, AuthorisedAnswerGivesTheNoteWithItsProtocol)
{
    const QString protNFe = TesteProtNFe(SefazTestChave);
    Responder(100, Autorizado, protNFe);
    TSefazNFCeConsulta cliente = Cliente();
    const QString nota = SefazTestNFCe();
    const QString xml = cliente.CarregarXml(nota).Consultar();

    // Whatever came before the note element in the loaded text is dropped. The expected document
    // is a fresh declaration, nfeProc with versao before xmlns, the trimmed note and the protocol
    // exactly as SEFAZ sent it.
    const QString nfe = nota.mid(nota.indexOf(QLatin1String("<NFe")));
    EXPECT_EQ(xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                       + nfe.trimmed() + protNFe + QStringLiteral("</nfeProc>"));
    EXPECT_EQ(cliente.XmlAutorizado(), xml);
    EXPECT_EQ(cliente.UltimoStatus(), 100);
    EXPECT_EQ(cliente.UltimoMotivo(), Autorizado);
    // The protocol number is read from the protocol the answer carried.
    EXPECT_EQ(cliente.Retorno().ProtNProt, QStringLiteral("135240000012345"));
    EXPECT_NO_THROW(SefazValidarSchema(QDir(SefazTestEsquemas()).filePath(QStringLiteral("procNFe_v4.00.xsd")), xml.toUtf8()));
}

// One answer from SEFAZ and whether it should authorise the loaded note. nome is also the test's
// name, so it must stay a valid identifier.
struct CasoResposta
{
    const char *nome;
    int cStat;
    QString xMotivo;
    QString protNFe;
    bool autorizado;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const CasoResposta &c, std::ostream *os)
{
    *os << c.nome;
}

class SefazRespostas : public SefazConsulta, public ::testing::WithParamInterface<CasoResposta>
{
};

// Status and reason are always reported as received, whatever the outcome. A document is built
// only when the answer's protocol belongs to this note's key and itself authorises it, and the
// answer's status is an authorising one.
TEST_P(SefazRespostas, OnlyAnAuthorisingProtocolOfTheNoteAuthorisesIt)
{
    const CasoResposta &c = GetParam();
    Responder(c.cStat, c.xMotivo, c.protNFe);
    TSefazNFCeConsulta cliente = Cliente();
    const QString xml = cliente.CarregarXml(SefazTestNFCe()).Consultar();
    EXPECT_EQ(!xml.isEmpty(), c.autorizado);
    if (c.autorizado) {
        // When authorised, the document ends with the protocol exactly as received.
        EXPECT_TRUE(xml.endsWith(c.protNFe + QStringLiteral("</nfeProc>")));
    }
    EXPECT_EQ(cliente.UltimoStatus(), c.cStat);
    EXPECT_EQ(cliente.UltimoMotivo(), c.xMotivo);
}

// A status of 100 alone does not authorise. A missing protocol, a protocol of another key, or a
// denial protocol (302) each leave the result empty. So does a cancellation (101), even when it
// carries the authorising protocol, while 150 authorises like 100.
INSTANTIATE_TEST_SUITE_P(
    Status, SefazRespostas,
    ::testing::Values(CasoResposta{"Autorizado", 100, Autorizado, TesteProtNFe(SefazTestChave), true},
                      CasoResposta{"ForaDePrazo", 150, ForaDePrazo, TesteProtNFe(SefazTestChave, 150, ForaDePrazo), true},
                      CasoResposta{"NaoConsta", 217, NaoConsta, QString(), false},
                      CasoResposta{"AutorizadoSemProtocolo", 100, Autorizado, QString(), false},
                      CasoResposta{"ProtocoloDeOutraChave", 100, Autorizado, TesteProtNFe(OutraChave), false},
                      CasoResposta{"ProtocoloDeDenegacao", 100, Autorizado, TesteProtNFe(SefazTestChave, 302, QStringLiteral("Uso Denegado")), false},
                      CasoResposta{"Cancelada", 101, QStringLiteral("Cancelamento de NF-e homologado"), TesteProtNFe(SefazTestChave), false}),
    [](const ::testing::TestParamInfo<CasoResposta> &info) { return std::string(info.param.nome); });

// What an authorised document shows of itself: its children (namespace and name) and the number
// and reason of its protocol.
struct TNfeProcLido
{
    // Each direct child of the root as its namespace URI, a space, and its local name.
    QStringList Filhos;
    // nProt of the protocol's infProt, read only inside protNFe.
    QString NProt;
    QString ProtMotivo;
    // The parser's error text; empty when the document is well formed.
    QString Erro;
};

// Tracks depth by hand: the root is at 1, its children at 2, and a protocol's infProt fields at 4.
// An nProt or xMotivo at depth 4 inside the note itself is ignored because protocolo is only set
// by a protNFe child.
TNfeProcLido LerNfeProc(const QString &xml)
{
    TNfeProcLido lido;
    QXmlStreamReader leitor(xml);
    int profundidade = 0;
    bool protocolo = false;
    while (!leitor.atEnd()) {
        const QXmlStreamReader::TokenType tipo = leitor.readNext();
        if (tipo == QXmlStreamReader::EndElement) {
            // Closing a direct child of the root ends any protocol being read.
            if (--profundidade == 1)
                protocolo = false;
            continue;
        }
        if (tipo != QXmlStreamReader::StartElement)
            continue;
        ++profundidade;
        if (profundidade == 2) {
            lido.Filhos << leitor.namespaceUri().toString() + QLatin1Char(' ') + leitor.name().toString();
            protocolo = leitor.name() == QLatin1String("protNFe");
        } else if (protocolo && profundidade == 4 && leitor.name() == QLatin1String("nProt")) {
            lido.NProt = leitor.readElementText();
            // readElementText consumes the element's end tag, so that EndElement never reaches the
            // loop and the depth is lowered here instead.
            --profundidade;
        } else if (protocolo && profundidade == 4 && leitor.name() == QLatin1String("xMotivo")) {
            lido.ProtMotivo = leitor.readElementText();
            --profundidade;
        }
    }
    if (leitor.hasError())
        lido.Erro = leitor.errorString();
    return lido;
}

// An answer as some SEFAZ (or what stands between it and us) writes it, and what it says.
struct CasoForma
{
    const char *nome;
    QByteArray corpo;
    const char *contentType;
    int cStat;
    QString xMotivo;
    QString nProt; // of the protocol the authorised document carries (its reason is xMotivo); empty: not authorised
};

void PrintTo(const CasoForma &c, std::ostream *os)
{
    *os << c.nome;
}

// Content-Type of a SOAP 1.2 answer in UTF-8, as most cases send.
const char *const Soap12 = "application/soap+xml; charset=utf-8";

QString ComChave(const char *texto)
{
    // Puts the test key where {CHAVE} stands in a hand-written answer.
    return QString::fromUtf8(texto).replace(QStringLiteral("{CHAVE}"), SefazTestChave);
}

// An event attached to the note (procEventoNFe), with its own status, key and protocol number
// deeper down, as SEFAZ appends them after the note's protocol.
QString Evento(const char *aspas, const QString &tpEvento, const QString &descricao, const QString &nProt)
{
    // Its inner retEvento has a cStat, a key and an nProt of its own, so a client that took the
    // first nProt or cStat it met would read the event instead of the note's protocol.
    QString evento = QStringLiteral(
        "<procEventoNFe versao=@1.00@><evento versao=@1.00@><infEvento Id=@ID{TP}{CHAVE}01@><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
        "<CNPJ>12345678000195</CNPJ><chNFe>{CHAVE}</chNFe><dhEvento>2024-01-16T09:00:00-03:00</dhEvento><tpEvento>{TP}</tpEvento>"
        "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=@1.00@><descEvento>{DESC}</descEvento></detEvento>"
        "</infEvento></evento><retEvento versao=@1.00@><infEvento><tpAmb>2</tpAmb><verAplic>SVRS202401</verAplic><cOrgao>35</cOrgao>"
        "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>{CHAVE}</chNFe><tpEvento>{TP}</tpEvento>"
        "<xEvento>{DESC}</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2024-01-16T09:00:01-03:00</dhRegEvento><nProt>{PROT}</nProt>"
        "</infEvento></retEvento></procEventoNFe>");
    // '@' stands for the quote character, so one template serves single and double quotes. It is
    // replaced first so that none of the values inserted afterwards can be touched by it.
    return evento.replace(QLatin1Char('@'), QLatin1String(aspas))
        .replace(QStringLiteral("{TP}"), tpEvento)
        .replace(QStringLiteral("{DESC}"), descricao)
        .replace(QStringLiteral("{PROT}"), nProt)
        .replace(QStringLiteral("{CHAVE}"), SefazTestChave);
}

// The reason for status 101, shared by the cancellation cases.
const QString Cancelada = QStringLiteral("Cancelamento de NF-e homologado");

// The legacy cancellation record (layout 2.00) some notes still carry.
QString CancelamentoLegado()
{
    // A 2.00 cancellation record with its own status 101 and nProt. It sits beside the protocol
    // inside the answer and must not be taken as the note's protocol.
    return QStringLiteral("<retCancNFe versao=\"2.00\"><infCanc Id=\"ID135240000077777\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL_006q</verAplic>"
                          "<cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>35</cUF><chNFe>%1</chNFe>"
                          "<dhRecbto>2024-01-15T12:00:00-03:00</dhRecbto><nProt>135240000077777</nProt></infCanc></retCancNFe>")
        .arg(SefazTestChave);
}

class SefazFormas : public SefazConsulta, public ::testing::WithParamInterface<CasoForma>
{
};

TEST_P(SefazFormas, AnswerReadsAsItsStateSaysIt)
{
    const CasoForma &c = GetParam();
    // The case's bytes and Content-Type are copied into the handler and sent as they are, with
    // status 200.
    FServidor->Responder([corpo = c.corpo, tipo = c.contentType](const TSefazTestServidor::Requisicao &, httplib::Response &res) {
        res.status = 200;
        res.set_content(corpo.toStdString(), tipo);
    });
    TSefazNFCeConsulta cliente = Cliente();
    const QString xml = cliente.CarregarXml(SefazTestNFCe()).Consultar();
    EXPECT_EQ(cliente.UltimoStatus(), c.cStat);
    EXPECT_EQ(cliente.UltimoMotivo(), c.xMotivo);
    // Nothing of the answer is ever replaced.
    EXPECT_FALSE(cliente.Retorno().XmlRetorno.contains(QChar::ReplacementCharacter));
    if (c.nProt.isEmpty()) {
        EXPECT_TRUE(xml.isEmpty()) << xml.toStdString();
        return;
    }
    ASSERT_FALSE(xml.isEmpty());
    // The note, then its authorising protocol in the document's namespace; no event, no other
    // protocol, and nothing of the envelope.
    const TNfeProcLido lido = LerNfeProc(xml);
    EXPECT_TRUE(lido.Erro.isEmpty()) << lido.Erro.toStdString();
    // Exactly two children, both in the NFe namespace, whatever prefix, quotes or envelope the
    // answer used. Events, cancellation records and the envelope never reach the document.
    EXPECT_EQ(lido.Filhos, (QStringList{SefazNamespaceNFe + QStringLiteral(" NFe"), SefazNamespaceNFe + QStringLiteral(" protNFe")}));
    EXPECT_EQ(lido.NProt, c.nProt);
    EXPECT_EQ(lido.ProtMotivo, c.xMotivo);
    EXPECT_EQ(cliente.Retorno().ProtNProt, c.nProt);
}

// The cancelled cases (101 and 151) keep their authorising protocol and yet yield no document. The
// older 3.10 layout and a byte-order mark before the declaration are read like the ordinary SP
// answer.
INSTANTIATE_TEST_SUITE_P(
    Sefaz, SefazFormas,
    ::testing::Values(
        // PR: SOAP 1.2 under "env:", attributes in single quotes, two events after the protocol.
        CasoForma{"PR_PrefixoEnvAspasSimplesDoisEventos",
                  (ComChave("<?xml version='1.0' encoding='UTF-8'?><env:Envelope xmlns:env='http://www.w3.org/2003/05/soap-envelope'>"
                            "<env:Header/><env:Body><nfeResultMsg xmlns='http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4'>"
                            "<retConsSitNFe xmlns='http://www.portalfiscal.inf.br/nfe' versao='4.00'><tpAmb>2</tpAmb>"
                            "<verAplic>PR-v4_8_27</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>41</cUF>"
                            "<dhRecbto>2024-01-16T10:00:00-03:00</dhRecbto><chNFe>{CHAVE}</chNFe><protNFe versao='4.00'>"
                            "<infProt Id='ID141240000012345'><tpAmb>2</tpAmb><verAplic>PR-v4_8_27</verAplic><chNFe>{CHAVE}</chNFe>"
                            "<dhRecbto>2024-01-15T11:00:00-03:00</dhRecbto><nProt>141240000012345</nProt>"
                            "<digVal>n7yH0nDZXgH3vJ8Nn0Yl8q8B0e0=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                            "</infProt></protNFe>")
                   + Evento("'", QStringLiteral("110110"), QStringLiteral("Carta de Correcao"), QStringLiteral("141240000020001"))
                   + Evento("'", QStringLiteral("110110"), QStringLiteral("Carta de Correcao"), QStringLiteral("141240000020002"))
                   + QStringLiteral("</retConsSitNFe></nfeResultMsg></env:Body></env:Envelope>"))
                      .toUtf8(),
                  Soap12, 100, Autorizado, QStringLiteral("141240000012345")},
        // SP: authorised, with a correction letter (CC-e) attached.
        CasoForma{"SP_AutorizadaComCartaDeCorrecao",
                  TesteEnvelope(TesteRetConsSitNFe(100, Autorizado, SefazTestChave,
                                       TesteProtNFe(SefazTestChave)
                                           + Evento("\"", QStringLiteral("110110"), QStringLiteral("Carta de Correcao"),
                                                    QStringLiteral("135240000020001")))),
                  Soap12, 100, Autorizado, QStringLiteral("135240000012345")},
        // SP: cancelled, still carrying its authorising protocol, the legacy cancellation record and
        // the cancellation event.
        CasoForma{"SP_CanceladaComRegistroLegado",
                  TesteEnvelope(TesteRetConsSitNFe(101, Cancelada, SefazTestChave,
                                       TesteProtNFe(SefazTestChave) + CancelamentoLegado()
                                           + Evento("\"", QStringLiteral("110111"), QStringLiteral("Cancelamento"),
                                                    QStringLiteral("135240000030001")))),
                  Soap12, 101, Cancelada, QString()},
        CasoForma{"SP_CanceladaComEvento",
                  TesteEnvelope(TesteRetConsSitNFe(101, Cancelada, SefazTestChave,
                                       TesteProtNFe(SefazTestChave)
                                           + Evento("\"", QStringLiteral("110111"), QStringLiteral("Cancelamento"),
                                                    QStringLiteral("135240000030001")))),
                  Soap12, 101, Cancelada, QString()},
        CasoForma{"SP_CanceladaForaDePrazo",
                  TesteEnvelope(TesteRetConsSitNFe(151, QStringLiteral("Cancelamento de NF-e homologado fora de prazo"), SefazTestChave,
                                       TesteProtNFe(SefazTestChave)
                                           + Evento("\"", QStringLiteral("110111"), QStringLiteral("Cancelamento"),
                                                    QStringLiteral("135240000030001")))),
                  Soap12, 151, QStringLiteral("Cancelamento de NF-e homologado fora de prazo"), QString()},
        // SVRS: "not found" in a SOAP 1.1 envelope.
        CasoForma{"SVRS_NaoConstaEmSoap11",
                  ComChave("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                           "<soap:Body><nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
                           "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                           "<verAplic>SVRS202401151030</verAplic><cStat>217</cStat>"
                           "<xMotivo>Rejeição: NF-e não consta na base de dados da SEFAZ</xMotivo><cUF>43</cUF>"
                           "<dhRecbto>2024-01-16T10:00:00-03:00</dhRecbto><chNFe>{CHAVE}</chNFe></retConsSitNFe></nfeResultMsg>"
                           "</soap:Body></soap:Envelope>")
                      .toUtf8(),
                  "text/xml; charset=utf-8", 217, NaoConsta, QString()},
        // MG: the older layout, its header and its result element of the 3.10 service.
        CasoForma{"MG_LeiauteAntigo",
                  ComChave("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                           "<soap:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeConsulta2\"><cUF>31</cUF>"
                           "<versaoDados>3.10</versaoDados></nfeCabecMsg></soap:Header><soap:Body>"
                           "<nfeConsultaNF2Result xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeConsulta2\">"
                           "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\"><tpAmb>2</tpAmb>"
                           "<verAplic>13_0_15</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>31</cUF>"
                           "<dhRecbto>2024-01-16T10:00:00-03:00</dhRecbto><chNFe>{CHAVE}</chNFe><protNFe versao=\"3.10\">"
                           "<infProt><tpAmb>2</tpAmb><verAplic>13_0_15</verAplic><chNFe>{CHAVE}</chNFe>"
                           "<dhRecbto>2024-01-15T11:00:00-03:00</dhRecbto><nProt>131240000012345</nProt>"
                           "<digVal>n7yH0nDZXgH3vJ8Nn0Yl8q8B0e0=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                           "</infProt></protNFe></retConsSitNFe></nfeConsultaNF2Result></soap:Body></soap:Envelope>")
                      .toUtf8(),
                  Soap12, 100, Autorizado, QStringLiteral("131240000012345")},
        // A byte-order mark before the declaration.
        CasoForma{"SP_ComMarcaDeOrdem",
                  "\xEF\xBB\xBF"
                      + TesteEnvelope(TesteRetConsSitNFe(100, Autorizado, SefazTestChave,
                                             TesteProtNFe(SefazTestChave)
                                                 + Evento("\"", QStringLiteral("110110"), QStringLiteral("Carta de Correcao"),
                                                          QStringLiteral("135240000020001")))),
                  Soap12, 100, Autorizado, QStringLiteral("135240000012345")},
        CasoForma{"SVRS_NaoConstaComMarcaDeOrdem",
                  "\xEF\xBB\xBF" + TesteEnvelope(TesteRetConsSitNFe(217, NaoConsta, SefazTestChave)), Soap12, 217, NaoConsta, QString()}),
    [](const ::testing::TestParamInfo<CasoForma> &info) { return std::string(info.param.nome); });

// The answer in another encoding than the UTF-8 SEFAZ specifies, as a proxy or a server of its own
// mind may send it: read as written, the protocol's text included.
QByteArray Codificar(const QString &texto, const char *codificacao, bool marca = false)
{
    // Encodes through QStringEncoder by codec name. With marca set it writes the byte-order mark
    // first, as the UTF-16 cases need.
    QStringEncoder codificador(codificacao, marca ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return codificador(texto);
}

// Builds the standard answer in UTF-8, then swaps its own XML declaration for the one given. An
// empty declaration leaves none at all. When comProtocolo is set, the protocol repeats the
// answer's status and reason, so its accented text is decoded too.
QString RespostaDeclarada(const QString &declaracao, int cStat, const QString &xMotivo, bool comProtocolo)
{
    const QString envelope = QString::fromUtf8(TesteEnvelope(
        TesteRetConsSitNFe(cStat, xMotivo, SefazTestChave, comProtocolo ? TesteProtNFe(SefazTestChave, cStat, xMotivo) : QString())));
    // Everything after the first "?>" is the envelope without its declaration.
    return declaracao + envelope.mid(envelope.indexOf(QLatin1String("?>")) + 2);
}

// The en dash and curly quotes exist in Windows-1252 but not in ISO-8859-1. Bytes decoded as
// Latin-1 would show control characters there, so this reason tells the two encodings apart.
const QString NaoConsta1252 = QStringLiteral("Rejeição – NF-e não consta na base de dados da SEFAZ (“homologação”)");

// A declared encoding and a UTF-16 mark are obeyed. For example, "ção" in Latin-1 is the bytes E7
// E3 6F, which are no valid UTF-8, so the client cannot rest on a UTF-8 label or on the missing
// declaration and falls back to Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Codificacao, SefazFormas,
    ::testing::Values(
        CasoForma{"Iso88591",
                  Codificar(RespostaDeclarada(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), 217, NaoConsta, false),
                            "ISO-8859-1"),
                  "application/soap+xml; charset=ISO-8859-1", 217, NaoConsta, QString()},
        CasoForma{"Iso88591AspasSimplesAutorizadaForaDePrazo",
                  Codificar(RespostaDeclarada(QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?>"), 150, ForaDePrazo, true),
                            "ISO-8859-1"),
                  "application/soap+xml; charset=ISO-8859-1", 150, ForaDePrazo, QStringLiteral("135240000012345")},
        CasoForma{"Windows1252",
                  Codificar(RespostaDeclarada(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"), 217, NaoConsta1252, false),
                            "windows-1252"),
                  "application/soap+xml; charset=windows-1252", 217, NaoConsta1252, QString()},
        CasoForma{"Utf8ComMarcaSemDeclaracao",
                  "\xEF\xBB\xBF" + RespostaDeclarada(QString(), 217, NaoConsta, false).toUtf8(), Soap12, 217, NaoConsta, QString()},
        CasoForma{"Utf8SemDeclaracao", RespostaDeclarada(QString(), 150, ForaDePrazo, true).toUtf8(), Soap12, 150, ForaDePrazo,
                  QStringLiteral("135240000012345")},
        // Latin-1 or Windows-1252 bytes with no declaration, or under a UTF-8 one (a proxy that
        // re-encodes the text and keeps its label): read as Windows-1252, the protocol's reason too.
        CasoForma{"Latin1SemDeclaracaoAutorizadaForaDePrazo", Codificar(RespostaDeclarada(QString(), 150, ForaDePrazo, true), "ISO-8859-1"),
                  Soap12, 150, ForaDePrazo, QStringLiteral("135240000012345")},
        CasoForma{"Latin1DeclaradaUtf8AutorizadaForaDePrazo",
                  Codificar(RespostaDeclarada(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 150, ForaDePrazo, true),
                            "ISO-8859-1"),
                  Soap12, 150, ForaDePrazo, QStringLiteral("135240000012345")},
        CasoForma{"Latin1DeclaradaUtf8NaoConsta",
                  Codificar(RespostaDeclarada(QStringLiteral("<?xml version='1.0' encoding='utf-8'?>"), 217, NaoConsta, false), "ISO-8859-1"),
                  Soap12, 217, NaoConsta, QString()},
        CasoForma{"Windows1252DeclaradaUtf8",
                  Codificar(RespostaDeclarada(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), 217, NaoConsta1252, false),
                            "windows-1252"),
                  Soap12, 217, NaoConsta1252, QString()},
        CasoForma{"Latin1ComMarcaUtf8", "\xEF\xBB\xBF" + Codificar(RespostaDeclarada(QString(), 150, ForaDePrazo, true), "ISO-8859-1"),
                  Soap12, 150, ForaDePrazo, QStringLiteral("135240000012345")},
        CasoForma{"Utf8DeclaradaUtf8",
                  RespostaDeclarada(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 217, NaoConsta1252, false).toUtf8(),
                  Soap12, 217, NaoConsta1252, QString()},
        CasoForma{"Utf16ComMarca",
                  Codificar(RespostaDeclarada(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"), 150, ForaDePrazo, true),
                            "UTF-16LE", true),
                  "application/soap+xml; charset=UTF-16", 150, ForaDePrazo, QStringLiteral("135240000012345")}),
    [](const ::testing::TestParamInfo<CasoForma> &info) { return std::string(info.param.nome); });

TEST_F(SefazConsulta, AnswerInAnEncodingThisMachineCannotReadIsAFailureThatSaysSo)
{
    const QByteArray envelope = TesteEnvelope(TesteRetConsSitNFe(217, NaoConsta, SefazTestChave));
    // The envelope's own declaration is cut off after its "?>" and replaced by one naming an
    // encoding no codec knows.
    FServidor->Responder("<?xml version=\"1.0\" encoding=\"x-desconhecida\"?>" + envelope.mid(envelope.indexOf("?>") + 2));
    TSefazNFCeConsulta cliente = Cliente();
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "no exception";
    } catch (const ESefazComunicacao &e) {
        // The message quotes the encoding name as it was declared.
        EXPECT_EQ(e.Message(), QStringLiteral("Resposta da SEFAZ em codificação desconhecida: \"x-desconhecida\"."));
    }
    // No query of this client ever succeeded, so the status stays 0.
    EXPECT_EQ(cliente.UltimoStatus(), 0);
}

TEST_F(SefazConsulta, AuthorisedDocumentGetsItsProtocolReplaced)
{
    const QString nota = SefazTestNFCe();
    const QString nfe = nota.mid(nota.indexOf(QLatin1String("<NFe"))).trimmed();
    // The loaded note is already an nfeProc with an old protocol, with line breaks between its
    // parts.
    const QString antigo = TesteProtNFe(SefazTestChave, 100, QStringLiteral("PROTOCOLO ANTIGO"));
    const QString proc = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\n") + nfe + QLatin1Char('\n')
                         + antigo + QStringLiteral("\n</nfeProc>");
    const QString novo = TesteProtNFe(SefazTestChave, 150, ForaDePrazo);
    Responder(150, ForaDePrazo, novo);

    TSefazNFCeConsulta cliente = Cliente();
    const QString xml = cliente.CarregarXml(proc).Consultar();
    // The old protocol is dropped and the new one appended. The document is rebuilt with the fixed
    // declaration and attribute order and without the line breaks.
    EXPECT_EQ(xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                       + nfe + novo + QStringLiteral("</nfeProc>"));
    EXPECT_FALSE(xml.contains(QLatin1String("PROTOCOLO ANTIGO")));
}

TEST_F(SefazConsulta, QueryByKeyAloneGivesTheStatusOnly)
{
    Responder(100, Autorizado, TesteProtNFe(SefazTestChave));
    TSefazNFCeConsulta cliente = Cliente();
    // An authorising answer to a bare key still gives no document, since there is no note to
    // complete.
    EXPECT_TRUE(cliente.Consultar(SefazTestChave).isEmpty());
    EXPECT_EQ(cliente.UltimoStatus(), 100);
    EXPECT_EQ(Ultima().Corpo, EnvelopeEsperado(2, SefazTestChave));
    // A key other than the loaded note's never authorises that note.
    cliente.CarregarXml(SefazTestNFCe());
    // A note is loaded now, but querying another key sends that key and still gives no document.
    EXPECT_TRUE(cliente.Consultar(OutraChave).isEmpty());
    EXPECT_EQ(Ultima().Corpo, EnvelopeEsperado(2, OutraChave));
}

TEST_F(SefazConsulta, FailedQueryKeepsTheLastStatus)
{
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CarregarXml(SefazTestNFCe());
    Responder(100, Autorizado, TesteProtNFe(SefazTestChave));
    EXPECT_FALSE(cliente.Consultar().isEmpty());

    // An HTTP error with an HTML page. The message carries the status and the page's text.
    FServidor->Responder("<html>Service Unavailable</html>", 503);
    try {
        cliente.Consultar();
        FAIL() << "no exception";
    } catch (const ESefazComunicacao &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A SEFAZ respondeu HTTP 503: <html>Service Unavailable</html>"));
    }
    // A failed exchange keeps the status and reason of the last successful answer.
    EXPECT_EQ(cliente.UltimoStatus(), 100);
    EXPECT_EQ(cliente.UltimoMotivo(), Autorizado);
    // The document of the earlier success is cleared, so it cannot be mistaken for the result of
    // this query.
    EXPECT_TRUE(cliente.XmlAutorizado().isEmpty());

    // A SOAP fault with status 500. The message takes only the fault's reason text.
    FServidor->Responder("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault><soap:Reason>"
                         "<soap:Text>Erro interno</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>",
                         500);
    try {
        cliente.Consultar();
        FAIL() << "no exception";
    } catch (const ESefazComunicacao &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A SEFAZ respondeu com falha SOAP (HTTP 500): Erro interno"));
    }
    EXPECT_EQ(cliente.UltimoStatus(), 100);
}

// An error page tells what it says in its own encoding, read as an answer is: a byte-order mark,
// an XML declaration, else UTF-8, else Windows-1252.
TEST_F(SefazConsulta, AnErrorPageIsShownInItsOwnEncoding)
{
    const QString pagina = QStringLiteral("<html><body><h1>Serviço indisponível</h1>\n<p>Manutenção programada: "
                                          "tente após as 22h.</p></body></html>");
    // The line break of the page shows as a space in the message.
    const QString mostrada = QStringLiteral("<html><body><h1>Serviço indisponível</h1> <p>Manutenção programada: "
                                            "tente após as 22h.</p></body></html>");
    // A SOAP fault whose reason has accented characters, so its decoding shows in the message.
    const QString falha = QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
                                         "<soap:Reason><soap:Text>Requisição inválida: versão não suportada</soap:Text></soap:Reason>"
                                         "</soap:Fault></soap:Body></soap:Envelope>");
    const QString declaracaoLatin1 = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    // Each case is a status, the error body in some encoding, and the exact message the client
    // must raise for it.
    const struct
    {
        const char *Nome;
        int Status;
        QByteArray Corpo;
        QString Mensagem;
    } casos[] = {
        {"Latin-1 without a declaration", 503, Codificar(pagina, "ISO-8859-1"), QStringLiteral("A SEFAZ respondeu HTTP 503: ") + mostrada},
        {"Windows-1252 without a declaration", 502, Codificar(QStringLiteral("<p>Gateway – “SEFAZ” fora do ar</p>"), "windows-1252"),
         QStringLiteral("A SEFAZ respondeu HTTP 502: <p>Gateway – “SEFAZ” fora do ar</p>")},
        {"Latin-1 declared", 503, Codificar(declaracaoLatin1 + pagina, "ISO-8859-1"),
         QStringLiteral("A SEFAZ respondeu HTTP 503: ") + declaracaoLatin1 + mostrada},
        {"UTF-8", 503, pagina.toUtf8(), QStringLiteral("A SEFAZ respondeu HTTP 503: ") + mostrada},
        {"UTF-16 little-endian with its mark", 503, Codificar(pagina, "UTF-16LE", true),
         QStringLiteral("A SEFAZ respondeu HTTP 503: ") + mostrada},
        {"UTF-16 big-endian with its mark", 403, Codificar(pagina, "UTF-16BE", true),
         QStringLiteral("A SEFAZ respondeu HTTP 403: ") + mostrada},
        {"UTF-16 without a mark", 500, Codificar(pagina, "UTF-16LE"), QStringLiteral("A SEFAZ respondeu HTTP 500: ") + mostrada},
        {"SOAP fault in Latin-1", 500, Codificar(falha, "ISO-8859-1"),
         QStringLiteral("A SEFAZ respondeu com falha SOAP (HTTP 500): Requisição inválida: versão não suportada")},
        {"SOAP fault in UTF-16", 500, Codificar(falha, "UTF-16LE", true),
         QStringLiteral("A SEFAZ respondeu com falha SOAP (HTTP 500): Requisição inválida: versão não suportada")},
        // Bytes that cannot be read leave the status told all the same.
        {"an encoding this machine cannot read", 502, "<?xml version=\"1.0\" encoding=\"x-desconhecida\"?><erro/>",
         QStringLiteral("A SEFAZ respondeu HTTP 502: Resposta da SEFAZ em codificação desconhecida: \"x-desconhecida\".")},
    };
    // One client runs all cases in turn, so one failed exchange must not spoil the next.
    TSefazNFCeConsulta cliente = Cliente();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The handler holds caso by reference. That is valid because casos outlives the loop and
        // each pass installs a new handler before querying.
        FServidor->Responder([&caso](const TSefazTestServidor::Requisicao &, httplib::Response &res) {
            res.status = caso.Status;
            // text/html with no charset, so the encoding has to come from the bytes themselves.
            res.set_content(caso.Corpo.toStdString(), "text/html");
        });
        try {
            cliente.Consultar(SefazTestChave);
            ADD_FAILURE() << "no exception";
        } catch (const ESefazComunicacao &e) {
            EXPECT_EQ(e.Message(), caso.Mensagem);
        }
    }
}

TEST_F(SefazConsulta, LegacyEncryptedCertificateAuthenticates)
{
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    // The legacy-cipher file is the one presented in the TLS handshake, not just read for its
    // details.
    cliente.CertificadoArquivo(Programa() + QStringLiteral("legado.pfx"), QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA LEGADA LTDA:12345678000195"));
    EXPECT_EQ(cliente.UltimoStatus(), 217);
}

TEST_F(SefazConsulta, WrongPasswordNeverReachesTheServer)
{
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    // The wrong password is found when the file is read, before any connection, so the server's
    // count does not change.
    cliente.CertificadoArquivo(Programa() + QStringLiteral("empresa.pfx"), QStringLiteral("4321"));
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "no exception";
    } catch (const ESefazCertificado &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Senha do certificado incorreta: ") + Programa() + QStringLiteral("empresa.pfx"));
    }
    EXPECT_EQ(Recebidas(), antes);
    EXPECT_EQ(cliente.UltimoStatus(), 0);
}

TEST_F(SefazConsulta, FileWithoutAKeyNeverReachesTheServer)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/sem-chave.pfx");
    {
        // Builds a file with the server's certificate but no private key, with no extra
        // authorities and the zero defaults for the ciphers, iterations and MAC.
        PKCS12 *p12 = PKCS12_create("1234", "sem chave", nullptr, SefazTestPkiComum().ServidorCert(), nullptr, 0, 0, 0, 0, 0);
        ASSERT_NE(p12, nullptr);
        unsigned char *der = nullptr;
        // i2d_PKCS12 allocates der and returns its length. It is freed with OPENSSL_free after the
        // bytes are copied into the file.
        const int tamanho = i2d_PKCS12(p12, &der);
        Gravar(arquivo, QByteArray(reinterpret_cast<const char *>(der), tamanho));
        OPENSSL_free(der);
        PKCS12_free(p12);
    }
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234"));
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "no exception";
    } catch (const ESefazCertificado &e) {
        // Without a key of its own, the certificate is just one more of the file's authorities.
        EXPECT_EQ(e.Message(), QStringLiteral("O arquivo %1 não contém certificado.").arg(arquivo));
    }
    EXPECT_EQ(Recebidas(), antes);
}

TEST_F(SefazConsulta, CertificateOfTheStoreIsFoundByItsSerialNumber)
{
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    // The store of the default program folder holds only instalado.pfx, so the first entry is that
    // certificate.
    TSefazRepositorioCertificados repositorio(cliente.Configuracoes().PastaCertificadosInstalados);
    repositorio.Escolha([](const QList<TSefazCertificadoInfo> &lista) { return lista.first().NumeroSerie; });
    const QString serie = repositorio.Selecionar(QStringLiteral("1234"));
    EXPECT_EQ(serie, QStringLiteral("ABCDEF0123"));

    // Choosing by serial looks the file up in the store and clears any file named in the settings.
    cliente.CertificadoNumeroSerie(serie, QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA INSTALADA LTDA:12345678000195"));
    EXPECT_TRUE(cliente.Configuracoes().ArquivoPFX.isEmpty());

    const qsizetype antes = Recebidas();
    // An unknown serial, and then an empty one, both fail as certificate errors without contacting
    // the server.
    cliente.CertificadoNumeroSerie(QStringLiteral("FFFF"), QStringLiteral("1234"));
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazCertificado);
    cliente.CertificadoNumeroSerie(QString(), QString());
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazCertificado);
    EXPECT_EQ(Recebidas(), antes);
}

TEST_F(SefazConsulta, UntrustedServerFailsUntilItsAuthorityIsPlacedInTheFolder)
{
    Responder(217, NaoConsta);
    QTemporaryDir pasta;
    TSefazNFCeConsulta cliente = Cliente();
    // An empty authorities folder leaves the test server's chain unknown, so the handshake must
    // fail.
    cliente.Configuracoes().PastaAutoridades = pasta.path();
    const qsizetype antes = Recebidas();
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "an untrusted server was accepted";
    } catch (const ESefazComunicacao &e) {
        // The message names the server's address and ends by telling which folder to put the chain
        // in.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("O certificado do servidor da SEFAZ (%1) não é confiável: ").arg(FServidor->Url())))
            << e.what();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("Coloque os certificados da sua cadeia em %1.").arg(pasta.path()))) << e.what();
    }
    EXPECT_EQ(Recebidas(), antes);
    EXPECT_EQ(cliente.UltimoStatus(), 0);

    // DER, as authorities are often downloaded, works as PEM does.
    const QByteArray pem = SefazTestPkiComum().CaPem();
    // The base64 between the BEGIN line and the END line is decoded, giving the same authority as
    // binary DER.
    const QByteArray der = QByteArray::fromBase64(pem.mid(pem.indexOf('\n') + 1, pem.indexOf("-----END") - pem.indexOf('\n') - 1));
    // Any file put in the folder is read, whatever its name.
    Gravar(pasta.path() + QStringLiteral("/ac-raiz.cer"), der);
    // A new query finds the authority without building a new client, so the folder is read again.
    cliente.Consultar(SefazTestChave);
    EXPECT_EQ(cliente.UltimoStatus(), 217);
    EXPECT_EQ(Recebidas(), antes + 1);
}

TEST_F(SefazConsulta, ServerRefusesACertificateOfAnotherAuthority)
{
    // A separate PKI whose authority the test server does not trust. Its client certificate is
    // refused during the handshake, so nothing is recorded.
    TSefazTestPki estranha(QStringLiteral("AC Estranha"));
    QTemporaryDir pasta;
    estranha.CriarPfx(pasta.path() + QStringLiteral("/estranho.pfx"), QStringLiteral("1234"), QStringLiteral("INTRUSO LTDA"),
                      QStringLiteral("00000000000191"), "99");
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(pasta.path() + QStringLiteral("/estranho.pfx"), QStringLiteral("1234"));
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazComunicacao);
    EXPECT_EQ(Recebidas(), antes);
}

TEST_F(SefazConsulta, RequestIsValidatedWhenTheSchemaFolderHoldsItsSchema)
{
    Responder(217, NaoConsta);
    // The schema declares only an element named "outro", so any consSitNFe fails validation and
    // the client throws an XML error before sending.
    QTemporaryDir esquemas;
    // A schema that accepts no consultation: the request must be stopped before it is sent.
    Gravar(esquemas.path() + QStringLiteral("/consSitNFe_v4.00.xsd"),
           "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"http://www.portalfiscal.inf.br/nfe\" "
           "elementFormDefault=\"qualified\"><xs:element name=\"outro\" type=\"xs:string\"/></xs:schema>");
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    cliente.Configuracoes().PathSchemas = esquemas.path();
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazXml);
    EXPECT_EQ(Recebidas(), antes);

    // Without the schema in the folder, nothing is validated.
    QTemporaryDir vazia;
    // A folder without consSitNFe_v4.00.xsd means no validation, and the request goes out.
    cliente.Configuracoes().PathSchemas = vazia.path();
    cliente.Consultar(SefazTestChave);
    EXPECT_EQ(Recebidas(), antes + 1);
}

TEST_F(SefazConsulta, RefusesWhatCannotBeAsked)
{
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    const auto mensagem = [&](const QString &chave) {
        try {
            cliente.Consultar(chave);
        } catch (const ESefazException &e) {
            return e.Message();
        }
        return QStringLiteral("nenhuma exceção");
    };
    // With no note loaded and no key given, there is nothing to ask.
    EXPECT_EQ(mensagem(QString()), QStringLiteral("Nenhuma NFC-e carregada e nenhuma chave informada para a consulta à SEFAZ."));
    // A key far shorter than 44 digits is refused with the key quoted.
    EXPECT_EQ(mensagem(QStringLiteral("3524")), QStringLiteral("Chave de acesso inválida para a consulta à SEFAZ: \"3524\"."));
    cliente.Configuracoes().UF = QStringLiteral("RJ");
    // The test addresses only cover SP, so RJ has no endpoint in homologation.
    EXPECT_EQ(mensagem(SefazTestChave), QStringLiteral("Não há endereço do serviço de consulta da NFC-e para a UF \"RJ\" em homologação."));
    // A note that does not load leaves the previous one.
    cliente.CarregarXml(SefazTestNFCe());
    // A document that is no note throws, and the note loaded before stays loaded.
    EXPECT_THROW(cliente.CarregarXml(QStringLiteral("<html/>")), ESefazXml);
    EXPECT_EQ(cliente.ChaveCarregada(), SefazTestChave);
    // Limpar returns the client, so it can be chained, and leaves no note loaded.
    EXPECT_FALSE(cliente.Limpar().NotaCarregada());
    // None of these refusals reached the server.
    EXPECT_EQ(Recebidas(), antes);
}

TEST_F(SefazConsulta, TimeOutIsAFailure)
{
    FServidor->Responder([](const TSefazTestServidor::Requisicao &, httplib::Response &res) {
        // The handler sleeps well past the 200 ms time-out, so the client gives up first.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("", "text/plain");
    });
    TSefazNFCeConsulta cliente = Cliente();
    cliente.Configuracoes().TimeOut = 200;
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "no exception";
    } catch (const ESefazComunicacao &e) {
        // The message names the time-out in milliseconds.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Tempo esgotado (200 ms) na comunicação com a SEFAZ"))) << e.what();
    }
}

TEST_F(SefazConsulta, ARunOfQueriesKeepsOneConnectionPerServer)
{
    Responder(100, Autorizado, TesteProtNFe(SefazTestChave));
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CarregarXml(SefazTestNFCe());
    const QString primeiro = cliente.Consultar();
    ASSERT_FALSE(primeiro.isEmpty());
    // The first query opened the homologation connection, and the counts are taken after it.
    const long handshakes = FServidor->Handshakes();
    const qsizetype antes = Recebidas();
    // Homologation at 127.0.0.1 and production at localhost: two servers as far as the client knows.
    for (int i = 0; i < 12; ++i) {
        // Odd passes query production at localhost and even passes homologation, and each body
        // carries the matching tpAmb.
        cliente.Configuracoes().Ambiente = i % 2 ? TSefazAmbiente::taProducao : TSefazAmbiente::taHomologacao;
        EXPECT_EQ(cliente.Consultar(), primeiro) << i;
        EXPECT_EQ(Ultima().Corpo, EnvelopeEsperado(i % 2 ? 1 : 2, SefazTestChave)) << i;
        EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA TESTE LTDA:12345678000195")) << i;
    }
    EXPECT_EQ(Recebidas(), antes + 12);
    // Twelve requests needed just one new handshake, the one for production, so the connection to
    // each server is kept and reused.
    EXPECT_EQ(FServidor->Handshakes(), handshakes + 1) << "only the production server was new";
}

TEST_F(SefazConsulta, AConnectionTheServerClosedIsOpenedAgain)
{
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    const long handshakes = FServidor->Handshakes();
    const long retomadas = FServidor->Retomadas();
    for (int i = 0; i < 3; ++i) {
        cliente.Consultar(SefazTestChave);
        EXPECT_EQ(cliente.UltimoStatus(), 217);
        // The server drops its connections, so each following query must connect again.
        FServidor->FecharConexoes();
    }
    // Three queries after the drops make three handshakes; the first is full and the next two
    // resume the session, as the counts below require.
    EXPECT_EQ(FServidor->Handshakes(), handshakes + 3);
    // The new connections resume the run's TLS session instead of a full handshake.
    EXPECT_EQ(FServidor->Retomadas(), retomadas + 2);
}

TEST_F(SefazConsulta, AServerThatTurnsAwayResumedSessionsIsStillServed)
{
    // The false argument makes this server turn away resumed sessions, so the client must fall
    // back to a full handshake after each drop.
    TSefazTestServidor servidor(SefazTestPkiComum(), false);
    servidor.Responder(TesteEnvelope(TesteRetConsSitNFe(217, NaoConsta, SefazTestChave)));
    TSefazNFCeConsulta cliente = Cliente();
    // Only homologation is listed, pointing at this server, not at the fixture's.
    cliente.Enderecos(TSefazEnderecos().Adicionar(QStringLiteral("SP"), TSefazAmbiente::taHomologacao, servidor.Url()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(cliente.Consultar(SefazTestChave)) << i;
        EXPECT_EQ(cliente.UltimoStatus(), 217);
        servidor.FecharConexoes();
    }
    EXPECT_EQ(servidor.Requisicoes().size(), 3);
}

TEST_F(SefazConsulta, ChoosingTheCertificateAgainReadsTheFileAgain)
{
    Responder(217, NaoConsta);
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/escolhido.pfx");
    // The ASSERT inside the lambda only returns from the lambda, not from the test.
    const auto copiar = [&](const QString &origem) {
        QFile::remove(arquivo);
        ASSERT_TRUE(QFile::copy(Programa() + origem, arquivo));
    };
    copiar(QStringLiteral("empresa.pfx"));
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA TESTE LTDA:12345678000195"));

    // The same file name with another certificate in it, chosen again.
    copiar(QStringLiteral("legado.pfx"));
    // Same path, new contents: naming the file again reads it again instead of keeping the first
    // certificate.
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA LEGADA LTDA:12345678000195"));
    // Another certificate of the machine's store, then the file again.
    cliente.CertificadoNumeroSerie(QStringLiteral("abcdef0123"), QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA INSTALADA LTDA:12345678000195"));
    // A file said to hold it that holds another is not believed.
    cliente.CertificadoNumeroSerie(QStringLiteral("ABCDEF0123"), QStringLiteral("1234"), arquivo).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA INSTALADA LTDA:12345678000195"));
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA LEGADA LTDA:12345678000195"));
}

// One way the server refuses the old certificate: its validity, and the HTTP status returned when
// the handshake still succeeds.
struct CasoRecusa
{
    const char *nome;
    TSefazTestPki::Validade validade; // of the certificate the server refuses
    int status;                       // the server's answer to it, when the handshake lets it through
};

void PrintTo(const CasoRecusa &c, std::ostream *os)
{
    *os << c.nome;
}

class SefazCertificadoRecusado : public SefazConsulta, public ::testing::WithParamInterface<CasoRecusa>
{
};

// A failed exchange lets go of the certificate read for the run: the next query reads the file
// again, so that a renewed certificate put in the place of the refused one serves the rest of the run.
TEST_P(SefazCertificadoRecusado, TheNextQueryReadsTheRenewedCertificate)
{
    const CasoRecusa &c = GetParam();
    TSefazTestPki &pki = SefazTestPkiComum();
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/empresa.pfx");
    const QString cnpj = QStringLiteral("12345678000195");
    // An expired certificate is refused during the handshake. A valid one passes the handshake and
    // gets the case's 403 from the handler below.
    pki.CriarPfx(arquivo, QStringLiteral("1234"), QStringLiteral("EMPRESA ANTIGA LTDA"), cnpj, "2001", TSefazTestPki::Cifra::Moderna,
                 c.validade);
    const QByteArray autorizada = TesteEnvelope(TesteRetConsSitNFe(217, NaoConsta, SefazTestChave));
    // The answer is chosen by the client's certificate name: the old one gets the refusal and any
    // other gets a 217 answer.
    FServidor->Responder([status = c.status, autorizada](const TSefazTestServidor::Requisicao &r, httplib::Response &res) {
        const bool antigo = r.ClienteCN.startsWith(QLatin1String("EMPRESA ANTIGA"));
        res.status = antigo ? status : 200;
        res.set_content(antigo ? std::string("Forbidden: client certificate revoked") : autorizada.toStdString(),
                        antigo ? "text/html" : "application/soap+xml; charset=utf-8");
    });
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234"));
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazComunicacao);
    // No answer was read, so the status stays 0.
    EXPECT_EQ(cliente.UltimoStatus(), 0);

    // The renewed certificate is written to the same path. The next query must read it rather than
    // reuse the refused one.
    pki.CriarPfx(arquivo, QStringLiteral("1234"), QStringLiteral("EMPRESA RENOVADA LTDA"), cnpj, "2002");
    const qsizetype antes = Recebidas();
    EXPECT_NO_THROW(cliente.Consultar(SefazTestChave));
    EXPECT_EQ(cliente.UltimoStatus(), 217);
    ASSERT_EQ(Recebidas(), antes + 1);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA RENOVADA LTDA:") + cnpj);
}

INSTANTIATE_TEST_SUITE_P(
    Recusa, SefazCertificadoRecusado,
    ::testing::Values(CasoRecusa{"VencidoNoHandshake", TSefazTestPki::Validade::Vencida, 200},
                      CasoRecusa{"RevogadoComHttp403", TSefazTestPki::Validade::Vigente, 403}),
    [](const ::testing::TestParamInfo<CasoRecusa> &info) { return std::string(info.param.nome); });

// An oversized answer, written straight into the server's response.
struct CasoGrande
{
    const char *nome;
    std::function<void(httplib::Response &)> responder;
};

void PrintTo(const CasoGrande &c, std::ostream *os)
{
    *os << c.nome;
}

class SefazRespostaGrande : public SefazConsulta, public ::testing::WithParamInterface<CasoGrande>
{
};

TEST_P(SefazRespostaGrande, IsRefusedBeforeTheRestIsRead)
{
    // GetParam is static, so the handler, which runs in the server's thread, takes the case
    // without capturing anything.
    FServidor->Responder([](const TSefazTestServidor::Requisicao &, httplib::Response &res) { GetParam().responder(res); });
    TSefazNFCeConsulta cliente = Cliente();
    // Far longer than refusing takes: a client that read on would run into the time-out.
    cliente.Configuracoes().TimeOut = 60000;
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "no exception";
    } catch (const ESefazComunicacao &e) {
        // The limit is 8 MB, and the message names the server's address.
        EXPECT_EQ(e.Message(), QStringLiteral("A resposta da SEFAZ (%1) passa do limite de 8 MB e foi recusada.").arg(FServidor->Url()));
    }
    EXPECT_EQ(cliente.UltimoStatus(), 0);
    // The client goes on working.
    Responder(217, NaoConsta);
    cliente.Consultar(SefazTestChave);
    EXPECT_EQ(cliente.UltimoStatus(), 217);
}

INSTANTIATE_TEST_SUITE_P(
    Limite, SefazRespostaGrande,
    ::testing::Values(CasoGrande{"Anunciada",
                                 [](httplib::Response &res) {
                                     // One byte over 8 MiB with its length announced, so the
                                     // client can refuse it from the header alone.
                                     res.set_content(std::string(8 * 1024 * 1024 + 1, 'x'), "application/soap+xml");
                                 }},
                      CasoGrande{"SemFim",
                                 [](httplib::Response &res) {
                                     // Chunked, with no length told beforehand, and never ending on its own.
                                     res.set_chunked_content_provider("application/soap+xml", [](size_t offset, httplib::DataSink &sink) {
                                         // A 64 KiB block sent again and again until 1 GiB has
                                         // gone, or until a write fails because the client stopped
                                         // reading.
                                         static const std::string bloco(64 * 1024, 'x');
                                         // 1 shifted left by 30 is 1 GiB.
                                         return offset < size_t(1) << 30 && sink.write(bloco.data(), bloco.size());
                                     });
                                 }}),
    [](const ::testing::TestParamInfo<CasoGrande> &info) { return std::string(info.param.nome); });

// Reconfiguring the client between two queries: the second handshake carries the certificate the
// settings name now, never the one read for the first.
struct CasoReconfiguracao
{
    // The case's name, used as the test's name.
    const char *nome;
    // Gets the client (set up with a.pfx) and the folder of the test's certificates.
    std::function<void(TSefazNFCeConsulta &, const QString &)> reconfigurar;
    // Compared with the serial the server read from the client certificate.
    QString serie; // the serial the server then sees; empty: the query fails and nothing is sent
    bool daLoja = false; // a second query first, with the store's certificate 3011
};

void PrintTo(const CasoReconfiguracao &c, std::ostream *os)
{
    *os << c.nome;
}

class SefazReconfiguracao : public SefazConsulta, public ::testing::WithParamInterface<CasoReconfiguracao>
{
protected:
    // Made once (keys take a while): a.pfx and b.pfx with password 1234, c.pfx with 5678, and a
    // store folder holding two more.
    static QString Modelos()
    {
        // Created on the first call and never deleted, so the templates stay on disk until the
        // process ends and every case copies from them.
        static QTemporaryDir *modelos = nullptr;
        if (!modelos) {
            modelos = new QTemporaryDir();
            const QString pasta = modelos->path() + QLatin1Char('/');
            TSefazTestPki &pki = SefazTestPkiComum();
            const QString cnpj = QStringLiteral("12345678000195");
            QDir().mkpath(pasta + QStringLiteral("loja"));
            pki.CriarPfx(pasta + QStringLiteral("a.pfx"), QStringLiteral("1234"), QStringLiteral("EMPRESA A LTDA"), cnpj, "3001");
            pki.CriarPfx(pasta + QStringLiteral("b.pfx"), QStringLiteral("1234"), QStringLiteral("EMPRESA B LTDA"), cnpj, "3002");
            pki.CriarPfx(pasta + QStringLiteral("c.pfx"), QStringLiteral("5678"), QStringLiteral("EMPRESA C LTDA"), cnpj, "3003");
            pki.CriarPfx(pasta + QStringLiteral("loja/x.pfx"), QStringLiteral("1234"), QStringLiteral("EMPRESA X LTDA"), cnpj, "3011");
            pki.CriarPfx(pasta + QStringLiteral("loja/y.pfx"), QStringLiteral("1234"), QStringLiteral("EMPRESA Y LTDA"), cnpj, "3012");
        }
        return modelos->path() + QLatin1Char('/');
    }
};

// The file of the first query is replaced, in place, by c.pfx, whose password is another.
void TrocarPorC(const QString &pasta)
{
    // Removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(pasta + QStringLiteral("a.pfx"));
    ASSERT_TRUE(QFile::copy(pasta + QStringLiteral("c.pfx"), pasta + QStringLiteral("a.pfx")));
}

TEST_P(SefazReconfiguracao, TheNextQueryCarriesTheCertificateNowConfigured)
{
    const CasoReconfiguracao &c = GetParam();
    QTemporaryDir temporaria;
    const QString pasta = temporaria.path() + QLatin1Char('/');
    QDir().mkpath(pasta + QStringLiteral("loja"));
    // Every case works on its own copies, so cases that replace a.pfx do not affect the others.
    for (const QString &nome : {QStringLiteral("a.pfx"), QStringLiteral("b.pfx"), QStringLiteral("c.pfx"), QStringLiteral("loja/x.pfx"),
                                QStringLiteral("loja/y.pfx")})
        ASSERT_TRUE(QFile::copy(Modelos() + nome, pasta + nome));

    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    // The store becomes this case's loja folder, which holds serials 3011 and 3012.
    cliente.Configuracoes().PastaCertificadosInstalados = pasta + QStringLiteral("loja/");
    cliente.CertificadoArquivo(pasta + QStringLiteral("a.pfx"), QStringLiteral("1234")).Consultar(SefazTestChave);
    // The first query fixes which certificate the run has read, and each reconfiguration must
    // replace it.
    ASSERT_EQ(Ultima().ClienteSerie, QStringLiteral("3001"));
    if (c.daLoja) {
        cliente.CertificadoNumeroSerie(QStringLiteral("3011"), QStringLiteral("1234")).Consultar(SefazTestChave);
        ASSERT_EQ(Ultima().ClienteSerie, QStringLiteral("3011"));
    }

    // Only the settings or the certificate calls change between the two queries.
    c.reconfigurar(cliente, pasta);
    const qsizetype antes = Recebidas();
    if (c.serie.isEmpty()) {
        EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazCertificado);
        // When something was sent anyway, the failure shows which certificate it went as.
        EXPECT_EQ(Recebidas(), antes) << "sent as " << Ultima().ClienteCN.toStdString();
        return;
    }
    EXPECT_NO_THROW(cliente.Consultar(SefazTestChave));
    ASSERT_EQ(Recebidas(), antes + 1);
    EXPECT_EQ(Ultima().ClienteSerie, c.serie) << Ultima().ClienteCN.toStdString();
}

// Changing the file, the serial or the password, either through the calls or straight in
// Configuracoes(), must reach the next handshake. A wrong password must stop the query before
// anything is sent.
INSTANTIATE_TEST_SUITE_P(
    Certificado, SefazReconfiguracao,
    ::testing::Values(
        CasoReconfiguracao{"OutroArquivo",
                           [](TSefazNFCeConsulta &cliente, const QString &pasta) {
                               cliente.CertificadoArquivo(pasta + QStringLiteral("b.pfx"), QStringLiteral("1234"));
                           },
                           QStringLiteral("3002")},
        CasoReconfiguracao{"OutroArquivoNasConfiguracoes",
                           [](TSefazNFCeConsulta &cliente, const QString &pasta) {
                               // Writing ArquivoPFX directly, without CertificadoArquivo, must
                               // also be seen at the next query.
                               cliente.Configuracoes().ArquivoPFX = pasta + QStringLiteral("b.pfx");
                           },
                           QStringLiteral("3002")},
        CasoReconfiguracao{"NumeroDeSerie",
                           [](TSefazNFCeConsulta &cliente, const QString &) {
                               // After a query with store serial 3011, choosing 3012 from the same
                               // store must present 3012.
                               cliente.CertificadoNumeroSerie(QStringLiteral("3012"), QStringLiteral("1234"));
                           },
                           QStringLiteral("3012"), true},
        CasoReconfiguracao{"NumeroDeSerieNasConfiguracoes",
                           [](TSefazNFCeConsulta &cliente, const QString &) { cliente.Configuracoes().NumeroSerie = QStringLiteral("3012"); },
                           QStringLiteral("3012"), true},
        CasoReconfiguracao{"ArquivoEmLugarDoNumeroDeSerie",
                           [](TSefazNFCeConsulta &cliente, const QString &pasta) {
                               // With the serial cleared, the file in the settings is used again,
                               // even after a store certificate was presented.
                               cliente.Configuracoes().NumeroSerie.clear();
                               cliente.Configuracoes().ArquivoPFX = pasta + QStringLiteral("b.pfx");
                           },
                           QStringLiteral("3002"), true},
        CasoReconfiguracao{"SenhaDoArquivoTrocado",
                           [](TSefazNFCeConsulta &cliente, const QString &pasta) {
                               // a.pfx now holds c.pfx's certificate, which opens only with 5678.
                               TrocarPorC(pasta);
                               cliente.CertificadoArquivo(pasta + QStringLiteral("a.pfx"), QStringLiteral("5678"));
                           },
                           QStringLiteral("3003")},
        CasoReconfiguracao{"SenhaDoArquivoTrocadoNasConfiguracoes",
                           [](TSefazNFCeConsulta &cliente, const QString &pasta) {
                               TrocarPorC(pasta);
                               // Only the password changes; the file name is the same, but its
                               // contents are not.
                               cliente.Configuracoes().Senha = QStringLiteral("5678");
                           },
                           QStringLiteral("3003")},
        CasoReconfiguracao{"SenhaErradaNasConfiguracoes",
                           [](TSefazNFCeConsulta &cliente, const QString &) { cliente.Configuracoes().Senha = QStringLiteral("9999"); },
                           QString()},
        CasoReconfiguracao{"SenhaErrada",
                           [](TSefazNFCeConsulta &cliente, const QString &pasta) {
                               // The same file with a password that opens nothing fails as a
                               // certificate error.
                               cliente.CertificadoArquivo(pasta + QStringLiteral("a.pfx"), QStringLiteral("9999"));
                           },
                           QString()}),
    [](const ::testing::TestParamInfo<CasoReconfiguracao> &info) { return std::string(info.param.nome); });

// A client built from a program folder alone takes its folders under that folder, a 20000 ms
// time-out, homologation, and addresses for 27 UFs.
TEST(SefazConfiguracao, DefaultsFollowTheProgramFolder)
{
    TSefazNFCeConsulta cliente(QStringLiteral("/opt/zeq"));
    EXPECT_EQ(cliente.Configuracoes().PastaCertificadosInstalados, QStringLiteral("/opt/zeq/Certificados/Instalados/"));
    EXPECT_EQ(cliente.Configuracoes().PastaAutoridades, QStringLiteral("/opt/zeq/Certificados/AC/"));
    EXPECT_EQ(cliente.Configuracoes().TimeOut, 20000);
    EXPECT_EQ(cliente.Configuracoes().Ambiente, TSefazAmbiente::taHomologacao);
    EXPECT_EQ(cliente.Enderecos().UFs().size(), 27);
}

// A proxy that only records the first request it gets and refuses it.
class TProxyDeTeste
{
public:
    // Binds to port 0 on loopback so the system picks a free port, which getsockname then reads
    // back. The thread accepts one connection, reads it up to the end of the headers, answers 403
    // and closes.
    TProxyDeTeste()
    {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FSocket, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco);
        socklen_t tamanho = sizeof endereco;
        getsockname(FSocket, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
        FPorta = ntohs(endereco.sin_port);
        listen(FSocket, 4);
        FThread = std::thread([this] {
            const int conexao = accept(FSocket, nullptr, nullptr);
            if (conexao < 0)
                return;
            char buffer[1024];
            // Reading stops at the blank line that ends the headers, or when the peer closes.
            while (!FRecebido.contains("\r\n\r\n")) {
                const ssize_t n = recv(conexao, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                FRecebido.append(buffer, n);
            }
            const char resposta[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            send(conexao, resposta, sizeof resposta - 1, 0);
            close(conexao);
        });
    }
    // Encerrar does nothing once the thread was joined, so calling Recebido and then destroying
    // the proxy is fine.
    ~TProxyDeTeste() { Encerrar(); }
    int Porta() const { return FPorta; }
    // What reached the proxy; stops it.
    QByteArray Recebido()
    {
        Encerrar();
        return FRecebido;
    }

private:
    void Encerrar()
    {
        // After the first call the thread is no longer joinable, so a second call returns at once.
        if (!FThread.joinable())
            return;
        // If no client ever connected, accept fails after this and the thread returns, so join
        // does not hang.
        shutdown(FSocket, SHUT_RDWR); // wakes a pending accept
        FThread.join();
        close(FSocket);
    }

    int FSocket = -1;
    int FPorta = 0;
    std::thread FThread;
    QByteArray FRecebido;
};

TEST_F(SefazConsulta, GoesThroughTheProxyOfTheSettings)
{
    TProxyDeTeste proxy;
    TSefazNFCeConsulta cliente = Cliente();
    // Host, port, user and password of the proxy. The proxy refuses the tunnel, so the query must
    // fail.
    cliente.Configuracoes().Proxy = {QStringLiteral("127.0.0.1"), proxy.Porta(), QStringLiteral("operador"), QStringLiteral("s3nha")};
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazComunicacao);
    const QByteArray recebido = proxy.Recebido();
    // The client asks the proxy to tunnel to the server's host and port, and sends the user and
    // password as Basic authorisation.
    EXPECT_TRUE(recebido.startsWith("CONNECT 127.0.0.1:" + QByteArray::number(FServidor->Porta()) + " HTTP/1.1\r\n")) << recebido.toStdString();
    EXPECT_TRUE(recebido.contains("\r\nProxy-Authorization: Basic " + QByteArray("operador:s3nha").toBase64() + "\r\n")) << recebido.toStdString();
}

TEST_F(SefazConsulta, EmptyProxyHostMeansNoProxyEvenFromTheEnvironment)
{
    TProxyDeTeste proxy;
    const QByteArray endereco = "http://127.0.0.1:" + QByteArray::number(proxy.Porta());
    // The environment points every HTTPS proxy variable at the test proxy and clears the
    // exceptions, so only the settings could keep the client away from it.
    for (const char *variavel : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qputenv(variavel, endereco);
    for (const char *variavel : {"no_proxy", "NO_PROXY"})
        qunsetenv(variavel);
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    // An empty host with a port and credentials still means no proxy at all.
    cliente.Configuracoes().Proxy = {QString(), proxy.Porta(), QStringLiteral("operador"), QStringLiteral("s3nha")};
    EXPECT_NO_THROW(cliente.Consultar(SefazTestChave));
    // The variables are cleared right after the query so that they cannot reach later tests.
    for (const char *variavel : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(variavel);
    EXPECT_EQ(cliente.UltimoStatus(), 217);
    // The proxy got nothing, so the query went straight to the server.
    EXPECT_TRUE(proxy.Recebido().isEmpty());
}
} // namespace
