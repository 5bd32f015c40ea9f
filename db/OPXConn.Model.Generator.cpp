/*
 * Base of the engine generators. NewGenerator picks the subclass for a connection's engine, and
 * each subclass writes its statement into the shared query and reads it back with ReadValue. The
 * query is held weakly, so Query locks it at every use and raises EDatabaseError once it is gone.
 * CheckName is the guard for names that subclasses write straight into statement text.
 */
#include "db/OPXConn.Model.Generator.h"

#include <QRegularExpression>

#include "db/OPXConn.DataSet.h"
#include "db/OPXConn.Model.Generator.Firebird.h"
#include "db/OPXConn.Model.Generator.MySQL.h"
#include "db/OPXConn.Model.Generator.Postgres.h"
#include "db/OPXConn.Model.Generator.SQLite.h"
#include "db/OPXConn.SqlConnection.h"
#include "platform/Format.h"

TOPXConnModelGenerator::TOPXConnModelGenerator(const std::weak_ptr<IOPXQuery> &AQuery)
    : FQuery(AQuery)
{
}

std::shared_ptr<IOPXGenerator> TOPXConnModelGenerator::NewGenerator(const std::shared_ptr<IOPXConnection> &AConnection,
                                                                    const std::shared_ptr<IOPXQuery> &AQuery)
{
    // The engine comes from the parameters when the connection has them. Otherwise it comes from
    // the component's driver name. With no component, or a driver id that matches no engine, the
    // generator is empty.
    TOPXDriverConn engine{};
    if (auto params = AConnection->Params())
        engine = params->Driver();
    else if (!AConnection->Component() || !OPXDriverConnFromDriverId(AConnection->Component()->DriverName(), engine))
        return nullptr;
    switch (engine) {
    case TOPXDriverConn::opxFirebird:
        return TOPXConnModelGeneratorFirebird::New(AQuery);
    case TOPXDriverConn::opxPostgres:
        return TOPXConnModelGeneratorPostgres::New(AQuery);
    case TOPXDriverConn::opxMySql:
        return TOPXConnModelGeneratorMySQL::New(AQuery);
    case TOPXDriverConn::opxSQLite:
        return TOPXConnModelGeneratorSQLite::New(AQuery);
    default:
        return nullptr;
    }
}

std::shared_ptr<IOPXQuery> TOPXConnModelGenerator::Query() const
{
    auto query = FQuery.lock();
    if (!query)
        throw EDatabaseError(QStringLiteral("The generator's query no longer exists"));
    return query;
}

void TOPXConnModelGenerator::CheckName(const QString &ASequenceName)
{
    // Allows one identifier or schema.identifier, each starting with a letter or underscore:
    // 'public.order_id' passes, while 'a-b', '1x' and 'x.y.z' are refused.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    if (!plain.match(ASequenceName).hasMatch())
        throw EArgumentException(Format("Invalid sequence name '%s': a plain identifier is expected", ASequenceName));
}

double TOPXConnModelGenerator::ReadValue(const QString &ANoValueMessage) const
{
    const std::unique_ptr<TOPXDataSet> dataSet = Query()->OpenDataSet();
    if (dataSet->FieldCount() == 0 || dataSet->IsEmpty() || dataSet->Fields(0).IsNull())
        throw EDatabaseError(ANoValueMessage.isEmpty() ? QStringLiteral("The sequence has no value to read") : ANoValueMessage);
    return dataSet->Fields(0).AsFloat();
}
