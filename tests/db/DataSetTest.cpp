/*
 * Tests TOPXDataSet, a result set held in memory and built from field definitions and rows of
 * QVariant, with no database involved. The tests cover walking the cursor, each conversion a field
 * offers, failures for unknown names and values that do not convert, the empty case, handing rows
 * over with TakeData, and integer conversions at the limits of Currency and Int64.
 */
#include <gtest/gtest.h>

#include "db/OPXConn.DataSet.h"
#include "tests/db/DbTestSupport.h"

namespace
{
// The second row stores values in forms other than their declared types: a null name, text for the
// float, a date with no time, and 0 for the boolean. This tests the conversions and not only the
// stored values.
std::unique_ptr<TOPXDataSet> Sample()
{
    return std::make_unique<TOPXDataSet>(
        QList<TOPXFieldDef>{{QStringLiteral("Id"), TFieldType::ftInteger},
                            {QStringLiteral("Nome"), TFieldType::ftWideString},
                            {QStringLiteral("Valor"), TFieldType::ftFloat},
                            {QStringLiteral("Emissao"), TFieldType::ftWideString},
                            {QStringLiteral("Ativo"), TFieldType::ftBoolean}},
        QList<QVariantList>{{1, QStringLiteral("um"), 1.5, QStringLiteral("2024-01-31T13:05:09.000"), true},
                            {2, QVariant(), QStringLiteral("2.25"), QStringLiteral("2024-02-01"), 0}});
}
} // namespace

// Field names are matched regardless of case, so id finds Id. FieldNames keeps the declared case,
// and RecNo counts from 1.
TEST(DataSetTest, ACursorWalksTheRows)
{
    auto ds = Sample();
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->FieldCount(), 5);
    QList<int> ids;
    for (ds->First(); !ds->Eof(); ds->Next())
        ids << ds->FieldByName(QStringLiteral("id")).AsInteger();
    EXPECT_EQ(ids, (QList<int>{1, 2}));
    ds->Last();
    EXPECT_EQ(ds->RecNo(), 2);
    ds->Prior();
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->FieldNames(), (QStringList{QStringLiteral("Id"), QStringLiteral("Nome"), QStringLiteral("Valor"),
                                             QStringLiteral("Emissao"), QStringLiteral("Ativo")}));
}

// A field reference stays bound to its column, so after Next the same nome reads the second row's
// null. The float 1.5 gives a scaled Currency of 15000, the text 2.25 converts to a float, and the
// date-only text gives midnight of that day.
TEST(DataSetTest, FieldsReadTheirValuesInEveryForm)
{
    auto ds = Sample();
    TOPXField &nome = ds->FieldByName(QStringLiteral("NOME"));
    EXPECT_EQ(nome.FieldName(), QStringLiteral("Nome"));
    EXPECT_EQ(nome.AsString(), QStringLiteral("um"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("valor")).AsFloat(), 1.5);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("valor")).AsCurrency(), Currency::FromScaled(15000));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("emissao")).AsDateTime().Value, EncodeDateTime(2024, 1, 31, 13, 5, 9, 0).Value);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ativo")).AsBoolean());
    ds->Next();
    EXPECT_TRUE(nome.IsNull());
    EXPECT_EQ(nome.AsString(), QString());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("valor")).AsFloat(), 2.25);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("emissao")).AsDateTime().Value, EncodeDate(2024, 2, 1).Value);
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("ativo")).AsBoolean());
}

// FindField returns nullptr for an unknown name, whereas FieldByName throws with the name in its
// message.
TEST(DataSetTest, UnknownFieldsAndValuesThatDoNotConvertFail)
{
    auto ds = Sample();
    EXPECT_EQ(ds->FindField(QStringLiteral("nada")), nullptr);
    EXPECT_EQ(MessageOf([&] { ds->FieldByName(QStringLiteral("nada")); }), QStringLiteral("Field 'nada' not found"));
    EXPECT_EQ(MessageOf([&] { ds->FieldByName(QStringLiteral("nome")).AsInteger(); }),
              QStringLiteral("Could not convert variant of type (UnicodeString) into type (Integer)"));
}

