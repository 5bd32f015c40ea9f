/*
 * Checks the series, numbering, disablement, distribution and process models in their JSON form,
 * using the RoundTrip, Parse and ExpectPropertyTypes helpers from the test support header. Exact
 * strings fix member order, the written defaults and how enumerations and unset dates appear.
 * Property types are checked through the meta-objects, because several counters are doubles rather
 * than integers. Large NSU values must be written and read back as whole numbers. Each test builds
 * its own models.
 */
#include "client/Carvontel.Modelo.ControleConsultaDistribuicaoDFe.h"
#include "client/Carvontel.Modelo.FaixaInutilizacao.h"
#include "client/Carvontel.Modelo.HistoricoDistribuicao.h"
#include "client/Carvontel.Modelo.InfoInutilizacao.h"
#include "client/Carvontel.Modelo.Processo.h"
#include "client/Carvontel.Modelo.RetornoWebService.h"
#include "client/Carvontel.Modelo.Serie.h"
#include "client/Carvontel.Modelo.SerieNumeracao.h"
#include "rest/KTJSON.Helper.h"

#include "tests/client/CarvontelModelTestSupport.h"

#include <gtest/gtest.h>

using namespace CarvontelModelTest;

TEST(CarvontelModelsSerieTest, SeriesWritesFlagsAndIntegers)
{
    TCarvontelModeloSerie serie;
    serie.serie = QStringLiteral("1");
    serie.principal = true;
    serie.ultimoNumero = 10;
    serie.numeroInicial = 1;
    serie.numeroFinal = 999999999;
    // ativo is left unset and is written false, and 999999999 is written as a plain integer with
    // no exponent.
    EXPECT_EQ(ToJSONString(serie),
              QStringLiteral(R"({"serie":"1","principal":true,"ativo":false,"ultimoNumero":10,)"
                             R"("numeroInicial":1,"numeroFinal":999999999})"));
    // Equality after RoundTrip shows that every member comes back.
    EXPECT_EQ(RoundTrip(serie), serie);
}

// The number state holds its status by value: a new one is there, blocked and empty.
TEST(CarvontelModelsSerieTest, NewNumberStateWithEveryMember)
{
    const TCarvontelModeloProdutoSerieNumeracao numero;
    EXPECT_EQ(numero.status.situacao, TCVSituacaoSerieNumeracaoStatus::snsBloqueado);
    EXPECT_EQ(numero.status.RP, QString());
    // The status is written as a nested object with its own numeroNota, RP and data at their
    // defaults. Unset dates appear as empty strings.
    EXPECT_EQ(ToJSONString(numero),
              QStringLiteral(R"({"numeroNota":0,"RP":"","dataEmissao":"",)"
                             R"("status":{"numeroNota":0,"RP":"","data":"","situacao":"snsBloqueado"}})"));
    // The model with the similar name has a flat bloqueado flag and no nested status.
    EXPECT_EQ(ToJSONString(TCarvontelModeloSerieNumeracao()),
              QStringLiteral(R"({"serieRPS":"","numeroRPSCarvontel":0,"RP":"","bloqueado":false,"serieRP":"",)"
                             R"("dataEmissao":""})"));
}

TEST(CarvontelModelsSerieTest, NumberStateReadFromTheService)
{
    TCarvontelModeloProdutoSerieNumeracao numero;
    // The nested status leaves RP out, and its bare date is read as midnight of 2024-04-02.
    FromJSONString(numero, QStringLiteral(R"({"numeroNota":57,"RP":"R57","dataEmissao":"2024-04-01T10:20:30",)"
                                          R"("status":{"numeroNota":57,"data":"2024-04-02","situacao":"snsInutilizado"}})"));
    EXPECT_EQ(numero.numeroNota, 57);
    EXPECT_EQ(numero.dataEmissao, EncodeDateTime(2024, 4, 1, 10, 20, 30, 0));
    EXPECT_EQ(numero.status.numeroNota, 57);
    EXPECT_EQ(numero.status.data, EncodeDate(2024, 4, 2));
    EXPECT_EQ(numero.status.situacao, TCVSituacaoSerieNumeracaoStatus::snsInutilizado);

    // Sent alone to change a number.
    TCarvontelModeloProdutoSerieNumeracaoStatus status;
    status.numeroNota = 58;
    status.situacao = TCVSituacaoSerieNumeracaoStatus::snsAberto;
    // Written alone, the status gives only numeroNota and situacao. Written inside the product
    // numbering, its RP and data appear as well.
    EXPECT_EQ(ToJSONObject(status), Parse(R"({"numeroNota":58,"situacao":"snsAberto"})"));
}

