#pragma once

#include "platform/Exceptions.h"
#include "rest/KTJSON.Base.h"
#include "rest/KTJSON.Interfaces.h"
#include "rest/KTJSON.Values.h"

// The JSON reader. The instance over TKTObjectRef fills any object; the generic one also makes
// new objects of its model class (its default constructor sets the model's defaults).
template <>
class TKTJSONSerializer<TKTObjectRef> : public TKTJSONBase, public IKTJSONSerializer<TKTObjectRef>
{
public:
    explicit TKTJSONSerializer(bool AUseIgnore);
    static std::shared_ptr<IKTJSONSerializer<TKTObjectRef>> New(bool AUseIgnore);

    // Fills the properties that have a member of the same JSON name (case matters). Members that
    // are missing or null leave their property alone. A failure names the property:
    // "Error on read property %s from json: %s", once per nesting level.
    void JsonObjectToObject(TKTObjectRef AObject, const QJsonObject &AJsonObject) override;

private:
    bool FUseIgnore;
};

template <class T>
class TKTJSONSerializer : public IKTJSONSerializer<T>
{
public:
    explicit TKTJSONSerializer(bool AUseIgnore)
        : FReader(AUseIgnore)
    {
    }
    static std::shared_ptr<IKTJSONSerializer<T>> New(bool AUseIgnore)
    {
        return std::make_shared<TKTJSONSerializer<T>>(AUseIgnore);
    }

    void JsonObjectToObject(T &AObject, const QJsonObject &AJsonObject) override
    {
        FReader.JsonObjectToObject(TKTObjectRef::Of(AObject), AJsonObject);
    }
    T JsonObjectToObject(const QJsonObject &AJsonObject) override
    {
        T result{};
        JsonObjectToObject(result, AJsonObject);
        return result;
    }
    std::optional<T> JsonStringToObject(const QString &AJsonString) override
    {
        const std::optional<QJsonValue> parsed = ParseJsonValue(AJsonString);
        if (!parsed)
            return std::nullopt;
        if (!parsed->isObject())
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        return JsonObjectToObject(parsed->toObject());
    }
    QList<T> JsonArrayToList(const QJsonArray &AValue) override
    {
        QList<T> result;
        result.reserve(AValue.size());
        for (const QJsonValue &element : AValue) {
            T item{};
            if (element.isObject())
                JsonObjectToObject(item, element.toObject());
            result.append(std::move(item));
        }
        return result;
    }
    std::optional<QList<T>> JsonStringToList(const QString &AValue) override
    {
        const std::optional<QJsonValue> parsed = ParseJsonValue(AValue);
        if (!parsed)
            return std::nullopt;
        if (!parsed->isArray())
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        return JsonArrayToList(parsed->toArray());
    }

private:
    TKTJSONSerializer<TKTObjectRef> FReader;
};
