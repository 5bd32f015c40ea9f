// The settings' database connection tried without the window, as an installer runs it on a
// settings file: against a point-of-sale database of its own on the SQL Server stand-in.
#include "AppTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
struct TTentativa
{
    int Status = -1;
    QString Out;
    QString Err;
};

TTentativa Tentar(const QByteArray &ASettings)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mine.json"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ASettings);
    file.close();
    QProcess process;
    process.start(QStringLiteral(NFCEUTIL_TRY_CONNECTION), {path});
    TTentativa tentativa;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the connection try did not end by itself";
        return tentativa;
    }
    tentativa.Status = process.exitCode();
    tentativa.Out = QString::fromUtf8(process.readAllStandardOutput());
    tentativa.Err = QString::fromUtf8(process.readAllStandardError());
    return tentativa;
}

// A loopback address of this test run's own, for a SQL Server Browser on its fixed UDP port 1434:
// taken from the run's SQL Server port, which parallel runs keep apart.
QString EnderecoDaInstancia()
{
    const int porta = MssqlTestServer::Port();
    return QStringLiteral("127.%1.%2.34").arg(porta >> 8 & 0xff).arg(porta & 0xff);
}

const char *const Tabelas[] = {"carvontel_empresa", "nfce_notaeletronica", "nfce_notaeletronica_content",
                               "nfce_mensagemcloud_morta"};
} // namespace

TEST(NFCeUtilTryConnectionTest, SaysWhereItConnectsWhetherTheTablesAreThereAndTheCompanies)
{
    TPontoDeVendaDatabase database;
    database.Connect();
    const QString onde = QStringLiteral("Connecting to SQL Server \"%1,%2\", database \"%3\", as user \"%4\"")
                             .arg(MssqlTestServer::Host())
                             .arg(MssqlTestServer::Port())
                             .arg(database.Name(), MssqlTestServer::User());

    // Every table there, but no company: the window would have nothing to choose.
    const TTentativa vazia = Tentar(ConfiguracaoDoBanco(database.Name()));
    EXPECT_EQ(vazia.Status, 2) << vazia.Err.toStdString();
    for (const char *tabela : Tabelas)
        EXPECT_TRUE(vazia.Out.contains(QStringLiteral("Table %1: there.").arg(QLatin1String(tabela)))) << vazia.Out.toStdString();
    EXPECT_TRUE(vazia.Out.contains(QLatin1String("Companies: none: table carvontel_empresa has no row, so the utility has "
                                                 "no company to work on.")))
        << vazia.Out.toStdString();
    EXPECT_TRUE(vazia.Err.contains(QLatin1String("The point-of-sale database"))) << vazia.Err.toStdString();

    database.Exec(QStringLiteral("insert into carvontel_empresa (id, nome) values ('e-1', 'Loja A'), ('e-2', 'Loja B')"));
    const TTentativa todas = Tentar(ConfiguracaoDoBanco(database.Name()));
    EXPECT_EQ(todas.Status, 0) << todas.Err.toStdString();
    EXPECT_TRUE(todas.Out.contains(onde)) << todas.Out.toStdString();
    EXPECT_TRUE(todas.Out.contains(QLatin1String("Connected."))) << todas.Out.toStdString();
    for (const char *tabela : Tabelas)
        EXPECT_TRUE(todas.Out.contains(QStringLiteral("Table %1: there.").arg(QLatin1String(tabela)))) << todas.Out.toStdString();
    EXPECT_TRUE(todas.Out.contains(QLatin1String("Companies: \"Loja A\", \"Loja B\"."))) << todas.Out.toStdString();
    EXPECT_TRUE(todas.Err.isEmpty()) << todas.Err.toStdString();

    // A table without a column the utility reads, and a table that is not there.
    database.Exec(QStringLiteral("alter table nfce_notaeletronica drop column chaveContingencia"));
    database.Exec(QStringLiteral("drop table nfce_mensagemcloud_morta"));
    const TTentativa faltando = Tentar(ConfiguracaoDoBanco(database.Name()));
    EXPECT_EQ(faltando.Status, 2) << faltando.Err.toStdString();
    EXPECT_TRUE(faltando.Out.contains(QLatin1String("Table carvontel_empresa: there."))) << faltando.Out.toStdString();
    EXPECT_TRUE(faltando.Out.contains(QLatin1String("Table nfce_notaeletronica: missing or unreadable: ")))
        << faltando.Out.toStdString();
    EXPECT_TRUE(faltando.Out.contains(QLatin1String("chaveContingencia"), Qt::CaseInsensitive)) << faltando.Out.toStdString();
    EXPECT_TRUE(faltando.Out.contains(QLatin1String("Table nfce_mensagemcloud_morta: missing or unreadable: ")))
        << faltando.Out.toStdString();
    EXPECT_TRUE(faltando.Err.contains(QLatin1String("The point-of-sale database"))) << faltando.Err.toStdString();

    // A wrong password: where it tried, and the server's refusal.
    const TTentativa errada = Tentar(ConfiguracaoDoBanco(database.Name(), QString(), QStringLiteral("errada")));
    EXPECT_EQ(errada.Status, 1);
    EXPECT_TRUE(errada.Out.contains(onde)) << errada.Out.toStdString();
    EXPECT_FALSE(errada.Out.contains(QLatin1String("Connected."))) << errada.Out.toStdString();
    EXPECT_TRUE(errada.Err.startsWith(QLatin1String("try-connection: could not connect: "))) << errada.Err.toStdString();
    EXPECT_TRUE(errada.Err.contains(QLatin1String("Login failed for user 'sa'."))) << errada.Err.toStdString();
}

