#include "client/Carvontel.Modelo.Conta.h"
#include "client/Carvontel.Modelo.ContaLog.h"
#include "client/Carvontel.Modelo.ContaLogFiltro.h"
#include "platform/Exceptions.h"
#include "rest/KTJSON.Helper.h"

#include "tests/client/CarvontelModelTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace CarvontelModelTest;

namespace
{
// An NF-e and an NFC-e of an account carry the same members.
QString NewAccountDocument()
{
    // The default NF-e and NF-C-e members serialise to this same text, with only situacao set to
    // snEmAberto. The expectation below uses it twice, so a member added to either document type
    // must be added here too.
    return QStringLiteral(R"({"rpCarvontel":"","situacao":"snEmAberto","dataAutorizacao":"",)"
                          R"("numeroEletronico":"","protocolo":"","serie":"","dataCancelamento":"",)"
                          R"("protocoloCancelamento":"","justificativaCancelamento":"","motivoErro":"",)"
                          R"("situacaoDescription":""})");
}
} // namespace

// The exact text pins the names and order of the account, its consumer and its three documents.
TEST(CarvontelModelsContaTest, NewAccountWithEveryMember)
{
    // The expectation is spliced from raw strings and NewAccountDocument, in the exact order the
    // mapper writes members. The two tax documents come after codigoMunicipioConsumo, and the item
    // and payment lists come last.
    const QString expected =
        QStringLiteral(
            R"({"idConta":0,"idContaSubstituida":0,"_id":"","RP":"","ambiente":"taHomologacao","serie":"",)"
            R"("serieFiscal":"","situacaoRP":"srNormal","naturezaOperacao":"","dataEncerramento":"",)"
            R"("dataEmissao":"","dataCancelamento":"","motivoCancelamento":"","valorTotal":0,"ratePlanCode":"",)"
            R"("codigoDaReserva":"","codigoFaturamentoAgencia":"","valorDeducoes":0,"emitir":false,)"
            R"("observacao":"","permiteReabertura":false,"permiteCancelamento":false,)"
            R"("contaConsumidor":{"tipoDocumento":"tCNPJ","numDocumento":"","nome":"","inscricaoEstadual":"",)"
            R"("inscricaoMunicipal":"","email":"","ddd":"","numeroTelefone":"","codigoOutrosSistemas":"",)"
            R"("cep":"","tipoLogradouro":"tRua","logradouro":"","bairro":"","codigoCidade":"",)"
            R"("descricaoCidade":"","complemento":"","uf":"","numero":"","nomePais":"","codigoBCB":"",)"
            R"("retencaoIss":false,"retencaoFederal":false,"retencaoIRRF":false,"retencaoCSLL":false,)"
            R"("retencaoPIS":false,"retencaoCOFINS":false},)"
            R"("contaLancamentos":[],"situacaoRPDescription":"","codigoMunicipioConsumo":"",)") +
        QStringLiteral(R"("contaNFe":)") + NewAccountDocument() + QStringLiteral(R"(,"contaNFCe":)") +
        NewAccountDocument() +
        QStringLiteral(
            R"(,"contaNFSe":{"idContaNFSe":0,"idConta":0,"idEmpresa":"","rpCarvontel":"",)"
            R"("status":"sEmProcessamento","situacao":"snEmAberto","dataEnvio":"","dataAutorizacao":"",)"
            R"("numeroEletronico":"","codVerificacao":"","protocolo":"","serie":"","dataCancelamento":"",)"
            R"("chaveCancelamento":"","motivoErro":"","situacaoDescription":""},)"
            R"("contaItens":[],"contaPagamentos":[]})");
    // Because the whole text is compared, renaming, reordering, adding or dropping any member
    // fails this test, even if all values still match. Empty lists appear as [] and zero money
    // appears as 0.
    EXPECT_EQ(ToJSONString(TCarvontelModeloConta()), expected);
}

