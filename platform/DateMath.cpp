/*
 * Moves only the date part by months through QDate, then re-adds the time fraction.
 */
#include "platform/DateMath.h"

TDateTime IncMonth(TDateTime AValue, int AMonths)
{
    return double(FromQDate(ToQDate(AValue).addMonths(AMonths))) + double(TimeOf(AValue));
}