// "host\\INSTANCE" in the settings: the driver asks SQL Server Browser on the host (UDP 1434) for
// the instance's port and connects there. A name the host does not have fails, saying so.
TEST(NFCeUtilTryConnectionTest, ReachesANamedInstanceThroughSqlServerBrowser)
{
    const QString endereco = EnderecoDaInstancia();
    TStandInProprio instancia(endereco, QStringLiteral("PDV"));
    ASSERT_TRUE(instancia.Started()) << "stand-in and SQL Server Browser on " << endereco.toStdString();
    TPontoDeVendaDatabase database;
    database.Exec(QStringLiteral("insert into carvontel_empresa (id, nome) values ('e-1', 'Loja A')"));
    // In the file: "127.A.B.34\\PDV".
    const auto settings = [&](const QString &AInstancia) {
        return ConfiguracaoDoBanco(database.Name(), endereco + QLatin1Char('\\') + AInstancia);
    };

    const TTentativa certa = Tentar(settings(QStringLiteral("PDV")));
    EXPECT_EQ(certa.Status, 0) << certa.Err.toStdString();
    EXPECT_TRUE(certa.Out.contains(QStringLiteral("Connecting to SQL Server \"%1\\PDV\", database \"%2\"")
                                       .arg(endereco, database.Name())))
        << certa.Out.toStdString();
    EXPECT_TRUE(certa.Out.contains(QLatin1String("Connected."))) << certa.Out.toStdString();
    EXPECT_TRUE(certa.Out.contains(QLatin1String("Companies: \"Loja A\"."))) << certa.Out.toStdString();

    const TTentativa errada = Tentar(settings(QStringLiteral("ERRADA")));
    EXPECT_EQ(errada.Status, 1);
    EXPECT_FALSE(errada.Out.contains(QLatin1String("Connected."))) << errada.Out.toStdString();
    EXPECT_TRUE(errada.Err.startsWith(QLatin1String("try-connection: could not connect: "))) << errada.Err.toStdString();
    EXPECT_TRUE(errada.Err.contains(QStringLiteral("(server \"%1\\ERRADA\"").arg(endereco))) << errada.Err.toStdString();
    EXPECT_TRUE(errada.Err.contains(QStringLiteral("try-connection: SQL Server Browser on %1 (UDP port 1434) did not "
                                                   "answer for instance \"ERRADA\": check the instance name in "
                                                   "DatabaseHost")
                                        .arg(endereco)))
        << errada.Err.toStdString();
}
