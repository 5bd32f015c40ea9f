/*
 * Reads Firebird generator values through the shared query after CheckName. GEN_ID with step 0
 * returns the current value, and step 1 advances the generator and returns the new one.
 */
#include "db/OPXConn.Model.Generator.Firebird.h"

std::shared_ptr<IOPXGenerator> TOPXConnModelGeneratorFirebird::New(const std::shared_ptr<IOPXQuery> &AQuery)
{
    return std::make_shared<TOPXConnModelGeneratorFirebird>(AQuery);
}

double TOPXConnModelGeneratorFirebird::GetCurrentSequence(const QString &ASequenceName)
{
    CheckName(ASequenceName);
    Query()->SQL(QStringLiteral("SELECT GEN_ID(%s, 0) FROM RDB$DATABASE;"), {ASequenceName});
    return ReadValue();
}

double TOPXConnModelGeneratorFirebird::GetNextSequence(const QString &ASequenceName)
{
    CheckName(ASequenceName);
    Query()->SQL(QStringLiteral("SELECT GEN_ID(%s, %s) FROM RDB$DATABASE;"), {ASequenceName, QStringLiteral("1")});
    return ReadValue();
}
