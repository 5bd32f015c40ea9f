/*
 * Tests the electronic note with its check, return and manifest, the note item with its check,
 * attachments and embedded tax rule, the fiscal note with recipient, issuer, items and payments,
 * and the correction letter. It pins default JSON text and property types, reads enumerations by
 * identifier, and covers the helpers XmlDestinatario, AddItem and AddPagamento (which return an
 * index), the check's AddItem and CalcularTroco. The fiscal note's change calculation is traced
 * case by case against scaled money values. Each test uses its own objects.
 */
#include "client/Carvontel.Modelo.CCe.h"
#include "client/Carvontel.Modelo.NotaEletronica.h"
#include "client/Carvontel.Modelo.NotaFiscal.h"
#include "rest/KTJSON.Helper.h"

#include "tests/client/CarvontelModelTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <vector>

using namespace CarvontelModelTest;

// The exact text pins the names and order of the note, its check, return and manifest.
TEST(CarvontelModelsNotaTest, NewNoteWithEveryMember)
{
    // modelo defaults to meNFSe and status is an integer 0. The check, return and manifest are
    // written as nested objects with their own defaults.
    EXPECT_EQ(
        ToJSONString(TCarvontelModeloNotaEletronica()),
        QStringLiteral(
            R"({"RP":"","numeroNota":0,"serie":"","idConta":0,"_id":"","integrationCode":"","dataEmissao":"",)"
            R"("dataEmissaoSefaz":"","valorTotal":0,"nomeEmitente":"","numeroDocumentoEmitente":"",)"
            R"("inscricaoEstadualEmitente":"","nomeDestinatario":"","numeroDocumentoDestinatario":"",)"
            R"("emailDestinatario":"","formaEmissao":"feNormal","tipoOperacao":"toSaida","situacao":"snEmAberto",)"
            R"("protocolo":"","chaveEletronica":"","chaveDevolvida":"","numeroRecibo":"","nsu":"",)"
            R"("dataCancelamento":"","protocoloCancelamento":"","justificativaCancelamento":"","erro":"",)"
            R"("dataErro":"","status":0,"hook":"",)"
            R"("conferencia":{"conferido":false,"chaveEletronica":"","data":"","idUsuario":"","nomeUsuario":"",)"
            R"("emailUsuario":"","observacao":"","status":"scEmAberto","itens":[]},)"
            R"("devolucao":{"situacao":"sdSemDevolucao","data":"","idUsuario":"","nomeUsuario":"",)"
            R"("emailUsuario":""},)"
            R"("manifesto":{"tipo":"smSemManifesto","justificativa":"","data":"","dataRecebimento":"",)"
            R"("protocolo":"","status":0,"motivo":"","tipoEvento":"","descricaoEvento":"","cnpjDestinatario":"",)"
            R"("emailDestinatario":"","sequencial":0},)"
            R"("itens":[],"modelo":"meNFSe","xmlContent":"","integrado":false})"));
}

// The item and its check, to the letter; the tax rule inside it is pinned with the tax registers.
TEST(CarvontelModelsNotaTest, NewItemWithEveryMember)
{
    // The embedded tax rule is written as the rule's own default text, so a change to the rule's
    // members reaches this expectation without editing it. The closing brace is appended after the
    // rule.
    EXPECT_EQ(ToJSONString(TCarvontelModeloItemNota()),
              QStringLiteral(
                  R"({"numeroItem":0,"codigoProduto":"","descricaoProduto":"","codigoNCM":"","codigoCEST":"",)"
                  R"("codigoEAN":"","codigoNBS":"","unidadeMedida":"","quantidade":0,"valorUnitario":0,)"
                  R"("valorFrete":0,"valorSeguro":0,"outrosValores":0,"valorDesconto":0,"chaveNFCe":"",)"
                  R"("valorIssRetido":0,"conferencia":{"conferido":false,"numeroItem":0,"quantidade":0,)"
                  R"("quantidadeConferida":0,"unidadeConferida":"","dataValidade":"","diferenca":0,"data":"",)"
                  R"("idUsuario":"","nomeUsuario":"","observacao":""},"anexos":[],"regraFiscal":)") +
                  ToJSONString(TCarvontelModeloRegraFiscal()) + QLatin1Char('}'));
}

