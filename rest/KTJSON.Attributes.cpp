/*
 * Parses the text of the mapper's class-info attributes into small value objects. JSONIgnore
 * splits a comma list of property names, JSONProp reads a name with an optional trailing read-only
 * flag, and JSONEnum reads an optional type prefix before its comma list of values.
 */
#include "rest/KTJSON.Attributes.h"

#include "platform/Text.h"

JSONIgnore::JSONIgnore(const QString &AIgnoreProperties)
    : FIgnoreProperties(AIgnoreProperties.split(QLatin1Char(',')))
{
}

JSONProp::JSONProp(const QString &AName, bool AReadOnly)
    : FName(AName)
    , FReadOnly(AReadOnly)
{
}

JSONProp::JSONProp(bool AReadOnly, const QString &AName)
    : FName(AName)
    , FReadOnly(AReadOnly)
{
}

JSONProp JSONProp::FromClassInfo(const QString &AValue)
{
    // Only the last comma can hold the flag, so "a,b, true" gives the name "a,b" as read-only.
    const qsizetype comma = AValue.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QString flag = Trim(AValue.mid(comma + 1));
        if (SameText(flag, QStringLiteral("true")) || SameText(flag, QStringLiteral("false")))
            return JSONProp(Trim(AValue.left(comma)), SameText(flag, QStringLiteral("true")));
    }
    // When the text after the last comma is neither true nor false, the whole text is the name,
    // commas included: "x, yes" gives the name "x, yes", not read-only.
    return JSONProp(AValue, false);
}

JSONEnum::JSONEnum(TEnumType AEnumType, const QString &AValues)
    : FEnumType(AEnumType)
    , FEnumValues(AValues)
{
}

JSONEnum JSONEnum::FromClassInfo(const QString &AValue)
{
    const qsizetype colon = AValue.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString type = AValue.left(colon);
        if (SameText(type, QStringLiteral("etString")))
            return JSONEnum(TEnumType::etString, AValue.mid(colon + 1));
        if (SameText(type, QStringLiteral("etInteger")))
            return JSONEnum(TEnumType::etInteger, AValue.mid(colon + 1));
    }
    // Without a known prefix the whole text is taken as string values, so "Foo:a,b" gives "Foo:a"
    // as its first value.
    return JSONEnum(TEnumType::etString, AValue);
}

QStringList JSONEnum::Values() const
{
    return FEnumValues.split(QLatin1Char(','));
}
