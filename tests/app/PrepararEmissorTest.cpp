/*
 * Drives the import's emitter-preparation command and reads what it logged, what it asked ZEQ and
 * how it configured the emitter. A certificate in the company folder is used as it is. Without
 * one, ZEQ is asked for the company and then its certificate. An error status from ZEQ falls back
 * to the machine's certificate store with the local company row. Any other failure ends the run
 * and leaves in place the emitter the service held before.
 */
#include "ServicesTestSupport.h"

#include "app/NFCeUtil.Service.ImportarNotasZeq.Command.PrepararEmissor.h"

using namespace servicestest;

namespace
{
// Logged only when ZEQ answers with an error status, just before a certificate is taken from the
// machine store.
const QString kFallback = QStringLiteral("Empresa não encontrada no ZEQ. Selecionando certificado instalado na máquina.");

// ZEQ's company differs from the local row in its UF (RS) and both CSC codes, so a test can tell
// which source configured the emitter.
QByteArray EmpresaZeq()
{
    return QJsonDocument(QJsonObject{
                             {QStringLiteral("_id"), kEmpresa},
                             {QStringLiteral("endereco"), QJsonObject{{QStringLiteral("uf"), QStringLiteral("RS")}}},
                             {QStringLiteral("cscHomologacao"),
                              QJsonObject{{QStringLiteral("id"), QStringLiteral("77")}, {QStringLiteral("codigo"), QStringLiteral("NUVEM-HOM")}}},
                             {QStringLiteral("cscProducao"),
                              QJsonObject{{QStringLiteral("id"), QStringLiteral("88")}, {QStringLiteral("codigo"), QStringLiteral("NUVEM-PROD")}}},
                         })
        .toJson(QJsonDocument::Compact);
}

class NFCeUtilPrepararEmissorTest : public ServicesFixture
{
protected:
    // Runs the import over one note that has no XML, so that nothing after the preparation
    // touches the emitter.
    void Preparar(const QString &AAmbiente = QStringLiteral("HOMOLOGACAO"))
    {
        Nota({.Numero = 1, .Ambiente = AAmbiente});
        FServico->Integrar();
    }

    // The log lines of the preparation: from its invoker line to the line before the note.
    QStringList LinhasPreparacao() const
    {
        // If the invoker line is missing, the command never ran and there are no lines to return.
        const qsizetype inicio =
            FLog.indexOf(QStringLiteral("Executando Command TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor."));
        if (inicio < 0)
            return {};
        // The scan stops at the first note or at the ZEQ error line. For an invoker at index i
        // followed by A, B and then "Processando nota", fim ends at i+3, and mid(i+1, 2) returns A
        // and B.
        qsizetype fim = inicio + 1;
        while (fim < FLog.size() && !FLog[fim].startsWith(QStringLiteral("Processando nota"))
               && !FLog[fim].startsWith(QStringLiteral("Erro ao consultar")))
            ++fim;
        return FLog.mid(inicio + 1, fim - inicio - 1);
    }

    // Reads through the emitter the service holds, so callers must first check that Emissor() is
    // not null.
    const TSefazConfiguracao &Config() { return FServico->Emissor()->ACBrComponente().Configuracoes(); }

    // Where a certificate downloaded from ZEQ is written: under Certificados, named by the company
    // id.
    QString CertificadoZeq() const { return FPasta.Path() + QStringLiteral("Certificados/") + kEmpresa + QStringLiteral(".pfx"); }
};
} // namespace

// The path is Plugin/Carvontel/Conf/Empresas/<CNPJ digits>_<IE digits or ISENTO>/Cert/<CNPJ
// digits>.pfx. An empty state registration and "ISENTO" give the same folder.
TEST(NFCeUtilPrepararEmissorCaminhoTest, CertificatePathIsMadeOfDigits)
{
    const TProgramFolder pasta;
    struct TCaso
    {
        QString Cnpj;
        QString Inscricao;
        QString Esperado;
    };
    const QList<TCaso> casos{
        {QStringLiteral("12.345.678/0001-95"), QString(), QStringLiteral("12345678000195_ISENTO/Cert/12345678000195.pfx")},
        {QStringLiteral("12.345.678/0001-95"), QStringLiteral("ISENTO"), QStringLiteral("12345678000195_ISENTO/Cert/12345678000195.pfx")},
        {QStringLiteral("12345678000195"), QStringLiteral("123.456.789.110"), QStringLiteral("12345678000195_123456789110/Cert/12345678000195.pfx")},
        // Nothing but digits reaches the path, so nothing leads out of the companies folder.
        {QStringLiteral("../../1/2"), QStringLiteral("..\\9"), QStringLiteral("12_9/Cert/12.pfx")},
    };
    for (const TCaso &caso : casos) {
        TNFCeUtilModeloEmpresa empresa;
        empresa.NumDocumento = caso.Cnpj;
        empresa.InscricaoEstadual = caso.Inscricao;
        EXPECT_EQ(TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::CaminhoCertificado(empresa),
                  pasta.Path() + QStringLiteral("Plugin/Carvontel/Conf/Empresas/") + caso.Esperado);
    }
    // Only ASCII digits are kept. The full-width ３ is dropped, so "a1-2 ３x9" gives "129".
    EXPECT_EQ(TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::ApenasNumeros(QStringLiteral("a1-2 ３x9")),
              QStringLiteral("129"));
}

