#pragma once

#include "rest/KTJSON.Attributes.h"

#include <QHash>
#include <QList>
#include <QMetaEnum>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMetaSequence>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// Any mapped object: a Q_GADGET instance and its class. The mapper's "TObject".
struct TKTObjectRef
{
    void *Instance = nullptr;
    const QMetaObject *Meta = nullptr;

    TKTObjectRef() = default;
    TKTObjectRef(void *AInstance, const QMetaObject *AMeta)
        : Instance(AInstance)
        , Meta(AMeta)
    {
    }
    template <class T>
    static TKTObjectRef Of(T &AObject)
    {
        return TKTObjectRef(static_cast<void *>(&AObject), &T::staticMetaObject);
    }
    bool IsNone() const { return Instance == nullptr || Meta == nullptr; }
};

// How the mapper treats a property, by its declared type.
enum class TKTPropertyKind
{
    pkUnknown,
    pkString,   // QString, QChar
    pkInteger,  // int, qint64 and the other integer types
    pkBoolean,  // bool
    pkEnum,     // an enumeration registered with Q_ENUM / Q_ENUM_NS
    pkDateTime, // TDateTime
    pkFloat,    // double, float, Currency
    pkList,     // QList of models, of enumerations or of booleans
    pkObject,   // a nested Q_GADGET model held by value
    pkArray,    // QList of texts, integers or floats (QStringList, QList<int>, QList<double>)
    pkVariant   // QVariant
};

// One property of a class as the mapper sees it; built once per class.
struct TKTRttiProperty
{
    QMetaProperty Property;
    const QMetaObject *DeclaringClass = nullptr;
    QString Name;
    QString JSONName;
    TKTPropertyKind Kind = TKTPropertyKind::pkUnknown;
    QMetaType Type;
    bool Readable = false;
    bool Writable = false;
    bool Ignored = false;       // skipped when the reader or writer applies the ignore rules
    bool DuplicateName = false; // an earlier listed property has the same JSON name (lower-cased)
    bool DuplicateNameIgnoring = false; // the same, counting only properties the ignore rules keep
    bool Is64Bit = false;
    bool IsUnsigned = false;
    QMetaEnum Enum;                         // pkEnum, and list elements that are enumerations
    std::optional<QStringList> EnumValues;  // from a JSONEnum attribute
    const QMetaObject *ObjectClass = nullptr; // pkObject, and list elements that are models
    // pkList / pkArray
    QMetaSequence Sequence;
    QMetaType ElementType;
    TKTPropertyKind ElementKind = TKTPropertyKind::pkUnknown;

    bool IsString() const { return Kind == TKTPropertyKind::pkString; }
    bool IsInteger() const { return Kind == TKTPropertyKind::pkInteger; }
    bool IsBoolean() const { return Kind == TKTPropertyKind::pkBoolean; }
    bool IsEnum() const { return Kind == TKTPropertyKind::pkEnum; }
    bool IsDateTime() const { return Kind == TKTPropertyKind::pkDateTime; }
    bool IsFloat() const { return Kind == TKTPropertyKind::pkFloat; }
    bool IsList() const { return Kind == TKTPropertyKind::pkList; }
    bool IsObject() const { return Kind == TKTPropertyKind::pkObject; }
    bool IsArray() const { return Kind == TKTPropertyKind::pkArray; }
    bool IsVariant() const { return Kind == TKTPropertyKind::pkVariant; }
};

// The properties of one class in the mapper's order: the class's own properties in declaration
// order, then those of each ancestor.
struct TKTRttiType
{
    const QMetaObject *Meta = nullptr;
    QList<TKTRttiProperty> Properties;
};

class IKTRTTI
{
public:
    virtual ~IKTRTTI() = default;
    virtual std::shared_ptr<const TKTRttiType> GetType(const QMetaObject *AClass) = 0;
    // A type by its name as Qt registered it ("TCarvontelModeloEmpresa", "QList<TFoo>"); none
    // when the name is unknown.
    virtual std::optional<QMetaType> FindType(const QString &ATypeName) = 0;
};

// Process-wide type-information context: property tables are built once per class and kept
// (rebuilt only when the naming setting changes).
class TKTRTTI final : public IKTRTTI
{
public:
    static std::shared_ptr<IKTRTTI> GetInstance();

    std::shared_ptr<const TKTRttiType> GetType(const QMetaObject *AClass) override;
    std::optional<QMetaType> FindType(const QString &ATypeName) override;

private:
    TKTRTTI() = default;
    std::shared_ptr<const TKTRttiType> Build(const QMetaObject *AClass) const;

    QHash<const QMetaObject *, std::shared_ptr<const TKTRttiType>> FCache;
    quint64 FNamingGeneration = 0;
};

// Classification of a type (exposed for the tests and for list elements).
TKTPropertyKind ClassifyType(QMetaType AType);

// Attribute look-ups on a property of a class (the property's declaring class is searched).
std::optional<JSONIgnore> GetJSONIgnore(const QMetaObject *ADeclaringClass, const QString &AProperty);
std::optional<JSONProp> GetJSONProp(const QMetaObject *ADeclaringClass, const QString &AProperty);
std::optional<JSONNameAttribute> GetJSONNameAttribute(const QMetaObject *ADeclaringClass,
                                                      const QString &AProperty);
std::optional<JSONEnum> GetJSONEnum(const QMetaObject *ADeclaringClass, const QString &AProperty);
// The class-level JSONIgnore that AClass itself carries.
std::optional<JSONIgnore> GetClassJSONIgnore(const QMetaObject *AClass);

// The skip rule of a property for objects of class AClass.
bool IsIgnore(const QMetaObject *ADeclaringClass, const QString &AProperty, const QMetaObject *AClass);
// The JSON member name of a property, by its attributes and the configured case rule.
QString JSONName(const QMetaObject *ADeclaringClass, const QString &AProperty);
// The case rule alone, applied to a name.
QString ApplyCaseDefinition(const QString &AName);
// The element type of a list or array property; none when the property is neither.
std::optional<QMetaType> GetListType(const TKTRttiProperty &AProperty);

// Calls the Q_INVOKABLE method named AName (without regard to case; the class's own methods first,
// then each ancestor's). Raises ENotImplemented "Cannot find method %s in %s" when there is none.
void InvokeMethod(TKTObjectRef AInstance, const QString &AName,
                  QGenericReturnArgument AReturn = QGenericReturnArgument(),
                  QGenericArgument AArg0 = QGenericArgument(nullptr),
                  QGenericArgument AArg1 = QGenericArgument(nullptr),
                  QGenericArgument AArg2 = QGenericArgument(nullptr));
