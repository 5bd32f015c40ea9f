/*
 * Checks how the JSON reader fills Qt gadget models from parsed objects. It covers same-named
 * properties, document-database wrappers, ISO 8601 parsing and formatting, scalar, enumeration and
 * list rules, error messages that name each property level, and objects left partly filled after a
 * failure. Most tests go through Read, which parses text with Parse and passes the object to the
 * serializer's JsonObjectToObject over a copy of a starting model. A test can therefore pass a
 * prefilled model and see which members the read replaces and which it keeps. The number tests
 * read each case into a fresh TTestNumeros and fetch the property back by name through the
 * gadget's meta-object.
 */
#include "KTJSONTestModels.h"

#include "platform/Exceptions.h"
#include "rest/KTJSON.DateTime.Helper.h"
#include "rest/KTJSON.Helper.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace
{
// Returns the top-level object of AText. A text that is not an object records a non-fatal test
// failure showing the text, and yields the empty object that QJsonDocument::object gives for it.
QJsonObject Parse(const char *AText)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(AText));
    EXPECT_TRUE(document.isObject()) << AText;
    return document.object();
}

// ANota is taken by value, so the caller's model is untouched and the returned copy shows only
// what the reader changed; by default the read starts from a default-constructed model.
TTestNota Read(const char *AText, TTestNota ANota = {})
{
    TKTJSONDefault::Serializer<TTestNota>(true)->JsonObjectToObject(ANota, Parse(AText));
    return ANota;
}
} // namespace

// TTestNota declares Id and inherits ID from TTestBase, so keys must be matched with case, each
// filling its own member; the inherited descricao is filled as well.
TEST(KTJSONReaderTest, FillsBothPropertiesOfTheSameName)
{
    const TTestNota nota = Read(R"({"Id":"a","ID":"b","descricao":"d"})");
    EXPECT_EQ(nota.Id, QStringLiteral("a"));
    EXPECT_EQ(nota.ID, QStringLiteral("b"));
    EXPECT_EQ(nota.descricao, QStringLiteral("d"));
}

// Case a uses the $oid and $date object wrappers, and case b gives the same instant as a bare
// string. Both must produce the same TDateTime value, so the trailing Z and zero milliseconds
// change nothing.
TEST(KTJSONReaderTest, DocumentDatabaseWrappers)
{
    const TTestNota a = Read(R"({"_id":{"$oid":"5f1"},"data":{"$date":"2020-01-02T03:04:05.000Z"}})");
    const TTestNota b = Read(R"({"data":"2020-01-02T03:04:05"})");
    EXPECT_EQ(a._id, QStringLiteral("5f1"));
    EXPECT_EQ(a.data.Value, EncodeDateTime(2020, 1, 2, 3, 4, 5, 0).Value);
    EXPECT_EQ(a.data.Value, b.data.Value);
}

