/*
 * Implements fluent parameter objects that write straight into a TParams collection, the per-query
 * collection that owns them by name, and the rows of an array execution. Each typed setter stores
 * the value and its field type, then calls Apply at once. On first use, Apply adds a TParam under
 * the parameter's name, then writes the value, GUID text or stream bytes into it. If NULL-if-empty
 * is on and the value counts as empty, Apply clears the TParam to a typed NULL. The collection
 * re-applies and validates in creation order and detaches every object when cleared, so a stale
 * object raises on Apply. Batch rows are filled by short-lived parameter objects that have no
 * parent.
 */
#include "db/OPXConn.Model.QueryParam.h"

#include <QLocale>

#include "db/OPXConn.Model.QueryParam.Validator.h"
#include "platform/Format.h"
#include "platform/Text.h"

// FParams is not owned: it is the collection's TParams or a batch row, and the object holding it
// must be detached before that TParams goes.
TOPXConnModelQueryParam::TOPXConnModelQueryParam(TParams *AParams, const std::weak_ptr<IOPXQueryParams> &AQueryParams)
    : FQueryParams(AQueryParams)
    , FParams(AParams)
{
}

std::shared_ptr<TOPXConnModelQueryParam> TOPXConnModelQueryParam::New(TParams *AParams,
                                                                      const std::weak_ptr<IOPXQueryParams> &AQueryParams)
{
    return std::make_shared<TOPXConnModelQueryParam>(AParams, AQueryParams);
}