// The fiscal note's own members to the letter; recipient and issuer are the person models.
TEST(CarvontelModelsNotaTest, NewFiscalNoteWithEveryMember)
{
    // A new recipient is not an ICMS taxpayer by default.
    const TCarvontelModeloNotaFiscal nota;
    EXPECT_EQ(nota.destinatario.indicadorIE, TCVIndicadorIE::ieNaoContribuinte);
    // The recipient and issuer parts come from their own models' default text, so only the fiscal
    // note's direct members are pinned here.
    EXPECT_EQ(ToJSONString(nota),
              QStringLiteral(
                  R"({"idPessoa":0,"_id":"","RP":"","numeroNota":0,"serie":"","naturezaOperacao":"",)"
                  R"("dataEmissao":"","dataCompetencia":"","valorTotalNF":0,"valorTroco":0,)"
                  R"("informacoesAdicionais":"","informacoesAdicionaisFisco":"","idConta":0,"codigoDaReserva":"",)"
                  R"("integrationCode":"","chaveEletronica":"","destinatario":)") +
                  ToJSONString(TCarvontelModeloDestinatario()) + QStringLiteral(R"(,"emitente":)") +
                  ToJSONString(TCarvontelModeloPessoa()) +
                  QStringLiteral(R"(,"codigoMunicipioConsumo":"","itens":[],"pagamentos":[]})"));
    EXPECT_EQ(ToJSONString(TCarvontelModeloCCe()),
              QStringLiteral(R"({"chaveEletronica":"","textoCorrecao":"","dataEmissao":"","protocolo":"",)"
                             R"("sequencial":0})"));
}

TEST(CarvontelModelsNotaTest, MoneyDatesAndNumbersHaveTheirTypes)
{
    const QMetaObject &nota = TCarvontelModeloNotaEletronica::staticMetaObject;
    const QMetaObject &item = TCarvontelModeloItemNota::staticMetaObject;
    const QMetaObject &conferencia = TCarvontelModeloItemConferencia::staticMetaObject;
    const QMetaObject &fiscal = TCarvontelModeloNotaFiscal::staticMetaObject;
    const QMetaType money = QMetaType::fromType<Currency>();
    const QMetaType moment = QMetaType::fromType<TDateTime>();
    const QMetaType real = QMetaType::fromType<double>();
    const QMetaType integer = QMetaType::fromType<int>();
    // A note's status and its manifest's sequencial are int, not double. An item's quantidade is
    // double, while a check item's quantidade and quantidadeConferida are Currency.
    ExpectPropertyTypes({
        {&nota, "numeroNota", real},
        {&nota, "idConta", real},
        {&nota, "valorTotal", money},
        {&nota, "dataEmissaoSefaz", moment},
        {&nota, "status", integer},
        {&nota, "tipoOperacao", QMetaType::fromType<TCVTipoOperacao>()},
        {&nota, "itens", QMetaType::fromType<QList<TCarvontelModeloItemNota>>()},
        {&TCarvontelModeloNotaEletronicaManifesto::staticMetaObject, "sequencial", integer},
        {&item, "quantidade", real},
        {&item, "valorUnitario", money},
        {&item, "valorIssRetido", money},
        {&item, "anexos", QMetaType::fromType<QList<TCarvontelModeloAnexo>>()},
        {&conferencia, "quantidade", money},
        {&conferencia, "quantidadeConferida", money},
        {&conferencia, "dataValidade", moment},
        {&fiscal, "idPessoa", real},
        {&fiscal, "valorTroco", money},
        {&fiscal, "destinatario", QMetaType::fromType<TCarvontelModeloDestinatario>()},
        {&fiscal, "emitente", QMetaType::fromType<TCarvontelModeloPessoa>()},
        {&TCarvontelModeloCCe::staticMetaObject, "sequencial", integer},
    });
}

TEST(CarvontelModelsNotaTest, NewNoteDefaults)
{
    const TCarvontelModeloNotaEletronica nota;
    EXPECT_EQ(nota.tipoOperacao, TCVTipoOperacao::toSaida);
    EXPECT_EQ(nota.manifesto.tipo, TCVSituacaoManifesto::smSemManifesto);
    EXPECT_TRUE(nota.itens.isEmpty());
    EXPECT_TRUE(nota.conferencia.itens.isEmpty());
    EXPECT_EQ(nota.devolucao, TCarvontelModeloNotaEletronicaDevolucao());
    EXPECT_EQ(nota.devolucao.situacao, TCVSituacaoDevolucao::sdSemDevolucao);

    // A note read without the member stays an outgoing one.
    TCarvontelModeloNotaEletronica lida;
    // FromJSONString leaves members missing from the text at the note's defaults, so tipoOperacao
    // stays toSaida.
    FromJSONString(lida, QStringLiteral(R"({"chaveEletronica":"3524"})"));
    EXPECT_EQ(lida.tipoOperacao, TCVTipoOperacao::toSaida);
}

