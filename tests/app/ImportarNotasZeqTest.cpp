/*
 * Tests the run-level ZEQ import service (FServico). It loads the notes to process: by period from
 * nfce_notaeletronica for Integrar, from nfce_mensagemcloud_morta for ImportarMensagensMortas, or
 * through Consultar followed by Processar. It then logs in to ZEQ, prepares an ACBr emitter from
 * the local company's certificate, and processes each note after a recorded wait. The tests
 * compare the full log, the waits in FEsperas, the requests seen by SEFAZ and ZEQ and the stored
 * content. They also cover emitter ownership across failed preparations, TLS connection reuse,
 * period boundaries, XML longer than 70 000 characters and the issuer's signature surviving
 * authorisation.
 */
#include "ServicesTestSupport.h"

#include "SefazTestAssinatura.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"

using namespace servicestest;

namespace
{
// The count line logged after each load: %1 is the number of notes found and %2 the table or
// origin they came from.
const QString kEncontradas = QStringLiteral(
    "%1 notas encontradas em %2; serão processadas todas (o XML será consultado na SEFAZ quando faltar).");

class NFCeUtilImportarNotasZeqTest : public ServicesFixture
{
};
} // namespace

TEST_F(NFCeUtilImportarNotasZeqTest, IntegrarLogsTheWholeRunInOrder)
{
    // The happy path with a single note, used as the reference for the order of every log line.
    Empresa();
    const QString chave = Nota({.Numero = 1});
    Conteudo(chave, SefazTestNFCe().toUtf8());
    MensagemMorta(chave);

    FServico->Integrar();

    EXPECT_EQ(FLog, (QStringList{
                        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas."),
                        kEncontradas.arg(1).arg(QStringLiteral("nfce_notaeletronica")),
                        QStringLiteral("Autenticando no ZEQ..."),
                        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor."),
                        QStringLiteral("Certificado localizado automaticamente: %1.").arg(CaminhoCertificado()),
                        QStringLiteral("Processando nota %1.").arg(chave),
                        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz."),
                        QStringLiteral("Buscando XML content da nota %1...").arg(chave),
                        QStringLiteral("Consultando nota %1 na SEFAZ...").arg(chave),
                        QStringLiteral("SEFAZ: retorno 100 - Autorizado o uso da NF-e."),
                        QStringLiteral("Atualizando XML content da nota %1.").arg(chave),
                        QStringLiteral("Consultando nota %1 no ZEQ...").arg(chave),
                        QStringLiteral("ZEQ: nota não encontrada (ainda não importada)."),
                        QStringLiteral("Integrando nota %1 no ZEQ...").arg(chave),
                        QStringLiteral("ZEQ: integração concluída (situação snAutorizada, protocolo 135240000000001)."),
                        QStringLiteral("Nota %1 importada com sucesso.").arg(chave),
                        QStringLiteral("Executando Observer TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta."),
                        QStringLiteral("Mensagem morta da nota %1 removida de nfce_mensagemcloud_morta.").arg(chave),
                        QStringLiteral("Processamento concluído."),
                    }));
    // One second before the note, after the preparation.
    EXPECT_EQ(FEsperas, (QList<QPair<int, int>>{{5, 1000}}));

    // SEFAZ was asked in the note's environment, the authorised XML stored back and imported.
    ASSERT_EQ(Sefaz().size(), 1);
    // tpAmb 2, the homologation environment that Nota gives by default.
    EXPECT_TRUE(Sefaz()[0].Corpo.contains("<tpAmb>2</tpAmb>"));
    const QByteArray autorizado = ConteudoGravado(chave);
    EXPECT_TRUE(autorizado.contains("<nfeProc")) << autorizado.left(200).toStdString();
    const QList<TFakeRequest> zeq = ZeqSemLogin();
    ASSERT_EQ(zeq.size(), 2);
    EXPECT_EQ(zeq[0].Method, "GET");
    EXPECT_EQ(zeq[0].Path(), NotaPath(chave));
    EXPECT_EQ(zeq[0].Header("ambiente"), "taHomologacao");
    EXPECT_EQ(zeq[1].Method, "POST");
    EXPECT_EQ(zeq[1].Path(), kImportacaoPath);
    EXPECT_EQ(zeq[1].Header("ambiente"), "taHomologacao");
    // QJsonObject lists its keys sorted, so this checks that the body has exactly these three
    // keys.
    const QJsonObject corpo = zeq[1].Json();
    EXPECT_EQ(corpo.keys(), (QStringList{QStringLiteral("RP"), QStringLiteral("chaveEletronica"), QStringLiteral("xmlAutorizado")}));
    EXPECT_EQ(corpo[QStringLiteral("RP")].toString(), QStringLiteral("RP1"));
    EXPECT_EQ(corpo[QStringLiteral("chaveEletronica")].toString(), chave);
    // The service gets the authorised XML's UTF-8 bytes.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(corpo[QStringLiteral("xmlAutorizado")].toString().toLatin1())),
              QString::fromUtf8(autorizado));
    EXPECT_EQ(MensagensMortas(), 0);
    // After a successful preparation the service keeps the emitter, set up with the certificate
    // found automatically.
    ASSERT_NE(FServico->Emissor(), nullptr);
    EXPECT_EQ(FServico->Emissor()->ACBrComponente().Configuracoes().ArquivoPFX, CaminhoCertificado());
}

