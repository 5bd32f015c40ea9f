/*
 * Checks the Reinf models against their JSON form through the ToJSON and FromJSON helpers. Exact
 * strings fix the member order, the enumeration identifiers and how defaults are written. Year and
 * month are derived from the date and are never read back, and each record's situation drives only
 * that record's predicates. Nested event lists and texts with quotes and line breaks must survive
 * a round trip, and the income statement's amounts must be plain doubles. Each test builds fresh
 * models, so no state passes between tests.
 */
#include "CarvontelModelTestSupport.h"

#include "client/Carvontel.Modelo.Reinf.EntidadeLigada.h"
#include "client/Carvontel.Modelo.Reinf.FechamentoPeriodo.h"
#include "client/Carvontel.Modelo.Reinf.InformeRendimento.h"
#include "client/Carvontel.Modelo.Reinf.Transmissao.h"
#include "client/Carvontel.Modelo.Reinf.TransmissaoEvento.h"
#include "client/Carvontel.Modelo.Reinf.TransmissaoR1000.h"
#include "rest/KTJSON.Helper.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QMetaEnum>

using namespace ModelTest;

// The text is compared whole, so it fixes member order as well as values. ano and mes are written
// even though they are computed, an unset dataEnvio is written as an empty string, enumerations
// appear by identifier, and event lists default to empty arrays.
TEST(CarvontelModelsReinfTransmissaoTest, TransmissionWrittenWithItsComputedPeriod)
{
    TCarvontelModeloReinfTransmissao transmissao;
    // From 2025-03-14 10:20:30 the written ano is 2025 and mes is 3, and the date is written to
    // the second with no milliseconds.
    transmissao.data = EncodeDateTime(2025, 3, 14, 10, 20, 30, 0);
    EXPECT_EQ(ToJSONString(transmissao),
              QStringLiteral(
                  R"({"id":"","idEmpresa":"","ambiente":"taProducao","idEvento":"","data":"2025-03-14T10:20:30",)"
                  R"("filialNumeroDocumento":"","ano":2025,"mes":3,"sequencial":0,"situacaoR2010":"stEmAberto",)"
                  R"("protocoloR2010":"","mensagemR2010":"","situacaoR2020":"stEmAberto","protocoloR2020":"",)"
                  R"("mensagemR2020":"","situacaoR2055":"stEmAberto","protocoloR2055":"","mensagemR2055":"",)"
                  R"("situacaoR4010":"stEmAberto","protocoloR4010":"","mensagemR4010":"",)"
                  R"("situacaoR4020":"stEmAberto","protocoloR4020":"","mensagemR4020":"","dataEnvio":"",)"
                  R"("eventosR2010":[],"eventosR2020":[],"eventosR2055":[],"eventosR4010":[],"eventosR4020":[]})"));
}

TEST(CarvontelModelsReinfTransmissaoTest, PeriodFollowsTheDateOnly)
{
    // Each case pairs a date with the year and month that both models must derive from it.
    struct Case
    {
        TDateTime data;
        int ano;
        int mes;
    };
    // The cases cover the first and last moment of a month, a year's last and first day, and a
    // leap day. 2025-03-31 23:59:59.999 must still count as March and not roll into April.
    const Case cases[] = {
        {EncodeDate(2025, 3, 1), 2025, 3},
        {EncodeDateTime(2025, 3, 31, 23, 59, 59, 999), 2025, 3},
        {EncodeDate(2024, 12, 31), 2024, 12},
        {EncodeDate(2024, 1, 1), 2024, 1},
        {EncodeDate(2024, 2, 29), 2024, 2},
    };
    for (const Case &c : cases) {
        // The date's text labels any failure, since the loop runs the same checks for every case.
        SCOPED_TRACE(Text(c.data).toStdString());
        TCarvontelModeloReinfTransmissao transmissao;
        transmissao.data = c.data;
        EXPECT_EQ(transmissao.ano(), c.ano);
        EXPECT_EQ(transmissao.mes(), c.mes);
        // The closing derives the same period through its capitalised Ano and Mes operations, so
        // both models are held to one rule.
        TCarvontelModeloReinfFechamentoPeriodo fechamento;
        fechamento.data = c.data;
        EXPECT_EQ(fechamento.Ano(), c.ano);
        EXPECT_EQ(fechamento.Mes(), c.mes);
    }

    // The answer's ano and mes are not read: the date read decides, and without one they are
    // those of the zero day.
    TCarvontelModeloReinfTransmissao lida;
    FromJSONString(lida, QStringLiteral(R"({"id":"t1","data":"2025-03-14T00:00:00","ano":1999,"mes":7})"));
    // Checking id shows that the object was really read. The ignored ano 1999 and mes 7 therefore
    // do not come from a failed parse, and the date alone gives 2025 and 3.
    EXPECT_EQ(lida.id, QStringLiteral("t1"));
    EXPECT_EQ(lida.ano(), 2025);
    EXPECT_EQ(lida.mes(), 3);
    TCarvontelModeloReinfTransmissao semData;
    // An input holding only ano and mes leaves the object equal to a default one, so neither name
    // is a member that can be written.
    FromJSONObject(semData, Parse(R"({"ano":2025,"mes":3})"));
    EXPECT_EQ(semData, TCarvontelModeloReinfTransmissao());
    // The default date is the zero day, which falls in December 1899, hence 1899 and 12.
    EXPECT_EQ(semData.ano(), 1899);
    EXPECT_EQ(semData.mes(), 12);

    // The closing's period is an operation, not a member.
    TCarvontelModeloReinfFechamentoPeriodo fechamento;
    fechamento.data = EncodeDate(2025, 3, 14);
    const QJsonObject json = ToJSONObject(fechamento);
    // Both spellings are checked, so a property named after either the field or the Ano and Mes
    // operations would fail.
    EXPECT_FALSE(json.contains(QStringLiteral("ano")) || json.contains(QStringLiteral("Ano")));
    EXPECT_FALSE(json.contains(QStringLiteral("mes")) || json.contains(QStringLiteral("Mes")));
}

