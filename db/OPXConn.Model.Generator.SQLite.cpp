/*
 * The SQLite generator lets NewGenerator return an object for that engine, but both of its reads
 * raise ENotImplemented for any name.
 */
#include "db/OPXConn.Model.Generator.SQLite.h"

std::shared_ptr<IOPXGenerator> TOPXConnModelGeneratorSQLite::New(const std::shared_ptr<IOPXQuery> &AQuery)
{
    return std::make_shared<TOPXConnModelGeneratorSQLite>(AQuery);
}

double TOPXConnModelGeneratorSQLite::GetCurrentSequence(const QString &)
{
    throw ENotImplemented(QStringLiteral("Not implemented yet."));
}

double TOPXConnModelGeneratorSQLite::GetNextSequence(const QString &)
{
    throw ENotImplemented(QStringLiteral("Not implemented yet."));
}
