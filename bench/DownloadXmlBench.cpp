// The XML download of a busy month: 10 000 NFC-e notes of about 6 KB each, every one with its own
// key, values, digest, signature and protocol, taken from an in-memory stand-in of the data-access
// objects and packed by the download service.
//
// Reports the peak memory the run adds (the process's resident high-water mark, reset just before
// the run) per byte of XML, and the run's time against `zip -q -r` packing the same notes from
// files on disk (the `zip` program must be installed). A number on the command line replaces the
// 10 000 notes, to see that the peak stays flat for a longer period.
//
// Then the same notes go into the point-of-sale tables of a database of the tests' kind (SQL Server
// types, the XML in nvarchar(max); AppTestSupport.h) and "Baixar Xml" is clicked on the real
// window, which reads them through our ODBC driver and logs into its memo as the operator sees it:
// the time of the whole click against `zip -q -r` and one SELECT of every content, timed in the
// same run, and the window's worst delay in answering an event posted to it while the download
// runs (a thread posts one every 10 ms, as input would arrive). A second number on the command line
// sets how many clicks are timed (3). The third chooses what the window reads through: "freetds"
// (the default), FreeTDS to the SQL Server stand-in (scripts/mssql-test-server), as the utility
// reaches its SQL Server; or "psqlodbc", psqlODBC (package odbc-postgresql) straight to the
// PostgreSQL test server under the stand-in, to tell the stand-in's own cost apart. Widgets need a
// display: run it under xvfb-run, or with QT_QPA_PLATFORM=offscreen.
#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.Controller.h"
#include "app/NFCeUtil.DAO.Interfaces.h"
#include "app/NFCeUtil.DAO.NotaEletronicaContent.h"
#include "app/NFCeUtil.Service.DownloadXml.h"
#include "app/NFCeUtil.View.Main.h"
#include "app/ui_NFCeUtil.View.Main.h"
#include "db/OPXConn.OdbcDriver.h"
#include "tests/app/AppTestSupport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <zlib.h>

namespace
{
// How many notes are generated when the first command-line argument is absent.
constexpr int kNotasPadrao = 10000;
// How many runs of the download service and of zip are timed in the in-memory part; the median of
// these runs is reported.
constexpr int kRepeticoes = 5;
// The single company id written on every note, database row and service call.
const QString kEmpresa = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");

// ---- Realistic notes ----------------------------------------------------------------------------

class TGerador
{
public:
    // A fixed seed makes the engine give the same sequence each time, so with the same standard
    // library every run builds the same notes.
    explicit TGerador(unsigned ASemente)
        : FRandom(ASemente)
    {
    }

    // Both bounds are inclusive: Int(0, 2) returns 0, 1 or 2.
    int Int(int AMin, int AMax) { return std::uniform_int_distribution<int>(AMin, AMax)(FRandom); }

    // ACount random ASCII decimal digits.
    QByteArray Digitos(int ACount)
    {
        QByteArray result(ACount, '0');
        for (char &c : result)
            c = static_cast<char>('0' + Int(0, 9));
        return result;
    }

    QByteArray Bytes(int ACount)
    {
        QByteArray result(ACount, '\0');
        for (char &c : result)
            c = static_cast<char>(Int(0, 255));
        return result;
    }

    // Base64 of ABytes random bytes: 20 bytes give 28 characters and 256 give 344; Hex of 20 bytes
    // gives 40 upper-case characters.
    QByteArray Base64(int ABytes) { return Bytes(ABytes).toBase64(); }
    QByteArray Hex(int ABytes) { return Bytes(ABytes).toHex().toUpper(); }

