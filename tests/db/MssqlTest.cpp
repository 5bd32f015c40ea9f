// SQL Server without a server: the ODBC connection string, and real connect attempts through
// unixODBC and FreeTDS against nothing, a missing driver, and a stand-in that reads the login.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.SqlConnection.h"
#include "tests/db/DbTestSupport.h"

namespace
{
std::shared_ptr<IOPXConnection> NewMssql(const QString &server, int port, const QString &password)
{
    auto connection = NewConnection();
    connection->Params()
        ->Driver(TOPXDriverConn::opxMSSQL)
        ->Server(server)
        ->Port(port)
        ->Database(QStringLiteral("nfce"))
        ->UserName(QStringLiteral("sa"))
        ->Password(password)
        ->AppName(QStringLiteral("util"));
    return connection;
}

// What a SQL Server would read from the client's login packet.
struct TLogin
{
    QString User, Password, App, Database;
    quint32 TdsVersion = 0;
};

// Accepts one TDS client on 127.0.0.1: answers its pre-login (no encryption), reads its login
// packet and hangs up.
class TTdsLoginCatcher
{
public:
    // Binds the loopback address with port zero so the system picks a free port, which getsockname
    // reads back for Port(). Serve starts on its own thread at once, so a client may connect
    // before Login() is ever called; the backlog of one fits the single client each test makes.
    TTdsLoginCatcher()
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(FListen, 1);
        socklen_t len = sizeof addr;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&addr), &len);
        FPort = ntohs(addr.sin_port);
        FLogin = std::async(std::launch::async, [this] { return Serve(); });
    }
    // The listening socket is shut and closed in the body, before the members go, so an accept
    // still waiting fails and Serve returns an empty login; the future's destructor then waits for
    // that thread instead of hanging.
    ~TTdsLoginCatcher()
    {
        // Wakes an accept that nobody answered.
        ::shutdown(FListen, SHUT_RDWR);
        ::close(FListen);
    }

    int Port() const { return FPort; }
    // Call once per catcher: a future gives its value only once. The wait is an EXPECT, not an
    // ASSERT, so after a timeout get() still blocks until Serve returns.
    TLogin Login()
    {
        EXPECT_EQ(FLogin.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return FLogin.get();
    }

private:
    // recv may hand back fewer bytes than asked, so it loops until n reaches zero. A closed peer
    // (0) or an error or receive timeout (-1) makes it return false with part of buf filled.
    static bool ReadAll(int fd, char *buf, size_t n)
    {
        while (n > 0) {
            const ssize_t got = ::recv(fd, buf, n, 0);
            if (got <= 0)
                return false;
            buf += got;
            n -= size_t(got);
        }
        return true;
    }

    static QByteArray ReadPacket(int fd)
    {
        char header[8];
        if (!ReadAll(fd, header, 8))
            return {};
        // The two length bytes are read most significant first and count the 8-byte header too, so
        // bytes 0x01 0x04 give 260 and a body of 252 bytes.
        const int length = (uchar(header[2]) << 8) | uchar(header[3]);
        QByteArray body(length - 8, '\0');
        if (!ReadAll(fd, body.data(), size_t(body.size())))
            return {};
        return body;
    }

    // Each slot is a 4-byte entry from position 36 on, holding a little-endian offset and then a
    // count of UTF-16 characters, so slot 2 reads bytes 44 to 47. The offset is taken from the
    // start of the packet body, and the text is chars * 2 bytes long.
    static QString Utf16Field(const QByteArray &login, int slot, bool obfuscated)
    {
        const int at = 36 + 4 * slot;
        const int offset = uchar(login[at]) | (uchar(login[at + 1]) << 8);
        const int chars = uchar(login[at + 2]) | (uchar(login[at + 3]) << 8);
        QByteArray bytes = login.mid(offset, chars * 2);
        if (obfuscated) {
            for (char &b : bytes) {
                // For the password slot each byte is XORed with 0xA5 and then has its two nibbles
                // swapped before the UTF-16 is read.
                const uchar x = uchar(b) ^ 0xA5;
                b = char(uchar((x >> 4) | (x << 4)));
            }
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), chars);
    }

    TLogin Serve()
    {
        const int fd = ::accept(FListen, nullptr, nullptr);
        TLogin login;
        if (fd < 0)
            return login;
        // Ten seconds without data makes recv fail, so a client that stalls ends Serve with
        // whatever it read instead of holding the thread.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // The contents of the client's first packet are not looked at; only the reply matters to
        // the client.
        ReadPacket(fd); // pre-login
        // Pre-login answer: VERSION and ENCRYPTION (not supported) options.
        const unsigned char answer[] = {0x04, 0x01, 0x00, 0x1A, 0x00, 0x00, 0x01, 0x00, //
                                        0x00, 0x00, 0x0B, 0x00, 0x06,                   //
                                        0x01, 0x00, 0x11, 0x00, 0x01, 0xFF,             //
                                        0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
        ::send(fd, answer, sizeof answer, MSG_NOSIGNAL);
        const QByteArray packet = ReadPacket(fd);
        // Fields are read only when the body runs past the end of slot 8's entry; a shorter or
        // empty packet leaves every field empty and TdsVersion zero.
        if (packet.size() > 36 + 4 * 9) {
            login.User = Utf16Field(packet, 1, false);
            login.Password = Utf16Field(packet, 2, true);
            login.App = Utf16Field(packet, 3, false);
            login.Database = Utf16Field(packet, 8, false);
            // Bytes 4 to 7 of the body, most significant first.
            login.TdsVersion = quint32(uchar(packet[4])) << 24 | quint32(uchar(packet[5])) << 16
                               | quint32(uchar(packet[6])) << 8 | uchar(packet[7]);
        }
        ::close(fd);
        return login;
    }

    int FListen = -1;
    int FPort = 0;
    std::future<TLogin> FLogin;
};
} // namespace

