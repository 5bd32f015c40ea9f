/*
 * Tests the lookup step of the ZEQ import service. It lists the company's authorised local notes
 * in the period, asks the ZEQ list endpoint once for each environment found among them, and keeps
 * as pending the notes whose key ZEQ does not return. A fake ZEQ answers scripted replies in order
 * and records each request, and the fixture's log shows each step's counts. Processar then works
 * only on the pending notes.
 */
#include "ServicesTestSupport.h"

#include "rest/KTClient.Core.Exceptions.h"

#include <QJsonArray>

using namespace servicestest;

namespace
{
// Builds a 200 ZEQ list reply: a compact JSON array with one authorised entry per key.
TFakeAnswer ListaZeq(const QStringList &AChaves)
{
    QJsonArray notas;
    for (const QString &chave : AChaves)
        notas.append(QJsonObject{{QStringLiteral("chaveEletronica"), chave}, {QStringLiteral("situacao"), QStringLiteral("snAutorizada")}});
    return TFakeAnswer::Json(200, QJsonDocument(notas).toJson(QJsonDocument::Compact));
}

class NFCeUtilConsultarNotasNaZeqTest : public ServicesFixture
{
protected:
    // Keys of the notes the service holds as pending, in order.
    QStringList Chaves() const
    {
        QStringList chaves;
        for (const TNFCeUtilModeloNotaEletronica &nota : FServico->Notas())
            chaves << nota.ChaveEletronica;
        return chaves;
    }

    // Requests the fake ZEQ got at the list path, in the order they came.
    QList<TFakeRequest> Listas() const { return FZeq.RequestsTo(kListaPath); }
};
} // namespace

TEST_F(NFCeUtilConsultarNotasNaZeqTest, BothEnvironmentsAreAskedInTheOrderTheyFirstAppear)
{
    const QString a = Nota({.Numero = 1, .Ambiente = QStringLiteral("PRODUCAO"), .Contingencia = QString()});
    const QString b = Nota({.Numero = 2, .Ambiente = QStringLiteral("HOMOLOGACAO")});
    const QString c = Nota({.Numero = 3, .Ambiente = QStringLiteral("HOMOLOGACAO"), .Contingencia = QString()});
    const QString d = Nota({.Numero = 4, .Ambiente = QStringLiteral("PRODUCAO")});
    // A cancelled note is left out of the local count, which is why four notes are counted.
    Nota({.Numero = 5, .Situacao = QStringLiteral("CANCELADA")});
    // Production holds a, and c (a homologation note); homologation holds a key in another case.
    QString outraCaixa = d;
    // The altered key no longer equals d's, so d is not matched and stays pending.
    outraCaixa.replace(0, 1, QLatin1Char(' '));
    // The answers are given in order: the first to the production request, the second to
    // homologation.
    FZeq.Script("GET", kListaPath, QList<TFakeAnswer>{ListaZeq({a, c, QStringLiteral("x")}), ListaZeq({outraCaixa})});

    // Consultar returns the pending count: b, never listed, and d, whose key did not match.
    EXPECT_EQ(FServico->Consultar(), 2);

    EXPECT_EQ(Chaves(), (QStringList{b, d}));
    EXPECT_EQ(FLog, (QStringList{
                        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq."),
                        QStringLiteral("4 notas autorizadas encontradas localmente no período."),
                        QStringLiteral("3 notas encontradas no ZEQ (ambiente PRODUCAO)."),
                        QStringLiteral("1 notas encontradas no ZEQ (ambiente HOMOLOGACAO)."),
                        QStringLiteral("2 nota(s) não encontrada(s) no ZEQ (pendente(s) de importação)."),
                    }));
    const QList<TFakeRequest> listas = Listas();
    ASSERT_EQ(listas.size(), 2);
    // Production is asked first because the first local note, a, is a production one.
    EXPECT_EQ(listas[0].Header("ambiente"), "taProducao");
    EXPECT_EQ(listas[1].Header("ambiente"), "taHomologacao");
    for (const TFakeRequest &lista : listas)
        EXPECT_EQ(lista.Query(), "dataEmissaoInicio=2024-01-01&dataEmissaoFim=2024-01-31");
    // Nothing is processed until asked.
    EXPECT_TRUE(FEsperas.isEmpty());
    EXPECT_TRUE(Linhas(QStringLiteral("Autenticando")).isEmpty());

    // Processar then takes exactly the pending notes.
    Empresa();
    FServico->Processar();
    EXPECT_EQ(Linhas(QStringLiteral("Processando nota")),
              (QStringList{QStringLiteral("Processando nota %1.").arg(b), QStringLiteral("Processando nota %1.").arg(d)}));
}