// Each text maps to the Value that FromIso8601 returns, with 0 for a text it rejects without
// throwing. T or a space may join date and time, and dash or slash may separate the date, but the
// two may not be mixed. Up to nine fraction digits are dropped, and a time may stand alone after a
// leading T. Out-of-range month, day, hour or minute, day-first order, ten fraction digits, empty
// text and plain words all give 0.
TEST(KTJSONReaderTest, FromIso8601ByLengthAndRange)
{
    struct Case
    {
        const char *text;
        double expected;
    };
    const Case cases[] = {
        {"2020-01-02T03:04:05.000Z", EncodeDateTime(2020, 1, 2, 3, 4, 5, 0)},
        {"2020-01-02 03:04:05", EncodeDateTime(2020, 1, 2, 3, 4, 5, 0)},
        {"2020-01-02T03:04:05.123456789", EncodeDateTime(2020, 1, 2, 3, 4, 5, 0)},
        {"2020/01/02", EncodeDate(2020, 1, 2)},
        {"2020-01-02", EncodeDate(2020, 1, 2)},
        {"T12:30:00", EncodeTime(12, 30, 0, 0)},
        {"{\"$date\":\"2020-01-02\"}", EncodeDate(2020, 1, 2)},
        {"02-01-2020", 0},
        {"2020-01/02", 0},
        {"2020-13-02", 0},
        {"2020-01-32", 0},
        {"2020-01-02X03:04:05", 0},
        {"2020-01-02T24:00:00", 0},
        {"2020-01-02T03:04:05.1234567890", 0},
        {"T12:60:00", 0},
        {"", 0},
        {"abc", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TKTDateTimeHelper::FromIso8601(QString::fromUtf8(c.text)).Value, c.expected) << c.text;
    // Fields that are each in range but name a date that does not exist (30 February), or year 0,
    // raise EConvertError instead of giving 0 as 2020-01-32 does above.
    EXPECT_THROW(TKTDateTimeHelper::FromIso8601(QStringLiteral("2020-02-30")), EConvertError);
    EXPECT_THROW(TKTDateTimeHelper::FromIso8601(QStringLiteral("0000-01-01")), EConvertError);
}

// 0 is written as an empty string and a date with no time as the date alone. The value 0.5 is half
// a day with no date, so it is written as the time alone after a T (T12:00:00). Date and time
// together are written with neither fraction nor zone.
TEST(KTJSONReaderTest, ToIso8601Forms)
{
    EXPECT_EQ(TKTDateTimeHelper::ToIso8601(0.0), QString());
    EXPECT_EQ(TKTDateTimeHelper::ToIso8601(EncodeDate(2024, 1, 2)), QStringLiteral("2024-01-02"));
    EXPECT_EQ(TKTDateTimeHelper::ToIso8601(0.5), QStringLiteral("T12:00:00"));
    EXPECT_EQ(TKTDateTimeHelper::ToIso8601(EncodeDateTime(2024, 1, 2, 13, 4, 5, 0)),
              QStringLiteral("2024-01-02T13:04:05"));
}

// Each property level adds its own prefix on the way out, so the message reads outermost first:
// itens, then origem inside the list element, then data. The list element adds neither an index
// nor an extra level.
TEST(KTJSONReaderTest, ImpossibleDateNamesThePropertyOncePerLevel)
{
    try {
        Read(R"({"data":"2020-02-30"})");
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error on read property data from json: Invalid argument to date encode"));
    }
    try {
        Read(R"({"itens":[{"origem":{"data":"2021-04-31"}}]})");
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error on read property itens from json: Error on read property origem "
                                              "from json: Error on read property data from json: Invalid argument "
                                              "to date encode"));
    }
}

TEST(KTJSONReaderTest, ScalarRules)
{
    // Numeric text and a JSON integer both fill an int member.
    EXPECT_EQ(Read(R"({"qtd":"12"})").qtd, 12);
    EXPECT_EQ(Read(R"({"qtd":12})").qtd, 12);
    // A fractional number gives 0 for an int member: neither the prefilled 3 nor a truncated 12.
    EXPECT_EQ(Read(R"({"qtd":12.5})", [] { TTestNota n; n.qtd = 3; return n; }()).qtd, 0);
    EXPECT_EQ(Read(R"({"qtd":"abc"})").qtd, 0);
    // 4294967296 is 2^32, past the 32-bit range, so qtd becomes 0 rather than a wrapped value.
    EXPECT_EQ(Read(R"({"qtd":4294967296})").qtd, 0);
    // 9007199254740993 cannot be held exactly in a double, so this passes only if the qint64
    // member is filled without going through a double.
    EXPECT_EQ(Read(R"({"grande":9007199254740993})").grande, 9007199254740993LL);
    // The qint64 minimum as text is read exactly.
    EXPECT_EQ(Read(R"({"grande":"-9223372036854775808"})").grande, std::numeric_limits<qint64>::min());

    // Boolean text is matched regardless of case.
    EXPECT_TRUE(Read(R"({"ativo":"TRUE"})").ativo);
    EXPECT_TRUE(Read(R"({"ativo":true})").ativo);
    // The number 1 is not taken as a boolean, so ativo becomes false even though it started true.
    EXPECT_FALSE(Read(R"({"ativo":1})", [] { TTestNota n; n.ativo = true; return n; }()).ativo);

    TTestNota filled;
    filled.texto = QStringLiteral("keep");
    filled.qtd = 5;
    // A null leaves string, int and enumeration members as they were.
    const TTestNota afterNull = Read(R"({"texto":null,"qtd":null,"ambiente":null})", filled);
    EXPECT_EQ(afterNull.texto, QStringLiteral("keep"));
    EXPECT_EQ(afterNull.qtd, 5);
    // A number read into a string member becomes its decimal text, and a QVariant member takes the
    // string as it is.
    EXPECT_EQ(Read(R"({"texto":12})").texto, QStringLiteral("12"));
    EXPECT_EQ(Read(R"({"extra":"x"})").extra, QVariant(QStringLiteral("x")));
    // Currency reads numeric text and equals the same amount built from a double.
    EXPECT_EQ(Read(R"({"total":"10.5"})").total, Currency::FromDouble(10.5));
}

