#pragma once

#include "rest/KTJSON.Base.h"
#include "rest/KTJSON.Interfaces.h"

// The JSON writer. The instance over TKTObjectRef does the work for every class; the generic one
// is a typed front for a model class.
template <>
class TKTJSONDeserializer<TKTObjectRef> : public TKTJSONBase, public IKTJSONDeserializer<TKTObjectRef>
{
public:
    explicit TKTJSONDeserializer(bool AUseIgnore);
    static std::shared_ptr<IKTJSONDeserializer<TKTObjectRef>> New(bool AUseIgnore);

    QString ObjectToJsonString(const TKTObjectRef &AValue) override;
    QJsonObject ObjectToJsonObject(const TKTObjectRef &AValue) override;
    std::optional<QJsonObject> StringToJsonObject(const QString &AValue) override;
    QJsonArray ListToJSONArray(const QList<TKTObjectRef> &AValue) override;
    void DateTimeFormat(const QString &AValue) override { TKTJSONBase::DateTimeFormat(AValue); }

    // Removes, from the last member to the first, members holding an empty text or the number 0,
    // empty arrays, and objects that are empty once the same rule has run inside them. Objects
    // inside arrays are cleaned but stay.
    static void DropEmptyValues(QJsonObject &AObject);
    // A JSON text with every character below U+0020, the quote and the backslash escaped.
    static QString QuoteJSON(const QString &AText);

private:
    bool FUseIgnore;
};

template <class T>
class TKTJSONDeserializer : public IKTJSONDeserializer<T>
{
public:
    explicit TKTJSONDeserializer(bool AUseIgnore)
        : FWriter(AUseIgnore)
    {
    }
    static std::shared_ptr<IKTJSONDeserializer<T>> New(bool AUseIgnore)
    {
        return std::make_shared<TKTJSONDeserializer<T>>(AUseIgnore);
    }

    QString ObjectToJsonString(const T &AValue) override { return FWriter.ObjectToJsonString(Ref(AValue)); }
    QJsonObject ObjectToJsonObject(const T &AValue) override { return FWriter.ObjectToJsonObject(Ref(AValue)); }
    std::optional<QJsonObject> StringToJsonObject(const QString &AValue) override
    {
        return FWriter.StringToJsonObject(AValue);
    }
    QJsonArray ListToJSONArray(const QList<T> &AValue) override
    {
        QJsonArray result;
        for (const T &item : AValue)
            result.append(FWriter.ObjectToJsonObject(Ref(item)));
        return result;
    }
    void DateTimeFormat(const QString &AValue) override { FWriter.DateTimeFormat(AValue); }

private:
    static TKTObjectRef Ref(const T &AValue)
    {
        return TKTObjectRef(const_cast<T *>(&AValue), &T::staticMetaObject);
    }

    TKTJSONDeserializer<TKTObjectRef> FWriter;
};
