#include "db/OPXConn.Model.Generator.MySQL.h"

std::shared_ptr<IOPXGenerator> TOPXConnModelGeneratorMySQL::New(const std::shared_ptr<IOPXQuery> &AQuery)
{
    return std::make_shared<TOPXConnModelGeneratorMySQL>(AQuery);
}

double TOPXConnModelGeneratorMySQL::GetCurrentSequence(const QString &ASequenceName)
{
    // The connection's last inserted identifier, whatever the name: the name is not written.
    Q_UNUSED(ASequenceName);
    Query()->SQL(QStringLiteral("SELECT LAST_INSERT_ID() as ID"));
    return ReadValue();
}

double TOPXConnModelGeneratorMySQL::GetNextSequence(const QString &ASequenceName)
{
    // The table's next auto-increment value; the caller passes the table name in upper case.
    CheckName(ASequenceName);
    Query()
        ->SQL(QStringLiteral("SELECT AUTO_INCREMENT FROM INFORMATION_SCHEMA.TABLES"))
        ->SQL(QStringLiteral("WHERE TABLE_SCHEMA = DATABASE()"))
        ->SQL(QStringLiteral("AND   UPPER(TABLE_NAME) IN ('%s')"), {ASequenceName});
    return ReadValue();
}
