/*
 * Checks the query parameter list and the batch parameter list apart from any connection. AddParam
 * returns a handle to one named parameter, and the list holds TParams whose values, types and
 * nullness the tests read back. Apply is the step that turns a NullIfEmpty parameter with an empty
 * value into null. The batch list holds one TParams per row, filled row by row. Clear detaches
 * handles from the list, so a handle kept past it refuses writes.
 */
#include <QBuffer>
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Firedac.Query.h"
#include "db/OPXConn.Model.QueryParam.h"
#include "tests/db/DbTestSupport.h"

namespace
{
std::shared_ptr<IOPXQueryParams> NewList()
{
    return TOPXConnModelQueryParams::New({});
}
} // namespace

TEST(QueryParamsTest, NamesDifferingInCaseOrEndBlanksReachOneParameter)
{
    auto list = NewList();
    auto first = list->AddParam(QStringLiteral("Nome"), QStringLiteral("a"));
    // Names are matched ignoring case and surrounding blanks. The second call returns the same
    // handle, keeps the first spelling Nome and replaces the value.
    auto second = list->AddParam(QStringLiteral(" NOME\t"), QStringLiteral("b"));
    EXPECT_EQ(first, second);
    ASSERT_EQ(list->Params()->Count(), 1);
    const TParam &param = list->Params()->Items(0);
    EXPECT_EQ(param.Name(), QStringLiteral("Nome"));
    EXPECT_EQ(param.Value().toString(), QStringLiteral("b"));
    EXPECT_EQ(param.DataType(), TFieldType::ftString);
}

TEST(QueryParamsTest, NullIfEmptyTakesEffectAtTheNextApply)
{
    auto list = NewList();
    auto param = list->AddParam(QStringLiteral("t"), QString(), true);
    EXPECT_TRUE(param->NullIfEmpty());
    const TParam &item = list->Params()->Items(0);
    EXPECT_FALSE(item.IsNull());
    EXPECT_EQ(item.Value().toString(), QString());
    list->Apply();
    // Apply changes the value to null but keeps the string data type.
    EXPECT_TRUE(item.IsNull());
    EXPECT_EQ(item.DataType(), TFieldType::ftString);
}

TEST(QueryParamsTest, WhatCountsAsEmptyByDataType)
{
    struct TCase
    {
        const char *What;
        std::function<void(IOPXQueryParams &)> Add;
        bool BecomesNull;
    };
    // Each case adds one parameter named p and applies the list. With the option on, zero numbers,
    // zero currency, zero date and time values, and 1899-12-30 count as empty. A blank text, a
    // later date and false do not, and without the option nothing becomes null.
    const TCase cases[] = {
        {"empty text", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), QString(), true); }, true},
        {"text", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), QStringLiteral(" "), true); }, false},
        {"integer 0", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), 0, true); }, true},
        {"integer 1", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), 1, true); }, false},
        {"float 0", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), 0.0, true); }, true},
        {"currency 0", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), Currency(), true); }, true},
        {"date-time 0", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), TDateTime(0), true); }, true},
        {"date 1899-12-30", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), TDate(EncodeDate(1899, 12, 30)), true); }, true},
        {"date 1899-12-31", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), TDate(EncodeDate(1899, 12, 31)), true); }, false},
        {"time 0", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), TTime(0), true); }, true},
        {"False", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), false, true); }, false},
        {"integer 0 without the option", [](IOPXQueryParams &l) { l.AddParam(QStringLiteral("p"), 0, false); }, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        auto list = NewList();
        c.Add(*list);
        list->Apply();
        EXPECT_EQ(list->Params()->Items(0).IsNull(), c.BecomesNull);
    }
}

TEST(QueryParamsTest, LaterAppliesKeepADataTypeGivenToTheItem)
{
    auto list = NewList();
    auto param = list->AddParam(QStringLiteral("xml"), QStringLiteral("<a/>"));
    // A type set on the TParam after the item's own Apply survives a later Apply of the whole
    // list, and the value stays.
    param->Apply()->SetDataType(TFieldType::ftWideMemo);
    list->Apply();
    EXPECT_EQ(param->Param()->DataType(), TFieldType::ftWideMemo);
    EXPECT_EQ(param->Param()->Value().toString(), QStringLiteral("<a/>"));
}

TEST(QueryParamsTest, GuidsMustBeBraced)
{
    auto list = NewList();
    auto guid = list->AddGuidParam(QStringLiteral("id"), QStringLiteral("{6f1c2d3e-4a5b-6c7d-8e9f-0a1b2c3d4e5f}"));
    EXPECT_EQ(guid->Param()->DataType(), TFieldType::ftGuid);
    // The braced GUID is stored with uppercase hex digits. The same value without braces is
    // refused with a message naming it.
    EXPECT_EQ(guid->Param()->Value().toString(), QStringLiteral("{6F1C2D3E-4A5B-6C7D-8E9F-0A1B2C3D4E5F}"));
    EXPECT_EQ(MessageOf([&] { guid->AsGuid(QStringLiteral("6f1c2d3e-4a5b-6c7d-8e9f-0a1b2c3d4e5f")); }),
              QStringLiteral("'6f1c2d3e-4a5b-6c7d-8e9f-0a1b2c3d4e5f' is not a valid GUID value"));
}