TEST(KTJSONReaderTest, FloatsUnderACommaLocale)
{
    // Under pt-BR, whose decimal separator is a comma, numbers and dotted numeric text must still
    // parse. The default is set back to C right after the reads so later tests run under C.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const TTestNota a = Read(R"({"valor":1.5,"valores":[1.5,"2.25"]})");
    // Non-numeric text gives 0 rather than keeping the prefilled 9.
    const TTestNota b = Read(R"({"valor":"abc"})", [] { TTestNota n; n.valor = 9; return n; }());
    QLocale::setDefault(QLocale::c());
    EXPECT_DOUBLE_EQ(a.valor, 1.5);
    EXPECT_EQ(a.valores, (QList<double>{1.5, 2.25}));
    EXPECT_DOUBLE_EQ(b.valor, 0);
}

// Names match without case, and an unknown name gives the first enumerator, taProducao. An empty
// or blank string leaves the member as it was. In a list, an unknown name also becomes taProducao
// and is kept as an element rather than skipped.
TEST(KTJSONReaderTest, EnumerationRules)
{
    TTestNota homologacao;
    homologacao.ambiente = TTestAmbiente::taHomologacao;
    EXPECT_EQ(Read(R"({"ambiente":"TAHOMOLOGACAO"})").ambiente, TTestAmbiente::taHomologacao);
    EXPECT_EQ(Read(R"({"ambiente":"x"})", homologacao).ambiente, TTestAmbiente::taProducao);
    EXPECT_EQ(Read(R"({"ambiente":""})", homologacao).ambiente, TTestAmbiente::taHomologacao);
    EXPECT_EQ(Read(R"({"ambiente":"  "})", homologacao).ambiente, TTestAmbiente::taHomologacao);
    EXPECT_EQ(Read(R"({"ambientes":["taHomologacao","x"]})").ambientes,
              (QList<TTestAmbiente>{TTestAmbiente::taHomologacao, TTestAmbiente::taProducao}));

    // The JSONEnum class info on TTestNomes maps tipo to the names PRD and HML. Lowercase hml
    // selects taHomologacao, while the enumerator's own name no longer matches and gives
    // taProducao.
    TTestNomes nomes;
    TKTJSONDefault::Serializer<TTestNomes>(true)->JsonObjectToObject(nomes, Parse(R"({"tipo":"hml"})"));
    EXPECT_EQ(nomes.tipo, TTestAmbiente::taHomologacao);
    TKTJSONDefault::Serializer<TTestNomes>(true)->JsonObjectToObject(nomes, Parse(R"({"tipo":"taHomologacao"})"));
    EXPECT_EQ(nomes.tipo, TTestAmbiente::taProducao);
}

