/*
 * Converts between TDateTime values and ISO text, between dataset rows and JSON, and reads a
 * device whole. Reading JSON into a dataset takes two passes. The first pass classifies every
 * member value with KindOfValue and widens each column's kind with Merge. The second pass creates
 * the fields through FieldTypeOf and fills the rows through ValueFor. Writing JSON walks the rows
 * with DataSetRecordToJSONObject, and a guard puts the cursor back on every exit.
 */
#include "rest/KTClient.Core.Helpers.h"

#include "platform/Currency.h"
#include "rest/KTClient.DataSet.h"

#include <QIODevice>
#include <QJsonDocument>
#include <limits>

namespace
{
// Pads to at least two digits: 7 gives "07", while 123 stays "123".
QString Pad2(int AValue)
{
    return QString::number(AValue).rightJustified(2, QLatin1Char('0'));
}

// Decimal digits at [APos, APos + ALength) of the text (0-based), or -1 when any is not a digit.
int Digits(const QString &AText, int APos, int ALength)
{
    int result = 0;
    // IsoToDateTime checks the text's length before calling, so every index read here is in range.
    for (int i = APos; i < APos + ALength; ++i) {
        const QChar c = AText[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        // Accumulates left to right: "07" gives 0*10+0 = 0, then 0*10+7 = 7.
        result = result * 10 + (c.unicode() - '0');
    }
    return result;
}

// "Thh:nn:ss" (or the time of a date-time) starting at APos, the "T" or blank excluded.
bool ReadTime(const QString &AText, int APos, TDateTime &AResult)
{
    // The separators are checked before any digit. For "T12:30:45" read from index 1, the colons
    // must be at indices 3 and 6.
    if (AText[APos + 2] != QLatin1Char(':') || AText[APos + 5] != QLatin1Char(':'))
        return false;
    const int hour = Digits(AText, APos, 2);
    const int minute = Digits(AText, APos + 3, 2);
    const int second = Digits(AText, APos + 6, 2);
    // A -1 from Digits also fails these lower bounds, so a non-digit and an out-of-range field are
    // refused alike.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    AResult = EncodeTime(hour, minute, second, 0);
    return true;
}

// "yyyy-mm-dd" or "yyyy/mm/dd" at the start of the text.
bool ReadDate(const QString &AText, TDateTime &AResult)
{
    // The separator at index 4 must reappear at index 7, so "yyyy-mm/dd" is refused.
    const QChar separator = AText[4];
    if ((separator != QLatin1Char('-') && separator != QLatin1Char('/')) || AText[7] != separator)
        return false;
    const int year = Digits(AText, 0, 4);
    const int month = Digits(AText, 5, 2);
    const int day = Digits(AText, 8, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    // Fields in range but no such day: the encoder raises, as for any impossible date.
    AResult = EncodeDate(year, month, day);
    return true;
}

// The kinds a JSON column can take. Integer, Largeint and Float are declared in widening order,
// which Merge relies on.
enum class TInferred
{
    None,
    Integer,
    Largeint,
    Float,
    Boolean,
    Text,
    Json
};

// A whole number is Integer when it fits in int and Largeint otherwise: 3.0 is Integer, 3000000000
// is Largeint and 2.5 is Float. Null and undefined give None, so they never decide a column's
// kind.
TInferred KindOfValue(const QJsonValue &AValue)
{
    switch (AValue.type()) {
    case QJsonValue::Bool:
        return TInferred::Boolean;
    case QJsonValue::Double: {
        const double d = AValue.toDouble();
        if (d != double(qint64(d)))
            return TInferred::Float;
        const qint64 n = AValue.toInteger();
        return (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                   ? TInferred::Integer
                   : TInferred::Largeint;
    }
    case QJsonValue::String:
        return TInferred::Text;
    case QJsonValue::Array:
    case QJsonValue::Object:
        return TInferred::Json;
    default:
        return TInferred::None;
    }
}

// Widens a column's kind as values arrive. None yields to anything and equal kinds stay. Numbers
// widen, so Integer then Float gives Float. Any other mix, such as Boolean then Integer, gives
// Text.
TInferred Merge(TInferred ASoFar, TInferred ANext)
{
    if (ASoFar == TInferred::None || ASoFar == ANext)
        return ANext;
    if (ANext == TInferred::None)
        return ASoFar;
    const auto numeric = [](TInferred k) {
        return k == TInferred::Integer || k == TInferred::Largeint || k == TInferred::Float;
    };
    if (numeric(ASoFar) && numeric(ANext))
        return std::max(ASoFar, ANext); // Integer < Largeint < Float
    if (ASoFar == TInferred::Json && ANext == TInferred::Json)
        return TInferred::Json;
    return TInferred::Text;
}

// Json columns become wide memo. Text, and None for a column holding only nulls, become wide
// string.
TKTFieldType FieldTypeOf(TInferred AKind)
{
    switch (AKind) {
    case TInferred::Integer:
        return TKTFieldType::ftInteger;
    case TInferred::Largeint:
        return TKTFieldType::ftLargeint;
    case TInferred::Float:
        return TKTFieldType::ftFloat;
    case TInferred::Boolean:
        return TKTFieldType::ftBoolean;
    case TInferred::Json:
        return TKTFieldType::ftWideMemo;
    default:
        return TKTFieldType::ftWideString;
    }
}

// The text a text field stores for any JSON value: objects and arrays as compact JSON, booleans as
// true or false, and strings unchanged.
QString JsonText(const QJsonValue &AValue)
{
    switch (AValue.type()) {
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(AValue.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(AValue.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // The number as JSON writes it (no locale, no exponent for whole numbers).
        const QByteArray text = QJsonDocument(QJsonArray{AValue}).toJson(QJsonDocument::Compact);
        // Strips the array's brackets, so "[2.5]" gives "2.5".
        return QString::fromUtf8(text.mid(1, text.size() - 2));
    }
    default:
        return AValue.toString();
    }
}

// Null and undefined leave the field null. Text columns go through JsonText, so a column that
// mixes 1 and "a" stores "1" and "a".
QVariant ValueFor(TKTFieldType AType, const QJsonValue &AValue)
{
    if (AValue.isNull() || AValue.isUndefined())
        return {};
    switch (AType) {
    case TKTFieldType::ftInteger:
    case TKTFieldType::ftLargeint:
        return AValue.toInteger();
    case TKTFieldType::ftFloat:
        return AValue.toDouble();
    case TKTFieldType::ftBoolean:
        return AValue.toBool();
    default:
        return JsonText(AValue);
    }
}
} // namespace

QString DateTimeToIso(TDateTime AValue)
{
    if (AValue.Value == 0)
        return {};
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(AValue, year, month, day, hour, minute, second, msec);
    // Pads the year to four digits, so year 5 gives "0005".
    const QString date = QString::number(year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-')
                         + Pad2(month) + QLatin1Char('-') + Pad2(day);
    const QString time = QLatin1Char('T') + Pad2(hour) + QLatin1Char(':') + Pad2(minute)
                         + QLatin1Char(':') + Pad2(second);
    if (TimeOf(AValue).Value == 0)
        return date;
    if (DateOf(AValue).Value == 0)
        return time;
    return date + time;
}

TDateTime IsoToDateTime(const QString &AValue)
{
    const qsizetype length = AValue.size();
    TDateTime date, time;
    // Only "Thh:nn:ss" qualifies, since the leading "T" is required; " 12:30:45" gives 0.
    if (length == 9) {
        if (AValue[0] == QLatin1Char('T') && ReadTime(AValue, 1, time))
            return time;
        return 0.0;
    }
    if (length == 10)
        return ReadDate(AValue, date) ? date : TDateTime(0.0);
    // Lengths 19 to 25 leave room for fractions or a zone after the seconds. Nothing from index 19
    // on is read.
    if (length >= 19 && length <= 25) {
        if (AValue[10] != QLatin1Char(' ') && AValue[10] != QLatin1Char('T'))
            return 0.0;
        // Check the time's shape before the date is encoded, so that malformed text gives 0
        // rather than an encoding error.
        if (!ReadTime(AValue, 11, time) || !ReadDate(AValue, date))
            return 0.0;
        return date.Value + time.Value;
    }
    return 0.0;
}

QJsonObject DataSetRecordToJSONObject(const TKTClientDataSet &ADataSet)
{
    QJsonObject result;
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
        const QVariant value = ADataSet.Value(i);
        if (!value.isValid())
            continue;
        const TKTClientDataSetField &field = ADataSet.Field(i);
        switch (field.DataType) {
        case TKTFieldType::ftString:
        case TKTFieldType::ftMemo:
        case TKTFieldType::ftWideString:
        case TKTFieldType::ftWideMemo:
            result.insert(field.Name, value.toString());
            break;
        case TKTFieldType::ftSmallint:
        case TKTFieldType::ftInteger:
        case TKTFieldType::ftWord:
        case TKTFieldType::ftAutoInc:
        case TKTFieldType::ftLargeint:
        case TKTFieldType::ftLongWord:
        case TKTFieldType::ftShortint:
            result.insert(field.Name, value.toLongLong());
            break;
        case TKTFieldType::ftFloat:
        case TKTFieldType::ftBCD:
        case TKTFieldType::ftFMTBcd:
        case TKTFieldType::ftExtended:
        case TKTFieldType::ftSingle:
            result.insert(field.Name, value.toDouble());
            break;
        case TKTFieldType::ftCurrency:
            result.insert(field.Name, value.value<Currency>().ToDouble());
            break;
        case TKTFieldType::ftBoolean:
            result.insert(field.Name, value.toBool());
            break;
        case TKTFieldType::ftDate:
        case TKTFieldType::ftTime:
        case TKTFieldType::ftDateTime:
        case TKTFieldType::ftTimeStamp:
            // A zero date-time gives "" here, so the member is still written with empty text.
            result.insert(field.Name, DateTimeToIso(value.value<TDateTime>()));
            break;
        // Kinds not listed, such as blobs, add no member.
        default:
            break;
        }
    }
    return result;
}

QJsonArray DataSetToJSONArray(TKTClientDataSet &ADataSet)
{
    // Runs on normal return and when a row throws alike. It returns to the bookmarked row, then
    // steps off the start or the end again if the cursor was at Bof or Eof there.
    struct TRestore
    {
        TKTClientDataSet &DataSet;
        int Bookmark;
        bool Eof, Bof;
        ~TRestore()
        {
            // An empty dataset has no row to go back to.
            if (DataSet.IsEmpty())
                return;
            DataSet.GotoBookmark(Bookmark);
            if (Bof)
                DataSet.Prior();
            if (Eof)
                DataSet.Next();
        }
    } restore{ADataSet, ADataSet.Bookmark(), ADataSet.Eof(), ADataSet.Bof()};

    QJsonArray result;
    ADataSet.First();
    while (!ADataSet.Eof()) {
        result.append(DataSetRecordToJSONObject(ADataSet));
        ADataSet.Next();
    }
    return result;
}

void JSONToDataSet(const QJsonValue &AJSON, TKTClientDataSet &ADataSet)
{
    // Clear comes first, so JSON that is neither an array nor an object still leaves the dataset
    // emptied.
    ADataSet.Clear();
    QJsonArray rows;
    if (AJSON.isArray())
        rows = AJSON.toArray();
    else if (AJSON.isObject())
        rows.append(AJSON);
    else
        return;

    static const QString scalarField = QStringLiteral("Value");
    QStringList names;
    QList<TInferred> kinds;
    // Names match case-insensitively, so "id" and "ID" share one field, named with the spelling
    // met first.
    const auto visit = [&](const QString &AName, const QJsonValue &AValue) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(AName, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0) {
            names.append(AName);
            kinds.append(TInferred::None);
            index = names.size() - 1;
        }
        // A column holding 1, then null, then 2.5 ends as Float. A column holding 1 and then "x"
        // ends as Text.
        kinds[index] = Merge(kinds[index], KindOfValue(AValue));
    };
    for (const QJsonValue row : std::as_const(rows)) {
        if (row.isObject()) {
            const QJsonObject object = row.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                visit(it.key(), it.value());
        } else {
            visit(scalarField, row);
        }
    }

    // Fields are created only after all rows are seen, so each type covers the whole column.
    for (qsizetype i = 0; i < names.size(); ++i)
        ADataSet.AddField(names[i], FieldTypeOf(kinds[i]));
    for (const QJsonValue row : std::as_const(rows)) {
        ADataSet.Append();
        if (row.isObject()) {
            const QJsonObject object = row.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                const int field = ADataSet.FieldIndex(it.key());
                ADataSet.SetValue(field, ValueFor(ADataSet.Field(field).DataType, it.value()));
            }
        } else {
            const int field = ADataSet.FieldIndex(scalarField);
            ADataSet.SetValue(field, ValueFor(ADataSet.Field(field).DataType, row));
        }
    }
    // Leaves the cursor on the first row.
    ADataSet.First();
}

QByteArray ReadWholeStream(QIODevice *AStream)
{
    if (AStream->isSequential())
        return AStream->readAll();
    const qint64 position = AStream->pos();
    // Seeks to 0 so that bytes already read are included. It then restores the position so the
    // caller's next read is unaffected.
    AStream->seek(0);
    QByteArray content = AStream->readAll();
    AStream->seek(position);
    return content;
}
