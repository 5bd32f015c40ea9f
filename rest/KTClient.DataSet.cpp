/*
 * Implements an in-memory dataset that stores rows as QVector<QVariant> cells aligned with the
 * field list, plus a cursor made of a row index and Eof/Bof flags. Values entering through
 * SetValue or AppendRecord pass through ConvertValue, which maps the field type to a kind with
 * KindOf and converts to that kind's representation, raising EConvertError when the value does not
 * fit. AsString does the reverse, turning a stored value back into text. The navigation methods
 * update FCurrent, FEof and FBof together, and AddField widens existing rows so each row matches
 * the field count.
 */
#include "rest/KTClient.DataSet.h"

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "rest/KTClient.Core.Helpers.h"

#include <cmath>

namespace
{
// Groups the many field types into the few representations that ConvertValue and AsString switch
// on.
enum class TKind
{
    Text,
    Integer,
    Float,
    Money,
    Boolean,
    Date,
    Bytes,
    Other
};

// ftUnknown, and any value not listed, falls to Other; ConvertValue then stores the value
// unchanged and AsString formats it with toString.
TKind KindOf(TKTFieldType AType)
{
    switch (AType) {
    case TKTFieldType::ftString:
    case TKTFieldType::ftMemo:
    case TKTFieldType::ftWideString:
    case TKTFieldType::ftWideMemo:
    case TKTFieldType::ftFixedChar:
    case TKTFieldType::ftFixedWideChar:
    case TKTFieldType::ftGuid:
        return TKind::Text;
    case TKTFieldType::ftSmallint:
    case TKTFieldType::ftInteger:
    case TKTFieldType::ftWord:
    case TKTFieldType::ftAutoInc:
    case TKTFieldType::ftLargeint:
    case TKTFieldType::ftLongWord:
    case TKTFieldType::ftShortint:
    case TKTFieldType::ftByte:
        return TKind::Integer;
    case TKTFieldType::ftFloat:
    case TKTFieldType::ftBCD:
    case TKTFieldType::ftFMTBcd:
    case TKTFieldType::ftExtended:
    case TKTFieldType::ftSingle:
        return TKind::Float;
    case TKTFieldType::ftCurrency:
        return TKind::Money;
    case TKTFieldType::ftBoolean:
        return TKind::Boolean;
    case TKTFieldType::ftDate:
    case TKTFieldType::ftTime:
    case TKTFieldType::ftDateTime:
    case TKTFieldType::ftTimeStamp:
        return TKind::Date;
    case TKTFieldType::ftBytes:
    case TKTFieldType::ftVarBytes:
    case TKTFieldType::ftBlob:
        return TKind::Bytes;
    case TKTFieldType::ftUnknown:
        break;
    }
    return TKind::Other;
}

// Lets integer fields round floating input instead of going through toLongLong.
bool IsFloating(const QVariant &AValue)
{
    return AValue.typeId() == QMetaType::Double || AValue.typeId() == QMetaType::Float;
}

// Never returns; the message carries the value's text and the kind that was wanted.
[[noreturn]] void RaiseNotConvertible(const QVariant &AValue, const char *AWhat)
{
    throw EConvertError(Format(QStringLiteral("'%s' is not a valid %s value"), AValue.toString(),
                               QString::fromLatin1(AWhat)));
}

double ToDouble(const QVariant &AValue)
{
    if (AValue.metaType() == QMetaType::fromType<Currency>())
        return AValue.value<Currency>().ToDouble();
    if (AValue.metaType() == QMetaType::fromType<TDateTime>())
        return AValue.value<TDateTime>().Value;
    bool ok = false;
    const double result = AValue.toDouble(&ok);
    if (!ok)
        RaiseNotConvertible(AValue, "floating point");
    return result;
}

// Tried in order: a TDateTime itself, Qt's date and time types, ISO text, and otherwise a number.
TDateTime ToDateTime(const QVariant &AValue)
{
    if (AValue.metaType() == QMetaType::fromType<TDateTime>())
        return AValue.value<TDateTime>();
    switch (AValue.typeId()) {
    case QMetaType::QDateTime:
        return FromQDateTime(AValue.toDateTime());
    case QMetaType::QDate:
        return FromQDate(AValue.toDate());
    case QMetaType::QTime:
        return FromQTime(AValue.toTime());
    case QMetaType::QString: {
        const QString text = AValue.toString();
        const TDateTime result = IsoToDateTime(text);
        // A 0 result from non-empty text is taken to mean the text was not recognised; empty text
        // is returned as IsoToDateTime gives it, without raising.
        if (result.Value == 0 && !text.isEmpty())
            RaiseNotConvertible(AValue, "date and time");
        return result;
    }
    default:
        return ToDouble(AValue);
    }
}
} // namespace

