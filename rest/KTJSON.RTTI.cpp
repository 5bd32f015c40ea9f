/*
 * Builds, for each class, the property table that the reader and writer walk, using Qt's
 * meta-object data. Each property gets a kind, a JSON name, ignore and duplicate flags, and the
 * enum, class or sequence data its kind needs. Attributes are class-info entries named "Attribute"
 * for the class itself or "Attribute:Property" for one property, and FindClassInfo matches both
 * forms. GetType keeps the tables in a process-wide cache and drops all of them when the
 * configuration's naming generation changes, so JSON names follow the current case rule.
 */
#include "rest/KTJSON.RTTI.h"

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/InterfacedObject.h"
#include "platform/Text.h"
#include "rest/KTJSON.Config.h"

#include <QSequentialIterable>
#include <QSet>

namespace
{
// Own class-info entries of a class whose attribute name matches (without regard to case) and,
// for property-level entries, whose property name matches exactly.
std::optional<QString> FindClassInfo(const QMetaObject *AClass, const QString &AAttribute,
                                     const QString *AProperty)
{
    if (!AClass)
        return std::nullopt;
    // Starts at classInfoOffset, so only entries the class itself declares are seen, never an
    // ancestor's.
    for (int i = AClass->classInfoOffset(); i < AClass->classInfoCount(); ++i) {
        const QMetaClassInfo info = AClass->classInfo(i);
        const QString name = QString::fromUtf8(info.name());
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        const QString attribute = colon < 0 ? name : name.left(colon);
        if (!SameText(attribute, AAttribute))
            continue;
        // A class-level search (null AProperty) skips every entry with a colon; a property search
        // needs one. For example, "jsonignore:Name" matches property "Name" but not "name".
        if (AProperty == nullptr ? colon >= 0 : (colon < 0 || name.mid(colon + 1) != *AProperty))
            continue;
        return QString::fromUtf8(info.value());
    }
    return std::nullopt;
}

QMetaEnum EnumOf(QMetaType AType)
{
    const QMetaObject *scope = AType.metaObject();
    if (!scope)
        return {};
    // Registered enumeration names may be qualified ("TFoo::TColor"), but the scope lists its
    // enumerators by the short name ("TColor").
    QByteArray name(AType.name());
    const qsizetype sep = name.lastIndexOf("::");
    if (sep >= 0)
        name = name.mid(sep + 2);
    const int index = scope->indexOfEnumerator(name.constData());
    // An unknown enumeration gives an invalid QMetaEnum; the enum readers then fall back to 0.
    return index >= 0 ? scope->enumerator(index) : QMetaEnum();
}

std::optional<QMetaSequence> SequenceOf(QMetaType AType)
{
    if (!QMetaType::canView(AType, QMetaType::fromType<QSequentialIterable>()))
        return std::nullopt;
    // A default-constructed value of the type is made only to reach its container interface.
    QVariant empty(AType);
    const QSequentialIterable iterable = empty.view<QSequentialIterable>();
    return iterable.metaContainer();
}
} // namespace

TKTPropertyKind ClassifyType(QMetaType AType)
{
    if (!AType.isValid())
        return TKTPropertyKind::pkUnknown;
    // The order of the tests decides the kind: Currency is tested before the floats, and
    // enumerations only after bool and the integer types.
    if (AType == QMetaType::fromType<QString>() || AType == QMetaType::fromType<QChar>())
        return TKTPropertyKind::pkString;
    if (AType == QMetaType::fromType<TDateTime>())
        return TKTPropertyKind::pkDateTime;
    if (AType == QMetaType::fromType<Currency>())
        return TKTPropertyKind::pkFloat;
    if (AType.id() == QMetaType::Bool)
        return TKTPropertyKind::pkBoolean;
    if (IsIntegerTypeId(AType.id()))
        return TKTPropertyKind::pkInteger;
    if (AType.flags() & QMetaType::IsEnumeration)
        return TKTPropertyKind::pkEnum;
    if (AType.id() == QMetaType::Double || AType.id() == QMetaType::Float)
        return TKTPropertyKind::pkFloat;
    if (AType == QMetaType::fromType<QVariant>())
        return TKTPropertyKind::pkVariant;
    // Only gadgets held by value count as objects; a pointer to a gadget falls through and ends as
    // pkUnknown.
    if ((AType.flags() & QMetaType::IsGadget) && !(AType.flags() & QMetaType::IsPointer))
        return TKTPropertyKind::pkObject;
    // Models, enumerations and booleans as elements make pkList. Every other element kind,
    // pkUnknown and nested sequences included, makes pkArray. For example, QList<int> is pkArray
    // and QList<bool> is pkList.
    if (const auto sequence = SequenceOf(AType)) {
        switch (ClassifyType(sequence->valueMetaType())) {
        case TKTPropertyKind::pkObject:
        case TKTPropertyKind::pkEnum:
        case TKTPropertyKind::pkBoolean:
            return TKTPropertyKind::pkList;
        default:
            return TKTPropertyKind::pkArray;
        }
    }
    return TKTPropertyKind::pkUnknown;
}

