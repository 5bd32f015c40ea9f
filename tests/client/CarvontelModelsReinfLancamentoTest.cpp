/*
 * Checks the JSON mapping of the Reinf entry models: the federal and social-security entries and
 * the summary of entries. The tests pin the exact text of a new federal entry and the defaults
 * that survive a partial read. They check that the dependant, deduction and exempt-income lists
 * travel as arrays of objects in list order. Filled entries, with money, dates and escaped text,
 * must read back equal. The summary test walks its property list, expecting each money value to be
 * followed by a matching integer count.
 */
#include "CarvontelModelTestSupport.h"

#include "client/Carvontel.Modelo.Reinf.LancamentoFederal.h"
#include "client/Carvontel.Modelo.Reinf.LancamentoPrevidenciario.h"
#include "client/Carvontel.Modelo.Reinf.ResumoLancamentos.h"
#include "rest/KTJSON.Helper.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace ModelTest;

TEST(CarvontelModelsReinfLancamentoTest, NewFederalEntryWrittenWithEveryMember)
{
    const TCarvontelModeloReinfLancamentoFederal lancamento;
    // A new federal entry writes every member. Enums appear as identifiers (r4010,
    // ipFundoInvestimento, stEmAberto, tCNPJ), zero money as 0, zero dates as empty strings and
    // each of the three lists as an empty array.
    EXPECT_EQ(ToJSONString(lancamento),
              QStringLiteral(
                  R"({"id":"","idOrigem":"","idEmpresa":"","registro":"r4010","numeroDocumento":"","serie":"",)"
                  R"("dataEmissao":"","dataApuracao":"","dataCompetencia":"","pessoaNome":"",)"
                  R"("pessoaNumeroDocumento":"","codigoNaturezaRendimento":"","valorBruto":0,)"
                  R"("valorRendimentoTributavel":0,"valorBaseRetencao":0,"valorBaseRetencaoAgregada":0,)"
                  R"("valorRetencaoAgregada":0,"valorImpostoRetido":0,"valorBaseCSLL":0,"valorCSLL":0,)"
                  R"("valorBaseCofins":0,"valorCofins":0,"valorBasePisPasep":0,"valorPisPasep":0,)"
                  R"("indicativoParticipacao":"ipFundoInvestimento","numeroInscricaoFciScp":"","percentualFciScp":0,)"
                  R"("codigoPaisResidenteExterior":"","dataEscrituracaoContabil":"","observacao":"",)"
                  R"("idTransmissao":"","idEvento":"","protocolo":"","situacao":"stEmAberto","recibo":"","erro":"",)"
                  R"("integrado":false,"protocoloExclusao":"","reciboExclusao":"","dataProcessamentoExclusao":"",)"
                  R"("dependentes":[],"deducoes":[],"rendimentosIsentos":[],"pessoaTipoDocumento":"tCNPJ",)"
                  R"("filialNumeroDocumento":"","filialNome":""})"));
}

TEST(CarvontelModelsReinfLancamentoTest, NewEntryDefaults)
{
    const TCarvontelModeloReinfLancamentoFederal federal;
    EXPECT_EQ(federal.registro, TCVReinfRegistro::r4010);
    EXPECT_TRUE(federal.dependentes.isEmpty());
    EXPECT_TRUE(federal.deducoes.isEmpty());
    EXPECT_TRUE(federal.rendimentosIsentos.isEmpty());
    EXPECT_EQ(federal.situacao, TCVReinfSituacaoTransmissao::stEmAberto);
    EXPECT_FALSE(federal.integrado);

    const TCarvontelModeloReinfLancamentoPrevidenciario previdenciario;
    EXPECT_EQ(previdenciario.registro, TCVReinfRegistro::r1000);
    EXPECT_EQ(previdenciario.tipoServico, TCVReinfTipoServicoTabela06::tsLimpeza);
    EXPECT_EQ(previdenciario.valorGiilRat, Currency());

    // Absent members of an answer keep the defaults; the record is only replaced when sent.
    TCarvontelModeloReinfLancamentoFederal lido;
    // The same object is read twice: the first text has no registro, so r4010 stays, and the
    // second then sets it to r2010.
    FromJSONString(lido, QStringLiteral(R"({"id":"l1"})"));
    EXPECT_EQ(lido.registro, TCVReinfRegistro::r4010);
    FromJSONString(lido, QStringLiteral(R"({"registro":"r2010"})"));
    EXPECT_EQ(lido.registro, TCVReinfRegistro::r2010);
}