TEST(CarvontelModelsNotaTest, XmlDestinatario)
{
    TCarvontelModeloNotaEletronica nota;
    nota.chaveEletronica = QStringLiteral("35240512345678000190650010000000011000000010");
    // With no xmlContent, XmlDestinatario returns an empty optional, even though the note has a
    // key.
    EXPECT_FALSE(nota.XmlDestinatario().has_value());

    nota.xmlContent = QStringLiteral("PG5mZVByb2M+");
    // Once content is present, the file is named after the note's key and carries xmlContent
    // unchanged, and decode() turns it into the text the test pins.
    const std::optional<TPluginModeloArquivo> arquivo = nota.XmlDestinatario();
    ASSERT_TRUE(arquivo.has_value());
    EXPECT_EQ(arquivo->fileName, nota.chaveEletronica);
    EXPECT_EQ(arquivo->content, nota.xmlContent);
    EXPECT_EQ(arquivo->decode(), QStringLiteral("<nfeProc>"));
}

TEST(CarvontelModelsNotaTest, CheckAddItem)
{
    TCarvontelModeloNotaEletronicaConferencia conferencia;
    // The check's AddItem takes the item number, counted quantity, unit, expiry date and remark,
    // and appends one check item. FromDouble(2.5) is stored as 25000.
    conferencia.AddItem(1, Currency::FromDouble(2.5), QStringLiteral("CX"), EncodeDate(2025, 6, 30),
                        QStringLiteral("avaria"));
    // A zero TDateTime and an empty remark are accepted as they are.
    conferencia.AddItem(2, Currency::FromScaled(10000), QStringLiteral("UN"), TDateTime(), QString());
    ASSERT_EQ(conferencia.itens.size(), 2);
    const TCarvontelModeloItemConferencia &primeiro = conferencia.itens[0];
    EXPECT_EQ(primeiro.numeroItem, 1);
    EXPECT_EQ(primeiro.quantidadeConferida, Currency::FromScaled(25000));
    EXPECT_EQ(primeiro.unidadeConferida, QStringLiteral("CX"));
    EXPECT_EQ(primeiro.dataValidade, EncodeDate(2025, 6, 30));
    EXPECT_EQ(primeiro.observacao, QStringLiteral("avaria"));
    // The other members are a new check's.
    EXPECT_FALSE(primeiro.conferido);
    EXPECT_EQ(primeiro.quantidade, Currency());
    EXPECT_EQ(conferencia.itens[1].numeroItem, 2);

    // ToJSONObject drops the zero quantidade and the empty texts and dates, but keeps the
    // conferido flag.
    EXPECT_EQ(ToJSONObject(conferencia).value(QStringLiteral("itens")).toArray().at(0).toObject(),
              Parse(R"({"conferido":false,"numeroItem":1,"quantidadeConferida":2.5,"unidadeConferida":"CX",)"
                    R"("dataValidade":"2025-06-30","observacao":"avaria"})"));
}

TEST(CarvontelModelsNotaTest, FiscalNoteAddsItemsAndPayments)
{
    TCarvontelModeloNotaFiscal nota;
    // AddItem returns the index of the item it appended: 0 first, then 1.
    EXPECT_EQ(nota.AddItem(), 0);
    EXPECT_EQ(nota.AddItem(), 1);
    ASSERT_EQ(nota.itens.size(), 2);
    for (const TCarvontelModeloItemNota &item : nota.itens) {
        EXPECT_EQ(item.conferencia, TCarvontelModeloItemConferencia());
        EXPECT_TRUE(item.anexos.isEmpty());
        EXPECT_TRUE(item.regraFiscal.creditosPresumidos.isEmpty());
        EXPECT_TRUE(item.regraFiscal.itens.isEmpty());
    }
    // AddPagamento also returns the new payment's index, which the change test uses to set valor
    // in place.
    EXPECT_EQ(nota.AddPagamento(), 0);
    EXPECT_EQ(nota.AddPagamento(), 1);
    EXPECT_EQ(nota.pagamentos[1].forma, TCVFormaPagamento::fpDinheiro);
    EXPECT_EQ(nota.pagamentos[1].tipoIntegracao, TCVTipoIntegracaoPagamento::tipNull);
}