TEST(CarvontelModelsReinfTransmissaoTest, RecordPredicatesFollowEachRecordsSituation)
{
    using T = TCarvontelModeloReinfTransmissao;
    // Each row ties one record's situation field to its two predicates through member pointers, so
    // one loop covers all five records.
    struct Registro
    {
        const char *nome;
        TCVReinfSituacaoTransmissao T::*situacao;
        bool (T::*emProcessamento)() const;
        bool (T::*transmitido)() const;
    };
    const Registro registros[] = {
        {"R2010", &T::situacaoR2010, &T::R2010EmProcessamento, &T::R2010Transmitido},
        {"R2020", &T::situacaoR2020, &T::R2020EmProcessamento, &T::R2020Transmitido},
        {"R2055", &T::situacaoR2055, &T::R2055EmProcessamento, &T::R2055Transmitido},
        {"R4010", &T::situacaoR4010, &T::R4010EmProcessamento, &T::R4010Transmitido},
        {"R4020", &T::situacaoR4020, &T::R4020EmProcessamento, &T::R4020Transmitido},
    };
    const QMetaEnum situacoes = QMetaEnum::fromType<TCVReinfSituacaoTransmissao>();
    // ASSERT stops the test here if the enumeration gains or loses a key, instead of letting the
    // loop below check a different set.
    ASSERT_EQ(situacoes.keyCount(), 6);
    for (const Registro &alvo : registros) {
        // Each situation is set on one record at a time while the other records keep their
        // default, and then every record's predicates are checked.
        for (int k = 0; k < situacoes.keyCount(); ++k) {
            // QMetaEnum::value gives the integer of the k-th key, which is cast back to the
            // enumeration.
            const auto situacao = static_cast<TCVReinfSituacaoTransmissao>(situacoes.value(k));
            SCOPED_TRACE(std::string(alvo.nome) + " " + situacoes.key(k));
            T transmissao;
            transmissao.*alvo.situacao = situacao;
            for (const Registro &r : registros) {
                // Rows are matched by their address in the table, so only the record that was set
                // may answer true.
                const bool mesmo = &r == &alvo;
                // For example, with situacaoR2020 at stEmProcessamento, only R2020EmProcessamento
                // is true, and R2010EmProcessamento and every Transmitido are false.
                EXPECT_EQ((transmissao.*r.emProcessamento)(),
                          mesmo && situacao == TCVReinfSituacaoTransmissao::stEmProcessamento)
                    << r.nome;
                // Transmitido answers only to stTransmitido, so stErro, stEmExclusao and the other
                // keys give false for both predicates.
                EXPECT_EQ((transmissao.*r.transmitido)(), mesmo && situacao == TCVReinfSituacaoTransmissao::stTransmitido)
                    << r.nome;
            }
        }
    }
}

