#pragma once
// What the tests of the utility's services share: a program folder whose settings point at the
// fake ZEQ service, the point-of-sale tables in PostgreSQL, a SEFAZ stand-in with its own
// certificates, the companies' and the machine's certificates, and an import service whose waits
// are counted and whose emitters talk to the stand-in.

#include "AppTestSupport.h"

#include "SefazTestDados.h"
#include "SefazTestPki.h"
#include "SefazTestServidor.h"
#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.Components.Emissor.ACBr.h"
#include "app/NFCeUtil.DAO.Factory.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.h"
#include "client/Carvontel.Client.Auth.h"
#include "tests/support/FakeCarvontelService.h"
#include "tests/support/ScopedTimeZone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace servicestest
{
// The company as the window hands it over, and as the database and ZEQ know it.
inline const QString kIdJanela = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A");
// The same identifier as kIdJanela in lower case, the form the database rows and the ZEQ paths
// carry.
inline const QString kEmpresa = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
inline const QByteArray kEmpresaUtf8 = kEmpresa.toUtf8();
// kCnpj also names the company's certificate folder and file. kSenha is the password of every PFX
// made here and of the company row.
inline const QString kCnpj = QStringLiteral("12345678000195");
inline const QString kSenha = QStringLiteral("1234");
inline const QString kMotivoAutorizado = QStringLiteral("Autorizado o uso da NF-e");

inline QByteArray NotaPath(const QString &AChave)
{
    return "/nfce/v1/empresa/" + kEmpresaUtf8 + "/nfce/" + AChave.toUtf8();
}
inline const QByteArray kListaPath = "/nfce/v1/empresa/" + kEmpresaUtf8 + "/nfce";
inline const QByteArray kImportacaoPath = "/nfce/v1/empresa/" + kEmpresaUtf8 + "/nfce/importacao";
inline const QByteArray kEmpresaPath = "/carvontel_brasil/v1/empresa/" + kEmpresaUtf8;
inline const QByteArray kCertificadoPath = "/carvontel_brasil/v1/empresa/" + kEmpresaUtf8 + "/certificadoDigital";

// An access key of note ANumero.
inline QString Chave(int ANumero)
{
    // A 25-digit prefix plus the number padded to 19 digits gives 44 digits. For example, Chave(1)
    // ends in eighteen zeros and a 1.
    return QStringLiteral("3524011234567800019565001%1").arg(ANumero, 19, 10, QLatin1Char('0'));
}

inline void Gravar(const QString &AArquivo, const QByteArray &AConteudo)
{
    // Parent folders are made first, since QFile does not create them.
    QDir().mkpath(QFileInfo(AArquivo).path());
    QFile file(AArquivo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AConteudo);
}

inline QByteArray Ler(const QString &AArquivo)
{
    QFile file(AArquivo);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString Sql(const QString &AValue)
{
    // A null QString becomes SQL null, while an empty one becomes ''. Quotes are doubled, so
    // d'Oeste becomes 'd''Oeste'.
    if (AValue.isNull())
        return QStringLiteral("null");
    QString escaped = AValue;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The SEFAZ stand-in's NFC-e grown past AMinimo characters by more items of the sale, as a sale
// of many items grows it.
inline QString NFCeLonga(int AMinimo = 70000)
{
    const QString xml = SefazTestNFCe();
    const qsizetype inicio = xml.indexOf(QStringLiteral("<det nItem=\"1\">"));
    // The 6 is the length of "</det>", so fim points just past the first item.
    const qsizetype fim = xml.indexOf(QStringLiteral("</det>"), inicio) + 6;
    const QString item = xml.mid(inicio, fim - inicio);
    QString itens;
    // Copies of item 1 are numbered 2, 3, … until the total length exceeds AMinimo. They go in
    // right after the first item, keeping the rest of the XML in place.
    for (int n = 2; xml.size() + itens.size() <= AMinimo; ++n)
        itens += QString(item).replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(n));
    return xml.left(fim) + itens + xml.mid(fim);
}

// The answer of a note as ZEQ returns it.
inline TFakeAnswer NotaZeq(const QString &AChave, const QString &ASituacao = QStringLiteral("snAutorizada"),
                           const QString &AProtocolo = QStringLiteral("135240000000001"))
{
    // The body is compact JSON with the key, status and protocol members.
    return TFakeAnswer::Json(200, QJsonDocument(QJsonObject{{QStringLiteral("chaveEletronica"), AChave},
                                                            {QStringLiteral("situacao"), ASituacao},
                                                            {QStringLiteral("protocolo"), AProtocolo}})
                                      .toJson(QJsonDocument::Compact));
}

inline TFakeAnswer ErroZeq(int AStatus, const QString &AMensagem)
{
    return TFakeAnswer::Json(AStatus, QJsonDocument(QJsonObject{{QStringLiteral("message"), AMensagem}})
                                          .toJson(QJsonDocument::Compact));
}

struct TNotaLocal
{
    int Numero = 0;
    QString Situacao = QStringLiteral("AUTORIZADA");
    QString Ambiente = QStringLiteral("HOMOLOGACAO");
    // Nota appends the note's number, so note 3 gets "CONT3". An empty value stays empty.
    QString Contingencia = QStringLiteral("CONT"); // followed by the number
    QString Data = QStringLiteral("2024-01-15 10:30:00");
    QString PathXmlEnvio = QStringLiteral("/nao/existe/env.xml");
    QString Chave = QString(); // the number's key when empty
    QString Empresa = QString(); // the company's when empty
};

class ServicesFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { FSefaz = new TSefazTestServidor(SefazTestPkiComum()); }
    static void TearDownTestSuite()
    {
        delete FSefaz;
        FSefaz = nullptr;
    }

    void SetUp() override
    {
        // The shared token is reset both here and in TearDown, so no test starts with another
        // test's login.
        TCarvontelClientAuth::ResetSharedToken();
        FPasta.WriteSettings(QStringLiteral(R"({"CarvontelCloud": "%1"})").arg(FZeq.BaseUrl()).toUtf8());
        TSefazTestPki &pki = SefazTestPkiComum();
        Gravar(TSefazConfiguracao::PastaAutoridadesPadrao(FPasta.Path()) + QStringLiteral("ac.pem"), pki.CaPem());
        QDir().mkpath(TSefazRepositorioCertificados::PastaPadrao(FPasta.Path()));
        pki.CriarPfx(TSefazRepositorioCertificados::PastaPadrao(FPasta.Path()) + QStringLiteral("instalado.pfx"), kSenha,
                     QStringLiteral("EMPRESA INSTALADA LTDA"), kCnpj, "ABCDEF0123");

        FComponents = TNFCeUtilComponents::New();
        // Every connection the components ask for comes from FDatabase.Connect through this
        // lambda.
        FComponents->Connection(TNFCeUtilComponentsConnection::New([this] { return FDatabase.Connect(); }));
        FComponents->Log()->OnLog([this](const QString &ALine) { FLog << ALine; });
        FDAO = NewDAOFactory(FComponents);
        FServico = NewImportarNotasZeq()->DAOFactory(FDAO)->Components(FComponents);
        // Each wait is stored with the count of log lines before it, so a test can tell where in
        // the log it fell.
        FServico->Espera([this](int AMs) { FEsperas << qMakePair(static_cast<int>(FLog.size()), AMs); })
            ->FabricaEmissor([this] { return NovoEmissor(); })
            ->IdEmpresa(kIdJanela)
            ->DataInicio(EncodeDate(2024, 1, 1))
            ->DataFim(EncodeDate(2024, 1, 31));

        // By default SEFAZ authorizes with status 100 and a protocol. FSefazAntes marks where this
        // test's requests begin.
        FSefaz->Responder(Autorizacao(100, kMotivoAutorizado, true));
        FSefazAntes = FSefaz->Requisicoes().size();
        // By default ZEQ answers the import with note 1 as authorized.
        FZeq.Script("POST", kImportacaoPath, NotaZeq(Chave(1)));
    }

    void TearDown() override { TCarvontelClientAuth::ResetSharedToken(); }

    // An emitter pointed at the stand-in (homologation at 127.0.0.1, production at localhost),
    // whose machine certificate is chosen here instead of in a dialog.
    std::unique_ptr<TNFCeUtilComponentsEmissorACBr> NovoEmissor()
    {
        auto emissor = std::make_unique<TNFCeUtilComponentsEmissorACBr>();
        TSefazEnderecos enderecos;
        enderecos.Adicionar(QStringLiteral("SP"), TSefazAmbiente::taHomologacao, FSefaz->Url())
            .Adicionar(QStringLiteral("SP"), TSefazAmbiente::taProducao, FSefaz->Url(QStringLiteral("localhost")))
            .Adicionar(QStringLiteral("RS"), TSefazAmbiente::taHomologacao, FSefaz->Url())
            .Adicionar(QStringLiteral("RS"), TSefazAmbiente::taProducao, FSefaz->Url(QStringLiteral("localhost")));
        emissor->ACBrComponente().Enderecos(enderecos);
        emissor->RepositorioCertificados().Escolha([this](const QList<TSefazCertificadoInfo> &ACertificados) {
            for (const TSefazCertificadoInfo &c : ACertificados)
                FOferecidos << c.NumeroSerie;
            // On an empty list, value(0) returns a default info, so the chosen serial is empty.
            return ACertificados.value(0).NumeroSerie;
        });
        // Only the raw pointer is kept, for counting and identity. The caller owns the emitter
        // through the returned unique_ptr.
        FEmissoresCriados << emissor.get();
        return emissor;
    }

    static QByteArray Autorizacao(int ACStat, const QString &AMotivo, bool AComProtocolo)
    {
        // With AComProtocolo false the answer carries the status and reason but no protocol
        // element.
        return TesteEnvelope(TesteRetConsSitNFe(ACStat, AMotivo, SefazTestChave,
                                                AComProtocolo ? TesteProtNFe(SefazTestChave, ACStat, AMotivo) : QString()));
    }

    // The company row; its certificate file in the company folder unless ASemArquivo.
    void Empresa(bool AComArquivo = true, const QString &AInscricao = QStringLiteral("123.456.789.110"))
    {
        FDatabase.Exec(QStringLiteral("insert into carvontel_empresa values (%1, 'Loja', 'Fantasia', '12.345.678/0001-95', "
                                      "%2, 'SP', '1', 'HOM', '2', 'PROD', %3)")
                           .arg(Sql(kEmpresa), Sql(AInscricao), Sql(kSenha)));
        // Without the file, only the row exists, so a certificate is named that the company folder
        // lacks.
        if (!AComArquivo)
            return;
        QDir().mkpath(QFileInfo(CaminhoCertificado(AInscricao)).path());
        SefazTestPkiComum().CriarPfx(CaminhoCertificado(AInscricao), kSenha, QStringLiteral("EMPRESA TESTE LTDA"), kCnpj, "1001");
    }

    QString CaminhoCertificado(const QString &AInscricao = QStringLiteral("123.456.789.110")) const
    {
        QString digitos;
        for (const QChar c : AInscricao)
            if (c.isDigit())
                digitos += c;
        return FPasta.Path() + QStringLiteral("Plugin/Carvontel/Conf/Empresas/") + kCnpj + QLatin1Char('_')
            + (digitos.isEmpty() ? QStringLiteral("ISENTO") : digitos) + QStringLiteral("/Cert/") + kCnpj
            + QStringLiteral(".pfx");
    }

    QString Nota(const TNotaLocal &ANota)
    {
        const QString chave = ANota.Chave.isEmpty() ? Chave(ANota.Numero) : ANota.Chave;
        // The number fills both the RP text and the number column. The returned key is the one
        // written, given or derived.
        FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica values (%1, 'RP%2', '1', %2, %3, 10.5, %4, %5, %6, %7, "
                                      "'x.xml', %8)")
                           .arg(Sql(ANota.Empresa.isEmpty() ? kEmpresa : ANota.Empresa))
                           .arg(ANota.Numero)
                           .arg(Sql(ANota.Data), Sql(chave), Sql(ANota.Situacao), Sql(ANota.Ambiente),
                                Sql(ANota.Contingencia.isEmpty() ? ANota.Contingencia
                                                                 : ANota.Contingencia + QString::number(ANota.Numero)),
                                Sql(ANota.PathXmlEnvio)));
        return chave;
    }

    void Conteudo(const QString &AChave, const QByteArray &AXml)
    {
        // The XML is stored as Base64 text, and ConteudoGravado decodes it back.
        FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values (%1, %2, %3)")
                           .arg(Sql(kEmpresa), Sql(AChave), Sql(QString::fromLatin1(AXml.toBase64()))));
    }

    QByteArray ConteudoGravado(const QString &AChave)
    {
        auto dataSet = FDatabase.Open(QStringLiteral("select xmlContent64 from nfce_notaeletronica_content where chaveEletronica = %1")
                                          .arg(Sql(AChave)));
        // No stored content for the key gives an empty QByteArray.
        if (dataSet->IsEmpty())
            return QByteArray();
        return QByteArray::fromBase64(dataSet->FieldByName(QStringLiteral("xmlContent64")).AsString().toLatin1());
    }

    // A dead letter of the note; AXml, when given, goes in it as the point-of-sale side sends a
    // note's XML.
    void MensagemMorta(const QString &AChave, const QString &AAmbiente = QStringLiteral("taHomologacao"),
                       const QString &AXml = QString())
    {
        QJsonObject mensagem{{QStringLiteral("idEmpresa"), kEmpresa},
                             {QStringLiteral("RP"), QStringLiteral("RP1")},
                             {QStringLiteral("chaveEletronica"), AChave},
                             {QStringLiteral("chaveContingencia"), QStringLiteral("CONT-") + AChave},
                             {QStringLiteral("ambiente"), AAmbiente}};
        // Only a null AXml leaves the member out; an empty but non-null string is still added as
        // "xml".
        if (!AXml.isNull())
            mensagem.insert(QStringLiteral("xml"), AXml);
        FDatabase.Exec(QStringLiteral("insert into nfce_mensagemcloud_morta (IdEmpresa, Mensagem) values (%1, %2)")
                           .arg(Sql(kEmpresa), Sql(QString::fromUtf8(QJsonDocument(mensagem).toJson(QJsonDocument::Compact)))));
    }

    int MensagensMortas()
    {
        return FDatabase.Open(QStringLiteral("select count(*) as n from nfce_mensagemcloud_morta"))
            ->FieldByName(QStringLiteral("n"))
            .AsInteger();
    }

    // The requests that reached ZEQ, logins left out.
    QList<TFakeRequest> ZeqSemLogin() const
    {
        QList<TFakeRequest> result;
        // Requests to the fake service's AuthPath are dropped, so the counts cover only note
        // traffic.
        for (const TFakeRequest &request : FZeq.Requests())
            if (request.Path() != TFakeCarvontelService::AuthPath)
                result.append(request);
        return result;
    }

    // The requests that reached SEFAZ during this test.
    QList<TSefazTestServidor::Requisicao> Sefaz() const { return FSefaz->Requisicoes().mid(FSefazAntes); }

    // Changes the type of the notes' issue time, through SQL Server (`datetime2` keeps 100 ns).
    void DataEmissaoDoTipo(const QString &ATipo)
    {
        // The change runs through a query on a fresh connection from FDatabase.
        NewQuery(FDatabase.Connect())
            ->SQL(QStringLiteral("alter table nfce_notaeletronica alter column dataEmissao %1").arg(ATipo))
            ->ExecSQL();
    }

    // The log lines that start with APrefix.
    QStringList Linhas(const QString &APrefix) const
    {
        QStringList result;
        for (const QString &line : FLog)
            if (line.startsWith(APrefix))
                result << line;
        return result;
    }

    TProgramFolder FPasta;
    TPontoDeVendaDatabase FDatabase;
    TFakeCarvontelService FZeq;
    std::shared_ptr<INFCeUtilComponents> FComponents;
    std::shared_ptr<INFCeUtilDAOFactory> FDAO;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> FServico;
    QStringList FLog;
    // Each wait: how many log lines came before it, and how long it was.
    QList<QPair<int, int>> FEsperas;
    QStringList FOferecidos;
    QList<const TNFCeUtilComponentsEmissorACBr *> FEmissoresCriados;
    qsizetype FSefazAntes = 0;
    static TSefazTestServidor *FSefaz;
};
// The static member is defined inline, so the header can be included by several test files without
// a duplicate definition.
inline TSefazTestServidor *ServicesFixture::FSefaz = nullptr;
} // namespace servicestest