TEST(CarvontelModelsContaTest, NewAccountDefaults)
{
    const TCarvontelModeloConta conta;
    EXPECT_EQ(conta.ambiente, TCVAmbiente::taHomologacao);
    EXPECT_EQ(conta.situacaoRP, TCVSituacaoRP::srNormal);
    EXPECT_FALSE(conta.emitir);
    EXPECT_FALSE(conta.permiteReabertura);
    EXPECT_FALSE(conta.permiteCancelamento);
    // ContaSemItem and ContaSemLancamento report true while their lists are empty, which is the
    // state of a new account.
    EXPECT_TRUE(conta.ContaSemItem());
    EXPECT_TRUE(conta.ContaSemLancamento());
    EXPECT_TRUE(conta.contaPagamentos.isEmpty());
    // A default Currency is the zero amount the JSON above shows as "valorTotal":0.
    EXPECT_EQ(conta.valorTotal, Currency());
    EXPECT_EQ(conta.contaConsumidor, TCarvontelModeloContaConsumidor());
    EXPECT_EQ(conta.contaNFe, TCarvontelModeloContaNFe());
    EXPECT_EQ(conta.contaNFCe, TCarvontelModeloContaNFCe());
    // Only the NFS-e member starts with a status, sEmProcessamento, besides its situacao.
    EXPECT_EQ(conta.contaNFSe.status, TCVStatus::sEmProcessamento);
    EXPECT_EQ(conta.contaNFSe.situacao, TCVSituacaoNota::snEmAberto);

    // A payment built on its own starts as cash, with no integration and no card brand. Its valor
    // is a plain double, so the test compares it with 0.0.
    const TCarvontelModeloPagamento pagamento;
    EXPECT_EQ(pagamento.forma, TCVFormaPagamento::fpDinheiro);
    EXPECT_EQ(pagamento.tipoIntegracao, TCVTipoIntegracaoPagamento::tipNull);
    EXPECT_EQ(pagamento.bandeiraCartao, TCVBandeiraOperadora::boNull);
    EXPECT_EQ(pagamento.valor, 0.0);
}

TEST(CarvontelModelsContaTest, AddAndActiveElements)
{
    TCarvontelModeloConta conta;
    // AddItem appends a default item, and ActiveItem returns a reference to the last element, so
    // the assignment edits the item just added.
    conta.AddItem();
    conta.ActiveItem().descricao = QStringLiteral("primeiro");
    conta.AddItem();
    conta.ActiveItem().descricao = QStringLiteral("segundo");
    ASSERT_EQ(conta.contaItens.size(), 2);
    EXPECT_EQ(conta.contaItens[0].descricao, QStringLiteral("primeiro"));
    // After two AddItem calls, ActiveItem is the second item, while the first keeps its own text.
    EXPECT_EQ(conta.ActiveItem().descricao, QStringLiteral("segundo"));
    EXPECT_FALSE(conta.ContaSemItem());
    // Items and entries are separate lists, so adding an item leaves the account without entries.
    EXPECT_TRUE(conta.ContaSemLancamento());

    conta.AddLancamento();
    conta.ActiveLancamento().valorTotal = Currency::FromDouble(9.9);
    EXPECT_FALSE(conta.ContaSemLancamento());
    // Currency keeps four decimal places as an integer scaled by 10000. For example,
    // FromDouble(9.9) is stored as 9.9 × 10000 = 99000.
    EXPECT_EQ(conta.contaLancamentos.constFirst().valorTotal, Currency::FromScaled(99000));

    // A payment added to an account starts as cash, like one made on its own.
    conta.AddPagamento();
    // AddPagamento appends a payment equal to a default-constructed one.
    EXPECT_EQ(conta.ActivePagamento(), TCarvontelModeloPagamento());
    EXPECT_EQ(conta.ActivePagamento().forma, TCVFormaPagamento::fpDinheiro);
    EXPECT_EQ(conta.ActivePagamento().tipoIntegracao, TCVTipoIntegracaoPagamento::tipNull);
}

