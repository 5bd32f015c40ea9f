/*
 * Turns the request's authorization settings into what the current send's transfer carries. New
 * links it to its request only weakly, so it never keeps that request alive.
 */
#include "rest/KTClient.RestClient.Auth.h"

#include "rest/KTClient.RestClient.Transfer.h"

std::shared_ptr<IKTClientAuth> TKTClientRestClientAuth::New(std::weak_ptr<IKTClientRequest> AParent)
{
    return std::make_shared<TKTClientRestClientAuth>(std::move(AParent));
}

void TKTClientRestClientAuth::ApplyAuth()
{
    // If the request is gone, or it has no transfer because it has not sent yet, there is nothing
    // to write to, so nothing happens.
    const std::shared_ptr<IKTClientRequest> parent = FParent.lock();
    TKTClientRestClientTransfer *transfer = parent ? parent->Component() : nullptr;
    if (!transfer)
        return;
    switch (FAuthType) {
    case TKTAuthType::atBasic:
        transfer->AuthorizationHeader = "Basic " + (FUsername + QLatin1Char(':') + FPassword).toUtf8().toBase64();
        break;
    case TKTAuthType::atBearer:
        transfer->AuthorizationHeader = "Bearer " + FToken.toUtf8();
        break;
    case TKTAuthType::atAWSv4:
        // The AWS signer only computes here; Prepare then copies its date and signature into the
        // transfer's headers.
        AWSv4()->Apply();
        break;
    case TKTAuthType::atNone:
        break;
    }
}
