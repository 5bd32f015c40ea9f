/*
 * Declares the parameter object, the named collection that owns such objects, and the batch of
 * per-row collections. TOPXConnModelQueryParams holds one TParams and a hash from KeyOf key to
 * parameter object, and FOrder records creation order. Each parameter object keeps raw pointers to
 * that TParams and to the TParam it created there, plus a weak link back for End. Batch rows are
 * separate TParams held through unique_ptr, so a row's address stays fixed as rows are appended.
 * Chaining relies on shared_from_this, so every object must be owned by a shared_ptr, as the New
 * factories give.
 */
#pragma once

// The values of a query: named parameters (one object per name, found without regard to letter
// case and blanks at the ends) that write into one parameter collection, and the rows of an array
// execution (one collection per row).

#include <QHash>
#include <QIODevice>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "db/OPXConn.Model.Interfaces.h"
#include "db/OPXConn.SqlParams.h"

// Value setters write through to FParam at once. Name, type, flags and bounds change nothing in
// the TParam until the next Apply, and the bounds matter only to Validate.
class TOPXConnModelQueryParam : public IOPXQueryParam, public std::enable_shared_from_this<TOPXConnModelQueryParam>
{
public:
    // AQueryParams may be empty, as for batch rows; End then returns an empty pointer.
    TOPXConnModelQueryParam(TParams *AParams, const std::weak_ptr<IOPXQueryParams> &AQueryParams);
    static std::shared_ptr<TOPXConnModelQueryParam> New(TParams *AParams, const std::weak_ptr<IOPXQueryParams> &AQueryParams);

    std::shared_ptr<IOPXQueryParam> Name(const QString &AValue) override;
    QString Name() const override { return FName; }
    std::shared_ptr<IOPXQueryParam> DataType(TFieldType AValue) override;
    TFieldType DataType() const override { return FDataType; }
    std::shared_ptr<IOPXQueryParam> NullIfEmpty(bool AValue) override;
    bool NullIfEmpty() const override { return FNullIfEmpty; }
    std::shared_ptr<IOPXQueryParam> NotEmpty(bool AValue) override;
    bool NotEmpty() const override { return FNotEmpty; }
    // To the validators, a length or value bound of 0 means no bound.
    std::shared_ptr<IOPXQueryParam> MinLength(int AValue) override;
    int MinLength() const override { return FMinLength; }
    std::shared_ptr<IOPXQueryParam> MaxLength(int AValue) override;
    int MaxLength() const override { return FMaxLength; }
    std::shared_ptr<IOPXQueryParam> MinValue(double AValue) override;
    double MinValue() const override { return FMinValue; }
    std::shared_ptr<IOPXQueryParam> MaxValue(double AValue) override;
    double MaxValue() const override { return FMaxValue; }
    void Validate() override;

    std::shared_ptr<IOPXQueryParam> AsInteger(int AValue) override;
    int AsInteger() const override;
    std::shared_ptr<IOPXQueryParam> AsCurrency(Currency AValue) override;
    Currency AsCurrency() const override;
    std::shared_ptr<IOPXQueryParam> AsFloat(double AValue) override;
    double AsFloat() const override;
    std::shared_ptr<IOPXQueryParam> AsString(const QString &AValue) override;
    QString AsString() const override;
    std::shared_ptr<IOPXQueryParam> AsGuid(const QString &AValue) override;
    std::shared_ptr<IOPXQueryParam> AsDateTime(TDateTime AValue) override;
    TDateTime AsDateTime() const override;
    std::shared_ptr<IOPXQueryParam> AsDate(TDate AValue) override;
    TDate AsDate() const override;
    std::shared_ptr<IOPXQueryParam> AsTime(TTime AValue) override;
    TTime AsTime() const override;
    std::shared_ptr<IOPXQueryParam> AsBoolean(bool AValue) override;
    bool AsBoolean() const override;
    std::shared_ptr<IOPXQueryParam> AsStream(QIODevice *AValue) override;
    QIODevice *AsStream() const override { return FStream; }

    // Creates FParam on the first call and raises EDatabaseError once detached.
    TParam *Apply() override;
    // Null until the first Apply, and null again after Detach.
    TParam *Param() const override { return FParam; }
    // Applies once more, then returns the owning collection, or an empty pointer when there is
    // none.
    std::shared_ptr<IOPXQueryParams> End() override;

    // The held value, as the setters stored it.
    const QVariant &Value() const { return FValue; }
    // Whether the held value counts as empty for the data type (where NULL-if-empty applies).
    bool IsEmptyValue() const;
    // Cut off from a collection that was cleared: Apply raises instead of writing into it.
    void Detach();

private:
    std::shared_ptr<IOPXQueryParam> SetValue(const QVariant &AValue, TFieldType ADataType);

