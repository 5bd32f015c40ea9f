#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>

// A fixed-point money value: a 64-bit integer scaled by 10 000 (four decimal places), exact for
// sums of money. Reflection sees it as its own type and treats it as a float.
struct Currency
{
    qint64 Scaled = 0;

    constexpr Currency() = default;
    static Currency FromScaled(qint64 scaled)
    {
        Currency c;
        c.Scaled = scaled;
        return c;
    }
    // Rounds to the nearest 1/10000, halves away from zero. Raises EConvertError for NaN and for
    // a value outside the range (about ±922337203685477.58) instead of giving another amount.
    static Currency FromDouble(double value);
    // Exact: the integer scaled by 10 000. Raises EConvertError for a value outside the range
    // (beyond ±922337203685477) instead of giving another amount.
    static Currency FromInteger(qint64 value);
    double ToDouble() const { return double(Scaled) / 10000.0; }
    // Exact decimal text in the C form: "-1234.5", "0.0001", "3" (no trailing zeros, no
    // grouping). What a database takes as an exact numeric literal.
    QString ToText() const;
    // Exact conversion of decimal text in the C form, with an optional exponent ("12.3456",
    // "-1e-04"), as databases hand decimals back; digits past the fourth decimal place are rounded,
    // halves away from zero. Raises EConvertError for text that is not such a number and for a
    // value outside the range.
    static Currency FromText(QStringView text);

    friend constexpr bool operator==(const Currency &, const Currency &) = default;
    friend constexpr auto operator<=>(const Currency &, const Currency &) = default;
};
Q_DECLARE_METATYPE(Currency)
