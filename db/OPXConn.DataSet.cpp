/*
 * Holds a query's result as column definitions and rows of QVariants, with a row cursor and a Bof
 * flag that First, Next, Prior and Last move. SetData builds one TOPXField per column, holding
 * only the dataset and the column index, so each read looks up the current row through
 * CurrentValue. SetData, Close and TakeData destroy those fields, so no TOPXField reference or
 * FindField pointer may be kept across them.
 */
#include "db/OPXConn.DataSet.h"

#include "db/OPXConn.SqlParams.h"
#include "platform/Format.h"

TOPXField::TOPXField(const TOPXDataSet *ADataSet, int AIndex)
    : FDataSet(ADataSet)
    , FIndex(AIndex)
{
}

QString TOPXField::FieldName() const
{
    return FDataSet->FieldDefs()[FIndex].Name;
}

TFieldType TOPXField::DataType() const
{
    return FDataSet->FieldDefs()[FIndex].DataType;
}

QVariant TOPXField::Value() const
{
    return FDataSet->CurrentValue(FIndex);
}

bool TOPXField::IsNull() const
{
    const QVariant v = Value();
    // A value counts as NULL whether it is invalid (no row or a short row) or a valid QVariant
    // holding null.
    return !v.isValid() || v.isNull();
}

QString TOPXField::AsString() const
{
    if (IsNull())
        return QString();
    const QVariant v = Value();
    // Decimal columns hold exact C-form text; shown as numbers are.
    if (DataType() == TFieldType::ftFMTBcd && v.metaType().id() == QMetaType::QString)
        return OPXLocalDecimal(v.toString());
    return OPXVarToString(v);
}

int TOPXField::AsInteger() const
{
    return IsNull() ? 0 : OPXVarToInteger(Value());
}

qint64 TOPXField::AsLargeInt() const
{
    return IsNull() ? 0 : OPXVarToInt64(Value());
}

double TOPXField::AsFloat() const
{
    return IsNull() ? 0.0 : OPXVarToFloat(Value());
}

Currency TOPXField::AsCurrency() const
{
    return IsNull() ? Currency() : OPXVarToCurrency(Value());
}

TDateTime TOPXField::AsDateTime() const
{
    return IsNull() ? TDateTime() : OPXVarToDateTime(Value());
}

bool TOPXField::AsBoolean() const
{
    return IsNull() ? false : OPXVarToBoolean(Value());
}

QByteArray TOPXField::AsBytes() const
{
    if (IsNull())
        return {};
    const QVariant v = Value();
    return v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : AsString().toUtf8();
}

TOPXDataSet::TOPXDataSet(const QList<TOPXFieldDef> &AFieldDefs, QList<QVariantList> ARows)
{
    SetData(AFieldDefs, std::move(ARows));
}

void TOPXDataSet::SetData(const QList<TOPXFieldDef> &AFieldDefs, QList<QVariantList> ARows)
{
    FFieldDefs = AFieldDefs;
    FRows = std::move(ARows);
    FFields.clear();
    FFieldIndex.clear();
    // Rebuilding the fields destroys the old TOPXField objects. The name map is then filled from
    // the last column back, so with columns "ID" and "id" the key "id" ends up at column 0.
    for (int i = 0; i < FFieldDefs.size(); ++i) {
        FFields.push_back(std::make_unique<TOPXField>(this, i));
    }
    // The first of two columns with the same name wins, as a look-up by name finds it.
    for (int i = int(FFieldDefs.size()) - 1; i >= 0; --i)
        FFieldIndex.insert(FFieldDefs[i].Name.toLower(), i);
    FActive = true;
    First();
}

std::unique_ptr<TOPXDataSet> TOPXDataSet::TakeData()
{
    // The rows are moved out before Close clears this dataset; the new dataset opens on its first
    // row through SetData.
    auto result = std::make_unique<TOPXDataSet>(FFieldDefs, std::move(FRows));
    Close();
    return result;
}