// Lists of gadgets append what is read after their existing elements, while string and scalar
// lists are replaced by the array.
TEST(KTJSONReaderTest, ListsAppendAndArraysReplace)
{
    TTestNota nota;
    nota.itens = {TTestItem{QStringLiteral("a"), 1, {}}, TTestItem{QStringLiteral("b"), 2, {}}};
    nota.chaves = {QStringLiteral("old")};
    // The three new items follow a and b, giving five. The last one, holding only a nested origem,
    // is still added.
    nota = Read(R"({"itens":[{"codigo":"c"},{"codigo":"d","quantidade":4.5},{"origem":{"numero":"9"}}],
                    "chaves":["k1","k2"],"numeros":[1,"2"]})",
                nota);
    ASSERT_EQ(nota.itens.size(), 5);
    EXPECT_EQ(nota.itens[0].codigo, QStringLiteral("a"));
    EXPECT_EQ(nota.itens[3].codigo, QStringLiteral("d"));
    EXPECT_DOUBLE_EQ(nota.itens[3].quantidade, 4.5);
    EXPECT_EQ(nota.itens[4].origem.numero, QStringLiteral("9"));
    EXPECT_EQ(nota.chaves, (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
    EXPECT_EQ(nota.numeros, (QList<int>{1, 2}));
    // Not an array: left alone.
    EXPECT_EQ(Read(R"({"chaves":"x"})", nota).chaves, nota.chaves);
    // Array elements that are not integers raise the conversion error, named by the property.
    try {
        // The message names the list property and the offending element text.
        Read(R"({"numeros":["x"]})");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error on read property numeros from json: 'x' is not a valid integer value"));
    }
    // A list element that cannot be taken as text.
    try {
        Read(R"({"ambientes":[{}]})");
        FAIL();
    } catch (const EJSONException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error on read property ambientes from json: Conversion from "
                                              "TJSONObject to string is not supported"));
    }
}

// For both entry points, text that is not JSON yields an empty optional. Valid JSON of the wrong
// shape (an array for an object, an object for a list) throws EInvalidCast.
TEST(KTJSONReaderTest, ReaderEntryPoints)
{
    auto reader = TKTJSONDefault::Serializer<TTestItem>(true);
    EXPECT_FALSE(reader->JsonStringToObject(QStringLiteral("{broken")).has_value());
    EXPECT_THROW(reader->JsonStringToObject(QStringLiteral("[]")), EInvalidCast);
    EXPECT_EQ(reader->JsonStringToObject(QStringLiteral(R"({"codigo":"x"})"))->codigo, QStringLiteral("x"));
    const auto list = reader->JsonStringToList(QStringLiteral(R"([{"codigo":"1"},{"codigo":"2"}])"));
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(1).codigo, QStringLiteral("2"));
    EXPECT_FALSE(reader->JsonStringToList(QStringLiteral("nope")).has_value());
    EXPECT_THROW(reader->JsonStringToList(QStringLiteral("{}")), EInvalidCast);
}

TEST(KTJSONReaderTest, ObjectOperationsKeepDefaultsForEmptyMembers)
{
    TTestNota nota;
    nota.qtd = 5;
    nota.texto = QStringLiteral("keep");
    // FromJSONString treats 0 and empty text as absent, so qtd and texto keep 5 and keep, while
    // the non-empty descricao replaces its member.
    FromJSONString(nota, QStringLiteral(R"({"qtd":0,"texto":"","descricao":"novo"})"));
    EXPECT_EQ(nota.qtd, 5);
    EXPECT_EQ(nota.texto, QStringLiteral("keep"));
    EXPECT_EQ(nota.descricao, QStringLiteral("novo"));
    // Text that is not JSON changes nothing and raises nothing, whereas an array raises
    // EInvalidCast.
    FromJSONString(nota, QStringLiteral("not json"));
    EXPECT_THROW(FromJSONString(nota, QStringLiteral("[]")), EInvalidCast);
    const TTestNota before = nota;
    // A null object pointer leaves the model equal to its copy taken before the call.
    FromJSONObject(nota, static_cast<const QJsonObject *>(nullptr));
    EXPECT_EQ(nota, before);
}

TEST(KTJSONReaderTest, SettersAndReadOnlyProperties)
{
    TTestSetter setter;
    // The value reaches inscricao through its WRITE setter, so it is stored trimmed. The read-only
    // calculado ignores its JSON value and is written with its getter's result. The invokable
    // Dobro does not appear in the output.
    TKTJSONDefault::Serializer<TTestSetter>(true)->JsonObjectToObject(
        setter, Parse(R"({"inscricao":"  123 ","calculado":"x"})"));
    EXPECT_EQ(setter.inscricao(), QStringLiteral("123"));
    EXPECT_EQ(ToJSONString(setter), QStringLiteral(R"({"inscricao":"123","calculado":"c"})"));
}

