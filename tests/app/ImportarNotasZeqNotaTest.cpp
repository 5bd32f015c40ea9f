/*
 * Tests the per-note stage of the ZEQ import, driven through FServico->Integrar(). Each note's XML
 * comes from its stored content, or else from the file it was sent from. SEFAZ is asked for the
 * authorisation and the authorised XML is written back. ZEQ is then asked whether the key is
 * already there, the note is posted for import when it is not, and the observer that removes the
 * note's dead letter runs. The fixture's log (FLog) is the main witness, checked together with the
 * requests the SEFAZ and ZEQ servers saw and the rows left in nfce_notaeletronica_content and
 * nfce_mensagemcloud_morta. Failures are shown to pass through the error observers, to keep the
 * stored content as it was and to keep the dead letter.
 */
#include "ServicesTestSupport.h"

#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Command.ConsultarSefaz.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Observer.Exception.Log.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Observer.RemoverFilaMorta.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.h"

using namespace servicestest;

namespace
{
// Adds only a helper that cuts the log at the ZEQ lookup, so the SEFAZ lines logged before it stay
// out of the comparisons.
class NFCeUtilImportarNotasZeqNotaTest : public ServicesFixture
{
protected:
    // The lines of the note's ZEQ stage on, up to the run's end.
    QStringList DesdeZeq() const
    {
        // Searches by Chave(1): the tests that call this create their note with Numero 1 and
        // expect its key to be Chave(1).
        const qsizetype inicio = FLog.indexOf(QStringLiteral("Consultando nota %1 no ZEQ...").arg(Chave(1)));
        // A run that never logged the ZEQ lookup gives an empty list, so its comparison fails
        // instead of matching a later part of the log.
        return inicio < 0 ? QStringList() : FLog.mid(inicio);
    }
};
} // namespace

TEST_F(NFCeUtilImportarNotasZeqNotaTest, ZeqAnswersToTheKeyLookup)
{
    // One scripted ZEQ error answer to the GET on the note's path, with whether the run should
    // take it as "note absent".
    struct TCaso
    {
        int Status;
        QString Mensagem;
        bool Importa; // read as "not there yet": the note is imported
    };
    // A 404 counts as absent whatever its body. A 400 counts as absent only when its message says
    // the note was not found, which may be in upper case, followed by more text or written without
    // the accent. Any other 400 message fails the note, and so do 401 and 500 even with that
    // wording.
    const QList<TCaso> casos{
        {404, QStringLiteral("Rota qualquer"), true},
        {400, QStringLiteral("Nota NÃO ENCONTRADA para a chave"), true},
        {400, QStringLiteral("nota nao encontrada"), true},
        {400, QStringLiteral("Requisição inválida"), false},
        {401, QStringLiteral("Nota não encontrada"), false},
        {500, QStringLiteral("Erro interno"), false},
    };
    Empresa();
    const QString chave = Nota({.Numero = 1});
    for (const TCaso &caso : casos) {
        // Tags each failure with the status and message of its case, since all cases share one
        // test.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(caso.Status).arg(caso.Mensagem).toStdString());
        // Content and dead letter are rebuilt on each pass because the end of the loop deletes
        // both tables.
        Conteudo(chave, SefazTestNFCe().toUtf8());
        MensagemMorta(chave);
        // The GET on this note's path answers with this case's error body; everything else keeps
        // the fixture's default answers.
        FZeq.Script("GET", NotaPath(chave), ErroZeq(caso.Status, caso.Mensagem));
        // Log and request history are emptied so that the expectations below see this pass only.
        FLog.clear();
        FZeq.ClearRequests();

        FServico->Integrar();

        // Absent: the note is posted, imported and loses its dead letter. Otherwise ZEQ's message
        // becomes the note's error text, and the run still reaches "Processamento concluído.".
        const QStringList esperadas =
            caso.Importa
                ? QStringList{QStringLiteral("Consultando nota %1 no ZEQ...").arg(chave),
                              QStringLiteral("ZEQ: nota não encontrada (ainda não importada)."),
                              QStringLiteral("Integrando nota %1 no ZEQ...").arg(chave),
                              QStringLiteral("ZEQ: integração concluída (situação snAutorizada, protocolo 135240000000001)."),
                              QStringLiteral("Nota %1 importada com sucesso.").arg(chave),
                              QStringLiteral("Executando Observer TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta."),
                              QStringLiteral("Mensagem morta da nota %1 removida de nfce_mensagemcloud_morta.").arg(chave),
                              QStringLiteral("Processamento concluído.")}
                : QStringList{QStringLiteral("Consultando nota %1 no ZEQ...").arg(chave),
                              QStringLiteral("ZEQ: erro ao consultar (HTTP %1 - %2).").arg(caso.Status).arg(caso.Mensagem),
                              QStringLiteral("Erro ao processar nota %1: %2").arg(chave, caso.Mensagem),
                              QStringLiteral("Processamento concluído.")};
        EXPECT_EQ(DesdeZeq(), esperadas);
        // Exactly one POST to the import path when imported, none when the lookup failed.
        EXPECT_EQ(FZeq.RequestsTo(kImportacaoPath).size(), caso.Importa ? 1 : 0);
        // The dead letter goes only with a note that went through.
        EXPECT_EQ(MensagensMortas(), caso.Importa ? 0 : 1);
        // Both tables are emptied so that every case starts from the same rows.
        FDatabase.Exec(QStringLiteral("delete from nfce_mensagemcloud_morta"));
        FDatabase.Exec(QStringLiteral("delete from nfce_notaeletronica_content"));
    }
}

