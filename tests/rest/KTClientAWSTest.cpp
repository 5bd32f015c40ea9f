/*
 * Tests the AWS Signature Version 4 signer TKTClientCoreRequestAuthAWS on its own, with no request
 * behind it. Published cases are read from a data folder: request.txt, context.json and the
 * expected canonical request, string to sign, signature and signed request. They are fed through
 * the signer's setters, and its outputs are compared with those files. The remaining tests cover
 * query order and encoding, payload hashing, how an address becomes path, host header and service,
 * the date conversion, and the Authorization line. Each fixture replaces the clock through
 * SetNowFunction and clears it in TearDown, and ScopedTimeZone sets the local zone that the signed
 * date depends on.
 */
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "rest/KTClient.Core.Request.Auth.AWS.h"
#include "rest/KTClient.Interfaces.h"
#include "tests/support/ScopedTimeZone.h"

#include <QBuffer>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace
{
QString CaseFolder(const QString &ACase)
{
    // KTCLIENT_TEST_DATA must expand to a string literal, since it is pasted in front of "/sigv4/"
    // at compile time.
    return QStringLiteral(KTCLIENT_TEST_DATA "/sigv4/") + ACase;
}

QByteArray ReadCaseFile(const QString &ACase, const char *AName)
{
    QFile file(CaseFolder(ACase) + QLatin1Char('/') + QLatin1String(AName));
    // Throws so that an absent data file stops the test, rather than letting it compare against
    // empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("missing test data: " + file.fileName()).toStdString());
    return file.readAll();
}

std::shared_ptr<TKTClientCoreRequestAuthAWS> NewSigner()
{
    // An empty weak_ptr, so the signer works with no request attached.
    return std::make_shared<TKTClientCoreRequestAuthAWS>(std::weak_ptr<IKTClientRequest>());
}

class KTClientAWSPublished : public ::testing::TestWithParam<const char *>
{
protected:
    // Clears the fake clock so that tests run afterwards read the real one.
    void TearDown() override { SetNowFunction({}); }
};

class KTClientAWSPublishedBody : public ::testing::Test
{
protected:
    void TearDown() override { SetNowFunction({}); }
};

// A published case's request: its verb, host, target and body.
struct TPublishedRequest
{
    QByteArray Verb;
    QByteArray Host;
    QByteArray Target;
    QByteArray Body;
};

// Splits the text at its first blank line into head and body. The first two words of the first
// head line are the verb and the target, and the Host header is found by its trimmed, lower-cased
// name. With no blank line, the whole text is head and the body stays empty.
TPublishedRequest ReadPublishedRequest(const QString &ACase)
{
    const QByteArray text = ReadCaseFile(ACase, "request.txt");
    const qsizetype blank = text.indexOf("\n\n");
    const QList<QByteArray> lines = text.left(blank < 0 ? text.size() : blank).split('\n');
    TPublishedRequest request;
    const QList<QByteArray> requestLine = lines[0].split(' ');
    request.Verb = requestLine[0];
    request.Target = requestLine[1];
    for (const QByteArray &line : lines.mid(1))
        if (line.left(line.indexOf(':')).trimmed().toLower() == "host")
            request.Host = line.mid(line.indexOf(':') + 1).trimmed();
    if (blank >= 0)
        request.Body = text.mid(blank + 2);
    return request;
}

// A signer given a published case as the request's send gives it: address, verb, query and body.
std::shared_ptr<TKTClientCoreRequestAuthAWS> SignPublished(const QString &ACase)
{
    const QJsonObject context = QJsonDocument::fromJson(ReadCaseFile(ACase, "context.json")).object();
    const QJsonObject credentials = context.value(QStringLiteral("credentials")).toObject();
    const QDateTime time = QDateTime::fromString(context.value(QStringLiteral("timestamp")).toString(), Qt::ISODate);
    // The local clock reads the published instant in the suite's zone; the signer moves it back.
    SetNowFunction([time] { return FromQDateTime(time.toLocalTime()); });

    const TPublishedRequest request = ReadPublishedRequest(ACase);
    const auto signer = NewSigner();
    signer->AccessKey(credentials.value(QStringLiteral("access_key_id")).toString())
        ->SecretKey(credentials.value(QStringLiteral("secret_access_key")).toString())
        ->Region(context.value(QStringLiteral("region")).toString())
        ->Service(context.value(QStringLiteral("service")).toString())
        ->HTTPVerb(QString::fromLatin1(request.Verb).toLower())
        ->Host(QStringLiteral("https://") + QString::fromLatin1(request.Host + request.Target));
    const qsizetype question = request.Target.indexOf('?');
    // Each query pair of the target is also added on its own, split at its first '='.
    if (question >= 0)
        for (const QByteArray &pair : request.Target.mid(question + 1).split('&'))
            signer->AddQuery(QString::fromLatin1(pair.left(pair.indexOf('='))), QString::fromLatin1(pair.mid(pair.indexOf('=') + 1)));
    // The body is given as an open read-only device, and Apply runs here while that local buffer
    // is still alive.
    QBuffer body;
    body.setData(request.Body);
    body.open(QIODevice::ReadOnly);
    signer->Payload(&body)->Apply();
    return signer;
}

// The published cases: request in; canonical request, string to sign and signature out.
TEST_P(KTClientAWSPublished, SignsAsPublished)
{
    const QString name = QString::fromLatin1(GetParam());
    const auto signer = SignPublished(name);

    EXPECT_EQ(signer->CanonicalRequest().toUtf8(), ReadCaseFile(name, "header-canonical-request.txt"));
    EXPECT_EQ(signer->StringToSign().toUtf8(), ReadCaseFile(name, "header-string-to-sign.txt"));
    EXPECT_EQ(signer->Signature().toUtf8(), ReadCaseFile(name, "header-signature.txt"));
    const QByteArray signedRequest = ReadCaseFile(name, "header-signed-request.txt");
    // The newlines on both sides make each match a whole header line of the signed request.
    EXPECT_TRUE(signedRequest.contains("\nAuthorization:" + signer->Authorization().toUtf8() + "\n"));
    EXPECT_TRUE(signedRequest.contains("\nX-Amz-Date:" + signer->AmzDate().toUtf8() + "\n"));
}

// The published case with a body: its canonical request ends with the body's SHA-256, as the
// published one does. That case also signs its content headers, which this signer never signs, so
// its other lines are the published ones for the method, path, query, host and date.
TEST_F(KTClientAWSPublishedBody, SignsTheBodyOfThePublishedPost)
{
    const QString name = QStringLiteral("post-x-www-form-urlencoded");
    // Stops here if the data folder holds a different body, since the expected lines below are
    // built for this one.
    ASSERT_EQ(ReadPublishedRequest(name).Body, "Param1=value1");
    const auto signer = SignPublished(name);

    const QList<QByteArray> published = ReadCaseFile(name, "header-canonical-request.txt").split('\n');
    QByteArray host, date;
    for (const QByteArray &line : published) {
        if (line.startsWith("host:"))
            host = line;
        if (line.startsWith("x-amz-date:"))
            date = line;
    }
    // Rebuilt from the published lines in this order: method, path, query, the host and date
    // headers only, a blank line, the two signed header names, and the payload hash on the last
    // line.
    const QByteArray expected = published[0] + '\n' + published[1] + '\n' + published[2] + '\n' + host + '\n' + date
                                + "\n\nhost;x-amz-date\n" + published.last();
    EXPECT_EQ(signer->CanonicalRequest().toUtf8(), expected);
    EXPECT_EQ(published.last(), "9095672bbd1f56dfc5b65f3e153adc8731a4a654192329106275f4c7b24d0b6e");
    EXPECT_TRUE(ReadCaseFile(name, "header-signed-request.txt").contains("\nx-amz-content-sha256:" + published.last() + "\n"));
    // The published instant comes back as 20150830T123600Z even though the clock read it in local
    // time.
    EXPECT_TRUE(signer->StringToSign().startsWith(QStringLiteral("AWS4-HMAC-SHA256\n20150830T123600Z\n20150830/us-east-1/service/aws4_request\n")));
    EXPECT_TRUE(signer->Authorization().startsWith(
        QStringLiteral("AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, SignedHeaders=host;x-amz-date, Signature=")));
}

// Hyphens are replaced because gtest parameter names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KTClientAWSPublished,
                         ::testing::Values("get-vanilla", "get-unreserved", "get-vanilla-query-order-key-case",
                                           "post-vanilla"),
                         [](const auto &AInfo) {
                             std::string name = AInfo.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

class KTClientAWS : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixed local reading of 03:04:05 on 2024-01-02. Under the UTC zone below, it signs as
        // 20240102T030405Z.
        SetNowFunction([] { return EncodeDateTime(2024, 1, 2, 3, 4, 5, 0); });
    }
    void TearDown() override { SetNowFunction({}); }

    // A local clock that reads UTC: the dates signed are the clock's own reading.
    const ScopedTimeZone FZone{"UTC"};
};

