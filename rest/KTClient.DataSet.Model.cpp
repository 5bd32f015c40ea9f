/*
 * Shows a dataset as a flat Qt table: one row per record and one column per field. The model reads
 * through a pointer it does not own and keeps no copy. Reload must be called after the dataset
 * changes so that views re-read the counts and cells.
 */
#include "rest/KTClient.DataSet.Model.h"

#include "rest/KTClient.Core.Helpers.h"
#include "rest/KTClient.DataSet.h"

#include "platform/Currency.h"
#include "platform/Format.h"

TKTClientDataSetModel::TKTClientDataSetModel(const TKTClientDataSet *ADataSet, QObject *AParent)
    : QAbstractTableModel(AParent)
    , FDataSet(ADataSet)
{
}

void TKTClientDataSetModel::Reload()
{
    beginResetModel();
    endResetModel();
}

int TKTClientDataSetModel::rowCount(const QModelIndex &AParent) const
{
    // Only the invisible root has children; a valid parent or no dataset gives 0.
    return AParent.isValid() || !FDataSet ? 0 : FDataSet->RecordCount();
}

int TKTClientDataSetModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() || !FDataSet ? 0 : FDataSet->FieldCount();
}

QVariant TKTClientDataSetModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!FDataSet || !AIndex.isValid() || AIndex.row() >= FDataSet->RecordCount()
        || AIndex.column() >= FDataSet->FieldCount())
        return {};
    const QVariant value = FDataSet->RowValue(AIndex.row(), AIndex.column());
    // Edit role gets the raw value. Display role gets text, with dates, currency and doubles
    // formatted the same way as request parameters.
    if (ARole == Qt::EditRole)
        return value;
    if (ARole != Qt::DisplayRole || !value.isValid())
        return {};
    if (value.metaType() == QMetaType::fromType<TDateTime>())
        return DateTimeToIso(value.value<TDateTime>());
    if (value.metaType() == QMetaType::fromType<Currency>())
        return FloatToStr(value.value<Currency>().ToDouble());
    if (value.typeId() == QMetaType::Double)
        return FloatToStr(value.toDouble());
    return value.toString();
}

QVariant TKTClientDataSetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (ARole != Qt::DisplayRole || !FDataSet)
        return {};
    if (AOrientation == Qt::Horizontal)
        return ASection < FDataSet->FieldCount() ? QVariant(FDataSet->Field(ASection).Name) : QVariant();
    // Rows are numbered from 1: section 0 shows 1.
    return ASection + 1;
}