// With no rows, the cursor is at Eof, RecNo is 0, and a field reads as null, with an AsInteger of
// 0.
TEST(DataSetTest, AnEmptyDataSetIsAtItsEndAndReadsNulls)
{
    TOPXDataSet ds({{QStringLiteral("a"), TFieldType::ftInteger}}, {});
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Fields(0).IsNull());
    EXPECT_EQ(ds.Fields(0).AsInteger(), 0);
}

// The source had moved to row 2, yet the data set taken from it starts on row 1. The source is
// left inactive and has no fields.
TEST(DataSetTest, TakeDataHandsTheRowsOverAndCloses)
{
    auto ds = Sample();
    ds->Next();
    auto taken = ds->TakeData();
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->FieldCount(), 0);
    EXPECT_EQ(taken->RecordCount(), 2);
    EXPECT_EQ(taken->RecNo(), 1);
    EXPECT_EQ(taken->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("um"));
}

TEST(DataSetTest, IntegersBecomeAmountsDigitForDigit)
{
    // A double keeps 15 or 16 digits: integers never go through one on their way to an amount.
    struct TCase
    {
        QVariant Value;
        qint64 Scaled;
    };
    // Each scaled value is the integer times 10000. For example, 922337203685477 gives
    // 9223372036854770000, the largest whole amount under Int64's maximum of 9223372036854775807.
    const TCase cases[] = {
        {QVariant(qlonglong(123456789012345)), 1234567890123450000LL},
        {QVariant(qlonglong(-98765432109876)), -987654321098760000LL},
        {QVariant(qlonglong(922337203685477)), 9223372036854770000LL},
        {QVariant(qlonglong(-922337203685477)), -9223372036854770000LL},
        {QVariant(qulonglong(123456789012345)), 1234567890123450000LL},
        {QVariant(uint(4000000000u)), 40000000000000LL},
        {QVariant(int(-7)), -70000},
    };
    for (const TCase &c : cases) {
        TOPXDataSet ds(QList<TOPXFieldDef>{{QStringLiteral("n"), TFieldType::ftLargeint}}, QList<QVariantList>{{c.Value}});
        EXPECT_EQ(ds.Fields(0).AsCurrency(), Currency::FromScaled(c.Scaled)) << c.Value.toString().toStdString();
    }
    // Beyond Currency's range: an error, never another amount.
    for (const QVariant &beyond : {QVariant(qlonglong(922337203685478)), QVariant(qlonglong(-922337203685478)),
                                   QVariant(std::numeric_limits<qlonglong>::max()), QVariant(std::numeric_limits<qulonglong>::max())}) {
        // 922337203685478 times 10000 is 9223372036854780000, which is past Int64's maximum, so
        // the conversion must throw EConvertError.
        TOPXDataSet ds(QList<TOPXFieldDef>{{QStringLiteral("n"), TFieldType::ftLargeint}}, QList<QVariantList>{{beyond}});
        EXPECT_THROW(ds.Fields(0).AsCurrency(), EConvertError) << beyond.toString().toStdString();
    }
    // Unsigned 64-bit integers read as Int64 exactly, or fail when they do not fit.
    TOPXDataSet ds(QList<TOPXFieldDef>{{QStringLiteral("n"), TFieldType::ftLargeint}},
                   QList<QVariantList>{{QVariant(qulonglong(9007199254740993ULL))}, {QVariant(std::numeric_limits<qulonglong>::max())}});
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an exact result shows that the
    // value did not pass through a double.
    EXPECT_EQ(ds.Fields(0).AsLargeInt(), 9007199254740993LL);
    ds.Next();
    EXPECT_THROW(ds.Fields(0).AsLargeInt(), EConvertError);
}
