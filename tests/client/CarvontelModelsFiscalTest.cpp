/*
 * Tests the fiscal registers: the tax rule with its presumed credits and items, the debit/credit
 * type with its taxes, the NFS-e note and its situation patch, the product and NFS-e parameters,
 * and the tax and item models. It pins their default JSON text and property types, and traces the
 * list helpers AddCreditoPresumido, AddImposto/ActiveImposto and AddExtra case by case. It also
 * checks that the NFS-e logo is stored apart from the JSON and that filled registers come back
 * equal after a JSON round trip. Each test builds its own objects and shares no state.
 */
#include "client/Carvontel.Modelo.Imposto.h"
#include "client/Carvontel.Modelo.Item.h"
#include "client/Carvontel.Modelo.NFSeNotaEletronica.h"
#include "client/Carvontel.Modelo.NFSeParametros.h"
#include "client/Carvontel.Modelo.ProdutoParametros.h"
#include "client/Carvontel.Modelo.RegraFiscal.h"
#include "client/Carvontel.Modelo.TipoDebCred.h"
#include "platform/Exceptions.h"
#include "rest/KTJSON.Helper.h"

#include "tests/client/CarvontelModelTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QFile>
#include <QTemporaryDir>

using namespace CarvontelModelTest;

TEST(CarvontelModelsFiscalTest, NewTaxRuleWithEveryMember)
{
    // A new tax rule starts with both lists empty, which the text below shows as [].
    const TCarvontelModeloRegraFiscal regra;
    EXPECT_TRUE(regra.creditosPresumidos.isEmpty());
    EXPECT_TRUE(regra.itens.isEmpty());
    // The rates, bases and fecp members are money and print as 0. motivoDesoneracaoICMS is an
    // enumeration whose default is mdNenhum.
    EXPECT_EQ(ToJSONString(regra),
              QStringLiteral(
                  R"({"_id":"","descricao":"","ncm":"","cest":"","nbs":"","cfop":"","codSta":"","codStb":"",)"
                  R"("cstPis":"","cstCofins":"","aliquotaIcms":0,"aliquotaPis":0,"aliquotaCofins":0,"aliquotaIss":0,)"
                  R"("baseCalculo":0,"baseCalculoPIS":0,"baseCalculoCofins":0,"baseCalculoIss":0,"csosn":"","fecp":0,)"
                  R"("codItemServico":"","codigoBeneficioFiscal":"","motivoDesoneracaoICMS":"mdNenhum",)"
                  R"("dataInicioVigencia":"","dataFinalVigencia":"","codigoClassificacaoTributaria":"",)"
                  R"("aliquotaIbsMunicipal":0,"aliquotaIbsEstadual":0,"aliquotaCbs":0,"aliquotaReducaoIbs":0,)"
                  R"("aliquotaReducaoCbs":0,"tributacaoRegular":false,"creditosPresumidos":[],"itens":[]})"));
}

TEST(CarvontelModelsFiscalTest, NewRegistersWithEveryMember)
{
    // A new debit/credit type defaults to tdcDebito and trServico, with an empty tax list and
    // ativo false.
    EXPECT_EQ(ToJSONString(TCarvontelModeloTipoDebCred()),
              QStringLiteral(R"({"_id":"","tipoDCIntegrationCode":"","descricao":"","debitoCredito":"tdcDebito",)"
                             R"("grupoFixo":"","ativo":false,"idCnae":"","codTipoServico":"",)"
                             R"("codigoTributacaoNacional":"","impostos":[],"tipoRegra":"trServico","codigoNBS":"",)"
                             R"("codigoClassificacaoTributaria":""})"));
    // justificativaCancelamento is an enumeration with default mcErroEmissao, not a text, even
    // though its name reads like one.
    EXPECT_EQ(ToJSONString(TCarvontelModeloNFSeNotaEletronicaPatchSituacao()),
              QStringLiteral(R"({"numeroNFSe":"","serieRP":"","RP":"","situacao":"snEmAberto","dataCancelamento":"",)"
                             R"("justificativaCancelamento":"mcErroEmissao","xml":"","pdf":""})"));
    // The cancellation period types default to tpcNenhum and both send modes default to
    // teSincrono.
    EXPECT_EQ(ToJSONString(TCarvontelModeloProdutoParametros()),
              QStringLiteral(R"({"_idRegraNaoTributada":"","timeout":0,"observacaoNFe":"","observacaoNFCe":"",)"
                             R"("emailDestCcPadrao":"","somaOutrosValoresNaBase":false,"somaFreteNaBase":false,)"
                             R"("somaSeguroNaBase":false,"deduzICMSBasePisCofins":false,)"
                             R"("tipoPrazoCancelamentoNFCe":"tpcNenhum","prazoCancelamentoNFCe":0,)"
                             R"("tipoPrazoCancelamentoNFe":"tpcNenhum","prazoCancelamentoNFe":0,)"
                             R"("tipoEnvioNFe":"teSincrono","tipoEnvioNFCe":"teSincrono"})"));
}

