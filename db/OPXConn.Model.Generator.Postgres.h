/*
 * Declares the Postgres generator, which takes the base constructor over the query and adds a
 * factory that returns it as an IOPXGenerator.
 */
#pragma once

#include "db/OPXConn.Model.Generator.h"

class TOPXConnModelGeneratorPostgres : public TOPXConnModelGenerator
{
public:
    using TOPXConnModelGenerator::TOPXConnModelGenerator;
    static std::shared_ptr<IOPXGenerator> New(const std::shared_ptr<IOPXQuery> &AQuery);

    double GetCurrentSequence(const QString &ASequenceName) override;
    double GetNextSequence(const QString &ASequenceName) override;
};
