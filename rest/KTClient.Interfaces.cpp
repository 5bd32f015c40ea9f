/*
 * Supplies NewClientRequest, backed by TKTClientRestClient's own factory.
 */
#include "rest/KTClient.Interfaces.h"

#include "rest/KTClient.RestClient.h"

std::shared_ptr<IKTClientRequest> NewClientRequest()
{
    return TKTClientRestClient::New();
}
