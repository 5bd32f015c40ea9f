/*
 * Holds one request's authorization. This one object serves as the Basic and Bearer interfaces,
 * and each credential setter switches the kind in force. AWSv4 hands out a separate signer object.
 */
#include "rest/KTClient.Core.Request.Auth.h"

#include "rest/KTClient.Core.Request.Auth.AWS.h"

TKTClientCoreRequestAuth::TKTClientCoreRequestAuth(std::weak_ptr<IKTClientRequest> AParent)
    : FParent(std::move(AParent))
{
}

TKTClientCoreRequestAuth::~TKTClientCoreRequestAuth() = default;

std::shared_ptr<IKTClientAuth> TKTClientCoreRequestAuth::New(std::weak_ptr<IKTClientRequest> AParent)
{
    return std::make_shared<TKTClientCoreRequestAuth>(std::move(AParent));
}

std::shared_ptr<IKTClientAuthBasic> TKTClientCoreRequestAuth::Basic()
{
    // Selecting Basic does not change the kind in force; only Username or Password does.
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthBearer> TKTClientCoreRequestAuth::Bearer()
{
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthAWSv4> TKTClientCoreRequestAuth::AWSv4()
{
    // The signer is created once and reused, so settings made on it survive later AWSv4 calls.
    // Each call still makes AWSv4 the kind in force.
    if (!FAWSv4)
        FAWSv4 = TKTClientCoreRequestAuthAWS::New(FParent);
    FAuthType = TKTAuthType::atAWSv4;
    return FAWSv4;
}

std::shared_ptr<IKTClientAuthBasic> TKTClientCoreRequestAuth::Username(const QString &AValue)
{
    FUsername = AValue;
    FAuthType = TKTAuthType::atBasic;
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthBasic> TKTClientCoreRequestAuth::Password(const QString &AValue)
{
    FPassword = AValue;
    FAuthType = TKTAuthType::atBasic;
    return shared_from_this();
}

std::shared_ptr<IKTClientAuthBearer> TKTClientCoreRequestAuth::Token(const QString &AValue)
{
    FToken = AValue;
    FAuthType = TKTAuthType::atBearer;
    return shared_from_this();
}