// With the certificate in the company folder, preparation writes a single log line, sends nothing
// to ZEQ, and takes the password, UF and CSC from the local row.
TEST_F(NFCeUtilPrepararEmissorTest, TheCompanyFolderCertificateNeedsNoZeq)
{
    Empresa(true, QString());
    Preparar(QStringLiteral("PRODUCAO"));

    EXPECT_EQ(LinhasPreparacao(),
              QStringList{QStringLiteral("Certificado localizado automaticamente: %1.").arg(CaminhoCertificado(QString()))});
    EXPECT_TRUE(CaminhoCertificado(QString()).endsWith(QStringLiteral("/12345678000195_ISENTO/Cert/12345678000195.pfx")));
    EXPECT_TRUE(FZeq.Requests().isEmpty());
    ASSERT_NE(FServico->Emissor(), nullptr);
    EXPECT_EQ(Config().ArquivoPFX, CaminhoCertificado(QString()));
    EXPECT_EQ(Config().Senha, kSenha);
    EXPECT_EQ(Config().UF, QStringLiteral("SP"));
    // The environment of the first note, with its CSC pair.
    EXPECT_EQ(Config().Ambiente, TSefazAmbiente::taProducao);
    EXPECT_EQ(Config().CSC, QStringLiteral("PROD"));
}

// The folder has no certificate, so ZEQ is asked first for the company and then for the
// certificate. The PFX is written byte for byte to CertificadoZeq, and the emitter uses ZEQ's
// password, UF and homologation CSC, since Preparar's default note is HOMOLOGACAO.
TEST_F(NFCeUtilPrepararEmissorTest, ZeqCompanyAndCertificateWhenTheFolderHasNone)
{
    Empresa(false);
    const QString pfx = FPasta.Path() + QStringLiteral("nuvem.pfx");
    SefazTestPkiComum().CriarPfx(pfx, QStringLiteral("senha-nuvem"), QStringLiteral("EMPRESA NUVEM LTDA"), kCnpj, "2002");
    const QByteArray bytes = Ler(pfx);
    FZeq.Script("GET", kEmpresaPath, TFakeAnswer::Json(200, EmpresaZeq()));
    FZeq.Script("GET", kCertificadoPath,
                TFakeAnswer::Json(200, QJsonDocument(QJsonObject{{QStringLiteral("certificado"), QString::fromLatin1(bytes.toBase64())},
                                                                 {QStringLiteral("password"), QStringLiteral("senha-nuvem")}})
                                           .toJson(QJsonDocument::Compact)));

    Preparar();

    EXPECT_EQ(LinhasPreparacao(),
              QStringList{QStringLiteral("Certificado não encontrado em %1. Consultando empresa no ZEQ.").arg(CaminhoCertificado())});
    const QList<TFakeRequest> zeq = ZeqSemLogin();
    ASSERT_EQ(zeq.size(), 2);
    EXPECT_EQ(zeq[0].Path(), kEmpresaPath);
    EXPECT_EQ(zeq[1].Path(), kCertificadoPath);
    EXPECT_EQ(Ler(CertificadoZeq()), bytes);
    EXPECT_EQ(Config().ArquivoPFX, CertificadoZeq());
    EXPECT_EQ(Config().Senha, QStringLiteral("senha-nuvem"));
    // ZEQ's company, not the local row.
    EXPECT_EQ(Config().UF, QStringLiteral("RS"));
    EXPECT_EQ(Config().CSC, QStringLiteral("NUVEM-HOM"));
    EXPECT_EQ(Config().Ambiente, TSefazAmbiente::taHomologacao);
    // Nothing was offered from the machine store when ZEQ supplied the certificate.
    EXPECT_TRUE(FOferecidos.isEmpty());
}