// The change is what the payments exceed the total by, each payment taken off at money precision;
// never negative.
TEST(CarvontelModelsNotaTest, CalcularTroco)
{
    struct Case
    {
        double total;
        std::vector<double> pagamentos;
        qint64 trocoScaled;
    };
    // Each case gives the total, the payments and the expected change as a scaled integer. For
    // example, with total 1 and one payment of 1.00008, 1 − 1.00008 = −0.00008 rounds to −0.0001,
    // so the change is 0.0001, or scaled 1. In a case that sums to 50 with 20 and 40.01, the
    // overpayment of 10.01 gives scaled 100100.
    const Case cases[] = {
        {100, {30, 50}, 0},            // underpaid: no change
        {100, {60, 50}, 100000},       // 10 back
        {100, {}, 0},                  // nothing paid
        {100, {100}, 0},               // exact
        {50, {20, 40.01}, 100100},     // 10.01 back
        {19.99, {50}, 300100},         // 30.01 back
        {0, {0.5}, 5000},              // nothing owed
        {1, {0.00004, 1.00004}, 0},    // each step rounded: 0.99996 -> 1.0000, then -0.00004 -> 0
        {1, {1.00008}, 1},             // a single step keeps the last decimal
    };
    for (const Case &c : cases) {
        TCarvontelModeloNotaFiscal nota;
        nota.valorTotalNF = Currency::FromDouble(c.total);
        nota.valorTroco = Currency::FromDouble(123); // replaced, never added to
        for (double valor : c.pagamentos)
            nota.pagamentos[nota.AddPagamento()].valor = valor;
        nota.CalcularTroco();
        // The raw scaled value is compared, so any rounding off by one step fails.
        EXPECT_EQ(nota.valorTroco.Scaled, c.trocoScaled) << "total " << c.total;
        // CalcularTroco only writes valorTroco and leaves the total as set.
        EXPECT_EQ(nota.valorTotalNF, Currency::FromDouble(c.total));
    }
}

TEST(CarvontelModelsNotaTest, EnumerationsReadByIdentifier)
{
    TCarvontelModeloNotaEletronica nota;
    // Enumerations are read at every depth: the note itself, its manifest, check and return, and
    // an item's tax rule.
    FromJSONString(nota, QStringLiteral(
                             R"({"formaEmissao":"feContingenciaOffline","tipoOperacao":"toEntrada",)"
                             R"("situacao":"snCancelada","modelo":"meNFCe","manifesto":{"tipo":"smCiencia"},)"
                             R"("conferencia":{"status":"scRecontagemSolicitada"},)"
                             R"("devolucao":{"situacao":"sdRegistrado"},)"
                             R"("itens":[{"regraFiscal":{"motivoDesoneracaoICMS":"mdSolicitadoPeloFisco"}}]})"));
    EXPECT_EQ(nota.formaEmissao, TCVFormaEmissao::feContingenciaOffline);
    EXPECT_EQ(nota.tipoOperacao, TCVTipoOperacao::toEntrada);
    EXPECT_EQ(nota.situacao, TCVSituacaoNota::snCancelada);
    EXPECT_EQ(nota.modelo, TCVModeloEmissao::meNFCe);
    EXPECT_EQ(nota.manifesto.tipo, TCVSituacaoManifesto::smCiencia);
    EXPECT_EQ(nota.conferencia.status, TCVStatusConferencia::scRecontagemSolicitada);
    EXPECT_EQ(nota.devolucao.situacao, TCVSituacaoDevolucao::sdRegistrado);
    ASSERT_EQ(nota.itens.size(), 1);
    EXPECT_EQ(nota.itens[0].regraFiscal.motivoDesoneracaoICMS, TCVMotivoDesoneracaoICMS::mdSolicitadoPeloFisco);

    TCarvontelModeloNotaFiscal fiscal;
    FromJSONString(fiscal, QStringLiteral(R"({"destinatario":{"indicadorIE":"ieContribuinteICMS",)"
                                          R"("inscricaoEstadual":" 110.042.490.114 "},)"
                                          R"("pagamentos":[{"forma":"fpPIX"}]})"));
    EXPECT_EQ(fiscal.destinatario.indicadorIE, TCVIndicadorIE::ieContribuinteICMS);
    // inscricaoEstadual() is a method, and it returns the number without the blanks around it as
    // read.
    EXPECT_EQ(fiscal.destinatario.inscricaoEstadual(), QStringLiteral("110.042.490.114"));
    ASSERT_EQ(fiscal.pagamentos.size(), 1);
    EXPECT_EQ(fiscal.pagamentos[0].forma, TCVFormaPagamento::fpPIX);
}