TEST(QueryParamsTest, StreamsLoadTheirBytesUnlessEmpty)
{
    auto list = NewList();
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    auto param = list->AddParam(QStringLiteral("blob"), &empty);
    EXPECT_EQ(param->Param()->DataType(), TFieldType::ftBlob);
    // An empty stream sets the blob type but leaves the parameter unassigned, while AsStream still
    // returns the stream given.
    EXPECT_FALSE(param->Param()->Assigned());
    EXPECT_EQ(param->AsStream(), &empty);

    QByteArray bytes("\x00\x01zip", 5);
    QBuffer full(&bytes);
    full.open(QIODevice::ReadOnly);
    full.seek(3);
    // All five bytes are loaded although the stream sat at position 3, and the position is put
    // back afterwards.
    param->AsStream(&full);
    EXPECT_EQ(param->Param()->Value().toByteArray(), bytes);
    EXPECT_EQ(full.pos(), 3);
}

TEST(QueryParamsTest, GettersConvertTheHeldValue)
{
    auto list = NewList();
    auto p = list->AddParam(QStringLiteral("n"), QStringLiteral("42"));
    EXPECT_EQ(p->AsInteger(), 42);
    EXPECT_EQ(p->AsFloat(), 42.0);
    p->AsFloat(2.5);
    EXPECT_EQ(p->AsString(), QStringLiteral("2.5"));
    // 2.5 held as currency is 25000 scaled units, so currency keeps four decimal places.
    EXPECT_EQ(p->AsCurrency(), Currency::FromScaled(25000));
    p->AsDate(TDate(EncodeDate(2024, 1, 31)));
    EXPECT_EQ(p->AsDateTime().Value, EncodeDate(2024, 1, 31).Value);
    p->AsString(QStringLiteral("abc"));
    EXPECT_EQ(MessageOf([&] { p->AsInteger(); }), QStringLiteral("Could not convert variant of type (UnicodeString) into type (Integer)"));
    EXPECT_EQ(MessageOf([&] { p->AsBoolean(); }), QStringLiteral("Could not convert variant of type (UnicodeString) into type (Boolean)"));
}

TEST(QueryParamsTest, AParameterKeptPastAClearNoLongerWrites)
{
    auto list = NewList();
    auto kept = list->AddParam(QStringLiteral("a"), 1);
    list->Clear();
    EXPECT_EQ(list->Params()->Count(), 0);
    // After Clear the handle's Param is null, and writing through it throws rather than reaching
    // the list.
    EXPECT_EQ(kept->Param(), nullptr);
    EXPECT_EQ(MessageOf([&] { kept->AsInteger(2); }),
              QStringLiteral("Parameter 'a' no longer belongs to a query: its list was cleared"));
}

TEST(QueryBatchParamsTest, RowsAreFilledInOrder)
{
    auto batch = TOPXConnModelQueryBatchParams::New({});
    batch->AddParam(0, QStringLiteral("a"), 1)->AddParam(1, QStringLiteral("a"), 2)->AddParam(1, QStringLiteral("b"), QStringLiteral("x"));
    EXPECT_EQ(batch->Count(), 2);
    // Rows are added only in order: with rows 0 and 1 present, 3 skips a row and is refused, as is
    // a negative index for Params.
    EXPECT_EQ(MessageOf([&] { batch->AddParam(3, QStringLiteral("a"), 3); }), QStringLiteral("Argument out of range"));
    EXPECT_EQ(MessageOf([&] { batch->Params(-1); }), QStringLiteral("Argument out of range"));
    // A refused row leaves nothing behind.
    EXPECT_EQ(batch->Count(), 2);
    EXPECT_EQ(batch->Params(1)->Count(), 2);
    batch->Clear();
    EXPECT_EQ(batch->Count(), 0);
}

TEST(QueryBatchParamsTest, EmptyValuesBecomeNullAtOnceAndRepeatedNamesAppend)
{
    auto batch = TOPXConnModelQueryBatchParams::New({});
    // Unlike the plain list, a batch row turns an empty value into null as it is added, and a
    // repeated name adds a second entry instead of replacing the first.
    batch->AddParam(0, QStringLiteral("t"), QString(), true)->AddParam(0, QStringLiteral("t"), QStringLiteral("later"));
    TParams *row = batch->Params(0);
    ASSERT_EQ(row->Count(), 2);
    EXPECT_TRUE(row->Items(0).IsNull());
    EXPECT_EQ(row->Items(0).DataType(), TFieldType::ftString);
    EXPECT_EQ(row->Items(1).Value().toString(), QStringLiteral("later"));
}