TEST(CarvontelModelsFiscalTest, MoneyDatesAndNumbersHaveTheirTypes)
{
    const QMetaType money = QMetaType::fromType<Currency>();
    const QMetaType moment = QMetaType::fromType<TDateTime>();
    const QMetaType real = QMetaType::fromType<double>();
    const QMetaObject &regra = TCarvontelModeloRegraFiscal::staticMetaObject;
    const QMetaObject &nfse = TCarvontelModeloNFSeNotaEletronica::staticMetaObject;
    const QMetaObject &parametros = TCarvontelModeloNFSeParametros::staticMetaObject;
    // Within the tax rule, the rates are Currency. A presumed credit's percentual and the NFS-e
    // parameters' numbers are doubles, and the NFS-e keys are doubles too.
    ExpectPropertyTypes({
        {&TCarvontelModeloItem::staticMetaObject, "valorUnitario", real},
        {&regra, "aliquotaIcms", money},
        {&regra, "fecp", money},
        {&regra, "aliquotaReducaoCbs", money},
        {&regra, "dataFinalVigencia", moment},
        {&TCarvontelModeloRegraFiscalCreditoPresumido::staticMetaObject, "percentual", real},
        {&TCarvontelModeloTipoDebCredXImpostoEmpresa::staticMetaObject, "aliquota", money},
        {&TCarvontelModeloTipoDebCredXImpostoEmpresa::staticMetaObject, "baseCalculo", money},
        {&nfse, "numeroRPSCarvontel", real},
        {&nfse, "idConta", real},
        {&nfse, "valorTotal", money},
        {&nfse, "dataEmissaoNFSe", moment},
        {&TCarvontelModeloNFSeNotaEletronicaPatchSituacao::staticMetaObject, "justificativaCancelamento",
         QMetaType::fromType<TCVMotivoCancelamento>()},
        {&parametros, "proximoNumLote", real},
        {&parametros, "valorTxTurismo", real},
    });
    // The logo is no property at all.
    EXPECT_EQ(parametros.indexOfProperty("logotipo"), -1);
    // Because neither spelling is a property, the JSON mapper can neither write nor read the logo.
    EXPECT_EQ(parametros.indexOfProperty("Logotipo"), -1);
}

TEST(CarvontelModelsFiscalTest, AddCreditoPresumido)
{
    TCarvontelModeloRegraFiscal regra;
    // The code is stored as given, without trimming. A second call with an empty code and zero is
    // still appended, so AddCreditoPresumido rejects nothing.
    regra.AddCreditoPresumido(QStringLiteral(" RS01 "), 12.5);
    regra.AddCreditoPresumido(QString(), 0);
    ASSERT_EQ(regra.creditosPresumidos.size(), 2);
    EXPECT_EQ(regra.creditosPresumidos[0].codigo, QStringLiteral(" RS01 "));
    EXPECT_EQ(regra.creditosPresumidos[0].percentual, 12.5);
    // Once its empty code and zero percent are dropped, the second credit becomes an empty object
    // in ToJSONObject.
    EXPECT_EQ(ToJSONObject(regra).value(QStringLiteral("creditosPresumidos")).toArray(),
              (QJsonArray{Parse(R"({"codigo":" RS01 ","percentual":12.5})"), QJsonObject()}));
}