TEST(CarvontelModelsReinfTransmissaoTest, TransmissionWithEventsRoundTrips)
{
    TCarvontelModeloReinfTransmissao transmissao;
    // A new transmission starts with all five event lists empty.
    EXPECT_TRUE(transmissao.eventosR2010.isEmpty() && transmissao.eventosR2020.isEmpty()
                && transmissao.eventosR2055.isEmpty() && transmissao.eventosR4010.isEmpty()
                && transmissao.eventosR4020.isEmpty());
    transmissao.id = QStringLiteral("t9");
    transmissao.ambiente = TCVAmbiente::taHomologacao;
    transmissao.data = EncodeDate(2025, 3, 1);
    transmissao.sequencial = 2;
    transmissao.situacaoR4010 = TCVReinfSituacaoTransmissao::stErro;
    // The message holds quotes, an accented letter and a CR LF, so escaping is exercised on the
    // way out and on the way back.
    transmissao.mensagemR4010 = QStringLiteral("MS0030 - \"CPF\" inválido\r\nlinha 2");
    transmissao.dataEnvio = EncodeDateTime(2025, 4, 1, 8, 0, 5, 0);
    TCarvontelModeloReinfTransmissaoEvento evento;
    evento.registro = TCVReinfRegistro::r4010;
    evento.idTransmissao = QStringLiteral("t9");
    evento.pessoaNumeroDocumento = QStringLiteral("12345678909");
    evento.situacao = TCVReinfSituacaoTransmissao::stErro;
    evento.erroCodigos = QStringLiteral("MS0030,MS0031");
    evento.dataProcessamento = EncodeDateTime(2025, 4, 1, 8, 1, 0, 0);
    // QList::append stores a copy, so changing evento afterwards leaves the first entry as it was.
    transmissao.eventosR4010.append(evento);
    evento.pessoaNumeroDocumento = QStringLiteral("98765432100");
    evento.situacao = TCVReinfSituacaoTransmissao::stTransmitido;
    evento.recibo = QStringLiteral("1.2.0000000000000000001");
    transmissao.eventosR4010.append(evento);
    // The third copy goes to eventosR2020 with registro r2020. The round trip must keep each list,
    // and each event's registro, apart.
    evento.registro = TCVReinfRegistro::r2020;
    transmissao.eventosR2020.append(evento);

    const QJsonObject json = ToJSONObject(transmissao);
    const QJsonArray eventos = json.value(QStringLiteral("eventosR4010")).toArray();
    // ASSERT stops the test before indexing if the list did not come out with both events.
    ASSERT_EQ(eventos.size(), 2);
    EXPECT_EQ(eventos[0].toObject().value(QStringLiteral("pessoaNumeroDocumento")).toString(),
              QStringLiteral("12345678909"));
    EXPECT_EQ(eventos[1].toObject().value(QStringLiteral("situacao")).toString(), QStringLiteral("stTransmitido"));
    EXPECT_EQ(json.value(QStringLiteral("ambiente")).toString(), QStringLiteral("taHomologacao"));

    TCarvontelModeloReinfTransmissao lida;
    FromJSONObject(lida, json);
    // Equality after reading back covers every member, the nested events included.
    EXPECT_EQ(lida, transmissao);
    // QList::value gives a default event when the list is empty, so a lost list fails this check
    // instead of reading out of range.
    EXPECT_EQ(lida.eventosR2020.value(0).registro, TCVReinfRegistro::r2020);
    // From text too, line breaks inside texts included.
    TCarvontelModeloReinfTransmissao doTexto;
    // Going through text as well puts the escaping of quotes and CR LF in mensagemR4010 on the
    // round trip.
    FromJSONObject(doTexto, Parse(ToJSONString(transmissao)));
    EXPECT_EQ(doTexto, transmissao);
}

TEST(CarvontelModelsReinfTransmissaoTest, SendingRequestPutsTheMonthFirst)
{
    TCarvontelModeloReinfTransmissaoEnvio envio;
    envio.mes = 3;
    envio.ano = 2025;
    // The request is written with mes before ano, as the exact string shows.
    EXPECT_EQ(ToJSONString(envio), QStringLiteral(R"({"mes":3,"ano":2025})"));
    TCarvontelModeloReinfTransmissaoEnvio lido;
    // Reading does not depend on order: ano first in the input still fills both members.
    FromJSONString(lido, QStringLiteral(R"({"ano":2024,"mes":12})"));
    EXPECT_EQ(lido.mes, 12);
    EXPECT_EQ(lido.ano, 2024);
}

