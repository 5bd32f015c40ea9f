/*
 * Produces an AWS Signature Version 4 Authorization value for one request. Each setter stores one
 * part of the request and returns the same object for chaining. Apply then derives, in order, the
 * canonical request, the string to sign, the signing key and the signature, and keeps each for
 * reading back. Apply must follow the setting of host, verb, keys, region, service and payload,
 * and must run again after any of them changes, because nothing is recomputed on its own.
 */
#include "rest/KTClient.Core.Request.Auth.AWS.h"

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "rest/KTClient.Core.Helpers.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QLocale>
#include <QMessageAuthenticationCode>

namespace
{
const QString kAlgorithm = QStringLiteral("AWS4-HMAC-SHA256");

QByteArray HmacSha256(const QByteArray &AKey, const QByteArray &AData)
{
    // QMessageAuthenticationCode::hash takes the message first and the key second, hence the
    // swapped order.
    return QMessageAuthenticationCode::hash(AData, AKey, QCryptographicHash::Sha256);
}

QString Sha256Hex(const QByteArray &AData)
{
    // toHex writes lower-case hex, the form the canonical request and signature use.
    return QString::fromLatin1(QCryptographicHash::hash(AData, QCryptographicHash::Sha256).toHex());
}

// Host (with its port when one is written) and path of an address; the scheme defaults to https.
void SplitAddress(const QString &AAddress, QString &AHost, QString &APath)
{
    QString address = AAddress;
    if (!address.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("https://"));
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < address.size() && address[authorityEnd] != QLatin1Char('/')
           && address[authorityEnd] != QLatin1Char('?') && address[authorityEnd] != QLatin1Char('#'))
        ++authorityEnd;
    QString authority = address.mid(authorityStart, authorityEnd - authorityStart);
    // Drops any "user:password@" part. Without an "@", lastIndexOf gives -1 and the whole
    // authority stays.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    const QString scheme = address.left(schemeEnd).toLower();
    // The Host header carries the port only when it is not the scheme's own.
    if ((scheme == QLatin1String("https") && authority.endsWith(QLatin1String(":443")))
        || (scheme == QLatin1String("http") && authority.endsWith(QLatin1String(":80"))))
        authority.chop(authority.size() - authority.lastIndexOf(QLatin1Char(':')));
    // An empty authority, or one that is only a port, has no host.
    if (authority.isEmpty() || authority.startsWith(QLatin1Char(':')))
        throw EArgumentException(Format(QStringLiteral("Invalid URL: '%s'"), AAddress));
    AHost = authority.toLower();

    // The path runs up to any query or fragment. An empty path becomes "/".
    qsizetype pathEnd = authorityEnd;
    while (pathEnd < address.size() && address[pathEnd] != QLatin1Char('?') && address[pathEnd] != QLatin1Char('#'))
        ++pathEnd;
    APath = address.mid(authorityEnd, pathEnd - authorityEnd);
    if (APath.isEmpty())
        APath = QStringLiteral("/");
}
} // namespace

