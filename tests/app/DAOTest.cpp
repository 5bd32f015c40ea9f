#include "AppTestSupport.h"

#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.DAO.Factory.h"
#include "app/NFCeUtil.DAO.NotaEletronica.h"
#include "app/NFCeUtil.DAO.NotaEletronicaContent.h"
#include "platform/Exceptions.h"

namespace
{
const QString kEmpresa = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
const QString kOutra = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000b");

QString Chave(int ANumero)
{
    return QStringLiteral("3524011234567800019965001%1").arg(ANumero, 19, 10, QLatin1Char('0'));
}

class NFCeUtilDAOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto components = TNFCeUtilComponents::New();
        components->Connection(TNFCeUtilComponentsConnection::New([this] { return FDatabase.Connect(); }));
        FFactory = NewDAOFactory(components);
        FFactory->IdEmpresa(kEmpresa);
    }

    void Nota(const QString &AEmpresa, int ANumero, const QString &AData, const QString &ASituacao,
              const QString &AContingencia, const QString &AAmbiente = QStringLiteral("PRODUCAO"))
    {
        FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica values ('%1', 'RP%2', '1', %2, '%3', %2.5, '%4', "
                                      "'%5', '%6', %7, 'x%2.xml', 'env%2.xml')")
                           .arg(AEmpresa)
                           .arg(ANumero)
                           .arg(AData, Chave(ANumero), ASituacao, AAmbiente,
                                AContingencia.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + AContingencia + QLatin1Char('\'')));
    }

    void Mensagem(const QString &AEmpresa, const QString &AMensagem)
    {
        QString escaped = AMensagem;
        escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
        FDatabase.Exec(QStringLiteral("insert into nfce_mensagemcloud_morta (IdEmpresa, Mensagem) values ('%1', '%2')")
                           .arg(AEmpresa, escaped));
    }

    int Count(const QString &ATable)
    {
        auto dataSet = FDatabase.Open(QStringLiteral("select count(*) as n from %1").arg(ATable));
        return dataSet->FieldByName(QStringLiteral("n")).AsInteger();
    }

    TPontoDeVendaDatabase FDatabase;
    std::shared_ptr<INFCeUtilDAOFactory> FFactory;
};

QStringList Chaves(const TNFCeUtilModeloNotaEletronicaList &ANotas)
{
    QStringList chaves;
    for (const auto &nota : ANotas)
        chaves << nota.ChaveEletronica;
    return chaves;
}
} // namespace

TEST_F(NFCeUtilDAOTest, Companies)
{
    FDatabase.Exec(QStringLiteral("insert into carvontel_empresa values ('{0A1B2C3D-0000-4000-8000-00000000000A}', 'Loja', "
                                  "'Fantasia', '12345678000199', '123', 'SP', 'h1', 'hc', 'p1', 'pc', 'senha')"));
    FDatabase.Exec(QStringLiteral("insert into carvontel_empresa (id, nome) values ('%1', 'Outra')").arg(kOutra));
    const TNFCeUtilModeloEmpresaList empresas = FFactory->Empresa()->Listar();
    ASSERT_EQ(empresas.size(), 2);
    const auto loja = std::find_if(empresas.begin(), empresas.end(), [](const auto &e) { return e.Nome == QStringLiteral("Loja"); });
    ASSERT_NE(loja, empresas.end());
    EXPECT_EQ(loja->Id, kEmpresa);
    EXPECT_EQ(loja->NumDocumento, QStringLiteral("12345678000199"));
    EXPECT_TRUE(loja->UF.isEmpty());
    EXPECT_TRUE(loja->CertificadoSenha.isEmpty());

    const auto buscada = FFactory->Empresa()->Buscar(QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000000A}"));
    ASSERT_TRUE(buscada.has_value());
    EXPECT_EQ(buscada->Id, kEmpresa);
    EXPECT_EQ(buscada->UF, QStringLiteral("SP"));
    EXPECT_EQ(buscada->CscProdCodigo, QStringLiteral("pc"));
    EXPECT_EQ(buscada->CertificadoSenha, QStringLiteral("senha"));
    EXPECT_FALSE(FFactory->Empresa()->Buscar(QStringLiteral("nobody")).has_value());
}

