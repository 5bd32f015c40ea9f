#include "platform/Currency.h"

#include <cmath>

namespace
{
const int kRegistered = [] {
    qRegisterMetaType<Currency>("Currency");
    return 0;
}();
}

Currency Currency::FromDouble(double value)
{
    return FromScaled(std::llround(value * 10000.0));
}