// The duplicate check is case-insensitive through FindField; each existing row gets a null cell so
// rows stay as wide as the field list.
TKTClientDataSet &TKTClientDataSet::AddField(const QString &AName, TKTFieldType AType, int ASize)
{
    if (FindField(AName) >= 0)
        throw EArgumentException(Format(QStringLiteral("Duplicate field name '%s'"), AName));
    FFields.append({AName, AType, ASize});
    for (auto &row : FRows)
        row.append(QVariant());
    return *this;
}

const TKTClientDataSetField &TKTClientDataSet::Field(int AIndex) const
{
    CheckField(AIndex);
    return FFields[AIndex];
}

// Linear scan that returns the first case-insensitive match.
int TKTClientDataSet::FindField(const QString &AName) const
{
    for (int i = 0; i < FFields.size(); ++i)
        if (SameText(FFields[i].Name, AName))
            return i;
    return -1;
}

int TKTClientDataSet::FieldIndex(const QString &AName) const
{
    const int index = FindField(AName);
    if (index < 0)
        throw EArgumentException(Format(QStringLiteral("Field '%s' not found"), AName));
    return index;
}

void TKTClientDataSet::Clear()
{
    FFields.clear();
    EmptyDataSet();
}

// Leaves the cursor as First would on an empty set; Eof and Bof then report true because there are
// no rows.
void TKTClientDataSet::EmptyDataSet()
{
    FRows.clear();
    FCurrent = 0;
    FEof = false;
    FBof = true;
}

void TKTClientDataSet::First()
{
    FCurrent = 0;
    FBof = true;
    FEof = false;
}

// Eof is set at once, so a loop that tests Eof right after Last stops before reading.
void TKTClientDataSet::Last()
{
    FCurrent = FRows.isEmpty() ? 0 : int(FRows.size()) - 1;
    FEof = true;
    FBof = false;
}

// At the last row the cursor stays put and only Eof is set; with 3 rows and current 2, 2+1<3
// fails, so FCurrent stays 2.
void TKTClientDataSet::Next()
{
    FBof = false;
    if (FCurrent + 1 < FRows.size())
        ++FCurrent;
    else
        FEof = true;
}

// At row 0 the cursor stays and only Bof is set.
void TKTClientDataSet::Prior()
{
    FEof = false;
    if (FCurrent > 0)
        --FCurrent;
    else
        FBof = true;
}

void TKTClientDataSet::MoveTo(int AIndex)
{
    if (AIndex < 0 || AIndex >= FRows.size())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), AIndex));
    FCurrent = AIndex;
    FEof = false;
    FBof = false;
}

// Bookmark on an empty dataset is -1, so returning to it is a no-op there; any other out-of-range
// bookmark raises through MoveTo.
void TKTClientDataSet::GotoBookmark(int ABookmark)
{
    if (ABookmark < 0 && FRows.isEmpty())
        return;
    MoveTo(ABookmark);
}

void TKTClientDataSet::Append()
{
    // The cells are invalid QVariants (nulls), and no conversion is applied.
    FRows.append(QVector<QVariant>(FFields.size()));
    FCurrent = int(FRows.size()) - 1;
    FEof = false;
    FBof = false;
}

// Values beyond the field count are ignored; if a conversion raises, nothing has been appended yet
// and the dataset is unchanged.
void TKTClientDataSet::AppendRecord(const QVariantList &AValues)
{
    QVector<QVariant> row(FFields.size());
    for (int i = 0; i < FFields.size() && i < AValues.size(); ++i)
        row[i] = ConvertValue(FFields[i].DataType, AValues[i]);
    FRows.append(row);
    FCurrent = int(FRows.size()) - 1;
    FEof = false;
    FBof = false;
}

// Eof and Bof are left as they were. When the deleted row was the last one, the cursor moves to
// the new last row: 3 rows with current 2 become 2 rows, and FCurrent becomes 1.
void TKTClientDataSet::Delete()
{
    if (FRows.isEmpty())
        throw EListError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    FRows.removeAt(FCurrent);
    if (FCurrent >= FRows.size())
        FCurrent = FRows.isEmpty() ? 0 : int(FRows.size()) - 1;
}