TEST_F(NFCeUtilDAOTest, NotesOfAPeriodByWholeDays)
{
    Nota(kEmpresa, 3, QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("AUTORIZADA"), QStringLiteral("c3"));
    // The last step of a day that a datetime column holds is .997.
    Nota(kEmpresa, 1, QStringLiteral("2024-03-31 23:59:59.997"), QStringLiteral("AUTORIZADA"), QString());
    Nota(kEmpresa, 2, QStringLiteral("2024-02-29 23:59:59.997"), QStringLiteral("AUTORIZADA"), QStringLiteral("c2"));
    Nota(kEmpresa, 4, QStringLiteral("2024-04-01 00:00:00"), QStringLiteral("AUTORIZADA"), QStringLiteral("c4"));
    Nota(kOutra, 5, QStringLiteral("2024-03-10 10:00:00"), QStringLiteral("AUTORIZADA"), QStringLiteral("c5"));
    Nota(kEmpresa, 6, QStringLiteral("2024-03-10 10:00:00"), QStringLiteral("autorizada"), QStringLiteral("c6"),
         QStringLiteral("producao"));
    Nota(kEmpresa, 7, QStringLiteral("2024-03-11 10:00:00"), QStringLiteral("AUTORIZADA"), QStringLiteral(""));
    Nota(kEmpresa, 8, QStringLiteral("2024-03-12 10:00:00"), QStringLiteral("CANCELADA"), QStringLiteral("c8"),
         QStringLiteral("HOMOLOGACAO"));

    auto notas = FFactory->NotaEletronica();
    const TDateTime inicio = EncodeDateTime(2024, 3, 1, 15, 0, 0, 0);
    const TDateTime fim = EncodeDateTime(2024, 3, 31, 8, 0, 0, 0);
    const TNFCeUtilModeloNotaEletronicaList todas = notas->Listar(inicio, fim);
    EXPECT_EQ(Chaves(todas), (QStringList{Chave(1), Chave(3), Chave(6), Chave(7), Chave(8)}));
    EXPECT_EQ(Chaves(notas->ListarAutorizadas(inicio, fim)), (QStringList{Chave(1), Chave(3), Chave(7)}));
    EXPECT_EQ(Chaves(notas->ListarAutorizadasContingencia(inicio, fim)), QStringList{Chave(3)});

    const TNFCeUtilModeloNotaEletronica &primeira = todas.at(0);
    EXPECT_EQ(primeira.IdEmpresa, kEmpresa);
    EXPECT_EQ(primeira.NumeroRP, QStringLiteral("RP1"));
    EXPECT_EQ(primeira.Serie, QStringLiteral("1"));
    EXPECT_EQ(primeira.NumeroNota, 1);
    EXPECT_DOUBLE_EQ(primeira.ValorTotal, 1.5);
    EXPECT_EQ(ToQDateTime(primeira.DataEmissao), WallClockToQDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 997)));
    EXPECT_EQ(primeira.Situacao, TNFCeSituacaoNotaEletronica::snAutorizada);
    EXPECT_EQ(primeira.Ambiente, TNFCeAmbiente::taProducao);
    EXPECT_TRUE(primeira.ChaveContingencia.isEmpty());
    EXPECT_EQ(primeira.PathXmlEnvio, QStringLiteral("env1.xml"));
    const auto minuscula = std::find_if(todas.begin(), todas.end(), [](const auto &n) { return n.ChaveEletronica == Chave(6); });
    EXPECT_EQ(minuscula->Situacao, TNFCeSituacaoNotaEletronica::snEmAberto);
    EXPECT_EQ(minuscula->Ambiente, TNFCeAmbiente::taHomologacao);

    // Without a company id nothing is found; the object follows the id set last on the factory.
    FFactory->IdEmpresa(QString());
    EXPECT_TRUE(FFactory->NotaEletronica()->Listar(inicio, fim).isEmpty());
    EXPECT_EQ(FFactory->NotaEletronica(), notas);
    FFactory->IdEmpresa(kOutra);
    EXPECT_EQ(Chaves(notas->Listar(inicio, fim)), QStringList{}) << "an object taken earlier keeps its id until asked for again";
    EXPECT_EQ(Chaves(FFactory->NotaEletronica()->Listar(inicio, fim)), QStringList{Chave(5)});
}