// Writes a model with every kind of member and reads it back into a fresh one. extra is copied
// across, so it is left out of the comparison. valor is checked with EXPECT_DOUBLE_EQ, which
// allows four units in the last place, because 0.1 + 0.2 differs from 0.3 only in its last bits;
// it is then copied so the full comparison ignores how it was printed.
TEST(KTJSONReaderTest, RoundTripOfAFullModel)
{
    TTestNota nota;
    nota.Id = QStringLiteral("1");
    nota.texto = QStringLiteral("linha\ncom \"aspas\"");
    nota.qtd = 3;
    nota.grande = -9007199254740993LL;
    nota.valor = 0.1 + 0.2;
    nota.total = Currency::FromDouble(1234.5678);
    nota.ativo = true;
    nota.ambiente = TTestAmbiente::taHomologacao;
    nota.data = EncodeDateTime(2023, 12, 31, 23, 59, 59, 0);
    nota.endereco.logradouro = QStringLiteral("Rua");
    nota.itens = {TTestItem{QStringLiteral("a"), 1.25, {}}};
    nota.chaves = {QStringLiteral("k")};
    nota.numeros = {7};
    nota.valores = {2.5};
    nota.ambientes = {TTestAmbiente::taHomologacao};
    nota.descricao = QStringLiteral("d");
    TTestNota back;
    FromJSONString(back, ToJSONString(nota));
    back.extra = nota.extra;
    EXPECT_DOUBLE_EQ(back.valor, 0.3);
    back.valor = nota.valor;
    EXPECT_EQ(back, nota);
}