TEST_F(KTClientAWS, CanonicalQuery)
{
    const auto signer = NewSigner();
    signer->Host(QStringLiteral("https://h.example/p"))->HTTPVerb(QStringLiteral("GET"))->Service(QStringLiteral("s"));
    signer->Apply();
    // No parameters: an empty line in their place.
    EXPECT_TRUE(signer->CanonicalRequest().startsWith(QStringLiteral("GET\n/p\n\nhost:h.example\n")));

    // Keys are sorted by byte value, so "A" comes before "a". Adding "b" twice keeps only the last
    // value, "z". A key with no value is written as "k e=", with its key left as given while
    // values are percent-encoded.
    signer->AddQuery(QStringLiteral("b"), QStringLiteral("a b"))
        ->AddQuery(QStringLiteral("A"), QStringLiteral("x/y"))
        ->AddQuery(QStringLiteral("a"), QStringLiteral("ç*~-._!'()"))
        ->AddQuery(QStringLiteral("k e"), QString())
        ->AddQuery(QStringLiteral("b"), QStringLiteral("z"))
        ->Apply();
    EXPECT_EQ(signer->CanonicalRequest().section(QLatin1Char('\n'), 2, 2),
              QStringLiteral("A=x%2Fy&a=%C3%A7%2A~-._%21%27%28%29&b=z&k e="));
}

