/*
 * Checks the JSON writer: member order and same-name handling, the text of every value kind under
 * a comma-decimal locale, and escaping. It also covers empty-value dropping, turning text into
 * objects, lists and custom date formats, indented output and file saving, and NaN or infinite
 * floats. Two outputs are compared throughout. ToJSONString text keeps empty members. ToJSONObject
 * drops them while IgnoreEmptyValues is on in the shared TKTJSONConfig instance. LocaleGuard sets
 * the process default locale for one scope and puts C back on exit.
 */
#include "KTJSONTestModels.h"

#include "platform/Exceptions.h"
#include "rest/KTJSON.Config.h"
#include "rest/KTJSON.Helper.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace
{
QJsonObject Parse(const char *AText)
{
    // A text that is not an object silently gives an empty object.
    return QJsonDocument::fromJson(QByteArray(AText)).object();
}

// Restores C in the destructor, so a failing assertion or an exception still leaves later tests
// under C.
class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale &ALocale) { QLocale::setDefault(ALocale); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};
} // namespace

// Own properties are written first in declaration order and inherited ones after. An inherited
// property whose name differs from an own one only in case is not written, so the value of ID
// never appears.
TEST(KTJSONWriterTest, OwnPropertiesFirstThenAncestorsAndTheFirstOfASameNameWins)
{
    TTestNota nota;
    nota.Id = QStringLiteral("own");
    nota.ID = QStringLiteral("inherited");
    nota.descricao = QStringLiteral("d");
    const QString text = ToJSONString(nota);
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\"Id\":\"own\",\"texto\":\"\",\"qtd\":0,")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(",\"_id\":\"\",\"extra\":\"\",\"descricao\":\"d\"}"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("inherited")));
    EXPECT_EQ(ToJSONObject(nota).value(QStringLiteral("Id")).toString(), QStringLiteral("own"));
    EXPECT_FALSE(ToJSONObject(nota).contains(QStringLiteral("ID")));
}