TEST_F(NFCeUtilPrepararEmissorTest, AnErrorStatusFromZeqFallsBackToTheMachineStore)
{
    struct TCaso
    {
        const char *Nome;
        TFakeAnswer Empresa;
        TFakeAnswer Certificado;
        int Pedidos;
    };
    // Pedidos counts the ZEQ requests. A 404 or 401 on the company stops before the certificate
    // request, giving 1. A 500 on the certificate after a good company gives 2.
    const QList<TCaso> casos{
        {"company unknown", ErroZeq(404, QStringLiteral("Empresa não encontrada")), TFakeAnswer::Json(200, "{}"), 1},
        {"certificate lookup fails", TFakeAnswer::Json(200, EmpresaZeq()), ErroZeq(500, QStringLiteral("Erro")), 2},
        {"token refused", ErroZeq(401, QStringLiteral("Token inválido")), TFakeAnswer::Json(200, "{}"), 1},
    };
    // The company and the note are set up once. Each case scripts new answers and clears the
    // requests, the log and the offered list before running again.
    Empresa(false);
    Nota({.Numero = 1, .Ambiente = QStringLiteral("PRODUCAO")});
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        FZeq.Script("GET", kEmpresaPath, caso.Empresa);
        FZeq.Script("GET", kCertificadoPath, caso.Certificado);
        FZeq.ClearRequests();
        FLog.clear();
        FOferecidos.clear();

        FServico->Integrar();

        EXPECT_EQ(LinhasPreparacao(),
                  (QStringList{QStringLiteral("Certificado não encontrado em %1. Consultando empresa no ZEQ.").arg(CaminhoCertificado()),
                               kFallback}));
        EXPECT_EQ(ZeqSemLogin().size(), caso.Pedidos);
        ASSERT_NE(FServico->Emissor(), nullptr);
        // The local row's data and a certificate chosen from the machine's store.
        EXPECT_EQ(FOferecidos, QStringList{QStringLiteral("ABCDEF0123")});
        EXPECT_EQ(Config().NumeroSerie, QStringLiteral("ABCDEF0123"));
        // A store certificate is picked by its serial number, so no PFX file is set.
        EXPECT_TRUE(Config().ArquivoPFX.isEmpty());
        EXPECT_EQ(Config().Senha, kSenha);
        EXPECT_EQ(Config().UF, QStringLiteral("SP"));
        EXPECT_EQ(Config().CSC, QStringLiteral("PROD"));
        EXPECT_EQ(Config().Ambiente, TSefazAmbiente::taProducao);
    }
}

// Both runs end with the ZEQ error line. The service must still hold the very emitter object set
// before, compared by pointer.
TEST_F(NFCeUtilPrepararEmissorTest, OtherFailuresEndTheRunAndKeepTheEmitterHeldBefore)
{
    Empresa(false);
    auto anterior = NovoEmissor();
    TNFCeUtilComponentsEmissorACBr *bruto = anterior.get();
    FServico->Emissor(std::move(anterior));

    // The machine store holds no certificate that opens with the row's password.
    FDatabase.Exec(QStringLiteral("update carvontel_empresa set CertificadoSenha = 'outra'"));
    FZeq.Script("GET", kEmpresaPath, ErroZeq(404, QStringLiteral("Empresa não encontrada")));
    Preparar();
    ASSERT_FALSE(FLog.isEmpty());
    EXPECT_EQ(FLog[FLog.size() - 2], kFallback);
    EXPECT_TRUE(FLog.last().startsWith(QStringLiteral("Erro ao consultar empresa/certificado no ZEQ: "))) << FLog.last().toStdString();
    EXPECT_EQ(FServico->Emissor(), bruto);

    // ZEQ out of reach: a transport failure is no error status, so there is no fallback.
    FPasta.WriteSettings(R"({"CarvontelCloud": "http://127.0.0.1:1/"})");
    TNFCeUtilResources::ReleaseInstance();
    FLog.clear();
    FServico->Integrar();
    EXPECT_EQ(LinhasPreparacao(),
              QStringList{QStringLiteral("Certificado não encontrado em %1. Consultando empresa no ZEQ.").arg(CaminhoCertificado())});
    EXPECT_TRUE(FLog.last().startsWith(QStringLiteral("Erro ao consultar empresa/certificado no ZEQ: "))) << FLog.last().toStdString();
    EXPECT_FALSE(FLog.contains(kFallback));
    // No completion line and no recorded waits: the transport failure stopped the run before any
    // note was processed.
    EXPECT_FALSE(FLog.contains(QStringLiteral("Processamento concluído.")));
    EXPECT_EQ(FServico->Emissor(), bruto);
    EXPECT_TRUE(FEsperas.isEmpty());
}
