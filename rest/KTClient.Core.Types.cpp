/*
 * Turns the method and content-type enumerations into the text sent with a request.
 */
#include "rest/KTClient.Core.Types.h"

QString MethodTypeToString(TKTMethodType value)
{
    switch (value) {
    case TKTMethodType::kmtPOST:
        return QStringLiteral("POST");
    case TKTMethodType::kmtPUT:
        return QStringLiteral("PUT");
    case TKTMethodType::kmtDELETE:
        return QStringLiteral("DELETE");
    case TKTMethodType::kmtPATCH:
        return QStringLiteral("PATCH");
    case TKTMethodType::kmtGET:
        // GET and any value outside the enumeration fall through to the final return.
        break;
    }
    return QStringLiteral("GET");
}

QString ContentTypeToString(TKTContentType value)
{
    switch (value) {
    case TKTContentType::ctApplicationXML:
        return QStringLiteral("application/xml");
    case TKTContentType::ctApplicationFormUrlEncoded:
        return QStringLiteral("application/x-www-form-urlencoded");
    case TKTContentType::ctApplicationJSON:
        // JSON likewise falls through, so it is the default text.
        break;
    }
    return QStringLiteral("application/json");
}
