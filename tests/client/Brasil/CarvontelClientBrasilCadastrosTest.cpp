/*
 * Checks that the Brasil family hands out one cached client per register, and that each register
 * sends the right method and target to the fake service. Most route checks go through RunEndpoints
 * with TEndpointCase rows, and answers scripted on FService are decoded back into models. Fiscal
 * rules are addressed either by an NCM query or by id, and their input checks must fire before
 * anything is sent. A cleared company id also stops the company-scoped registers before any
 * request.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/Brasil/Carvontel.Client.Brasil.Conta.h"
#include "client/Brasil/Carvontel.Client.Brasil.ContaLog.h"
#include "client/Brasil/Carvontel.Client.Brasil.Empresa.h"
#include "client/Brasil/Carvontel.Client.Brasil.Imposto.h"
#include "client/Brasil/Carvontel.Client.Brasil.Item.h"
#include "client/Brasil/Carvontel.Client.Brasil.ProdutoParametros.h"
#include "client/Brasil/Carvontel.Client.Brasil.RegraFiscal.h"
#include "client/Brasil/Carvontel.Client.Brasil.TipoDebCred.h"
#include "client/Brasil/Carvontel.Client.Brasil.UsuarioSistema.h"
#include "client/Brasil/Carvontel.Client.Brasil.h"

namespace
{
// Company-scoped root shared by every register path in this file. kEmpresa comes from the fixture,
// so every expected target follows the client's company id.
const QByteArray kR = "/carvontel_brasil/v1/empresa/" + kEmpresa;
const QByteArray kRegras = kR + "/regraFiscal";
// Both messages are compared by exact equality against what the fiscal rule client raises, so any
// change in wording fails the checks below.
const QString kSemNCM = QStringLiteral("NCM vazio ou não informado.");
const QString kSemId = QStringLiteral("O Id da regra deve ser informado.");
} // namespace

class CarvontelClientBrasilCadastrosTest : public ResourceClientFixture
{
protected:
    // The base fixture runs first so FClient and FService exist. The production NFS-e environment
    // set here is the "taProducao" that RunEndpoints is told to expect.
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        FClient.AmbienteNFSe(TCVAmbiente::taProducao);
    }

    // Read through the client on every call, so the lambdas below always use the family owned by
    // FClient.
    TCarvontelClientBrasil &Brasil() { return FClient.Brasil(); }
};

// Comparing addresses rather than values proves each accessor returns the same object on repeated
// calls instead of building a new one.
TEST_F(CarvontelClientBrasilCadastrosTest, TheFamilyMakesEachClientOnce)
{
    TCarvontelClientBrasil &brasil = FClient.Brasil();
    EXPECT_EQ(&brasil, &FClient.Brasil());
    EXPECT_EQ(&brasil.Conta(), &brasil.Conta());
    EXPECT_EQ(&brasil.ContaLog(), &brasil.ContaLog());
    EXPECT_EQ(&brasil.Empresa(), &brasil.Empresa());
    EXPECT_EQ(&brasil.Imposto(), &brasil.Imposto());
    EXPECT_EQ(&brasil.Item(), &brasil.Item());
    EXPECT_EQ(&brasil.ProdutoParametros(), &brasil.ProdutoParametros());
    EXPECT_EQ(&brasil.RegraFiscal(), &brasil.RegraFiscal());
    EXPECT_EQ(&brasil.TipoDebCred(), &brasil.TipoDebCred());
    EXPECT_EQ(&brasil.UsuarioSistema(), &brasil.UsuarioSistema());
}

// The three registers of one shape, with the resource word of each.
TEST_F(CarvontelClientBrasilCadastrosTest, RegistersSendTheirRequests)
{
    TCarvontelModeloImposto imposto;
    imposto._id = "i1";
    TCarvontelModeloItem item;
    item._id = "p1";
    TCarvontelModeloTipoDebCred tipo;
    tipo._id = "t1";
    // List calls parse an array, so their cases carry this empty-array answer as the last member.
    // The two empty braces before it stand for headers to expect and headers that must be absent,
    // both unused here.
    const TFakeAnswer lista = TFakeAnswer::Json(200, "[]");
    // The last two rows cover edge ids. An empty id leaves a trailing "/" on the target. "a/b c"
    // becomes "a%2Fb%20c", so the slash cannot split the id into two path segments.
    const QList<TEndpointCase> cases = {
        {"Imposto.Incluir", [&] { Brasil().Imposto().Incluir(imposto); }, "POST", kR + "/imposto"},
        {"Imposto.Alterar", [&] { Brasil().Imposto().Alterar(imposto); }, "PUT", kR + "/imposto/i1"},
        {"Imposto.Excluir", [&] { Brasil().Imposto().Excluir("i1"); }, "DELETE", kR + "/imposto/i1"},
        {"Imposto.Buscar", [&] { Brasil().Imposto().Buscar("i1"); }, "GET", kR + "/imposto/i1"},
        {"Imposto.Listar", [&] { Brasil().Imposto().Listar(); }, "GET", kR + "/imposto", {}, {}, lista},
        {"Item.Incluir", [&] { Brasil().Item().Incluir(item); }, "POST", kR + "/item"},
        {"Item.Alterar", [&] { Brasil().Item().Alterar(item); }, "PUT", kR + "/item/p1"},
        {"Item.Excluir", [&] { Brasil().Item().Excluir("p1"); }, "DELETE", kR + "/item/p1"},
        {"Item.Buscar", [&] { Brasil().Item().Buscar("p1"); }, "GET", kR + "/item/p1"},
        {"Item.Listar", [&] { Brasil().Item().Listar(); }, "GET", kR + "/item", {}, {}, lista},
        {"TipoDebCred.Incluir", [&] { Brasil().TipoDebCred().Incluir(tipo); }, "POST", kR + "/tipoDebCred"},
        {"TipoDebCred.Alterar", [&] { Brasil().TipoDebCred().Alterar(tipo); }, "PUT", kR + "/tipoDebCred/t1"},
        {"TipoDebCred.Excluir", [&] { Brasil().TipoDebCred().Excluir("t1"); }, "DELETE", kR + "/tipoDebCred/t1"},
        {"TipoDebCred.Buscar", [&] { Brasil().TipoDebCred().Buscar("t1"); }, "GET", kR + "/tipoDebCred/t1"},
        {"TipoDebCred.Listar", [&] { Brasil().TipoDebCred().Listar(); }, "GET", kR + "/tipoDebCred", {}, {}, lista},
        {"ProdutoParametros.Buscar", [&] { Brasil().ProdutoParametros().Buscar(); }, "GET", kR + "/produtoParametros"},
        {"Imposto sem id", [&] { Brasil().Imposto().Alterar(TCarvontelModeloImposto()); }, "PUT", kR + "/imposto/"},
        {"Item id estranho", [&] { Brasil().Item().Excluir("a/b c"); }, "DELETE", kR + "/item/a%2Fb%20c"},
    };
    // Runs every row against the fake service and checks method, target and headers, with the
    // environment name given in SetUp.
    RunEndpoints(cases, "taProducao");
}

TEST_F(CarvontelClientBrasilCadastrosTest, RegistersSendAndReadTheirModels)
{
    // Scripts are keyed by method and path. A 201 with an empty object is enough for Incluir to
    // succeed.
    FService.Script("POST", kR + "/imposto", TFakeAnswer::Json(201, "{}"));
    FService.Script("GET", kR + "/imposto/i1", TFakeAnswer::Json(200, R"({"_id":"i1","nome":"ISS","tipoImposto":"tiIss"})"));
    FService.Script("GET", kR + "/tipoDebCred",
                    TFakeAnswer::Json(200, R"([{"_id":"t1","impostos":[{"_idImposto":"i1","aliquota":5}]}])"));
    FService.Script("GET", kR + "/produtoParametros",
                    TFakeAnswer::Json(200, R"({"timeout":30,"tipoEnvioNFCe":"teAssincrono"})"));

    TCarvontelModeloImposto novo;
    novo.nome = "PIS";
    novo.tipoImposto = TCVTipoImposto::tiPis;
    Brasil().Imposto().Incluir(novo);
    // LastSent() is the last request the fake service received, here the POST made by Incluir.
    const QJsonObject body = LastSent().Json();
    EXPECT_EQ(body.value("nome").toString(), "PIS");
    EXPECT_EQ(body.value("tipoImposto").toString(), "tiPis");
    EXPECT_TRUE(body.contains("_id")); // every member

    // Enum members travel as their names, so "tiIss" is read back as TCVTipoImposto::tiIss.
    const TCarvontelModeloImposto iss = Brasil().Imposto().Buscar("i1");
    EXPECT_EQ(iss.nome, "ISS");
    EXPECT_EQ(iss.tipoImposto, TCVTipoImposto::tiIss);
    // Nested arrays are decoded too. Each tipo carries its own impostos list, read from the inner
    // objects.
    const QList<TCarvontelModeloTipoDebCred> tipos = Brasil().TipoDebCred().Listar();
    ASSERT_EQ(tipos.size(), 1);
    ASSERT_EQ(tipos[0].impostos.size(), 1);
    EXPECT_EQ(tipos[0].impostos[0]._idImposto, "i1");
    // A bare object answer gives one model. The number 30 fills timeout and the enum name fills
    // tipoEnvioNFCe.
    const TCarvontelModeloProdutoParametros parametros = Brasil().ProdutoParametros().Buscar();
    EXPECT_EQ(parametros.timeout, 30);
    EXPECT_EQ(parametros.tipoEnvioNFCe, TCVTipoEnvio::teAssincrono);
}

TEST_F(CarvontelClientBrasilCadastrosTest, FiscalRulesAreAddressedByNcmOrId)
{
    TCarvontelModeloRegraFiscal regra;
    regra.ncm = "22030000";
    regra.cest = "0302100";
    const TFakeAnswer lista = TFakeAnswer::Json(200, "[]");
    // Query keys come after "?", are joined with "/" and are each percent-encoded. Empty or blank
    // cest and nbs values are dropped, but a padded ncm is kept as given, so (" 2203 ","03","b")
    // becomes "ncm=%202203%20/cest=03/nbs=b". Listar and ListarRegraPorNCM add
    // "page=1&pageSize=1000" with "&".
    const QList<TEndpointCase> cases = {
        {"Incluir", [&] { Brasil().RegraFiscal().Incluir(regra); }, "POST", kRegras},
        {"Alterar", [&] { Brasil().RegraFiscal().Alterar(regra); }, "PUT", kRegras + "?ncm=22030000/cest=0302100"},
        {"Excluir", [&] { Brasil().RegraFiscal().Excluir("22030000", "", "1.0101"); }, "DELETE",
         kRegras + "?ncm=22030000/nbs=1.0101"},
        {"Buscar", [&] { Brasil().RegraFiscal().Buscar("22030000", " ", "b"); }, "GET",
         kRegras + "?ncm=22030000/nbs=b"},
        {"Buscar completo", [&] { Brasil().RegraFiscal().Buscar(" 2203 ", "03", "b"); }, "GET",
         kRegras + "?ncm=%202203%20/cest=03/nbs=b"},
        {"Buscar estranho", [&] { Brasil().RegraFiscal().Buscar("1&x=2", "a/b", "#"); }, "GET",
         kRegras + "?ncm=1%26x%3D2/cest=a%2Fb/nbs=%23"},
        {"ExcluirPorId", [&] { Brasil().RegraFiscal().ExcluirPorId("r1"); }, "DELETE", kRegras + "/r1"},
        {"BuscarPorId", [&] { Brasil().RegraFiscal().BuscarPorId("r1"); }, "GET", kRegras + "/r1"},
        {"BuscarPorId branco", [&] { Brasil().RegraFiscal().BuscarPorId(" "); }, "GET", kRegras + "/%20"},
        {"Listar", [&] { Brasil().RegraFiscal().Listar(); }, "GET", kRegras + "?page=1&pageSize=1000", {}, {}, lista},
        {"ListarRegraPorNCM", [&] { Brasil().RegraFiscal().ListarRegraPorNCM("22030000", "", ""); }, "GET",
         kRegras + "?ncm=22030000&page=1&pageSize=1000", {}, {}, lista},
    };
    // Same runner and environment as the register cases.
    RunEndpoints(cases, "taProducao");
}

// The NCM check trims first, so a blank NCM is refused. The id check only tests for emptiness,
// which is why BuscarPorId(" ") above reached the service as "%20".
TEST_F(CarvontelClientBrasilCadastrosTest, FiscalRuleChecksComeBeforeAnyRequest)
{
    TCarvontelModeloRegraFiscal semNCM;
    // A space and a tab together count as no NCM once trimmed.
    semNCM.ncm = " \t";
    TCarvontelClientBrasilRegraFiscal &regras = Brasil().RegraFiscal();
    EXPECT_EQ(MessageOf<Exception>([&] { regras.Buscar("  ", "1", "2"); }), kSemNCM);
    EXPECT_EQ(MessageOf<Exception>([&] { regras.Excluir("", "", ""); }), kSemNCM);
    EXPECT_EQ(MessageOf<Exception>([&] { regras.Alterar(semNCM); }), kSemNCM);
    EXPECT_EQ(MessageOf<Exception>([&] { regras.ListarRegraPorNCM("", "1", ""); }), kSemNCM);
    EXPECT_EQ(MessageOf<Exception>([&] { regras.BuscarPorId(""); }), kSemId);
    EXPECT_EQ(MessageOf<Exception>([&] { regras.ExcluirPorId(""); }), kSemId);
    // Every check fired before any traffic, not even a login request.
    EXPECT_TRUE(FService.Requests().isEmpty());
}

TEST_F(CarvontelClientBrasilCadastrosTest, FiscalRuleAnswersBecomeRules)
{
    // Scripts match the path without its query, so both the Buscar query and the bare Listar hit
    // this entry. Its two answers are used in order: the object first, then the two-item array.
    FService.Script("GET", kRegras, QList<TFakeAnswer>{
                                        TFakeAnswer::Json(200, R"({"_id":"r1","ncm":"22030000","cfop":"5102",
                                            "creditosPresumidos":[{"codigo":"C1","percentual":1.5}]})"),
                                        TFakeAnswer::Json(200, R"([{"_id":"r1"},{"_id":"r2"}])")});
    const TCarvontelModeloRegraFiscal regra = Brasil().RegraFiscal().Buscar("22030000", "", "");
    EXPECT_EQ(regra.cfop, "5102");
    ASSERT_EQ(regra.creditosPresumidos.size(), 1);
    // percentual is read as the double 1.5 from the nested creditosPresumidos array.
    EXPECT_EQ(regra.creditosPresumidos[0].percentual, 1.5);
    EXPECT_EQ(Brasil().RegraFiscal().Listar().size(), 2);
}

TEST_F(CarvontelClientBrasilCadastrosTest, ErrorsReachTheCaller)
{
    FService.Script("DELETE", kR + "/item/p1", TFakeAnswer::Json(409, R"({"messageInfo":"Item em uso"})"));
    // On a 409, the messageInfo text of the answer becomes the EKTRestException message.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Brasil().Item().Excluir("p1"); }), "Item em uso");
    FClient.IdEmpresa("");
    // Clearing the record here limits the final emptiness check to the three calls made after the
    // company id was cleared.
    FService.ClearRequests();
    // Each company-scoped register checks the company id before it builds a request and raises
    // kSemEmpresa.
    EXPECT_EQ(MessageOf<Exception>([&] { Brasil().Imposto().Listar(); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { Brasil().ProdutoParametros().Buscar(); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { Brasil().RegraFiscal().Listar(); }), kSemEmpresa);
    EXPECT_TRUE(FService.Requests().isEmpty());
}