// A period may end on the calendar's last day, whose next day no database holds: it takes that day's
// notes too.
TEST_F(NFCeUtilDAOTest, APeriodEndingOnTheCalendarsLastDay)
{
    Nota(kEmpresa, 1, QStringLiteral("2024-03-01 10:00:00"), QStringLiteral("AUTORIZADA"), QStringLiteral("c1"));
    Nota(kEmpresa, 2, QStringLiteral("9999-12-31 23:59:59.997"), QStringLiteral("AUTORIZADA"), QStringLiteral("c2"));

    const TNFCeUtilModeloNotaEletronicaList notas =
        FFactory->NotaEletronica()->Listar(EncodeDate(2024, 3, 1), EncodeDate(9999, 12, 31));

    EXPECT_EQ(Chaves(notas), (QStringList{Chave(1), Chave(2)}));
}

TEST_F(NFCeUtilDAOTest, XmlContentSavedAndReadBack)
{
    auto content = FFactory->NotaEletronicaContent();
    auto notas = FFactory->NotaEletronica();
    const QString xml = QStringLiteral("<NFe><infNFe><xNome>Padaria São João – Ação</xNome></infNFe></NFe>").repeated(3);
    content->Salvar(Chave(1), QStringLiteral("<old/>"));
    content->Salvar(Chave(1), xml);
    EXPECT_EQ(Count(QStringLiteral("nfce_notaeletronica_content")), 1);
    EXPECT_EQ(notas->XmlContent(Chave(1)), xml);

    // Stored as MIME Base64: lines of 76 characters joined by CR LF, none after the last.
    auto dataSet = FDatabase.Open(QStringLiteral("select xmlContent64 from nfce_notaeletronica_content"));
    const QString stored = dataSet->FieldByName(QStringLiteral("xmlContent64")).AsString();
    EXPECT_EQ(stored, TNFCeUtilDAONotaEletronicaContent::Base64Mime(xml.toUtf8()));
    const QStringList lines = stored.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
    EXPECT_FALSE(stored.endsWith(QStringLiteral("\r\n")));

    // Line breaks of the XML are gone when it is read; the stream carries the stored bytes.
    content->Salvar(Chave(2), QStringLiteral("<a>\r\n<b/>\n</a>"));
    EXPECT_EQ(notas->XmlContent(Chave(2)), QStringLiteral("<a><b/></a>"));
    EXPECT_EQ(*notas->XmlStream(Chave(1)), xml.toUtf8());

    // Content written by the point-of-sale side in Windows-1252, without line breaks.
    FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values ('%1', '%2', '%3')")
                       .arg(kEmpresa, Chave(3), QString::fromLatin1(QByteArray("<x>Jo\xe3o</x>").toBase64())));
    EXPECT_EQ(notas->XmlContent(Chave(3)), QStringLiteral("<x>João</x>"));
    EXPECT_EQ(*notas->XmlStream(Chave(3)), QByteArray("<x>Jo\xe3o</x>"));

    // Missing, NULL or blank content.
    FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values ('%1', '%2', null)").arg(kEmpresa, Chave(4)));
    content->Salvar(Chave(5), QStringLiteral(" \r\n "));
    EXPECT_EQ(notas->XmlContent(Chave(9)), QString());
    EXPECT_EQ(notas->XmlContent(Chave(4)), QString());
    EXPECT_FALSE(notas->XmlStream(Chave(9)).has_value());
    EXPECT_FALSE(notas->XmlStream(Chave(4)).has_value());
    EXPECT_FALSE(notas->XmlStream(Chave(5)).has_value());
    // Another company's content is not seen.
    FFactory->IdEmpresa(kOutra);
    EXPECT_EQ(FFactory->NotaEletronica()->XmlContent(Chave(1)), QString());
}

