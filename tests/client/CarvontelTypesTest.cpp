/*
 * Pins down how the Carvontel enumerations become text and how Qt's meta-object system sees them.
 * The first two tests check the hand-written ToString and Sigla texts, including the empty text
 * for a value cast outside an enumeration's range. The third checks that TEnumHelper gives back
 * identifiers exactly as declared. The last walks every enumeration registered on CarvontelTypes
 * and checks its name, scoping, key count and that its values run from 0 to count minus 1 in
 * declared order. Cast lets the tests force integers that no key declares into a scoped
 * enumeration.
 */
#include "client/Carvontel.Types.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

namespace
{
// Converts any int into the enumeration T; for a scoped enumeration an explicit cast is the only
// way to build a value no key declares, which the out-of-range test needs.
template<class T>
T Cast(int value)
{
    return static_cast<T>(value);
}
} // namespace

TEST(CarvontelTypesTest, FixedTextsOfEveryValue)
{
    // got is computed while the table is built, so every conversion runs before the first check;
    // what names the group in the trace, not the single value.
    struct Case
    {
        const char *what;
        QString got;
        QString expected;
    };
    // The texts come in several styles: the identifier itself (snEmAberto), upper-case words
    // (ARREDONDAMENTO), one-letter Sigla codes and spaced display texts (Download XML). One row
    // per value keeps each style pinned. The letters are unique only within one enumeration: Sigla
    // gives T for both iaTruncamento and ipTerceiro, and A for both iaArredondamento and
    // taAlteracao.
    const Case cases[] = {
        {"situacao nota", ToString(TCVSituacaoNota::snEmAberto), "snEmAberto"},
        {"situacao nota", ToString(TCVSituacaoNota::snAutorizada), "snAutorizada"},
        {"situacao nota", ToString(TCVSituacaoNota::snDenegada), "snDenegada"},
        {"situacao RP", ToString(TCVSituacaoRP::srEmCancelamento), "srEmCancelamento"},
        {"manifesto", ToString(TCVSituacaoManifesto::smOperacaoNaoRealizada), "smOperacaoNaoRealizada"},
        {"devolucao", ToString(TCVSituacaoDevolucao::sdRegistrado), "sdRegistrado"},
        {"arredondamento", ToString(TCVIndicadorArredondamento::iaArredondamento), "ARREDONDAMENTO"},
        {"arredondamento", ToString(TCVIndicadorArredondamento::iaTruncamento), "TRUNCAMENTO"},
        {"arredondamento sigla", Sigla(TCVIndicadorArredondamento::iaArredondamento), "A"},
        {"arredondamento sigla", Sigla(TCVIndicadorArredondamento::iaTruncamento), "T"},
        {"producao", ToString(TCVIndicadorProducao::ipPropria), "PROPRIA"},
        {"producao", ToString(TCVIndicadorProducao::ipTerceiro), "TERCEIRO"},
        {"producao sigla", Sigla(TCVIndicadorProducao::ipPropria), "P"},
        {"producao sigla", Sigla(TCVIndicadorProducao::ipTerceiro), "T"},
        {"alteracao", ToString(TCVTipoAlteracao::taInclusao), "INCLUSAO"},
        {"alteracao", ToString(TCVTipoAlteracao::taAlteracao), "ALTERACAO"},
        {"alteracao", ToString(TCVTipoAlteracao::taExclusao), "EXCLUSAO"},
        {"alteracao sigla", Sigla(TCVTipoAlteracao::taInclusao), "I"},
        {"alteracao sigla", Sigla(TCVTipoAlteracao::taAlteracao), "A"},
        {"alteracao sigla", Sigla(TCVTipoAlteracao::taExclusao), "E"},
        {"transmissao", ToString(TCVReinfSituacaoTransmissao::stEmAberto), "EMABERTO"},
        {"transmissao", ToString(TCVReinfSituacaoTransmissao::stEmProcessamento), "EMPROCESSAMENTO"},
        {"transmissao", ToString(TCVReinfSituacaoTransmissao::stTransmitido), "TRANSMITIDO"},
        {"transmissao", ToString(TCVReinfSituacaoTransmissao::stErro), "ERRO"},
        {"transmissao", ToString(TCVReinfSituacaoTransmissao::stEmExclusao), "EMEXCLUSAO"},
        {"transmissao", ToString(TCVReinfSituacaoTransmissao::stExcluido), "EXCLUIDO"},
        {"processo tipo", ToString(TCVProcessoTipo::ptDownloadXML), "Download XML"},
        {"processo tipo", ToString(TCVProcessoTipo::ptEnvioEmail), "Envio de Email"},
        {"processo situacao", ToString(TCVProcessoSituacao::psEmAberto), "Em Aberto"},
        {"processo situacao", ToString(TCVProcessoSituacao::psEmProcessamento), "Em Processamento"},
        {"processo situacao", ToString(TCVProcessoSituacao::psConcluido), QStringLiteral("Concluído")},
        {"processo situacao", ToString(TCVProcessoSituacao::psErro), "Erro"},
    };
    // got and expected alone do not say which enumeration failed, so SCOPED_TRACE adds the group
    // name to any failure reported inside the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
    // The accented letter is one character, not a UTF-8 byte pair read as Latin-1.
    EXPECT_EQ(ToString(TCVProcessoSituacao::psConcluido).size(), 9);
}