TEST_F(KTClientAWS, ValueEncoding)
{
    // Only letters, digits and -._~ are left as they are. Every other character becomes the
    // upper-case hex of its UTF-8 bytes, so ç is %C3%A7 and a space is %20, not '+'.
    const struct
    {
        QString Value;
        const char *Encoded;
    } cases[] = {
        {QStringLiteral("a b"), "a%20b"},
        {QStringLiteral("x/y"), "x%2Fy"},
        {QStringLiteral("AZaz09-._~"), "AZaz09-._~"},
        {QStringLiteral("ç"), "%C3%A7"},
        {QStringLiteral("*<>#%\"{}|\\^[]`"), "%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60"},
        {QStringLiteral("=:/+()!$@&,'?;"), "%3D%3A%2F%2B%28%29%21%24%40%26%2C%27%3F%3B"},
        {QString(QChar(0x7F)) + QChar(0x1F), "%7F%1F"},
        {QString(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TKTClientCoreRequestAuthAWS::EncodeAWSValue(c.Value), QString::fromLatin1(c.Encoded)) << c.Encoded;
}

TEST_F(KTClientAWS, PayloadHash)
{
    const auto signer = NewSigner();
    signer->Host(QStringLiteral("h.example"))->Service(QStringLiteral("s"))->Apply();
    // The hash the canonical request ends with when no payload has been given.
    EXPECT_TRUE(signer->CanonicalRequest().endsWith(
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")));
    // The bytes are hashed as given; text as UTF-8.
    signer->Payload(QStringLiteral("ç"))->Apply();
    const QString utf8Hash = signer->CanonicalRequest().right(64);
    signer->Payload(QByteArray("\xC3\xA7"))->Apply();
    EXPECT_EQ(signer->CanonicalRequest().right(64), utf8Hash);
    QBuffer stream;
    stream.setData("\xC3\xA7");
    stream.open(QIODevice::ReadOnly);
    stream.seek(1);
    // A later payload replaces an earlier one. The stream is hashed over both of its bytes
    // although its position was 1, so it gives the same hash as the text.
    signer->Payload(QByteArray("other"))->Payload(&stream)->Apply();
    EXPECT_EQ(signer->CanonicalRequest().right(64), utf8Hash);
    // A null device leaves the hash of the payload given before it.
    signer->Payload(static_cast<QIODevice *>(nullptr))->Apply();
    EXPECT_EQ(signer->CanonicalRequest().right(64), utf8Hash);
}

TEST_F(KTClientAWS, HostAndServiceRules)
{
    const struct
    {
        const char *Address;
        const char *Service;
        const char *Path;
        const char *HostHeader;
    } cases[] = {
        {"https://bucket.us-east-1.s3.amazonaws.com/a/b?x=1", "s3", "/a/b", "bucket.us-east-1.s3.amazonaws.com"},
        {"example.amazonaws.com", "com", "/", "example.amazonaws.com"},
        {"http://Host.Example:8080/x", "", "/x", "host.example:8080"},
        {"https://h.example:443", "", "/", "h.example"},
        {"https://user@h.example.com/", "com/", "/", "h.example.com"},
    };
    for (const auto &c : cases) {
        const auto signer = NewSigner();
        signer->Host(QString::fromLatin1(c.Address))->Apply();
        EXPECT_EQ(signer->ServiceName(), QString::fromLatin1(c.Service)) << c.Address;
        EXPECT_EQ(signer->CanonicalRequest().section(QLatin1Char('\n'), 1, 1), QString::fromLatin1(c.Path)) << c.Address;
        EXPECT_EQ(signer->CanonicalRequest().section(QLatin1Char('\n'), 3, 3), QStringLiteral("host:") + QLatin1String(c.HostHeader))
            << c.Address;
    }
    // A service set beforehand stays.
    const auto signer = NewSigner();
    // With no region set and none found in the host, the region is us-east-1.
    signer->Service(QStringLiteral("execute-api"))->Host(QStringLiteral("https://a.b.c.d.e"));
    EXPECT_EQ(signer->ServiceName(), QStringLiteral("execute-api"));
    EXPECT_EQ(signer->RegionName(), QStringLiteral("us-east-1"));
    // An address with a scheme but no host raises EArgumentException somewhere in this chain.
    EXPECT_THROW(NewSigner()->Host(QStringLiteral("https:///x"))->Apply(), EArgumentException);
}

TEST_F(KTClientAWS, DatesAndAuthorizationLine)
{
    const auto signer = NewSigner();
    // No service is set, so the "svc" seen in the scope below comes from the host.
    signer->AccessKey(QStringLiteral("AK"))->Region(QStringLiteral("sa-east-1"))->Host(QStringLiteral("https://x.sa-east-1.svc.amazonaws.com"))->Apply();
    EXPECT_EQ(signer->AmzDate(), QStringLiteral("20240102T030405Z"));
    EXPECT_TRUE(signer->StringToSign().startsWith(
        QStringLiteral("AWS4-HMAC-SHA256\n20240102T030405Z\n20240102/sa-east-1/svc/aws4_request\n")));
    EXPECT_EQ(signer->Authorization(),
              QStringLiteral("AWS4-HMAC-SHA256 Credential=AK/20240102/sa-east-1/svc/aws4_request, "
                             "SignedHeaders=host;x-amz-date, Signature=")
                  + signer->Signature());
    // 64 hex characters, the length of a hex-encoded SHA-256 value.
    EXPECT_EQ(signer->Signature().size(), 64);
}

// The same local reading, 03:04:05 on 2024-01-02, is converted from each zone. Kolkata is
// UTC+5:30, so it signs as 21:34:05 on the day before. Adelaide in January is UTC+10:30, so it
// signs as 16:34:05 on the day before.
TEST_F(KTClientAWS, TheClockIsTurnedIntoUTC)
{
    const struct
    {
        const char *Zone;
        const char *AmzDate;
    } cases[] = {
        // Three hours behind UTC: three hours after the local clock.
        {"America/Sao_Paulo", "20240102T060405Z"},
        // Half-hour zones and the day before.
        {"Asia/Kolkata", "20240101T213405Z"},
        {"Australia/Adelaide", "20240101T163405Z"},
    };
    for (const auto &c : cases) {
        // Overrides the fixture's UTC zone for this one case only.
        const ScopedTimeZone zone(c.Zone);
        const auto signer = NewSigner();
        signer->Host(QStringLiteral("h.example"))->Apply();
        EXPECT_EQ(signer->AmzDate(), QString::fromLatin1(c.AmzDate)) << c.Zone;
    }
}

TEST_F(KTClientAWS, HeadersAreKeptButNotSigned)
{
    const auto signer = NewSigner();
    // Adding the same header twice keeps the second value.
    signer->AddHeader(QStringLiteral("x-extra"), QStringLiteral("1"))->AddHeader(QStringLiteral("x-extra"), QStringLiteral("2"));
    signer->Host(QStringLiteral("h.example"))->Apply();
    EXPECT_EQ(signer->Headers().value(QStringLiteral("x-extra")), QStringLiteral("2"));
    EXPECT_FALSE(signer->CanonicalRequest().contains(QStringLiteral("x-extra")));
}
} // namespace