// A received note with items that carry attachments and tax rules with their own lists.
TEST(CarvontelModelsNotaTest, FilledNoteRoundTrip)
{
    TCarvontelModeloNotaEletronica nota;
    // This note number is beyond what a float holds exactly, so the round trip checks it as a
    // double.
    nota.numeroNota = 123456789;
    nota.valorTotal = Currency::FromScaled(1234567);
    nota.dataEmissao = EncodeDateTime(2024, 5, 10, 9, 8, 7, 0);
    nota.tipoOperacao = TCVTipoOperacao::toEntrada;
    nota.situacao = TCVSituacaoNota::snAutorizada;
    nota.status = 100;
    nota.modelo = TCVModeloEmissao::meNFe;
    nota.integrado = true;
    nota.manifesto.tipo = TCVSituacaoManifesto::smConfirmacao;
    nota.manifesto.dataRecebimento = EncodeDateTime(2024, 5, 11, 10, 0, 0, 0);
    nota.manifesto.sequencial = 2;
    nota.conferencia.conferido = true;
    nota.conferencia.status = TCVStatusConferencia::scContado;
    nota.conferencia.AddItem(1, Currency::FromScaled(15000), QStringLiteral("KG"), EncodeDate(2024, 12, 1),
                             QStringLiteral("ok"));
    nota.devolucao.situacao = TCVSituacaoDevolucao::sdRegistrado;
    for (int i = 1; i <= 2; ++i) {
        TCarvontelModeloItemNota item;
        item.numeroItem = i;
        item.quantidade = 0.125 * i;
        item.valorUnitario = Currency::FromScaled(99999 * i);
        // A scaled value of −5000 is a difference of −0.5, which checks that negative money is
        // kept inside a nested check.
        item.conferencia.diferenca = Currency::FromScaled(-5000);
        TCarvontelModeloAnexo anexo;
        anexo.descricao = QStringLiteral("foto %1").arg(i);
        anexo.data = EncodeDate(2024, 5, i);
        anexo.content64 = QStringLiteral("AAEC");
        item.anexos.append(anexo);
        // The second attachment is default except for its _id, so an almost empty list element
        // must also come back.
        item.anexos.append(TCarvontelModeloAnexo());
        item.anexos.last()._id = QStringLiteral("a2");
        item.regraFiscal.aliquotaIbsMunicipal = Currency::FromDouble(0.1);
        item.regraFiscal.AddCreditoPresumido(QStringLiteral("CP01"), 12.5);
        item.regraFiscal.AddCreditoPresumido(QStringLiteral("CP02"), 3);
        TCarvontelModeloRegraFiscalItem produto;
        produto.codigoProduto = QStringLiteral("P%1").arg(i);
        item.regraFiscal.itens.append(produto);
        nota.itens.append(item);
    }
    const TCarvontelModeloNotaEletronica lida = RoundTrip(nota);
    EXPECT_EQ(lida, nota);
    ASSERT_EQ(lida.itens.size(), 2);
    EXPECT_EQ(lida.itens[1].anexos[1]._id, QStringLiteral("a2"));
    EXPECT_EQ(lida.itens[1].regraFiscal.creditosPresumidos[0].percentual, 12.5);

    TCarvontelModeloNotaFiscal fiscal;
    fiscal.valorTotalNF = Currency::FromDouble(10.5);
    fiscal.destinatario.indicadorIE = TCVIndicadorIE::ieIsento;
    fiscal.destinatario.endereco.uf = QStringLiteral("MG");
    fiscal.emitente._id = QStringLiteral("emit");
    fiscal.itens.append(nota.itens[0]);
    // Paying 20 against a total of 10.5 gives a change of 9.5, so the round trip also carries a
    // computed valorTroco.
    fiscal.pagamentos[fiscal.AddPagamento()].valor = 20;
    fiscal.CalcularTroco();
    EXPECT_EQ(RoundTrip(fiscal), fiscal);
}