// Each value sits just past the last declared key or at -1: for example 8 for TCVSituacaoNota,
// whose eight keys run 0 to 7 according to the registration test below, and 3 for TCVRegime with
// its three keys. Every text function, Sigla and TEnumHelper included, must answer such a value
// with an empty text.
TEST(CarvontelTypesTest, ValueOutOfRangeGivesEmptyText)
{
    const QString texts[] = {
        ToString(Cast<TCVSituacaoNota>(8)),
        ToString(Cast<TCVSituacaoRP>(4)),
        ToString(Cast<TCVSituacaoManifesto>(5)),
        ToString(Cast<TCVSituacaoDevolucao>(-1)),
        ToString(Cast<TCVIndicadorArredondamento>(2)),
        Sigla(Cast<TCVIndicadorArredondamento>(2)),
        ToString(Cast<TCVIndicadorProducao>(2)),
        Sigla(Cast<TCVIndicadorProducao>(-1)),
        ToString(Cast<TCVTipoAlteracao>(3)),
        Sigla(Cast<TCVTipoAlteracao>(3)),
        ToString(Cast<TCVReinfSituacaoTransmissao>(6)),
        ToString(Cast<TCVProcessoTipo>(2)),
        ToString(Cast<TCVProcessoSituacao>(4)),
        ToString(Cast<TCVProcessoSituacao>(-1)),
        TEnumHelper<TCVRegime>::ToString(Cast<TCVRegime>(3)),
    };
    // QString's equality compares content, so a null and an empty result both match QString()
    // here.
    for (const QString &text : texts)
        EXPECT_EQ(text, QString());
}

// TEnumHelper keeps the identifier verbatim, digits and underscores included, as in
// ctEmpresaDecreto5_436_2005. EnumName and ToString both give the declared identifier.
TEST(CarvontelTypesTest, EnumHelperGivesTheIdentifierAsDeclared)
{
    EXPECT_EQ(TEnumHelper<TCVReinfClassificacaoTributariaTabela08>::ToString(
                  TCVReinfClassificacaoTributariaTabela08::ctEmpresaDecreto5_436_2005),
              QStringLiteral("ctEmpresaDecreto5_436_2005"));
    EXPECT_EQ(TEnumHelper<TCVSituacaoNota>::EnumName(TCVSituacaoNota::snAutorizada),
              QStringLiteral("snAutorizada"));
    EXPECT_EQ(TEnumHelper<TCVReinfRegistro>::ToString(TCVReinfRegistro::r4020), QStringLiteral("r4020"));
    EXPECT_EQ(TEnumHelper<TCVAmbiente>::ToString(TCVAmbiente::taHomologacao), QStringLiteral("taHomologacao"));
}

