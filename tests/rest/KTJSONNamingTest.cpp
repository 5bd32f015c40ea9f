/*
 * Tests JSON mapping: the process-wide config singleton and its defaults, how a case rule rewrites
 * property names on writing and reading, which properties attributes rename or skip, how RTTI
 * classifies property kinds, method lookup by name regardless of case, and conversions of values
 * reached by a path. Case rules are global, so each change goes through a guard that resets the
 * rule to cdNone when it leaves scope, keeping it from reaching later tests.
 */
#include "KTJSONTestModels.h"

#include "platform/Exceptions.h"
#include "rest/KTJSON.Config.h"
#include "rest/KTJSON.Helper.h"
#include "rest/KTJSON.RTTI.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace
{
// Sets the global case rule for one scope; the destructor restores cdNone, not the earlier rule,
// so it relies on cdNone being in force beforehand.
class CaseGuard
{
public:
    explicit CaseGuard(TCaseDefinition ACase) { TKTJSONConfig::GetInstance().CaseDefinition(ACase); }
    ~CaseGuard() { TKTJSONConfig::GetInstance().CaseDefinition(TCaseDefinition::cdNone); }
};
} // namespace

TEST(KTJSONNamingTest, ConfigDefaultsAndSingleton)
{
    EXPECT_EQ(&TKTJSONConfig::GetInstance(), &TKTJSONConfig::GetInstance());
    EXPECT_EQ(TKTJSONConfig::GetInstance().CaseDefinition(), TCaseDefinition::cdNone);
    EXPECT_TRUE(TKTJSONConfig::GetInstance().IgnoreEmptyValues());
    EXPECT_EQ(TKTRTTI::GetInstance(), TKTRTTI::GetInstance());
}

