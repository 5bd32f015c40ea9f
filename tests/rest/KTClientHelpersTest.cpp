/*
 * Tests the KTClient JSON helpers and the in-memory TKTClientDataSet. The helpers are checked for
 * ISO date text in both directions, turning the current record or every record into JSON, and
 * reading JSON back with fields inferred from the members met. The data set is checked for its
 * cursor, its conversion of values to each field's type, and the Qt item model over it.
 * SampleDataSet builds two records over nine fields of different types; the second record holds
 * nulls.
 */
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "rest/KTClient.Core.Helpers.h"
#include "rest/KTClient.DataSet.h"
#include "rest/KTClient.DataSet.Model.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace
{
// AText must hold a JSON array, and its first element is returned.
QJsonValue ParseValue(const char *AText)
{
    return QJsonDocument::fromJson(AText).array().first();
}

TEST(KTClientHelpers, DateTimeToIsoWritesDateTimeOrBoth)
{
    // Zero writes nothing. A value with no fraction writes only the date, and one with no whole
    // part writes only the time.
    EXPECT_EQ(DateTimeToIso(0.0), QString());
    EXPECT_EQ(DateTimeToIso(EncodeDate(2024, 1, 2)), QStringLiteral("2024-01-02"));
    EXPECT_EQ(DateTimeToIso(0.5), QStringLiteral("T12:00:00"));
    EXPECT_EQ(DateTimeToIso(EncodeDateTime(2024, 1, 2, 13, 4, 5, 0)), QStringLiteral("2024-01-02T13:04:05"));
    // Fractions of a second are not written.
    EXPECT_EQ(DateTimeToIso(EncodeDateTime(2024, 1, 2, 13, 4, 5, 999)), QStringLiteral("2024-01-02T13:04:05"));
}

// Accepted shapes use '-' or '/' in the date, 'T' or a space before the time, and an optional Z,
// milliseconds with Z, or an offset. The -03:00 offset gives the same value as no offset, so the
// offset does not move the result. Anything else, including single-digit months or days, gives 0.
TEST(KTClientHelpers, IsoToDateTimeReadsTheThreeShapes)
{
    const TDateTime moment = EncodeDateTime(2024, 1, 2, 13, 4, 5, 0);
    const struct
    {
        const char *Text;
        double Expected;
    } cases[] = {
        {"T12:30:45", EncodeTime(12, 30, 45, 0)},
        {"2024-01-02", EncodeDate(2024, 1, 2)},
        {"2024/01/02", EncodeDate(2024, 1, 2)},
        {"2024-01-02T13:04:05", moment},
        {"2024-01-02 13:04:05", moment},
        {"2024-01-02T13:04:05Z", moment},
        {"2024-01-02T13:04:05.123Z", moment},
        {"2024-01-02T13:04:05-03:00", moment},
        // Not recognised: 0.
        {"2024-01-02T13:04:05.123456", 0},
        {"2024-01-02T13:04:05.123-03:00", 0},
        {"2024-01/02", 0},
        {"2024.01.02", 0},
        {"2024-13-02", 0},
        {"2024-01-32", 0},
        {"T24:00:00", 0},
        {"T12:60:00", 0},
        {"12:30:450", 0},
        {"2024-01-02X13:04:05", 0},
        {"2024-01-02T13-04-05", 0},
        {"abcd-01-02", 0},
        {"", 0},
        {"2024-1-2", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(IsoToDateTime(QString::fromLatin1(c.Text)).Value, c.Expected) << c.Text;
}

TEST(KTClientHelpers, IsoToDateTimeRaisesForDaysThatDoNotExist)
{
    // Text of the right shape naming a day that does not exist raises, unlike 2024-01-32, which
    // already fails the shape check and gives 0. 2023 is not a leap year, and year 0 is rejected.
    EXPECT_THROW(IsoToDateTime(QStringLiteral("2023-02-30")), EConvertError);
    EXPECT_THROW(IsoToDateTime(QStringLiteral("0000-01-01")), EConvertError);
    EXPECT_THROW(IsoToDateTime(QStringLiteral("2023-02-29 10:00:00")), EConvertError);
}

TKTClientDataSet SampleDataSet()
{
    TKTClientDataSet dataSet;
    dataSet.AddField(QStringLiteral("nome"), TKTFieldType::ftWideString)
        .AddField(QStringLiteral("codigo"), TKTFieldType::ftInteger)
        .AddField(QStringLiteral("grande"), TKTFieldType::ftLargeint)
        .AddField(QStringLiteral("valor"), TKTFieldType::ftFloat)
        .AddField(QStringLiteral("preco"), TKTFieldType::ftCurrency)
        .AddField(QStringLiteral("ativo"), TKTFieldType::ftBoolean)
        .AddField(QStringLiteral("emissao"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("sigla"), TKTFieldType::ftFixedChar)
        .AddField(QStringLiteral("dados"), TKTFieldType::ftBlob);
    dataSet.AppendRecord({QStringLiteral("Ação"), 7, Q_INT64_C(5000000000), 2.5,
                          QVariant::fromValue(Currency::FromDouble(19.9)), true,
                          QVariant::fromValue(EncodeDateTime(2024, 1, 2, 13, 4, 5, 0)), QStringLiteral("SP"),
                          QByteArray("\x01\x02")});
    dataSet.AppendRecord({QStringLiteral("Beta"), QVariant(), QVariant(), 3.5, QVariant(), false,
                          QVariant::fromValue(EncodeDate(2024, 2, 3)), QVariant(), QVariant()});
    return dataSet;
}

TEST(KTClientHelpers, RecordToJSONKeepsValuesByFieldType)
{
    TKTClientDataSet dataSet = SampleDataSet();
    dataSet.First();
    const QJsonObject first = DataSetRecordToJSONObject(dataSet);
    // Fractions and 64-bit integers are kept; fixed-char and blob fields give no member.
    EXPECT_EQ(first, QJsonDocument::fromJson(R"({"nome":"Ação","codigo":7,"grande":5000000000,"valor":2.5,
        "preco":19.9,"ativo":true,"emissao":"2024-01-02T13:04:05"})")
                         .object());
    dataSet.Next();
    // Null fields give no member.
    EXPECT_EQ(DataSetRecordToJSONObject(dataSet),
              QJsonDocument::fromJson(R"({"nome":"Beta","valor":3.5,"ativo":false,"emissao":"2024-02-03"})").object());
}

TEST(KTClientHelpers, DataSetToJSONArrayWalksEveryRowAndPutsTheCursorBack)
{
    TKTClientDataSet dataSet = SampleDataSet();
    // Only the first field is given, so the rest of the record is null, as the third array element
    // shows.
    dataSet.AppendRecord({QStringLiteral("Gama")});
    // The cursor sits on the second record, and it must be back there after the walk.
    dataSet.MoveTo(1);
    const QJsonArray array = DataSetToJSONArray(dataSet);
    ASSERT_EQ(array.size(), 3);
    EXPECT_EQ(array[0].toObject().value(QStringLiteral("nome")).toString(), QStringLiteral("Ação"));
    EXPECT_EQ(array[2].toObject(), QJsonObject({{QStringLiteral("nome"), QStringLiteral("Gama")}}));
    EXPECT_EQ(dataSet.RecNo(), 1);
    EXPECT_FALSE(dataSet.Eof());

    TKTClientDataSet empty;
    empty.AddField(QStringLiteral("a"), TKTFieldType::ftInteger);
    EXPECT_EQ(DataSetToJSONArray(empty), QJsonArray());
    // An empty set leaves the cursor at -1.
    EXPECT_EQ(empty.RecNo(), -1);
}

TEST(KTClientHelpers, JSONToDataSetBuildsFieldsFromTheMembersMet)
{
    TKTClientDataSet dataSet;
    dataSet.AddField(QStringLiteral("old"), TKTFieldType::ftString);
    // The field "old" set beforehand does not survive, since fields are rebuilt from the JSON.
    // Fields are added in the order their members are first met. A member whose values differ in
    // type across objects becomes a wide string ("misto": 1 then "um"). An integer that later
    // meets a fraction becomes a float ("valor": 2 then 2.75). A nested object becomes a wide memo
    // holding compact JSON text.
    JSONToDataSet(QJsonDocument::fromJson(R"([
        {"id": 1, "nome": "A", "ativo": true, "valor": 2},
        {"id": 2, "nome": null, "valor": 2.75, "extra": {"x": [1, 2]}, "grande": 5000000000},
        {"id": 3, "misto": 1},
        {"misto": "um"}
    ])").array(),
                  dataSet);
    QStringList names;
    QList<TKTFieldType> types;
    for (const auto &field : dataSet.Fields()) {
        names << field.Name;
        types << field.DataType;
    }
    // Members of one object come in the order JSON objects keep (by name).
    EXPECT_EQ(names, QStringList({"ativo", "id", "nome", "valor", "extra", "grande", "misto"}));
    EXPECT_EQ(types, QList<TKTFieldType>({TKTFieldType::ftBoolean, TKTFieldType::ftInteger,
                                          TKTFieldType::ftWideString, TKTFieldType::ftFloat,
                                          TKTFieldType::ftWideMemo, TKTFieldType::ftLargeint,
                                          TKTFieldType::ftWideString}));
    ASSERT_EQ(dataSet.RecordCount(), 4);
    // The cursor is left on the first record.
    EXPECT_EQ(dataSet.RecNo(), 0);
    dataSet.MoveTo(1);
    EXPECT_TRUE(dataSet.IsNull(QStringLiteral("nome")));
    // A member absent from an object is null in that record.
    EXPECT_TRUE(dataSet.IsNull(QStringLiteral("ativo")));
    EXPECT_EQ(dataSet.Value(QStringLiteral("valor")).toDouble(), 2.75);
    EXPECT_EQ(dataSet.Value(QStringLiteral("extra")).toString(), QStringLiteral(R"({"x":[1,2]})"));
    EXPECT_EQ(dataSet.Value(QStringLiteral("grande")).toLongLong(), Q_INT64_C(5000000000));
    dataSet.MoveTo(2);
    EXPECT_EQ(dataSet.Value(QStringLiteral("misto")).toString(), QStringLiteral("1"));
}

TEST(KTClientHelpers, JSONToDataSetTakesObjectsScalarsAndNothing)
{
    TKTClientDataSet dataSet;
    // A single object gives one record.
    JSONToDataSet(QJsonObject{{QStringLiteral("a"), 1}}, dataSet);
    EXPECT_EQ(dataSet.RecordCount(), 1);
    EXPECT_EQ(dataSet.Value(QStringLiteral("a")).toInt(), 1);

    // An array of non-objects gives one field named Value and one record per element, replacing
    // the field "a".
    JSONToDataSet(ParseValue("[[\"x\", \"y\"]]"), dataSet);
    ASSERT_EQ(dataSet.FieldCount(), 1);
    EXPECT_EQ(dataSet.Field(0).Name, QStringLiteral("Value"));
    EXPECT_EQ(dataSet.RecordCount(), 2);

    // A plain scalar leaves the set with no fields and no records.
    JSONToDataSet(QJsonValue(QStringLiteral("text")), dataSet);
    EXPECT_EQ(dataSet.FieldCount(), 0);
    EXPECT_EQ(dataSet.RecordCount(), 0);
}

TEST(KTClientHelpers, DataSetsGoToJSONAndBack)
{
    const QJsonArray original = QJsonDocument::fromJson(R"([
        {"ativo": true, "codigo": 10, "nome": "Ação", "valor": 1.25},
        {"ativo": false, "codigo": 20, "nome": "Beta", "valor": 3},
        {"codigo": 30, "nome": "Gama"}
    ])")
                                    .array();
    TKTClientDataSet dataSet;
    JSONToDataSet(original, dataSet);
    // The third object lacks "ativo" and "valor". It comes back the same because null fields give
    // no member.
    EXPECT_EQ(DataSetToJSONArray(dataSet), original);

    TKTClientDataSet copy;
    JSONToDataSet(DataSetToJSONArray(dataSet), copy);
    // Relies on TKTClientDataSet comparing equal by fields and records.
    EXPECT_EQ(copy, dataSet);
}

TEST(KTClientDataSet, CursorMovesLikeADatabaseCursor)
{
    TKTClientDataSet dataSet;
    dataSet.AddField(QStringLiteral("n"), TKTFieldType::ftInteger);
    // An empty set is at both ends at once.
    EXPECT_TRUE(dataSet.Eof());
    EXPECT_TRUE(dataSet.Bof());
    for (int i = 1; i <= 3; ++i)
        dataSet.AppendRecord({i});

    QList<int> seen;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        seen << dataSet.Value(0).toInt();
    EXPECT_EQ(seen, QList<int>({1, 2, 3}));
    // Walking past the end leaves RecNo on the last record, index 2.
    EXPECT_EQ(dataSet.RecNo(), 2);

    seen.clear();
    for (dataSet.Last(); !dataSet.Bof(); dataSet.Prior())
        seen << dataSet.Value(0).toInt();
    EXPECT_EQ(seen, QList<int>({3, 2, 1}));

    dataSet.MoveTo(1);
    // Deleting moves the cursor to the next record (3). Deleting the last record moves it to the
    // new last record (1).
    dataSet.Delete();
    EXPECT_EQ(dataSet.Value(0).toInt(), 3);
    dataSet.Delete();
    EXPECT_EQ(dataSet.Value(0).toInt(), 1);
    // A position out of range raises EListError.
    EXPECT_THROW(dataSet.MoveTo(5), EListError);
}

TEST(KTClientDataSet, ValuesAreConvertedToTheFieldsType)
{
    TKTClientDataSet dataSet;
    dataSet.AddField(QStringLiteral("i"), TKTFieldType::ftInteger)
        .AddField(QStringLiteral("f"), TKTFieldType::ftFloat)
        .AddField(QStringLiteral("b"), TKTFieldType::ftBoolean)
        .AddField(QStringLiteral("d"), TKTFieldType::ftDate)
        .AddField(QStringLiteral("s"), TKTFieldType::ftString);
    // Field names are compared without case, so "I" clashes with "i", and SetValue finds "i" under
    // "I".
    EXPECT_THROW(dataSet.AddField(QStringLiteral("I"), TKTFieldType::ftString), EArgumentException);
    // Setting a value before any record exists raises EListError.
    EXPECT_THROW(dataSet.SetValue(0, 1), EListError);
    dataSet.Append();
    dataSet.SetValue(QStringLiteral("I"), QStringLiteral("42"));
    dataSet.SetValue(QStringLiteral("f"), QStringLiteral("2.5"));
    dataSet.SetValue(QStringLiteral("b"), QStringLiteral("TRUE"));
    dataSet.SetValue(QStringLiteral("d"), QStringLiteral("2024-01-02"));
    dataSet.SetValue(QStringLiteral("s"), 12);
    // Integer fields store qint64, whatever the input type.
    EXPECT_EQ(dataSet.Value(0), QVariant(qint64(42)));
    EXPECT_EQ(dataSet.Value(1), QVariant(2.5));
    EXPECT_EQ(dataSet.Value(2), QVariant(true));
    EXPECT_EQ(dataSet.Value(3).value<TDateTime>().Value, EncodeDate(2024, 1, 2).Value);
    EXPECT_EQ(dataSet.AsString(3), QStringLiteral("2024-01-02"));
    EXPECT_EQ(dataSet.Value(4), QVariant(QStringLiteral("12")));
    // Text that is not a number cannot go into an integer field.
    EXPECT_THROW(dataSet.SetValue(0, QStringLiteral("x")), EConvertError);
    EXPECT_THROW(dataSet.Value(QStringLiteral("missing")), EArgumentException);
}

// A float too large for an integer or money field raises instead of storing another number.
TEST(KTClientDataSet, FloatsBeyondAFieldsRangeRaise)
{
    TKTClientDataSet dataSet;
    dataSet.AddField(QStringLiteral("i"), TKTFieldType::ftInteger).AddField(QStringLiteral("c"), TKTFieldType::ftCurrency);
    dataSet.Append();
    // 2.5 is stored as 3 in the integer field, so a half rounds upward. Currency keeps four
    // decimals as a scaled integer: 922337203685.25 × 10000 = 9223372036852500.
    dataSet.SetValue(0, 2.5);
    dataSet.SetValue(1, 922337203685.25);
    EXPECT_EQ(dataSet.Value(0), QVariant(qint64(3)));
    EXPECT_EQ(dataSet.Value(1).value<Currency>().Scaled, 9223372036852500LL);
    for (const double value : {1e19, -1e19, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(dataSet.SetValue(0, value), EConvertError) << value;
        // Dividing by 1000 still leaves 1e16, beyond the largest currency value of about 9.22e14,
        // so it raises too.
        EXPECT_THROW(dataSet.SetValue(1, value / 1000.0), EConvertError) << value;
    }
    // A failed set leaves the value that was there before.
    EXPECT_EQ(dataSet.Value(0), QVariant(qint64(3)));
}

// Integers become money digit for digit, never through a double.
TEST(KTClientDataSet, IntegersBecomeMoneyExactly)
{
    // Scaling by 10000 gives 1234567890123450000, which still fits in qint64.
    EXPECT_EQ(TKTClientDataSet::ConvertValue(TKTFieldType::ftCurrency, QVariant(qint64(123456789012345))).value<Currency>().Scaled,
              1234567890123450000LL);
    EXPECT_EQ(TKTClientDataSet::ConvertValue(TKTFieldType::ftCurrency, QVariant(qint64(-98765432109876))).value<Currency>().Scaled,
              -987654321098760000LL);
    EXPECT_EQ(TKTClientDataSet::ConvertValue(TKTFieldType::ftCurrency, QVariant(7)).value<Currency>().Scaled, 70000);
    // 922337203685478 × 10000 is past the largest qint64, so the conversion raises.
    EXPECT_THROW(TKTClientDataSet::ConvertValue(TKTFieldType::ftCurrency, QVariant(qint64(922337203685478))), EConvertError);
}

TEST(KTClientDataSet, ModelShowsFieldsAsColumnsAndRecordsAsRows)
{
    TKTClientDataSet dataSet = SampleDataSet();
    TKTClientDataSetModel model(&dataSet);
    // One row per record and one column per field.
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 9);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("nome"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Ação"));
    // Currency is shown as 19.9, and a date-time as ISO text without fractions.
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), QStringLiteral("19.9"));
    EXPECT_EQ(model.data(model.index(0, 6)).toString(), QStringLiteral("2024-01-02T13:04:05"));
    // A null field gives an invalid QVariant.
    EXPECT_FALSE(model.data(model.index(1, 1)).isValid());
}
} // namespace
