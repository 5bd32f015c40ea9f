#pragma once

#include "rest/KTJSON.Helper.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QMetaType>
#include <QString>
#include <initializer_list>

// Small helpers shared by the model tests.
namespace CarvontelModelTest
{
inline QJsonObject Parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

inline QJsonObject Parse(const char *text)
{
    return Parse(QString::fromUtf8(text));
}

// The type the mapper sees for a property; invalid when there is no such property.
inline QMetaType PropertyType(const QMetaObject &meta, const char *name)
{
    const int index = meta.indexOfProperty(name);
    return index < 0 ? QMetaType() : meta.property(index).metaType();
}

// One property whose type decides how it travels (money, moment, float, integer, enumeration).
struct TypedProperty
{
    const QMetaObject *meta;
    const char *name;
    QMetaType type;
};

inline void ExpectPropertyTypes(std::initializer_list<TypedProperty> properties)
{
    for (const TypedProperty &p : properties)
        EXPECT_EQ(PropertyType(*p.meta, p.name), p.type) << p.meta->className() << "::" << p.name;
}

// The object written as JSON text and read back into a new one, the way it crosses the wire.
template <class T>
T RoundTrip(const T &value)
{
    T result;
    FromJSONString(result, ToJSONString(value));
    return result;
}
} // namespace CarvontelModelTest