    template <class T>
    const T &Um(const QList<T> &AList)
    {
        // The list must not be empty; each element is equally likely.
        return AList[Int(0, static_cast<int>(AList.size()) - 1)];
    }

private:
    std::mt19937 FRandom;
};

QByteArray Valor(int ACentavos)
{
    // Cents to text with two decimals: 1234 gives "12.34" and 5 gives "0.05"; it expects a
    // non-negative amount.
    return QByteArray::number(ACentavos / 100) + '.' + QByteArray::number(ACentavos % 100).rightJustified(2, '0');
}

struct TProduto
{
    QByteArray Nome;
    QByteArray Ncm;
    QByteArray Unidade;
};

// Twenty products; each item of a note draws one of them at random.
const QList<TProduto> kProdutos{
    {"REFRIGERANTE COLA LATA 350ML", "22021000", "UN"},      {"AGUA MINERAL SEM GAS 500ML", "22011000", "UN"},
    {"PAO FRANCES KG", "19059090", "KG"},                    {"CAFE TORRADO MOIDO 500G", "09012100", "UN"},
    {"LEITE UHT INTEGRAL 1L", "04012010", "UN"},             {"ARROZ TIPO 1 5KG", "10063021", "UN"},
    {"FEIJAO CARIOCA 1KG", "07133319", "UN"},                {"ACUCAR REFINADO 1KG", "17019900", "UN"},
    {"BISCOITO RECHEADO CHOCOLATE 140G", "19053100", "UN"},  {"SABAO EM PO 1KG", "34022000", "UN"},
    {"DETERGENTE LIQUIDO NEUTRO 500ML", "34022000", "UN"},   {"QUEIJO MUSSARELA FATIADO KG", "04069010", "KG"},
    {"PRESUNTO COZIDO FATIADO KG", "16024900", "KG"},        {"CERVEJA PILSEN LONG NECK 355ML", "22030000", "UN"},
    {"CHOCOLATE AO LEITE 90G", "18063210", "UN"},            {"SALGADINHO MILHO 100G", "19041000", "UN"},
    {"OLEO DE SOJA 900ML", "15079011", "UN"},                {"MACARRAO ESPAGUETE 500G", "19021900", "UN"},
    {"PAPEL HIGIENICO FOLHA DUPLA 4UN", "48181000", "PCT"},  {"CREME DENTAL 90G", "33061000", "UN"},
};
// Payment codes for the note's payment tag, drawn at random.
const QList<QByteArray> kPagamentos{"01", "03", "04", "17"};

// DER encoding, enough to build a certificate that looks like the real thing.
QByteArray Der(int ATag, const QByteArray &AConteudo)
{
    QByteArray result(1, static_cast<char>(ATag));
    const auto tamanho = static_cast<int>(AConteudo.size());
    // The length byte is short form below 128; from 128 to 255 it is 0x81 plus one byte; from 256
    // up it is 0x82 plus two bytes, which covers contents of up to 65535 bytes. For example, 300
    // bytes are encoded as 82 01 2C.
    if (tamanho >= 256)
        result += QByteArray("\x82") + static_cast<char>(tamanho >> 8) + static_cast<char>(tamanho & 0xff);
    else if (tamanho >= 128)
        result += QByteArray("\x81") + static_cast<char>(tamanho);
    else
        result += static_cast<char>(tamanho);
    return result + AConteudo;
}
QByteArray Seq(const QByteArray &AConteudo)
{
    // Tag 0x30 marks a DER SEQUENCE.
    return Der(0x30, AConteudo);
}
QByteArray Oid(const char *AHex)
{
    // The hex text is the OID's already-encoded content bytes, wrapped under tag 0x06.
    return Der(0x06, QByteArray::fromHex(AHex));
}
QByteArray Extensao(const char *AOid, const QByteArray &AValor)
{
    // One extension: a SEQUENCE of its OID and an OCTET STRING that wraps the extension's value.
    return Seq(Oid(AOid) + Der(0x04, AValor));
}
QByteArray Nome(const QList<std::pair<const char *, QByteArray>> &AAtributos)
{
    QByteArray result;
    for (const auto &[oid, texto] : AAtributos)
        result += Der(0x31, Seq(Oid(oid) + Der(0x13, texto)));
    return Seq(result);
}

// The company's certificate travels in every note's signature. Like an ICP-Brasil e-CNPJ, it is
// mostly names, policies and addresses around a random serial, key, key identifiers and signature.
const QByteArray &Certificado()
{
    // Built once, on the first call, by a function-local static; every note then carries the same
    // certificate text.
    static const QByteArray certificado = [] {
        // A generator of its own, so building the certificate never advances the generator the
        // notes are drawn from.
        TGerador gerador(7);
        const QByteArray sha256Rsa = Seq(Oid("2a864886f70d01010b") + Der(0x05, {}));
        const QByteArray rfb = "Secretaria da Receita Federal do Brasil - RFB";
        const QByteArray ac = "http://ccd.acsoluti.com.br/lcr/ac-soluti-multipla-v5";
        const QByteArray emissor = Nome({{"550406", "BR"}, {"55040a", "ICP-Brasil"}, {"55040b", rfb}, {"550403", "AC SOLUTI Multipla v5"}});
        const QByteArray titular = Nome({{"550406", "BR"},
                                         {"55040a", "ICP-Brasil"},
                                         {"550408", "SP"},
                                         {"550407", "SAO PAULO"},
                                         {"55040b", rfb},
                                         {"55040b", "RFB e-CNPJ A1"},
                                         {"55040b", "28376126000137"},
                                         {"55040b", "videoconferencia"},
                                         {"550403", "SUPERMERCADO BOM PRECO LTDA:12345678000195"}});
        // The public key: an algorithm SEQUENCE and a BIT STRING whose leading zero byte counts
        // unused bits, wrapping an INTEGER of a zero byte plus 256 random bytes and a second
        // INTEGER.
        const QByteArray chave = Seq(Seq(Oid("2a864886f70d010101") + Der(0x05, {}))
                                     + Der(0x03, '\0' + Seq(Der(0x02, '\0' + gerador.Bytes(256)) + Der(0x02, "\x01\x00\x01"))));
        // A distribution point: the URL as tag 0x86, wrapped twice in context tag 0xa0 and then in
        // a SEQUENCE.
        const auto ponto = [](const QByteArray &AUrl) { return Seq(Der(0xa0, Der(0xa0, Der(0x86, AUrl)))); };
        const QByteArray extensoes = Seq(
            Extensao("551d23", Seq(Der(0x80, gerador.Bytes(20)))) + Extensao("551d0e", Der(0x04, gerador.Bytes(20)))
            + Extensao("551d0f", Der(0x03, "\x05\xe0"))
            + Extensao("551d20", Seq(Seq(Oid("604c01020121")
                                         + Seq(Seq(Oid("2b06010505070201")
                                                   + Der(0x16, "http://ccd.acsoluti.com.br/docs/ac-soluti-multipla/dpc-ac-soluti-multipla.pdf"))))))
            + Extensao("551d1f", Seq(ponto(ac + ".crl") + ponto(QByteArray(ac).replace("//ccd.", "//ccd2.") + ".crl")
                                     + ponto(QByteArray(ac).replace("/lcr/", "/repositorio/lcr/") + ".crl")))
            + Extensao("2b06010505070101", Seq(Seq(Oid("2b06010505073002") + Der(0x86, ac + ".p7b"))
                                               + Seq(Oid("2b06010505073001") + Der(0x86, "http://ocsp.acsoluti.com.br/ac-soluti-multipla-v5"))))
            + Extensao("551d25", Seq(Oid("2b06010505070302") + Oid("2b06010505070304")))
            + Extensao("551d11", Seq(Der(0x81, "contabilidade@bompreco.com.br")
                                     + Der(0xa0, Oid("604c010302") + Der(0xa0, Der(0x04, "JOAO DA SILVA SAURO")))
                                     + Der(0xa0, Oid("604c010303") + Der(0xa0, Der(0x04, "12345678000195")))
                                     + Der(0xa0, Oid("604c010304") + Der(0xa0, Der(0x04, gerador.Digitos(8) + "12345678901"
                                                                                                + gerador.Digitos(12) + "SSP SP")))
                                     + Der(0xa0, Oid("604c010307") + Der(0xa0, Der(0x04, "000000000000"))))));
        // The signed part: version under [0], a 16-byte random serial, the algorithm, issuer,
        // validity, subject, key and, under [3], the extensions.
        const QByteArray tbs = Seq(Der(0xa0, Der(0x02, "\x02")) + Der(0x02, gerador.Bytes(16)) + sha256Rsa + emissor
                                   + Seq(Der(0x17, "240115120000Z") + Der(0x17, "250115120000Z")) + titular + chave
                                   + Der(0xa3, extensoes));
        // The certificate is the signed part, the algorithm again and a 256-byte random signature
        // as a BIT STRING, returned as Base64 text.
        return Seq(tbs + sha256Rsa + Der(0x03, '\0' + gerador.Bytes(256))).toBase64();
    }();
    return certificado;
}

QByteArray Chave(int ANumero)
{
    // 25 + 9 + 1 + 8 + 1 = 44 characters. 10000000 + (n·7919 mod 89999999) always has 8 digits.
    // For n = 1 the key ends in 000000001, 1, 10007919 and 1. Keys stay distinct because the
    // 9-digit number differs for each n below a billion.
    return "3524011234567800019565001" + QByteArray::number(ANumero).rightJustified(9, '0') + "1"
           + QByteArray::number(10000000 + ANumero * 7919 % 89999999) + QByteArray::number(ANumero % 10);
}

// An authorised NFC-e as the point of sale stores it: the signed note and SEFAZ's protocol.
QByteArray Xml(int ANumero, TGerador &AGerador)
{
    const QByteArray chave = Chave(ANumero);
    // The day of month is 1 + n mod 28 and the hour is 8 + n mod 13; PrepararBanco derives the
    // row's emission date from the same n mod 28.
    const QByteArray dia = QByteArray::number(1 + ANumero % 28).rightJustified(2, '0');
    const QByteArray hora = QByteArray::number(8 + ANumero % 13).rightJustified(2, '0') + ':'
                            + QByteArray::number(AGerador.Int(0, 59)).rightJustified(2, '0') + ':'
                            + QByteArray::number(AGerador.Int(0, 59)).rightJustified(2, '0');
    const QByteArray emissao = "2024-01-" + dia + 'T' + hora + "-03:00";
    QByteArray x;
    // Reserving 8 KB holds a note of the usual size without regrowth while it is appended piece by
    // piece.
    x.reserve(8192);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
         "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe"
         + chave + "\" versao=\"4.00\"><ide><cUF>35</cUF><cNF>" + chave.mid(35, 8)
         + "</cNF><natOp>VENDA AO CONSUMIDOR</natOp><mod>65</mod><serie>1</serie><nNF>" + QByteArray::number(ANumero)
         + "</nNF><dhEmi>" + emissao
         + "</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>"
         + chave.right(1)
         + "</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
           "<verProc>Carvontel PDV 12.1.2607</verProc></ide><emit><CNPJ>12345678000195</CNPJ>"
           "<xNome>SUPERMERCADO BOM PRECO LTDA</xNome><xFant>BOM PRECO</xFant><enderEmit><xLgr>AVENIDA PAULISTA</xLgr>"
           "<nro>1578</nro><xBairro>BELA VISTA</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
           "<CEP>01310200</CEP><cPais>1058</cPais><xPais>BRASIL</xPais><fone>1132851234</fone></enderEmit>"
           "<IE>111222333444</IE><CRT>1</CRT></emit>";
    // Roughly one note in three carries a recipient with a random CPF.
    if (AGerador.Int(0, 2) == 0)
        x += "<dest><CPF>" + AGerador.Digitos(11) + "</CPF><indIEDest>9</indIEDest></dest>";
    int total = 0;
    int tributos = 0;
    // One or two items per note; each item draws product, quantity, price, tax rate and codes in a
    // fixed order, so every note depends on all draws made before it.
    const int itens = AGerador.Int(1, 2);
    for (int item = 1; item <= itens; ++item) {
        const TProduto &produto = AGerador.Um(kProdutos);
        const int quantidade = AGerador.Int(1, 6);
        const int unitario = AGerador.Int(99, 8999);
        const int valor = quantidade * unitario;
        // Tax in cents, truncated: an item worth 2500 cents at a drawn rate of 20 gives 500.
        const int tributo = valor * AGerador.Int(10, 35) / 100;
        total += valor;
        tributos += tributo;
        const QByteArray qtd = QByteArray::number(quantidade) + ".0000";
        const QByteArray un = Valor(unitario) + "00000000";
        const QByteArray ean = "789" + AGerador.Digitos(10);
        x += "<det nItem=\"" + QByteArray::number(item) + "\"><prod><cProd>" + QByteArray::number(AGerador.Int(1000, 99999))
             + "</cProd><cEAN>" + ean + "</cEAN><xProd>" + produto.Nome + "</xProd><NCM>" + produto.Ncm
             + "</NCM><CFOP>5102</CFOP><uCom>" + produto.Unidade + "</uCom><qCom>" + qtd + "</qCom><vUnCom>" + un
             + "</vUnCom><vProd>" + Valor(valor) + "</vProd><cEANTrib>" + ean + "</cEANTrib><uTrib>" + produto.Unidade
             + "</uTrib><qTrib>" + qtd + "</qTrib><vUnTrib>" + un + "</vUnTrib><indTot>1</indTot></prod><imposto><vTotTrib>"
             + Valor(tributo)
             + "</vTotTrib><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISOutr><CST>99</CST>"
               "<vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS><COFINS><COFINSOutr><CST>99</CST>"
               "<vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS></imposto></det>";
    }
    // The payment is the total plus 0 to 3 times 500 cents, and the change written below is that
    // excess.
    const int pago = total + AGerador.Int(0, 3) * 500;
    x += "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST>"
         "<vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>"
         + Valor(total)
         + "</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
           "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>"
         + Valor(total) + "</vNF><vTotTrib>" + Valor(tributos)
         + "</vTotTrib></ICMSTot></total><transp><modFrete>9</modFrete></transp><pag><detPag><tPag>" + AGerador.Um(kPagamentos)
         + "</tPag><vPag>" + Valor(pago) + "</vPag></detPag><vTroco>" + Valor(pago - total)
         + "</vTroco></pag><infAdic><infCpl>Caixa " + QByteArray::number(AGerador.Int(1, 12)) + " Operador "
         + QByteArray::number(AGerador.Int(100, 999)) + " Venda " + AGerador.Digitos(7)
         + " - Trib aprox R$ " + Valor(tributos)
         + " Fonte IBPT</infCpl></infAdic><infRespTec><CNPJ>98765432000198</CNPJ><xContato>SUPORTE CARVONTEL</xContato>"
           "<email>suporte@carvontel.com.br</email><fone>1140028922</fone></infRespTec></infNFe><infNFeSupl><qrCode><![CDATA["
           "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx?p="
         + chave + "|2|1|1|" + AGerador.Hex(20)
         + "]]></qrCode><urlChave>https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica</urlChave></infNFeSupl>"
           "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
           "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
           "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#NFe"
         + chave
         + "\"><Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
           "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
           "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>"
         + AGerador.Base64(20) + "</DigestValue></Reference></SignedInfo><SignatureValue>" + AGerador.Base64(256)
         + "</SignatureValue><KeyInfo><X509Data><X509Certificate>" + Certificado()
         + "</X509Certificate></X509Data></KeyInfo></Signature></NFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb>"
           "<verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>"
         + chave + "</chNFe><dhRecbto>" + emissao + "</dhRecbto><nProt>1352400" + AGerador.Digitos(8) + "</nProt><digVal>"
         + AGerador.Base64(20) + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
    return x;
}

// ---- In-memory data access -----------------------------------------------------------------------

class TNotasEmMemoria final : public INFCeUtilDAONotaEletronica, public std::enable_shared_from_this<TNotasEmMemoria>
{
public:
    TNFCeUtilModeloNotaEletronicaList Notas;
    QHash<QString, QByteArray> Xmls;

