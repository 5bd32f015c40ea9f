#pragma once

#include "platform/DateTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class QIODevice;
class TKTClientDataSet;

// ISO 8601 text of a moment, without fractions or zone: "yyyy-mm-dd" for a date at midnight,
// "Thh:nn:ss" for a time without date, "yyyy-mm-ddThh:nn:ss" otherwise, "" for 0.
QString DateTimeToIso(TDateTime AValue);

// The moment of an ISO text of 9 ("Thh:nn:ss"), 10 ("yyyy-mm-dd", also with "/") or 19 to 25
// characters (date, blank or "T", time; whatever follows the seconds is ignored). Text of any other
// shape, or a field out of range, gives 0. A date whose fields are in range but which does not
// exist (30 February, year 0) raises EConvertError.
TDateTime IsoToDateTime(const QString &AValue);

// The current row as a JSON object: one member per non-null field, named after the field, in
// field order. Text fields give strings, number fields numbers (fractions and 64-bit values kept),
// booleans true or false, date and time fields their ISO text; other kinds give no member.
QJsonObject DataSetRecordToJSONObject(const TKTClientDataSet &ADataSet);

// Every row, first to last, as an array of objects. The cursor is put back where it was, on
// success and on failure alike.
QJsonArray DataSetToJSONArray(TKTClientDataSet &ADataSet);

// Rebuilds the dataset from JSON: an object is one row, an array one row per element. The
// fields are the members met, in the order first met; each field's type follows its values
// (integers, floats, booleans, text; nested objects and arrays as their JSON text). Elements
// that are not objects go into a field named "Value". Any other JSON leaves the dataset empty.
void JSONToDataSet(const QJsonValue &AJSON, TKTClientDataSet &ADataSet);

// The whole content of a device, read from its start; the device's position is left as it was
// (a sequential device gives what is left to read).
QByteArray ReadWholeStream(QIODevice *AStream);