TEST(CarvontelModelsContaTest, ActiveElementOfAnEmptyListRaises)
{
    TCarvontelModeloConta conta;
    // Every Active* accessor throws EArgumentOutOfRangeException when its own list is empty,
    // instead of returning a reference to nothing.
    EXPECT_THROW(conta.ActiveItem(), EArgumentOutOfRangeException);
    EXPECT_THROW(conta.ActiveLancamento(), EArgumentOutOfRangeException);
    try {
        conta.ActivePagamento();
        FAIL() << "no exception";
    } catch (const EArgumentOutOfRangeException &e) {
        // The exception carries this fixed message.
        EXPECT_EQ(e.Message(), QStringLiteral("Argument out of range"));
    }
    // Items do not stand in for payments.
    conta.AddItem();
    // ActivePagamento looks only at the payment list, so a non-empty item list does not stop the
    // exception.
    EXPECT_THROW(conta.ActivePagamento(), EArgumentOutOfRangeException);
}

// Money, moments and floating-point keys must reach the mapper as their own types.
TEST(CarvontelModelsContaTest, MoneyDatesAndKeysHaveTheirTypes)
{
    // ExpectPropertyTypes takes a meta-object, a property name and the expected QMetaType. Ids are
    // doubles rather than integers. Note that an entry's valorUnitario is Currency while an item's
    // valorUnitario is double, so these two must not be swapped.
    const QMetaObject &conta = TCarvontelModeloConta::staticMetaObject;
    const QMetaObject &item = TCarvontelModeloContaItem::staticMetaObject;
    const QMetaObject &lancamento = TCarvontelModeloContaLancamento::staticMetaObject;
    const QMetaType money = QMetaType::fromType<Currency>();
    const QMetaType moment = QMetaType::fromType<TDateTime>();
    const QMetaType real = QMetaType::fromType<double>();
    ExpectPropertyTypes({
        {&conta, "idConta", real},
        {&conta, "idContaSubstituida", real},
        {&conta, "valorTotal", money},
        {&conta, "valorDeducoes", money},
        {&conta, "dataEncerramento", moment},
        {&conta, "ambiente", QMetaType::fromType<TCVAmbiente>()},
        {&conta, "contaItens", QMetaType::fromType<QList<TCarvontelModeloContaItem>>()},
        {&item, "valorUnitario", real},
        {&item, "outrosValores", money},
        {&lancamento, "quantidade", real},
        {&lancamento, "valorUnitario", money},
        {&lancamento, "issValorRetido", money},
        {&lancamento, "pisAliquota", real},
        {&TCarvontelModeloContaNFSe::staticMetaObject, "idContaNFSe", real},
        {&TCarvontelModeloContaLog::staticMetaObject, "idContaLog", real},
        {&TCarvontelModeloContaLog::staticMetaObject, "valorTotal", money},
        {&TCarvontelModeloContaLogFiltro::staticMetaObject, "dataEncerramentoFinal", moment},
        {&TCarvontelModeloPagamento::staticMetaObject, "valor", real},
    });
}

