#include "db/OPXConn.Model.Generator.MySQL.h"

#include "db/OPXConn.DataSet.h"
#include "platform/Format.h"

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
    // The table's next auto-increment value. The name matches a table as the server itself
    // matches table names: letter case counts where the server keeps names as written
    // (lower_case_table_names 0, the default on Linux), and not where it folds them (1 and 2).
    // A table that is not there, or has no auto-increment column, has no next value: that is an
    // error, never 0.
    CheckName(ASequenceName);
    auto query = Query();
    query->SQL(QStringLiteral("SELECT AUTO_INCREMENT FROM INFORMATION_SCHEMA.TABLES"))
        ->SQL(QStringLiteral("WHERE TABLE_SCHEMA = DATABASE()"))
        ->SQL(QStringLiteral("AND   CASE WHEN @@lower_case_table_names = 0 THEN BINARY TABLE_NAME = BINARY :table_name"))
        ->SQL(QStringLiteral("      ELSE LOWER(TABLE_NAME) = LOWER(:table_name) END"))
        ->AddParam(QStringLiteral("table_name"), ASequenceName);
    const std::unique_ptr<TOPXDataSet> dataSet = query->OpenDataSet();
    if (dataSet->IsEmpty())
        throw EDatabaseError(Format("Table %s not found in the current database", ASequenceName));
    if (dataSet->Fields(0).IsNull())
        throw EDatabaseError(Format("Table %s has no AUTO_INCREMENT column", ASequenceName));
    return dataSet->Fields(0).AsFloat();
}