TEST(CarvontelModelsReinfLancamentoTest, FederalListsAreArraysOfObjectsInListOrder)
{
    TCarvontelModeloReinfLancamentoFederal lancamento;
    lancamento.id = QStringLiteral("l1");
    // Three dependants share one relation, then the third is changed through the list index, which
    // edits the stored item, as the expected JSON shows.
    for (const char *documento : {"11111111111", "22222222222", "33333333333"}) {
        TCarvontelModeloReinfLancamentoFederalDependente dependente;
        dependente.numeroDocumento = QString::fromLatin1(documento);
        dependente.relacao = TCVReinfRelacaoPessoa::rpFilhoEnteado;
        lancamento.dependentes.append(dependente);
    }
    lancamento.dependentes[2].relacao = TCVReinfRelacaoPessoa::rpAgregadoOutros;
    lancamento.dependentes[2].descricaoDependencia = QStringLiteral("Sobrinho");
    TCarvontelModeloReinfLancamentoFederalDeducao deducao;
    deducao.tipo = TCVReinfTipoDeducao::tdPensaoAlimenticia;
    deducao.valor = Currency::FromScaled(12345600); // 1234.56
    lancamento.deducoes.append(deducao);
    // The same deducao is reused, but append kept the first one by value, so the first deduction
    // stays at 1234.56.
    deducao.tipo = TCVReinfTipoDeducao::tdPrevidenciaOficial;
    deducao.valor = Currency::FromScaled(1);
    lancamento.deducoes.append(deducao);
    TCarvontelModeloReinfLancamentoFederalRendimentoIsento isento;
    isento.tipo = TCVReinfTipoIsencaoRendimento::tirLucrosDividendos;
    isento.valor = Currency::FromScaled(500000);
    isento.descricao = QStringLiteral("Dividendos");
    lancamento.rendimentosIsentos.append(isento);

    // The JSON is parsed back from the text, so the checks cover the string form of the nested
    // arrays.
    const QJsonObject json = Parse(ToJSONString(lancamento));
    // Each dependant is a full object, including an empty descricaoDependencia, in the order in
    // which it was appended.
    EXPECT_EQ(json.value(QStringLiteral("dependentes")).toArray(),
              (QJsonArray{
                  Parse(R"({"numeroDocumento":"11111111111","relacao":"rpFilhoEnteado","descricaoDependencia":""})"),
                  Parse(R"({"numeroDocumento":"22222222222","relacao":"rpFilhoEnteado","descricaoDependencia":""})"),
                  Parse(R"({"numeroDocumento":"33333333333","relacao":"rpAgregadoOutros",)"
                        R"("descricaoDependencia":"Sobrinho"})"),
              }));
    EXPECT_EQ(json.value(QStringLiteral("deducoes")).toArray(),
              (QJsonArray{Parse(R"({"tipo":"tdPensaoAlimenticia","valor":1234.56})"),
                          Parse(R"({"tipo":"tdPrevidenciaOficial","valor":0.0001})")}));
    // 500000 ten-thousandths is 50, written without a fraction.
    EXPECT_EQ(json.value(QStringLiteral("rendimentosIsentos")).toArray(),
              QJsonArray{Parse(R"({"tipo":"tirLucrosDividendos","valor":50,"descricao":"Dividendos"})")});

    // Read back whole, items in the same order.
    TCarvontelModeloReinfLancamentoFederal lido;
    FromJSONObject(lido, json);
    // The whole entry compares equal only if each list is rebuilt with the same items in the same
    // order.
    EXPECT_EQ(lido, lancamento);
}

TEST(CarvontelModelsReinfLancamentoTest, FilledFederalEntryRoundTrips)
{
    TCarvontelModeloReinfLancamentoFederal lancamento;
    lancamento.id = QStringLiteral("665f0a");
    lancamento.registro = TCVReinfRegistro::r4020;
    lancamento.dataEmissao = EncodeDateTime(2025, 3, 14, 10, 20, 30, 0);
    lancamento.dataApuracao = EncodeDate(2025, 3, 31);
    lancamento.dataCompetencia = EncodeDate(2025, 3, 1);
    // The backslash and the quotes exercise escaping in both directions.
    lancamento.pessoaNome = QStringLiteral("José da Silva \\ \"Zé\"");
    lancamento.codigoNaturezaRendimento = QStringLiteral("13002");
    // 9876543210 / 10000 = 987654.321; below, -12500 is -1.25 and 333300 is 33.33.
    lancamento.valorBruto = Currency::FromScaled(9876543210); // 987654.321
    lancamento.valorImpostoRetido = Currency::FromScaled(-12500);
    lancamento.percentualFciScp = Currency::FromScaled(333300);
    lancamento.indicativoParticipacao = TCVReinfIndicativoParticipacao::ipSociedade;
    lancamento.situacao = TCVReinfSituacaoTransmissao::stExcluido;
    lancamento.integrado = true;
    // One second past midnight, and the equality check below shows that this time survives.
    lancamento.dataProcessamentoExclusao = EncodeDateTime(2025, 4, 2, 0, 0, 1, 0);
    lancamento.pessoaTipoDocumento = TCVTipoDocumento::tNIF;
    TCarvontelModeloReinfLancamentoFederalDependente dependente;
    dependente.numeroDocumento = QStringLiteral("123");
    dependente.relacao = TCVReinfRelacaoPessoa::rpIncapaz;
    lancamento.dependentes.append(dependente);

    const QString text = ToJSONString(lancamento);
    EXPECT_TRUE(text.contains(QStringLiteral(R"("valorBruto":987654.321,)"))) << text.toStdString();
    // A date built without a time of day is written as a bare date, with no time part.
    EXPECT_TRUE(text.contains(QStringLiteral(R"("dataApuracao":"2025-03-31",)"))) << text.toStdString();
    TCarvontelModeloReinfLancamentoFederal lido;
    FromJSONString(lido, text);
    EXPECT_EQ(lido, lancamento);
    // The date-time read back keeps its seconds and gains no milliseconds.
    EXPECT_EQ(Text(lido.dataEmissao), QStringLiteral("2025-03-14 10:20:30.000"));
}