TEST(CarvontelModelsContaTest, FilledAccountAsSent)
{
    TCarvontelModeloConta conta;
    conta.idConta = 1234567;
    conta.RP = QStringLiteral("RP-9");
    // FromDouble keeps all four decimals here, so the JSON number below is 1234.5678 exactly.
    conta.valorTotal = Currency::FromDouble(1234.5678);
    // A moment with a time of day is written as date and time, "2024-03-05T14:30:00". The
    // EncodeDate value set further down comes out as the date alone, "2024-03-04".
    conta.dataEncerramento = EncodeDateTime(2024, 3, 5, 14, 30, 0, 0);
    conta.emitir = true;
    conta.contaConsumidor.tipoDocumento = TCVTipoDocumento::tCPF;
    conta.contaConsumidor.retencaoIRRF = true;
    conta.AddItem();
    conta.ActiveItem().codigoNCM = QStringLiteral("22021000");
    conta.ActiveItem().valorUnitario = 7.25;
    conta.ActiveItem().outrosValores = Currency::FromDouble(0.1);
    conta.AddLancamento();
    conta.ActiveLancamento().dataLancamento = EncodeDate(2024, 3, 4);
    conta.ActiveLancamento().issValorRetido = Currency::FromDouble(2.5);
    conta.AddPagamento();
    conta.ActivePagamento().forma = TCVFormaPagamento::fpCartaoCredito;
    conta.ActivePagamento().valor = 80.5;
    conta.ActivePagamento().bandeiraCartao = TCVBandeiraOperadora::boElo;
    conta.ActivePagamento().tipoIntegracao = TCVTipoIntegracaoPagamento::tipTEF;

    // Empty texts and zeros are left out; enumerations and flags always go.
    EXPECT_EQ(ToJSONObject(conta),
              Parse(R"({"idConta":1234567,"RP":"RP-9","ambiente":"taHomologacao","situacaoRP":"srNormal",)"
                    R"("dataEncerramento":"2024-03-05T14:30:00","valorTotal":1234.5678,"emitir":true,)"
                    R"("permiteReabertura":false,"permiteCancelamento":false,)"
                    R"("contaConsumidor":{"tipoDocumento":"tCPF","tipoLogradouro":"tRua","retencaoIss":false,)"
                    R"("retencaoFederal":false,"retencaoIRRF":true,"retencaoCSLL":false,"retencaoPIS":false,)"
                    R"("retencaoCOFINS":false},)"
                    R"("contaLancamentos":[{"dataLancamento":"2024-03-04","issValorRetido":2.5}],)"
                    R"("contaNFe":{"situacao":"snEmAberto"},"contaNFCe":{"situacao":"snEmAberto"},)"
                    R"("contaNFSe":{"status":"sEmProcessamento","situacao":"snEmAberto"},)"
                    R"("contaItens":[{"codigoNCM":"22021000","valorUnitario":7.25,"outrosValores":0.1}],)"
                    R"("contaPagamentos":[{"forma":"fpCartaoCredito","valor":80.5,"bandeiraCartao":"boElo",)"
                    R"("tipoIntegracao":"tipTEF"}]})"));
}

TEST(CarvontelModelsContaTest, FilledAccountRoundTrip)
{
    TCarvontelModeloConta conta;
    // This id is far beyond the 32-bit integer range, so the round trip checks that the double
    // survives without loss.
    conta.idContaSubstituida = 987654321012.0;
    conta._id = QStringLiteral("65f0c0ffee");
    conta.ambiente = TCVAmbiente::taProducao;
    conta.situacaoRP = TCVSituacaoRP::srEmCancelamento;
    conta.dataEmissao = EncodeDateTime(2023, 12, 31, 23, 59, 59, 0);
    // A negative scaled value of -12345 stands for -1.2345, which checks that signed money is read
    // back.
    conta.valorDeducoes = Currency::FromScaled(-12345);
    conta.permiteCancelamento = true;
    // The quotes and the accented letter check that text escaping survives both ways.
    conta.contaConsumidor.nome = QStringLiteral("José \"Zé\" da Silva");
    conta.contaConsumidor.tipoLogradouro = TCVTipoLogradouro::tAvenida;
    conta.contaNFSe.status = TCVStatus::sErro;
    conta.contaNFSe.dataEnvio = EncodeDate(2024, 1, 2);
    conta.contaNFCe.situacao = TCVSituacaoNota::snAutorizada;
    conta.contaNFe.situacao = TCVSituacaoNota::snDenegada;
    // Each pass appends one item, one entry and one payment and edits each through its Active*
    // accessor. With i = 2, outrosValores becomes FromScaled(2 × 12345) = 24690, which the check
    // below reads back.
    for (int i = 1; i <= 2; ++i) {
        conta.AddItem();
        conta.ActiveItem().quantidade = i * 1.5;
        conta.ActiveItem().outrosValores = Currency::FromScaled(i * 12345);
        conta.AddLancamento();
        conta.ActiveLancamento().valorUnitario = Currency::FromScaled(i * 10001);
        conta.ActiveLancamento().irrfAliquota = 1.5;
        conta.AddPagamento();
        conta.ActivePagamento().forma = TCVFormaPagamento::fpPIX;
        conta.ActivePagamento().nsuTransacao = QString::number(i);
    }
    // RoundTrip writes the account to JSON and reads it into a new account. Comparing the two with
    // the model's == covers every nested member and list.
    const TCarvontelModeloConta lida = RoundTrip(conta);
    EXPECT_EQ(lida, conta);
    EXPECT_EQ(lida.contaItens[1].outrosValores, Currency::FromScaled(24690));
    EXPECT_EQ(lida.contaConsumidor.nome, conta.contaConsumidor.nome);
}

