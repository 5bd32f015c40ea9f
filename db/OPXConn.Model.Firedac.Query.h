#pragma once

#include <QStringList>
#include <memory>

#include "db/OPXConn.Model.Interfaces.h"
#include "db/OPXConn.SqlQuery.h"

// The statement object: collects the lines of one statement and its named parameters (or rows
// for an array execution), runs it in one of four ways, and then empties the buffer and the
// values, so one query serves a whole sequence of statements. A failed run asks the connection's
// exception handler; True runs it again with the same statement and values.
class TOPXConnModelFiredacQuery : public IOPXQuery, public std::enable_shared_from_this<TOPXConnModelFiredacQuery>
{
public:
    // Use New: the parameter list needs the query's own reference.
    explicit TOPXConnModelFiredacQuery(const std::shared_ptr<IOPXConnection> &AConnection);
    static std::shared_ptr<IOPXQuery> New(const std::shared_ptr<IOPXConnection> &AConnection);

    std::shared_ptr<IOPXQuery> SQL(const QString &AValue) override;
    std::shared_ptr<IOPXQuery> SQL(const QString &AValue, const QVariantList &AArgs) override;
    std::shared_ptr<IOPXQuery> Clear() override;
    TOPXSqlQuery *Component() override { return &FDQuery; }
    TOPXDataSet *DataSet() override { return &FDQuery; }
    std::shared_ptr<IOPXQuery> DataSource(TOPXDataSource *AValue) override;
    std::shared_ptr<IOPXQueryParams> Params() override;
    std::shared_ptr<IOPXQueryBatchParams> BatchParams() override;

    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, int AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, Currency AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, double AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, const QString &AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, TDateTime AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, TDate AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, TTime AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, bool AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, QIODevice *AValue, bool ANullIfEmpty = false) override;
    using IOPXQuery::AddParam;

    std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, int AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, Currency AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, double AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, const QString &AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, TDateTime AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, TDate AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, TTime AValue, bool ANullIfEmpty = false) override;
    std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, bool AValue, bool ANullIfEmpty = false) override;
    using IOPXQuery::AddBatchParam;

    std::unique_ptr<TOPXDataSet> OpenDataSet() override;
    std::shared_ptr<IOPXQuery> Open() override;
    std::shared_ptr<IOPXQuery> ExecSQL() override;
    std::shared_ptr<IOPXQuery> ExecSQLAndCommit() override;
    std::shared_ptr<IOPXGenerator> Generator() override;
    std::shared_ptr<IOPXQuery> KeepPrepared(bool AValue) override;
    int Preparations() const override;

    // The statement as it will be sent: every buffered line followed by CR LF.
    QString StatementText() const;
    // Whether the next ExecSQL is an array execution.
    bool HasBatchParams() const { return FBatchParams != nullptr; }

private:
    std::shared_ptr<IOPXConnection> LiveConnection() const;
    // Empties the buffer and the named parameters once a run has ended.
    void ClearRun();
    void ExecSingle(const std::shared_ptr<IOPXConnection> &AConnection);
    void ExecArray(const std::shared_ptr<IOPXConnection> &AConnection);

    std::weak_ptr<IOPXConnection> FConnection;
    TOPXSqlQuery FDQuery;
    // The statement that OpenDataSet runs again when KeepPrepared is on; made on first use.
    std::unique_ptr<TOPXSqlQuery> FKept;
    bool FKeepPrepared = false;
    int FPreparations = 0;
    std::shared_ptr<IOPXGenerator> FGenerator;
    std::shared_ptr<IOPXQueryParams> FQueryParams;
    std::shared_ptr<IOPXQueryBatchParams> FBatchParams;
    QStringList FSQL;
};