    // Ignores the company id and returns the same store, so every company sees the same notes.
    std::shared_ptr<INFCeUtilDAONotaEletronica> IdEmpresa(const QString &) override { return shared_from_this(); }
    // Ignores the period: every note is listed, none of them as contingency.
    TNFCeUtilModeloNotaEletronicaList Listar(TDateTime, TDateTime) override { return Notas; }
    TNFCeUtilModeloNotaEletronicaList ListarAutorizadasContingencia(TDateTime, TDateTime) override { return {}; }
    TNFCeUtilModeloNotaEletronicaList ListarAutorizadas(TDateTime, TDateTime) override { return Notas; }
    // The stored bytes decoded as Latin-1.
    QString XmlContent(const QString &AChave) override { return QString::fromLatin1(Xmls.value(AChave)); }
    // A fresh copy each time, as the database hands out a newly decoded XML for every read.
    std::optional<QByteArray> XmlStream(const QString &AChave) override
    {
        // An unknown key gives an empty optional.
        const auto it = Xmls.constFind(AChave);
        if (it == Xmls.cend())
            return std::nullopt;
        return QByteArray(it->constData(), it->size());
    }
};

class TDAOEmMemoria final : public INFCeUtilDAOFactory, public std::enable_shared_from_this<TDAOEmMemoria>
{
public:
    // One store, handed out by every NotaEletronica call, so main fills it once through FNotas.
    std::shared_ptr<TNotasEmMemoria> FNotas = std::make_shared<TNotasEmMemoria>();