// Every enumeration is known to Qt under its own name, with its values numbered from 0 in the
// declared order: the JSON mapper and the request filters depend on both.
TEST(CarvontelTypesTest, EveryEnumerationIsRegisteredInOrder)
{
    // first and last are the keys expected at values 0 and count minus 1; together with count they
    // pin both ends of each enumeration.
    struct Case
    {
        QMetaEnum meta;
        const char *name;
        int count;
        const char *first;
        const char *last;
    };
    // A key appended, removed or moved changes count, last or the 0 to count minus 1 run, and so
    // fails its row; the JSON mapper and the request filters read these same keys and numbers.
    const Case cases[] = {
        {QMetaEnum::fromType<TCVAmbiente>(), "TCVAmbiente", 2, "taProducao", "taHomologacao"},
        {QMetaEnum::fromType<TCVAuthType>(), "TCVAuthType", 3, "atNone", "atBasic"},
        {QMetaEnum::fromType<TCVBandeiraOperadora>(), "TCVBandeiraOperadora", 11, "boNull", "boOutras"},
        {QMetaEnum::fromType<TCVFormaEmissao>(), "TCVFormaEmissao", 6, "feNormal", "feContingenciaOffline"},
        {QMetaEnum::fromType<TCVFormaPagamento>(), "TCVFormaPagamento", 17, "fpNull", "fpOutros"},
        {QMetaEnum::fromType<TCVIndicadorArredondamento>(), "TCVIndicadorArredondamento", 2, "iaArredondamento", "iaTruncamento"},
        {QMetaEnum::fromType<TCVIndicadorIE>(), "TCVIndicadorIE", 3, "ieContribuinteICMS", "ieNaoContribuinte"},
        {QMetaEnum::fromType<TCVIndicadorProducao>(), "TCVIndicadorProducao", 2, "ipPropria", "ipTerceiro"},
        {QMetaEnum::fromType<TCVModeloEmissao>(), "TCVModeloEmissao", 3, "meNFSe", "meNFe"},
        {QMetaEnum::fromType<TCVModeloImpressora>(), "TCVModeloImpressora", 14, "miCustomPos", "miTexto"},
        {QMetaEnum::fromType<TCVMotivoCancelamento>(), "TCVMotivoCancelamento", 4, "mcErroEmissao", "mcOutros"},
        {QMetaEnum::fromType<TCVMotivoDesoneracaoICMS>(), "TCVMotivoDesoneracaoICMS", 13, "mdNenhum", "mdSolicitadoPeloFisco"},
        {QMetaEnum::fromType<TCVProcessoSituacao>(), "TCVProcessoSituacao", 4, "psEmAberto", "psErro"},
        {QMetaEnum::fromType<TCVProcessoTipo>(), "TCVProcessoTipo", 2, "ptDownloadXML", "ptEnvioEmail"},
        {QMetaEnum::fromType<TCVRegime>(), "TCVRegime", 3, "rSimplesNacional", "rRegimeNormal"},
        {QMetaEnum::fromType<TCVReinfClassificacaoTributariaTabela08>(), "TCVReinfClassificacaoTributariaTabela08", 20, "ctNenhum", "ctPessoaJuridicaGeral"},
        {QMetaEnum::fromType<TCVReinfIndicativoCprb>(), "TCVReinfIndicativoCprb", 2, "icNaoContribuinte", "icContribuinte"},
        {QMetaEnum::fromType<TCVReinfIndicativoObra>(), "TCVReinfIndicativoObra", 3, "ioNaoConstrucaoCivil", "ioConstrucaoCivilParcial"},
        {QMetaEnum::fromType<TCVReinfIndicativoParticipacao>(), "TCVReinfIndicativoParticipacao", 2, "ipFundoInvestimento", "ipSociedade"},
        {QMetaEnum::fromType<TCVReinfRegistro>(), "TCVReinfRegistro", 8, "r1000", "r4020"},
        {QMetaEnum::fromType<TCVReinfRelacaoPessoa>(), "TCVReinfRelacaoPessoa", 9, "rpConjuge", "rpAgregadoOutros"},
        {QMetaEnum::fromType<TCVReinfSituacaoPessoaJuridica>(), "TCVReinfSituacaoPessoaJuridica", 5, "spjNormal", "spjIncorporacao"},
        {QMetaEnum::fromType<TCVReinfSituacaoTransmissao>(), "TCVReinfSituacaoTransmissao", 6, "stEmAberto", "stExcluido"},
        {QMetaEnum::fromType<TCVReinfTipoDeducao>(), "TCVReinfTipoDeducao", 6, "tdPrevidenciaOficial", "tdDependentes"},
        {QMetaEnum::fromType<TCVReinfTipoEntidadeLigacao>(), "TCVReinfTipoEntidadeLigacao", 4, "telFundoInvestimento", "telSociedadeParticipacao"},
        {QMetaEnum::fromType<TCVReinfTipoIsencaoRendimento>(), "TCVReinfTipoIsencaoRendimento", 12, "tirParcelaIsenta65Anos", "tirOutros"},
        {QMetaEnum::fromType<TCVReinfTipoServicoTabela06>(), "TCVReinfTipoServicoTabela06", 31, "tsLimpeza", "tsTrabalhoTemporario"},
        {QMetaEnum::fromType<TCVSituacaoDevolucao>(), "TCVSituacaoDevolucao", 2, "sdSemDevolucao", "sdRegistrado"},
        {QMetaEnum::fromType<TCVSituacaoManifesto>(), "TCVSituacaoManifesto", 5, "smSemManifesto", "smOperacaoNaoRealizada"},
        {QMetaEnum::fromType<TCVSituacaoRP>(), "TCVSituacaoRP", 4, "srNormal", "srBloqueado"},
        {QMetaEnum::fromType<TCVSituacaoNota>(), "TCVSituacaoNota", 8, "snEmAberto", "snDenegada"},
        {QMetaEnum::fromType<TCVSituacaoSerieNumeracaoStatus>(), "TCVSituacaoSerieNumeracaoStatus", 3, "snsBloqueado", "snsAberto"},
        {QMetaEnum::fromType<TCVStatus>(), "TCVStatus", 4, "sEmProcessamento", "sEmFila"},
        {QMetaEnum::fromType<TCVStatusArquivo>(), "TCVStatusArquivo", 3, "saAndamento", "saErro"},
        {QMetaEnum::fromType<TCVStatusConferencia>(), "TCVStatusConferencia", 6, "scEmAberto", "scRejeitado"},
        {QMetaEnum::fromType<TCVTipoAlteracao>(), "TCVTipoAlteracao", 3, "taInclusao", "taExclusao"},
        {QMetaEnum::fromType<TCVTipoArquivoPAF>(), "TCVTipoArquivoPAF", 4, "taNull", "taBlocoZ"},
        {QMetaEnum::fromType<TCVTipoConsultaDistribuicao>(), "TCVTipoConsultaDistribuicao", 3, "tcdUltimoNSU", "tcdChaveEletronica"},
        {QMetaEnum::fromType<TCVTipoDebitoCredito>(), "TCVTipoDebitoCredito", 2, "tdcDebito", "tdcCredito"},
        {QMetaEnum::fromType<TCVTipoDocumento>(), "TCVTipoDocumento", 5, "tCNPJ", "tNIF"},
        {QMetaEnum::fromType<TCVTipoEnvio>(), "TCVTipoEnvio", 2, "teSincrono", "teAssincrono"},
        {QMetaEnum::fromType<TCVTipoImposto>(), "TCVTipoImposto", 10, "tiIss", "tiImpostoSeletivo"},
        {QMetaEnum::fromType<TCVTipoIntegracaoPagamento>(), "TCVTipoIntegracaoPagamento", 3, "tipNull", "tipPOS"},
        {QMetaEnum::fromType<TCVTipoLogradouro>(), "TCVTipoLogradouro", 3, "tRua", "tAvenida"},
        {QMetaEnum::fromType<TCVTipoOperacao>(), "TCVTipoOperacao", 2, "toEntrada", "toSaida"},
        {QMetaEnum::fromType<TCVTipoPeriodo>(), "TCVTipoPeriodo", 4, "tpcNenhum", "tpcMinutos"},
        {QMetaEnum::fromType<TCVTipoRegraDC>(), "TCVTipoRegraDC", 6, "trServico", "trRecebimento"},
    };
    // Both counts must be 47. The first guards the table's own length; the second ensures that
    // CarvontelTypes registers no enumeration beyond those 47, so a new one added without a row
    // here fails.
    EXPECT_EQ(std::size(cases), 47u);
    EXPECT_EQ(CarvontelTypes::staticMetaObject.enumeratorCount(), 47);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT returns from the whole test function, not just this row: the rows after an
        // invalid enumeration are not checked.
        ASSERT_TRUE(c.meta.isValid());
        EXPECT_STREQ(c.meta.name(), c.name);
        // Every enumeration must be declared as enum class; the Cast helper and the out-of-range
        // test rely on that scoping.
        EXPECT_TRUE(c.meta.isScoped());
        // The count is asserted before indexing so that the loop and valueToKey(c.count - 1) never
        // step past the declared keys.
        ASSERT_EQ(c.meta.keyCount(), c.count);
        // value(i) == i holds only when no key has an explicit value and none is skipped; a key
        // given the value 5 in a four-key enumeration fails at its index.
        for (int i = 0; i < c.meta.keyCount(); ++i)
            EXPECT_EQ(c.meta.value(i), i);
        // Because values equal their indices, the key for value 0 is the first declared key and
        // the one for count minus 1 is the last.
        EXPECT_STREQ(c.meta.valueToKey(0), c.first);
        EXPECT_STREQ(c.meta.valueToKey(c.count - 1), c.last);
    }
}
