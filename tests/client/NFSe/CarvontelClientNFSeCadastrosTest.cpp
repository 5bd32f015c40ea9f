// The NFS-e parameters, series and RPS numbering clients, against the fake ZEQ service.
#include "tests/client/CarvontelResourceTestSupport.h"

#include "client/NFSe/Carvontel.Client.NFSe.Parametros.h"
#include "client/NFSe/Carvontel.Client.NFSe.Serie.h"
#include "client/NFSe/Carvontel.Client.NFSe.SerieNumeracao.h"
#include "client/NFSe/Carvontel.Client.NFSe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace
{
const QByteArray kParametros = "/carvontel_brasil/v1/empresa/6f1c2b7e-empresa/nfseParametros";
const QByteArray kSeries = "/nfse/v1/empresa/6f1c2b7e-empresa/serie";
const QByteArray kNumeracao = "/nfse/v1/empresa/6f1c2b7e-empresa/serie/1/numeracao";
} // namespace

// Scripts one answer per method and route before each test, so every client operation below finds
// a matching route; tests that need another answer script the same route again.
class NFSeCadastrosTest : public CarvontelResourceFixture
{
protected:
    void SetUp() override
    {
        CarvontelResourceFixture::SetUp();
        // Setting the two environments apart lets RunOperations tell, from the environment it
        // expects, which of the two settings a request took.
        FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao).AmbienteNFSe(TCVAmbiente::taProducao);
        FService.Script("POST", kParametros, TFakeAnswer::Json(200, "{}"));
        // The parameters answer fills a number, a boolean and a nested list, so
        // AnswersBecomeModelsAndLists can check that each kind is read back.
        FService.Script("GET", kParametros,
                        TFakeAnswer::Json(200,
                                          R"({"seriePrefeitura":"A1","codMunicipio":"3550308","proximoNumLote":42,)"
                                          R"("usaDataAtual":true,"extras":[{"chave":"ISS","valor":"2"}]})"));
        FService.Script("POST", kSeries, TFakeAnswer::Json(201, "{}"));
        FService.Script("PUT", kSeries + "/2", TFakeAnswer::Json(200, "{}"));
        // Deletes answer 204 with an empty body, so the Excluir cases also cover an answer with
        // nothing to read.
        FService.Script("DELETE", kSeries + "/3", TFakeAnswer::Json(204, ""));
        FService.Script("GET", kSeries + "/3",
                        TFakeAnswer::Json(200, R"({"serie":"3","principal":true,"ativo":true,"ultimoNumero":17})"));
        FService.Script("GET", kSeries, TFakeAnswer::Json(200, R"([{"serie":"1","principal":true},{"serie":"3"}])"));
        FService.Script("POST", kNumeracao, TFakeAnswer::Json(201, "{}"));
        FService.Script("PUT", kNumeracao + "/15", TFakeAnswer::Json(200, "{}"));
        FService.Script("DELETE", kNumeracao + "/15", TFakeAnswer::Json(204, ""));
        FService.Script(
            "GET", kNumeracao + "/15",
            TFakeAnswer::Json(200, R"({"serieRPS":"1","numeroRPSCarvontel":15,"RP":"RP-15","bloqueado":true})"));
        // The fractional number has its own route, because 15.5 goes into the route with its
        // decimals rather than as 15.
        FService.Script("GET", kNumeracao + "/15.5", TFakeAnswer::Json(200, "{}"));
        FService.Script(
            "GET", kNumeracao,
            TFakeAnswer::Json(
                200, R"([{"serieRPS":"1","numeroRPSCarvontel":15},{"serieRPS":"1","numeroRPSCarvontel":16}])"));
        // Listar("") leaves the series segment empty, which gives the double slash; scripting that
        // route shows the call still goes out.
        FService.Script("GET", "/nfse/v1/empresa/6f1c2b7e-empresa/serie//numeracao", TFakeAnswer::Json(200, "[]"));
    }

    // The family getters hand back the clients the root client keeps, so repeated calls in a test
    // reach the same objects.
    TCarvontelClientNFSeParametros &Parametros() { return FClient.NFSe().Parametros(); }
    TCarvontelClientNFSeSerie &Series() { return FClient.NFSe().Serie(); }
    TCarvontelClientNFSeSerieNumeracao &Numeracao() { return FClient.NFSe().SerieNumeracao(); }
};

