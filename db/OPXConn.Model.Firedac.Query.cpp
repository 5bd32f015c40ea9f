/*
 * Runs the buffered statement text through TOPXSqlQuery objects on a connection held only weakly.
 * Open fills the query's own dataset FDQuery, while OpenDataSet hands out a detached result and
 * can keep one prepared query across calls. ExecSQL picks an array run when batch rows exist and a
 * single run otherwise. Each run loops while the connection's exception handler returns true, and
 * a scope guard clears the statement and its values only after the last pass, so every retry sees
 * them unchanged.
 */
#include "db/OPXConn.Model.Firedac.Query.h"

#include "db/OPXConn.Model.Generator.h"
#include "db/OPXConn.Model.QueryParam.h"
#include "db/OPXConn.SqlConnection.h"
#include "platform/Format.h"

namespace
{
// Runs `action` when the scope ends, normally or by an exception.
template <typename F>
class TFinally
{
public:
    explicit TFinally(F action)
        : FAction(std::move(action))
    {
    }
    // Copies are deleted so the action runs exactly once. An exception thrown by the action from
    // this destructor would end the program.
    ~TFinally() { FAction(); }
    TFinally(const TFinally &) = delete;
    TFinally &operator=(const TFinally &) = delete;

private:
    F FAction;
};

// Each collection item goes to the statement's parameter of the same name: data type, then
// value or NULL. A name the statement lacks raises "Parameter '%s' not found".
void CopyParams(TParams &ASource, TOPXSqlQuery &ATarget)
{
    for (int i = 0; i < ASource.Count(); ++i) {
        const TParam &source = ASource.Items(i);
        TParam &target = ATarget.ParamByName(source.Name());
        // The type is set even for a NULL, so the target carries the source's data type whether or
        // not a value follows.
        target.SetDataType(source.DataType());
        if (source.IsNull())
            target.Clear();
        else
            target.SetValue(source.Value());
    }
}
} // namespace