TEST(MssqlConnectionStringTest, EveryValueIsBraceQuoted)
{
    // Parameters are given in an order different from the key order the result shows, and the
    // password holds both ";" and "}".
    const TOPXNameValueList params = {{QStringLiteral("Database"), QStringLiteral("nfce")},
                                      {QStringLiteral("User_Name"), QStringLiteral("sa")},
                                      {QStringLiteral("Password"), QStringLiteral("p;a}ss")},
                                      {QStringLiteral("Server"), QStringLiteral("db.local\\SQLEXPRESS")},
                                      {QStringLiteral("ApplicationName"), QStringLiteral("util")},
                                      {QStringLiteral("Port"), QStringLiteral("1433")}};
    EXPECT_EQ(OPXOdbcConnectionString(params, QStringLiteral("FreeTDS")),
              QStringLiteral("DRIVER={FreeTDS};SERVER={db.local\\SQLEXPRESS};PORT={1433};DATABASE={nfce};UID={sa};"
                             "PWD={p;a}ss};APP={util};TDS_Version=7.4"));
    // Drivers that read the standard form get "}" doubled.
    EXPECT_EQ(OPXOdbcConnectionString(params, QStringLiteral("ODBC Driver 18 for SQL Server")),
              QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};SERVER={db.local\\SQLEXPRESS};PORT={1433};"
                             "DATABASE={nfce};UID={sa};PWD={p;a}}ss};APP={util};TDS_Version={7.4}"));
}

