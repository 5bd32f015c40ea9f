/*
 * Implements the statement parameters and the platform's variant conversions that read their
 * values. TParam holds one value, a flag that a value or NULL was given, and one value per row for
 * array execution. TParams owns its items and finds them by name without regard to letter case.
 * Each OPXVarTo* conversion tries exact routes first (integer types, Currency, decimal text), then
 * numbers through NumberOf, then text parsed in the C form and then the user's locale. Whatever
 * remains raises EConvertError through CannotConvert, naming both types. The decimal-text helpers
 * check, normalize and localize C-form decimal strings.
 */
#include "db/OPXConn.SqlParams.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>
#include <limits>

#include "platform/Format.h"

TParam::TParam(const QString &AName, TFieldType ADataType, TParamType AParamType)
    : FName(AName)
    , FDataType(ADataType)
    , FParamType(AParamType)
{
}

void TParam::SetValue(const QVariant &AValue)
{
    FValue = AValue;
    // Set even for an invalid QVariant, so passing NULL this way also counts as given.
    FAssigned = true;
}

void TParam::Clear()
{
    FValue = QVariant();
    // An explicit NULL counts as given, so a statement accepts it; only the value is dropped, the
    // data type stays.
    FAssigned = true;
}

void TParam::SetGuid(const QString &AText)
{
    // Compiled once; exactly 8-4-4-4-12 hex digits inside braces, so only the 38-character braced
    // form passes.
    static const QRegularExpression braced(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    if (!braced.match(AText).hasMatch())
        throw EConvertError(Format("'%s' is not a valid GUID value", AText));
    // Rewritten through QUuid and upper-cased, so lowercase hex input is stored in capitals.
    SetValue(QUuid::fromString(AText).toString(QUuid::WithBraces).toUpper());
}

void TParam::LoadFromBytes(const QByteArray &ABytes, TFieldType ABlobType)
{
    // The blob type replaces the data type before the bytes are stored, so both change together.
    FDataType = ABlobType;
    SetValue(ABytes);
}

QString TParam::AsString() const
{
    // NULL gives an empty string rather than a conversion error.
    return IsNull() ? QString() : OPXVarToString(FValue);
}

void TParam::SetArraySize(int ASize)
{
    // A negative size gives zero rows; every row is reset to NULL, dropping earlier values.
    FValues.assign(size_t(qMax(0, ASize)), QVariant());
}

void TParam::SetValues(int AIndex, const QVariant &AValue)
{
    // AIndex must lie within the rows made by SetArraySize; setting any row marks the parameter as
    // given.
    FValues[size_t(AIndex)] = AValue;
    FAssigned = true;
}

TParam &TParams::Add(const QString &AName, TFieldType ADataType, TParamType AParamType)
{
    // Items live behind unique_ptr, so a reference returned here stays valid as more are added,
    // until Clear.
    FItems.push_back(std::make_unique<TParam>(AName, ADataType, AParamType));
    return *FItems.back();
}

TParam *TParams::FindParam(const QString &AName)
{
    // The first match wins when names differ only by letter case.
    for (auto &item : FItems) {
        if (item->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return item.get();
    }
    return nullptr;
}

const TParam *TParams::FindParam(const QString &AName) const
{
    // The const overload reuses the non-const lookup, which changes nothing.
    return const_cast<TParams *>(this)->FindParam(AName);
}

TParam &TParams::ParamByName(const QString &AName)
{
    if (TParam *p = FindParam(AName))
        return *p;
    throw EDatabaseError(Format("Parameter '%s' not found", AName));
}

void TParams::SetArraySize(int ASize)
{
    for (auto &item : FItems)
        item->SetArraySize(ASize);
}

namespace
{
// Names the source type in conversion errors with the platform's names. The custom TDateTime and
// Currency types are checked before the switch; others fall back to Qt's type name.
QString VarTypeName(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("Null");
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return QStringLiteral("Date");
    if (v.metaType() == QMetaType::fromType<Currency>())
        return QStringLiteral("Currency");
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return QStringLiteral("UnicodeString");
    case QMetaType::Int:
        return QStringLiteral("Integer");
    case QMetaType::LongLong:
        return QStringLiteral("Int64");
    case QMetaType::Double:
        return QStringLiteral("Double");
    case QMetaType::Bool:
        return QStringLiteral("Boolean");
    default:
        return QString::fromLatin1(v.metaType().name());
    }
}

[[noreturn]] void CannotConvert(const QVariant &v, const char *target)
{
    throw EConvertError(Format("Could not convert variant of type (%s) into type (%s)", VarTypeName(v),
                               QString::fromLatin1(target)));
}

// Text read back from a database or given by a caller: the C form first ("1.5"), then the
// user's locale ("1,5").
bool TextToFloat(const QString &text, double &value)
{
    // "1.5" parses in the C form under any locale; "1,5" fails there and parses only if the user's
    // locale uses a comma.
    return TryStrToFloat(text, value, QLocale::c()) || TryStrToFloat(text, value, QLocale());
}

bool IsDateTimeType(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime
           || v.metaType() == QMetaType::fromType<TDateTime>() || v.metaType() == QMetaType::fromType<TDate>()
           || v.metaType() == QMetaType::fromType<TTime>();
}

bool IsUnsignedIntegerType(int id)
{
    return id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::UShort || id == QMetaType::ULong
           || id == QMetaType::UChar;
}

bool IsIntegerType(int id)
{
    return IsUnsignedIntegerType(id) || id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Short
           || id == QMetaType::Long || id == QMetaType::Char || id == QMetaType::SChar;
}

// An integer of any width, exactly. `beyond` is set for an unsigned value above the signed range.
bool IntegerOf(const QVariant &v, qint64 &value, bool &beyond)
{
    const int id = v.metaType().id();
    beyond = false;
    if (!IsIntegerType(id))
        return false;
    if (IsUnsignedIntegerType(id)) {
        const qulonglong u = v.toULongLong();
        // A ULongLong of 18446744073709551615 exceeds 9223372036854775807, so beyond is set and
        // value is clamped; each caller decides what that means.
        beyond = u > qulonglong(std::numeric_limits<qint64>::max());
        value = beyond ? std::numeric_limits<qint64>::max() : qint64(u);
    } else {
        value = v.toLongLong();
    }
    return true;
}

// Numbers of every kind as a double; false for anything that is not a number.
bool NumberOf(const QVariant &v, double &value)
{
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        value = v.value<Currency>().ToDouble();
        return true;
    }
    if (v.metaType() == QMetaType::fromType<TDateTime>() || v.metaType() == QMetaType::fromType<TDate>()
        || v.metaType() == QMetaType::fromType<TTime>()) {
        // The Value field of whichever of the three types is held becomes the number, a day count.
        value = v.value<TDateTime>().Value;
        if (v.metaType() == QMetaType::fromType<TDate>())
            value = v.value<TDate>().Value;
        else if (v.metaType() == QMetaType::fromType<TTime>())
            value = v.value<TTime>().Value;
        return true;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        value = v.toDouble();
        return true;
    case QMetaType::Bool:
        // The platform's Boolean is -1 as a number.
        value = v.toBool() ? -1.0 : 0.0;
        return true;
    default:
        return false;
    }
}
} // namespace

