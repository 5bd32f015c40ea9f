#include "platform/Format.h"

#include "platform/Currency.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
[[noreturn]] void RaiseInvalidFormat(const QString &format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

bool IsIntegerArg(const QVariant &v)
{
    return IsIntegerTypeId(v.typeId());
}

bool IsFloatArg(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float
           || v.metaType() == QMetaType::fromType<Currency>();
}

double FloatArg(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().ToDouble();
    return v.toDouble();
}

// Decimal digits (trailing zeros removed) and exponent E, value = d.ddd x 10^E, rounded to
// `precision` significant digits. The shortest exact form is used when it is short enough, which
// spares the costlier rounding for most values.
void Digits(double value, int precision, QString &digits, int &exponent)
{
    // The first conversion gives the shortest form that reads back exactly; only when it has more
    // digits than precision is it redone with precision - 1 decimals. 0.1 gives "1e-01": digits
    // "1", exponent -1; 1.0/3 gives sixteen threes, so it is redone to fifteen.
    char buffer[64];
    const double magnitude = std::fabs(value);
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    int count = 0;
    for (const char *p = buffer; p < result.ptr && *p != 'e'; ++p)
        count += (*p >= '0' && *p <= '9') ? 1 : 0;
    if (count > precision)
        result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                               precision - 1);
    const char *e = std::find(buffer, result.ptr, 'e');
    digits.clear();
    for (const char *p = buffer; p < e; ++p)
        if (*p != '.')
            digits += QLatin1Char(*p);
    // std::from_chars takes no leading '+', so it is stepped over.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), result.ptr, exponent);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
}

QString GeneralFloat(double value, int precision, const QLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    // Precisions outside 1..18 fall back to 15.
    if (precision < 1 || precision > 18)
        precision = 15;
    const QString sep = locale.decimalPoint();
    QString digits;
    int exponent = 0;
    Digits(value, precision, digits, exponent);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    // Exponent form when the integer part needs more than precision digits or the value is below
    // 1e-5: 1e-6 gives "1E-6" and 1e15 at 15 gives "1E15"; a positive exponent has no sign.
    if (exponent >= precision || exponent < -5) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += sep + digits.mid(1);
        out += QLatin1Char('E');
        if (exponent < 0)
            out += QLatin1Char('-');
        out += QString::number(std::abs(exponent));
        return out;
    }
    if (exponent >= 0) {
        QString intPart = digits.left(exponent + 1);
        // Too few digits for the integer part are zero-filled: 1200 gives digits "12", exponent 3,
        // so "1200".
        while (intPart.size() < exponent + 1)
            intPart += QLatin1Char('0');
        out += intPart;
        const QString frac = digits.mid(exponent + 1);
        if (!frac.isEmpty())
            out += sep + frac;
    } else {
        // 0.0001 gives digits "1", exponent -4: "0", the separator, three zeros and "1".
        out += QLatin1Char('0') + sep + QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    return out;
}

QString FixedFloat(double value, int precision, bool thousands, const QLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // QString::number writes '.', which is split off here and replaced by the locale's decimal
    // point.
    QString text = QString::number(std::fabs(value), 'f', precision);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    const QString frac = text.section(QLatin1Char('.'), 1);
    if (thousands) {
        const QString group = locale.groupSeparator();
        // Separators go in from the right every three digits: "1234567" gets one before index 4,
        // then before index 1, giving 1,234,567.
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, group);
    }
    QString out = intPart;
    if (!frac.isEmpty())
        out += locale.decimalPoint() + frac;
    bool allZero = true;
    for (QChar c : text)
        if (c != QLatin1Char('0') && c != QLatin1Char('.'))
            allZero = false;
    // The sign is dropped when rounding leaves only zeros: -0.001 at two decimals gives "0.00",
    // not "-0.00".
    if (value < 0 && !allZero)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString ScientificFloat(double value, int precision, const QLocale &locale)
{
    if (precision < 1 || precision > 18)
        precision = 15;
    // precision significant digits means precision - 1 decimals; the exponent gets a sign and at
    // least three digits: 12345 at 3 gives "1.23E+004".
    const QString e = QString::number(std::fabs(value), 'e', precision - 1);
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(ePos);
    mantissa.replace(QLatin1Char('.'), locale.decimalPoint());
    const int exponent = e.mid(ePos + 1).toInt();
    QString out = value < 0 ? QStringLiteral("-") : QString();
    out += mantissa + QLatin1Char('E') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QString::number(std::abs(exponent)).rightJustified(3, QLatin1Char('0'));
    return out;
}

QString PadDigits(QString digits, int precision)
{
    bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    // Zero-fills after any sign: "-5" at 3 gives "-005".
    if (precision > digits.size())
        digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
    return negative ? QLatin1Char('-') + digits : digits;
}
} // namespace