namespace
{
// The message of the error that filling AObject from AText raises; empty when none.
template <class T>
QString ReadError(T &AObject, const char *AText)
{
    // Only errors derived from Exception are caught; the object keeps whatever the read stored
    // before the throw.
    try {
        TKTJSONDefault::Serializer<T>(true)->JsonObjectToObject(AObject, Parse(AText));
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

TTestLinha Linha(const char *ANome)
{
    TTestLinha linha;
    linha.nome = QString::fromUtf8(ANome);
    return linha;
}

QStringList Nomes(const QList<TTestLinha> &ALinhas)
{
    QStringList nomes;
    for (const TTestLinha &linha : ALinhas)
        nomes << linha.nome;
    return nomes;
}

// kDataInvalida is the innermost part of every impossible-date message, and Prefixo builds the
// part each property level adds, so nested expectations are built by concatenating outermost
// first.
const QString kDataInvalida = QStringLiteral("Error on read property data from json: Invalid argument to date encode");
QString Prefixo(const char *AProperty)
{
    return QStringLiteral("Error on read property %1 from json: ").arg(QLatin1String(AProperty));
}
} // namespace

// A failure deep inside keeps what was read before it at every level: the members of the outer
// and of the nested objects, and the list elements before the failing one (which is not added).
TEST(KTJSONReaderTest, AFailureLeavesTheObjectPartlyFilledAtEveryLevel)
{
    struct Case
    {
        const char *json;
        // error is empty when the read must succeed. texto, rotulo and linhaNome are the expected
        // scalars, and the two lists are the expected nome of each element, starting from the
        // prefilled antes entries.
        QString error;
        QString texto, rotulo, linhaNome;
        QStringList linhas, linhasInternas;
    };
    // In the first case the failure is in interno.linha.data, so texto, rotulo and linha.nome are
    // kept. The outer linhas, declared after interno, is never read and holds only antes. In the
    // second case x is appended, y fails and is not added, and w is never reached.
    const Case cases[] = {
        {R"({"texto":"a","interno":{"rotulo":"r","linha":{"nome":"n","data":"2021-04-31"}},"linhas":[{"nome":"z"}]})",
         Prefixo("interno") + Prefixo("linha") + kDataInvalida, "a", "r", "n", {"antes"}, {"antes interno"}},
        {R"({"texto":"a","linhas":[{"nome":"x"},{"nome":"y","data":"2020-02-30"},{"nome":"w"}]})",
         Prefixo("linhas") + kDataInvalida, "a", "", "", {"antes", "x"}, {"antes interno"}},
        // Properties go in declaration order (texto, interno, linhas): those after the failing one
        // are not read.
        {R"({"linhas":[{"nome":"w"}],"interno":{"rotulo":"r","linhas":[{"nome":"x"},{"nome":"y","data":"2020-02-30"}]},"texto":"b"})",
         Prefixo("interno") + Prefixo("linhas") + kDataInvalida, "b", "r", "", {"antes"}, {"antes interno", "x"}},
        {R"({"texto":"a","interno":{"rotulo":"r","linha":{"nome":"n"},"linhas":[{"nome":"x"}]},"linhas":[{"nome":"y"}]})",
         QString(), "a", "r", "n", {"antes", "y"}, {"antes interno", "x"}},
    };
    // Every case starts from a fresh model with one element already in each list, so appended
    // lists can be told apart from untouched ones.
    for (const Case &c : cases) {
        TTestParcial parcial;
        parcial.linhas = {Linha("antes")};
        parcial.interno.linhas = {Linha("antes interno")};
        EXPECT_EQ(ReadError(parcial, c.json), c.error) << c.json;
        EXPECT_EQ(parcial.texto, c.texto) << c.json;
        EXPECT_EQ(parcial.interno.rotulo, c.rotulo) << c.json;
        EXPECT_EQ(parcial.interno.linha.nome, c.linhaNome) << c.json;
        EXPECT_EQ(Nomes(parcial.linhas), c.linhas) << c.json;
        EXPECT_EQ(Nomes(parcial.interno.linhas), c.linhasInternas) << c.json;
    }
}

// A number never turns into another number: it is read exactly, or it gives the error of its
// property. Only the int rule stays: what is not a valid 32-bit integer gives 0.
TEST(KTJSONReaderTest, NumbersOutsideTheirPropertyRaiseInsteadOfBecomingOthers)
{
    struct Case
    {
        const char *json;
        const char *property;
        // The value is fetched through the meta-object by property name and compared only when
        // error is empty.
        QVariant expected; // when no error
        QString error;
    };
    // Builds the expected Currency from its scaled integer. The cases show four decimal places are
    // kept: -12.5 gives -125000, and 900000000000000 gives 9000000000000000000.
    const auto currency = [](qint64 AScaled) { return QVariant::fromValue(Currency::FromScaled(AScaled)); };
    // A JSON number that does not fit in qint64 arrives as a double, so 9223372036854775808
    // appears in the messages in its rounded form 9223372036854776000. Unsigned members refuse
    // such a double as inexact, while the same digits as text are read exactly, up to the quint64
    // maximum. 9223372036854775807 fits qint64 and is read exactly as a number.
    const Case cases[] = {
        {R"({"moeda":1e16})", "moeda", {}, Prefixo("moeda") + "'1E16' is out of the range of Currency"},
        {R"({"moeda":1e300})", "moeda", {}, Prefixo("moeda") + "'1E300' is out of the range of Currency"},
        {R"({"moeda":"1e300"})", "moeda", {}, Prefixo("moeda") + "'1E300' is out of the range of Currency"},
        {R"({"moeda":-1e16})", "moeda", {}, Prefixo("moeda") + "'-1E16' is out of the range of Currency"},
        {R"({"moeda":900000000000000})", "moeda", currency(9000000000000000000LL), {}},
        {R"({"moeda":-12.5})", "moeda", currency(-125000), {}},
        {R"({"semSinal":9223372036854775808})", "semSinal", {},
         Prefixo("semSinal") + "'9223372036854776000' is too large to be read exactly as UInt64"},
        {R"({"semSinal":18446744073709551615})", "semSinal", {},
         Prefixo("semSinal") + "'18446744073709552000' is too large to be read exactly as UInt64"},
        {R"({"semSinal":"18446744073709551615"})", "semSinal", QVariant(quint64(18446744073709551615ULL)), {}},
        {R"({"semSinal":"9223372036854775808"})", "semSinal", QVariant(quint64(9223372036854775808ULL)), {}},
        {R"({"semSinal":"18446744073709551616"})", "semSinal", {},
         Prefixo("semSinal") + "'18446744073709551616' is out of the range of UInt64"},
        {R"({"semSinal":-1})", "semSinal", {}, Prefixo("semSinal") + "'-1' is out of the range of UInt64"},
        {R"({"semSinal":9223372036854775807})", "semSinal", QVariant(quint64(9223372036854775807ULL)), {}},
        {R"({"grande":9223372036854775807})", "grande", QVariant(qint64(9223372036854775807LL)), {}},
        {R"({"grande":9223372036854775808})", "grande", {},
         Prefixo("grande") + "'9223372036854776000' is out of the range of Int64"},
        {R"({"grande":"9223372036854775808"})", "grande", {},
         Prefixo("grande") + "'9223372036854775808' is out of the range of Int64"},
        {R"({"grande":"-9223372036854775809"})", "grande", {},
         Prefixo("grande") + "'-9223372036854775809' is out of the range of Int64"},
        {R"({"grande":"12.5"})", "grande", QVariant(qint64(0)), {}},
        {R"({"positivo":4294967295})", "positivo", QVariant(uint(4294967295U)), {}},
        {R"({"positivo":-1})", "positivo", {}, Prefixo("positivo") + "'-1' is out of the range of Cardinal"},
        {R"({"positivo":4294967296})", "positivo", {}, Prefixo("positivo") + "'4294967296' is out of the range of Cardinal"},
        {R"({"inteiro":3000000000})", "inteiro", QVariant(0), {}},
        {R"({"inteiro":"3000000000"})", "inteiro", QVariant(0), {}},
        {R"({"inteiro":-2147483649})", "inteiro", QVariant(0), {}},
        {R"({"inteiro":-2147483648})", "inteiro", QVariant(-2147483647 - 1), {}},
        {R"({"inteiro":"$7FFFFFFF"})", "inteiro", QVariant(2147483647), {}},
        {R"({"simples":1e300})", "simples", {}, Prefixo("simples") + "'1E300' is out of the range of Single"},
        {R"({"real":1e300})", "real", QVariant(1e300), {}},
        {R"({"inteiros":[1,3000000000]})", "inteiros", {}, Prefixo("inteiros") + "'3000000000' is out of the range of Integer"},
        {R"({"inteiros":["-1","2147483648"]})", "inteiros", {}, Prefixo("inteiros") + "'2147483648' is out of the range of Integer"},
    };
    // Out-of-range values for an int member give 0 with no error, yet the same values inside a
    // QList<int> raise an error naming the list. float members refuse the 1e300 that double
    // members keep, and fractional text for qint64 gives 0.
    for (const Case &c : cases) {
        TTestNumeros numeros;
        numeros.inteiro = 7; // a value the reading must replace, never keep
        const QString error = ReadError(numeros, c.json);
        EXPECT_EQ(error, c.error) << c.json;
        if (c.error.isEmpty()) {
            const QMetaProperty property = TTestNumeros::staticMetaObject.property(
                TTestNumeros::staticMetaObject.indexOfProperty(c.property));
            EXPECT_EQ(property.readOnGadget(&numeros), c.expected) << c.json;
        }
    }
}

// Every place that makes money out of a double checks the range the same way.
TEST(KTJSONReaderTest, CurrencyFromADoubleChecksItsRange)
{
    // With four decimal places, -900000000000000 scales to -9000000000000000000 and 0.00125 to
    // 12.5 units, which comes out as 13.
    EXPECT_EQ(Currency::FromDouble(-900000000000000.0).Scaled, -9000000000000000000LL);
    EXPECT_EQ(Currency::FromDouble(0.00125).Scaled, 13);
    // 1e15 scaled by four decimals would be 1e19, past the qint64 maximum of about 9.22e18, so it
    // throws like the infinities and NaN.
    for (const double value : {1e15, -1e15, 1e300, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(Currency::FromDouble(value), EConvertError) << value;
}
