#include "db/OPXConn.SqlQuery.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "db/OPXConn.SqlConnection.h"
#include "platform/Format.h"

namespace
{
// PostgreSQL statements go out as text with the values written in by the driver's own quoting
// (which knows the server's string settings): one round trip per statement, no PREPARE/DEALLOCATE,
// and many rows of an array execution in one message. Every other engine binds "?" values to a
// prepared statement.
bool UsesLiterals(TOPXDriverConn engine)
{
    return engine == TOPXDriverConn::opxPostgres;
}

// Rows of an array execution sent to PostgreSQL in one message.
constexpr int LiteralRowsPerMessage = 500;

QMetaType MetaTypeOf(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftAutoInc:
        return QMetaType::fromType<int>();
    case TFieldType::ftLargeint:
    case TFieldType::ftLongWord:
        return QMetaType::fromType<qlonglong>();
    case TFieldType::ftBoolean:
        return QMetaType::fromType<bool>();
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle:
        return QMetaType::fromType<double>();
    case TFieldType::ftDate:
        return QMetaType::fromType<QDate>();
    case TFieldType::ftTime:
        return QMetaType::fromType<QTime>();
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp:
    case TFieldType::ftTimeStampOffset:
        return QMetaType::fromType<QDateTime>();
    case TFieldType::ftBlob:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftGraphic:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftOraBlob:
    case TFieldType::ftStream:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

QTime TimeOfDay(TDateTime value)
{
    double frac = std::fabs(value.Value - std::trunc(value.Value));
    const qint64 ms = qint64(std::llround(frac * double(DateTimeConst::MSecsPerDay)));
    return QTime::fromMSecsSinceStartOfDay(int(qMin<qint64>(ms, DateTimeConst::MSecsPerDay - 1)));
}

// The value as the Qt driver takes it, by the parameter's data type. Date-times are zone-less
// (QPSQL would send a QDateTime converted to UTC: it gets text).
QVariant BindValue(TFieldType type, const QVariant &value, TOPXDriverConn engine)
{
    const QMetaType meta = MetaTypeOf(type);
    if (!value.isValid())
        return QVariant(meta);
    switch (meta.id()) {
    case QMetaType::Int:
        return OPXVarToInteger(value);
    case QMetaType::LongLong:
        return OPXVarToInt64(value);
    case QMetaType::Bool:
        return OPXVarToBoolean(value);
    case QMetaType::Double:
        return OPXVarToFloat(value);
    case QMetaType::QDate:
        return value.metaType().id() == QMetaType::QDate ? value.toDate() : ToQDate(OPXVarToDateTime(value));
    case QMetaType::QTime:
        return value.metaType().id() == QMetaType::QTime ? value.toTime() : TimeOfDay(OPXVarToDateTime(value));
    case QMetaType::QDateTime: {
        const TDateTime dt = OPXVarToDateTime(value);
        const QDateTime local = QDateTime(ToQDate(dt), TimeOfDay(dt));
        if (engine == TOPXDriverConn::opxPostgres)
            return local.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        return local;
    }
    case QMetaType::QByteArray: {
        // Qt binds a null QByteArray or QString as NULL: empty values are made non-null.
        QByteArray bytes = value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : OPXVarToString(value).toUtf8();
        return bytes.isNull() ? QByteArray("") : bytes;
    }
    default: {
        const QString text = OPXVarToString(value);
        return text.isNull() ? QString(QLatin1String("")) : text;
    }
    }
}

QString Literal(const QSqlDriver *driver, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    QSqlField field(QString(), value.metaType());
    field.setValue(value);
    const QString text = driver->formatValue(field);
    // A negative number spliced after a minus would start a "--" comment.
    if (text.startsWith(QLatin1Char('-')))
        return QLatin1Char('(') + text + QLatin1Char(')');
    return text;
}

[[noreturn]] void RaiseNoValue(const QString &name)
{
    throw EDatabaseError(Format("No value given for parameter '%s'", name));
}

QList<TOPXFieldDef> FieldDefsOf(const QSqlRecord &record)
{
    QList<TOPXFieldDef> defs;
    for (int i = 0; i < record.count(); ++i)
        defs << TOPXFieldDef{record.fieldName(i), OPXFieldTypeOf(record.field(i).metaType())};
    return defs;
}

// Runs one statement with bound values already in place, or as plain text when `prepared` is false.
void Run(TOPXSqlConnection &conn, QSqlQuery &query, bool prepared, const QString &text)
{
    const bool ok = prepared ? query.exec() : query.exec(text);
    if (!ok)
        conn.RaiseError(query.lastError(), query.result());
}
} // namespace

TOPXSqlQuery::TOPXSqlQuery(TOPXSqlConnection *AConnection)
    : FConnection(AConnection)
{
}

void TOPXSqlQuery::SetSQL(const QString &AValue)
{
    FSQL = AValue;
    TOPXDriverConn engine = TOPXDriverConn::opxFirebird;
    if (FConnection)
        OPXDriverConnFromDriverId(FConnection->DriverName(), engine);
    FParsed = OPXParseSql(AValue, engine);
    FParams.Clear();
    for (const QString &name : FParsed.Names)
        FParams.Add(name, TFieldType::ftUnknown);
}

TOPXSqlConnection &TOPXSqlQuery::ActiveConnection()
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("The query has no connection"));
    if (!FConnection->Connected())
        throw EDatabaseError(QStringLiteral("Connection is not active"));
    if (FSQL.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Command text must not be empty"));
    return *FConnection;
}

