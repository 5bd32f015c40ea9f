/*
 * Percent-encodes one value through QUrl::toPercentEncoding with no extra exclusions.
 */
#include "platform/UrlEncode.h"

#include <QUrl>

QString UrlEncodeSegment(const QString &AValue)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue));
}
