#pragma once

#include <memory>

#include "db/OPXConn.Model.Interfaces.h"

// Reads the current or the next value of a database sequence through the owning query: each
// engine writes its own statement into the query's buffer and reads the single value it returns.
// A sequence name must be a plain identifier (optionally qualified by a schema): it is written
// into the statement, so anything else is refused before a statement is built.
class TOPXConnModelGenerator : public IOPXGenerator
{
public:
    explicit TOPXConnModelGenerator(const std::weak_ptr<IOPXQuery> &AQuery);

    // The generator for the connection's engine; empty for SQL Server, Oracle and MongoDB. A
    // connection without parameters (one that wraps a component) is asked through its component.
    static std::shared_ptr<IOPXGenerator> NewGenerator(const std::shared_ptr<IOPXConnection> &AConnection,
                                                       const std::shared_ptr<IOPXQuery> &AQuery);

    double GetCurrentSequence(const QString &ASequenceName) override = 0;
    double GetNextSequence(const QString &ASequenceName) override = 0;

protected:
    std::shared_ptr<IOPXQuery> Query() const;
    // Raises EArgumentException unless the name is a plain identifier.
    static void CheckName(const QString &ASequenceName);
    // Runs what the buffer holds and reads the first field of the first row as a double. No row,
    // or NULL, is no value: it raises EDatabaseError with the message given (a general one when
    // empty) rather than read as 0.
    double ReadValue(const QString &ANoValueMessage = QString()) const;

    std::weak_ptr<IOPXQuery> FQuery;
};