TEST(CarvontelModelsReinfTransmissaoTest, RegistrationEnumerationsByIdentifier)
{
    TCarvontelModeloReinfTransmissaoR1000 r1000;
    // Enumerations are read by identifier. validadeInicio is a bare date and validadeFim has a
    // time, and both are accepted.
    FromJSONString(r1000, QStringLiteral(
                              R"({"classificacaoTributaria":"ctEmpresaDecreto5_436_2005",)"
                              R"("situacaoPessoaJuridica":"spjIncorporacao","situacao":"stTransmitido",)"
                              R"("obrigaEscrituracao":true,"entidadeVinculadaUniao":true,"sequencial":4,)"
                              R"("validadeInicio":"2025-01-01","validadeFim":"2025-12-31T00:00:00"})"));
    EXPECT_EQ(r1000.classificacaoTributaria, TCVReinfClassificacaoTributariaTabela08::ctEmpresaDecreto5_436_2005);
    EXPECT_EQ(r1000.situacaoPessoaJuridica, TCVReinfSituacaoPessoaJuridica::spjIncorporacao);
    EXPECT_EQ(r1000.situacao, TCVReinfSituacaoTransmissao::stTransmitido);
    EXPECT_TRUE(r1000.obrigaEscrituracao);
    // desoneracaoFolhaPagamento is absent from the input and stays false.
    EXPECT_FALSE(r1000.desoneracaoFolhaPagamento);
    EXPECT_TRUE(r1000.entidadeVinculadaUniao);
    EXPECT_EQ(r1000.sequencial, 4);
    // Both dates read as midnight, so the bare date and the date with a zero time give the same
    // value.
    EXPECT_EQ(Text(r1000.validadeInicio), QStringLiteral("2025-01-01 00:00:00.000"));
    EXPECT_EQ(Text(r1000.validadeFim), QStringLiteral("2025-12-31 00:00:00.000"));
    TCarvontelModeloReinfTransmissaoR1000 r1000Lido;
    FromJSONString(r1000Lido, ToJSONString(r1000));
    EXPECT_EQ(r1000Lido, r1000);

    TCarvontelModeloReinfEntidadeLigada entidade;
    // A new linked entity defaults to telFundoInvestimento.
    EXPECT_EQ(entidade.tipoLigacao, TCVReinfTipoEntidadeLigacao::telFundoInvestimento);
    FromJSONString(entidade, QStringLiteral(R"({"tipoLigacao":"telSociedadeParticipacao","situacao":"stEmExclusao"})"));
    EXPECT_EQ(entidade.tipoLigacao, TCVReinfTipoEntidadeLigacao::telSociedadeParticipacao);
    EXPECT_EQ(entidade.situacao, TCVReinfSituacaoTransmissao::stEmExclusao);

    TCarvontelModeloReinfFechamentoPeriodo fechamento;
    FromJSONString(fechamento, QStringLiteral(R"({"registro":"r2099","situacao":"stEmProcessamento"})"));
    EXPECT_EQ(fechamento.registro, TCVReinfRegistro::r2099);
    // The written object equals the input exactly, so a closing whose other members are at their
    // defaults writes nothing else, not even data.
    EXPECT_EQ(ToJSONObject(fechamento), Parse(R"({"registro":"r2099","situacao":"stEmProcessamento"})"));
}

TEST(CarvontelModelsReinfTransmissaoTest, IncomeStatementValuesArePlainFloats)
{
    // The four amounts are checked by property type, so a move to a decimal or currency type fails
    // here.
    const QMetaObject &meta = TCarvontelModeloReinfInformeRendimento::staticMetaObject;
    for (const char *valor : {"valorDividendo", "valorContribuicaoSocialRetidoNaFonte", "valorIRRetidoNaFonte",
                              "valorRendimentos"})
        EXPECT_EQ(TypeOf(meta, valor), QMetaType::fromType<double>()) << valor;

    TCarvontelModeloReinfInformeRendimento informe;
    informe.numeroDocumento = QStringLiteral("12345678909");
    informe.dataInformacao = EncodeDate(2025, 2, 28);
    informe.calendario = 2024;
    informe.exercicio = 2025;
    informe.valorDividendo = 0.1;
    informe.valorIRRetidoNaFonte = 1234.56789;
    informe.valorRendimentos = 1e-5;
    const QString text = ToJSONString(informe);
    // 0.1 must be written as 0.1 with no float noise. The fragment also fixes calendario and
    // exercicio as the members just before valorDividendo.
    EXPECT_TRUE(text.contains(QStringLiteral(R"("calendario":2024,"exercicio":2025,"valorDividendo":0.1,)")))
        << text.toStdString();
    TCarvontelModeloReinfInformeRendimento lido;
    FromJSONString(lido, text);
    // 1234.56789 and 1e-5 must read back equal to the doubles that were set, so the text has to
    // keep enough digits.
    EXPECT_EQ(lido, informe);
}