TEST_F(NFCeUtilImportarNotasZeqTest, IntegrarWithoutNotesLogsThreeLinesAndPreparesNothing)
{
    Empresa();
    // Not authorised, or without a contingency key, or of another period or company.
    Nota({.Numero = 1, .Situacao = QStringLiteral("CANCELADA")});
    // A null contingency key and an empty one (the next row) are both excluded.
    Nota({.Numero = 2, .Contingencia = QString()});
    Nota({.Numero = 3, .Contingencia = QStringLiteral("")});
    // Outside the fixture's default period, which ParametersAndEmitterOwnership shows.
    Nota({.Numero = 4, .Data = QStringLiteral("2024-02-01 00:00:00")});
    Nota({.Numero = 5, .Empresa = QStringLiteral("outra")});

    FServico->Integrar();

    EXPECT_EQ(FLog, (QStringList{
                        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas."),
                        kEncontradas.arg(0).arg(QStringLiteral("nfce_notaeletronica")),
                        QStringLiteral("Processamento concluído."),
                    }));
    // With zero notes the run stops after the count: no wait, no emitter created and no ZEQ
    // request at all, not even the login.
    EXPECT_TRUE(FEsperas.isEmpty());
    EXPECT_EQ(FServico->Emissor(), nullptr);
    EXPECT_TRUE(FEmissoresCriados.isEmpty());
    EXPECT_TRUE(FZeq.Requests().isEmpty());
}

// Empresa() is not called, so no company row exists and the preparation fails.
TEST_F(NFCeUtilImportarNotasZeqTest, NoLocalCompanyEndsTheRunBeforeAnyNote)
{
    const QString chave = Nota({.Numero = 1});
    Conteudo(chave, SefazTestNFCe().toUtf8());

    FServico->Integrar();

    // The run ends with the preparation error. No note is processed and "Processamento concluído."
    // is not logged.
    EXPECT_EQ(FLog, (QStringList{
                        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas."),
                        kEncontradas.arg(1).arg(QStringLiteral("nfce_notaeletronica")),
                        QStringLiteral("Autenticando no ZEQ..."),
                        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor."),
                        QStringLiteral("Erro ao consultar empresa/certificado no ZEQ: "
                                       "Empresa não encontrada localmente em carvontel_empresa."),
                    }));
    EXPECT_TRUE(FEsperas.isEmpty());
    EXPECT_EQ(FServico->Emissor(), nullptr);
    EXPECT_TRUE(Sefaz().isEmpty());
    // Although "Autenticando no ZEQ..." was logged, the ZEQ server saw no request.
    EXPECT_TRUE(FZeq.Requests().isEmpty());
}