TEST(CarvontelModelsReinfLancamentoTest, SocialSecurityEnumerationsByIdentifier)
{
    TCarvontelModeloReinfLancamentoPrevidenciario lancamento;
    // Money is read from JSON numbers in any form: 3.5 becomes 35000 ten-thousandths, 0.0001
    // becomes 1, and the exponent form 1e3 becomes 1000, or 10000000.
    FromJSONString(lancamento, QStringLiteral(
                                   R"({"pessoaTipoDocumento":"tCPF","registro":"r2055",)"
                                   R"("tipoServico":"tsTrabalhoTemporario","indicativoCprb":"icContribuinte",)"
                                   R"("indicativoObra":"ioConstrucaoCivilParcial","situacao":"stEmExclusao",)"
                                   R"("aliquota":3.5,"valorGiilRat":0.0001,"valorSenar":1e3})"));
    EXPECT_EQ(lancamento.pessoaTipoDocumento, TCVTipoDocumento::tCPF);
    EXPECT_EQ(lancamento.registro, TCVReinfRegistro::r2055);
    EXPECT_EQ(lancamento.tipoServico, TCVReinfTipoServicoTabela06::tsTrabalhoTemporario);
    EXPECT_EQ(lancamento.indicativoCprb, TCVReinfIndicativoCprb::icContribuinte);
    EXPECT_EQ(lancamento.indicativoObra, TCVReinfIndicativoObra::ioConstrucaoCivilParcial);
    EXPECT_EQ(lancamento.situacao, TCVReinfSituacaoTransmissao::stEmExclusao);
    EXPECT_EQ(lancamento.aliquota, Currency::FromScaled(35000));
    EXPECT_EQ(lancamento.valorGiilRat, Currency::FromScaled(1));
    EXPECT_EQ(lancamento.valorSenar, Currency::FromScaled(10000000));

    // Written back as the same identifiers.
    const QJsonObject json = ToJSONObject(lancamento);
    EXPECT_EQ(json.value(QStringLiteral("tipoServico")).toString(), QStringLiteral("tsTrabalhoTemporario"));
    EXPECT_EQ(json.value(QStringLiteral("indicativoObra")).toString(), QStringLiteral("ioConstrucaoCivilParcial"));
    EXPECT_EQ(json.value(QStringLiteral("registro")).toString(), QStringLiteral("r2055"));
}

TEST(CarvontelModelsReinfLancamentoTest, SummaryValuesAreMoneyAndCountsAreIntegers)
{
    const QMetaObject &meta = TCarvontelModeloReinfResumoLancamentos::staticMetaObject;
    // The pairing below depends on the order of the names returned here.
    const QStringList members = OwnProperties(meta);
    // ASSERT stops the test if the count differs. With 41 names, i runs 3, 5, …, 39 and reads up
    // to index 40, so i + 1 stays in range. The first three names are not checked.
    ASSERT_EQ(members.size(), 41);
    // Every valor* is money and is followed by its quantidade* count.
    for (qsizetype i = 3; i < members.size(); i += 2) {
        SCOPED_TRACE(members[i].toStdString());
        ASSERT_TRUE(members[i].startsWith(QStringLiteral("valor")));
        EXPECT_EQ(TypeOf(meta, members[i].toLatin1().constData()), QMetaType::fromType<Currency>());
        // mid(5) drops the five letters of "valor": valorR4010Transmitido pairs with
        // quantidadeR4010Transmitido, and a bare valor pairs with quantidade.
        EXPECT_EQ(members[i + 1], QStringLiteral("quantidade") + members[i].mid(5));
        EXPECT_EQ(TypeOf(meta, members[i + 1].toLatin1().constData()), QMetaType::fromType<int>());
    }

    TCarvontelModeloReinfResumoLancamentos resumo;
    resumo.numeroDocumento = QStringLiteral("12345678000199");
    resumo.matriz = true;
    // 10000055 is 1000.0055 and uses all four places; -1 is the smallest negative step, and
    // 2147483647 is the largest 32-bit int, which must come back unchanged.
    resumo.valorR4010Transmitido = Currency::FromScaled(10000055); // 1000.0055
    resumo.quantidadeR4010Transmitido = 7;
    resumo.valorFederalTotal = Currency::FromScaled(-1);
    resumo.quantidade = 2147483647;
    // 99999999999999 ten-thousandths is 9999999999.9999, fourteen significant digits, which must
    // still read back equal.
    resumo.valor = Currency::FromScaled(99999999999999); // 9 999 999 999.9999
    TCarvontelModeloReinfResumoLancamentos lido;
    FromJSONString(lido, ToJSONString(resumo));
    EXPECT_EQ(lido, resumo);
}
