#pragma once

#include <QString>

// The verbs a request can use.
enum class TKTMethodType
{
    kmtGET,
    kmtPOST,
    kmtPUT,
    kmtDELETE,
    kmtPATCH
};

// The body types the request knows by name.
enum class TKTContentType
{
    ctApplicationJSON,
    ctApplicationXML,
    ctApplicationFormUrlEncoded
};

// "GET", "POST", ...; a value outside the enumeration reads as "GET".
QString MethodTypeToString(TKTMethodType value);
// "application/json", "application/xml", "application/x-www-form-urlencoded".
QString ContentTypeToString(TKTContentType value);