TEST_F(NFCeUtilImportarNotasZeqTest, EveryNoteFailingIsLoggedAndTheRunStillEnds)
{
    Empresa();
    QStringList chaves;
    // Notes without content or file path, created out of number order, so each one fails reading
    // its XML.
    for (int numero : {7, 123, 45})
        chaves << Nota({.Numero = numero});
    // Numbers order the run, whatever the order of the rows.
    std::sort(chaves.begin(), chaves.end());

    FServico->Integrar();

    EXPECT_EQ(Linhas(QStringLiteral("Erro ao processar nota")),
              (QStringList{
                  QStringLiteral("Erro ao processar nota %1: Não foi possível obter o xml da Nota 7").arg(chaves[0]),
                  QStringLiteral("Erro ao processar nota %1: Não foi possível obter o xml da Nota 45").arg(chaves[1]),
                  QStringLiteral("Erro ao processar nota %1: Não foi possível obter o xml da Nota 123").arg(chaves[2]),
              }));
    EXPECT_EQ(FLog.last(), QStringLiteral("Processamento concluído."));
    // One wait before each note, the first included.
    ASSERT_EQ(FEsperas.size(), 3);
    for (const auto &espera : FEsperas)
        EXPECT_EQ(espera.second, 1000);
    // Each wait's recorded log size points exactly at that note's "Processando nota" line.
    EXPECT_EQ(FLog[FEsperas[0].first], QStringLiteral("Processando nota %1.").arg(chaves[0]));
    EXPECT_EQ(FLog[FEsperas[1].first], QStringLiteral("Processando nota %1.").arg(chaves[1]));
    // Nothing reached SEFAZ or ZEQ, and no observer ran for a failed note.
    EXPECT_TRUE(Sefaz().isEmpty());
    EXPECT_TRUE(ZeqSemLogin().isEmpty());
    // A failed note runs no success observer.
    EXPECT_TRUE(Linhas(QStringLiteral("Executando Observer")).isEmpty());
}

TEST_F(NFCeUtilImportarNotasZeqTest, DeadLettersAreProcessedInTheirOrderTwiceWhenTwice)
{
    Empresa();
    // a is Chave(9) and b is Chave(2), so the order of the letters, not the order of the keys,
    // decides the run.
    const QString a = Chave(9);
    const QString b = Chave(2);
    for (const QString &chave : {a, b})
        Conteudo(chave, SefazTestNFCe().toUtf8());
    // Letters are inserted as a, b, a: the loaded list keeps that order and keeps the duplicate.
    MensagemMorta(a);
    MensagemMorta(b);
    MensagemMorta(a);
    // ZEQ reports both notes as already present, so each pass ends with the "já existe" line and
    // not with an import.
    FZeq.Script("GET", NotaPath(a), NotaZeq(a));
    FZeq.Script("GET", NotaPath(b), NotaZeq(b));
    // The period plays no part.
    FServico->DataInicio(TDateTime())->DataFim(TDateTime());

    FServico->ImportarMensagensMortas();

    EXPECT_EQ(FLog.mid(0, 2), (QStringList{
                                  QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas."),
                                  kEncontradas.arg(3).arg(QStringLiteral("nfce_mensagemcloud_morta")),
                              }));
    EXPECT_EQ(Linhas(QStringLiteral("Processando nota")),
              (QStringList{QStringLiteral("Processando nota %1.").arg(a), QStringLiteral("Processando nota %1.").arg(b),
                           QStringLiteral("Processando nota %1.").arg(a)}));
    // The first pass removed both letters of a; the second finds none left.
    EXPECT_EQ(Linhas(QStringLiteral("Mensagem morta")),
              (QStringList{QStringLiteral("Mensagem morta da nota %1 removida de nfce_mensagemcloud_morta.").arg(a),
                           QStringLiteral("Mensagem morta da nota %1 removida de nfce_mensagemcloud_morta.").arg(b)}));
    // Three "Nota " lines, one per loaded letter, including the second pass over a.
    EXPECT_EQ(Linhas(QStringLiteral("Nota ")).size(), 3) << FLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(MensagensMortas(), 0);
    // One wait per loaded letter, three in all.
    EXPECT_EQ(FEsperas.size(), 3);
    EXPECT_EQ(FLog.last(), QStringLiteral("Processamento concluído."));
}

