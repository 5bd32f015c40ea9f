#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Attributes of the JSON mapper. A Q_GADGET class carries them as Q_CLASSINFO entries whose name
// is the attribute's class name (matched without regard to case), followed, for a property-level
// attribute, by ":" and the property's name:
//
//     Q_CLASSINFO("JSONIgnore", "b,C")                 class level: skip properties b and C
//     Q_CLASSINFO("JSONIgnore:senha", "")              skip the property senha
//     Q_CLASSINFO("JSONProp:numero", "nNF")            JSON name nNF (", true" after it: read-only)
//     Q_CLASSINFO("JSONNameAttribute:numero", "nNF")   the marshaller's JSON-name attribute
//     Q_CLASSINFO("JSONEnum:tipo", "etString:A,B,C")   texts the reader accepts, in ordinal order
//     Q_CLASSINFO("SwagIgnore:interno", "")            skip the property
//
// A property-level entry belongs to the class that declares the property; a class-level
// JSONIgnore applies to the class that carries it (not to its descendants).

enum class TEnumType
{
    etString,
    etInteger
};

class JSONIgnore
{
public:
    JSONIgnore() = default;
    explicit JSONIgnore(const QString &AIgnoreProperties);
    const QStringList &IgnoreProperties() const { return FIgnoreProperties; }

private:
    QStringList FIgnoreProperties;
};

class JSONProp
{
public:
    JSONProp(const QString &AName, bool AReadOnly);
    JSONProp(bool AReadOnly, const QString &AName);
    // Parses the class-info text: the name, optionally followed by ", true" for read-only.
    static JSONProp FromClassInfo(const QString &AValue);

    const QString &Name() const { return FName; }
    bool ReadOnly() const { return FReadOnly; }

private:
    QString FName;
    bool FReadOnly = false;
};

class JSONNameAttribute
{
public:
    explicit JSONNameAttribute(const QString &AName)
        : FName(AName)
    {
    }
    const QString &Name() const { return FName; }

private:
    QString FName;
};

class JSONEnum
{
public:
    JSONEnum(TEnumType AEnumType, const QString &AValues);
    // Parses the class-info text "etString:a,b,c" (the type may be left out: "a,b,c").
    static JSONEnum FromClassInfo(const QString &AValue);

    TEnumType EnumType() const { return FEnumType; }
    const QString &EnumValues() const { return FEnumValues; }
    QStringList Values() const;

private:
    TEnumType FEnumType = TEnumType::etString;
    QString FEnumValues;
};