    std::shared_ptr<INFCeUtilDAOFactory> IdEmpresa(const QString &) override { return shared_from_this(); }
    // The three factory methods that throw are never reached by the download service as this
    // benchmark drives it; a call to one of them would end the run with the exception.
    std::shared_ptr<INFCeUtilDAOEmpresa> Empresa() override { throw std::logic_error("not used"); }
    std::shared_ptr<INFCeUtilDAONotaEletronica> NotaEletronica() override { return FNotas; }
    std::shared_ptr<INFCeUtilDAONotaEletronicaContent> NotaEletronicaContent() override { throw std::logic_error("not used"); }
    std::shared_ptr<INFCeUtilDAOMensagemMorta> MensagemMorta() override { throw std::logic_error("not used"); }
};

// ---- Measuring ----------------------------------------------------------------------------------

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 Status(const char *ACampo)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Matches a line such as "VmRSS:   1234 kB" and returns 1234 × 1024 bytes; a missing file or
    // field gives -1.
    const QByteArray prefixo = QByteArray(ACampo) + ':';
    for (const QByteArray &linha : file.readAll().split('\n'))
        if (linha.startsWith(prefixo))
            return linha.mid(prefixo.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Starts the resident high-water mark afresh from the current resident size.
bool ReiniciarPico()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" to clear_refs resets the process's peak resident size (VmHWM) to its
    // current resident size.
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

double Mediana(QList<double> AValores)
{
    // Takes the list by value and sorts the copy. With an even count it returns the upper of the
    // two middle values (index 2 of 4), and the list must not be empty.
    std::sort(AValores.begin(), AValores.end());
    return AValores[AValores.size() / 2];
}

double Mb(qint64 ABytes)
{
    return static_cast<double>(ABytes) / (1024.0 * 1024.0);
}

// `unzip -t` over the archive: "ok", "FAILED", or why it could not run.
const char *Testar(const QString &AArquivo)
{
    QProcess unzip;
    // -tqq tests every entry quietly; a program that cannot be started is told apart from an
    // archive that fails the test.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), AArquivo});
    if (!unzip.waitForStarted(-1))
        return "not run (is unzip installed?)";
    unzip.waitForFinished(-1);
    return unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0 ? "ok" : "FAILED";
}

// Raw deflate of every note at a level: the bytes out and the time taken.
std::pair<qint64, double> Deflate(const TNotasEmMemoria &ANotas, int ANivel)
{
    z_stream z{};
    // Negative window bits give raw deflate without a zlib header, with each note compressed alone
    // after a reset.
    deflateInit2(&z, ANivel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(1 << 16, '\0');
    qint64 total = 0;
    QElapsedTimer relogio;
    relogio.start();
    for (const QByteArray &xml : ANotas.Xmls) {
        deflateReset(&z);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(xml.constData()));
        z.avail_in = static_cast<uInt>(xml.size());
        int resultado = Z_OK;
        // deflate returns Z_OK while the 64 KB buffer fills before the note is finished; each pass
        // counts the bytes it produced and drains the buffer again, until Z_STREAM_END.
        while (resultado == Z_OK) {
            z.next_out = reinterpret_cast<Bytef *>(saida.data());
            z.avail_out = static_cast<uInt>(saida.size());
            resultado = deflate(&z, Z_FINISH);
            total += saida.size() - z.avail_out;
        }
    }
    const double ms = relogio.nsecsElapsed() / 1e6;
    deflateEnd(&z);
    return {total, ms};
}

// ---- Through the window, against the point-of-sale database -------------------------------------

// What the window reads through: how to connect, and what to call it in the report.
struct TLigacao
{
    QString Descricao;
    std::function<std::shared_ptr<IOPXConnection>()> Conectar;
};

// The database through FreeTDS and the SQL Server stand-in, as the utility reaches its SQL Server.
TLigacao LigacaoFreeTds(TPontoDeVendaDatabase &ABanco)
{
    return {QStringLiteral("OPXODBC over FreeTDS (TDS 7.4) to the SQL Server stand-in at %1:%2 on PostgreSQL 15, "
                           "xmlContent64 nvarchar(max)")
                .arg(MssqlTestServer::Host())
                .arg(MssqlTestServer::Port()),
            [&ABanco] { return ABanco.Connect(); }};
}

// The same tables through psqlODBC straight to the PostgreSQL test server: the stand-in's share of
// the time is the difference. The schema is set by the driver at every connect, so a link made
// anew finds the tables too.
TLigacao LigacaoPsqlOdbc(TPontoDeVendaDatabase &ABanco)
{
    auto conectar = [&ABanco] {
        // A counter shared by every call gives each connection a new Qt connection name
        // (bench_psqlodbc_1, _2, …), since adding a database under a name already in use replaces
        // the connection of that name.
        static int conexoes = 0;
        OPXRegisterOdbcDriver();
        QSqlDatabase odbc = QSqlDatabase::addDatabase(OPXOdbcDriverName, QStringLiteral("bench_psqlodbc_%1").arg(++conexoes));
        odbc.setDatabaseName(QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=x;"
                                            "ConnSettings={set search_path to %5, mssql};")
                                 .arg(PgTestServer::Host())
                                 .arg(PgTestServer::Port())
                                 .arg(PgTestServer::Database(), PgTestServer::User(), ABanco.Name()));
        auto connection = TOPXConnModelFiredacConnection::New(odbc);
        connection->Connect();
        return connection;
    };
    return {QStringLiteral("OPXODBC over psqlODBC to the PostgreSQL test server at %1:%2 (the stand-in's tables, no stand-in)")
                .arg(PgTestServer::Host())
                .arg(PgTestServer::Port()),
            conectar};
}

// The notes and their contents in the point-of-sale tables, written straight on PostgreSQL by the
// layer's array execution.
void PrepararBanco(TPontoDeVendaDatabase &ABanco, const TNotasEmMemoria &ANotas)
{
    // Writes through the direct PostgreSQL connection, bypassing the driver that is being
    // measured.
    const std::shared_ptr<IOPXConnection> conexao = ABanco.ConnectPostgres();
    NewQuery(conexao)->SQL(QStringLiteral("insert into carvontel_empresa (id, nome) values ('%1', 'Loja')").arg(kEmpresa))->ExecSQL();
    // Batches of 1000 rows, two array executions each: 10 000 notes take 10 batches and 20
    // executions, and the row index restarts at 0 for each pair of fresh queries.
    constexpr int kPorVez = 1000;
    for (qsizetype inicio = 0; inicio < ANotas.Notas.size(); inicio += kPorVez) {
        const auto notas = NewQuery(conexao);
        const auto conteudos = NewQuery(conexao);
        // The values have no column list, so their order must follow the table's column order.
        notas->SQL(QStringLiteral("insert into nfce_notaeletronica values (:idEmpresa, :rp, '1', :numeroNota, :dataEmissao, 10.5, "
                                  ":chaveEletronica, 'AUTORIZADA', 'PRODUCAO', null, '', '')"));
        conteudos->SQL(QStringLiteral("insert into nfce_notaeletronica_content values (:idEmpresa, :chaveEletronica, :xmlContent64)"));
        const qsizetype fim = std::min(ANotas.Notas.size(), inicio + kPorVez);
        for (qsizetype i = inicio; i < fim; ++i) {
            const TNFCeUtilModeloNotaEletronica &nota = ANotas.Notas[i];
            const int linha = static_cast<int>(i - inicio);
            const int numero = static_cast<int>(nota.NumeroNota);
            notas->AddBatchParam(linha, QStringLiteral("idEmpresa"), kEmpresa)
                ->AddBatchParam(linha, QStringLiteral("rp"), QStringLiteral("RP%1").arg(numero))
                ->AddBatchParam(linha, QStringLiteral("numeroNota"), numero)
                ->AddBatchParam(linha, QStringLiteral("dataEmissao"), EncodeDate(2024, 1, 1 + numero % 28))
                ->AddBatchParam(linha, QStringLiteral("chaveEletronica"), nota.ChaveEletronica);
            conteudos->AddBatchParam(linha, QStringLiteral("idEmpresa"), kEmpresa)
                ->AddBatchParam(linha, QStringLiteral("chaveEletronica"), nota.ChaveEletronica)
                ->AddBatchParam(linha, QStringLiteral("xmlContent64"),
                                TNFCeUtilDAONotaEletronicaContent::Base64Mime(ANotas.Xmls.value(nota.ChaveEletronica)));
        }
        notas->ExecSQL();
        conteudos->ExecSQL();
    }
    // Refreshes the planner's statistics after the bulk load, before any timed reads.
    NewQuery(conexao)->SQL(QStringLiteral("analyze nfce_notaeletronica"))->ExecSQL();
    NewQuery(conexao)->SQL(QStringLiteral("analyze nfce_notaeletronica_content"))->ExecSQL();
}

// Events posted to the window's thread at a steady pace from another thread, as input arrives
// while an action runs: how long the longest one waited to be handled.
class TSonda final : public QObject
{
public:
    using TRelogio = std::chrono::steady_clock;
    // A private event type above QEvent::User, so the probe's events are not confused with any of
    // Qt's own.
    static constexpr QEvent::Type kTipo = static_cast<QEvent::Type>(QEvent::User + 77);

