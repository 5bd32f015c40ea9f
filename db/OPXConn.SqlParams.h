#pragma once

// The parameter collection that travels with a statement: ordered items, each with a name, a
// direction, a data type and a value or NULL, plus one value per row for an array execution.
// Names are found without regard to letter case, as SQL placeholders are.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "db/OPXConn.Model.Interfaces.h"

class TParam
{
public:
    TParam(const QString &AName, TFieldType ADataType, TParamType AParamType = TParamType::ptInput);

    const QString &Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType AValue) { FDataType = AValue; }
    TParamType ParamType() const { return FParamType; }

    // NULL is an invalid QVariant. Dates are held as TDateTime or as a plain day count, GUIDs as
    // braced text, blobs as bytes.
    const QVariant &Value() const { return FValue; }
    void SetValue(const QVariant &AValue);
    bool IsNull() const { return !FValue.isValid(); }
    // NULL, keeping the data type.
    void Clear();
    // True once a value or NULL was given: a statement refuses a parameter nobody set.
    bool Assigned() const { return FAssigned; }

    // The braced 38-character form only; anything else raises EConvertError.
    void SetGuid(const QString &AText);
    void LoadFromBytes(const QByteArray &ABytes, TFieldType ABlobType);
    QString AsString() const;

    // Values of an array execution, one per row; an invalid QVariant is NULL.
    int ArraySize() const { return int(FValues.size()); }
    void SetArraySize(int ASize);
    const QVariant &Values(int AIndex) const { return FValues[size_t(AIndex)]; }
    void SetValues(int AIndex, const QVariant &AValue);

private:
    QString FName;
    TFieldType FDataType;
    TParamType FParamType;
    QVariant FValue;
    bool FAssigned = false;
    std::vector<QVariant> FValues;
};

class TParams
{
public:
    TParams() = default;
    TParams(const TParams &) = delete;
    TParams &operator=(const TParams &) = delete;

    int Count() const { return int(FItems.size()); }
    TParam &Items(int AIndex) { return *FItems[size_t(AIndex)]; }
    const TParam &Items(int AIndex) const { return *FItems[size_t(AIndex)]; }
    TParam &Add(const QString &AName, TFieldType ADataType, TParamType AParamType = TParamType::ptInput);
    // Without regard to letter case; nullptr when absent.
    TParam *FindParam(const QString &AName);
    const TParam *FindParam(const QString &AName) const;
    // Raises EDatabaseError "Parameter '%s' not found" when absent.
    TParam &ParamByName(const QString &AName);
    void Clear() { FItems.clear(); }
    void SetArraySize(int ASize);

private:
    std::vector<std::unique_ptr<TParam>> FItems;
};

// The platform's variant conversions, for values held by parameters and fields. A value that does
// not convert raises EConvertError "Could not convert variant of type (%s) into type (%s)".
int OPXVarToInteger(const QVariant &AValue);
qint64 OPXVarToInt64(const QVariant &AValue);
double OPXVarToFloat(const QVariant &AValue);
Currency OPXVarToCurrency(const QVariant &AValue);
QString OPXVarToString(const QVariant &AValue);
bool OPXVarToBoolean(const QVariant &AValue);
// Whether the value is held by one of Qt's integer types (Boolean not counted); ADigits then gets
// its exact digits ("-12", "18446744073709551615"). Integers never go through a double on their
// way to an amount: a double keeps only 15 or 16 of their digits.
bool OPXIntegerDigits(const QVariant &AValue, QString &ADigits);
// Decimal text in the C form: an optional sign, digits, an optional point and digits
// ("-12.3400", ".5"). What engines hand back for exact decimal columns.
bool OPXIsDecimalText(const QString &AText);
// Such text written the one way: no "+", no leading zeros, no trailing zeros after the point, no
// point without decimals, "0" for any zero ("-012.3400" gives "-12.34").
QString OPXNormalizedDecimal(const QString &AText);
// C-form decimal text with the user's decimal separator, as numbers are shown as text.
QString OPXLocalDecimal(const QString &AText);
// Day count of a date-time value: TDateTime, a number, QDate/QTime/QDateTime or ISO text.
TDateTime OPXVarToDateTime(const QVariant &AValue);