std::optional<JSONIgnore> GetJSONIgnore(const QMetaObject *ADeclaringClass, const QString &AProperty)
{
    // Only the presence of the property-level entry matters to callers here; its text goes to the
    // attribute object.
    if (const auto value = FindClassInfo(ADeclaringClass, QStringLiteral("JSONIgnore"), &AProperty))
        return JSONIgnore(*value);
    return std::nullopt;
}

std::optional<JSONProp> GetJSONProp(const QMetaObject *ADeclaringClass, const QString &AProperty)
{
    if (const auto value = FindClassInfo(ADeclaringClass, QStringLiteral("JSONProp"), &AProperty))
        return JSONProp::FromClassInfo(*value);
    return std::nullopt;
}

std::optional<JSONNameAttribute> GetJSONNameAttribute(const QMetaObject *ADeclaringClass,
                                                      const QString &AProperty)
{
    if (const auto value = FindClassInfo(ADeclaringClass, QStringLiteral("JSONNameAttribute"), &AProperty))
        return JSONNameAttribute(*value);
    return std::nullopt;
}

std::optional<JSONEnum> GetJSONEnum(const QMetaObject *ADeclaringClass, const QString &AProperty)
{
    if (const auto value = FindClassInfo(ADeclaringClass, QStringLiteral("JSONEnum"), &AProperty))
        return JSONEnum::FromClassInfo(*value);
    return std::nullopt;
}

std::optional<JSONIgnore> GetClassJSONIgnore(const QMetaObject *AClass)
{
    if (const auto value = FindClassInfo(AClass, QStringLiteral("JSONIgnore"), nullptr))
        return JSONIgnore(*value);
    return std::nullopt;
}

bool IsIgnore(const QMetaObject *ADeclaringClass, const QString &AProperty, const QMetaObject *AClass)
{
    // The class-level list is read from AClass, the object's own class. A class-level JSONIgnore
    // on an ancestor therefore does not hide that ancestor's properties in a descendant. Names in
    // the list match without regard to case.
    if (const auto classIgnore = GetClassJSONIgnore(AClass)) {
        for (const QString &name : classIgnore->IgnoreProperties())
            if (SameText(name, AProperty))
                return true;
    }
    if (GetJSONIgnore(ADeclaringClass, AProperty))
        return true;
    // "RefCount", "refcount" or any other casing is skipped for every descendant of
    // TInterfacedObject.
    if (AClass && AClass->inherits(&TInterfacedObject::staticMetaObject)
        && AProperty.toLower() == QLatin1String("refcount"))
        return true;
    if (FindClassInfo(ADeclaringClass, QStringLiteral("SwagIgnore"), &AProperty))
        return true;
    return false;
}

QString ApplyCaseDefinition(const QString &AName)
{
    switch (TKTJSONConfig::GetInstance().CaseDefinition()) {
    case TCaseDefinition::cdNone:
        return AName;
    case TCaseDefinition::cdLower:
        return QLocale().toLower(AName);
    case TCaseDefinition::cdUpper:
        return QLocale().toUpper(AName);
    // Underscores are dropped, the letter after one goes to ASCII upper case, and the first kept
    // letter goes to lower case unless an underscore came before it. Other letters stay as they
    // are. For example, "Nome_Fantasia" becomes "nomeFantasia", "_id" becomes "Id" and "ID"
    // becomes "iD".
    case TCaseDefinition::cdLowerCamelCase: {
        auto asciiLower = [](QChar c) {
            return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
        };
        auto asciiUpper = [](QChar c) {
            return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
        };
        QString result;
        result.reserve(AName.size());
        bool upperNext = false;
        for (qsizetype i = 0; i < AName.size(); ++i) {
            const QChar c = AName[i];
            if (c == QLatin1Char('_')) {
                upperNext = true;
                continue;
            }
            if (result.isEmpty() && !upperNext)
                result += asciiLower(c);
            else if (upperNext)
                result += asciiUpper(c);
            else
                result += c;
            upperNext = false;
        }
        // A name made only of underscores leaves result empty, so the name is kept unchanged.
        return result.isEmpty() ? AName : result;
    }
    }
    // Reached only for a configuration value outside the listed cases.
    return AName;
}

QString JSONName(const QMetaObject *ADeclaringClass, const QString &AProperty)
{
    // A JSONProp with an empty name does not stop the search. A JSONNameAttribute name is taken as
    // written, even when empty, and no attribute name goes through the case rule.
    if (const auto prop = GetJSONProp(ADeclaringClass, AProperty); prop && !prop->Name().isEmpty())
        return prop->Name();
    if (const auto name = GetJSONNameAttribute(ADeclaringClass, AProperty))
        return name->Name();
    return ApplyCaseDefinition(AProperty);
}

std::optional<QMetaType> GetListType(const TKTRttiProperty &AProperty)
{
    if ((AProperty.IsList() || AProperty.IsArray()) && AProperty.ElementType.isValid())
        return AProperty.ElementType;
    return std::nullopt;
}

std::shared_ptr<IKTRTTI> TKTRTTI::GetInstance()
{
    // Created on the first call and shared by every caller for the rest of the process.
    static std::shared_ptr<IKTRTTI> instance(new TKTRTTI());
    return instance;
}