double OPXVarToFloat(const QVariant &AValue)
{
    double value = 0;
    if (NumberOf(AValue, value))
        return value;
    // Only string values are parsed as text, after the numeric types; other types fall through.
    if (AValue.metaType().id() == QMetaType::QString && TextToFloat(AValue.toString(), value))
        return value;
    // Reached for QDate, QTime and QDateTime, which NumberOf does not take; they become a day
    // count.
    if (IsDateTimeType(AValue))
        return OPXVarToDateTime(AValue).Value;
    CannotConvert(AValue, "Double");
}

qint64 OPXVarToInt64(const QVariant &AValue)
{
    const int id = AValue.metaType().id();
    qint64 integer = 0;
    bool beyond = false;
    if (IntegerOf(AValue, integer, beyond)) {
        // An unsigned value above the qint64 range raises instead of returning the clamped value.
        if (beyond)
            CannotConvert(AValue, "Int64");
        return integer;
    }
    if (id == QMetaType::QString) {
        qint64 i = 0;
        // Integer text is parsed exactly before any float route, so every digit of a 19-digit
        // value survives.
        if (TryStrToInt64(AValue.toString(), i))
            return i;
    }
    double d = 0;
    if (NumberOf(AValue, d) || (id == QMetaType::QString && TextToFloat(AValue.toString(), d))) {
        // NaN, infinities and values outside the qint64 range fall through to the error instead of
        // being cast.
        if (std::isfinite(d) && d >= double(std::numeric_limits<qint64>::min())
            && d <= double(std::numeric_limits<qint64>::max()))
            return qint64(std::nearbyint(d)); // banker's rounding, as the platform's conversion
    }
    CannotConvert(AValue, "Int64");
}

