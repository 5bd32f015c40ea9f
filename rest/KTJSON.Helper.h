#pragma once

#include "rest/KTJSON.Interfaces.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The operations every mapped object offers: to and from JSON objects, JSON text and JSON files.
// Each call makes its own reader or writer, always applying the ignore rules.
class TKTObjectHelper
{
public:
    TKTObjectHelper() = delete;

    // A JSON object with empty values dropped.
    static QJsonObject ToJSONObject(TKTObjectRef ASelf);
    // Every property; with AFormat the text goes through TKTJSONObjectHelper::Format (so empty
    // values are dropped and line breaks inside texts removed).
    static QString ToJSONString(TKTObjectRef ASelf, bool AFormat = false);
    // ToJSONObject, indented by 4, written as CR LF lines in Windows-1252.
    static void SaveToJSONFile(TKTObjectRef ASelf, const QString &AFileName);
    // Nothing happens for none.
    static void FromJSONObject(TKTObjectRef ASelf, const QJsonObject *AValue);
    // CR and LF deleted, empty values dropped, then read: members holding "", 0, [] or an empty
    // object never change the object. Text that is not JSON does nothing; JSON that is not an
    // object raises EInvalidCast.
    static void FromJSONString(TKTObjectRef ASelf, const QString &AValue);
};

template <class T>
QJsonObject ToJSONObject(const T &ASelf)
{
    return TKTObjectHelper::ToJSONObject(TKTObjectRef(const_cast<T *>(&ASelf), &T::staticMetaObject));
}
template <class T>
QString ToJSONString(const T &ASelf, bool AFormat = false)
{
    return TKTObjectHelper::ToJSONString(TKTObjectRef(const_cast<T *>(&ASelf), &T::staticMetaObject), AFormat);
}
template <class T>
void SaveToJSONFile(const T &ASelf, const QString &AFileName)
{
    TKTObjectHelper::SaveToJSONFile(TKTObjectRef(const_cast<T *>(&ASelf), &T::staticMetaObject), AFileName);
}
template <class T>
void FromJSONObject(T &ASelf, const QJsonObject *AValue)
{
    TKTObjectHelper::FromJSONObject(TKTObjectRef::Of(ASelf), AValue);
}
template <class T>
void FromJSONObject(T &ASelf, const QJsonObject &AValue)
{
    TKTObjectHelper::FromJSONObject(TKTObjectRef::Of(ASelf), &AValue);
}
template <class T>
void FromJSONString(T &ASelf, const QString &AValue)
{
    TKTObjectHelper::FromJSONString(TKTObjectRef::Of(ASelf), AValue);
}

// Operations on JSON objects.
class TKTJSONObjectHelper
{
public:
    TKTJSONObjectHelper() = delete;

    // The text read through the writer's StringToJsonObject and indented by 4; "" when it is not
    // JSON; EInvalidCast when it is JSON but not an object.
    static QString Format(const QString &AJsonString);
    static QJsonObject SetJSONObject(TKTObjectRef AObject);
    static std::optional<QJsonObject> FromString(const QString &AText);
    static QString ObjectToString(TKTObjectRef AObject);
    static void SaveToFile(const QJsonObject &ASelf, const QString &AFileName);
    static void ToObject(const QJsonObject &ASelf, TKTObjectRef AObject, bool AUseIgnore = true);
    // The text of member AName (exact name); ADefault when there is no such member.
    static QString ValueAsString(const QJsonObject &ASelf, const QString &AName, const QString &ADefault);
};

// Conversions of a JSON value, or of the value at a path inside it ("a.b[0]"; empty: the value
// itself). A value that does not convert raises EJSONException
// "Conversion from %0:s to %1:s is not supported".
class TKTJSONValueHelper
{
public:
    TKTJSONValueHelper() = delete;

    static QString ValueAsString(const QJsonValue &ASelf, const QString &APath = QString());
    static double ValueAsFloat(const QJsonValue &ASelf, const QString &APath = QString());
    static int ValueAsInteger(const QJsonValue &ASelf, const QString &APath = QString());
    static qint64 ValueAsInt64(const QJsonValue &ASelf, const QString &APath = QString());
};