TEST(CarvontelModelsSerieTest, NumbersHaveTheirTypes)
{
    // The table fixes which counters are doubles, namely numeroRPSCarvontel, the disablement range
    // and the NSU values, and which are ints, namely ultimoNumero, the disablement answer's
    // numeroInicial and the history status.
    const QMetaType real = QMetaType::fromType<double>();
    const QMetaType integer = QMetaType::fromType<int>();
    const QMetaType moment = QMetaType::fromType<TDateTime>();
    ExpectPropertyTypes({
        {&TCarvontelModeloSerie::staticMetaObject, "ultimoNumero", integer},
        {&TCarvontelModeloSerieNumeracao::staticMetaObject, "numeroRPSCarvontel", real},
        {&TCarvontelModeloSerieNumeracao::staticMetaObject, "dataEmissao", moment},
        {&TCarvontelModeloProdutoSerieNumeracao::staticMetaObject, "status",
         QMetaType::fromType<TCarvontelModeloProdutoSerieNumeracaoStatus>()},
        {&TCarvontelModeloFaixaInutilizacao::staticMetaObject, "numeroInicial", real},
        {&TCarvontelModeloFaixaInutilizacao::staticMetaObject, "numeroFinal", real},
        {&TCarvontelModeloInfoInutilizacao::staticMetaObject, "numeroInicial", integer},
        {&TCarvontelModeloInfoInutilizacao::staticMetaObject, "dataRecebimento", moment},
        {&TCarvontelModeloControleConsultaDistribuicaoDFe::staticMetaObject, "ultimoNSUDisponivel", real},
        {&TCarvontelModeloHistoricoDistribuicao::staticMetaObject, "status", integer},
        {&TCarvontelModeloRetornoConsultaDistribuicao::staticMetaObject, "maximoNSU", real},
        {&TCarvontelModeloProcesso::staticMetaObject, "dataStatus", moment},
    });
}

// NSU numbers run to 15 digits; they must come back whole, not rounded or in exponent form.
TEST(CarvontelModelsSerieTest, DistributionNumbersRoundTrip)
{
    TCarvontelModeloControleConsultaDistribuicaoDFe controle;
    // 999999999999999 has 15 digits and is below 2^53, so a double holds it exactly. The checks
    // below show it is written with no decimal point or exponent.
    controle.ultimoNSUConsultado = 999999999999999.0;
    controle.ultimoNSURetornado = 123456789012345.0;
    controle.ultimoNSUDisponivel = 1;
    controle.dataUltimaConsulta = EncodeDateTime(2024, 6, 1, 0, 0, 1, 0);
    controle.retornoUltimaConsulta = QStringLiteral("138 - Documento localizado");
    controle.ultimaConsultaErro = true;
    const QString text = ToJSONString(controle);
    EXPECT_TRUE(text.contains(QStringLiteral(R"("ultimoNSUConsultado":999999999999999,)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("ultimoNSURetornado":123456789012345,)"))) << text.toStdString();
    // Equality after RoundTrip shows the large values come back without rounding.
    EXPECT_EQ(RoundTrip(controle), controle);

    TCarvontelModeloRetornoConsultaDistribuicao retorno;
    // The answer's ultimoNSU and maximoNSU differ by 49 at 15 digits, so both must read back exact
    // and distinct.
    FromJSONString(retorno, QStringLiteral(R"({"status":138,"motivo":"Documento localizado","quantidadeDocumentos":50,)"
                                           R"("dataResposta":"2024-06-01T12:00:00","ultimoNSU":100000000000050,)"
                                           R"("maximoNSU":100000000000099})"));
    EXPECT_EQ(retorno.status, 138);
    EXPECT_EQ(retorno.quantidadeDocumentos, 50);
    EXPECT_EQ(retorno.dataResposta, EncodeDateTime(2024, 6, 1, 12, 0, 0, 0));
    EXPECT_EQ(retorno.ultimoNSU, 100000000000050.0);
    EXPECT_EQ(retorno.maximoNSU, 100000000000099.0);
}

