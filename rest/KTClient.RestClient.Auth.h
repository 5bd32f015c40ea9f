#pragma once

#include "rest/KTClient.Core.Request.Auth.h"

// The authorization as the libcurl transport applies it at each send.
class TKTClientRestClientAuth : public TKTClientCoreRequestAuth
{
public:
    using TKTClientCoreRequestAuth::TKTClientCoreRequestAuth;
    static std::shared_ptr<IKTClientAuth> New(std::weak_ptr<IKTClientRequest> AParent);

    // Puts the authorization in force on the transfer of the current send (the request's
    // Component): "Basic <base64 of user:password>", "Bearer <token>", or for AWS the signature
    // computed by the signer (whose headers the send adds itself). Nothing for atNone.
    void ApplyAuth();
};