// Drives every operation of the three clients from one table: each entry names the case, makes the
// call, and gives the method, route, expected headers and body. Cases that send a model give
// std::nullopt for the body, and the rest give an empty string.
TEST_F(NFSeCadastrosTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloNFSeParametros parametros;
    parametros.codMunicipio = "3550308";
    TCarvontelModeloSerie serie;
    serie.serie = "2";
    // ultimoNumero does not affect the route, since Alterar builds "/2" from the series alone.
    serie.ultimoNumero = 17;
    TCarvontelModeloSerieNumeracao numeracao;
    numeracao.serieRPS = "1";
    // serieRPS "1" and number 15 together select the ".../serie/1/numeracao/15" route for Alterar.
    numeracao.numeroRPSCarvontel = 15;
    numeracao.RP = "RP-15";
    auto &p = Parametros();
    auto &s = Series();
    auto &n = Numeracao();
    const QList<TOperationCase> cases = {
        {"Parametros Salvar", [&] { p.Salvar(parametros); }, {"POST", kParametros, {}, std::nullopt}},
        {"Parametros Buscar", [&] { p.Buscar(); }, {"GET", kParametros, {}, ""}},
        {"Serie Inserir", [&] { s.Inserir(serie); }, {"POST", kSeries, {}, std::nullopt}},
        {"Serie Alterar", [&] { s.Alterar(serie); }, {"PUT", kSeries + "/2", {}, std::nullopt}},
        {"Serie Excluir", [&] { s.Excluir("3"); }, {"DELETE", kSeries + "/3", {}, ""}},
        {"Serie Buscar", [&] { s.Buscar("3"); }, {"GET", kSeries + "/3", {}, ""}},
        {"Serie Listar", [&] { s.Listar(); }, {"GET", kSeries, {}, ""}},
        {"Numeracao Inserir", [&] { n.Inserir(numeracao); }, {"POST", kNumeracao, {}, std::nullopt}},
        {"Numeracao Alterar", [&] { n.Alterar(numeracao); }, {"PUT", kNumeracao + "/15", {}, std::nullopt}},
        {"Numeracao Excluir", [&] { n.Excluir("1", 15); }, {"DELETE", kNumeracao + "/15", {}, ""}},
        {"Numeracao Buscar", [&] { n.Buscar("1", 15); }, {"GET", kNumeracao + "/15", {}, ""}},
        {"Numeracao Buscar fractional", [&] { n.Buscar("1", 15.5); }, {"GET", kNumeracao + "/15.5", {}, ""}},
        {"Numeracao Listar", [&] { n.Listar("1"); }, {"GET", kNumeracao, {}, ""}},
        {"Numeracao Listar without series",
         [&] { n.Listar(""); },
         {"GET", "/nfse/v1/empresa/6f1c2b7e-empresa/serie//numeracao", {}, ""}},
    };
    // The parameters too travel with the NFS-e environment, though they live in the company register.
    RunOperations(cases, "taProducao");
}

// Saves the same model twice, first without a logo and then with one. The checks show the logo is
// appended last as base64, appears once, and leaves the other members in place.
TEST_F(NFSeCadastrosTest, ParametersBodyCarriesTheLogoLastAndOnlyWhenThereIsOne)
{
    TCarvontelModeloNFSeParametros parametros;
    parametros.codMunicipio = "3550308";
    parametros.seriePrefeitura = "A1";
    parametros.usaDataAtual = true;
    parametros.AddExtra("ISS", "2");

    Parametros().Salvar(parametros);
    // OnlyRequest reads the single recorded request, and the later saves call ClearRequests first
    // so there is again just one.
    const QByteArray semLogo = OnlyRequest().Body;
    EXPECT_FALSE(semLogo.contains("logotipo"));
    const QJsonObject sem = QJsonDocument::fromJson(semLogo).object();
    EXPECT_EQ(sem.value("codMunicipio").toString(), "3550308");
    EXPECT_EQ(sem.value("extras").toArray().first().toObject().value("chave").toString(), "ISS");
    // proximoNumLote was never set, so its zero value stays out of the body.
    EXPECT_FALSE(sem.contains("proximoNumLote"));

    // The temporary directory takes the logo file with it when the test ends. The base64 to
    // compare against is computed from the same eight bytes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile logo(dir.filePath("logo.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
    logo.close();
    parametros.SetLogotipo(logo.fileName());
    const QByteArray base64 = QByteArray("\x89PNG\r\n\x1a\n", 8).toBase64();

    FService.ClearRequests();
    Parametros().Salvar(parametros);
    const QByteArray comLogo = OnlyRequest().Body;
    // The suffix check pins the exact text, so the logo must be the last member and be joined by a
    // comma to the members before it.
    EXPECT_TRUE(comLogo.endsWith(",\"logotipo\":\"" + base64 + "\"}")) << comLogo.constData();
    // The count rules out the logo appearing again among the members written from the model.
    EXPECT_EQ(comLogo.count("logotipo"), 1);
    const QJsonObject com = QJsonDocument::fromJson(comLogo).object();
    EXPECT_EQ(com.value("logotipo").toString(), QString::fromLatin1(base64));
    EXPECT_EQ(com.value("codMunicipio").toString(), "3550308");

    // A model whose members are all empty still makes a valid body around the logo.
    TCarvontelModeloNFSeParametros soLogo;
    soLogo.SetLogotipo(logo.fileName());
    FService.ClearRequests();
    Parametros().Salvar(soLogo);
    const QJsonDocument apenas = QJsonDocument::fromJson(OnlyRequest().Body);
    ASSERT_TRUE(apenas.isObject());
    EXPECT_EQ(apenas.object().value("logotipo").toString(), QString::fromLatin1(base64));
}