TEST_F(NFCeUtilDAOTest, XmlReadAheadGivesWhatEachReadGives)
{
    auto content = FFactory->NotaEletronicaContent();
    auto notas = FFactory->NotaEletronica();
    content->Salvar(Chave(1), QStringLiteral("<um/>"));
    content->Salvar(Chave(2), QStringLiteral(" \r\n "));
    FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values ('%1', '%2', null)").arg(kEmpresa, Chave(3)));
    FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values ('%1', '%2', '%3')")
                       .arg(kOutra, Chave(4), QString::fromLatin1(QByteArray("<outra/>").toBase64())));
    content->Salvar(Chave(5), QStringLiteral("<cinco/>"));

    // Blank, NULL, missing and another company's content come out as the single reads give them.
    notas->AnteciparXml({Chave(1), Chave(2), Chave(3), Chave(4), Chave(9)});
    // What was read ahead is what is given: a row changed behind the program's back since is not.
    FDatabase.Exec(QStringLiteral("update nfce_notaeletronica_content set xmlContent64 = '%1' where chaveEletronica = '%2'")
                       .arg(QString::fromLatin1(QByteArray("<mudado/>").toBase64()), Chave(1)));
    EXPECT_EQ(*notas->XmlStream(Chave(1)), QByteArray("<um/>"));
    EXPECT_FALSE(notas->XmlStream(Chave(2)).has_value());
    EXPECT_FALSE(notas->XmlStream(Chave(3)).has_value());
    EXPECT_FALSE(notas->XmlStream(Chave(4)).has_value());
    EXPECT_FALSE(notas->XmlStream(Chave(9)).has_value());
    // A key not read ahead is read on its own.
    EXPECT_EQ(*notas->XmlStream(Chave(5)), QByteArray("<cinco/>"));

    // What was read ahead serves one read only: a later read sees the content as it is then.
    EXPECT_EQ(*notas->XmlStream(Chave(1)), QByteArray("<mudado/>"));
    // A save through the program lets go of what was read ahead for its key, and of nothing else.
    notas->AnteciparXml({Chave(1), Chave(5)});
    content->Salvar(Chave(1), QStringLiteral("<novo/>"));
    FDatabase.Exec(QStringLiteral("update nfce_notaeletronica_content set xmlContent64 = '%1' where chaveEletronica = '%2'")
                       .arg(QString::fromLatin1(QByteArray("<mudado/>").toBase64()), Chave(5)));
    EXPECT_EQ(*notas->XmlStream(Chave(1)), QByteArray("<novo/>"));
    EXPECT_EQ(*notas->XmlStream(Chave(5)), QByteArray("<cinco/>"));
    // Nor is it given to another company's read of the same key.
    notas->AnteciparXml({Chave(4)});
    FFactory->IdEmpresa(kOutra);
    notas->AnteciparXml({Chave(1)});
    FFactory->IdEmpresa(kEmpresa);
    EXPECT_EQ(*FFactory->NotaEletronica()->XmlStream(Chave(1)), QByteArray("<novo/>"));
}

// What was read ahead for one company is held for that company: the same key read for another
// company gives that company's own XML, or none.
TEST_F(NFCeUtilDAOTest, XmlReadAheadForOneCompanyIsNeverGivenToAnother)
{
    FFactory->NotaEletronicaContent()->Salvar(Chave(1), QStringLiteral("<da empresa/>"));
    FFactory->NotaEletronicaContent()->Salvar(Chave(2), QStringLiteral("<so da empresa/>"));
    FFactory->IdEmpresa(kOutra)->NotaEletronicaContent()->Salvar(Chave(1), QStringLiteral("<da outra/>"));

    FFactory->IdEmpresa(kEmpresa)->NotaEletronica()->AnteciparXml({Chave(1), Chave(2)});
    const auto outra = FFactory->IdEmpresa(kOutra)->NotaEletronica();
    EXPECT_EQ(outra->XmlStream(Chave(1)), QByteArray("<da outra/>"));
    EXPECT_EQ(outra->XmlStream(Chave(2)), std::nullopt);
    // The company it was read for still gets it.
    EXPECT_EQ(FFactory->IdEmpresa(kEmpresa)->NotaEletronica()->XmlStream(Chave(1)), QByteArray("<da empresa/>"));
}