int OPXVarToInteger(const QVariant &AValue)
{
    qint64 v = 0;
    try {
        v = OPXVarToInt64(AValue);
    } catch (const EConvertError &) {
        // Rethrown so the message names Integer rather than Int64.
        CannotConvert(AValue, "Integer");
    }
    // 3000000000 converts to Int64 but exceeds the int range, so it raises here.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        CannotConvert(AValue, "Integer");
    return int(v);
}

Currency OPXVarToCurrency(const QVariant &AValue)
{
    if (AValue.metaType() == QMetaType::fromType<Currency>())
        return AValue.value<Currency>();
    // Exact decimals (what decimal columns read as) convert digit by digit, never through a double.
    if (AValue.metaType().id() == QMetaType::QString && OPXIsDecimalText(AValue.toString()))
        return Currency::FromText(AValue.toString());
    qint64 integer = 0;
    bool beyond = false;
    if (IntegerOf(AValue, integer, beyond)) {
        // Only an unsigned value above the qint64 range gets here; the message shows its full
        // digits.
        if (beyond)
            throw EConvertError(QStringLiteral("'%1' is out of the range of Currency").arg(AValue.toULongLong()));
        return Currency::FromInteger(integer);
    }
    double d = 0;
    try {
        // Remaining types (doubles, Boolean, dates, locale-form text such as "1,5") go through a
        // double.
        d = OPXVarToFloat(AValue);
    } catch (const EConvertError &) {
        CannotConvert(AValue, "Currency");
    }
    return Currency::FromDouble(d);
}

bool OPXIntegerDigits(const QVariant &AValue, QString &ADigits)
{
    qint64 integer = 0;
    bool beyond = false;
    if (!IntegerOf(AValue, integer, beyond))
        return false;
    // Beyond the signed range the clamped integer is wrong, so the digits come from the unsigned
    // value.
    ADigits = beyond ? QString::number(AValue.toULongLong()) : QString::number(integer);
    return true;
}

QString OPXVarToString(const QVariant &AValue)
{
    if (!AValue.isValid())
        return QString();
    if (AValue.metaType() == QMetaType::fromType<Currency>())
        return OPXLocalDecimal(AValue.value<Currency>().ToText());
    if (AValue.metaType() == QMetaType::fromType<TDateTime>())
        return FormatDateTime(QStringLiteral("c"), AValue.value<TDateTime>());
    if (AValue.metaType() == QMetaType::fromType<TDate>())
        return FormatDateTime(QStringLiteral("yyyy-mm-dd"), AValue.value<TDate>());
    if (AValue.metaType() == QMetaType::fromType<TTime>())
        return FormatDateTime(QStringLiteral("hh:nn:ss"), AValue.value<TTime>());
    switch (AValue.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(AValue.toDouble());
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Bytes are read as UTF-8.
        return QString::fromUtf8(AValue.toByteArray());
    case QMetaType::QDateTime:
        return WallClockText(AValue.toDateTime(), QLatin1Char(' '), false);
    case QMetaType::QDate:
        return AValue.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return AValue.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        // Types not handled above use Qt's own string conversion when one exists.
        if (AValue.canConvert<QString>())
            return AValue.toString();
        CannotConvert(AValue, "UnicodeString");
    }
}