    class TEvento final : public QEvent
    {
    public:
        TEvento()
            : QEvent(kTipo)
            , Postado(TRelogio::now())
        {
        }
        TRelogio::time_point Postado;
    };

    // Each call of Iniciar must be followed by Parar before the next one, because assigning over a
    // thread that is still joinable ends the program.
    void Iniciar()
    {
        FPior = 0;
        FRecebidos = 0;
        FParar = false;
        FPostador = std::thread([this] {
            while (!FParar) {
                // Posting is allowed from any thread, but the event is handled in the object's
                // thread only when that thread runs its event loop or processEvents, so the wait
                // measures how long the window's work holds events back.
                QCoreApplication::postEvent(this, new TEvento());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }

    void Parar()
    {
        FParar = true;
        FPostador.join();
        // Events posted after the click's last event processing are discarded unhandled, so they
        // neither count nor reach the next click.
        QCoreApplication::removePostedEvents(this, kTipo);
    }

    double PiorMs() const { return FPior; }
    int Recebidos() const { return FRecebidos; }

protected:
    bool event(QEvent *AEvento) override
    {
        if (AEvento->type() != kTipo)
            return QObject::event(AEvento);
        // Time from posting to handling, in milliseconds; only the largest value is kept.
        const double espera =
            std::chrono::duration<double, std::milli>(TRelogio::now() - static_cast<TEvento *>(AEvento)->Postado).count();
        FPior = std::max(FPior, espera);
        ++FRecebidos;
        return true;
    }

private:
    std::thread FPostador;
    std::atomic<bool> FParar{false};
    double FPior = 0;
    int FRecebidos = 0;
};

// Entries of an archive, by `unzip -Z1`; -1 when it cannot be listed.
int Entradas(const QString &AArquivo)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), AArquivo});
    if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0)
        return -1;
    // -Z1 prints one entry name per line, so the newline count is the number of entries.
    return static_cast<int>(unzip.readAllStandardOutput().count('\n'));
}

