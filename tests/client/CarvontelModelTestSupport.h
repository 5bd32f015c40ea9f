#pragma once
// Small helpers shared by the model tests: property lists, property types, JSON parsing and
// readable dates.

#include "platform/DateTime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMetaType>
#include <QString>
#include <QStringList>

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
