/*
 * Keeps lists of request parameters keyed without regard to case. The typed AddOrSet overloads
 * turn their value into text and pass it to the string overload. That overload asks GetParam for
 * an existing entry and either overwrites it or appends a new one. GetParam walks the list from
 * the front, comparing keys through SameKey, so each lookup is linear in the list's length.
 */
#include "rest/KTClient.Core.Request.Param.h"

#include "platform/Format.h"
#include "rest/KTClient.Core.Helpers.h"

#include <QLocale>

namespace
{
// Compares after lowercasing both keys with the default locale, so "Content-Type" and
// "content-type" match.
bool SameKey(const QString &a, const QString &b)
{
    const QLocale locale;
    return locale.toLower(a) == locale.toLower(b);
}
} // namespace

void TKTClientCoreRequestParam::AddOrSet(QList<TKTClientCoreRequestParam> &AList, const QString &AKey,
                                         const QString &AValue, bool AEncoding)
{
    // Overwriting through the pointer keeps the entry at its old position, so list order stays as
    // first added.
    if (TKTClientCoreRequestParam *param = GetParam(AList, AKey)) {
        *param = TKTClientCoreRequestParam(AKey, AValue, AEncoding);
        return;
    }
    AList.append(TKTClientCoreRequestParam(AKey, AValue, AEncoding));
}

void TKTClientCoreRequestParam::AddOrSet(QList<TKTClientCoreRequestParam> &AList, const QString &AKey,
                                         int AValue, bool AEncoding)
{
    AddOrSet(AList, AKey, QString::number(AValue), AEncoding);
}

void TKTClientCoreRequestParam::AddOrSet(QList<TKTClientCoreRequestParam> &AList, const QString &AKey,
                                         double AValue, bool AEncoding)
{
    AddOrSet(AList, AKey, FloatToStr(AValue), AEncoding);
}

void TKTClientCoreRequestParam::AddOrSet(QList<TKTClientCoreRequestParam> &AList, const QString &AKey,
                                         TDateTime AValue, bool AEncoding)
{
    AddOrSet(AList, AKey, DateTimeToIso(AValue), AEncoding);
}

TKTClientCoreRequestParam *TKTClientCoreRequestParam::GetParam(QList<TKTClientCoreRequestParam> &AList,
                                                               const QString &AKey)
{
    for (auto &param : AList)
        if (SameKey(param.FKey, AKey))
            return &param;
    return nullptr;
}

const TKTClientCoreRequestParam *
TKTClientCoreRequestParam::GetParam(const QList<TKTClientCoreRequestParam> &AList, const QString &AKey)
{
    for (const auto &param : AList)
        if (SameKey(param.FKey, AKey))
            return &param;
    return nullptr;
}
