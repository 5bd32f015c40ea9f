#pragma once
// Small helpers shared by the model tests: property lists and types, JSON parsing, readable dates
// and round trips through the mapper.

#include "platform/DateTime.h"
#include "rest/KTJSON.Helper.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace ModelTest
{
// The class's own properties in declaration order: they are the JSON members, in that order.
inline QStringList OwnProperties(const QMetaObject &meta)
{
    QStringList names;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << QString::fromLatin1(meta.property(i).name());
    return names;
}

inline QMetaProperty Property(const QMetaObject &meta, const char *name)
{
    return meta.property(meta.indexOfProperty(name));
}

inline QMetaType TypeOf(const QMetaObject &meta, const char *name)
{
    return Property(meta, name).metaType();
}

inline QJsonObject Parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

inline QJsonObject Parse(const char *text)
{
    return Parse(QString::fromUtf8(text));
}

// A moment as text, so that a failure shows which one it was.
inline QString Text(TDateTime value)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), value, QLocale::c());
}
} // namespace ModelTest

namespace CarvontelModelTest
{
using ModelTest::Parse;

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
