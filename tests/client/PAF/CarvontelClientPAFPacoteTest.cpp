/*
 * Checks the dataset packets that the PAF clients' Ole methods build from scripted JSON answers. A
 * table of cases scripts a GET answer on each route, calls the matching BuscarOle or ListarOle,
 * and compares the packet's field list (name, type and size, in order) and the text of each
 * first-row value with TCampo entries. Further tests show one row per array element, an empty
 * array that still carries the full field list, strings cut to their field size, and an error
 * answer that throws instead of giving a packet.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/PAF/Carvontel.Client.PAF.DAVD2.h"
#include "client/PAF/Carvontel.Client.PAF.DAVD3.h"
#include "client/PAF/Carvontel.Client.PAF.DAVD4.h"
#include "client/PAF/Carvontel.Client.PAF.Empresa.h"
#include "client/PAF/Carvontel.Client.PAF.EmpresaDesenvolvedora.h"
#include "client/PAF/Carvontel.Client.PAF.EstoqueE2.h"
#include "client/PAF/Carvontel.Client.PAF.MercadoriaP2.h"
#include "client/PAF/Carvontel.Client.PAF.NFCeContingenciaJ2.h"
#include "client/PAF/Carvontel.Client.PAF.NFCeEmitidaJ1.h"
#include "client/PAF/Carvontel.Client.PAF.PagamentoA2.h"
#include "client/PAF/Carvontel.Client.PAF.TotalizacaoArquivoZ9.h"
#include "client/PAF/Carvontel.Client.PAF.TotalizacaoVendasZ4.h"
#include "client/PAF/Carvontel.Client.PAF.h"

namespace
{
// Company-scoped prefix of the routes here; the developer company's route has no company segment
// and is written out in full.
const QByteArray kPAF = "/paf/v1/empresa/" + kEmpresa;

// One-letter aliases keep the field tables below narrow; each one is a TKTFieldType value.
constexpr auto S = TKTFieldType::ftString;
constexpr auto F = TKTFieldType::ftFloat;
constexpr auto C = TKTFieldType::ftCurrency;
constexpr auto D = TKTFieldType::ftDateTime;
constexpr auto B = TKTFieldType::ftBoolean;
constexpr auto I = TKTFieldType::ftInteger;

// A field and the text of its value in the first record; a null value is written "<null>".
struct TCampo
{
    QString name;
    TKTFieldType type;
    // Zero for every non-string type in the tables below; for strings it is the width a longer
    // text is cut to, as TextsAreCutToTheirFieldSize shows.
    int size;
    // Compared with Texto's output, so a date at midnight is written as the date alone
    // (2024-03-05) and a boolean as True or False.
    QString value;
};

// Renders one cell as text. A value whose isValid() is false gives "<null>", which keeps a null
// apart from an empty string such as J1's numeroDocumentoAdquirente; any other value is read
// through AsString after moving a cursor to ARow.
QString Texto(const TKTClientDataSet &APacote, int ARow, int AField)
{
    if (!APacote.RowValue(ARow, AField).isValid())
        return QStringLiteral("<null>");
    // MoveTo changes the current row and APacote is const, so the cursor is moved on a local
    // dataset instead.
    TKTClientDataSet copia = APacote;
    copia.MoveTo(ARow);
    return copia.AsString(AField);
}
} // namespace

class CarvontelClientPAFPacoteTest : public ResourceClientFixture
{
protected:
    // Shortcut used inside the case lambdas, which capture the fixture and only run after their
    // route has been scripted.
    TCarvontelClientPAF &PAF() { return FClient.PAF(); }
};

TEST_F(CarvontelClientPAFPacoteTest, EachPacketHasItsFieldsAndOneRecordPerModel)
{
    // One packet route: the answer body scripted on path, the call that builds the packet, and the
    // expected fields in packet order with their first-row text.
    struct Case
    {
        const char *name;
        QByteArray path;
        QByteArray answer;
        // Deferred so the request is issued only after FService.Script has set up its answer.
        std::function<TKTClientDataSet()> call;
        QList<TCampo> campos;
    };
    // Field lists follow packet order and names, not the JSON's. Empresa's cnpj comes from
    // numDocumento, inscricaoEstadual " 123 " is trimmed to "123", and nome repeats razaoSocial.
    // D4 joins dataAlteracao 2024-03-05T00:00:00 with horaAlteracao "143015" into
    // 2024-03-05T14:30:15 and has no hour column. Enumerations gain a text and a short code:
    // taExclusao gives EXCLUSAO and E, iaTruncamento gives TRUNCAMENTO and T. Booleans add a flag
    // column, true as S and false as N. D3 and D4 leave quantidade null although the answer holds
    // a number.
    const Case cases[] = {
        {"Empresa", kPAF,
         R"({"_id":"e1","nome":"Padaria Estrela Ltda","nomeFantasia":"Estrela","numDocumento":"12345678000199",
             "inscricaoEstadual":" 123 ","inscricaoMunicipal":"9876"})",
         [&] { return PAF().Empresa().BuscarOle(); },
         {{"cnpj", S, 20, "12345678000199"},
          {"inscricaoEstadual", S, 20, "123"},
          {"inscricaoMunicipal", S, 20, "9876"},
          {"razaoSocial", S, 60, "Padaria Estrela Ltda"},
          {"nome", S, 60, "Padaria Estrela Ltda"}}},
        {"EmpresaDesenvolvedora", "/paf/v1/empresaDesenvolvedora",
         R"({"cnpj":"11222333000144","razaoSocial":"Softhouse","inscricaoEstadual":"1","inscricaoMunicipal":"2",
             "endereco":"Rua B, 10","telefone":"1133334444","contato":"Ana","nomeComercialPAF":"Caixa Fácil",
             "versaoPAF":"2.0"})",
         [&] { return PAF().EmpresaDesenvolvedora().BuscarOle(); },
         {{"cnpj", S, 20, "11222333000144"},
          {"razaoSocial", S, 60, "Softhouse"},
          {"inscricaoEstadual", S, 20, "1"},
          {"inscricaoMunicipal", S, 20, "2"},
          {"telefone", S, 20, "1133334444"},
          {"contato", S, 20, "Ana"},
          {"versaoPAF", S, 20, "2.0"},
          {"nomeComercialPAF", S, 100, "Caixa Fácil"},
          {"endereco", S, 100, "Rua B, 10"}}},
        {"D2", kPAF + "/davD2",
         R"([{"numeroDAV":"000123","dataDAV":"2024-03-05T10:00:00","titulo":"Orçamento","valorTotal":150.25,
              "nomeDoAdquirente":"Maria","numDocumentoAdquirente":"12345678901"}])",
         [&] { return PAF().DAVD2().ListarOle(EncodeDate(2024, 3, 1), 0); },
         {{"numeroDAV", S, 20, "000123"},
          {"dataDAV", D, 0, "2024-03-05T10:00:00"},
          {"titulo", S, 100, "Orçamento"},
          {"valorTotal", F, 0, "150.25"},
          {"nomeDoAdquirente", S, 60, "Maria"},
          {"numDocumentoAdquirente", S, 14, "12345678901"}}},
        {"D3", kPAF + "/davD3",
         R"([{"_id":"i1","numeroDAV":"000123","dataInclusaoItem":"2024-03-05T10:01:02","numeroDoItem":"1",
              "codigoProdutoServico":"P1","descricao":"Pão","codigoNCM":"19059090","cest":"1704700","quantidade":3,
              "unidade":"UN","valorUnitario":0.5,"descontoSobreItem":0.1,"acrescimoSobreItem":0,
              "valorTotalLiquido":1.4,"codigoSituacaoTributaria":"F1","aliquota":18,"indicadorCancelamento":true,
              "casasDecimaisQuantidade":3,"casasDecimaisValorUnitario":2}])",
         [&] { return PAF().DAVD3().ListarOle(); },
         {{"_id", S, 100, "i1"},
          {"numeroDAV", S, 20, "000123"},
          {"dataInclusaoItem", D, 0, "2024-03-05T10:01:02"},
          {"numeroDoItem", S, 10, "1"},
          {"codigoProdutoServico", S, 20, "P1"},
          {"descricao", S, 200, "Pão"},
          {"codigoNCM", S, 10, "19059090"},
          {"cest", S, 10, "1704700"},
          {"unidade", S, 5, "UN"},
          {"quantidade", F, 0, "<null>"},
          {"valorUnitario", F, 0, "0.5"},
          {"descontoSobreItem", F, 0, "0.1"},
          {"acrescimoSobreItem", F, 0, "0"},
          {"valorTotalLiquido", F, 0, "1.4"},
          {"aliquota", F, 0, "18"},
          {"codigoSituacaoTributaria", S, 5, "F1"},
          {"indicadorCancelamento", B, 0, "True"},
          {"flgIndicadorCancelamento", S, 2, "S"},
          {"casasDecimaisQuantidade", I, 0, "3"},
          {"casasDecimaisValorUnitario", I, 0, "2"}}},
        {"D4", kPAF + "/davD4",
         R"([{"_id":"a1","numeroDAV":"000123","dataAlteracao":"2024-03-05T00:00:00","horaAlteracao":"143015",
              "codigoProdutoServico":"P1","descricao":"Pão","codigoNCM":"19059090","cest":"1704700","quantidade":2,
              "valorUnitario":0.5,"descontoSobreItem":0,"acrescimoSobreItem":0.2,"valorTotalLiquido":1.2,
              "codigoSituacaoTributaria":"T1","aliquota":7,"indicadorCancelamento":false,
              "casasDecimaisQuantidade":0,"casasDecimaisValorUnitario":2,"tipoAlteracao":"taExclusao"}])",
         [&] { return PAF().DAVD4().ListarOle(); },
         {{"_id", S, 100, "a1"},
          {"numeroDAV", S, 20, "000123"},
          {"dataAlteracao", D, 0, "2024-03-05T14:30:15"},
          {"codigoProdutoServico", S, 20, "P1"},
          {"descricao", S, 200, "Pão"},
          {"codigoNCM", S, 10, "19059090"},
          {"cest", S, 10, "1704700"},
          {"quantidade", F, 0, "<null>"},
          {"valorUnitario", F, 0, "0.5"},
          {"descontoSobreItem", F, 0, "0"},
          {"acrescimoSobreItem", F, 0, "0.2"},
          {"valorTotalLiquido", F, 0, "1.2"},
          {"aliquota", F, 0, "7"},
          {"codigoSituacaoTributaria", S, 5, "T1"},
          {"tipoAlteracao", S, 50, "EXCLUSAO"},
          {"flgTipoAlteracao", S, 2, "E"},
          {"indicadorCancelamento", B, 0, "False"},
          {"flgIndicadorCancelamento", S, 2, "N"},
          {"casasDecimaisQuantidade", I, 0, "0"},
          {"casasDecimaisValorUnitario", I, 0, "2"}}},
        {"E2", kPAF + "/estoqueE2",
         R"([{"_id":"s1","cest":"1704700","ncm":"19059090","dataEstoque":"2024-03-05T00:00:00","descricao":"Pão",
              "unidade":"UN","mensuracao":1.5,"quantidade":42,"possuiVenda":true}])",
         [&] { return PAF().EstoqueE2().ListarOle(EncodeDate(2024, 3, 5)); },
         {{"_id", S, 100, "s1"},
          {"cest", S, 7, "1704700"},
          {"ncm", S, 8, "19059090"},
          {"descricao", S, 100, "Pão"},
          {"unidade", S, 10, "UN"},
          {"mensuracao", F, 0, "1.5"},
          {"quantidade", F, 0, "42"},
          {"dataEstoque", D, 0, "2024-03-05"},
          {"possuiVenda", B, 0, "True"}}},
        {"A2", kPAF + "/pagamentoA2",
         R"([{"data":"2024-03-05T00:00:00","meioPagamento":"fpPIX","codigoTipoDocumento":"NFCe","valor":80.5,
              "numeroDocumentoCliente":"12345678901","numeroDocumento":"55","meioPagamentoDescription":"PIX"}])",
         [&] { return PAF().PagamentoA2().ListarOle(); },
         {{"data", D, 0, "2024-03-05"},
          {"meioPagamento", S, 50, "fpPIX"},
          {"meioPagamentoDescription", S, 50, "PIX"},
          {"codigoTipoDocumento", S, 20, "NFCe"},
          {"valor", F, 0, "80.5"},
          {"numeroDocumentoCliente", S, 20, "12345678901"},
          {"numeroDocumento", S, 20, "55"}}},
        {"P2", kPAF + "/mercadoriaP2",
         R"([{"_id":"m1","cest":"1704700","codigoNCM":"19059090","descricao":"Pão","unidade":"UN",
              "iat":"iaTruncamento","ippt":"ipPropria","valorUnitario":0.5,"codigoSituacaoTributaria":"F1",
              "aliquota":12.5}])",
         [&] { return PAF().MercadoriaP2().ListarOle(); },
         {{"_id", S, 100, "m1"},
          {"cest", S, 7, "1704700"},
          {"codigoNCM", S, 8, "19059090"},
          {"descricao", S, 100, "Pão"},
          {"unidade", S, 10, "UN"},
          {"iat", S, 50, "TRUNCAMENTO"},
          {"iatValue", S, 5, "T"},
          {"ippt", S, 50, "PROPRIA"},
          {"ipptValue", S, 5, "P"},
          {"codigoSituacaoTributaria", S, 5, "F1"},
          {"valorUnitario", F, 0, "0.5"},
          {"aliquota", F, 0, "12.5"}}},
        {"J1", kPAF + "/nfceEmitidaJ1",
         R"([{"cnpjEstabelecimento":"12345678000199","dataEmissao":"2024-03-05T10:00:00","subTotalDocumento":10,
              "desconto":1,"acrescimo":0.5,"valorLiquido":9.5,"formaEmissao":"feContingenciaOffline",
              "chaveEletronica":"35240312345678000199650010000001231000001234","numeroNota":123,"serie":"1",
              "numeroDocumentoAdquirente":"","formaEmissaoDescription":"Contingência"}])",
         [&] { return PAF().NFCeEmitidaJ1().ListarOle(); },
         {{"cnpjEstabelecimento", S, 20, "12345678000199"},
          {"dataEmissao", D, 0, "2024-03-05T10:00:00"},
          {"subTotalDocumento", C, 0, "10"},
          {"desconto", C, 0, "1"},
          {"acrescimo", C, 0, "0.5"},
          {"valorLiquido", C, 0, "9.5"},
          {"formaEmissao", S, 50, "feContingenciaOffline"},
          {"formaEmissaoDescription", S, 50, "Contingência"},
          {"chaveEletronica", S, 50, "35240312345678000199650010000001231000001234"},
          {"numeroNota", F, 0, "123"},
          {"serie", S, 5, "1"},
          {"numeroDocumentoAdquirente", S, 20, ""}}},
        {"J2", kPAF + "/nfceContingenciaJ2",
         R"([{"cnpjEstabelecimento":"12345678000199","dataEmissao":"2024-03-05T10:00:00","numeroItem":2,
              "codigoProdutoServico":"P1","descricao":"Pão","unidadeMedida":"UN","quantidade":3,"valorUnitario":0.5,
              "desconto":0,"acrescimo":0,"valorLiquido":1.5,"aliquotaIcms":18,"aliquotaIssqn":0,
              "chaveEletronica":"3524","numeroNota":123,"serie":"1"}])",
         [&] { return PAF().NFCeContingenciaJ2().ListarOle(); },
         {{"cnpjEstabelecimento", S, 20, "12345678000199"},
          {"dataEmissao", D, 0, "2024-03-05T10:00:00"},
          {"numeroItem", I, 0, "2"},
          {"codigoProdutoServico", S, 20, "P1"},
          {"descricao", S, 60, "Pão"},
          {"unidadeMedida", S, 10, "UN"},
          {"quantidade", C, 0, "3"},
          {"valorUnitario", C, 0, "0.5"},
          {"valorLiquido", C, 0, "1.5"},
          {"desconto", C, 0, "0"},
          {"acrescimo", C, 0, "0"},
          {"aliquotaIcms", C, 0, "18"},
          {"aliquotaIssqn", C, 0, "0"},
          {"chaveEletronica", S, 50, "3524"},
          {"numeroNota", F, 0, "123"},
          {"serie", S, 5, "1"}}},
        {"Z4", kPAF + "/totalizacaoVendasZ4",
         R"([{"numeroCpfCnpj":"12345678901","totalizacaoMensal":1234.56,"dataInicial":"2024-02-01T00:00:00",
              "dataFinal":"2024-02-29T00:00:00","dataGeracaoRelatorio":"2024-03-01T08:00:00"}])",
         [&] { return PAF().TotalizacaoVendasZ4().ListarOle(); },
         {{"numeroCpfCnpj", S, 20, "12345678901"},
          {"dataInicial", D, 0, "2024-02-01"},
          {"dataFinal", D, 0, "2024-02-29"},
          {"dataGeracaoRelatorio", D, 0, "2024-03-01T08:00:00"},
          {"totalizacaoMensal", C, 0, "1234.56"}}},
        {"Z9", kPAF + "/totalizacaoArquivoZ9",
         R"({"cnpj":"12345678000199","inscricaoEstadual":"123","totalRegistrosZ4":7})",
         [&] { return PAF().TotalizacaoArquivoZ9().BuscarOle(); },
         {{"cnpj", S, 20, "12345678000199"}, {"inscricaoEstadual", S, 20, "123"}, {"totalRegistrosZ4", I, 0, "7"}}},
    };
    // All cases share one fixture, so each scripts its own route right before its call.
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Must come before the call, since the lambda issues the GET at once.
        FService.Script("GET", item.path, TFakeAnswer::Json(200, item.answer));
        const TKTClientDataSet pacote = item.call();
        // Rebuilt from the TCampo entries so that name, type and size of every column are checked
        // in a single comparison.
        QList<TKTClientDataSetField> expected;
        for (const TCampo &campo : item.campos)
            expected.append({campo.name, campo.type, campo.size});
        // Compared as whole lists, so an extra, missing or reordered column fails here even when
        // every value matches.
        EXPECT_EQ(pacote.Fields(), expected);
        // ASSERT ends the whole test on a wrong count, so Texto is never asked for row 0 of an
        // empty packet; the later cases then do not run.
        ASSERT_EQ(pacote.RecordCount(), 1);
        // Values are read by position, which relies on the layout checked above; the field name is
        // streamed into any failure message.
        for (int i = 0; i < item.campos.size(); ++i)
            EXPECT_EQ(Texto(pacote, 0, i), item.campos[i].value) << item.campos[i].name.toStdString();
    }
}

TEST_F(CarvontelClientPAFPacoteTest, RecordsFollowTheListAndAnEmptyListGivesNone)
{
    // Two array elements become two rows in answer order; the second element carries only its _id.
    FService.Script("GET", kPAF + "/davD3",
                    TFakeAnswer::Json(200, R"([{"_id":"1","indicadorCancelamento":true},{"_id":"2"}])"));
    const TKTClientDataSet dois = FClient.PAF().DAVD3().ListarOle();
    ASSERT_EQ(dois.RecordCount(), 2);
    EXPECT_EQ(dois.RowValue(0, dois.FieldIndex("_id")), "1");
    // The flag column is derived per row: true gives S here, and the absent value on row 1 gives N
    // instead of staying null.
    EXPECT_EQ(dois.RowValue(0, dois.FieldIndex("flgIndicadorCancelamento")), "S");
    EXPECT_EQ(dois.RowValue(1, dois.FieldIndex("_id")), "2");
    EXPECT_EQ(dois.RowValue(1, dois.FieldIndex("flgIndicadorCancelamento")), "N");
    EXPECT_FALSE(dois.RowValue(1, dois.FieldIndex("quantidade")).isValid());

    // An empty array still yields the full layout; 12 is the number of P2 columns in the table
    // above, with no rows.
    FService.Script("GET", kPAF + "/mercadoriaP2", TFakeAnswer::Json(200, "[]"));
    const TKTClientDataSet vazio = FClient.PAF().MercadoriaP2().ListarOle();
    EXPECT_EQ(vazio.FieldCount(), 12);
    EXPECT_EQ(vazio.RecordCount(), 0);
}

TEST_F(CarvontelClientPAFPacoteTest, TextsAreCutToTheirFieldSize)
{
    // numeroDAV has 24 characters against a field size of 20, numDocumentoAdquirente 15 against
    // 14.
    FService.Script("GET", kPAF + "/davD2",
                    TFakeAnswer::Json(200, R"([{"numeroDAV":"123456789012345678901234","numDocumentoAdquirente":"123456789012345"}])"));
    const TKTClientDataSet pacote = FClient.PAF().DAVD2().ListarOle(1, 1);
    // Cutting keeps the leading characters: the first 20 of the 24 digits.
    EXPECT_EQ(pacote.RowValue(0, pacote.FieldIndex("numeroDAV")), "12345678901234567890");
    EXPECT_EQ(pacote.RowValue(0, pacote.FieldIndex("numDocumentoAdquirente")), "12345678901234");
}

TEST_F(CarvontelClientPAFPacoteTest, AFailedListGivesNoPacket)
{
    // A 503 answer makes ListarOle throw EKTRestException carrying the body's message, so no
    // packet is returned.
    FService.Script("GET", kPAF + "/pagamentoA2", TFakeAnswer::Json(503, R"({"message":"Fora do ar"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FClient.PAF().PagamentoA2().ListarOle(); }), "Fora do ar");
}