TEST(CarvontelModelsFiscalTest, AddImpostoAndActiveImposto)
{
    TCarvontelModeloTipoDebCred tipo;
    // ActiveImposto throws on an empty tax list, in the same way as the account's accessors.
    EXPECT_THROW(tipo.ActiveImposto(), EArgumentOutOfRangeException);

    // Blank ids bind nothing, yet the type comes back for chaining.
    EXPECT_EQ(&tipo.AddImposto(QString()), &tipo);
    EXPECT_EQ(&tipo.AddImposto(QStringLiteral(" \t\r\n")), &tipo);
    EXPECT_TRUE(tipo.impostos.isEmpty());
    EXPECT_THROW(tipo.ActiveImposto(), EArgumentOutOfRangeException);

    // AddImposto returns the type itself, so calls chain. " pis " is stored untrimmed: trimming
    // only decides whether an id counts as blank.
    tipo.AddImposto(QStringLiteral("iss")).AddImposto(QStringLiteral(" pis "));
    ASSERT_EQ(tipo.impostos.size(), 2);
    EXPECT_EQ(tipo.impostos[0]._idImposto, QStringLiteral("iss"));
    EXPECT_EQ(tipo.ActiveImposto()._idImposto, QStringLiteral(" pis "));
    tipo.ActiveImposto().aliquota = Currency::FromDouble(0.65);
    // ActiveImposto returns a reference to the last tax, so the rate set through it lands in
    // impostos[1]. FromDouble(0.65) is stored as 6500, and baseCalculo keeps its zero default.
    EXPECT_EQ(tipo.impostos[1].aliquota, Currency::FromScaled(6500));
    EXPECT_EQ(tipo.impostos[1].baseCalculo, Currency());
}

TEST(CarvontelModelsFiscalTest, AddExtra)
{
    // Each case gives a key passed to AddExtra and whether that call must append a new extra.
    struct Case
    {
        const char *chave;
        bool added;
    };
    // Together, the cases show the rule: a blank key is refused, and so is a key that matches an
    // existing one once both are trimmed and case is ignored. An accepted key is stored as given.
    const Case cases[] = {
        {"aliquotaSimples", true},
        {"ALIQUOTASIMPLES", false}, // case
        {"  aliquotaSimples\t", false}, // blanks around
        {"", false},
        {" \r\n", false},
        {" regimeEspecial ", true}, // kept as given
        {"regimeespecial", false},  // an existing key is trimmed before the comparison too
        {"regime especial", true},  // inner blanks count
    };
    TCarvontelModeloNFSeParametros parametros;
    qsizetype expected = 0;
    for (const Case &c : cases) {
        // The value carries the count of extras added so far, so the two accepted keys get v0 and
        // v1. Refused calls pass v1 or v2, and the checks below show they do not overwrite an
        // existing extra's value.
        parametros.AddExtra(QString::fromUtf8(c.chave), QStringLiteral("v%1").arg(expected));
        if (c.added) {
            ++expected;
            EXPECT_EQ(parametros.extras.last().chave, QString::fromUtf8(c.chave));
        }
        // The size is checked after every call, and the key is streamed so that a failure names
        // its case.
        EXPECT_EQ(parametros.extras.size(), expected) << c.chave;
    }
    EXPECT_EQ(parametros.extras[0].valor, QStringLiteral("v0"));
    EXPECT_EQ(parametros.extras[1].chave, QStringLiteral(" regimeEspecial "));
    EXPECT_EQ(parametros.extras[1].valor, QStringLiteral("v1"));
}

