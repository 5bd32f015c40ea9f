#pragma once

#include "platform/DateTime.h"

// The same moment AMonths calendar months later (earlier for a negative count), the time of day
// kept; a day past the end of the shorter month is held to its last day (31 March less one month
// is 29 February in a leap year).
TDateTime IncMonth(TDateTime AValue, int AMonths = 1);