// Setters of name, type, flags and bounds only store a field and return this object for chaining;
// shared_from_this needs a shared_ptr owner, as New gives. The name must be set before the first
// Apply, which adds the TParam under it.
std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::Name(const QString &AValue)
{
    FName = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::DataType(TFieldType AValue)
{
    FDataType = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::NullIfEmpty(bool AValue)
{
    FNullIfEmpty = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::NotEmpty(bool AValue)
{
    FNotEmpty = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::MinLength(int AValue)
{
    FMinLength = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::MaxLength(int AValue)
{
    FMaxLength = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::MinValue(double AValue)
{
    FMinValue = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::MaxValue(double AValue)
{
    FMaxValue = AValue;
    return shared_from_this();
}

// The composite is built anew on each call, so the checks follow the current data type and bounds.
void TOPXConnModelQueryParam::Validate()
{
    TOPXConnModelQueryParamValidator::New(shared_from_this())->Validate();
}

// Every typed setter funnels here: the value and its type replace the held ones and are written to
// the TParam at once, so a setter raises EDatabaseError after Detach.
std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::SetValue(const QVariant &AValue, TFieldType ADataType)
{
    FValue = AValue;
    FDataType = ADataType;
    Apply();
    return shared_from_this();
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsInteger(int AValue)
{
    return SetValue(AValue, TFieldType::ftInteger);
}

// Getters convert the held value, not the TParam, so they return what was set even after
// NULL-if-empty cleared the TParam.
int TOPXConnModelQueryParam::AsInteger() const
{
    return OPXVarToInteger(FValue);
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsCurrency(Currency AValue)
{
    return SetValue(QVariant::fromValue(AValue), TFieldType::ftCurrency);
}

Currency TOPXConnModelQueryParam::AsCurrency() const
{
    return OPXVarToCurrency(FValue);
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsFloat(double AValue)
{
    return SetValue(AValue, TFieldType::ftFloat);
}

double TOPXConnModelQueryParam::AsFloat() const
{
    return OPXVarToFloat(FValue);
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsString(const QString &AValue)
{
    return SetValue(AValue, TFieldType::ftString);
}

QString TOPXConnModelQueryParam::AsString() const
{
    return OPXVarToString(FValue);
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsGuid(const QString &AValue)
{
    return SetValue(AValue, TFieldType::ftGuid);
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsDateTime(TDateTime AValue)
{
    return SetValue(QVariant::fromValue(AValue), TFieldType::ftDateTime);
}

TDateTime TOPXConnModelQueryParam::AsDateTime() const
{
    return OPXVarToFloat(FValue);
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsDate(TDate AValue)
{
    // TDate and TTime are held as their Value number under ftDate or ftTime, and their getters
    // rebuild them from that number read as a float.
    return SetValue(AValue.Value, TFieldType::ftDate);
}

TDate TOPXConnModelQueryParam::AsDate() const
{
    return TDate(OPXVarToFloat(FValue));
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsTime(TTime AValue)
{
    return SetValue(AValue.Value, TFieldType::ftTime);
}

TTime TOPXConnModelQueryParam::AsTime() const
{
    return TTime(OPXVarToFloat(FValue));
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsBoolean(bool AValue)
{
    return SetValue(AValue, TFieldType::ftBoolean);
}

bool TOPXConnModelQueryParam::AsBoolean() const
{
    return OPXVarToBoolean(FValue);
}

// The device is not owned. Apply reads it now and again at every later Apply, so it must stay
// usable for as long as the parameter is applied.
std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParam::AsStream(QIODevice *AValue)
{
    FStream = AValue;
    FValue = QVariant();
    FDataType = TFieldType::ftBlob;
    Apply();
    return shared_from_this();
}

// An unset value (an invalid QVariant) never counts as empty for text or numeric types, while for
// ftVariant only an unset value does. For example, ftString '' and ftInteger 0 are empty, but a
// never-set ftString is not. Every other type, boolean and blob among them, is never empty.
bool TOPXConnModelQueryParam::IsEmptyValue() const
{
    switch (FDataType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftGuid:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
        return FValue.isValid() && OPXVarToString(FValue).isEmpty();
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftLargeint:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftExtended:
    case TFieldType::ftTimeStampOffset:
    case TFieldType::ftSingle:
        // A value that cannot be read as a number counts as not empty, so the conversion error
        // does not escape.
        try {
            return FValue.isValid() && OPXVarToFloat(FValue) == 0;
        } catch (const EConvertError &) {
            return false;
        }
    case TFieldType::ftVariant:
        return !FValue.isValid();
    default:
        return false;
    }
}

TParam *TOPXConnModelQueryParam::Apply()
{
    if (!FParams)
        throw EDatabaseError(Format("Parameter '%s' no longer belongs to a query: its list was cleared", FName));
    // The TParam is created on the first Apply only, under the name and type known then. Later
    // calls reuse it, so renaming afterwards does not move it.
    if (!FParam)
        FParam = &FParams->Add(FName, FDataType, TParamType::ptInput);
    // A GUID goes through SetGuid from its text, a blob from the stream, and every other type as
    // the raw QVariant.
    if (FDataType == TFieldType::ftGuid) {
        FParam->SetGuid(OPXVarToString(FValue));
    } else if (FDataType == TFieldType::ftBlob) {
        // A missing or empty stream writes nothing, so the TParam keeps what it held.
        if (FStream && FStream->size() > 0) {
            // A random-access device is read from its start and put back where it stood, so the
            // caller's position survives. A sequential one is read from its current position to
            // the end.
            const qint64 pos = FStream->pos();
            if (!FStream->isSequential())
                FStream->seek(0);
            FParam->LoadFromBytes(FStream->readAll(), TFieldType::ftBlob);
            if (!FStream->isSequential())
                FStream->seek(pos);
        }
    } else {
        FParam->SetValue(FValue);
    }
    // This runs after the write, so the TParam ends as a NULL of the parameter's type: with
    // NULL-if-empty on, AsInteger(0) leaves an integer NULL.
    if (FNullIfEmpty && IsEmptyValue()) {
        FParam->SetDataType(FDataType);
        FParam->Clear();
    }
    return FParam;
}

// Writes the current settings once more, so a NULL-if-empty flag set after the value reaches the
// TParam. It then returns the owning collection, which is empty for batch rows or once the
// collection is gone.
std::shared_ptr<IOPXQueryParams> TOPXConnModelQueryParam::End()
{
    Apply();
    return FQueryParams.lock();
}

void TOPXConnModelQueryParam::Detach()
{
    FParams = nullptr;
    FParam = nullptr;
}

TOPXConnModelQueryParams::TOPXConnModelQueryParams(const std::weak_ptr<IOPXQuery> &AQuery)
    : FQuery(AQuery)
{
}

// Clear detaches every parameter object before FParams goes. Its weak_from_this().lock() yields an
// empty pointer during destruction, where shared_from_this would throw bad_weak_ptr.
TOPXConnModelQueryParams::~TOPXConnModelQueryParams()
{
    Clear();
}

std::shared_ptr<IOPXQueryParams> TOPXConnModelQueryParams::New(const std::weak_ptr<IOPXQuery> &AQuery)
{
    return std::make_shared<TOPXConnModelQueryParams>(AQuery);
}

// For example, '  CustomerID ' and 'customerid' give the same key, so both names reach one
// parameter object.
QString TOPXConnModelQueryParams::KeyOf(const QString &AName)
{
    return Trim(QLocale().toLower(AName));
}

// Walks FOrder rather than the hash, whose iteration order is unspecified, so the TParams are
// rewritten in creation order every time.
TParams *TOPXConnModelQueryParams::Apply()
{
    for (const QString &key : FOrder)
        FQueryParams.value(key)->Apply();
    return &FParams;
}

std::shared_ptr<IOPXQueryParams> TOPXConnModelQueryParams::Clear()
{
    // A parameter object that a caller still holds must not write into items that are gone.
    for (const auto &param : FQueryParams)
        param->Detach();
    FQueryParams.clear();
    FOrder.clear();
    FParams.Clear();
    return weak_from_this().lock();
}

// Works in the same creation order: the first failing check raises, and later parameters go
// unchecked.
void TOPXConnModelQueryParams::Validate()
{
    for (const QString &key : FOrder)
        FQueryParams.value(key)->Validate();
}

// An existing parameter is returned as it is, so adding a name twice reuses the same object and
// TParam and only replaces the value. A new one keeps the caller's spelling, which becomes the
// TParam's name at its first Apply.
std::shared_ptr<TOPXConnModelQueryParam> TOPXConnModelQueryParams::ParamOf(const QString &AName)
{
    const QString key = KeyOf(AName);
    auto it = FQueryParams.find(key);
    if (it != FQueryParams.end())
        return *it;
    auto param = TOPXConnModelQueryParam::New(&FParams, weak_from_this());
    param->Name(AName);
    FQueryParams.insert(key, param);
    FOrder << key;
    return param;
}

// The setter applies the value while the old flag is still set, and the new NULL-if-empty flag
// reaches the TParam only at the next Apply. For example, AddParam("x", 0, true) writes 0 now and
// NULL at End or at the collection's Apply.
template <typename Setter>
std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::Add(const QString &AName, bool ANullIfEmpty, Setter setter)
{
    auto param = ParamOf(AName);
    setter(*param);
    param->NullIfEmpty(ANullIfEmpty);
    return param;
}

// Each overload passes a lambda that captures its value by reference, which works because Add
// calls it before returning.
std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddParam(const QString &AName, int AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsInteger(AValue); });
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddParam(const QString &AName, Currency AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsCurrency(AValue); });
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddParam(const QString &AName, double AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsFloat(AValue); });
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddGuidParam(const QString &AName, const QString &AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsGuid(AValue); });
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddParam(const QString &AName, const QString &AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsString(AValue); });
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddParam(const QString &AName, TDateTime AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsDateTime(AValue); });
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddParam(const QString &AName, TDate AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsDate(AValue); });
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddParam(const QString &AName, TTime AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsTime(AValue); });
}

std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddParam(const QString &AName, bool AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsBoolean(AValue); });
}

// AsStream's Apply reads the stream into the TParam during this call.
std::shared_ptr<IOPXQueryParam> TOPXConnModelQueryParams::AddParam(const QString &AName, QIODevice *AValue, bool ANullIfEmpty)
{
    return Add(AName, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsStream(AValue); });
}

TOPXConnModelQueryBatchParams::TOPXConnModelQueryBatchParams(const std::weak_ptr<IOPXQuery> &AQuery)
    : FQuery(AQuery)
{
}

std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::New(const std::weak_ptr<IOPXQuery> &AQuery)
{
    return std::make_shared<TOPXConnModelQueryBatchParams>(AQuery);
}

TParams *TOPXConnModelQueryBatchParams::Params(int AIndex)
{
    // Rows are filled in order: an existing row or the next new one. A row further on is refused
    // before anything is added, so a failed call leaves no empty row behind to run as NULLs.
    if (AIndex < 0 || AIndex > Count())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    // With Count() at 2, index 2 appends a third row and index 3 raises, while indexes 0 and 1
    // return existing rows.
    if (AIndex == Count())
        FBatchParams.push_back(std::make_unique<TParams>());
    return FBatchParams[size_t(AIndex)].get();
}

// Each call makes a fresh parameter object with no parent, so its End yields nothing. Name, type
// and NULL-if-empty are set before the setter, so the setter's Apply already clears an empty
// value. Only the TParam written into the row outlives the call.
template <typename Setter>
std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::Add(int AIndex, const QString &AName, TFieldType AType,
                                                                         bool ANullIfEmpty, Setter setter)
{
    auto param = TOPXConnModelQueryParam::New(Params(AIndex), {});
    param->Name(AName);
    param->DataType(AType);
    param->NullIfEmpty(ANullIfEmpty);
    setter(*param);
    return shared_from_this();
}

// Returns the batch itself for chaining, not the parameter object.
std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::AddParam(int AIndex, const QString &AName, int AValue, bool ANullIfEmpty)
{
    return Add(AIndex, AName, TFieldType::ftInteger, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsInteger(AValue); });
}

std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::AddParam(int AIndex, const QString &AName, Currency AValue, bool ANullIfEmpty)
{
    return Add(AIndex, AName, TFieldType::ftCurrency, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsCurrency(AValue); });
}

std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::AddParam(int AIndex, const QString &AName, double AValue, bool ANullIfEmpty)
{
    return Add(AIndex, AName, TFieldType::ftFloat, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsFloat(AValue); });
}

std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::AddParam(int AIndex, const QString &AName, const QString &AValue, bool ANullIfEmpty)
{
    return Add(AIndex, AName, TFieldType::ftString, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsString(AValue); });
}

std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::AddParam(int AIndex, const QString &AName, TDateTime AValue, bool ANullIfEmpty)
{
    return Add(AIndex, AName, TFieldType::ftDateTime, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsDateTime(AValue); });
}

std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::AddParam(int AIndex, const QString &AName, TDate AValue, bool ANullIfEmpty)
{
    return Add(AIndex, AName, TFieldType::ftDate, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsDate(AValue); });
}

std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::AddParam(int AIndex, const QString &AName, TTime AValue, bool ANullIfEmpty)
{
    return Add(AIndex, AName, TFieldType::ftTime, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsTime(AValue); });
}

std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelQueryBatchParams::AddParam(int AIndex, const QString &AName, bool AValue, bool ANullIfEmpty)
{
    return Add(AIndex, AName, TFieldType::ftBoolean, ANullIfEmpty, [&](TOPXConnModelQueryParam &p) { p.AsBoolean(AValue); });
}
