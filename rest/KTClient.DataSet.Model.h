#pragma once

#include <QAbstractTableModel>

class TKTClientDataSet;

// A read-only table view of a dataset for Qt's item views: one column per field (headed by the
// field's name), one row per record, the values as AsString gives them. The dataset is not
// owned; call Reload after changing it.
class TKTClientDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TKTClientDataSetModel(const TKTClientDataSet *ADataSet, QObject *AParent = nullptr);

    void Reload();

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    const TKTClientDataSet *FDataSet;
};