TEST_F(NFCeUtilDAOTest, EmptyXmlIsStoredAsEmptyTextNotNull)
{
    FFactory->NotaEletronicaContent()->Salvar(Chave(1), QString());
    auto dataSet = FDatabase.Open(QStringLiteral("select xmlContent64 from nfce_notaeletronica_content"));
    ASSERT_EQ(dataSet->RecordCount(), 1);
    EXPECT_FALSE(dataSet->FieldByName(QStringLiteral("xmlContent64")).IsNull());
}

TEST_F(NFCeUtilDAOTest, DeadLettersOfTheCompanyOnly)
{
    const QString k1 = Chave(1), k2 = Chave(2), c1 = QStringLiteral("c") + Chave(11);
    Mensagem(kEmpresa, QStringLiteral(R"({"idEmpresa":"%1","RP":"10","chaveEletronica":"%2","chaveContingencia":"%3","ambiente":"taProducao"})").arg(kEmpresa, k1, c1));
    Mensagem(kEmpresa, QStringLiteral(R"({"chaveEletronica":"%1","ambiente":"TAPRODUCAO"})").arg(k1));
    Mensagem(kEmpresa, QStringLiteral(R"({"chaveEletronica":"x","chaveContingencia":"%1"})").arg(c1));
    Mensagem(kEmpresa, QStringLiteral(R"({"chaveEletronica": "%1", "ambiente":"producao"})").arg(k2));
    Mensagem(kEmpresa, QStringLiteral(R"({"RP":"sem chave"})"));
    Mensagem(kEmpresa, QStringLiteral("not json"));
    Mensagem(kEmpresa, QString());
    Mensagem(kOutra, QStringLiteral(R"({"chaveEletronica":"%1","chaveContingencia":"%2"})").arg(k1, c1));

    auto mortas = FFactory->MensagemMorta();
    const TNFCeUtilModeloNotaEletronicaList notas = mortas->Listar();
    ASSERT_EQ(notas.size(), 4);
    QHash<QString, TNFCeAmbiente> ambientes;
    for (const auto &nota : notas)
        if (nota.NumeroRP == QStringLiteral("10")) {
            EXPECT_EQ(nota.IdEmpresa, kEmpresa);
            EXPECT_EQ(nota.ChaveContingencia, c1);
            EXPECT_EQ(nota.Ambiente, TNFCeAmbiente::taProducao);
            EXPECT_EQ(nota.Situacao, TNFCeSituacaoNotaEletronica::snEmAberto);
        }
    EXPECT_EQ(notas.at(1).Ambiente, TNFCeAmbiente::taProducao);
    EXPECT_EQ(notas.at(3).Ambiente, TNFCeAmbiente::taHomologacao);

    // A key written with a blank after the colon is not found by text.
    EXPECT_FALSE(mortas->Remover(k2, QString()));
    // Both messages of the note, and the one holding only its contingency key, of this company only.
    EXPECT_TRUE(mortas->Remover(k1, c1));
    EXPECT_EQ(Count(QStringLiteral("nfce_mensagemcloud_morta")), 5);
    EXPECT_FALSE(mortas->Remover(k1, c1));
    FFactory->IdEmpresa(kOutra);
    EXPECT_TRUE(FFactory->MensagemMorta()->Remover(k1, QString()));
    EXPECT_EQ(Count(QStringLiteral("nfce_mensagemcloud_morta")), 4);
}

TEST_F(NFCeUtilDAOTest, DeadLetterThatIsNotAnObjectStopsTheListing)
{
    Mensagem(kEmpresa, QStringLiteral(R"({"chaveEletronica":"1"})"));
    Mensagem(kEmpresa, QStringLiteral("[1, 2]"));
    EXPECT_THROW(FFactory->MensagemMorta()->Listar(), EInvalidCast);
}

