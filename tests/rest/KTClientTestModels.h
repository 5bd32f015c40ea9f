#pragma once

#include "platform/Properties.h"

#include <QJsonObject>
#include <QMetaProperty>
#include <QString>

// A model for the tests of the REST client's object conversions.
class TKTClientTestItem
{
    Q_GADGET
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(int, quantidade)

public:
    friend bool operator==(const TKTClientTestItem &, const TKTClientTestItem &) = default;
};

// Conversions by the gadget's properties, enough for these tests (the project's JSON mapper
// does the real work in the program).
inline QJsonObject TestItemToJSON(const void *AObject, const QMetaObject *AMeta)
{
    QJsonObject result;
    for (int i = AMeta->propertyOffset(); i < AMeta->propertyCount(); ++i) {
        const QMetaProperty property = AMeta->property(i);
        result.insert(QString::fromLatin1(property.name()), QJsonValue::fromVariant(property.readOnGadget(AObject)));
    }
    return result;
}

inline void TestItemFromJSON(const QJsonObject &AJSON, void *AObject, const QMetaObject *AMeta)
{
    for (int i = AMeta->propertyOffset(); i < AMeta->propertyCount(); ++i) {
        const QMetaProperty property = AMeta->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (AJSON.contains(name)) {
            QVariant value = AJSON.value(name).toVariant();
            value.convert(property.metaType());
            property.writeOnGadget(AObject, value);
        }
    }
}
