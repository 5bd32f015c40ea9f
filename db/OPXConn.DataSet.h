#pragma once

// Rows read whole into memory, with a cursor: what a query hands out after it ran. It does not
// refer to the connection or the statement any more, so it stays readable whatever they do next.
//
//     for (ds->First(); !ds->Eof(); ds->Next())
//         list << ds->FieldByName("nome").AsString();

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "db/OPXConn.Model.Interfaces.h"

class TOPXDataSet;

struct TOPXFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
};

// One column, read at the dataset's current row. NULL (and no current row) reads as empty text,
// 0, False.
class TOPXField
{
public:
    TOPXField(const TOPXDataSet *ADataSet, int AIndex);

    QString FieldName() const;
    TFieldType DataType() const;
    int Index() const { return FIndex; }

    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;

private:
    const TOPXDataSet *FDataSet;
    int FIndex;
};

class TOPXDataSet
{
public:
    TOPXDataSet() = default;
    TOPXDataSet(const QList<TOPXFieldDef> &AFieldDefs, QList<QVariantList> ARows);
    virtual ~TOPXDataSet() = default;
    TOPXDataSet(const TOPXDataSet &) = delete;
    TOPXDataSet &operator=(const TOPXDataSet &) = delete;

    // Replaces the rows and opens the dataset on the first row.
    void SetData(const QList<TOPXFieldDef> &AFieldDefs, QList<QVariantList> ARows);
    // Hands the rows over to a new dataset and closes this one.
    std::unique_ptr<TOPXDataSet> TakeData();

    bool Active() const { return FActive; }
    void Close();

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const { return FRows.isEmpty(); }
    int RecordCount() const { return int(FRows.size()); }
    // 1-based position of the current row; 0 when there is none.
    int RecNo() const;

    int FieldCount() const { return int(FFieldDefs.size()); }
    const QList<TOPXFieldDef> &FieldDefs() const { return FFieldDefs; }
    QStringList FieldNames() const;
    TOPXField &Fields(int AIndex);
    // Without regard to letter case; raises EDatabaseError "Field '%s' not found".
    TOPXField &FieldByName(const QString &AName);
    TOPXField *FindField(const QString &AName);

    // The current row's value of column AIndex; an invalid QVariant for NULL or no current row.
    QVariant CurrentValue(int AIndex) const;

private:
    QList<TOPXFieldDef> FFieldDefs;
    QList<QVariantList> FRows;
    std::vector<std::unique_ptr<TOPXField>> FFields;
    QHash<QString, int> FFieldIndex;
    int FRow = 0;
    bool FActive = false;
    bool FBof = true;
};

// What a data-bound control reads: a pointer to a dataset, not owned.
class TOPXDataSource
{
public:
    TOPXDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TOPXDataSet *AValue) { FDataSet = AValue; }

private:
    TOPXDataSet *FDataSet = nullptr;
};

// The field type that a column of this Qt type maps to.
TFieldType OPXFieldTypeOf(QMetaType AType);