TEST_F(NFCeUtilConsultarNotasNaZeqTest, OnlyHomologationNotesSendOneRequest)
{
    // Notes without an Ambiente are homologation ones, as the single request's header shows.
    Nota({.Numero = 1});
    Nota({.Numero = 2});
    FZeq.Script("GET", kListaPath, ListaZeq({}));

    EXPECT_EQ(FServico->Consultar(), 2);
    ASSERT_EQ(Listas().size(), 1);
    EXPECT_EQ(Listas()[0].Header("ambiente"), "taHomologacao");
    // mid(2) skips the command line and the local count.
    EXPECT_EQ(FLog.mid(2), (QStringList{QStringLiteral("0 notas encontradas no ZEQ (ambiente HOMOLOGACAO)."),
                                        QStringLiteral("2 nota(s) não encontrada(s) no ZEQ (pendente(s) de importação).")}));
}

TEST_F(NFCeUtilConsultarNotasNaZeqTest, NoLocalNoteAsksZeqNothing)
{
    // A note dated the day before the period is not counted.
    Nota({.Numero = 1, .Data = QStringLiteral("2023-12-31 23:59:59")});
    // An entry put in the pending list beforehand is cleared by Consultar even when nothing is
    // found.
    FServico->Notas().append(TNFCeUtilModeloNotaEletronica());

    EXPECT_EQ(FServico->Consultar(), 0);
    EXPECT_EQ(FLog, (QStringList{
                        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq."),
                        QStringLiteral("0 notas autorizadas encontradas localmente no período."),
                    }));
    // With no local notes, ZEQ is not called at all.
    EXPECT_TRUE(FZeq.Requests().isEmpty());
    EXPECT_TRUE(FServico->Notas().isEmpty());
}

TEST_F(NFCeUtilConsultarNotasNaZeqTest, ZeqHoldingEveryNoteLeavesNothingPending)
{
    const QString a = Nota({.Numero = 1});
    const QString b = Nota({.Numero = 2});
    // The order of keys in ZEQ's answer does not matter.
    FZeq.Script("GET", kListaPath, ListaZeq({b, a}));

    EXPECT_EQ(FServico->Consultar(), 0);
    EXPECT_TRUE(FServico->Notas().isEmpty());
    EXPECT_EQ(FLog.last(), QStringLiteral("0 nota(s) não encontrada(s) no ZEQ (pendente(s) de importação)."));
}

TEST_F(NFCeUtilConsultarNotasNaZeqTest, AFailureForTheSecondEnvironmentDiscardsEverything)
{
    Nota({.Numero = 1, .Ambiente = QStringLiteral("PRODUCAO")});
    Nota({.Numero = 2, .Ambiente = QStringLiteral("HOMOLOGACAO")});
    FServico->Notas().append(TNFCeUtilModeloNotaEletronica());
    // Production answers an empty list, then homologation fails with status 500.
    FZeq.Script("GET", kListaPath, QList<TFakeAnswer>{ListaZeq({}), ErroZeq(500, QStringLiteral("Falha no ZEQ"))});

    try {
        FServico->Consultar();
        FAIL() << "no exception";
    } catch (const EKTRestException &e) {
        EXPECT_EQ(e.StatusCode(), 500);
        EXPECT_EQ(e.Message(), QStringLiteral("Falha no ZEQ"));
    }
    // The pending list stays empty: nothing from the partial run is kept, and the entry added
    // earlier is gone too.
    EXPECT_TRUE(FServico->Notas().isEmpty());
    // The log stops after the production count.
    EXPECT_EQ(FLog.last(), QStringLiteral("0 notas encontradas no ZEQ (ambiente PRODUCAO)."));
}