bool OPXVarToBoolean(const QVariant &AValue)
{
    const int id = AValue.metaType().id();
    if (id == QMetaType::Bool)
        return AValue.toBool();
    if (id == QMetaType::QString) {
        // Surrounding blanks are trimmed and "TRUE" and "false" match in any letter case; other
        // text is read as a number, so "-1" is true and "0" is false.
        const QString t = AValue.toString().trimmed();
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    double d = 0;
    if (NumberOf(AValue, d) || (id == QMetaType::QString && TextToFloat(AValue.toString(), d)))
        return d != 0;
    CannotConvert(AValue, "Boolean");
}

TDateTime OPXVarToDateTime(const QVariant &AValue)
{
    switch (AValue.metaType().id()) {
    case QMetaType::QDateTime:
        return FromQDateTime(AValue.toDateTime());
    case QMetaType::QDate:
        return FromQDate(AValue.toDate());
    case QMetaType::QTime:
        return FromQTime(AValue.toTime());
    case QMetaType::QString: {
        // What engines that keep dates as text hand back: ISO date, optionally with a time.
        const QString t = AValue.toString().trimmed();
        QDate date;
        QTime time;
        if (ParseWallClock(t, date, time))
            return FromQDateTime(WallClockToQDateTime(date, time));
        const QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
        if (tm.isValid())
            return FromQTime(tm);
        // Unparsable text raises here, so the string case never reaches the numeric route.
        CannotConvert(AValue, "Date");
    }
    default:
        break;
    }
    double d = 0;
    // Numbers, Currency and Boolean are taken as a day count; true becomes -1 through NumberOf.
    if (NumberOf(AValue, d))
        return d;
    CannotConvert(AValue, "Date");
}

bool OPXIsDecimalText(const QString &AText)
{
    qsizetype i = 0;
    const qsizetype n = AText.size();
    // One leading sign is allowed, never more.
    if (i < n && (AText[i] == QLatin1Char('-') || AText[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = AText[i].unicode();
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // Needs at least one digit: "." and "+" fail, while ".5" and "5." pass.
    return digits;
}

QString OPXNormalizedDecimal(const QString &AText)
{
    // Text that is not decimal comes back unchanged.
    if (!OPXIsDecimalText(AText))
        return AText;
    QString text = AText;
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text[0] == QLatin1Char('-');
        text.remove(0, 1);
    }
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        // Trailing zeros are trimmed only when a point exists, so "100" keeps its zeros while
        // "1.500" gives "1.5" and "2.0" gives "2".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    point = text.indexOf(QLatin1Char('.'));
    qsizetype lead = 0;
    const qsizetype integerDigits = point < 0 ? text.size() : point;
    // At least one integer digit is kept: "007.5" gives "7.5" and "000" gives "0".
    while (lead < integerDigits - 1 && text[lead] == QLatin1Char('0'))
        ++lead;
    text.remove(0, lead);
    // ".5" becomes "0.5"; "-.0" trims to empty and becomes "0".
    if (text.isEmpty() || text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    // Zero drops its sign, so "-0.00" gives "0".
    if (text == QLatin1String("0"))
        return text;
    return negative ? QLatin1Char('-') + text : text;
}

QString OPXLocalDecimal(const QString &AText)
{
    const QString point = QLocale().decimalPoint();
    if (point == QLatin1String("."))
        return AText;
    QString text = AText;
    // Decimal text holds at most one point, so this replaces just that one.
    return text.replace(QLatin1Char('.'), point);
}
