#include "ServicesTestSupport.h"

#include "app/NFCeUtil.Service.DownloadXml.h"
#include "platform/Exceptions.h"

#include <zip.h>

using namespace servicestest;

namespace
{
struct TEntrada
{
    QString Nome;
    QByteArray Dados;
    bool Deflate = false;
    zip_uint32_t Atributos = 0;
    zip_uint8_t Sistema = 0;
};

// The entries of a zip file, in order; none when it does not open as one.
std::optional<QList<TEntrada>> LerZip(const QString &AArquivo)
{
    int erro = 0;
    zip_t *zip = zip_open(QFile::encodeName(AArquivo).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    if (!zip)
        return std::nullopt;
    QList<TEntrada> entradas;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        TEntrada entrada;
        entrada.Nome = QString::fromUtf8(stat.name);
        entrada.Deflate = stat.comp_method == ZIP_CM_DEFLATE;
        zip_file_get_external_attributes(zip, static_cast<zip_uint64_t>(i), 0, &entrada.Sistema, &entrada.Atributos);
        entrada.Dados.resize(static_cast<qsizetype>(stat.size));
        zip_file_t *file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, entrada.Dados.data(), stat.size);
        zip_fclose(file);
        entradas.append(entrada);
    }
    zip_close(zip);
    return entradas;
}

class NFCeUtilDownloadXmlTest : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        FArquivo = FPasta.Path() + QStringLiteral("saida/notas.zip");
        QDir().mkpath(FPasta.Path() + QStringLiteral("saida"));
        FDownload = NewDownloadXml();
        FDownload->Components(FComponents)
            ->DAOFactory(FDAO)
            ->IdEmpresa(kEmpresa)
            ->FileName(FArquivo)
            ->DataInicio(EncodeDate(2024, 1, 1))
            ->DataFim(EncodeDate(2024, 1, 31));
    }

    QString FArquivo;
    std::shared_ptr<INFCeUtilServiceDownloadXml> FDownload;
};
} // namespace

TEST_F(NFCeUtilDownloadXmlTest, EveryNoteOfThePeriodWithXmlBecomesAnEntry)
{
    // Any situation, ordered by number; the second has no XML.
    const QString a = Nota({.Numero = 1, .Situacao = QStringLiteral("CANCELADA"), .Data = QStringLiteral("2024-01-01 00:00:00")});
    const QString b = Nota({.Numero = 3});
    const QString c = Nota({.Numero = 2, .Situacao = QStringLiteral("ERRO"), .Data = QStringLiteral("2024-01-31 23:59:59")});
    Nota({.Numero = 4, .Data = QStringLiteral("2024-02-01 00:00:00")});
    Nota({.Numero = 5, .Empresa = QStringLiteral("outra")});
    const QByteArray xmlA = "<a>" + QByteArray(5000, 'x') + "</a>";
    const QByteArray xmlB = "<b>\xC3\xA7</b>";
    Conteudo(a, xmlA);
    Conteudo(b, xmlB);
    Conteudo(c, "   ");
    Gravar(FArquivo, "old");

    FDownload->Executar();

    EXPECT_EQ(FLog, (QStringList{
                        QStringLiteral("Carregando notas do período"),
                        QStringLiteral("3 notas encontradas."),
                        QStringLiteral("Baixando XML nota 1 de 3."),
                        QStringLiteral("Baixando XML nota 2 de 3."),
                        QStringLiteral("Xml %1 não encontrado").arg(c),
                        QStringLiteral("Baixando XML nota 3 de 3."),
                        QStringLiteral("Salvando arquivo em %1").arg(FArquivo),
                    }));
    const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
    ASSERT_TRUE(entradas);
    ASSERT_EQ(entradas->size(), 2);
    EXPECT_EQ((*entradas)[0].Nome, a + QStringLiteral(".xml"));
    EXPECT_EQ((*entradas)[0].Dados, xmlA);
    EXPECT_EQ((*entradas)[1].Nome, b + QStringLiteral(".xml"));
    EXPECT_EQ((*entradas)[1].Dados, xmlB);
    for (const TEntrada &entrada : *entradas) {
        EXPECT_TRUE(entrada.Deflate) << entrada.Nome.toStdString();
        EXPECT_EQ(entrada.Atributos, 0u);
    }
    EXPECT_LT(QFileInfo(FArquivo).size(), 1000) << "deflated";
}