// Members set in the test, such as principal true and numeroInicial 1, are sent, while zero
// numbers and empty texts are dropped.
TEST_F(NFSeCadastrosTest, ModelBodiesLeaveEmptyMembersOut)
{
    TCarvontelModeloSerie serie;
    serie.serie = "2";
    serie.principal = true;
    serie.numeroInicial = 1;
    Series().Alterar(serie);
    const QJsonObject corpoSerie = OnlyRequest().Json();
    EXPECT_EQ(corpoSerie.value("serie").toString(), "2");
    EXPECT_TRUE(corpoSerie.value("principal").toBool());
    EXPECT_EQ(corpoSerie.value("numeroInicial").toInt(), 1);
    EXPECT_FALSE(corpoSerie.contains("ultimoNumero"));
    EXPECT_FALSE(corpoSerie.contains("numeroFinal"));

    TCarvontelModeloSerieNumeracao numeracao;
    numeracao.serieRPS = "1";
    numeracao.numeroRPSCarvontel = 15;
    FService.ClearRequests();
    Numeracao().Alterar(numeracao);
    const QJsonObject corpoNumeracao = OnlyRequest().Json();
    EXPECT_EQ(corpoNumeracao.value("serieRPS").toString(), "1");
    EXPECT_EQ(corpoNumeracao.value("numeroRPSCarvontel").toDouble(), 15);
    EXPECT_FALSE(corpoNumeracao.contains("RP"));
    EXPECT_FALSE(corpoNumeracao.contains("dataEmissao"));
}

// Reads each answer scripted in SetUp back into models and lists, and checks that an empty JSON
// array gives an empty list.
TEST_F(NFSeCadastrosTest, AnswersBecomeModelsAndLists)
{
    const TCarvontelModeloNFSeParametros parametros = Parametros().Buscar();
    EXPECT_EQ(parametros.codMunicipio, "3550308");
    EXPECT_EQ(parametros.proximoNumLote, 42);
    EXPECT_TRUE(parametros.usaDataAtual);
    ASSERT_EQ(parametros.extras.size(), 1);
    EXPECT_EQ(parametros.extras[0].valor, "2");

    const TCarvontelModeloSerie serie = Series().Buscar("3");
    EXPECT_EQ(serie.serie, "3");
    EXPECT_TRUE(serie.principal);
    EXPECT_EQ(serie.ultimoNumero, 17);
    const QList<TCarvontelModeloSerie> series = Series().Listar();
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[1].serie, "3");
    // Scripting the same route again replaces the earlier answer for the calls that follow.
    FService.Script("GET", kSeries, TFakeAnswer::Json(200, "[]"));
    EXPECT_TRUE(Series().Listar().isEmpty());

    const TCarvontelModeloSerieNumeracao numero = Numeracao().Buscar("1", 15);
    EXPECT_EQ(numero.RP, "RP-15");
    EXPECT_TRUE(numero.bloqueado);
    const QList<TCarvontelModeloSerieNumeracao> numeros = Numeracao().Listar("1");
    ASSERT_EQ(numeros.size(), 2);
    EXPECT_EQ(numeros[1].numeroRPSCarvontel, 16);
}

// Series "A/1" must reach the service as one path segment, so its slash is percent-encoded in the
// series route and in the numbering route built on it. Number 0 is still written out.
TEST_F(NFSeCadastrosTest, SeriesAndNumbersAreEncodedInTheRoute)
{
    const QByteArray serie = "/nfse/v1/empresa/6f1c2b7e-empresa/serie/A%2F1";
    FService.Script("DELETE", serie, TFakeAnswer::Json(204, ""));
    FService.Script("DELETE", serie + "/numeracao/0", TFakeAnswer::Json(204, ""));
    Series().Excluir("A/1");
    Numeracao().Excluir("A/1", 0);
    const QList<TFakeRequest> requests = Sent();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Target, serie);
    EXPECT_EQ(requests[1].Target, serie + "/numeracao/0");
}

// The 422 answer has both message and messageInfo, and the exception text is messageInfo. The 404
// answer has only message, which is then used.
TEST_F(NFSeCadastrosTest, ErrorsCarryTheServiceMessage)
{
    FService.Script("POST", kSeries, TFakeAnswer::Json(422, R"({"message":"x","messageInfo":"Série já existe"})"));
    TCarvontelModeloSerie serie;
    serie.serie = "1";
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Series().Inserir(serie); }), "Série já existe");
    FService.Script("GET", kNumeracao + "/15", TFakeAnswer::Json(404, R"({"message":"Número não encontrado"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Numeracao().Buscar("1", 15); }), "Número não encontrado");
}
