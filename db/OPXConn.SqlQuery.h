#pragma once

// One statement on a TOPXSqlConnection: SQL text with named placeholders (":name"), a parameter
// per distinct name, and three ways to run it: Open (rows into this dataset), ExecSQL (once) and
// Execute (an array execution, one set of values per row).
//
// Placeholders are ours, not Qt's: every name the statement holds must have a value or NULL (Qt
// would bind a missing one as NULL without a word), names match without regard to letter case,
// and quoted text, comments and "::" casts are left alone. Date-times travel without a time zone.

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlDriver;

#include "db/OPXConn.DataSet.h"
#include "db/OPXConn.SqlParams.h"
#include "db/OPXConn.SqlParser.h"

class TOPXSqlConnection;

class TOPXSqlQuery : public TOPXDataSet
{
public:
    explicit TOPXSqlQuery(TOPXSqlConnection *AConnection = nullptr);

    TOPXSqlConnection *Connection() const { return FConnection; }
    void SetConnection(TOPXSqlConnection *AValue) { FConnection = AValue; }

    const QString &SQL() const { return FSQL; }
    // Replaces the statement; its parameters are made anew, without data type or value.
    void SetSQL(const QString &AValue);
    TParams &Params() { return FParams; }
    TParam &ParamByName(const QString &AName) { return FParams.ParamByName(AName); }

    // Runs the statement and reads every row into this dataset.
    void Open();
    // Runs the statement once with the parameters' values.
    void ExecSQL();
    // Runs the statement for rows AOffset to ATimes - 1 of the parameters' array values, inside
    // one transaction (the caller's, when one is open). No rows: nothing is sent.
    void Execute(int ATimes, int AOffset = 0);
    int RowsAffected() const { return FRowsAffected; }

    // Keeps the prepared statement of a single run (Open, ExecSQL) for the next one, which then
    // only binds its values, as long as the statement's text and the link (LinkSerial) stay the
    // same. Only where the engine's statements are prepared: text sent with its values written in
    // has nothing to keep, and Firebird's preparations die with their transaction.
    void SetKeepPrepared(bool AValue);
    // How many times this object prepared a statement on the server.
    int Preparations() const { return FPreparations; }

private:
    TOPXSqlConnection &ActiveConnection();
    // Raises unless every parameter of a single run has a value or NULL.
    void CheckSingleValues() const;
    // Runs the statement once, with its values written in or bound; returns the run: the kept
    // preparation (SetKeepPrepared), or AOwn.
    QSqlQuery &RunSingle(TOPXSqlConnection &conn, bool AReturnsRows, QSqlQuery &AOwn);
    // The statement as a preparing driver gets it, with the values of row ARow (-1: the single
    // values) that are bound rather than written in, in order.
    QString PreparedText(const QSqlDriver *ADriver, int ARow, QVariantList &ABinds) const;
    // The statement with every value of row ARow (-1: the single values) written in.
    QString LiteralText(const QSqlDriver *ADriver, int ARow) const;

    TOPXSqlConnection *FConnection;
    QString FSQL;
    TOPXParsedSql FParsed;
    TParams FParams;
    int FRowsAffected = 0;
    bool FKeepPrepared = false;
    // The kept preparation: its text, and the connection and link it was made on.
    QSqlQuery FPrepared;
    QString FPreparedText;
    const TOPXSqlConnection *FPreparedConnection = nullptr;
    quint64 FPreparedLink = 0;
    int FPreparations = 0;
};
