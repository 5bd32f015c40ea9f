#pragma once

#include "platform/DateTime.h"

#include <QList>
#include <QString>

// One header, path segment, query parameter or form field of a request. When FEncoding is set
// the value is encoded before it goes out; when clear it goes out as it is.
struct TKTClientCoreRequestParam
{
    QString FKey;
    QString FValue;
    bool FEncoding = false;

    TKTClientCoreRequestParam() = default;
    TKTClientCoreRequestParam(const QString &AKey, const QString &AValue, bool AEncoding)
        : FKey(AKey)
        , FValue(AValue)
        , FEncoding(AEncoding)
    {
    }
    friend bool operator==(const TKTClientCoreRequestParam &, const TKTClientCoreRequestParam &) = default;

    // Sets the parameter keyed AKey (without regard to case) in place, taking the new key's
    // spelling, value and flag; appends a new one when there is none. A list so never holds two
    // keys that differ only in case.
    static void AddOrSet(QList<TKTClientCoreRequestParam> &AList, const QString &AKey,
                         const QString &AValue, bool AEncoding);
    // Decimal text.
    static void AddOrSet(QList<TKTClientCoreRequestParam> &AList, const QString &AKey, int AValue,
                         bool AEncoding);
    // General float text with the user's locale (its decimal separator), up to 15 digits.
    static void AddOrSet(QList<TKTClientCoreRequestParam> &AList, const QString &AKey,
                         double AValue, bool AEncoding);
    // ISO text; "" for 0.
    static void AddOrSet(QList<TKTClientCoreRequestParam> &AList, const QString &AKey,
                         TDateTime AValue, bool AEncoding);

    // The parameter keyed AKey without regard to case, or null.
    static TKTClientCoreRequestParam *GetParam(QList<TKTClientCoreRequestParam> &AList, const QString &AKey);
    static const TKTClientCoreRequestParam *GetParam(const QList<TKTClientCoreRequestParam> &AList,
                                                     const QString &AKey);
};

using TKTClientCoreRequestParams = QList<TKTClientCoreRequestParam>;