TEST(CarvontelModelsFiscalTest, LogoIsKeptApartFromTheJson)
{
    // QTemporaryDir removes the directory and the logo file when the test ends.
    QTemporaryDir dir;
    // The explicit length keeps the embedded zero byte, which a plain C string would cut off.
    const QByteArray png("\x89PNG\r\n\x1a\n\x00\x01", 10);
    const QString arquivo = dir.filePath("logo.png");
    {
        QFile file(arquivo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
    }
    TCarvontelModeloNFSeParametros parametros;
    EXPECT_EQ(parametros.GetLogotipo(), QString());
    parametros.codMunicipio = QStringLiteral("4205407");
    // This snapshot is taken before a logo is set, so the comparison after SetLogotipo proves the
    // logo never enters the JSON text.
    const QString semLogo = ToJSONString(parametros);

    parametros.SetLogotipo(arquivo);
    // SetLogotipo reads the file and keeps its content as Base64, which GetLogotipo returns as
    // text.
    EXPECT_EQ(parametros.GetLogotipo(), QString::fromLatin1(png.toBase64()));
    EXPECT_TRUE(QFile::exists(arquivo)); // the file stays
    EXPECT_EQ(ToJSONString(parametros), semLogo);
    // Only codMunicipio and the boolean flags remain once empty texts and zeros are dropped.
    EXPECT_EQ(ToJSONObject(parametros), Parse(R"({"codMunicipio":"4205407","usaDataAtual":false,)"
                                              R"("notaSequencial":false,"deducao":false,"possuiRetencao":false,)"
                                              R"("destacaImpFed":false})"));

    // A name that is not an existing file leaves the logo as it was.
    for (const QString &nome : {dir.filePath("falta.png"), dir.path(), QString()}) {
        // A missing file, a directory and an empty name each leave the previously loaded logo in
        // place.
        parametros.SetLogotipo(nome);
        EXPECT_EQ(parametros.GetLogotipo(), QString::fromLatin1(png.toBase64())) << nome.toStdString();
    }

    // Reading JSON never touches it either.
    FromJSONString(parametros, QStringLiteral(R"({"logotipo":"QUJD","Logotipo":"QUJD","seriePrefeitura":"A1"})"));
    EXPECT_EQ(parametros.GetLogotipo(), QString::fromLatin1(png.toBase64()));
    EXPECT_EQ(parametros.seriePrefeitura, QStringLiteral("A1"));
}

TEST(CarvontelModelsFiscalTest, FilledRegistersRoundTrip)
{
    TCarvontelModeloTipoDebCred tipo;
    tipo._id = QStringLiteral("dc1");
    tipo.debitoCredito = TCVTipoDebitoCredito::tdcCredito;
    tipo.tipoRegra = TCVTipoRegraDC::trRecebimento;
    tipo.ativo = true;
    // AddImposto returns the type, so ActiveImposto can follow in one expression. A scaled value
    // of 50000 is 5 and 1000000 is 100, as the JSON check below shows.
    tipo.AddImposto(QStringLiteral("iss")).ActiveImposto().aliquota = Currency::FromScaled(50000);
    tipo.ActiveImposto().baseCalculo = Currency::FromScaled(1000000);
    tipo.ActiveImposto().codTributacaoCidade = QStringLiteral("0107");
    // The second tax has only its id, so the round trip also covers a tax with default money.
    tipo.AddImposto(QStringLiteral("cofins"));
    EXPECT_EQ(RoundTrip(tipo), tipo);
    EXPECT_EQ(ToJSONObject(tipo).value(QStringLiteral("impostos")).toArray().at(0).toObject(),
              Parse(R"({"_idImposto":"iss","baseCalculo":100,"aliquota":5,"codTributacaoCidade":"0107"})"));

    TCarvontelModeloRegraFiscal regra;
    regra.cfop = QStringLiteral("5102");
    regra.aliquotaIcms = Currency::FromDouble(18);
    regra.aliquotaCbs = Currency::FromDouble(0.9);
    // A scaled value of 1 is the smallest Currency step, 0.0001, which the round trip must keep.
    regra.baseCalculoPIS = Currency::FromScaled(1);
    regra.motivoDesoneracaoICMS = TCVMotivoDesoneracaoICMS::mdVendaOrgaoPublico;
    regra.dataInicioVigencia = EncodeDate(2026, 1, 1);
    regra.tributacaoRegular = true;
    regra.AddCreditoPresumido(QStringLiteral("CP"), 1.25);
    TCarvontelModeloRegraFiscalItem produto;
    produto.codigoProduto = QStringLiteral("789");
    produto.descricao = QStringLiteral("Água");
    // The rule's items are appended directly, since no helper is used for them.
    regra.itens.append(produto);
    EXPECT_EQ(RoundTrip(regra), regra);

    TCarvontelModeloNFSeParametros parametros;
    parametros.proximoNumLote = 1234;
    parametros.valorTxTurismo = 4.5;
    parametros.deducao = true;
    parametros.AddExtra(QStringLiteral("k1"), QStringLiteral("v1"));
    // AddExtra judges only the key, so an extra with an empty value is kept and must survive the
    // round trip.
    parametros.AddExtra(QStringLiteral("k2"), QString());
    EXPECT_EQ(RoundTrip(parametros), parametros);

    TCarvontelModeloImposto imposto;
    imposto._id = QStringLiteral("i1");
    imposto.tipoImposto = TCVTipoImposto::tiImpostoSeletivo;
    // The tax has three members, and its type is written by identifier.
    EXPECT_EQ(ToJSONString(imposto), QStringLiteral(R"({"_id":"i1","nome":"","tipoImposto":"tiImpostoSeletivo"})"));
    EXPECT_EQ(RoundTrip(imposto), imposto);

    TCarvontelModeloItem item;
    item.cest = QStringLiteral("0300700");
    item.valorUnitario = 0.333;
    EXPECT_EQ(RoundTrip(item), item);

    TCarvontelModeloProdutoParametros produtoParametros;
    produtoParametros.timeout = 30;
    produtoParametros.tipoPrazoCancelamentoNFCe = TCVTipoPeriodo::tpcMinutos;
    produtoParametros.prazoCancelamentoNFCe = 30;
    produtoParametros.tipoEnvioNFe = TCVTipoEnvio::teAssincrono;
    produtoParametros.somaFreteNaBase = true;
    EXPECT_EQ(RoundTrip(produtoParametros), produtoParametros);
}

TEST(CarvontelModelsFiscalTest, NFSeNoteAndSituationChange)
{
    TCarvontelModeloNFSeNotaEletronica nota;
    // The JSON number 10 is read into the double key, 150.75 becomes scaled 1507500, and a
    // date-only text is read as a TDateTime with no time.
    FromJSONString(nota, QStringLiteral(R"({"_id":"n1","RP":"10","numeroRPSCarvontel":10,"idConta":77,)"
                                        R"("situacaoRP":"srCancelado","valorTotal":150.75,"numeroNFSe":"2024000001",)"
                                        R"("dataEmissaoNFSe":"2024-02-10T11:12:13","dataAutorizacao":"2024-02-10",)"
                                        R"("codVerificacao":"AB12","situacao":"snCancelada"})"));
    EXPECT_EQ(nota.numeroRPSCarvontel, 10.0);
    EXPECT_EQ(nota.idConta, 77.0);
    EXPECT_EQ(nota.situacaoRP, TCVSituacaoRP::srCancelado);
    EXPECT_EQ(nota.valorTotal, Currency::FromScaled(1507500));
    EXPECT_EQ(nota.dataEmissaoNFSe, EncodeDateTime(2024, 2, 10, 11, 12, 13, 0));
    EXPECT_EQ(nota.dataAutorizacao, EncodeDate(2024, 2, 10));
    EXPECT_EQ(nota.situacao, TCVSituacaoNota::snCancelada);
    EXPECT_EQ(RoundTrip(nota), nota);

    // The cancellation reason travels as its identifier, XML and PDF as plain texts.
    TCarvontelModeloNFSeNotaEletronicaPatchSituacao patch;
    patch.numeroNFSe = QStringLiteral("2024000001");
    patch.situacao = TCVSituacaoNota::snCancelada;
    patch.dataCancelamento = EncodeDateTime(2024, 2, 11, 8, 0, 0, 0);
    patch.justificativaCancelamento = TCVMotivoCancelamento::mcDuplicidade;
    patch.xml = QStringLiteral("<CancelarNfseResposta/>");
    // The empty serieRP, RP and pdf members are dropped by ToJSONObject, while the set situation
    // and reason are kept.
    EXPECT_EQ(ToJSONObject(patch),
              Parse(R"({"numeroNFSe":"2024000001","situacao":"snCancelada","dataCancelamento":"2024-02-11T08:00:00",)"
                    R"("justificativaCancelamento":"mcDuplicidade","xml":"<CancelarNfseResposta/>"})"));
    EXPECT_EQ(RoundTrip(patch), patch);
}