TEST_F(NFCeUtilDownloadXmlTest, AnEmptyPeriodWritesAnArchiveWithoutEntries)
{
    FDownload->Executar();
    EXPECT_EQ(FLog, (QStringList{QStringLiteral("Carregando notas do período"), QStringLiteral("0 notas encontradas."),
                                 QStringLiteral("Salvando arquivo em %1").arg(FArquivo)}));
    const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
    ASSERT_TRUE(entradas) << "a valid zip file";
    EXPECT_TRUE(entradas->isEmpty());
}

TEST_F(NFCeUtilDownloadXmlTest, AFailureBeforeTheLastStepLeavesTheFileUntouched)
{
    Gravar(FArquivo, "old");
    FDatabase.Exec(QStringLiteral("drop table nfce_notaeletronica_content"));
    Nota({.Numero = 1});
    EXPECT_THROW(FDownload->Executar(), Exception);
    EXPECT_EQ(Ler(FArquivo), "old");
    EXPECT_FALSE(FLog.contains(QStringLiteral("Salvando arquivo em %1").arg(FArquivo)));

    FDatabase.Exec(QStringLiteral("drop table nfce_notaeletronica"));
    EXPECT_THROW(FDownload->Executar(), Exception);
    EXPECT_EQ(Ler(FArquivo), "old");
}

TEST_F(NFCeUtilDownloadXmlTest, AFileThatCannotBeWrittenIsAnError)
{
    FDownload->FileName(FPasta.Path() + QStringLiteral("nao/existe/notas.zip"));
    try {
        FDownload->Executar();
        FAIL() << "no exception";
    } catch (const EFCreateError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1nao/existe/notas.zip\".").arg(FPasta.Path())))
            << e.Message().toStdString();
    }
}

TEST_F(NFCeUtilDownloadXmlTest, AKeyThatWouldLeaveTheArchiveRootIsLeftOut)
{
    const QStringList ruins{QStringLiteral("../../fora"), QStringLiteral("a\\b"), QStringLiteral("C:x"), QStringLiteral("/abs")};
    int numero = 1;
    for (const QString &chave : ruins) {
        Nota({.Numero = numero++, .Chave = chave});
        Conteudo(chave, "<x/>");
    }
    const QString boa = Nota({.Numero = numero, .Chave = QStringLiteral("...boa")});
    Conteudo(boa, "<boa/>");
    // The same key twice makes one entry.
    Nota({.Numero = numero + 1, .Chave = boa});

    FDownload->Executar();

    const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
    ASSERT_TRUE(entradas);
    ASSERT_EQ(entradas->size(), 1);
    EXPECT_EQ((*entradas)[0].Nome, QStringLiteral("...boa.xml"));
    EXPECT_EQ((*entradas)[0].Dados, "<boa/>");
    for (const QString &chave : ruins)
        EXPECT_TRUE(FLog.contains(QStringLiteral("Xml %1 deixado fora do arquivo: a chave não serve de nome de arquivo").arg(chave)))
            << chave.toStdString();
}

TEST_F(NFCeUtilDownloadXmlTest, ARunStartedWhileAnotherRunsLeavesBothWhole)
{
    // The log pumps the window's events and the download button stays enabled, so a second
    // click can start a run inside the first one.
    const QString a = Nota({.Numero = 1});
    const QString b = Nota({.Numero = 2});
    Conteudo(a, "<a/>");
    Conteudo(b, "<b/>");
    const QString interno = FPasta.Path() + QStringLiteral("saida/interno.zip");
    bool dentro = false;
    FComponents->Log()->OnLog([&](const QString &ALine) {
        FLog << ALine;
        if (ALine == QStringLiteral("Baixando XML nota 1 de 2.") && !dentro) {
            dentro = true;
            FDownload->FileName(interno)->DataInicio(EncodeDate(2024, 1, 15))->DataFim(EncodeDate(2024, 1, 15));
            FDownload->Executar();
        }
    });

    FDownload->Executar();

    for (const QString &arquivo : {FArquivo, interno}) {
        const std::optional<QList<TEntrada>> entradas = LerZip(arquivo);
        ASSERT_TRUE(entradas) << arquivo.toStdString();
        ASSERT_EQ(entradas->size(), 2) << arquivo.toStdString();
        EXPECT_EQ((*entradas)[0].Dados, "<a/>");
        EXPECT_EQ((*entradas)[1].Dados, "<b/>");
    }
}