// The field index is checked first, so a bad index raises even when there are no rows.
QVariant TKTClientDataSet::Value(int AField) const
{
    CheckField(AField);
    if (FRows.isEmpty())
        return {};
    return FRows[FCurrent][AField];
}

void TKTClientDataSet::SetValue(int AField, const QVariant &AValue)
{
    CheckField(AField);
    if (FRows.isEmpty())
        throw EListError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // The conversion runs before the assignment, so a value that raises leaves the old cell
    // intact.
    FRows[FCurrent][AField] = ConvertValue(FFields[AField].DataType, AValue);
}

// Float, money, boolean, date and byte kinds have their own formatting; text, integer and other
// kinds use QVariant::toString.
QString TKTClientDataSet::AsString(int AField) const
{
    const QVariant value = Value(AField);
    if (!value.isValid())
        return {};
    switch (KindOf(FFields[AField].DataType)) {
    case TKind::Float:
        return FloatToStr(value.toDouble());
    case TKind::Money:
        return FloatToStr(value.value<Currency>().ToDouble());
    case TKind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TKind::Date:
        return DateTimeToIso(value.value<TDateTime>());
    case TKind::Bytes:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QVariant TKTClientDataSet::RowValue(int ARow, int AField) const
{
    CheckField(AField);
    if (ARow < 0 || ARow >= FRows.size())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), ARow));
    return FRows[ARow][AField];
}

QVariant TKTClientDataSet::ConvertValue(TKTFieldType AType, const QVariant &AValue)
{
    // Null and invalid input both become an invalid QVariant, which is the dataset's single null
    // representation.
    if (!AValue.isValid() || AValue.isNull())
        return {};
    switch (KindOf(AType)) {
    case TKind::Text:
        // A TDateTime becomes ISO text, and byte arrays are decoded as UTF-8.
        if (AValue.metaType() == QMetaType::fromType<TDateTime>())
            return DateTimeToIso(AValue.value<TDateTime>());
        if (AValue.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(AValue.toByteArray());
        return AValue.toString();
    case TKind::Integer: {
        // std::round rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (IsFloating(AValue) || AValue.metaType() == QMetaType::fromType<Currency>()) {
            // llround of a value beyond the 64-bit range (or NaN) gives an unspecified number.
            const double rounded = std::round(ToDouble(AValue));
            // The bounds are -2^63 inclusive and 2^63 exclusive, the qint64 range; NaN fails both
            // comparisons and so raises.
            if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
                RaiseNotConvertible(AValue, "integer");
            return qint64(rounded);
        }
        // Other values, text included, must convert exactly through toLongLong, so text such as
        // "1.5" raises.
        bool ok = false;
        const qint64 result = AValue.toLongLong(&ok);
        if (!ok)
            RaiseNotConvertible(AValue, "integer");
        return result;
    }
    case TKind::Float:
        return ToDouble(AValue);
    case TKind::Money:
        if (AValue.metaType() == QMetaType::fromType<Currency>())
            return AValue;
        // An integer keeps every digit: through a double, 123456789012345 would come out as
        // 123456789012345.0112.
        if (AValue.typeId() == QMetaType::LongLong || AValue.typeId() == QMetaType::Int)
            return QVariant::fromValue(Currency::FromInteger(AValue.toLongLong()));
        // Any other value goes through a double, so a very large or fractional input may lose
        // precision.
        return QVariant::fromValue(Currency::FromDouble(ToDouble(AValue)));
    case TKind::Boolean:
        // Only "true" or "false" text, in any case, is accepted, so "1" or "yes" raises; values
        // that are not text use toBool.
        if (AValue.typeId() == QMetaType::QString) {
            const QString text = AValue.toString();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            RaiseNotConvertible(AValue, "boolean");
        }
        return AValue.toBool();
    case TKind::Date:
        return QVariant::fromValue(ToDateTime(AValue));
    case TKind::Bytes:
        // Text is stored as its UTF-8 bytes.
        if (AValue.typeId() == QMetaType::QString)
            return AValue.toString().toUtf8();
        return AValue.toByteArray();
    // Unknown types store the value unchanged.
    case TKind::Other:
        break;
    }
    return AValue;
}

void TKTClientDataSet::CheckField(int AField) const
{
    if (AField < 0 || AField >= FFields.size())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), AField));
}