TEST_F(NFCeUtilImportarNotasZeqTest, ImportarMensagensMortasWithoutLettersLogsTheCountWithZero)
{
    // No company and no letters: the count line is still logged with 0 and the run ends normally.
    FServico->ImportarMensagensMortas();
    EXPECT_EQ(FLog, (QStringList{
                        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas."),
                        kEncontradas.arg(0).arg(QStringLiteral("nfce_mensagemcloud_morta")),
                        QStringLiteral("Processamento concluído."),
                    }));
}

TEST_F(NFCeUtilImportarNotasZeqTest, AFailedLoadEndsTheActionWithItsException)
{
    // The first run has no company, so it fails at the preparation but still leaves the loaded
    // note in Notas().
    Nota({.Numero = 1});
    FServico->Integrar();
    ASSERT_EQ(FServico->Notas().size(), 1);
    FLog.clear();
    // Dropping the table makes the next load fail with a database exception.
    FDatabase.Exec(QStringLiteral("drop table nfce_notaeletronica"));

    // The load's exception leaves Integrar as it is, and no end-of-run line follows.
    EXPECT_THROW(FServico->Integrar(), Exception);
    EXPECT_EQ(FLog, QStringList{QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas.")});
    // Cleared before the load: nothing of the earlier run is left to process.
    EXPECT_TRUE(FServico->Notas().isEmpty());
}

TEST_F(NFCeUtilImportarNotasZeqTest, AFailedPreparationKeepsTheEmitterHeldBefore)
{
    Empresa();
    const QString chave = Nota({.Numero = 1});
    FServico->Integrar();
    // Each Integrar here reaches the preparation because the company exists.
    TNFCeUtilComponentsEmissorACBr *primeiro = FServico->Emissor();
    ASSERT_NE(primeiro, nullptr);
    EXPECT_EQ(FEmissoresCriados.size(), 1);

    // Each successful preparation brings a new emitter.
    FServico->Integrar();
    TNFCeUtilComponentsEmissorACBr *segundo = FServico->Emissor();
    ASSERT_EQ(FEmissoresCriados.size(), 2);
    EXPECT_EQ(segundo, FEmissoresCriados[1]);

    // Without the company the preparation fails. A third emitter has still been created, but the
    // service keeps the second.
    FDatabase.Exec(QStringLiteral("delete from carvontel_empresa"));
    FLog.clear();
    FServico->Integrar();
    EXPECT_EQ(FEmissoresCriados.size(), 3);
    EXPECT_EQ(FServico->Emissor(), segundo);
    EXPECT_EQ(FLog.last(), QStringLiteral("Erro ao consultar empresa/certificado no ZEQ: "
                                          "Empresa não encontrada localmente em carvontel_empresa."));
    (void)chave;
}

TEST_F(NFCeUtilImportarNotasZeqTest, ParametersAndEmitterOwnership)
{
    // The id is stored lower-cased, accented letters included ("ABC-DÉF" becomes "abc-déf").
    FServico->IdEmpresa(QStringLiteral("ABC-DÉF"));
    EXPECT_EQ(FServico->IdEmpresa(), QStringLiteral("abc-déf"));
    EXPECT_EQ(FServico->DataInicio(), EncodeDate(2024, 1, 1));
    EXPECT_EQ(FServico->DataFim(), EncodeDate(2024, 1, 31));
    EXPECT_EQ(FServico->Components(), FComponents);
    EXPECT_EQ(FServico->DAOFactory(), FDAO);
    // Notas() returns a reference to the same list each time, which AdicionarNotas below appends
    // to.
    EXPECT_EQ(&FServico->Notas(), &FServico->Notas());

    // AdicionarNotas moves the notes over in order and leaves the given list empty.
    TNFCeUtilModeloNotaEletronicaList lista(2);
    lista[0].ChaveEletronica = QStringLiteral("a");
    lista[1].ChaveEletronica = QStringLiteral("b");
    FServico->Notas().append(TNFCeUtilModeloNotaEletronica());
    FServico->AdicionarNotas(lista, QStringLiteral("origem"));
    EXPECT_TRUE(lista.isEmpty());
    ASSERT_EQ(FServico->Notas().size(), 3);
    EXPECT_EQ(FServico->Notas()[1].ChaveEletronica, QStringLiteral("a"));
    EXPECT_EQ(FServico->Notas()[2].ChaveEletronica, QStringLiteral("b"));
    EXPECT_EQ(FLog, QStringList{kEncontradas.arg(2).arg(QStringLiteral("origem"))});

    auto emissor = NovoEmissor();
    TNFCeUtilComponentsEmissorACBr *bruto = emissor.get();
    // The service takes ownership of the emitter moved into it. Setting nullptr clears it.
    FServico->Emissor(std::move(emissor));
    EXPECT_EQ(FServico->Emissor(), bruto);
    FServico->Emissor(nullptr);
    EXPECT_EQ(FServico->Emissor(), nullptr);
}

namespace
{
// Parameter for the connection test: a label and whether the SEFAZ server drops its connections
// before each note.
struct CasoConexao
{
    const char *nome;
    bool servidorFecha; // the SEFAZ stand-in closes its connections before every note
};

// gtest uses this to print the case by its label instead of its raw bytes.
void PrintTo(const CasoConexao &ACaso, std::ostream *AOs)
{
    *AOs << ACaso.nome;
}

class NFCeUtilImportarNotasZeqConexaoTest : public ServicesFixture, public ::testing::WithParamInterface<CasoConexao>
{
};
} // namespace

TEST_P(NFCeUtilImportarNotasZeqConexaoTest, ARunOfManyNotesLogsEachAsAlone)
{
    Empresa();
    QStringList chaves;
    for (int numero = 1; numero <= 4; ++numero) {
        chaves << Nota({.Numero = numero});
        Conteudo(chaves.last(), SefazTestNFCe().toUtf8());
    }
    // The wait hook replaces the real pause and receives an int. In the closing case it makes the
    // server drop its connections just before each note.
    FServico->Espera([this](int) {
        if (GetParam().servidorFecha)
            FSefaz->FecharConexoes();
    });
    // Handshakes counted before the run, so only the run's own handshakes are measured.
    const long handshakes = FSefaz->Handshakes();

    FServico->Integrar();

    QStringList esperado{
        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas."),
        kEncontradas.arg(4).arg(QStringLiteral("nfce_notaeletronica")),
        QStringLiteral("Autenticando no ZEQ..."),
        QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor."),
        QStringLiteral("Certificado localizado automaticamente: %1.").arg(CaminhoCertificado()),
    };
    // Each note logs the same block on its own. There is no removal line because no dead letters
    // exist.
    for (const QString &chave : chaves)
        esperado << QStringLiteral("Processando nota %1.").arg(chave)
                 << QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz.")
                 << QStringLiteral("Buscando XML content da nota %1...").arg(chave)
                 << QStringLiteral("Consultando nota %1 na SEFAZ...").arg(chave)
                 << QStringLiteral("SEFAZ: retorno 100 - Autorizado o uso da NF-e.")
                 << QStringLiteral("Atualizando XML content da nota %1.").arg(chave)
                 << QStringLiteral("Consultando nota %1 no ZEQ...").arg(chave)
                 << QStringLiteral("ZEQ: nota não encontrada (ainda não importada).")
                 << QStringLiteral("Integrando nota %1 no ZEQ...").arg(chave)
                 << QStringLiteral("ZEQ: integração concluída (situação snAutorizada, protocolo 135240000000001).")
                 << QStringLiteral("Nota %1 importada com sucesso.").arg(chave)
                 << QStringLiteral("Executando Observer TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta.");
    esperado << QStringLiteral("Processamento concluído.");
    EXPECT_EQ(FLog, esperado);

    ASSERT_EQ(Sefaz().size(), 4);
    for (const TSefazTestServidor::Requisicao &requisicao : Sefaz()) {
        // All notes share one XML and environment, so every SEFAZ request body must equal the
        // first.
        EXPECT_EQ(requisicao.Corpo, Sefaz()[0].Corpo);
        // Each request was made with the company certificate as the client certificate.
        EXPECT_EQ(requisicao.ClienteCN, QStringLiteral("EMPRESA TESTE LTDA:%1").arg(kCnpj));
    }
    for (const QString &chave : chaves)
        EXPECT_EQ(ConteudoGravado(chave), ConteudoGravado(chaves[0])) << chave.toStdString();
    EXPECT_FALSE(ConteudoGravado(chaves[0]).isEmpty());
    // One TLS connection for the run, unless the server takes it away.
    EXPECT_EQ(FSefaz->Handshakes() - handshakes, GetParam().servidorFecha ? 4 : 1);
}

// Test names come from the case labels.
INSTANTIATE_TEST_SUITE_P(Conexao, NFCeUtilImportarNotasZeqConexaoTest,
                         ::testing::Values(CasoConexao{"Mantida", false}, CasoConexao{"FechadaPeloServidor", true}),
                         [](const ::testing::TestParamInfo<CasoConexao> &AInfo) { return std::string(AInfo.param.nome); });

// A period that starts on a day whose midnight São Paulo's clocks skipped (2018-11-04, the first day
// of its last summer time) takes that day's notes, the one stored at a time that never existed
// there included, and not the one of the evening before.
TEST_F(NFCeUtilImportarNotasZeqTest, IntegrarTakesTheNotesOfADayWhoseMidnightTheLocalClockSkipped)
{
    // The process's time zone is switched for this test only.
    const ScopedTimeZone zona("America/Sao_Paulo");
    Empresa();
    const QString madrugada = Nota({.Numero = 1, .Data = QStringLiteral("2018-11-04 00:30:00")});
    const QString manha = Nota({.Numero = 2, .Data = QStringLiteral("2018-11-04 10:00:00")});
    const QString vespera = Nota({.Numero = 3, .Data = QStringLiteral("2018-11-03 23:59:59")});
    for (const QString &chave : {madrugada, manha, vespera})
        Conteudo(chave, SefazTestNFCe().toUtf8());
    // The period starts on the day whose midnight did not exist locally.
    FServico->DataInicio(EncodeDate(2018, 11, 4))->DataFim(EncodeDate(2018, 11, 30));

    FServico->Integrar();

    // The count excludes the note from the evening before, so the period's start must fall on that
    // day even without a local midnight.
    EXPECT_EQ(FLog.value(1), kEncontradas.arg(2).arg(QStringLiteral("nfce_notaeletronica")));
    EXPECT_EQ(Linhas(QStringLiteral("Nota ")), (QStringList{QStringLiteral("Nota %1 importada com sucesso.").arg(madrugada),
                                                            QStringLiteral("Nota %1 importada com sucesso.").arg(manha)}))
        << FLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Sefaz().size(), 2);
    EXPECT_EQ(ConteudoGravado(vespera), SefazTestNFCe().toUtf8()) << "the evening before is left as it was";
}

TEST_F(NFCeUtilImportarNotasZeqTest, EachRunReadsTheCompanyCertificateAnew)
{
    Empresa();
    const QString chave = Nota({.Numero = 1});
    Conteudo(chave, SefazTestNFCe().toUtf8());
    FServico->Integrar();
    ASSERT_EQ(Sefaz().size(), 1);
    EXPECT_EQ(Sefaz()[0].ClienteCN, QStringLiteral("EMPRESA TESTE LTDA:%1").arg(kCnpj));

    // The company's certificate renewed between two runs, in the same file.
    SefazTestPkiComum().CriarPfx(CaminhoCertificado(), kSenha, QStringLiteral("EMPRESA RENOVADA LTDA"), kCnpj, "1002");
    FServico->Integrar();
    ASSERT_EQ(Sefaz().size(), 2);
    EXPECT_EQ(Sefaz()[1].ClienteCN, QStringLiteral("EMPRESA RENOVADA LTDA:%1").arg(kCnpj));
    EXPECT_EQ(Linhas(QStringLiteral("Nota ")).size(), 2);
}

// The note is signed by its issuer over infNFe (C14N, so every character and every namespace in
// scope counts): the authorised document stored back and the one sent to ZEQ must keep that
// signature verifiable, or neither is worth anything to whoever checks it.
TEST_F(NFCeUtilImportarNotasZeqTest, TheAuthorisedNoteKeepsItsIssuersSignature)
{
    Empresa();
    const QString chave = Nota({.Numero = 1});
    // Signed with the company's certificate over infNFe.
    const QByteArray assinada = SefazTestAssinarNFe(SefazTestNFCe(), CaminhoCertificado(), kSenha);
    const QByteArray ac = SefazTestPkiComum().CaPem();
    // An empty result means the signature verified against the test CA.
    ASSERT_EQ(SefazTestFalhaDaAssinatura(assinada, ac), QString()) << "the note as issued";
    Conteudo(chave, assinada);

    FServico->Integrar();

    ASSERT_EQ(Linhas(QStringLiteral("Nota ")), QStringList{QStringLiteral("Nota %1 importada com sucesso.").arg(chave)})
        << FLog.join(QLatin1Char('\n')).toStdString();
    const QByteArray gravado = ConteudoGravado(chave);
    ASSERT_TRUE(gravado.contains("<nfeProc")) << gravado.left(300).toStdString();
    EXPECT_TRUE(gravado.contains("<protNFe"));
    // The stored nfeProc must still verify, so authorisation must not rewrite any character or
    // namespace inside infNFe.
    EXPECT_EQ(SefazTestFalhaDaAssinatura(gravado, ac), QString()) << "stored";

    const QList<TFakeRequest> zeq = ZeqSemLogin();
    ASSERT_EQ(zeq.size(), 2);
    // The document sent to ZEQ is decoded from its base64 field and checked the same way.
    const QByteArray enviado = QByteArray::fromBase64(zeq[1].Json()[QStringLiteral("xmlAutorizado")].toString().toLatin1());
    ASSERT_TRUE(enviado.contains("<nfeProc")) << enviado.left(300).toStdString();
    EXPECT_EQ(SefazTestFalhaDaAssinatura(enviado, ac), QString()) << "sent to ZEQ";
}

namespace
{
// The three entry points that load and process notes, used as the parameter of
// NFCeUtilAcaoZeqTest.
enum class TAcaoZeq
{
    Integrar,
    ImportarMensagensMortas,
    ConsultarEProcessar,
};

// Gives each action its test-name suffix and its printed form.
std::string NomeAcao(TAcaoZeq AAcao)
{
    switch (AAcao) {
    case TAcaoZeq::Integrar:
        return "Integrar";
    case TAcaoZeq::ImportarMensagensMortas:
        return "ImportarMensagensMortas";
    case TAcaoZeq::ConsultarEProcessar:
        return "ConsultarEProcessar";
    }
    // Reached only by a value outside the enum, and returns an empty name.
    return {};
}

void PrintTo(TAcaoZeq AAcao, std::ostream *AOut)
{
    *AOut << NomeAcao(AAcao);
}

class NFCeUtilAcaoZeqTest : public ServicesFixture, public ::testing::WithParamInterface<TAcaoZeq>
{
};
} // namespace

// Each ZEQ action over a note whose XML is longer than 70 000 characters, issued at the last step of
// the period's last day that a datetime column holds (.997), beside one issued at the first moment
// of the next day: the first goes through SEFAZ, the database and ZEQ with its XML whole, the second
// is left out.
TEST_P(NFCeUtilAcaoZeqTest, TakesALongXmlWholeAndThePeriodToItsLastStep)
{
    Empresa();
    const QString xml = NFCeLonga();
    // Precondition: the XML must really exceed 70 000 characters, or a truncation would go unseen.
    ASSERT_GT(xml.size(), 70000);
    // The last value a datetime column can hold on the period's last day, beside the first moment
    // of the next day.
    const QString ultima = Nota({.Numero = 1, .Data = QStringLiteral("2024-01-31 23:59:59.997")});
    const QString seguinte = Nota({.Numero = 2, .Data = QStringLiteral("2024-02-01 00:00:00.000")});
    for (const QString &chave : {ultima, seguinte})
        Conteudo(chave, xml.toUtf8());

    switch (GetParam()) {
    case TAcaoZeq::Integrar:
        FServico->Integrar();
        break;
    case TAcaoZeq::ImportarMensagensMortas:
        // The letter carries the XML too: the whole of it must be read to be taken as JSON.
        MensagemMorta(ultima, QStringLiteral("taHomologacao"), xml);
        FServico->ImportarMensagensMortas();
        EXPECT_EQ(MensagensMortas(), 0);
        break;
    case TAcaoZeq::ConsultarEProcessar:
        // ZEQ lists no notes, so Consultar keeps the one local note of the period and returns 1.
        FZeq.Script("GET", kListaPath, TFakeAnswer::Json(200, "[]"));
        EXPECT_EQ(FServico->Consultar(), 1);
        FServico->Processar();
        break;
    }

    EXPECT_EQ(Linhas(QStringLiteral("Processando nota")), QStringList{QStringLiteral("Processando nota %1.").arg(ultima)})
        << FLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("Nota ")), QStringList{QStringLiteral("Nota %1 importada com sucesso.").arg(ultima)});
    ASSERT_EQ(Sefaz().size(), 1);
    // The authorised XML stored back holds the note's XML whole, and ZEQ got what was stored.
    const QString autorizado = QString::fromUtf8(ConteudoGravado(ultima));
    // +9 is the length of "</infNFe>". If "<infNFe" starts at 100 and "</infNFe>" at 70100, the
    // slice covers 70009 characters and ends with the closing tag.
    const qsizetype inicio = xml.indexOf(QStringLiteral("<infNFe"));
    const QString infNFe = xml.mid(inicio, xml.indexOf(QStringLiteral("</infNFe>")) + 9 - inicio);
    EXPECT_TRUE(autorizado.contains(QStringLiteral("<nfeProc"))) << autorizado.left(200).toStdString();
    // The whole signed element must appear unchanged inside the stored nfeProc.
    EXPECT_TRUE(autorizado.contains(infNFe)) << autorizado.size() << " characters stored";
    const QList<TFakeRequest> importacoes = FZeq.RequestsTo(kImportacaoPath);
    ASSERT_EQ(importacoes.size(), 1);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(importacoes[0].Json()[QStringLiteral("xmlAutorizado")].toString().toLatin1())),
              autorizado);
    // The next day's note is never touched, so its content is still the original XML.
    EXPECT_EQ(ConteudoGravado(seguinte), xml.toUtf8()) << "the next day's note is left as it was";
}