TEST(CarvontelModelsSerieTest, EnumerationsByIdentifier)
{
    TCarvontelModeloProcesso processo;
    // A new process writes tipo ptDownloadXML and situacao psEmAberto, and each of its four dates
    // as an empty string.
    EXPECT_EQ(ToJSONString(processo),
              QStringLiteral(R"({"id":"","descricao":"","tipo":"ptDownloadXML","situacao":"psEmAberto",)"
                             R"("dataSolicitacao":"","dataInicio":"","dataFim":"","dataStatus":"",)"
                             R"("emailNotificacao":"","hook":"","mensagem":""})"));
    FromJSONString(processo, QStringLiteral(R"({"id":"p1","tipo":"ptEnvioEmail","situacao":"psErro",)"
                                            R"("dataFim":"2024-01-31T18:00:00","mensagem":"falhou"})"));
    // Both enumerations are read by identifier, and dataFim is read with its time.
    EXPECT_EQ(processo.tipo, TCVProcessoTipo::ptEnvioEmail);
    EXPECT_EQ(processo.situacao, TCVProcessoSituacao::psErro);
    EXPECT_EQ(processo.dataFim, EncodeDateTime(2024, 1, 31, 18, 0, 0, 0));

    TCarvontelModeloHistoricoDistribuicao historico;
    historico.tipo = TCVTipoConsultaDistribuicao::tcdChaveEletronica;
    historico.valorConsultado = QStringLiteral("3524");
    // Only tipo and valorConsultado are set, and only they are written. The history's other
    // members, status included, are absent from the object.
    EXPECT_EQ(ToJSONObject(historico), Parse(R"({"tipo":"tcdChaveEletronica","valorConsultado":"3524"})"));
    EXPECT_EQ(RoundTrip(historico), historico);
}

TEST(CarvontelModelsSerieTest, DisablementRangeAndAnswer)
{
    TCarvontelModeloFaixaInutilizacao faixa;
    faixa.numeroInicial = 10;
    faixa.numeroFinal = 20;
    faixa.serie = QStringLiteral("2");
    faixa.justificativa = QStringLiteral("Falha no sistema: \"salto\" de numeração");
    // The bounds are written as integers even though they are doubles. The quotes in justificativa
    // are escaped with backslashes, and the accented letter is written as it is.
    EXPECT_EQ(ToJSONString(faixa),
              QStringLiteral(R"({"numeroInicial":10,"numeroFinal":20,"serie":"2",)"
                             R"("justificativa":"Falha no sistema: \"salto\" de numeração"})"));

    TCarvontelModeloInfoInutilizacao info;
    // numeroProtocolo stays text, so its 15 digits need no numeric type, while status and the
    // bounds are read as ints.
    FromJSONString(info, QStringLiteral(R"({"serie":"2","modelo":"65","status":102,"motivo":"Inutilizacao homologada",)"
                                        R"("numeroInicial":10,"numeroFinal":20,"dataRecebimento":"2024-07-01T09:00:00",)"
                                        R"("numeroProtocolo":"135240000000001"})"));
    EXPECT_EQ(info.status, 102);
    EXPECT_EQ(info.numeroFinal, 20);
    EXPECT_EQ(info.numeroProtocolo, QStringLiteral("135240000000001"));
    EXPECT_EQ(info.dataRecebimento, EncodeDateTime(2024, 7, 1, 9, 0, 0, 0));
}
