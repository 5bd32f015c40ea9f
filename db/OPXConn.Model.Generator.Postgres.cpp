/*
 * Reads Postgres sequence values by writing CURRVAL or NEXTVAL with the checked name into the
 * query's statement, then reading the single value back through ReadValue, which raises an error
 * when no value comes back.
 */
#include "db/OPXConn.Model.Generator.Postgres.h"

std::shared_ptr<IOPXGenerator> TOPXConnModelGeneratorPostgres::New(const std::shared_ptr<IOPXQuery> &AQuery)
{
    return std::make_shared<TOPXConnModelGeneratorPostgres>(AQuery);
}

double TOPXConnModelGeneratorPostgres::GetCurrentSequence(const QString &ASequenceName)
{
    CheckName(ASequenceName);
    Query()->SQL(QStringLiteral("SELECT CURRVAL('%s')"), {ASequenceName});
    return ReadValue();
}

double TOPXConnModelGeneratorPostgres::GetNextSequence(const QString &ASequenceName)
{
    CheckName(ASequenceName);
    // NEXTVAL advances the sequence on the server, so each call uses up one value even if the
    // caller discards it.
    Query()->SQL(QStringLiteral("SELECT NEXTVAL('%s')"), {ASequenceName});
    return ReadValue();
}
