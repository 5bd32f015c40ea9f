#include "platform/Currency.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <cmath>
#include <limits>

namespace
{
const int kRegistered = [] {
    qRegisterMetaType<Currency>("Currency");
    return 0;
}();

// 2^63: the first scaled value that no longer fits the 64-bit integer (exact as a double).
constexpr double kScaledLimit = 9223372036854775808.0;
} // namespace

Currency Currency::FromDouble(double value)
{
    // llround of a value outside the 64-bit range gives an unspecified number (on this machine
    // the most negative one), so an amount too large would silently turn into another amount.
    const double scaled = std::round(value * 10000.0);
    if (std::isnan(scaled))
        throw EConvertError(QStringLiteral("'%1' is not a valid Currency value").arg(FloatToStr(value, QLocale::c())));
    if (!(scaled >= -kScaledLimit && scaled < kScaledLimit))
        throw EConvertError(QStringLiteral("'%1' is out of the range of Currency").arg(FloatToStr(value, QLocale::c())));
    return FromScaled(qint64(scaled));
}

Currency Currency::FromInteger(qint64 value)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max() / 10000;
    constexpr qint64 smallest = std::numeric_limits<qint64>::min() / 10000;
    if (value > largest || value < smallest)
        throw EConvertError(QStringLiteral("'%1' is out of the range of Currency").arg(value));
    return FromScaled(value * 10000);
}

QString Currency::ToText() const
{
    // The magnitude as unsigned: -2^63 has no positive counterpart in qint64.
    const bool negative = Scaled < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(Scaled) : quint64(Scaled);
    QString text = QString::number(magnitude / 10000u);
    quint64 fraction = magnitude % 10000u;
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

Currency Currency::FromText(QStringView text)
{
    const auto invalid = [&] {
        return EConvertError(QStringLiteral("'%1' is not a valid Currency value").arg(text.toString()));
    };
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    // Every significant digit, and where the decimal point falls among them.
    QString digits;
    qsizetype pointAt = -1;
    bool anyDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            digits += c;
        } else if (c == QLatin1Char('.') && pointAt < 0) {
            pointAt = digits.size();
        } else {
            break;
        }
    }
    if (!anyDigit)
        throw invalid();
    if (pointAt < 0)
        pointAt = digits.size();
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            expNegative = t[i++] == QLatin1Char('-');
        qint64 exponent = 0;
        bool expDigit = false;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            expDigit = true;
            exponent = qMin<qint64>(exponent * 10 + (t[i].unicode() - '0'), 100000);
        }
        if (!expDigit)
            throw invalid();
        pointAt += expNegative ? -exponent : exponent;
    }
    if (i != t.size())
        throw invalid();

    // The scaled amount is the digits up to four places past the point; the next digit rounds.
    const auto digitAt = [&](qsizetype k) -> int {
        return k >= 0 && k < digits.size() ? digits[k].unicode() - '0' : 0;
    };
    const qsizetype last = pointAt + 4; // index one past the fourth decimal place
    quint64 magnitude = 0;
    constexpr quint64 limit = quint64(1) << 63; // one past the largest amount, -2^63 allowed
    const auto outOfRange = [&] {
        return EConvertError(QStringLiteral("'%1' is out of the range of Currency").arg(text.toString()));
    };
    for (qsizetype k = qMin<qsizetype>(0, last); k < last; ++k) {
        const int d = digitAt(k);
        if (magnitude > (limit - quint64(d)) / 10)
            throw outOfRange();
        magnitude = magnitude * 10 + quint64(d);
    }
    if (digitAt(last) >= 5)
        ++magnitude;
    if (magnitude > limit || (magnitude == limit && !negative))
        throw outOfRange();
    Currency c;
    c.Scaled = negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
    return c;
}
