/*
 * Checks the Brasil system-user client against the fake service. It checks which method and route
 * each operation uses, and that saving posts every member of the user. A save refused with 404 on
 * the Brasil route is posted again, with the same body, to the manager route; any other answer
 * ends the call. SetUp fills one user, and each test scripts answers and then reads back what was
 * sent.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/Brasil/Carvontel.Client.Brasil.UsuarioSistema.h"

namespace
{
// Saves try this company route first; the manager route below, with the same company and path
// tail, is only reached after a 404 here.
const QByteArray kRotaBrasil = "/carvontel_brasil/v1/empresa/" + kEmpresa + "/usuarioSistema";
const QByteArray kRotaManager = "/cvmanager/v1/empresa/" + kEmpresa + "/usuarioSistema";
// The company list route holds no company id, which is why it still works with an empty one.
const QByteArray kEmpresasCliente = "/carvontel_brasil/v1/usuarioSistema/empresaCliente";
} // namespace

class CarvontelClientBrasilUsuarioSistemaTest : public ResourceClientFixture
{
protected:
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        FUsuario.email = "caixa@padaria.com.br";
        FUsuario.senha = "s3nh@";
        FUsuario.nome = "Caixa 1";
        // A fractional value, so the body check can tell that idUsuarioCM travels as a JSON number
        // without rounding.
        FUsuario.idUsuarioCM = 12.5;
    }

    TCarvontelClientBrasilUsuarioSistema FCliente{&FClient};
    TCarvontelModeloUsuarioSistema FUsuario;
};

TEST_F(CarvontelClientBrasilUsuarioSistemaTest, EachOperationSendsItsRequest)
{
    FClient.AmbienteNFSe(TCVAmbiente::taProducao);
    RunEndpoints({{"Gravar", [&] { FCliente.Gravar(FUsuario); }, "POST", kRotaBrasil, {}, {},
                   TFakeAnswer::Json(201, "{}")},
                  {"ListarEmpresas", [&] { FCliente.ListarEmpresas(); }, "GET", kEmpresasCliente, {}, {},
                   TFakeAnswer::Json(200, "[]")}},
                 "taProducao");
    const QJsonObject body = LastSent().Json();
    EXPECT_TRUE(body.isEmpty()); // the list goes without a body
}

TEST_F(CarvontelClientBrasilUsuarioSistemaTest, GravarSendsEveryMember)
{
    FService.Script("POST", kRotaBrasil, TFakeAnswer::Json(201, "{}"));
    // The emptied member must still appear as a key, so an empty value does not drop a field from
    // the saved body.
    FUsuario.numeroDocumento.clear();
    FCliente.Gravar(FUsuario);
    const QJsonObject body = LastSent().Json();
    EXPECT_EQ(body.value("email").toString(), "caixa@padaria.com.br");
    EXPECT_EQ(body.value("senha").toString(), "s3nh@");
    EXPECT_EQ(body.value("nome").toString(), "Caixa 1");
    EXPECT_TRUE(body.contains("numeroDocumento"));
    EXPECT_EQ(body.value("idUsuarioCM").toDouble(), 12.5);
}

TEST_F(CarvontelClientBrasilUsuarioSistemaTest, GravarFallsBackToTheOlderServiceOnlyOn404)
{
    struct Case
    {
        const char *name;
        TFakeAnswer first;
        TFakeAnswer second;
        QByteArrayList targets;
        QString error; // empty: no exception
    };
    const TFakeAnswer nao404 = TFakeAnswer::Json(404, R"({"message":"Rota inexistente"})");
    // Each case scripts both routes: targets shows whether the manager route was reached, and
    // error is the text of the exception Gravar raised, empty when it returned.
    const Case cases[] = {
        {"first route answers", TFakeAnswer::Json(201, "{}"), nao404, {kRotaBrasil}, ""},
        {"404 then 201", nao404, TFakeAnswer::Json(201, "{}"), {kRotaBrasil, kRotaManager}, ""},
        {"404 twice", nao404, TFakeAnswer::Json(404, R"({"message":"Usuário sem empresa"})"),
         {kRotaBrasil, kRotaManager}, "Usuário sem empresa"},
        {"500 at once", TFakeAnswer::Json(500, R"({"message":"Erro interno"})"), TFakeAnswer::Json(201, "{}"),
         {kRotaBrasil}, "Erro interno"},
        {"400 at once", TFakeAnswer::Json(400, R"({"message":"E-mail inválido"})"), TFakeAnswer::Json(201, "{}"),
         {kRotaBrasil}, "E-mail inválido"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        FService.Script("POST", kRotaBrasil, item.first);
        FService.Script("POST", kRotaManager, item.second);
        // Clearing per case keeps Sent to this case's posts, so a fallback shows as exactly two
        // targets in order.
        FService.ClearRequests();
        QString error;
        try {
            FCliente.Gravar(FUsuario);
        } catch (const EKTRestException &e) {
            error = e.Message();
        }
        // In "404 twice" the text comes from the manager route's answer, so the fallback's refusal
        // is what the caller sees.
        EXPECT_EQ(error, item.error);
        QByteArrayList targets;
        for (const TFakeRequest &request : Sent()) {
            targets << request.Target;
            // The first post and the fallback post carry the same user body.
            EXPECT_EQ(request.Json().value("email").toString(), "caixa@padaria.com.br");
        }
        EXPECT_EQ(targets, item.targets);
    }
}

TEST_F(CarvontelClientBrasilUsuarioSistemaTest, AFirst404ReachesTheErrorEventBeforeTheRetry)
{
    RecordEvents();
    FService.Script("POST", kRotaBrasil, TFakeAnswer::Json(404, R"({"message":"Rota inexistente"})"));
    FService.Script("POST", kRotaManager, TFakeAnswer::Json(201, "{}"));
    FCliente.Gravar(FUsuario);
    // The Brasil route's refusal reaches the error event even though Gravar then returns normally.
    EXPECT_TRUE(FEvents.contains("error: Rota inexistente"));
}

TEST_F(CarvontelClientBrasilUsuarioSistemaTest, ListarEmpresasReadsTheCompanies)
{
    FService.Script("GET", kEmpresasCliente,
                    TFakeAnswer::Json(200, R"([{"_id":"a","nome":"A"},{"_id":"b","endereco":{"uf":"MG"}}])"));
    const QList<TCarvontelModeloEmpresa> empresas = FCliente.ListarEmpresas();
    ASSERT_EQ(empresas.size(), 2);
    EXPECT_EQ(empresas[0].nome, "A");
    EXPECT_EQ(empresas[1].endereco.uf, "MG");
    // The list needs no company id.
    FClient.IdEmpresa("");
    EXPECT_EQ(FCliente.ListarEmpresas().size(), 2);
}

TEST_F(CarvontelClientBrasilUsuarioSistemaTest, GravarWithoutACompanySendsNothing)
{
    FClient.IdEmpresa("");
    // A missing company raises kSemEmpresa before any login or post goes out.
    EXPECT_EQ(MessageOf<Exception>([&] { FCliente.Gravar(FUsuario); }), kSemEmpresa);
    EXPECT_TRUE(FService.Requests().isEmpty());
}
