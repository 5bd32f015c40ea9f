#include "platform/Currency.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <cmath>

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