// A null connection leaves FDQuery without a component. LiveConnection then raises before any run
// uses it.
TOPXConnModelFiredacQuery::TOPXConnModelFiredacQuery(const std::shared_ptr<IOPXConnection> &AConnection)
    : FConnection(AConnection)
    , FDQuery(AConnection ? AConnection->Component() : nullptr)
{
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::New(const std::shared_ptr<IOPXConnection> &AConnection)
{
    auto query = std::make_shared<TOPXConnModelFiredacQuery>(AConnection);
    // The parameter list holds the query weakly, so it can only be built once the shared_ptr
    // exists.
    query->FQueryParams = TOPXConnModelQueryParams::New(std::weak_ptr<IOPXQuery>(query));
    return query;
}

// The weak reference is locked at each run, so the query never extends the connection's life. A
// run after the connection has been released raises EDatabaseError.
std::shared_ptr<IOPXConnection> TOPXConnModelFiredacQuery::LiveConnection() const
{
    auto connection = FConnection.lock();
    if (!connection)
        throw EDatabaseError(QStringLiteral("The query's connection no longer exists"));
    return connection;
}

QString TOPXConnModelFiredacQuery::StatementText() const
{
    QString text;
    // For example, SQL("SELECT 1") then SQL("FROM t") gives "SELECT 1\r\nFROM t\r\n". An empty
    // buffer gives an empty string.
    for (const QString &line : FSQL)
        text += line + QLatin1String("\r\n");
    return text;
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::SQL(const QString &AValue)
{
    FSQL << AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::SQL(const QString &AValue, const QVariantList &AArgs)
{
    // The line is formatted at once and stored as text. Unlike Log, a failure of FormatList is not
    // caught here.
    FSQL << FormatList(AValue, AArgs);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::Clear()
{
    FSQL.clear();
    return shared_from_this();
}

// A null source is ignored. Otherwise the source shows FDQuery, the dataset that Open fills, not a
// result of OpenDataSet.
std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::DataSource(TOPXDataSource *AValue)
{
    if (AValue)
        AValue->SetDataSet(&FDQuery);
    return shared_from_this();
}

std::shared_ptr<IOPXQueryParams> TOPXConnModelFiredacQuery::Params()
{
    if (!FQueryParams)
        FQueryParams = TOPXConnModelQueryParams::New(weak_from_this());
    return FQueryParams;
}

// Created on the first batch value. Its existence is what turns the next ExecSQL into an array
// run, and ExecArray drops it again when the run ends.
std::shared_ptr<IOPXQueryBatchParams> TOPXConnModelFiredacQuery::BatchParams()
{
    if (!FBatchParams)
        FBatchParams = TOPXConnModelQueryBatchParams::New(weak_from_this());
    return FBatchParams;
}

// Every AddParam overload forwards to the named parameter list and returns the query for chaining.
std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddParam(const QString &AName, int AValue, bool ANullIfEmpty)
{
    Params()->AddParam(AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddParam(const QString &AName, Currency AValue, bool ANullIfEmpty)
{
    Params()->AddParam(AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddParam(const QString &AName, double AValue, bool ANullIfEmpty)
{
    Params()->AddParam(AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddParam(const QString &AName, const QString &AValue, bool ANullIfEmpty)
{
    Params()->AddParam(AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddParam(const QString &AName, TDateTime AValue, bool ANullIfEmpty)
{
    Params()->AddParam(AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddParam(const QString &AName, TDate AValue, bool ANullIfEmpty)
{
    Params()->AddParam(AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddParam(const QString &AName, TTime AValue, bool ANullIfEmpty)
{
    Params()->AddParam(AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddParam(const QString &AName, bool AValue, bool ANullIfEmpty)
{
    Params()->AddParam(AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddParam(const QString &AName, QIODevice *AValue, bool ANullIfEmpty)
{
    Params()->AddParam(AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

// Every AddBatchParam overload creates the batch list on demand, so a single call makes the next
// ExecSQL an array execution.
std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddBatchParam(int AIndex, const QString &AName, int AValue, bool ANullIfEmpty)
{
    BatchParams()->AddParam(AIndex, AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddBatchParam(int AIndex, const QString &AName, Currency AValue, bool ANullIfEmpty)
{
    BatchParams()->AddParam(AIndex, AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddBatchParam(int AIndex, const QString &AName, double AValue, bool ANullIfEmpty)
{
    BatchParams()->AddParam(AIndex, AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddBatchParam(int AIndex, const QString &AName, const QString &AValue, bool ANullIfEmpty)
{
    BatchParams()->AddParam(AIndex, AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddBatchParam(int AIndex, const QString &AName, TDateTime AValue, bool ANullIfEmpty)
{
    BatchParams()->AddParam(AIndex, AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddBatchParam(int AIndex, const QString &AName, TDate AValue, bool ANullIfEmpty)
{
    BatchParams()->AddParam(AIndex, AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddBatchParam(int AIndex, const QString &AName, TTime AValue, bool ANullIfEmpty)
{
    BatchParams()->AddParam(AIndex, AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::AddBatchParam(int AIndex, const QString &AName, bool AValue, bool ANullIfEmpty)
{
    BatchParams()->AddParam(AIndex, AName, AValue, ANullIfEmpty);
    return shared_from_this();
}

std::unique_ptr<TOPXDataSet> TOPXConnModelFiredacQuery::OpenDataSet()
{
    // The guard sits outside the retry loop, so the text and values are cleared once, when
    // OpenDataSet returns or throws, and never between retries.
    TFinally clear([this] { ClearRun(); });
    const auto connection = LiveConnection();
    for (;;) {
        std::unique_ptr<TOPXSqlQuery> query;
        // With KeepPrepared on, the kept query is taken out and rebound to the live connection.
        // Otherwise each pass makes a new query that inherits the current KeepPrepared setting.
        if (FKeepPrepared && FKept) {
            query = std::move(FKept);
            query->SetConnection(connection->Connection());
        } else {
            query = std::make_unique<TOPXSqlQuery>(connection->Connection());
            query->SetKeepPrepared(FKeepPrepared);
        }
        // Preparations are counted as a difference. For example, a kept query at 3 that stays at 3
        // after Open adds 0, while a fresh query that prepares once adds 1.
        const int before = query->Preparations();
        try {
            query->SetSQL(StatementText());
            CopyParams(*Params()->Params(), *query);
            query->Open();
            FPreparations += query->Preparations() - before;
            // The result is taken out of the query, so it outlives it and belongs to the caller.
            std::unique_ptr<TOPXDataSet> data = query->TakeData();
            if (FKeepPrepared)
                FKept = std::move(query);
            return data;
        } catch (const Exception &E) {
            FPreparations += query->Preparations() - before;
            // Even a failed query is kept when KeepPrepared is on, so the retry reuses it.
            if (FKeepPrepared)
                FKept = std::move(query);
            // Without KeepPrepared, the failed query is destroyed here, before the handler runs.
            query.reset();
            // True loops back with the same text and values. False rethrows, and the outer guard
            // then clears them.
            if (!connection->Events()->HandleException(E))
                throw;
        }
    }
}

// Turning it off frees the kept query at once. Turning it on takes effect at the next OpenDataSet.
std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::KeepPrepared(bool AValue)
{
    FKeepPrepared = AValue;
    if (!AValue)
        FKept.reset();
    return shared_from_this();
}

int TOPXConnModelFiredacQuery::Preparations() const
{
    return FPreparations;
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::Open()
{
    const auto connection = LiveConnection();
    bool retry = false;
    do {
        // Readying the own dataset fails before anything is cleared or handled.
        FDQuery.SetConnection(connection->Component());
        FDQuery.Close();
        FDQuery.SetSQL(StatementText());
        retry = false;
        // A new guard is built on each pass. retry is set inside the catch before this guard is
        // destroyed, so a handled failure keeps the text and values for the next pass.
        TFinally clear([&] {
            if (!retry)
                ClearRun();
        });
        try {
            CopyParams(*Params()->Params(), FDQuery);
            // The result stays in FDQuery, which DataSet() and any linked data source expose.
            FDQuery.Open();
        } catch (const Exception &E) {
            if (!connection->Events()->HandleException(E))
                throw;
            retry = true;
        }
    } while (retry);
    return shared_from_this();
}

void TOPXConnModelFiredacQuery::ClearRun()
{
    FSQL.clear();
    Params()->Clear();
}

void TOPXConnModelFiredacQuery::ExecSingle(const std::shared_ptr<IOPXConnection> &AConnection)
{
    bool retry = false;
    do {
        // A value that fails its checks sends nothing and leaves the statement as it was.
        Params()->Validate();
        retry = false;
        TFinally clear([&] {
            if (!retry)
                ClearRun();
        });
        try {
            // A fresh statement object is made on each pass. Leaving the try destroys it before
            // the handler is asked.
            TOPXSqlQuery query(AConnection->Connection());
            query.SetSQL(StatementText());
            CopyParams(*Params()->Apply(), query);
            query.ExecSQL();
        } catch (const Exception &E) {
            if (!AConnection->Events()->HandleException(E))
                throw;
            retry = true;
        }
    } while (retry);
}

// Sends every batch row in one execution. The guard then drops the batch list and the text but,
// unlike ClearRun, leaves the named parameters.
void TOPXConnModelFiredacQuery::ExecArray(const std::shared_ptr<IOPXConnection> &AConnection)
{
    bool retry = false;
    do {
        retry = false;
        TFinally release([&] {
            if (!retry) {
                FBatchParams.reset();
                FSQL.clear();
            }
        });
        try {
            TOPXSqlQuery query(AConnection->Connection());
            query.SetSQL(StatementText());
            const int count = FBatchParams->Count();
            // The array size equals the row count. For example, rows 0 to 2 give size 3 and
            // Execute(3, 0), starting at row 0.
            query.Params().SetArraySize(count);
            for (int row = 0; row < count; ++row) {
                TParams &values = *FBatchParams->Params(row);
                for (int i = 0; i < values.Count(); ++i) {
                    const TParam &value = values.Items(i);
                    TParam &target = query.ParamByName(value.Name());
                    // A target that already has a type keeps it for non-null values. A null value
                    // always sets its own type, and an untyped target takes the type of its first
                    // value.
                    if (value.IsNull() || target.DataType() == TFieldType::ftUnknown)
                        target.SetDataType(value.DataType());
                    // A null is stored at that row as an invalid QVariant.
                    target.SetValues(row, value.IsNull() ? QVariant() : value.Value());
                }
            }
            query.Execute(count, 0);
        } catch (const Exception &E) {
            if (!AConnection->Events()->HandleException(E))
                throw;
            retry = true;
        }
    } while (retry);
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::ExecSQL()
{
    const auto connection = LiveConnection();
    // The mere existence of the batch list, not its row count, picks the array path.
    if (FBatchParams)
        ExecArray(connection);
    else
        ExecSingle(connection);
    return shared_from_this();
}

std::shared_ptr<IOPXQuery> TOPXConnModelFiredacQuery::ExecSQLAndCommit()
{
    // Clears the text even when StartTransaction or Commit fails outside ExecSQL's own guards.
    TFinally clear([this] { FSQL.clear(); });
    const auto connection = LiveConnection();
    connection->StartTransaction();
    try {
        ExecSQL();
        connection->Commit();
    } catch (...) {
        try {
            connection->Rollback();
        } catch (...) {
            // The failure that made the rollback necessary is the one the caller must see.
        }
        throw;
    }
    return shared_from_this();
}

std::shared_ptr<IOPXGenerator> TOPXConnModelFiredacQuery::Generator()
{
    // Made once from the connection that is live at the first call and from this query. Later
    // calls return the same generator.
    if (!FGenerator)
        FGenerator = TOPXConnModelGenerator::NewGenerator(LiveConnection(), shared_from_this());
    return FGenerator;
}