TEST(KTJSONWriterTest, EveryKindOfValue)
{
    // Under pt-BR, doubles and Currency must still be written with a dot, and 0.000001 comes out
    // in exponent form as 1E-6.
    const LocaleGuard locale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TTestNota nota;
    nota.texto = QStringLiteral("aspas \" e barra \\ fim");
    nota.qtd = -7;
    nota.grande = 9007199254740993LL;
    nota.valor = 1.5;
    nota.total = Currency::FromDouble(10.25);
    nota.ativo = true;
    nota.ambiente = TTestAmbiente::taHomologacao;
    nota.data = EncodeDateTime(2024, 1, 2, 13, 4, 5, 0);
    nota.endereco.logradouro = QStringLiteral("Rua A");
    nota.endereco.data = EncodeDate(2024, 1, 2);
    nota.itens = {TTestItem{QStringLiteral("1"), 2.5, {}}, TTestItem{QStringLiteral("2"), 0.000001, {}}};
    nota.chaves = {QStringLiteral("k1"), QStringLiteral("k\"2")};
    nota.numeros = {1, -2};
    nota.valores = {1.5, 2.25};
    nota.ambientes = {TTestAmbiente::taHomologacao, TTestAmbiente::taProducao};
    nota.extra = QStringLiteral("v");

    const QString text = ToJSONString(nota);
    for (const char *part : {
             "\"texto\":\"aspas \\\" e barra \\\\ fim\"",
             "\"qtd\":-7",
             "\"grande\":9007199254740993",
             "\"valor\":1.5",
             "\"total\":10.25",
             "\"ativo\":true",
             "\"ambiente\":\"taHomologacao\"",
             "\"data\":\"2024-01-02T13:04:05\"",
             "\"endereco\":{\"logradouro\":\"Rua A\",\"numero\":\"\",\"data\":\"2024-01-02\"}",
             "\"itens\":[{\"codigo\":\"1\",\"quantidade\":2.5,\"origem\":{\"logradouro\":\"\",\"numero\":\"\",\"data\":\"\"}},"
             "{\"codigo\":\"2\",\"quantidade\":1E-6,",
             "\"chaves\":[\"k1\",\"k\\\"2\"]",
             "\"numeros\":[1,-2]",
             "\"valores\":[1.5,2.25]",
             "\"ambientes\":[\"taHomologacao\",\"taProducao\"]",
             "\"extra\":\"v\"",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n in " << text.toStdString();

    // The text is valid JSON and the object form carries the same values (64 bits kept).
    QJsonObject parsed = QJsonDocument::fromJson(QString(text).replace(QStringLiteral("1E-6"), QStringLiteral("1e-6")).toUtf8()).object();
    // The parsed text has its empty values dropped with DropEmptyValues, so it can equal
    // ToJSONObject, which omits them. grande must survive as an exact 64-bit integer.
    const QJsonObject object = ToJSONObject(nota);
    EXPECT_EQ(object.value(QStringLiteral("grande")).toInteger(), 9007199254740993LL);
    TKTJSONDeserializer<TKTObjectRef>::DropEmptyValues(parsed);
    EXPECT_EQ(object, parsed);
    EXPECT_EQ(object.value(QStringLiteral("ambiente")).toString(), QStringLiteral("taHomologacao"));
}

// CR, LF, tab and U+0001 must be written as escapes, since raw control characters inside a string
// make the text invalid JSON.
TEST(KTJSONWriterTest, ControlCharactersAreEscapedSoTheTextStaysValidJson)
{
    TTestNota nota;
    nota.texto = QStringLiteral("linha 1\r\nlinha 2\tfim\x01");
    const QString text = ToJSONString(nota);
    EXPECT_TRUE(text.contains(QStringLiteral("\"linha 1\\r\\nlinha 2\\tfim\\u0001\"")));
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);

    // Reading the text back through the CR/LF-deleting path keeps the line breaks of the value.
    TTestNota back;
    FromJSONString(back, text);
    EXPECT_EQ(back.texto, nota.texto);
}

// A zero TDateTime is written as empty text, and because empty text counts as empty, the object
// form omits the member.
TEST(KTJSONWriterTest, ZeroDateIsAnEmptyTextInTheTextAndAbsentFromTheObject)
{
    TTestNota nota;
    EXPECT_TRUE(ToJSONString(nota).contains(QStringLiteral("\"data\":\"\"")));
    EXPECT_FALSE(ToJSONObject(nota).contains(QStringLiteral("data")));
}

// Dropping removes empty strings, 0 and 0.0, and objects and arrays once they become empty, at
// every depth. It keeps false, null, the text 0 and non-zero numbers. Array elements always stay:
// a2 keeps an emptied {}, and a3 keeps its 0 and empty string.
TEST(KTJSONWriterTest, DropEmptyValuesRules)
{
    auto writer = TKTJSONDefault::Deserializer(true);
    const auto result = writer->StringToJsonObject(QStringLiteral(
        R"({"s":"","i":0,"f":0.0,"b":false,"n":null,"s0":"0","h":0.5,"t":"x",
            "o":{"x":"","y":0,"z":{"w":[]}},"o2":{"x":"a","y":""},
            "a":[],"a2":[{"x":""},{"x":"1"}],"a3":[0,""]})"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, Parse(R"({"b":false,"n":null,"s0":"0","h":0.5,"t":"x","o2":{"x":"a"},
                                 "a2":[{},{"x":"1"}],"a3":[0,""]})"));
}

TEST(KTJSONWriterTest, DropEmptyValuesOnlyWhenConfigured)
{
    // The setting lives on a shared instance and is switched back on before the checks. With it
    // off, empty members such as texto and itens stay in the object.
    TKTJSONConfig::GetInstance().IgnoreEmptyValues(false);
    TTestNota nota;
    const QJsonObject object = ToJSONObject(nota);
    TKTJSONConfig::GetInstance().IgnoreEmptyValues(true);
    EXPECT_TRUE(object.contains(QStringLiteral("texto")));
    EXPECT_TRUE(object.contains(QStringLiteral("itens")));
    EXPECT_FALSE(ToJSONObject(nota).contains(QStringLiteral("texto")));
}

TEST(KTJSONWriterTest, StringToJsonObjectKinds)
{
    auto writer = TKTJSONDefault::Deserializer(true);
    // Raw line breaks between tokens are only whitespace.
    EXPECT_EQ(*writer->StringToJsonObject(QStringLiteral("{\r\n\"a\":\r\n\"b\"\r\n}")), Parse(R"({"a":"b"})"));
    EXPECT_FALSE(writer->StringToJsonObject(QStringLiteral("not json")).has_value());
    // An empty QString is handled like text that is not JSON.
    EXPECT_FALSE(writer->StringToJsonObject(QString()).has_value());
    // Any valid JSON that is not an object throws, whether an array, a string or a number.
    EXPECT_THROW(writer->StringToJsonObject(QStringLiteral("[1]")), EInvalidCast);
    EXPECT_THROW(writer->StringToJsonObject(QStringLiteral("\"x\"")), EInvalidCast);
    EXPECT_THROW(writer->StringToJsonObject(QStringLiteral("5")), EInvalidCast);
}

TEST(KTJSONWriterTest, ListsAndDateTimeFormat)
{
    QList<TTestItem> items{TTestItem{QStringLiteral("1"), 1, {}}, TTestItem{}};
    // Items are written with empty values dropped, so a default item becomes an empty object and
    // the all-empty origem is left out of the first.
    const QJsonArray array = TKTJSONDefault::Deserializer<TTestItem>(true)->ListToJSONArray(items);
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array.at(0).toObject(), Parse(R"({"codigo":"1","quantidade":1})"));
    EXPECT_EQ(array.at(1).toObject(), QJsonObject());

    auto writer = TKTJSONDefault::Deserializer<TTestEndereco>(true);
    // In this format, mm is the month, so 5 March 2024 is written as 05/03/2024.
    writer->DateTimeFormat(QStringLiteral("dd/mm/yyyy"));
    TTestEndereco endereco;
    endereco.data = EncodeDate(2024, 3, 5);
    EXPECT_TRUE(writer->ObjectToJsonString(endereco).contains(QStringLiteral("\"data\":\"05/03/2024\"")));
}