// ZEQ already holds the note, cancelled. SEFAZ is still asked and the content rewritten, no import
// is posted, and the dead letter goes as for an imported note.
TEST_F(NFCeUtilImportarNotasZeqNotaTest, ANoteZeqHoldsStillGoesThroughSefazAndLosesItsDeadLetter)
{
    Empresa();
    const QString chave = Nota({.Numero = 1});
    Conteudo(chave, SefazTestNFCe().toUtf8());
    MensagemMorta(chave);
    // Any situation ZEQ returns counts as "already there": a cancelled note is skipped like an
    // authorised one.
    FZeq.Script("GET", NotaPath(chave), NotaZeq(chave, QStringLiteral("snCancelada")));

    FServico->Integrar();

    EXPECT_EQ(DesdeZeq(), (QStringList{
                              QStringLiteral("Consultando nota %1 no ZEQ...").arg(chave),
                              QStringLiteral("ZEQ: nota encontrada (situação snCancelada)."),
                              QStringLiteral("Nota %1 já existe no ZEQ, pulando.").arg(chave),
                              QStringLiteral("Executando Observer TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta."),
                              QStringLiteral("Mensagem morta da nota %1 removida de nfce_mensagemcloud_morta.").arg(chave),
                              QStringLiteral("Processamento concluído."),
                          }));
    // The SEFAZ step comes before the ZEQ lookup, so even a skipped note is authorised and stored
    // back as nfeProc.
    EXPECT_EQ(Sefaz().size(), 1);
    EXPECT_TRUE(ConteudoGravado(chave).contains("<nfeProc"));
    EXPECT_TRUE(FZeq.RequestsTo(kImportacaoPath).isEmpty());
    EXPECT_EQ(MensagensMortas(), 0);
}

// The removal observer runs after every imported note, even when there is no letter to remove.
TEST_F(NFCeUtilImportarNotasZeqNotaTest, ANoteWithoutDeadLetterRunsTheObserverQuietly)
{
    Empresa();
    const QString chave = Nota({.Numero = 1});
    Conteudo(chave, SefazTestNFCe().toUtf8());
    // The only letter belongs to another key, Chave(2).
    MensagemMorta(Chave(2));

    FServico->Integrar();

    // Only the last three lines are compared: the observer line appears, but no removal line
    // follows it.
    EXPECT_EQ(FLog.mid(FLog.size() - 3), (QStringList{
                                             QStringLiteral("Nota %1 importada com sucesso.").arg(chave),
                                             QStringLiteral("Executando Observer TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta."),
                                             QStringLiteral("Processamento concluído."),
                                         }));
    // Another note's letter stays.
    EXPECT_EQ(MensagensMortas(), 1);
}