bool IsIntegerTypeId(int typeId)
{
    // Bool is not in the list, so %d of a bool raises.
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString FormatList(const QString &format, const QVariantList &args, const QLocale &locale)
{
    QString out;
    out.reserve(format.size() + 16 * args.size());
    const qsizetype n = format.size();
    int nextArg = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // A '*' takes the next argument, which must be an integer, as the number; otherwise digits
        // are read, and false means none were there.
        auto readNumber = [&](int &value) -> bool {
            if (i < n && format[i] == QLatin1Char('*')) {
                ++i;
                if (nextArg >= args.size() || !IsIntegerArg(args[nextArg]))
                    RaiseInvalidFormat(format);
                value = args[nextArg++].toInt();
                return true;
            }
            const qsizetype start = i;
            while (i < n && format[i].isDigit())
                ++i;
            if (i == start)
                return false;
            value = format.mid(start, i - start).toInt();
            return true;
        };
        int number = -1;
        const qsizetype save = i;
        // A number followed by ':' sets the argument cursor, zero-based, so "%1:s" uses the second
        // argument and later specs go on from there; without ':' the position is restored, so
        // "%5d" reads 5 as a width.
        if (readNumber(number) && i < n && format[i] == QLatin1Char(':'))
            nextArg = number, ++i;
        else
            i = save;
        bool left = false;
        if (i < n && format[i] == QLatin1Char('-'))
            left = true, ++i;
        int width = -1;
        readNumber(width);
        int precision = -1;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            // A '.' without digits means precision 0.
            if (!readNumber(precision))
                precision = 0;
        }
        // A spec cut off by the end of the format raises.
        if (i >= n)
            RaiseInvalidFormat(format);
        const QChar type = format[i++].toLower();
        if (nextArg >= args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
        const QVariant &arg = args[nextArg++];
        QString text;
        switch (type.toLatin1()) {
        case 'd':
        case 'u':
            if (!IsIntegerArg(arg))
                RaiseInvalidFormat(format);
            // %u of a negative value shows its low 32 bits: -1 gives 4294967295. Unsigned 64-bit
            // types are re-read as unsigned so large values do not come out negative.
            if (type == QLatin1Char('u') && arg.toLongLong() < 0)
                text = QString::number(quint32(arg.toLongLong()));
            else
                text = QString::number(arg.toLongLong());
            if (arg.typeId() == QMetaType::ULongLong || arg.typeId() == QMetaType::ULong)
                text = QString::number(arg.toULongLong());
            text = PadDigits(text, precision);
            break;
        case 'x': {
            if (!IsIntegerArg(arg))
                RaiseInvalidFormat(format);
            // 64-bit types are shown in full, all others as 32 bits, so -1 gives "FFFFFFFF".
            const bool wide = arg.typeId() == QMetaType::LongLong || arg.typeId() == QMetaType::ULongLong;
            text = wide ? QString::number(arg.toULongLong(), 16)
                        : QString::number(quint32(arg.toLongLong()), 16);
            text = PadDigits(text.toUpper(), precision);
            break;
        }
        case 's':
            // Only strings and single characters are accepted; precision caps the character count.
            if (arg.typeId() != QMetaType::QString && arg.typeId() != QMetaType::QChar)
                RaiseInvalidFormat(format);
            text = arg.toString();
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g':
            if (!IsFloatArg(arg))
                RaiseInvalidFormat(format);
            // f and n default to 2 decimals, capped at 18, and n adds group separators; e and g
            // default to 15 significant digits.
            if (type == QLatin1Char('f'))
                text = FixedFloat(FloatArg(arg), precision < 0 ? 2 : qMin(precision, 18), false, locale);
            else if (type == QLatin1Char('n'))
                text = FixedFloat(FloatArg(arg), precision < 0 ? 2 : qMin(precision, 18), true, locale);
            else if (type == QLatin1Char('m'))
                text = locale.toCurrencyString(FloatArg(arg), QString(), precision < 0 ? 2 : precision);
            else if (type == QLatin1Char('e'))
                text = ScientificFloat(FloatArg(arg), precision < 0 ? 15 : precision, locale);
            else
                text = GeneralFloat(FloatArg(arg), precision < 0 ? 15 : precision, locale);
            break;
        default:
            RaiseInvalidFormat(format);
        }
        // Width pads with spaces and never truncates; '-' puts the padding on the right.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

QString FloatToStr(double value, const QLocale &locale)
{
    return GeneralFloat(value, 15, locale);
}

bool TryStrToFloat(const QString &text, double &value, const QLocale &locale)
{
    const QString sep = locale.decimalPoint();
    qsizetype b = 0, e = text.size();
    // Trims every character up to and including the space at both ends.
    while (b < e && text[b] <= QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] <= QLatin1Char(' '))
        --e;
    QString normal;
    normal.reserve(e - b);
    qsizetype i = b;
    // Builds a C-locale copy: optional sign, ASCII digits, the locale's decimal separator
    // rewritten as '.', and an optional exponent. With ',' as separator "1,5" becomes "1.5", while
    // "1.234,5" stops at the '.' and is rejected below.
    if (i < e && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        normal += text[i++];
    int digits = 0;
    while (i < e && text[i].isDigit() && text[i].unicode() < 128)
        normal += text[i++], ++digits;
    if (i < e && text.mid(i, sep.size()) == sep) {
        normal += QLatin1Char('.');
        i += sep.size();
        while (i < e && text[i].isDigit() && text[i].unicode() < 128)
            normal += text[i++], ++digits;
    }
    // At least one mantissa digit is needed, before or after the separator: ".5" passes, "."
    // fails.
    if (digits == 0)
        return false;
    if (i < e && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        normal += QLatin1Char('e');
        ++i;
        if (i < e && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            normal += text[i++];
        int expDigits = 0;
        while (i < e && text[i].isDigit() && text[i].unicode() < 128)
            normal += text[i++], ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // Any leftover character rejects the whole text.
    if (i != e)
        return false;
    bool ok = false;
    const double parsed = normal.toDouble(&ok);
    if (!ok)
        return false;
    value = parsed;
    return true;
}

double StrToFloatDef(const QString &text, double defaultValue, const QLocale &locale)
{
    double value;
    return TryStrToFloat(text, value, locale) ? value : defaultValue;
}

double StrToFloat(const QString &text, const QLocale &locale)
{
    double value;
    if (!TryStrToFloat(text, value, locale))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

TIntegerText ParseIntegerText(const QString &text, bool &negative, quint64 &magnitude)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only leading spaces are skipped; a trailing space is not a digit and makes the text
    // NotInteger.
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    negative = false;
    magnitude = 0;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    // '$' or 0x/0X after the sign switches to hexadecimal: "-$FF" gives negative with magnitude
    // 255.
    if (i < n && text[i] == QLatin1Char('$'))
        base = 16, ++i;
    else if (i + 1 < n && text[i] == QLatin1Char('0')
             && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X')))
        base = 16, i += 2;
    // Nothing after the sign or prefix, as in "-" or "0x", is NotInteger.
    if (i >= n)
        return TIntegerText::NotInteger;
    bool tooLarge = false;
    // The next magnitude is computed only when magnitude > (max - digit) / base is false, so it
    // never wraps; once that test fails, tooLarge stays set.
    for (; i < n; ++i) {
        const char16_t ch = text[i].unicode();
        int digit;
        if (ch >= u'0' && ch <= u'9')
            digit = ch - u'0';
        else if (base == 16 && ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        else if (base == 16 && ch >= u'A' && ch <= u'F')
            digit = ch - u'A' + 10;
        else
            return TIntegerText::NotInteger;
        // Past 64 bits the digits are still checked, so that "99...9x" stays "not an integer".
        if (tooLarge || magnitude > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base))
            tooLarge = true;
        else
            magnitude = magnitude * quint64(base) + quint64(digit);
    }
    return tooLarge ? TIntegerText::TooLarge : TIntegerText::Integer;
}

bool TryStrToInt64(const QString &text, qint64 &value)
{
    bool negative;
    quint64 magnitude;
    if (ParseIntegerText(text, negative, magnitude) != TIntegerText::Integer)
        return false;
    // A negative value may reach 2^63, so "-9223372036854775808" is accepted: 0 - magnitude wraps
    // in unsigned arithmetic and the cast gives the minimum.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    if (magnitude > limit)
        return false;
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

bool TryStrToInt(const QString &text, int &value)
{
    qint64 wide;
    // Parsed at 64 bits, then range-checked: "$FFFFFFFF" is 4294967295 and fails rather than
    // turning into -1.
    if (!TryStrToInt64(text, wide) || wide < std::numeric_limits<int>::min()
        || wide > std::numeric_limits<int>::max())
        return false;
    value = int(wide);
    return true;
}

int StrToIntDef(const QString &text, int defaultValue)
{
    int value;
    return TryStrToInt(text, value) ? value : defaultValue;
}

qint64 StrToInt64Def(const QString &text, qint64 defaultValue)
{
    qint64 value;
    return TryStrToInt64(text, value) ? value : defaultValue;
}

int StrToInt(const QString &text)
{
    int value;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

qint64 StrToInt64(const QString &text)
{
    qint64 value;
    if (!TryStrToInt64(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}
