/*
 * Tests the company register. It covers the routes under two roots (one for a single company and
 * its uploads, one for listings), how the base address and ids form the target, decoding of
 * company and certificate answers, the bodies of Incluir and Alterar, and base64 uploads read from
 * files in a temporary directory. Errors must surface as REST errors or file errors, and a missing
 * file, a refused login or an empty base address must stop the company request from going out. The
 * company id always comes from the argument or the model, never from the root client.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/Brasil/Carvontel.Client.Brasil.Empresa.h"
#include "platform/DateTime.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
// Root for reading, saving and uploading to one company.
const QByteArray kE = "/carvontel_brasil/v1/empresa";
// Root for the two company listings.
const QByteArray kM = "/cvmanager/v1/empresa";

// Sample company. inscricaoEstadual is padded with spaces so the trimming accessor can be checked.
const QByteArray kEmpresaJson = R"({
    "_id": "c0ffee-01", "nome": "Padaria Estrela Ltda", "nomeFantasia": "Padaria Estrela",
    "numDocumento": "12345678000199", "inscricaoEstadual": " 123.456.789 ", "regime": "rSimplesNacional",
    "endereco": {"logradouro": "Rua A", "uf": "SP", "codMunicipioIBGE": "3550308"},
    "cscHomologacao": {"id": "000001", "codigo": "HOMOLOG-CSC"},
    "cscProducao": {"id": "000002", "codigo": "PROD-CSC"}
})";

const QByteArray kCertificadoJson = R"({
    "password": "s3nh@", "dataValidade": "2025-06-30T23:59:59", "numeroSerie": "0A1B2C",
    "razaoSocial": "PADARIA ESTRELA LTDA", "cnpj": "12345678000199", "emissor": "AC Teste",
    "diasParaVencimento": 117, "vencido": false, "certificado": "MIIBASE64=="
})";

// A failed ASSERT here ends only this helper, not the calling test, because GoogleTest fatal
// assertions return from the current function.
void WriteFile(const QString &AFileName, const QByteArray &ABytes)
{
    QFile file(AFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}
} // namespace

class CarvontelClientBrasilEmpresaTest : public ResourceClientFixture
{
protected:
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        // The company register goes with the NFS-e environment, whatever the NFC-e one says.
        FClient.AmbienteNFSe(TCVAmbiente::taProducao);
        // FDir creates its directory when constructed, so isValid() tells whether the upload files
        // can be written.
        ASSERT_TRUE(FDir.isValid());
        FCertificado = FDir.filePath("empresa.pfx");
        // The length is given explicitly because the bytes contain a zero byte, which would end a
        // C string there.
        WriteFile(FCertificado, QByteArray("\x30\x82\x01\x00pfx", 7));
        FLogo = FDir.filePath("logo.png");
        WriteFile(FLogo, "\x89PNG");
    }

    TCarvontelClientBrasilEmpresa FEmpresa{&FClient};
    QTemporaryDir FDir;
    QString FCertificado;
    QString FLogo;
};

TEST_F(CarvontelClientBrasilEmpresaTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloEmpresa empresa;
    empresa._id = "c0ffee-01";
    // Listings use the manager root, while single-company calls and uploads use the register root
    // with the id taken from the argument.
    const QList<TEndpointCase> cases = {
        {"Consultar", [&] { FEmpresa.Consultar("c0ffee-01"); }, "GET", kE + "/c0ffee-01"},
        {"Alterar", [&] { FEmpresa.Alterar(empresa); }, "PUT", kE + "/c0ffee-01"},
        {"Incluir", [&] { FEmpresa.Incluir(empresa); }, "POST", kE},
        {"ListNFSe", [&] { FEmpresa.ListNFSe(); }, "GET", kM + "/brasil/nfse", {}, {},
         TFakeAnswer::Json(200, "[]")},
        {"ListAll", [&] { FEmpresa.ListAll(); }, "GET", kM, {}, {}, TFakeAnswer::Json(200, "[]")},
        {"EnviarCertificado", [&] { FEmpresa.EnviarCertificado("c0ffee-01", FCertificado, "x"); }, "POST",
         kE + "/c0ffee-01/certificadoDigital"},
        {"EnviarLogoTipo", [&] { FEmpresa.EnviarLogoTipo("c0ffee-01", FLogo); }, "POST", kE + "/c0ffee-01/logotipo"},
        {"InfoCertificado", [&] { FEmpresa.InfoCertificado("c0ffee-01"); }, "GET",
         kE + "/c0ffee-01/certificadoDigital"},
    };
    RunEndpoints(cases, "taProducao");
    // The company id of the root client plays no part.
    FClient.IdEmpresa("");
    // Repeats Consultar with the root client's company id cleared, and the same target is still
    // expected.
    RunEndpoints({cases[0]}, "taProducao");
}

// Worked cases: a base with one trailing slash or none gives the same target. A base with two
// trailing slashes keeps one extra, so the target starts with "//".
TEST_F(CarvontelClientBrasilEmpresaTest, TheAddressJoinsTheBaseWithOneSlash)
{
    const QString base = FService.BaseUrl(); // ends in "/"
    struct Case
    {
        QString baseUrl;
        QByteArray target;
    };
    const Case cases[] = {
        {base, kE + "/x"},
        {base.chopped(1), kE + "/x"},
        {base + "/", "/" + kE + "/x"},
    };
    for (const Case &item : cases) {
        FClient.BaseUrl(item.baseUrl);
        // The script must name the exact target the case expects, or the request would find no
        // answer.
        FService.Script("GET", item.target, TFakeAnswer::Json(200, "{}"));
        FEmpresa.Consultar("x");
        EXPECT_EQ(LastSent().Target, item.target) << item.baseUrl.toStdString();
    }
}

TEST_F(CarvontelClientBrasilEmpresaTest, IdsArePercentEncodedInTheAddress)
{
    struct Case
    {
        QString id;
        QByteArray target;
    };
    // Reserved characters are encoded, and ".." becomes "%2E%2E" so it cannot act as a parent path
    // segment. Non-ASCII text is sent as UTF-8 bytes, and letters, digits, "-", "_", "." and "~"
    // pass through unchanged.
    const Case cases[] = {
        {"a/b c?d#e", kE + "/a%2Fb%20c%3Fd%23e"},
        {"..", kE + "/%2E%2E"},
        {"ção", kE + "/%C3%A7%C3%A3o"},
        {"9f8e-7D_6.c~", kE + "/9f8e-7D_6.c~"},
    };
    for (const Case &item : cases) {
        FService.Script("GET", item.target + "/certificadoDigital", TFakeAnswer::Json(200, "{}"));
        FEmpresa.InfoCertificado(item.id);
        EXPECT_EQ(LastSent().Target, item.target + "/certificadoDigital") << item.id.toStdString();
    }
    // An empty id leaves the bare "/".
    TCarvontelModeloEmpresa semId;
    FService.Script("PUT", kE + "/", TFakeAnswer::Json(200, "{}"));
    // Alterar takes the id from the model, so a default model hits the bare root followed by a
    // slash.
    FEmpresa.Alterar(semId);
    EXPECT_EQ(LastSent().Target, kE + "/");
}

TEST_F(CarvontelClientBrasilEmpresaTest, ConsultarReadsTheCompany)
{
    FService.Script("GET", kE + "/c0ffee-01", TFakeAnswer::Json(200, kEmpresaJson));
    const TCarvontelModeloEmpresa empresa = FEmpresa.Consultar("c0ffee-01");
    EXPECT_EQ(empresa._id, "c0ffee-01");
    EXPECT_EQ(empresa.nome, "Padaria Estrela Ltda");
    // The accessor trims the stored value, so the padded answer reads back without its spaces.
    EXPECT_EQ(empresa.inscricaoEstadual(), "123.456.789");
    EXPECT_EQ(empresa.regime, TCVRegime::rSimplesNacional);
    EXPECT_EQ(empresa.endereco.uf, "SP");
    EXPECT_EQ(empresa.cscHomologacao.id, "000001");
    EXPECT_EQ(empresa.cscHomologacao.codigo, "HOMOLOG-CSC");
    EXPECT_EQ(empresa.cscProducao.id, "000002");
    EXPECT_EQ(empresa.cscProducao.codigo, "PROD-CSC");
}

TEST_F(CarvontelClientBrasilEmpresaTest, InfoCertificadoReadsTheCertificate)
{
    FService.Script("GET", kE + "/c0ffee-01/certificadoDigital", TFakeAnswer::Json(200, kCertificadoJson));
    const TCarvontelModeloInfoCertificado info = FEmpresa.InfoCertificado("c0ffee-01");
    EXPECT_EQ(info.certificado, "MIIBASE64==");
    EXPECT_EQ(info.password, "s3nh@");
    // The date-time text is decoded into a TDateTime that includes the seconds.
    EXPECT_EQ(info.dataValidade, EncodeDateTime(2025, 6, 30, 23, 59, 59, 0));
    EXPECT_EQ(info.cnpj, "12345678000199");
    EXPECT_EQ(info.diasParaVencimento, 117);
    EXPECT_FALSE(info.vencido);
}

TEST_F(CarvontelClientBrasilEmpresaTest, IncluirSendsEveryMemberAndTakesTheNewId)
{
    // Two answers for two POSTs: the first carries a new "_id", the second has none.
    FService.Script("POST", kE, QList<TFakeAnswer>{TFakeAnswer::Json(201, R"({"_id":"novo-42","nome":"x"})"),
                                                   TFakeAnswer::Json(201, R"({"nome":"x"})")});
    TCarvontelModeloEmpresa empresa;
    empresa.nome = "Mercado Sol";
    empresa.endereco.uf = "RJ";
    FEmpresa.Incluir(empresa);
    // Incluir writes the id from the answer back into the model it was given.
    EXPECT_EQ(empresa._id, "novo-42");

    const QJsonObject body = LastSent().Json();
    EXPECT_EQ(body.value("nome").toString(), "Mercado Sol");
    // Every member is sent even when empty or defaulted: the empty id, the empty cnae, the logo
    // field and the default regime name.
    EXPECT_EQ(body.value("_id").toString(), "");
    EXPECT_EQ(body.value("cnae").toString(), "");
    EXPECT_TRUE(body.contains("logotipo"));
    EXPECT_EQ(body.value("regime").toString(), "rRegimeNormal");
    EXPECT_EQ(body.value("endereco").toObject().value("uf").toString(), "RJ");
    EXPECT_TRUE(body.value("cscProducao").isObject());

    // An answer without "_id" leaves the id as it was.
    FEmpresa.Incluir(empresa);
    EXPECT_EQ(empresa._id, "novo-42");
}

TEST_F(CarvontelClientBrasilEmpresaTest, AlterarSendsTheCompany)
{
    FService.Script("PUT", kE + "/c0ffee-01", TFakeAnswer::Json(200, "{}"));
    TCarvontelModeloEmpresa empresa;
    empresa._id = "c0ffee-01";
    empresa.cnae = "1091-1/02";
    FEmpresa.Alterar(empresa);
    const QJsonObject body = LastSent().Json();
    EXPECT_EQ(body.value("_id").toString(), "c0ffee-01");
    EXPECT_EQ(body.value("cnae").toString(), "1091-1/02");
}

TEST_F(CarvontelClientBrasilEmpresaTest, UploadsCarryTheFilesInBase64)
{
    FService.Script("POST", kE + "/c0ffee-01/certificadoDigital", TFakeAnswer::Json(200, "{}"));
    FService.Script("POST", kE + "/c0ffee-01/logotipo", TFakeAnswer::Json(200, "{}"));

    FEmpresa.EnviarCertificado("c0ffee-01", FCertificado, "s3nh@\"x");
    const QJsonObject certificado = LastSent().Json();
    // The upload body has exactly three keys. Comparing keys() also rules out any extra member.
    EXPECT_EQ(certificado.keys(), QStringList({"certificado", "fileName", "password"}));
    // fileName carries the full path that was passed in, not just the file's base name.
    EXPECT_EQ(certificado.value("fileName").toString(), FCertificado);
    // A quote inside the password round-trips through JSON escaping.
    EXPECT_EQ(certificado.value("password").toString(), "s3nh@\"x");
    // The certificate member is the base64 text of the seven bytes written in SetUp.
    EXPECT_EQ(certificado.value("certificado").toString(), "MIIBAHBmeA==");

    FEmpresa.EnviarLogoTipo("c0ffee-01", FLogo);
    const QJsonObject logo = LastSent().Json();
    EXPECT_EQ(logo.keys(), QStringList({"content", "fileName"}));
    EXPECT_EQ(logo.value("fileName").toString(), FLogo);
    // The logo content is likewise the base64 of the file's bytes.
    EXPECT_EQ(logo.value("content").toString(), "iVBORw==");
}

TEST_F(CarvontelClientBrasilEmpresaTest, AMissingFileSendsNothing)
{
    const QString missing = FDir.filePath("nada.pfx");
    // The file is checked before anything is sent. The exception message names the missing path.
    EXPECT_EQ(MessageOf<EFileNotFoundException>([&] { FEmpresa.EnviarCertificado("c0ffee-01", missing, "x"); }),
              QStringLiteral("Arquivo %1 não encontrado.").arg(missing));
    EXPECT_THROW(FEmpresa.EnviarLogoTipo("c0ffee-01", FDir.filePath("nada.png")), EFileNotFoundException);
    // Neither upload reached the service, not even a login.
    EXPECT_TRUE(FService.Requests().isEmpty());
}

TEST_F(CarvontelClientBrasilEmpresaTest, ListsReadEveryCompany)
{
    // The list answer holds the full sample plus a company with only an id. Fields missing from
    // that second entry stay at their defaults.
    FService.Script("GET", kM, TFakeAnswer::Json(200, "[" + kEmpresaJson + R"(, {"_id":"c0ffee-02"}])"));
    FService.Script("GET", kM + "/brasil/nfse", TFakeAnswer::Json(200, "[]"));
    const QList<TCarvontelModeloEmpresa> todas = FEmpresa.ListAll();
    ASSERT_EQ(todas.size(), 2);
    EXPECT_EQ(todas[0].cscProducao.codigo, "PROD-CSC");
    EXPECT_EQ(todas[1]._id, "c0ffee-02");
    // An empty array gives an empty list, not an error.
    EXPECT_TRUE(FEmpresa.ListNFSe().isEmpty());
}

TEST_F(CarvontelClientBrasilEmpresaTest, ErrorAnswersAndAFailedLoginRaiseRestErrors)
{
    FService.Script("GET", kE + "/c0ffee-01",
                    TFakeAnswer::Json(404, R"({"message":"Not Found","messageInfo":"Empresa não encontrada"})"));
    FService.Script("GET", kE + "/c0ffee-01/certificadoDigital",
                    TFakeAnswer::Json(400, R"({"message":"Certificado não cadastrado"})"));
    // When both fields are present, "messageInfo" wins over "message", and the status code is kept
    // on the exception.
    try {
        FEmpresa.Consultar("c0ffee-01");
        ADD_FAILURE() << "no exception";
    } catch (const EKTRestException &error) {
        EXPECT_EQ(error.StatusCode(), 404);
        EXPECT_EQ(error.Message(), "Empresa não encontrada");
    }
    // With only "message" in the answer, that text becomes the exception message.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FEmpresa.InfoCertificado("c0ffee-01"); }),
              "Certificado não cadastrado");

    // A refused login is a REST error too, and nothing else goes out.
    TCarvontelClientAuth::ResetSharedToken();
    // Resetting the shared token forces a new login, and the fake answers that login with 401.
    FService.Script("POST", TFakeCarvontelService::AuthPath, TFakeAnswer::Json(401, R"({"message":"Acesso negado"})"));
    FService.ClearRequests();
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FEmpresa.Consultar("c0ffee-01"); }), "Acesso negado");
    // After the refused login, no company request followed.
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(CarvontelClientBrasilEmpresaTest, NoBaseAddressSendsNothing)
{
    // With no base address, Consultar and ListAll raise kSemBaseUrl before building any request.
    FClient.BaseUrl("");
    EXPECT_EQ(MessageOf<Exception>([&] { FEmpresa.Consultar("c0ffee-01"); }), kSemBaseUrl);
    EXPECT_EQ(MessageOf<Exception>([&] { FEmpresa.ListAll(); }), kSemBaseUrl);
    EXPECT_TRUE(FService.Requests().isEmpty());
}