// Stored content that reads as blank text gives no stream, whatever its encoding; anything else
// gives its bytes.
TEST_F(NFCeUtilDAOTest, XmlStreamOfBlankContentIsNone)
{
    const struct
    {
        QByteArray Bytes;
        bool EmBranco;
    } casos[] = {
        {QByteArrayLiteral(" \t\x01\x1f "), true},
        {QByteArrayLiteral("\xEF\xBB\xBF  "), true},
        {QByteArrayLiteral("\xFF\xFE \x00\t\x00"), true},
        {QByteArrayLiteral("\xFE\xFF\x00 "), true},
        {QByteArrayLiteral("\x7F"), false},
        {QByteArrayLiteral(" \xC2\xA0 "), false},
        {QByteArrayLiteral("\xA0"), false},
        {QByteArrayLiteral("\xEF\xBB\xBF<a/>"), false},
        {QByteArrayLiteral("\xFF\xFE<\x00/\x00>\x00"), false},
        {QByteArrayLiteral(" <a/> "), false},
    };
    auto notas = FFactory->NotaEletronica();
    int numero = 0;
    for (const auto &caso : casos) {
        ++numero;
        FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values ('%1', '%2', '%3')")
                           .arg(kEmpresa, Chave(numero), QString::fromLatin1(caso.Bytes.toBase64())));
        const std::optional<QByteArray> xml = notas->XmlStream(Chave(numero));
        EXPECT_EQ(!xml.has_value(), caso.EmBranco) << "case " << numero;
        if (xml) {
            EXPECT_EQ(*xml, caso.Bytes) << "case " << numero;
        }
    }
}

// A note's XML is read by one statement prepared once and run again for each key, as long as the
// link it was prepared on lasts; a link made anew gets it prepared again.
TEST_F(NFCeUtilDAOTest, XmlReadIsPreparedOncePerLink)
{
    auto components = TNFCeUtilComponents::New();
    components->Connection(TNFCeUtilComponentsConnection::New([this] { return FDatabase.Connect(); }));
    auto notas = std::make_shared<TNFCeUtilDAONotaEletronica>(components);
    auto content = FFactory->NotaEletronicaContent();
    QStringList xmls;
    for (int numero = 1; numero <= 4; ++numero) {
        xmls << QStringLiteral("<NFe n=\"%1\">%2</NFe>").arg(numero).arg(QStringLiteral("São João ").repeated(500 * numero));
        content->Salvar(Chave(numero), xmls.last());
    }
    FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values ('%1', '%2', null)").arg(kEmpresa, Chave(5)));
    notas->IdEmpresa(kEmpresa);

    // Found, missing and NULL content, as the statement of the layer reads them.
    EXPECT_EQ(notas->XmlContent(Chave(1)), xmls[0]);
    EXPECT_EQ(*notas->XmlStream(Chave(2)), xmls[1].toUtf8());
    EXPECT_FALSE(notas->XmlStream(Chave(9)).has_value());
    EXPECT_EQ(notas->XmlContent(Chave(5)), QString());
    EXPECT_EQ(notas->IdEmpresa(kOutra)->XmlContent(Chave(1)), QString()) << "the company is a value of the statement";
    notas->IdEmpresa(kEmpresa);
    EXPECT_EQ(notas->PreparacoesLeituraXml(), 1);

    // The link closed and made anew between two reads.
    components->Connection()->Connection()->Disconnect();
    EXPECT_EQ(notas->XmlContent(Chave(3)), xmls[2]);
    EXPECT_EQ(notas->PreparacoesLeituraXml(), 2);

    // The server ends the session (an administrator's KILL): that read fails with the driver's
    // text; the next one reconnects.
    auto spid = NewQuery(components->Connection()->Connection())->SQL(QStringLiteral("select @@SPID as spid"))->OpenDataSet();
    const int sessao = spid->FieldByName(QStringLiteral("spid")).AsInteger();
    NewQuery(FDatabase.Connect())->SQL(QStringLiteral("kill %1").arg(sessao))->ExecSQL();
    EXPECT_THROW(notas->XmlContent(Chave(4)), EDatabaseError);
    EXPECT_EQ(notas->XmlContent(Chave(4)), xmls[3]);
    EXPECT_EQ(notas->PreparacoesLeituraXml(), 3);
    EXPECT_EQ(notas->XmlContent(Chave(1)), xmls[0]);
    EXPECT_EQ(notas->PreparacoesLeituraXml(), 3);
}

