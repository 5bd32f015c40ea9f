#pragma once

#include "rest/KTClient.Interfaces.h"

#include <QMap>

// Signs a request with AWS Signature Version 4 ("AWS4-HMAC-SHA256"), the headers host and
// x-amz-date signed. The time is the platform clock (Now(), replaceable in tests) turned into
// UTC with the local zone's offset at that moment.
class TKTClientCoreRequestAuthAWS : public IKTClientAuthAWSv4,
                                    public std::enable_shared_from_this<TKTClientCoreRequestAuthAWS>
{
public:
    explicit TKTClientCoreRequestAuthAWS(std::weak_ptr<IKTClientRequest> AParent);
    static std::shared_ptr<IKTClientAuthAWSv4> New(std::weak_ptr<IKTClientRequest> AParent);

    std::shared_ptr<IKTClientAuthAWSv4> AccessKey(const QString &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> SecretKey(const QString &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> Region(const QString &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> Service(const QString &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> HTTPVerb(const QString &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> Host(const QString &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> AddHeader(const QString &AKey, const QString &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> AddQuery(const QString &AKey, const QString &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> Payload(const QString &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> Payload(const QByteArray &AValue) override;
    std::shared_ptr<IKTClientAuthAWSv4> Payload(QIODevice *AValue) override;
    QString AmzDate() override { return FAmzDate; }
    QString Authorization() override { return FAuthorization; }
    // Raises EArgumentException for an address without a host.
    std::shared_ptr<IKTClientAuthAWSv4> Apply() override;
    std::shared_ptr<IKTClientRequest> End() override { return FParent.lock(); }

    // The intermediate texts of the last Apply.
    const QString &CanonicalRequest() const { return FCanonicalRequest; }
    const QString &StringToSign() const { return FStringToSign; }
    const QString &Signature() const { return FSignature; }
    const QString &ServiceName() const { return FService; }
    const QString &RegionName() const { return FRegion; }
    const QMap<QString, QString> &Headers() const { return FHeaders; }
    const QMap<QString, QString> &Queries() const { return FQueries; }

    // A query value as the canonical request writes it: the UTF-8 bytes, every byte other than
    // a letter, a digit, "-", ".", "_" or "~" as "%" and two upper-case hex digits.
    static QString EncodeAWSValue(const QString &AValue);

private:
    std::weak_ptr<IKTClientRequest> FParent;
    QMap<QString, QString> FHeaders;
    QMap<QString, QString> FQueries; // QString's ordering is ordinal: "A" < "a" < "b"
    QString FHost;
    QString FAmzDate;
    QString FAuthorization;
    QString FDateStamp;
    QString FSignedHeader;
    QByteArray FPayload;
    QString FHTTPVerb;
    QString FAccessKey;
    QString FSecretKey;
    QString FRegion = QStringLiteral("us-east-1");
    QString FService;
    QString FCanonicalRequest;
    QString FStringToSign;
    QString FSignature;
};