// The point of sale may have written a note's dead letter under the key of its contingency issue:
// the letter holds the note's contingency key and another note key. It goes with the note all the
// same, and with it only the company's own letter of that contingency key.
TEST_F(NFCeUtilImportarNotasZeqNotaTest, ADeadLetterFoundByTheContingencyKeyAloneGoesWithTheNote)
{
    Empresa();
    const QString chave = Nota({.Numero = 1});
    Conteudo(chave, SefazTestNFCe().toUtf8());
    // Relies on Nota giving the note this contingency key, so that the letters below match the
    // note only through it.
    const QString contingencia = QStringLiteral("CONT1");
    // Inserts a raw letter whose chaveEletronica is Chave(7), not the note's key, so the note can
    // be found only through chaveContingencia. The company id is the argument.
    const auto carta = [&](const QString &AEmpresa) {
        const QJsonObject mensagem{{QStringLiteral("idEmpresa"), AEmpresa},
                                   {QStringLiteral("RP"), QStringLiteral("RP1")},
                                   {QStringLiteral("chaveEletronica"), Chave(7)},
                                   {QStringLiteral("chaveContingencia"), contingencia},
                                   {QStringLiteral("ambiente"), QStringLiteral("taHomologacao")}};
        // The letter is stored as compact JSON text. Sql quotes each value for the literal SQL.
        FDatabase.Exec(QStringLiteral("insert into nfce_mensagemcloud_morta (IdEmpresa, Mensagem) values (%1, %2)")
                           .arg(Sql(AEmpresa), Sql(QString::fromUtf8(QJsonDocument(mensagem).toJson(QJsonDocument::Compact)))));
    };
    // One letter for this company and one with the same contingency key for another company, which
    // must survive.
    carta(kEmpresa);
    carta(QStringLiteral("outra"));

    FServico->Integrar();

    EXPECT_EQ(FLog.mid(FLog.size() - 3),
              (QStringList{
                  QStringLiteral("Executando Observer TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta."),
                  QStringLiteral("Mensagem morta da nota %1 removida de nfce_mensagemcloud_morta.").arg(chave),
                  QStringLiteral("Processamento concluído."),
              }))
        << FLog.join(QLatin1Char('\n')).toStdString();
    // After the run only the other company's letter is left.
    auto restantes = FDatabase.Open(QStringLiteral("select IdEmpresa from nfce_mensagemcloud_morta"));
    ASSERT_EQ(restantes->RecordCount(), 1);
    EXPECT_EQ(restantes->FieldByName(QStringLiteral("IdEmpresa")).AsString(), QStringLiteral("outra"));
}

