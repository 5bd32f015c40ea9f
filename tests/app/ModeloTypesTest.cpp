/*
 * Checks how the note model's enum conversions map text and identifiers to values, and what a
 * newly built note record holds. Each conversion takes its target by reference, so the tests start
 * it at a known value and then see whether the text changed it or left it alone.
 */
#include "app/NFCeUtil.Modelo.Classes.h"
#include "app/NFCeUtil.Modelo.Types.h"

#include <gtest/gtest.h>

TEST(NFCeUtilModeloTypesTest, SituacaoFromText)
{
    struct Case
    {
        const char *text;
        TNFCeSituacaoNotaEletronica expected;
    };
    // Only the exact upper-case texts match. Lower case, the empty string and a trailing space all
    // leave the starting snErro in place.
    const Case cases[] = {
        {"EMABERTO", TNFCeSituacaoNotaEletronica::snEmAberto},
        {"EMPROCESSAMENTO", TNFCeSituacaoNotaEletronica::snEmProcessamento},
        {"AUTORIZADA", TNFCeSituacaoNotaEletronica::snAutorizada},
        {"EMCANCELAMENTO", TNFCeSituacaoNotaEletronica::snEmCancelamento},
        {"CANCELADA", TNFCeSituacaoNotaEletronica::snCancelada},
        {"ERRO", TNFCeSituacaoNotaEletronica::snErro},
        {"CONTINGENCIA", TNFCeSituacaoNotaEletronica::snContingencia},
        {"DENEGADA", TNFCeSituacaoNotaEletronica::snDenegada},
        // Unknown texts leave the value as it was.
        {"autorizada", TNFCeSituacaoNotaEletronica::snErro},
        {"", TNFCeSituacaoNotaEletronica::snErro},
        {"AUTORIZADA ", TNFCeSituacaoNotaEletronica::snErro},
    };
    for (const Case &c : cases) {
        TNFCeSituacaoNotaEletronica value = TNFCeSituacaoNotaEletronica::snErro;
        StrToSituacaoNotaEletronica(value, QString::fromUtf8(c.text));
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST(NFCeUtilModeloTypesTest, AmbienteTexts)
{
    TNFCeAmbiente value = TNFCeAmbiente::taProducao;
    // StrToAmbiente gives taHomologacao for every text but "PRODUCAO", including "" and lower-case
    // "producao". So the value is reset to taProducao before each text, to show that it really
    // changes.
    for (const char *text : {"HOMOLOGACAO", "", "producao"}) {
        value = TNFCeAmbiente::taProducao;
        StrToAmbiente(value, QString::fromUtf8(text));
        EXPECT_EQ(value, TNFCeAmbiente::taHomologacao) << text;
    }
    // Starts from the taHomologacao left by the loop, so a switch to taProducao shows the only
    // text that selects production.
    StrToAmbiente(value, QStringLiteral("PRODUCAO"));
    EXPECT_EQ(value, TNFCeAmbiente::taProducao);

    // AmbienteFromIdent matches the identifier without regard to case. The plain text "PRODUCAO"
    // is not an identifier, so it still falls to taHomologacao.
    for (const char *text : {"taProducao", "TAPRODUCAO"}) {
        value = TNFCeAmbiente::taHomologacao;
        AmbienteFromIdent(value, QString::fromUtf8(text));
        EXPECT_EQ(value, TNFCeAmbiente::taProducao) << text;
    }
    for (const char *text : {"taHomologacao", "PRODUCAO", ""}) {
        value = TNFCeAmbiente::taProducao;
        AmbienteFromIdent(value, QString::fromUtf8(text));
        EXPECT_EQ(value, TNFCeAmbiente::taHomologacao) << text;
    }
    EXPECT_EQ(AmbienteToStr(TNFCeAmbiente::taHomologacao), QStringLiteral("HOMOLOGACAO"));
    EXPECT_EQ(AmbienteToStr(TNFCeAmbiente::taProducao), QStringLiteral("PRODUCAO"));
}

TEST(NFCeUtilModeloTypesTest, NewRecordsStartEmpty)
{
    // A default-built note is open, in production, with number and emission date at zero and no
    // key.
    const TNFCeUtilModeloNotaEletronica nota;
    EXPECT_EQ(nota.Situacao, TNFCeSituacaoNotaEletronica::snEmAberto);
    EXPECT_EQ(nota.Ambiente, TNFCeAmbiente::taProducao);
    EXPECT_EQ(nota.NumeroNota, 0);
    EXPECT_EQ(nota.DataEmissao.Value, 0);
    EXPECT_TRUE(nota.ChaveEletronica.isEmpty());
}
