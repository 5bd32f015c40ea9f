/*
 * Builds an HTTP error's message from its status code, status text and content.
 */
#include "rest/KTClient.Core.Exceptions.h"

#include "platform/Format.h"

#include <QJsonDocument>

EKTRestException::EKTRestException(int AStatusCode, const QString &AStatusText,
                                   const QString &AContent, const std::optional<QJsonObject> &AJSON)
    : FStatusCode(AStatusCode)
    , FStatusText(AStatusText)
    , FContent(AContent)
    , FJSON(AJSON)
{
    // A given object overrides AContent, so Content and the message both show that object's
    // compact text.
    if (FJSON)
        FContent = QString::fromUtf8(QJsonDocument(*FJSON).toJson(QJsonDocument::Compact));
    SetMessage(Format(QStringLiteral("%s %s: %s"), QString::number(FStatusCode), FStatusText, FContent));
}