TEST(KTJSONNamingTest, CaseDefinitions)
{
    struct Case
    {
        TCaseDefinition definition;
        const char *name;
        const char *expected;
    };
    // cdLowerCamelCase lowers only the first character, then drops each underscore and capitalises
    // the letter after it, so _id ends as Id; ID gives iD, a trailing underscore simply
    // disappears, and a lone underscore is kept.
    const Case cases[] = {
        {TCaseDefinition::cdNone, "NumeroRP", "NumeroRP"},
        {TCaseDefinition::cdLower, "NumeroRP", "numerorp"},
        {TCaseDefinition::cdUpper, "NumeroRP", "NUMERORP"},
        {TCaseDefinition::cdLowerCamelCase, "Data_Emissao", "dataEmissao"},
        {TCaseDefinition::cdLowerCamelCase, "ID", "iD"},
        {TCaseDefinition::cdLowerCamelCase, "A_", "a"},
        {TCaseDefinition::cdLowerCamelCase, "_id", "Id"},
        {TCaseDefinition::cdLowerCamelCase, "_", "_"},
        {TCaseDefinition::cdLowerCamelCase, "nome_do_campo", "nomeDoCampo"},
    };
    for (const Case &c : cases) {
        // A new guard per case, so each rule is reset before the next case starts.
        const CaseGuard guard(c.definition);
        EXPECT_EQ(ApplyCaseDefinition(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(KTJSONNamingTest, CaseDefinitionChangesLaterReadsAndWrites)
{
    TTestNomes nomes;
    nomes.Data_Emissao = QStringLiteral("x");
    {
        const CaseGuard guard(TCaseDefinition::cdLowerCamelCase);
        const QJsonObject object = ToJSONObject(nomes);
        EXPECT_EQ(object.value(QStringLiteral("dataEmissao")).toString(), QStringLiteral("x"));
        TTestNomes back;
        // Reading converts names too: the key dataEmissao fills Data_Emissao.
        FromJSONString(back, QStringLiteral(R"({"dataEmissao":"y","a":"z"})"));
        EXPECT_EQ(back.Data_Emissao, QStringLiteral("y"));
        EXPECT_EQ(back.A_, QStringLiteral("z"));
    }
    // Once the guard is gone the property's own name is used again.
    EXPECT_TRUE(ToJSONObject(nomes).contains(QStringLiteral("Data_Emissao")));
}

TEST(KTJSONNamingTest, AttributesNameAndSkipProperties)
{
    TTestNomes nomes;
    for (QString *field : {&nomes.Data_Emissao, &nomes.NumeroRP, &nomes.B, &nomes.c, &nomes.renomeado, &nomes.ambos,
                           &nomes.oculto, &nomes.interno, &nomes.A_})
        *field = QStringLiteral("v");
    const QString text = ToJSONString(nomes);
    // The tipo entry appears though it was never set, written as its enum value's name.
    EXPECT_EQ(text, QStringLiteral(R"({"Data_Emissao":"v","NumeroRP":"v","outroNome":"v","x":"v","tipo":"taProducao","A_":"v"})"));

    // The reader skips the same properties and reads by the same names.
    TTestNomes back;
    // Renamed properties read only under their new key: outroNome fills renomeado with 5, while
    // the key renomeado itself is not read; skipped properties stay empty.
    FromJSONString(back, QStringLiteral(R"({"B":"1","c":"2","oculto":"3","interno":"4","outroNome":"5","x":"6","renomeado":"7"})"));
    EXPECT_EQ(back.B, QString());
    EXPECT_EQ(back.c, QString());
    EXPECT_EQ(back.oculto, QString());
    EXPECT_EQ(back.interno, QString());
    EXPECT_EQ(back.renomeado, QStringLiteral("5"));
    EXPECT_EQ(back.ambos, QStringLiteral("6"));

    // Without the ignore rules every property is mapped.
    const QString all = TKTJSONDefault::Deserializer<TTestNomes>(false)->ObjectToJsonString(nomes);
    EXPECT_TRUE(all.contains(QStringLiteral("\"B\":\"v\"")));
    EXPECT_TRUE(all.contains(QStringLiteral("\"oculto\":\"v\"")));
}

// RefCount is left out only on the counted model; on another class a property of that name is
// written like any other.
TEST(KTJSONNamingTest, RefCountIsSkippedOnlyOnReferenceCountedClasses)
{
    TTestContado contado;
    contado.nome = QStringLiteral("a");
    EXPECT_EQ(ToJSONString(contado), QStringLiteral(R"({"nome":"a"})"));
    TTestComRefCount plain;
    plain.RefCount = 2;
    EXPECT_EQ(ToJSONString(plain), QStringLiteral(R"({"RefCount":2,"nome":""})"));
}

TEST(KTJSONNamingTest, PropertyClassification)
{
    // Gets the cached type for the model's meta-object and maps each property name to its kind.
    const auto type = TKTRTTI::GetInstance()->GetType(&TTestNota::staticMetaObject);
    QHash<QString, TKTPropertyKind> kinds;
    for (const TKTRttiProperty &p : type->Properties)
        kinds.insert(p.Name, p.Kind);
    EXPECT_EQ(kinds.value(QStringLiteral("texto")), TKTPropertyKind::pkString);
    EXPECT_EQ(kinds.value(QStringLiteral("grande")), TKTPropertyKind::pkInteger);
    EXPECT_EQ(kinds.value(QStringLiteral("total")), TKTPropertyKind::pkFloat);
    EXPECT_EQ(kinds.value(QStringLiteral("data")), TKTPropertyKind::pkDateTime);
    EXPECT_EQ(kinds.value(QStringLiteral("ambiente")), TKTPropertyKind::pkEnum);
    EXPECT_EQ(kinds.value(QStringLiteral("endereco")), TKTPropertyKind::pkObject);
    EXPECT_EQ(kinds.value(QStringLiteral("itens")), TKTPropertyKind::pkList);
    EXPECT_EQ(kinds.value(QStringLiteral("ambientes")), TKTPropertyKind::pkList);
    EXPECT_EQ(kinds.value(QStringLiteral("chaves")), TKTPropertyKind::pkArray);
    EXPECT_EQ(kinds.value(QStringLiteral("valores")), TKTPropertyKind::pkArray);
    EXPECT_EQ(kinds.value(QStringLiteral("extra")), TKTPropertyKind::pkVariant);
    EXPECT_EQ(TKTRTTI::GetInstance()->FindType(QStringLiteral("TTestItem"))->metaObject(), &TTestItem::staticMetaObject);
    // An unknown name gives an empty optional rather than throwing.
    EXPECT_FALSE(TKTRTTI::GetInstance()->FindType(QStringLiteral("TNoSuchType")).has_value());
}

TEST(KTJSONNamingTest, InvokeMethodByNameWithoutRegardToCase)
{
    TTestSetter setter;
    int result = 0;
    // The lower-case name dobro finds the method regardless of case; 21 comes back doubled as 42.
    InvokeMethod(TKTObjectRef::Of(setter), QStringLiteral("dobro"), Q_RETURN_ARG(int, result), Q_ARG(int, 21));
    EXPECT_EQ(result, 42);
    try {
        InvokeMethod(TKTObjectRef::Of(setter), QStringLiteral("ToArray"));
        FAIL();
    } catch (const ENotImplemented &e) {
        // A missing method throws ENotImplemented naming both the method and the class.
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot find method ToArray in TTestSetter"));
    }
}

TEST(KTJSONNamingTest, ValueHelperConversions)
{
    // Paths use dots for keys and [n] for indexes: a.b[1] is the string 2.5, which ValueAsFloat
    // still converts, and a.b[2] is a boolean read as the text true.
    const QJsonValue value = QJsonDocument::fromJson(R"({"a":{"b":[1,"2.5",true]},"s":"x"})").object();
    EXPECT_EQ(TKTJSONValueHelper::ValueAsInteger(value, QStringLiteral("a.b[0]")), 1);
    EXPECT_DOUBLE_EQ(TKTJSONValueHelper::ValueAsFloat(value, QStringLiteral("a.b[1]")), 2.5);
    EXPECT_EQ(TKTJSONValueHelper::ValueAsString(value, QStringLiteral("a.b[2]")), QStringLiteral("true"));
    EXPECT_EQ(TKTJSONValueHelper::ValueAsString(QJsonValue(7)), QStringLiteral("7"));
    try {
        TKTJSONValueHelper::ValueAsString(value, QStringLiteral("a"));
        FAIL();
    } catch (const EJSONException &e) {
        // An object cannot become a string; the message names the JSON type.
        EXPECT_EQ(e.Message(), QStringLiteral("Conversion from TJSONObject to string is not supported"));
    }
    // A non-numeric string, a null and a missing key each throw EJSONException.
    EXPECT_THROW(TKTJSONValueHelper::ValueAsInteger(value, QStringLiteral("s")), EJSONException);
    EXPECT_THROW(TKTJSONValueHelper::ValueAsFloat(QJsonValue(QJsonValue::Null)), EJSONException);
    EXPECT_THROW(TKTJSONValueHelper::ValueAsString(value, QStringLiteral("a.c")), EJSONException);
}