double ZipMs(const QString &APastaXml, const QString &AArquivo)
{
    // The old archive is removed first, so zip builds a new one instead of updating the existing
    // one; the time includes starting the process.
    QFile::remove(AArquivo);
    QProcess zip;
    zip.setWorkingDirectory(APastaXml);
    QElapsedTimer relogio;
    relogio.start();
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), AArquivo, QStringLiteral(".")});
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
        throw std::runtime_error("zip failed (is it installed?)");
    return relogio.nsecsElapsed() / 1e6;
}

// One SELECT of every content of the period through the same driver, read whole.
double SelectTudoMs(const TLigacao &ALigacao)
{
    // Connecting stays outside the timer, so only the statement and its rows are timed; an empty
    // result throws.
    const std::shared_ptr<IOPXConnection> odbc = ALigacao.Conectar();
    QElapsedTimer relogio;
    relogio.start();
    const std::unique_ptr<TOPXDataSet> conteudos =
        NewQuery(odbc)
            ->SQL(QStringLiteral("select chaveEletronica, xmlContent64 from nfce_notaeletronica_content where idEmpresa = :idEmpresa"))
            ->AddParam(QStringLiteral("idEmpresa"), kEmpresa)
            ->OpenDataSet();
    const double ms = relogio.nsecsElapsed() / 1e6;
    if (conteudos->IsEmpty())
        throw std::runtime_error("no content read");
    return ms;
}

// Per-click times with zip and SELECT times taken in the same round, times of the service without
// the window, the two read timings, the probe's worst wait and its handled count, memo lines,
// archive entries, the unzip test and the texts of error dialogs.
struct TResultadoJanela
{
    QList<double> Cliques;
    QList<double> Zips;
    QList<double> Selects;
    QList<double> SemJanela;
    double LeiturasMs = 0;
    double LeiturasUmaAUmaMs = 0;
    double PiorEsperaMs = 0;
    int EventosAtendidos = 0;
    int LinhasNoMemo = 0;
    int EntradasNoArquivo = 0;
    const char *Teste = "not run";
    QStringList Falhas;
};