QSqlQuery TOPXSqlQuery::RunSingle(TOPXSqlConnection &conn)
{
    const TOPXDriverConn engine = conn.Engine();
    for (int i = 0; i < FParams.Count(); ++i) {
        if (!FParams.Items(i).Assigned())
            RaiseNoValue(FParams.Items(i).Name());
    }
    conn.BeforeStatement();

    QSqlQuery query(conn.Database());
    query.setForwardOnly(true);
    if (UsesLiterals(engine)) {
        QString text = FParsed.Pieces.value(0);
        for (int k = 0; k < FParsed.Occurrences.size(); ++k) {
            const TParam &p = *FParams.FindParam(FParsed.Occurrences[k]);
            text += Literal(query.driver(), BindValue(p.DataType(), p.Value(), engine)) + FParsed.Pieces[k + 1];
        }
        Run(conn, query, false, text);
    } else {
        if (!query.prepare(FParsed.PositionalText()))
            conn.RaiseError(query.lastError(), query.result());
        for (const QString &name : FParsed.Occurrences) {
            const TParam &p = *FParams.FindParam(name);
            query.addBindValue(BindValue(p.DataType(), p.Value(), engine));
        }
        Run(conn, query, true, QString());
    }
    return query;
}

void TOPXSqlQuery::Open()
{
    TOPXSqlConnection &conn = ActiveConnection();
    Close();
    QSqlQuery query = RunSingle(conn);
    if (!query.isSelect())
        throw EDatabaseError(QStringLiteral("Cannot open a statement that returns no rows: use ExecSQL for it"));

    const QList<TOPXFieldDef> defs = FieldDefsOf(query.record());
    QList<QVariantList> rows;
    const int columns = int(defs.size());
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << (query.isNull(c) ? QVariant() : query.value(c));
        rows << std::move(row);
    }
    if (query.lastError().isValid())
        conn.RaiseError(query.lastError(), query.result());
    // One result set at a time on some engines (FreeTDS): done with this one.
    query.finish();
    SetData(defs, std::move(rows));
}

void TOPXSqlQuery::ExecSQL()
{
    QSqlQuery query = RunSingle(ActiveConnection());
    FRowsAffected = query.numRowsAffected();
    query.finish();
}

void TOPXSqlQuery::Execute(int ATimes, int AOffset)
{
    FRowsAffected = 0;
    if (ATimes <= AOffset)
        return;
    TOPXSqlConnection &conn = ActiveConnection();
    const TOPXDriverConn engine = conn.Engine();
    for (int i = 0; i < FParams.Count(); ++i) {
        const TParam &p = FParams.Items(i);
        if (p.DataType() == TFieldType::ftUnknown || !p.Assigned() || p.ArraySize() < ATimes)
            RaiseNoValue(p.Name());
    }
    conn.BeforeStatement();

    // All rows or none: the rows run inside the caller's transaction, or inside one of their own.
    const bool ownTransaction = !conn.InTransaction();
    if (ownTransaction)
        conn.StartTransaction();
    try {
        QSqlQuery query(conn.Database());
        query.setForwardOnly(true);
        if (UsesLiterals(engine)) {
            QString batch;
            int inBatch = 0;
            for (int row = AOffset; row < ATimes; ++row) {
                QString text = FParsed.Pieces.value(0);
                for (int k = 0; k < FParsed.Occurrences.size(); ++k) {
                    const TParam &p = *FParams.FindParam(FParsed.Occurrences[k]);
                    text += Literal(query.driver(), BindValue(p.DataType(), p.Values(row), engine)) + FParsed.Pieces[k + 1];
                }
                batch += text;
                batch += QLatin1String(";\n");
                if (++inBatch == LiteralRowsPerMessage || row == ATimes - 1) {
                    Run(conn, query, false, batch);
                    batch.clear();
                    inBatch = 0;
                }
            }
        } else {
            if (!query.prepare(FParsed.PositionalText()))
                conn.RaiseError(query.lastError(), query.result());
            for (int row = AOffset; row < ATimes; ++row) {
                for (int k = 0; k < FParsed.Occurrences.size(); ++k) {
                    const TParam &p = *FParams.FindParam(FParsed.Occurrences[k]);
                    query.bindValue(k, BindValue(p.DataType(), p.Values(row), engine));
                }
                Run(conn, query, true, QString());
            }
        }
        query.finish();
        FRowsAffected = ATimes - AOffset;
        if (ownTransaction)
            conn.Commit();
    } catch (...) {
        if (ownTransaction) {
            try {
                conn.Rollback();
            } catch (const Exception &) {
                // The failure of the rows is the one to report.
            }
        }
        throw;
    }
}