    std::weak_ptr<IOPXQueryParams> FQueryParams;
    // Not owned; Detach sets it to null, which makes Apply raise.
    TParams *FParams;
    // An item of *FParams; Detach drops the pointer without touching the item.
    TParam *FParam = nullptr;
    QString FName;
    // Stays ftUnknown until a setter or DataType sets it; Apply adds the TParam with whatever type
    // is here at that moment.
    TFieldType FDataType = TFieldType::ftUnknown;
    bool FNotEmpty = false;
    bool FNullIfEmpty = false;
    // Not owned, and used by Apply only when the type is ftBlob.
    QIODevice *FStream = nullptr;
    // Invalid until a value setter runs; AsStream empties it again.
    QVariant FValue;
    int FMaxLength = 0;
    int FMinLength = 0;
    double FMinValue = 0;
    double FMaxValue = 0;
};

class TOPXConnModelQueryParams : public IOPXQueryParams, public std::enable_shared_from_this<TOPXConnModelQueryParams>
{
public:
    explicit TOPXConnModelQueryParams(const std::weak_ptr<IOPXQuery> &AQuery);
    ~TOPXConnModelQueryParams() override;
    static std::shared_ptr<IOPXQueryParams> New(const std::weak_ptr<IOPXQuery> &AQuery);

    TParams *Params() override { return &FParams; }
    TParams *Apply() override;
    std::shared_ptr<IOPXQueryParams> Clear() override;
    void Validate() override;
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, int AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, Currency AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, double AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryParam> AddGuidParam(const QString &AName, const QString &AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, const QString &AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, TDateTime AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, TDate AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, TTime AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, bool AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, QIODevice *AValue, bool ANullIfEmpty = false) override;
    using IOPXQueryParams::AddParam;
    // Empty once the query is gone, since only a weak link is held.
    std::shared_ptr<IOPXQuery> End() override { return FQuery.lock(); }

    // The dictionary key of a name: lower-cased, without control characters and blanks at the ends.
    static QString KeyOf(const QString &AName);

private:
    // The parameter of the name, created over the collection when new.
    std::shared_ptr<TOPXConnModelQueryParam> ParamOf(const QString &AName);
    template <typename Setter>
    std::shared_ptr<IOPXQueryParam> Add(const QString &AName, bool ANullIfEmpty, Setter setter);

    std::weak_ptr<IOPXQuery> FQuery;
    // Every parameter object of this collection writes into this TParams, and Clear empties it
    // only after detaching them.
    TParams FParams;
    // Keyed by KeyOf(name); callers that hold a parameter share its ownership.
    QHash<QString, std::shared_ptr<TOPXConnModelQueryParam>> FQueryParams;
    // Keys in creation order, which Apply and Validate walk.
    QStringList FOrder;
};

// Each row index owns one TParams. Parameter objects made for a row are not kept, so a row holds
// only the TParam values written into it.
class TOPXConnModelQueryBatchParams : public IOPXQueryBatchParams,
                                      public std::enable_shared_from_this<TOPXConnModelQueryBatchParams>
{
public:
    explicit TOPXConnModelQueryBatchParams(const std::weak_ptr<IOPXQuery> &AQuery);
    static std::shared_ptr<IOPXQueryBatchParams> New(const std::weak_ptr<IOPXQuery> &AQuery);

    // Returns an existing row, or appends one when AIndex equals Count().
    TParams *Params(int AIndex) override;
    // Destroys every row, so each TParams pointer that Params handed out no longer points to a
    // live row.
    void Clear() override { FBatchParams.clear(); }
    int Count() const override { return int(FBatchParams.size()); }
    std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, int AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, Currency AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, double AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, const QString &AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, TDateTime AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, TDate AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, TTime AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, bool AValue, bool ANullIfEmpty = false) override;
    using IOPXQueryBatchParams::AddParam;
    std::shared_ptr<IOPXQuery> End() override { return FQuery.lock(); }

private:
    template <typename Setter>
    std::shared_ptr<IOPXQueryBatchParams> Add(int AIndex, const QString &AName, TFieldType AType, bool ANullIfEmpty,
                                              Setter setter);

    std::weak_ptr<IOPXQuery> FQuery;
    // unique_ptr keeps each row's address fixed when the vector grows, and the raw TParams
    // pointers from Params rely on that.
    std::vector<std::unique_ptr<TParams>> FBatchParams;
};