TResultadoJanela MedirJanela(const TLigacao &ALigacao, const QString &APastaXml, const QString &APasta, int ARepeticoes)
{
    TResultadoJanela resultado;
    TProgramFolder programa;
    // The program folder gets an empty settings object before the controller is created.
    programa.WriteSettings("{}");
    auto controller = TNFCeUtilController::New();
    // The controller's connection is built from the chosen link, so the window reads through that
    // driver.
    controller->Components()->Connection(TNFCeUtilComponentsConnection::New(ALigacao.Conectar));
    {
        // The window lives only in this block and is destroyed before the result is returned.
        TNFCeUtilViewMain janela(controller);
        TNFCeUtilViewMain::TDialogos dialogos;
        // The folder dialog always answers APasta, messages are dropped, error texts are kept in
        // Falhas and every confirmation is answered no.
        dialogos.EscolherPasta = [&APasta](QWidget *, const QString &) { return APasta; };
        dialogos.Mensagem = [](QWidget *, const QString &) {};
        dialogos.Erro = [&resultado](QWidget *, const QString &ATexto) { resultado.Falhas << ATexto; };
        dialogos.Confirmar = [](QWidget *, const QString &) { return false; };
        janela.Dialogos(dialogos);
        // January 2024, the month that every generated note falls in.
        janela.Controles().EdtDataInicio->setDate(QDate(2024, 1, 1));
        janela.Controles().EdtDataFim->setDate(QDate(2024, 1, 31));
        janela.show();
        // Lets the window show and lay out before the first click is timed.
        QCoreApplication::processEvents();
        // The archive the click is expected to write for this period; if it is missing, Entradas
        // gives -1 and the run counts as failed.
        const QString arquivo = QDir(APasta).filePath(QStringLiteral("20240101_a_20240131.zip"));
        TSonda sonda;
        QElapsedTimer relogio;
        for (int r = 0; r < ARepeticoes; ++r) {
            QFile::remove(arquivo);
            // The probe runs only during the click, so its worst wait reflects only the download.
            sonda.Iniciar();
            relogio.restart();
            janela.BtnBaixarXmlClick();
            resultado.Cliques << relogio.nsecsElapsed() / 1e6;
            sonda.Parar();
            resultado.PiorEsperaMs = std::max(resultado.PiorEsperaMs, sonda.PiorMs());
            resultado.EventosAtendidos += sonda.Recebidos();
            resultado.Zips << ZipMs(APastaXml, QDir(APasta).filePath(QStringLiteral("zip.zip")));
            resultado.Selects << SelectTudoMs(ALigacao);
            // Runs whatever the window left queued, before the next click is timed.
            QCoreApplication::processEvents();
        }
        // Line blocks in the memo after every click, not only the last one.
        resultado.LinhasNoMemo = janela.Controles().MemoLog->document()->blockCount();
        resultado.EntradasNoArquivo = Entradas(arquivo);
        resultado.Teste = Testar(arquivo);

        // The same download without the window: its log reaches no memo.
        const std::shared_ptr<INFCeUtilComponentsLog> log = controller->Components()->Log();
        // A handler that drops every line, so this run's log costs no widget work.
        log->OnLog([](const QString &) {});
        const auto servico = controller->Service()->DownloadXml();
        // Every run writes the same archive file as the clicks.
        servico->IdEmpresa(kEmpresa)->DataInicio(EncodeDate(2024, 1, 1))->DataFim(EncodeDate(2024, 1, 31))->FileName(arquivo);
        for (int r = 0; r < ARepeticoes; ++r) {
            relogio.restart();
            servico->Executar();
            resultado.SemJanela << relogio.nsecsElapsed() / 1e6;
        }
        // And its reads alone: read ahead in statements of 200 notes as the download reads them,
        // and one statement per note.
        const auto notas = controller->DAOFactory()->IdEmpresa(kEmpresa)->NotaEletronica();
        const TNFCeUtilModeloNotaEletronicaList lista = notas->Listar(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
        relogio.restart();
        for (qsizetype i = 0; i < lista.size(); ++i) {
            // Every 200th note asks ahead for the next 200 keys (fewer at the end), so 10 000
            // notes make 50 read-ahead calls.
            if (i % 200 == 0) {
                QStringList chaves;
                for (qsizetype j = i; j < std::min(lista.size(), i + 200); ++j)
                    chaves << lista[j].ChaveEletronica;
                notas->AnteciparXml(chaves);
            }
            notas->XmlStream(lista[i].ChaveEletronica);
        }
        resultado.LeiturasMs = relogio.nsecsElapsed() / 1e6;
        relogio.restart();
        // Without read-ahead, each XmlStream reads one note by itself.
        for (const TNFCeUtilModeloNotaEletronica &nota : lista)
            notas->XmlStream(nota.ChaveEletronica);
        resultado.LeiturasUmaAUmaMs = relogio.nsecsElapsed() / 1e6;
    }
    return resultado;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // At least one note: a non-numeric argument converts to 0 and becomes 1.
    const int totalNotas = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kNotasPadrao;
    const int cliques = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
    const QByteArray via = argc > 3 ? QByteArray(argv[3]) : QByteArray("freetds");
    if (via != "freetds" && via != "psqlodbc") {
        std::fprintf(stderr, "the third argument is freetds or psqlodbc\n");
        return 2;
    }
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    // Everything up to the database run reads from this in-memory DAO.
    auto dao = std::make_shared<TDAOEmMemoria>();
    qint64 bytesXml = 0;
    {
        // Notes are generated in number order from one seeded generator, so a given count always
        // yields the same set.
        TGerador gerador(2024);
        dao->FNotas->Notas.reserve(totalNotas);
        dao->FNotas->Xmls.reserve(totalNotas);
        for (int i = 1; i <= totalNotas; ++i) {
            TNFCeUtilModeloNotaEletronica nota;
            nota.IdEmpresa = kEmpresa;
            nota.NumeroNota = i;
            nota.Serie = QStringLiteral("1");
            nota.ChaveEletronica = QString::fromLatin1(Chave(i));
            nota.Situacao = TNFCeSituacaoNotaEletronica::snAutorizada;
            const QByteArray xml = Xml(i, gerador);
            bytesXml += xml.size();
            dao->FNotas->Xmls.insert(nota.ChaveEletronica, xml);
            dao->FNotas->Notas.append(nota);
        }
    }
    // The same notes as files, for zip.
    const QString pastaXml = pasta.filePath(QStringLiteral("xml"));
    QDir().mkpath(pastaXml);
    // One file per note, named by its key, in a folder of its own.
    for (auto it = dao->FNotas->Xmls.cbegin(); it != dao->FNotas->Xmls.cend(); ++it) {
        QFile file(pastaXml + QLatin1Char('/') + it.key() + QStringLiteral(".xml"));
        if (!file.open(QIODevice::WriteOnly) || file.write(*it) != it->size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }

    int linhas = 0;
    int linhasPrimeiraExecucao = 0;
    // Components of its own, whose log only counts lines.
    const std::shared_ptr<INFCeUtilComponents> componentes = TNFCeUtilComponents::New();
    componentes->Log()->OnLog([&linhas](const QString &) { ++linhas; });
    const QString arquivo = pasta.filePath(QStringLiteral("notas.zip"));
    const std::shared_ptr<INFCeUtilServiceDownloadXml> servico = NewDownloadXml();
    servico->Components(componentes)->DAOFactory(dao)->IdEmpresa(kEmpresa)->FileName(arquivo)->DataInicio(EncodeDate(2024, 1, 1))->DataFim(
        EncodeDate(2024, 1, 31));

    // Memory: the first run, from a high-water mark set to where the process stands now.
    const bool picoReiniciado = ReiniciarPico();
    // The growth reported is the peak after the first run minus the resident size just before it.
    const qint64 antes = Status("VmRSS");
    QElapsedTimer relogio;
    relogio.start();
    servico->Executar();
    QList<double> tempos{relogio.nsecsElapsed() / 1e6};
    const qint64 pico = Status("VmHWM");
    // Kept separately because linhas keeps counting in the later runs.
    linhasPrimeiraExecucao = linhas;
    const qint64 tamanhoZip = QFileInfo(arquivo).size();
    const char *teste = Testar(arquivo);

    QList<double> temposZip;
    const QString arquivoZip = pasta.filePath(QStringLiteral("zip.zip"));
    // The first run is already timed above, so the service runs kRepeticoes − 1 more times while
    // zip runs kRepeticoes times.
    for (int r = 0; r < kRepeticoes; ++r) {
        if (r > 0) {
            relogio.restart();
            servico->Executar();
            tempos << relogio.nsecsElapsed() / 1e6;
        }
        QFile::remove(arquivoZip);
        QProcess zip;
        zip.setWorkingDirectory(pastaXml);
        relogio.restart();
        zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), arquivoZip, QStringLiteral(".")});
        if (!zip.waitForFinished(-1) || zip.exitCode() != 0) {
            std::fprintf(stderr, "zip failed (is it installed?)\n");
            return 1;
        }
        temposZip << relogio.nsecsElapsed() / 1e6;
    }

    const double crescimento = static_cast<double>(pico - antes);
    std::printf("notes: %d, XML: %.1f MB (%.0f bytes a note), log lines of a run: %d\n", totalNotas, Mb(bytesXml),
                static_cast<double>(bytesXml) / totalNotas, linhasPrimeiraExecucao);
    std::printf("archive: %.1f MB, deflate ratio %.2fx, unzip -t: %s\n", Mb(tamanhoZip),
                static_cast<double>(bytesXml) / static_cast<double>(tamanhoZip), teste);
    if (!picoReiniciado)
        std::printf("(could not reset the high-water mark: the growth below counts from the process's start)\n");
    std::printf("peak memory growth: %.1f MB = %.3f bytes per byte of XML (goal <= 0.35)\n", Mb(pico - antes),
                crescimento / static_cast<double>(bytesXml));
    const double mediana = Mediana(tempos);
    const double medianaZip = Mediana(temposZip);
    std::printf("time, median of %d: download %.0f ms, zip -q -r %.0f ms, ratio %.2fx (goal <= 1.5)\n", kRepeticoes, mediana,
                medianaZip, mediana / medianaZip);
    // The quickest of three passes at each level.
    QStringList niveis;
    // Level 9 sets the baseline. Each level is shown as a percentage against it, with "+" added
    // only when it is not smaller, since negative values already carry "−": 120 against 100 gives
    // "+20.0%".
    const qint64 maximo = Deflate(*dao->FNotas, Z_BEST_COMPRESSION).first;
    for (const int nivel : {9, 6, 4, 1}) {
        auto [bytes, ms] = Deflate(*dao->FNotas, nivel);
        // The size comes from the first pass and the time is the least of the three passes.
        for (int passe = 1; passe < 3; ++passe)
            ms = std::min(ms, Deflate(*dao->FNotas, nivel).second);
        niveis << QStringLiteral("%1: %2 MB %3%4% in %5 ms")
                      .arg(nivel)
                      .arg(Mb(bytes), 0, 'f', 2)
                      .arg(bytes >= maximo ? QStringLiteral("+") : QString())
                      .arg(100.0 * static_cast<double>(bytes - maximo) / static_cast<double>(maximo), 0, 'f', 1)
                      .arg(ms, 0, 'f', 0);
    }
    std::printf("deflate of the notes by level (size against level 9, time): %s\n", qPrintable(niveis.join(QStringLiteral("; "))));
    std::fflush(stdout);
    // An archive that fails the unzip test fails the run; "not run" does not.
    bool falhou = std::strcmp(teste, "FAILED") == 0;

    TPontoDeVendaDatabase banco;
    // The database is declared first because the link keeps a reference to it.
    const TLigacao ligacao = via == "psqlodbc" ? LigacaoPsqlOdbc(banco) : LigacaoFreeTds(banco);
    try {
        // Probes the test servers; if they do not answer, the window part is skipped and only the
        // archive test decides the exit code.
        banco.Connect();
    } catch (const Exception &e) {
        std::printf("window run skipped: the test servers do not answer (scripts/pg-test-server start, "
                    "scripts/mssql-test-server start): %s\n",
                    qPrintable(e.Message()));
        return falhou ? 1 : 0;
    }
    try {
        PrepararBanco(banco, *dao->FNotas);
        std::printf("window reads through: %s\n", qPrintable(ligacao.Descricao));
        std::fflush(stdout);
        const TResultadoJanela janela = MedirJanela(ligacao, pastaXml, pasta.path(), cliques);
        const double clique = Mediana(janela.Cliques);
        const double zip = Mediana(janela.Zips);
        QStringList cliquesTexto;
        for (const double ms : janela.Cliques)
            cliquesTexto << QString::number(ms, 'f', 0);
        std::printf("window, %s, median of %d clicks (%s ms): \"Baixar Xml\" %.0f ms = %.2f ms a note; "
                    "zip -q -r %.0f ms, ratio %.2fx (goal <= 3); one SELECT of every content %.0f ms\n",
                    via.constData(), static_cast<int>(janela.Cliques.size()), qPrintable(cliquesTexto.join(QStringLiteral(", "))), clique,
                    clique / totalNotas, zip, clique / zip, Mediana(janela.Selects));
        std::printf("the same download without the window, median of %d: %.0f ms = %.2f ms a note\n",
                    static_cast<int>(janela.SemJanela.size()), Mediana(janela.SemJanela), Mediana(janela.SemJanela) / totalNotas);
        std::printf("its reads of the XML alone: %.0f ms = %.2f ms a note (one statement per note: %.0f ms)\n",
                    janela.LeiturasMs, janela.LeiturasMs / totalNotas, janela.LeiturasUmaAUmaMs);
        std::printf("window: worst wait of an event posted during the clicks %.0f ms (goal <= 1000), %d events handled; "
                    "memo lines %d, archive entries %d, unzip -t: %s\n",
                    janela.PiorEsperaMs, janela.EventosAtendidos, janela.LinhasNoMemo, janela.EntradasNoArquivo, janela.Teste);
        for (const QString &falha : janela.Falhas)
            std::printf("window: failure shown: %s\n", qPrintable(falha));
        // The run also fails on any error dialog, a failed archive test, or an entry count
        // different from the note count, including -1 when the archive cannot be listed.
        falhou = falhou || !janela.Falhas.isEmpty() || std::strcmp(janela.Teste, "FAILED") == 0
                 || janela.EntradasNoArquivo != totalNotas;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "window run failed: %s\n", e.what());
        falhou = true;
    }
    return falhou ? 1 : 0;
}