// A SEFAZ answer that is not an authorisation fails the note before ZEQ is reached.
TEST_F(NFCeUtilImportarNotasZeqNotaTest, SefazWithoutAuthorisationFailsTheNoteAndLeavesTheContent)
{
    Empresa();
    const QString chave = Nota({.Numero = 1});
    const QByteArray original = SefazTestNFCe().toUtf8();
    Conteudo(chave, original);
    // Status 217 with its rejection reason, and false as the third argument of Autorizacao.
    FSefaz->Responder(Autorizacao(217, QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"), false));

    FServico->Integrar();

    // The log is compared from the SEFAZ query on, because the lines before it are the run's
    // preparation.
    const qsizetype sefaz = FLog.indexOf(QStringLiteral("Consultando nota %1 na SEFAZ...").arg(chave));
    ASSERT_GE(sefaz, 0);
    // SEFAZ's own status and reason are logged first, then the note fails with a generic message
    // and the run ends normally.
    EXPECT_EQ(FLog.mid(sefaz), (QStringList{
                                   QStringLiteral("Consultando nota %1 na SEFAZ...").arg(chave),
                                   QStringLiteral("SEFAZ: retorno 217 - Rejeição: NF-e não consta na base de dados da SEFAZ."),
                                   QStringLiteral("Erro ao processar nota %1: Não foi possível obter os dados de autorização na SEFAZ.")
                                       .arg(chave),
                                   QStringLiteral("Processamento concluído."),
                               }));
    // The stored content is byte for byte what it was before the run.
    EXPECT_EQ(ConteudoGravado(chave), original);
    // No ZEQ request was made for the note, only the login.
    EXPECT_TRUE(ZeqSemLogin().isEmpty());
}

// SEFAZ's answer in Latin-1 bytes, under no declaration or a UTF-8 one, as something between SEFAZ
// and the shop may hand it over: the reason reaches the log, and the protocol the authorised XML,
// with its accents; the verdict is the answer's. UTF-8 stays UTF-8.
TEST_F(NFCeUtilImportarNotasZeqNotaTest, ASefazAnswerInLatin1KeepsItsAccentsInTheLogAndTheAuthorisedXml)
{
    // The reason holds accented characters, so a wrong decoding shows up in both the log and the
    // stored XML.
    const QString motivo = QStringLiteral("Autorizado o uso da NF-e, autorização fora de prazo");
    const QByteArray utf8 = Autorizacao(150, motivo, true);
    // Precondition for the next lines: only an answer that starts with this declaration can have
    // it cut off to make the undeclared case.
    ASSERT_TRUE(utf8.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    const QString declarada = QString::fromUtf8(utf8);
    // Keeps what follows the first "?>" (+2 skips those two characters), so the root element
    // starts the text with no declaration at all.
    const QString semDeclaracao = declarada.mid(declarada.indexOf(QStringLiteral("?>")) + 2);
    // toLatin1 writes each accented character as a single byte, which is not valid UTF-8. The
    // first two cases therefore only decode correctly if the reader falls back to Latin-1.
    const struct
    {
        const char *Nome;
        QByteArray Corpo;
    } casos[] = {
        {"Latin-1 without a declaration", semDeclaracao.toLatin1()},
        {"Latin-1 declared UTF-8", declarada.toLatin1()},
        {"UTF-8", utf8},
    };
    Empresa();
    const QString chave = Nota({.Numero = 1});
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The content is deleted before Conteudo so that each pass starts from the unauthorised
        // XML, not from the previous pass's nfeProc.
        FDatabase.Exec(QStringLiteral("delete from nfce_notaeletronica_content"));
        Conteudo(chave, SefazTestNFCe().toUtf8());
        FSefaz->Responder(caso.Corpo);
        FLog.clear();

        FServico->Integrar();

        // Exactly one SEFAZ line, with the reason and its accents intact.
        EXPECT_EQ(Linhas(QStringLiteral("SEFAZ: ")), QStringList{QStringLiteral("SEFAZ: retorno 150 - %1.").arg(motivo)});
        const QString gravado = QString::fromUtf8(ConteudoGravado(chave));
        // The stored XML must end with the protocol carrying status 150 and the accented reason,
        // which shows that the protocol was appended to the authorised XML.
        EXPECT_TRUE(gravado.endsWith(QStringLiteral("<cStat>150</cStat><xMotivo>%1</xMotivo></infProt></protNFe></nfeProc>").arg(motivo)))
            << gravado.right(200).toStdString();
        // No replacement character, so no byte of the answer was decoded as broken UTF-8.
        EXPECT_FALSE(gravado.contains(QChar::ReplacementCharacter));
        EXPECT_TRUE(FLog.contains(QStringLiteral("Nota %1 importada com sucesso.").arg(chave))) << FLog.join(QLatin1Char('\n')).toStdString();
    }
}

// SEFAZ is only the server whose certificate names the host called: one that presents a certificate
// of a trusted authority made out to another host fails the note with the TLS error before any
// request, and nothing of the note is stored or imported.
TEST_F(NFCeUtilImportarNotasZeqNotaTest, ASefazServerCertifiedForAnotherHostIsRefusedAndNothingImported)
{
    // A server certificate from the shared test PKI, made out to a host other than the one the
    // emitter calls.
    const auto certificado = SefazTestPkiComum().EmitirServidor(QStringLiteral("sefaz.outro.example"), "DNS:sefaz.outro.example");
    // A second SEFAZ server presenting that certificate.
    TSefazTestServidor outro(SefazTestPkiComum(), true, certificado.get());
    outro.Responder(Autorizacao(100, kMotivoAutorizado, true));
    // The emitter factory is replaced so that each new emitter points SP homologation at this
    // server.
    FServico->FabricaEmissor([this, &outro] {
        auto emissor = NovoEmissor();
        emissor->ACBrComponente().Enderecos(
            TSefazEnderecos().Adicionar(QStringLiteral("SP"), TSefazAmbiente::taHomologacao, outro.Url()));
        return emissor;
    });
    Empresa();
    const QString chave = Nota({.Numero = 1});
    const QByteArray original = SefazTestNFCe().toUtf8();
    Conteudo(chave, original);
    MensagemMorta(chave);

    FServico->Integrar();

    // One error line only. It must start with the TLS message naming the server's URL, and the TLS
    // library's reason follows.
    const QStringList erros = Linhas(QStringLiteral("Erro ao processar nota"));
    EXPECT_EQ(erros.size(), 1) << FLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(erros.value(0).startsWith(
        QStringLiteral("Erro ao processar nota %1: O certificado do servidor da SEFAZ (%2) não é confiável: ").arg(chave, outro.Url())))
        << erros.value(0).toStdString();
    // The handshake is refused, so the server never received a request.
    EXPECT_TRUE(outro.Requisicoes().isEmpty());
    // Compared with == inside EXPECT_TRUE so that a failure prints only the short message, not two
    // whole XML documents.
    EXPECT_TRUE(ConteudoGravado(chave) == original) << "the stored XML was replaced";
    EXPECT_TRUE(ZeqSemLogin().isEmpty());
    // The failed note keeps its dead letter.
    EXPECT_EQ(MensagensMortas(), 1);
}

TEST_F(NFCeUtilImportarNotasZeqNotaTest, TheXmlComesFromTheContentElseFromTheFileItWasSentFrom)
{
    Empresa();
    // Stored XML wins; blank stored XML falls back to the file; no file (or a folder) fails.
    const QString arquivo = FPasta.Path() + QStringLiteral("envio/nota2.xml");
    // The file begins with a UTF-8 byte order mark. Note b is still imported from it, so the
    // reader must cope with the mark.
    Gravar(arquivo, "\xEF\xBB\xBF" + SefazTestNFCe().toUtf8());
    const QString a = Nota({.Numero = 1, .PathXmlEnvio = arquivo});
    Conteudo(a, SefazTestNFCe().toUtf8());
    const QString b = Nota({.Numero = 2, .PathXmlEnvio = arquivo});
    // Content made only of whitespace counts as blank, so b falls back to the file.
    Conteudo(b, " \r\n\t");
    // c points to a missing file, d to a folder and e to no path at all: all three must fail
    // reading the XML.
    const QString c = Nota({.Numero = 3, .PathXmlEnvio = FPasta.Path() + QStringLiteral("envio/falta.xml")});
    const QString d = Nota({.Numero = 4, .PathXmlEnvio = FPasta.Path() + QStringLiteral("envio")});
    const QString e = Nota({.Numero = 5, .PathXmlEnvio = QString()});

    FServico->Integrar();

    // The failure message names the note by its number, not its key, and the lines follow the note
    // order.
    EXPECT_EQ(Linhas(QStringLiteral("Erro ao processar nota")),
              (QStringList{QStringLiteral("Erro ao processar nota %1: Não foi possível obter o xml da Nota 3").arg(c),
                           QStringLiteral("Erro ao processar nota %1: Não foi possível obter o xml da Nota 4").arg(d),
                           QStringLiteral("Erro ao processar nota %1: Não foi possível obter o xml da Nota 5").arg(e)}));
    // Only the first two reached SEFAZ, and both were imported.
    EXPECT_EQ(Sefaz().size(), 2);
    EXPECT_EQ(Linhas(QStringLiteral("Nota ")), (QStringList{QStringLiteral("Nota %1 importada com sucesso.").arg(a),
                                                            QStringLiteral("Nota %1 importada com sucesso.").arg(b)}));
    // b's blank content has been replaced by the authorised XML.
    EXPECT_TRUE(ConteudoGravado(b).contains("<nfeProc"));
}

TEST_F(NFCeUtilImportarNotasZeqNotaTest, EachNoteIsQueriedInItsOwnEnvironment)
{
    Empresa();
    const QString a = Nota({.Numero = 1, .Ambiente = QStringLiteral("PRODUCAO")});
    const QString b = Nota({.Numero = 2, .Ambiente = QStringLiteral("HOMOLOGACAO")});
    const QString c = Nota({.Numero = 3, .Ambiente = QStringLiteral("PRODUCAO")});
    // Every note gets the same content, so only the environment differs between the requests.
    for (const QString &chave : {a, b, c})
        Conteudo(chave, SefazTestNFCe().toUtf8());

    FServico->Integrar();

    const QList<TSefazTestServidor::Requisicao> sefaz = Sefaz();
    ASSERT_EQ(sefaz.size(), 3);
    // tpAmb follows each note's own environment in note order: PRODUCAO gives 1 and HOMOLOGACAO
    // gives 2, with no carry-over from the previous note.
    EXPECT_TRUE(sefaz[0].Corpo.contains("<tpAmb>1</tpAmb>"));
    EXPECT_TRUE(sefaz[1].Corpo.contains("<tpAmb>2</tpAmb>"));
    EXPECT_TRUE(sefaz[2].Corpo.contains("<tpAmb>1</tpAmb>"));
    QStringList ambientes;
    // ZeqSemLogin leaves out the login. Each note yields a GET and then a POST, both with that
    // note's environment in the "ambiente" header.
    for (const TFakeRequest &request : ZeqSemLogin())
        ambientes << QString::fromUtf8(request.Method + ' ' + request.Header("ambiente"));
    EXPECT_EQ(ambientes, (QStringList{QStringLiteral("GET taProducao"), QStringLiteral("POST taProducao"),
                                      QStringLiteral("GET taHomologacao"), QStringLiteral("POST taHomologacao"),
                                      QStringLiteral("GET taProducao"), QStringLiteral("POST taProducao")}));
    EXPECT_EQ(Linhas(QStringLiteral("Nota ")).size(), 3);
}

TEST_F(NFCeUtilImportarNotasZeqNotaTest, FailuresGoThroughTheErrorObserversFirst)
{
    // An error observer that handles the failure keeps it from the run; one that does not lets
    // it through unchanged.
    class TTratador final : public INFCeUtilServiceImportarNotasZeqNotaObserverException,
                            public std::enable_shared_from_this<TTratador>
    {
    public:
        explicit TTratador(bool ATrata, QStringList &AVistos)
            : FTrata(ATrata)
            , FVistos(AVistos)
        {
        }
        // Nota and Exception store their argument and return the observer itself, so the processor
        // can chain the calls before Tratar.
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> Nota(
            const TNFCeUtilModeloNotaEletronica &ANota) override
        {
            FChave = ANota.ChaveEletronica;
            // shared_from_this needs the object to be owned by a shared_ptr, which make_shared
            // provides below.
            return shared_from_this();
        }
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> Exception(const ::Exception &AError) override
        {
            FMensagem = AError.Message();
            return shared_from_this();
        }
        // Records "key: message" and returns whether this observer takes the failure as handled.
        bool Tratar() override
        {
            FVistos << FChave + QStringLiteral(": ") + FMensagem;
            return FTrata;
        }

    private:
        bool FTrata;
        // The list is a reference, so it must outlive the observer. The test's local list does.
        QStringList &FVistos;
        QString FChave;
        QString FMensagem;
    };

    // A bare note with no content row and no XML path, so Processar fails at the first step with
    // "Não foi possível obter o xml da Nota 1".
    const QString chave = Chave(1);
    TNFCeUtilModeloNotaEletronica nota;
    nota.ChaveEletronica = chave;
    nota.NumeroNota = 1;
    QStringList vistos;
    // Pass false: no observer handles the failure. Pass true: the second observer handles it.
    for (bool trata : {false, true}) {
        vistos.clear();
        // A new processor on each pass, so the observers of the previous pass are gone.
        auto processador = TNFCeUtilServiceImportarNotasZeqNota::New();
        // The order is the log observer, then the flagged handler, then one that never handles.
        processador->AddObserverErro(TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog::New(processador))
            ->AddObserverErro(std::make_shared<TTratador>(trata, vistos))
            ->AddObserverErro(std::make_shared<TTratador>(false, vistos))
            ->Components(FComponents)
            ->DAOFactory(FDAO)
            ->IdEmpresa(kIdJanela);
        // A handling observer ends the loop, so the third observer is never asked and no exception
        // leaves Processar.
        if (trata) {
            EXPECT_NO_THROW(processador->Processar(nota));
            EXPECT_EQ(vistos.size(), 1) << "the first that handles it ends the loop";
        } else {
            // With no handler the original exception escapes Processar with its message unchanged,
            // after both recording observers have seen it.
            try {
                processador->Processar(nota);
                ADD_FAILURE() << "no exception";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Não foi possível obter o xml da Nota 1"));
            }
            EXPECT_EQ(vistos.size(), 2);
        }
        // The first entry always comes from the second observer, since the log observer records
        // nothing in the list.
        EXPECT_EQ(vistos.value(0), chave + QStringLiteral(": Não foi possível obter o xml da Nota 1"));
        // The processor keeps the note it processed even when processing failed.
        EXPECT_EQ(processador->Nota().ChaveEletronica, chave);
        EXPECT_EQ(processador->IdEmpresa(), kEmpresa);
    }
}

TEST_F(NFCeUtilImportarNotasZeqNotaTest, ObserversHoldTheirNoteObjectWeakly)
{
    auto processador = TNFCeUtilServiceImportarNotasZeqNota::New();
    processador->Components(FComponents)->DAOFactory(FDAO)->IdEmpresa(kEmpresa);
    // The observer is given the processor it serves, and the processor then holds the observer.
    auto observador = TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta::New(processador);
    processador->AddObserver(observador);
    // A weak pointer only watches: it shows whether the processor is destroyed once its last owner
    // lets go.
    const std::weak_ptr<INFCeUtilServiceImportarNotasZeqNota> fraco = processador;
    // If the observer held the processor strongly, the processor and observer would keep each
    // other alive and the pointer would not expire.
    processador.reset();
    EXPECT_TRUE(fraco.expired()) << "no reference cycle keeps the note object alive";
    // With its note object gone the observer does nothing (and does not fail).
    MensagemMorta(Chave(1));
    TNFCeUtilModeloNotaEletronica nota;
    nota.ChaveEletronica = Chave(1);
    // Executar with the processor gone must neither throw nor delete the letter for Chave(1).
    EXPECT_NO_THROW(observador->Nota(nota)->Executar());
    EXPECT_EQ(MensagensMortas(), 1);
}

TEST(NFCeUtilConsultarSefazTest, LerXmlEnvioJoinsLinesWithCrLfAndToleratesAMissingFile)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("env.xml"));
    // A file mixing LF and CRLF endings, with ç written as UTF-8 bytes.
    Gravar(arquivo, "<a>\n<b>\xC3\xA7</b>\r\n</a>");
    // Every line, the last included, comes back ending in CRLF, and the bytes are decoded as
    // UTF-8.
    EXPECT_EQ(TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz::LerXmlEnvio(arquivo),
              QStringLiteral("<a>\r\n<b>ç</b>\r\n</a>\r\n"));
    // A missing file and an empty path both give an empty string instead of an error.
    EXPECT_EQ(TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz::LerXmlEnvio(pasta.filePath(QStringLiteral("x"))),
              QString());
    EXPECT_EQ(TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz::LerXmlEnvio(QString()), QString());
}