TKTClientCoreRequestAuthAWS::TKTClientCoreRequestAuthAWS(std::weak_ptr<IKTClientRequest> AParent)
    : FParent(std::move(AParent))
{
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::New(std::weak_ptr<IKTClientRequest> AParent)
{
    return std::make_shared<TKTClientCoreRequestAuthAWS>(std::move(AParent));
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::AccessKey(const QString &AValue)
{
    FAccessKey = AValue;
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::SecretKey(const QString &AValue)
{
    FSecretKey = AValue;
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::Region(const QString &AValue)
{
    FRegion = AValue;
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::Service(const QString &AValue)
{
    FService = AValue;
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::HTTPVerb(const QString &AValue)
{
    // Stores the verb upper-cased, so "get" becomes "GET".
    FHTTPVerb = QLocale().toUpper(AValue);
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::Host(const QString &AValue)
{
    FHost = AValue;
    // An endpoint such as "https://name.region.service.amazonaws.com" names its service.
    if (FService.isEmpty()) {
        const QStringList parts = AValue.split(QLatin1Char('.'));
        if (parts.size() > 2)
            FService = parts[2];
    }
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::AddHeader(const QString &AKey, const QString &AValue)
{
    FHeaders.insert(AKey, AValue);
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::AddQuery(const QString &AKey, const QString &AValue)
{
    // QMap keeps keys sorted, which gives the canonical query its key order. Adding a key again
    // replaces its value.
    FQueries.insert(AKey, AValue);
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::Payload(const QString &AValue)
{
    FPayload = AValue.toUtf8();
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::Payload(const QByteArray &AValue)
{
    FPayload = AValue;
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::Payload(QIODevice *AValue)
{
    // A null device leaves the earlier payload in place.
    if (AValue)
        FPayload = ReadWholeStream(AValue);
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuthAWS::Apply()
{
    FSignedHeader.clear();
    // The local clock read as local time, then moved to UTC by the zone's offset at that
    // moment, so half-hour zones and daylight-saving changes come out right.
    const QDateTime utc = ToLocalQDateTime(Now()).toUTC();
    FAmzDate = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    FDateStamp = utc.toString(QStringLiteral("yyyyMMdd"));

    QString host, path;
    SplitAddress(FHost, host, path);

    QStringList query;
    // Only values are percent-encoded; keys go in as given. No query gives an empty line in the
    // canonical request.
    for (auto it = FQueries.cbegin(); it != FQueries.cend(); ++it)
        query.append(it.key() + QLatin1Char('=') + EncodeAWSValue(it.value()));

    FSignedHeader = QStringLiteral("host;x-amz-date");
    // Each canonical header ends in a newline, then a blank line and the signed-header list
    // follow. The payload's hash closes the canonical request.
    const QString headers = Format(QStringLiteral("host:%s\nx-amz-date:%s\n\n%s"), host, FAmzDate, FSignedHeader);
    FCanonicalRequest = QStringList{FHTTPVerb, path, query.join(QLatin1Char('&')), headers, Sha256Hex(FPayload)}
                            .join(QLatin1Char('\n'));

    const QString scope = Format(QStringLiteral("%s/%s/%s/aws4_request"), FDateStamp, FRegion, FService);
    FStringToSign = Format(QStringLiteral("%s\n%s\n%s\n%s"), kAlgorithm, FAmzDate, scope,
                           Sha256Hex(FCanonicalRequest.toUtf8()));

    // The signing key is a chain of HMACs over date, region, service and "aws4_request", each
    // keyed by the previous result. The chain starts from "AWS4" plus the secret.
    QByteArray key = HmacSha256((QStringLiteral("AWS4") + FSecretKey).toUtf8(), FDateStamp.toUtf8());
    key = HmacSha256(key, FRegion.toUtf8());
    key = HmacSha256(key, FService.toUtf8());
    key = HmacSha256(key, QByteArrayLiteral("aws4_request"));
    FSignature = QString::fromLatin1(HmacSha256(key, FStringToSign.toUtf8()).toHex());

    // The credential is the access key followed by the same scope that was signed.
    FAuthorization = Format(QStringLiteral("%s Credential=%s/%s, SignedHeaders=%s, Signature=%s"), kAlgorithm,
                            FAccessKey, scope, FSignedHeader, FSignature);
    return shared_from_this();
}

QString TKTClientCoreRequestAuthAWS::EncodeAWSValue(const QString &AValue)
{
    static const QByteArray unreserved = QByteArrayLiteral("-._~");
    QString result;
    // Each UTF-8 byte is tested on its own, so "é" gives two escapes, "%C3%A9".
    for (const char c : AValue.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z')
                           || (byte >= 'a' && byte <= 'z') || unreserved.contains(c);
        if (plain)
            result += QLatin1Char(c);
        else
            result += QLatin1Char('%') + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return result;
}
