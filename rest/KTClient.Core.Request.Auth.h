#pragma once

#include "rest/KTClient.Interfaces.h"

// The authorization of one request: which kind is in force and its credentials. The last
// credential set decides the kind; credentials of the other kinds stay stored but unused.
class TKTClientCoreRequestAuth : public IKTClientAuth,
                                 public IKTClientAuthBasic,
                                 public IKTClientAuthBearer,
                                 public std::enable_shared_from_this<TKTClientCoreRequestAuth>
{
public:
    explicit TKTClientCoreRequestAuth(std::weak_ptr<IKTClientRequest> AParent);
    ~TKTClientCoreRequestAuth() override;
    static std::shared_ptr<IKTClientAuth> New(std::weak_ptr<IKTClientRequest> AParent);

    // IKTClientAuth
    std::shared_ptr<IKTClientAuthBasic> Basic() override;
    std::shared_ptr<IKTClientAuthBearer> Bearer() override;
    std::shared_ptr<IKTClientAuthAWSv4> AWSv4() override;
    TKTAuthType AuthType() override { return FAuthType; }
    std::shared_ptr<IKTClientRequest> End() override { return FParent.lock(); }

    // IKTClientAuthBasic
    std::shared_ptr<IKTClientAuthBasic> Username(const QString &AValue) override;
    std::shared_ptr<IKTClientAuthBasic> Password(const QString &AValue) override;

    // IKTClientAuthBearer
    std::shared_ptr<IKTClientAuthBearer> Token(const QString &AValue) override;

    const QString &UsernameValue() const { return FUsername; }
    const QString &PasswordValue() const { return FPassword; }
    const QString &TokenValue() const { return FToken; }

protected:
    std::weak_ptr<IKTClientRequest> FParent;
    TKTAuthType FAuthType = TKTAuthType::atNone;
    QString FUsername;
    QString FPassword;
    QString FToken;
    std::shared_ptr<IKTClientAuthAWSv4> FAWSv4;
};