// What the server is told of each lookup's values: a key or company compared with a varchar column
// is declared varchar, so that SQL Server seeks the column's index (an nvarchar value would make it
// convert every row of the column instead); a text beyond ASCII is declared nvarchar, so that no
// character is lost on the way. The stand-in files each call's declaration under the connection's
// application name.
TEST_F(NFCeUtilDAOTest, LookupValuesAreDeclaredVarcharAndTextBeyondAsciiNvarchar)
{
    Nota(kEmpresa, 1, QStringLiteral("2024-03-10 10:00:00"), QStringLiteral("AUTORIZADA"), QStringLiteral("c1"));
    FDatabase.Exec(QStringLiteral("insert into nfce_notaeletronica_content values ('%1', '%2', '%3')")
                       .arg(kEmpresa, Chave(1), QString::fromLatin1(QByteArray("<um/>").toBase64())));
    Mensagem(kEmpresa, QStringLiteral(R"({"chaveEletronica":"%1","chaveContingencia":"c1"})").arg(Chave(1)));
    auto declaracoes = [this] {
        QStringList result;
        const auto dataSet = FDatabase.Open(QStringLiteral("select declaration from mssql.rpc_log where app = '%1' order by at")
                                                .arg(FDatabase.AppName()));
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            result << dataSet->FieldByName(QStringLiteral("declaration")).AsString();
        return result;
    };
    const QString chaves = QStringLiteral("@P1 VARCHAR(8000),@P2 VARCHAR(8000)");
    const QString periodo = QStringLiteral("@P1 VARCHAR(8000),@P2 DATETIME2,@P3 DATETIME2");
    const TDateTime inicio = EncodeDate(2024, 3, 1), fim = EncodeDate(2024, 3, 31);
    const struct
    {
        const char *Nome;
        std::function<void()> Consulta;
        QStringList Declaracoes;
    } casos[] = {
        {"company by id", [&] { FFactory->Empresa()->Buscar(QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000000A}")); },
         {QStringLiteral("@P1 VARCHAR(8000)")}},
        {"notes of a period", [&] { FFactory->NotaEletronica()->Listar(inicio, fim); }, {periodo}},
        {"authorised notes", [&] { FFactory->NotaEletronica()->ListarAutorizadas(inicio, fim); }, {periodo}},
        {"contingency notes", [&] { FFactory->NotaEletronica()->ListarAutorizadasContingencia(inicio, fim); }, {periodo}},
        {"XML of a note", [&] { FFactory->NotaEletronica()->XmlContent(Chave(1)); }, {chaves}},
        {"XML read ahead", [&] { FFactory->NotaEletronica()->AnteciparXml({Chave(1), Chave(2), Chave(3)}); },
         {QStringLiteral("@P1 VARCHAR(8000),@P2 VARCHAR(8000),@P3 VARCHAR(8000),@P4 VARCHAR(8000)")}},
        {"dead letters", [&] { FFactory->MensagemMorta()->Listar(); }, {QStringLiteral("@P1 VARCHAR(8000)")}},
        {"dead letters removed", [&] { FFactory->MensagemMorta()->Remover(Chave(1), QStringLiteral("c1")); },
         {QStringLiteral("@P1 VARCHAR(8000),@P2 VARCHAR(8000),@P3 VARCHAR(8000)"),
          QStringLiteral("@P1 VARCHAR(8000),@P2 VARCHAR(8000),@P3 VARCHAR(8000)")}},
        {"XML stored", [&] { FFactory->NotaEletronicaContent()->Salvar(Chave(2), QStringLiteral("<dois/>")); },
         {QStringLiteral("@P1 VARCHAR(8000),@P2 VARCHAR(8000),@P3 VARCHAR(8000),@P4 VARCHAR(8000),@P5 VARCHAR(8000),@P6 VARCHAR(8000)")}},
        // Text beyond ASCII, through a statement already prepared with ASCII values.
        {"XML of a key beyond ASCII", [&] { FFactory->NotaEletronica()->XmlContent(QStringLiteral("nota-ação")); },
         {QStringLiteral("@P1 VARCHAR(8000),@P2 NVARCHAR(4000)")}},
        {"company beyond ASCII", [&] { FFactory->Empresa()->Buscar(QStringLiteral("Ωmega")); }, {QStringLiteral("@P1 NVARCHAR(4000)")}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const qsizetype antes = declaracoes().size();
        caso.Consulta();
        EXPECT_EQ(declaracoes().mid(antes), caso.Declaracoes);
    }
}
