#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

// The kinds of field a dataset knows; the names are those of the data packets that the REST
// client's dataset conversions read and write.
enum class TKTFieldType
{
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftSingle
};

struct TKTClientDataSetField
{
    QString Name;
    TKTFieldType DataType = TKTFieldType::ftUnknown;
    int Size = 0;

    friend bool operator==(const TKTClientDataSetField &, const TKTClientDataSetField &) = default;
};

// A small in-memory dataset: field definitions, rows of values and a cursor over the rows.
//
// Values are stored in the field's own representation, converted when set: text fields hold
// QString, integer fields qint64, float fields double, currency fields Currency, boolean fields
// bool, date and time fields TDateTime, byte and blob fields QByteArray. A null value is an
// invalid QVariant. Field names are unique without regard to case.
//
// The cursor behaves like a database cursor: First/Next/Prior/Last move it, Eof is true once
// Next has tried to move past the last row (or when there are no rows), Bof once Prior has tried
// to move before the first row (or right after First).
class TKTClientDataSet
{
public:
    // Raises EArgumentException "Duplicate field name '%s'" for a name already present.
    TKTClientDataSet &AddField(const QString &AName, TKTFieldType AType, int ASize = 0);
    int FieldCount() const { return int(FFields.size()); }
    const QList<TKTClientDataSetField> &Fields() const { return FFields; }
    const TKTClientDataSetField &Field(int AIndex) const;
    // Index of the field named AName without regard to case, or -1.
    int FindField(const QString &AName) const;
    // Index of the field named AName; raises EArgumentException "Field '%s' not found".
    int FieldIndex(const QString &AName) const;

    // Drops fields and rows.
    void Clear();
    // Drops the rows, keeps the fields.
    void EmptyDataSet();

    int RecordCount() const { return int(FRows.size()); }
    bool IsEmpty() const { return FRows.isEmpty(); }
    // Index of the current row (0-based), -1 when there are no rows.
    int RecNo() const { return FRows.isEmpty() ? -1 : FCurrent; }

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return FEof || FRows.isEmpty(); }
    bool Bof() const { return FBof || FRows.isEmpty(); }
    // Positions on a row by index; raises EListError for an index out of range.
    void MoveTo(int AIndex);

    // A bookmark is the row's index; rows are not reordered, so it stays valid until a row
    // before it is deleted.
    int Bookmark() const { return RecNo(); }
    void GotoBookmark(int ABookmark);

    // Adds a row of nulls at the end and makes it current.
    void Append();
    // Adds a row with the given values (in field order; missing values are null).
    void AppendRecord(const QVariantList &AValues);
    // Deletes the current row; the next row (or the new last one) becomes current.
    void Delete();

    // Values of the current row. Reading with no current row gives null; writing raises EListError.
    QVariant Value(int AField) const;
    QVariant Value(const QString &AName) const { return Value(FieldIndex(AName)); }
    void SetValue(int AField, const QVariant &AValue);
    void SetValue(const QString &AName, const QVariant &AValue) { SetValue(FieldIndex(AName), AValue); }
    bool IsNull(int AField) const { return !Value(AField).isValid(); }
    bool IsNull(const QString &AName) const { return IsNull(FieldIndex(AName)); }
    // The value as text: ISO text for dates, "True"/"False" for booleans, "" for null.
    QString AsString(int AField) const;
    QString AsString(const QString &AName) const { return AsString(FieldIndex(AName)); }

    // The value of any row, without moving the cursor.
    QVariant RowValue(int ARow, int AField) const;

    // Converts AValue to the representation of a field of type AType (see the class comment);
    // raises EConvertError when the value does not fit.
    static QVariant ConvertValue(TKTFieldType AType, const QVariant &AValue);

    friend bool operator==(const TKTClientDataSet &a, const TKTClientDataSet &b)
    {
        return a.FFields == b.FFields && a.FRows == b.FRows;
    }

private:
    void CheckField(int AField) const;

    QList<TKTClientDataSetField> FFields;
    QList<QVector<QVariant>> FRows;
    int FCurrent = 0;
    bool FEof = false;
    bool FBof = true;
};
