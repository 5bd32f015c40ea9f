#pragma once

#include <QMetaType>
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
    double ToDouble() const { return double(Scaled) / 10000.0; }

    friend constexpr bool operator==(const Currency &, const Currency &) = default;
    friend constexpr auto operator<=>(const Currency &, const Currency &) = default;
};
Q_DECLARE_METATYPE(Currency)