void TOPXDataSet::Close()
{
    FFieldDefs.clear();
    FRows.clear();
    FFields.clear();
    FFieldIndex.clear();
    FRow = 0;
    FActive = false;
    FBof = true;
}

void TOPXDataSet::First()
{
    FRow = 0;
    FBof = true;
}

void TOPXDataSet::Next()
{
    // Next stops one past the last row, where Eof is true, and clears Bof even when the cursor did
    // not move.
    if (FRow < FRows.size())
        ++FRow;
    FBof = false;
}

void TOPXDataSet::Prior()
{
    // From Eof this lands on the last row; from row 0 the cursor stays put and only Bof is set.
    if (FRow > 0) {
        --FRow;
        FBof = false;
    } else {
        FBof = true;
    }
}

void TOPXDataSet::Last()
{
    // With no rows the cursor stays at 0, which already equals the count, so Eof and Bof are both
    // true.
    FRow = FRows.isEmpty() ? 0 : int(FRows.size()) - 1;
    FBof = FRows.isEmpty();
}

bool TOPXDataSet::Eof() const
{
    return FRow >= FRows.size();
}

bool TOPXDataSet::Bof() const
{
    return FBof;
}

int TOPXDataSet::RecNo() const
{
    // With 3 rows, the second row gives 2 and stepping past the last gives 3; an empty dataset
    // gives 0.
    return Eof() ? (FRows.isEmpty() ? 0 : int(FRows.size())) : FRow + 1;
}

QStringList TOPXDataSet::FieldNames() const
{
    QStringList names;
    for (const TOPXFieldDef &def : FFieldDefs)
        names << def.Name;
    return names;
}

TOPXField &TOPXDataSet::Fields(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(FFields.size()))
        throw EDatabaseError(Format("Field index %d out of range", AIndex));
    return *FFields[size_t(AIndex)];
}

TOPXField *TOPXDataSet::FindField(const QString &AName)
{
    const auto it = FFieldIndex.constFind(AName.toLower());
    return it == FFieldIndex.constEnd() ? nullptr : FFields[size_t(*it)].get();
}

TOPXField &TOPXDataSet::FieldByName(const QString &AName)
{
    if (TOPXField *f = FindField(AName))
        return *f;
    throw EDatabaseError(Format("Field '%s' not found", AName));
}

QVariant TOPXDataSet::CurrentValue(int AIndex) const
{
    if (FRows.isEmpty())
        return {};
    // Past the last row the cursor still reads the last one, as a dataset at Eof does.
    const int row = FRow < FRows.size() ? FRow : int(FRows.size()) - 1;
    const QVariantList &values = FRows[row];
    // A row shorter than the column list reads the missing columns as an invalid QVariant, that
    // is, as NULL.
    return AIndex < values.size() ? values[AIndex] : QVariant();
}

TFieldType OPXFieldTypeOf(QMetaType AType)
{
    // Long and ULong map to ftLargeint like the 64-bit types, QChar maps to wide text, and any
    // type not listed gives ftUnknown.
    switch (AType.id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return TFieldType::ftWideString;
    case QMetaType::Short:
    case QMetaType::SChar:
        return TFieldType::ftSmallint;
    case QMetaType::UShort:
    case QMetaType::UChar:
        return TFieldType::ftWord;
    case QMetaType::Int:
        return TFieldType::ftInteger;
    case QMetaType::UInt:
        return TFieldType::ftLongWord;
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return TFieldType::ftLargeint;
    case QMetaType::Bool:
        return TFieldType::ftBoolean;
    case QMetaType::Double:
        return TFieldType::ftFloat;
    case QMetaType::Float:
        return TFieldType::ftSingle;
    case QMetaType::QDate:
        return TFieldType::ftDate;
    case QMetaType::QTime:
        return TFieldType::ftTime;
    case QMetaType::QDateTime:
        return TFieldType::ftDateTime;
    case QMetaType::QByteArray:
        return TFieldType::ftBlob;
    case QMetaType::QUuid:
        return TFieldType::ftGuid;
    default:
        return TFieldType::ftUnknown;
    }
}