TEST(CarvontelModelsContaTest, EnumerationsReadByIdentifier)
{
    TCarvontelModeloConta conta;
    // Enumerations are given by their identifier text, at the top level, in nested objects and
    // inside list elements.
    FromJSONString(conta, QStringLiteral(
                              R"({"ambiente":"taProducao","situacaoRP":"srBloqueado",)"
                              R"("contaConsumidor":{"tipoDocumento":"tPassaporte","tipoLogradouro":"tEstrada"},)"
                              R"("contaNFSe":{"status":"sEmFila","situacao":"snContingencia"},)"
                              R"("contaPagamentos":[{"forma":"fpValeRefeicao","bandeiraCartao":"boHipercard",)"
                              R"("tipoIntegracao":"tipPOS"},{"valor":3}]})"));
    EXPECT_EQ(conta.ambiente, TCVAmbiente::taProducao);
    EXPECT_EQ(conta.situacaoRP, TCVSituacaoRP::srBloqueado);
    EXPECT_EQ(conta.contaConsumidor.tipoDocumento, TCVTipoDocumento::tPassaporte);
    EXPECT_EQ(conta.contaConsumidor.tipoLogradouro, TCVTipoLogradouro::tEstrada);
    EXPECT_EQ(conta.contaNFSe.status, TCVStatus::sEmFila);
    EXPECT_EQ(conta.contaNFSe.situacao, TCVSituacaoNota::snContingencia);
    ASSERT_EQ(conta.contaPagamentos.size(), 2);
    EXPECT_EQ(conta.contaPagamentos[0].forma, TCVFormaPagamento::fpValeRefeicao);
    EXPECT_EQ(conta.contaPagamentos[0].bandeiraCartao, TCVBandeiraOperadora::boHipercard);
    EXPECT_EQ(conta.contaPagamentos[0].tipoIntegracao, TCVTipoIntegracaoPagamento::tipPOS);
    // A payment read without its members keeps a new payment's defaults.
    EXPECT_EQ(conta.contaPagamentos[1].forma, TCVFormaPagamento::fpDinheiro);
    // The JSON integer 3 is read into the double valor as 3.0.
    EXPECT_EQ(conta.contaPagamentos[1].valor, 3.0);
}

// The account log's key to its account keeps its leading underscore; a list of account keys
// travels as one array.
TEST(CarvontelModelsContaTest, LogAndKeysAsTheServiceNamesThem)
{
    TCarvontelModeloContaLog log;
    // The key to the account is read through the member that keeps its leading underscore,
    // _idConta. The date is a leap day, and 10.01 reads as scaled 100100.
    FromJSONString(log, QStringLiteral(R"({"idContaLog":42,"_idConta":"c1","RP":"7",)"
                                       R"("dataEncerramento":"2024-02-29T08:00:00","valorTotal":10.01,"erro":"x"})"));
    EXPECT_EQ(log.idContaLog, 42.0);
    EXPECT_EQ(log._idConta, QStringLiteral("c1"));
    EXPECT_EQ(log.RP, QStringLiteral("7"));
    EXPECT_EQ(log.dataEncerramento, EncodeDateTime(2024, 2, 29, 8, 0, 0, 0));
    EXPECT_EQ(log.valorTotal, Currency::FromScaled(100100));

    TCarvontelModeloContaId id;
    id.idConta = 5;
    id.serie = QStringLiteral("1");
    id.RP = QStringLiteral("RP5");
    // The id model writes exactly these three members in this order.
    EXPECT_EQ(ToJSONString(id), QStringLiteral(R"({"idConta":5,"serie":"1","RP":"RP5"})"));

    TCarvontelModeloContaLogFiltro filtro;
    filtro.dataEncerramentoInicial = EncodeDate(2024, 1, 1);
    // The final date that was never set is written as an empty string by ToJSONString. The initial
    // date is written as the date alone.
    EXPECT_EQ(ToJSONString(filtro),
              QStringLiteral(R"({"dataEncerramentoInicial":"2024-01-01","dataEncerramentoFinal":""})"));
}