// A note issued after 23:59:59.999 of the period's last day (.9995, which a datetime2 column keeps)
// is of that day: "Integrar" and "Consultar" take it, and leave out the next day's first moment.
TEST_F(NFCeUtilImportarNotasZeqTest, TakesANoteIssuedAfterTheLastMillisecondOfThePeriodsLastDay)
{
    Empresa();
    // The issue-date column becomes datetime2, which keeps sub-millisecond precision.
    DataEmissaoDoTipo(QStringLiteral("datetime2"));
    // After the day's last millisecond but still on that day: a query whose period ends at .999
    // would miss it.
    const QString fimDoDia = Nota({.Numero = 1, .Data = QStringLiteral("2024-01-15 23:59:59.9995")});
    const QString diaSeguinte = Nota({.Numero = 2, .Data = QStringLiteral("2024-01-16 00:00:00")});
    for (const QString &chave : {fimDoDia, diaSeguinte})
        Conteudo(chave, NFCeLonga().toUtf8());
    // A single-day period.
    FServico->DataInicio(EncodeDate(2024, 1, 15))->DataFim(EncodeDate(2024, 1, 15));

    FServico->Integrar();

    EXPECT_EQ(Linhas(QStringLiteral("Nota ")), QStringList{QStringLiteral("Nota %1 importada com sucesso.").arg(fimDoDia)})
        << FLog.join(QLatin1Char('\n')).toStdString();

    // Consultar must draw the same period boundary as Integrar.
    FZeq.Script("GET", kListaPath, TFakeAnswer::Json(200, "[]"));
    EXPECT_EQ(FServico->Consultar(), 1);
    ASSERT_EQ(FServico->Notas().size(), 1);
    EXPECT_EQ(FServico->Notas()[0].ChaveEletronica, fimDoDia);
}

INSTANTIATE_TEST_SUITE_P(Acoes, NFCeUtilAcaoZeqTest,
                         ::testing::Values(TAcaoZeq::Integrar, TAcaoZeq::ImportarMensagensMortas, TAcaoZeq::ConsultarEProcessar),
                         [](const ::testing::TestParamInfo<TAcaoZeq> &AInfo) { return NomeAcao(AInfo.param); });