std::shared_ptr<const TKTRttiType> TKTRTTI::GetType(const QMetaObject *AClass)
{
    const quint64 generation = TKTJSONConfig::GetInstance().NamingGeneration();
    // JSON names are computed at build time from the case rule, so every table built under an
    // earlier generation is stale.
    if (generation != FNamingGeneration) {
        FCache.clear();
        FNamingGeneration = generation;
    }
    // The cache is keyed by the meta-object pointer, so each class is built at most once per
    // generation.
    auto found = FCache.constFind(AClass);
    if (found != FCache.constEnd())
        return found.value();
    auto type = Build(AClass);
    FCache.insert(AClass, type);
    return type;
}

std::optional<QMetaType> TKTRTTI::FindType(const QString &ATypeName)
{
    const QMetaType type = QMetaType::fromName(ATypeName.toUtf8());
    if (!type.isValid())
        return std::nullopt;
    return type;
}

std::shared_ptr<const TKTRttiType> TKTRTTI::Build(const QMetaObject *AClass) const
{
    auto type = std::make_shared<TKTRttiType>();
    type->Meta = AClass;
    // Each level contributes only its own properties, from propertyOffset, giving the class's own
    // properties first and then each ancestor's. DeclaringClass is the level, so property
    // attributes are read where the property is declared.
    for (const QMetaObject *c = AClass; c; c = c->superClass()) {
        for (int i = c->propertyOffset(); i < c->propertyCount(); ++i) {
            TKTRttiProperty info;
            info.Property = c->property(i);
            info.DeclaringClass = c;
            info.Name = QString::fromUtf8(info.Property.name());
            info.JSONName = JSONName(c, info.Name);
            info.Type = info.Property.metaType();
            info.Kind = ClassifyType(info.Type);
            info.Readable = info.Property.isReadable();
            info.Writable = info.Property.isWritable();
            info.Ignored = IsIgnore(c, info.Name, AClass);
            const int id = info.Type.id();
            // long counts as 64-bit only where long is 8 bytes wide.
            info.Is64Bit = id == QMetaType::LongLong || id == QMetaType::ULongLong
                           || (sizeof(long) == 8 && (id == QMetaType::Long || id == QMetaType::ULong));
            info.IsUnsigned = id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::ULong
                              || id == QMetaType::UShort || id == QMetaType::UChar;
            if (info.IsEnum()) {
                info.Enum = EnumOf(info.Type);
                if (const auto attribute = GetJSONEnum(c, info.Name))
                    info.EnumValues = attribute->Values();
            }
            if (info.IsObject())
                info.ObjectClass = info.Type.metaObject();
            if (info.IsList() || info.IsArray()) {
                // Dereferencing is valid here because ClassifyType gives pkList or pkArray only
                // when SequenceOf succeeded.
                info.Sequence = *SequenceOf(info.Type);
                info.ElementType = info.Sequence.valueMetaType();
                info.ElementKind = ClassifyType(info.ElementType);
                if (info.ElementKind == TKTPropertyKind::pkObject)
                    info.ObjectClass = info.ElementType.metaObject();
                if (info.ElementKind == TKTPropertyKind::pkEnum)
                    info.Enum = EnumOf(info.ElementType);
            }
            type->Properties.append(info);
        }
    }
    // A second pass, in table order, over readable properties. The first property with a given
    // lower-cased JSON name is unflagged and later ones are flagged. For example, with an own
    // "Nome" and an ancestor "nome", only the ancestor's is flagged. Ignored properties still
    // count for DuplicateName, but are neither flagged nor counted for DuplicateNameIgnoring.
    QSet<QString> seen, seenIgnoring;
    for (TKTRttiProperty &info : type->Properties) {
        if (!info.Readable)
            continue;
        const QString lower = info.JSONName.toLower();
        info.DuplicateName = seen.contains(lower);
        seen.insert(lower);
        if (!info.Ignored) {
            info.DuplicateNameIgnoring = seenIgnoring.contains(lower);
            seenIgnoring.insert(lower);
        }
    }
    return type;
}

void InvokeMethod(TKTObjectRef AInstance, const QString &AName, QGenericReturnArgument AReturn,
                  QGenericArgument AArg0, QGenericArgument AArg1, QGenericArgument AArg2)
{
    const QMetaObject *meta = AInstance.Meta;
    // The first method whose name matches wins, own methods before each ancestor's, whatever its
    // parameters. Only that one is invoked, and whether the call succeeded is not checked.
    for (const QMetaObject *c = meta; c; c = c->superClass()) {
        for (int i = c->methodOffset(); i < c->methodCount(); ++i) {
            const QMetaMethod method = c->method(i);
            if (!SameText(QString::fromUtf8(method.name()), AName))
                continue;
            method.invokeOnGadget(AInstance.Instance, AReturn, AArg0, AArg1, AArg2);
            return;
        }
    }
    // A null Meta skips the loop and raises with an empty class name.
    throw ENotImplemented(Format(QStringLiteral("Cannot find method %s in %s"), AName,
                                 meta ? QString::fromUtf8(meta->className()) : QString()));
}
