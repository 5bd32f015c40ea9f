#pragma once

#include "rest/KTJSON.RTTI.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// In this mapper the deserializer WRITES JSON (object to JSON) and the serializer READS it
// (JSON to object). T is a Q_GADGET model; TKTObjectRef stands for "any object".

template <class T>
class IKTJSONDeserializer
{
public:
    virtual ~IKTJSONDeserializer() = default;
    // Every property, nothing dropped.
    virtual QString ObjectToJsonString(const T &AValue) = 0;
    // Empty values dropped when the configuration says so.
    virtual QJsonObject ObjectToJsonObject(const T &AValue) = 0;
    // CR and LF deleted, the rest parsed; empty values dropped as above. None when the text is not
    // JSON; EInvalidCast when it is JSON but not an object.
    virtual std::optional<QJsonObject> StringToJsonObject(const QString &AValue) = 0;
    virtual QJsonArray ListToJSONArray(const QList<T> &AValue) = 0;
    virtual void DateTimeFormat(const QString &AValue) = 0;
};

template <class T>
class IKTJSONSerializer
{
public:
    virtual ~IKTJSONSerializer() = default;
    virtual void JsonObjectToObject(T &AObject, const QJsonObject &AJsonObject) = 0;
    virtual T JsonObjectToObject(const QJsonObject &AJsonObject) = 0;
    // None when the text is not JSON; EInvalidCast when it is JSON of the wrong kind.
    virtual std::optional<T> JsonStringToObject(const QString &AJsonString) = 0;
    virtual QList<T> JsonArrayToList(const QJsonArray &AValue) = 0;
    virtual std::optional<QList<T>> JsonStringToList(const QString &AValue) = 0;
};

// The reader over "any object" can only fill objects that exist: it has no class to make new ones.
template <>
class IKTJSONSerializer<TKTObjectRef>
{
public:
    virtual ~IKTJSONSerializer() = default;
    virtual void JsonObjectToObject(TKTObjectRef AObject, const QJsonObject &AJsonObject) = 0;
};

template <class T>
class TKTJSONDeserializer;
template <class T>
class TKTJSONSerializer;

// The factory of readers and writers.
class TKTJSONDefault
{
public:
    TKTJSONDefault() = delete;

    static std::shared_ptr<IKTJSONSerializer<TKTObjectRef>> Serializer(bool AUseIgnore = true);
    static std::shared_ptr<IKTJSONDeserializer<TKTObjectRef>> Deserializer(bool AUseIgnore = true);

    template <class T>
    static std::shared_ptr<IKTJSONSerializer<T>> Serializer(bool AUseIgnore = true)
    {
        return TKTJSONSerializer<T>::New(AUseIgnore);
    }
    template <class T>
    static std::shared_ptr<IKTJSONDeserializer<T>> Deserializer(bool AUseIgnore = true)
    {
        return TKTJSONDeserializer<T>::New(AUseIgnore);
    }
};

#include "rest/KTJSON.Deserializer.h"
#include "rest/KTJSON.Serializer.h"