TEST(KTJSONWriterTest, ObjectOperations)
{
    TTestEndereco endereco;
    endereco.numero = QStringLiteral("10");
    EXPECT_EQ(ToJSONString(endereco), QStringLiteral(R"({"logradouro":"","numero":"10","data":""})"));
    // With true the text is indented by four spaces and empty members are dropped.
    EXPECT_EQ(ToJSONString(endereco, true), QStringLiteral("{\n    \"numero\": \"10\"\n}"));
    // Format gives an empty string for text that is not JSON and throws for a non-object.
    EXPECT_EQ(TKTJSONObjectHelper::Format(QStringLiteral("x")), QString());
    EXPECT_THROW(TKTJSONObjectHelper::Format(QStringLiteral("[1]")), EInvalidCast);
    // ValueAsString turns the number 7 into text and returns the given default when the key is
    // missing.
    EXPECT_EQ(TKTJSONObjectHelper::ValueAsString(Parse(R"({"id":7})"), QStringLiteral("id"), QString()),
              QStringLiteral("7"));
    EXPECT_EQ(TKTJSONObjectHelper::ValueAsString(QJsonObject(), QStringLiteral("id"), QString()), QString());
    // A null object reference is written as an empty object.
    EXPECT_EQ(TKTObjectHelper::ToJSONString(TKTObjectRef()), QStringLiteral("{}"));
}

TEST(KTJSONWriterTest, SaveToJSONFileWritesIndentedAnsiLines)
{
    TTestEndereco endereco;
    endereco.logradouro = QStringLiteral("Praça");
    const QString file = QDir::tempPath() + QStringLiteral("/ktjson_save_test.json");
    SaveToJSONFile(endereco, file);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The file has CRLF line ends, a four-space indent and a trailing CRLF, ç is stored as the
    // single byte 0xE7, and empty members are dropped.
    EXPECT_EQ(in.readAll(), QByteArray("{\r\n    \"logradouro\": \"Pra\xe7" "a\"\r\n}\r\n"));
    in.remove();
    // A path inside a missing folder raises EInOutError.
    EXPECT_THROW(SaveToJSONFile(endereco, QStringLiteral("/nonexistent-folder/x.json")), EInOutError);
}

// JSON has no NaN or infinity: such floats go out as null, so the body stays readable, and a null
// is no empty value, so the member stays where empty values are dropped (and reading it back
// leaves the property as it is).
TEST(KTJSONWriterTest, NaNAndInfiniteFloatsAreWrittenAsNull)
{
    TTestNumeros numeros;
    numeros.real = std::numeric_limits<double>::quiet_NaN();
    numeros.simples = -std::numeric_limits<float>::infinity();
    numeros.reais = {1.5, std::numeric_limits<double>::infinity()};
    const QString text = ToJSONString(numeros);
    EXPECT_TRUE(text.contains(QStringLiteral(R"("real":null,"simples":null,)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("reais":[1.5,null])"))) << text.toStdString();
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();

    const QJsonObject object = ToJSONObject(numeros);
    EXPECT_TRUE(object.value(QStringLiteral("real")).isNull());
    EXPECT_TRUE(object.value(QStringLiteral("simples")).isNull());
    EXPECT_TRUE(object.value(QStringLiteral("reais")).toArray().at(1).isNull());
    EXPECT_FALSE(object.contains(QStringLiteral("inteiro"))); // a 0 still goes
    // QJsonObject keeps keys sorted, and every other member is zero or empty and dropped, so only
    // reais, real and simples remain.
    EXPECT_EQ(QJsonDocument(object).toJson(QJsonDocument::Compact),
              QByteArray(R"({"reais":[1.5,null],"real":null,"simples":null})"));
    // The text read back with empty values dropped keeps the nulls the same way.
    EXPECT_EQ(TKTJSONObjectHelper::FromString(text), object);

    TTestNumeros back;
    back.real = 2.5;
    numeros.reais.clear();
    // With reais cleared, the text carries only nulls and empty members, and back.real keeps its
    // 2.5.
    FromJSONString(back, ToJSONString(numeros));
    EXPECT_EQ(back.real, 2.5);
}