// The empty Password is left out, the lower-case tds_version takes the place of the default
// TDS_Version, and the unknown Encrypt is added at the end without braces.
TEST(MssqlConnectionStringTest, ExtraParametersOverrideOrFollowAndEmptyValuesAreLeftOut)
{
    const TOPXNameValueList params = {{QStringLiteral("Server"), QStringLiteral("h")},
                                      {QStringLiteral("Password"), QString()},
                                      {QStringLiteral("tds_version"), QStringLiteral("7.3")},
                                      {QStringLiteral("Encrypt"), QStringLiteral("no")}};
    EXPECT_EQ(OPXOdbcConnectionString(params, QStringLiteral("FreeTDS")),
              QStringLiteral("DRIVER={FreeTDS};SERVER={h};TDS_Version=7.3;Encrypt=no"));
    // An extra setting cannot be braced for FreeTDS, so a ";" in its value is refused with a
    // message rather than passed on.
    const TOPXNameValueList broken = {{QStringLiteral("ClientCharset"), QStringLiteral("UTF-8;x")}};
    EXPECT_EQ(MessageOf([&] { OPXOdbcConnectionString(broken, QStringLiteral("FreeTDS")); }),
              QStringLiteral("The FreeTDS ODBC setting ClientCharset cannot hold \";\" or start with \"{\""));
}

TEST(MssqlConnectionStringTest, FreeTdsCannotTakeAValueHoldingBraceSemicolon)
{
    // For FreeTDS a "}" is left single inside the braces; only the pair "};" is refused. Without
    // the flag every "}" is doubled.
    EXPECT_EQ(OPXOdbcQuote(QStringLiteral("a}b}"), true), QStringLiteral("{a}b}}"));
    EXPECT_EQ(MessageOf([] { OPXOdbcQuote(QStringLiteral("a};b"), true); }),
              QStringLiteral("A connection value for the FreeTDS ODBC driver cannot hold \"};\""));
    EXPECT_EQ(OPXOdbcQuote(QStringLiteral("a};b"), false), QStringLiteral("{a}};b}"));
}

TEST(MssqlConnectTest, APasswordWithSemicolonAndBraceReachesTheServerIntact)
{
    TTdsLoginCatcher server;
    // The password mixes ";", "}", "=" and "{", each of which has a meaning in a connection
    // string.
    auto connection = NewMssql(QStringLiteral("127.0.0.1"), server.Port(), QStringLiteral("p;a}ss={x}"));
    const QString message = MessageOf([&] { connection->Connect(); });
    const TLogin login = server.Login();
    EXPECT_EQ(login.User, QStringLiteral("sa"));
    EXPECT_EQ(login.Password, QStringLiteral("p;a}ss={x}"));
    EXPECT_EQ(login.App, QStringLiteral("util"));
    EXPECT_EQ(login.Database, QStringLiteral("nfce"));
    EXPECT_EQ(login.TdsVersion, 0x04000074u); // TDS 7.4, as written to the driver
    // The stand-in hangs up after the login: a refused connection, not a missing library.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot connect to the MSSQL database: "))) << message.toStdString();
}

TEST(MssqlConnectTest, NothingListeningIsAFailureToConnect)
{
    // Port 1 is expected to have no listener, so the driver loads but the connect fails in
    // FreeTDS.
    auto connection = NewMssql(QStringLiteral("127.0.0.1"), 1, QStringLiteral("x"));
    const QString message = MessageOf([&] { connection->Connect(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot connect to the MSSQL database: [FreeTDS]"))) << message.toStdString();
    EXPECT_FALSE(message.toLower().contains(QStringLiteral("cannot load vendor library")));
    EXPECT_FALSE(connection->Connected());
}

TEST(MssqlConnectTest, AnOdbcDriverThatIsNotInstalledCannotLoadItsVendorLibrary)
{
    auto connection = NewMssql(QStringLiteral("127.0.0.1"), 1433, QStringLiteral("x"));
    // Lib names the ODBC driver to load; a name that no driver answers to fails before any
    // connect, with the library message in place of the connect one.
    connection->Params()->Lib(QStringLiteral("No Such ODBC Driver"));
    const QString message = MessageOf([&] { connection->Connect(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot load vendor library [No Such ODBC Driver]: "))) << message.toStdString();
    EXPECT_TRUE(message.toLower().contains(QStringLiteral("cannot load vendor library")));
    EXPECT_FALSE(connection->Connected());
}
