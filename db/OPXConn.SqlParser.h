#pragma once

// Finds the named placeholders (":name") of a statement, the way the engine itself would read the
// text: nothing inside quoted strings, quoted identifiers or comments counts, "::" is a cast and
// ":=" an assignment. Names match without regard to letter case.
// On MySQL the text of an executable comment ("/*! ... */", "/*!50100 ... */", MariaDB's
// "/*M! ... */") is SQL the server runs, and is read as such: its strings are strings and its
// ":name" a placeholder. (A server that skips such a comment, by its version or because "/*M!" is
// MariaDB's, is then given a value it has no place for, and says so.)

#include <QString>
#include <QStringList>

#include "db/OPXConn.Model.Interfaces.h"

struct TOPXParsedSql
{
    // The text between placeholders: one piece more than there are placeholders.
    QStringList Pieces;
    // The same pieces as they go to a Qt driver that prepares the statement. Qt scans prepared
    // text once more for ":name" with a scanner that knows quotes but neither comments nor
    // backslash escapes, and would rewrite a ":word" it wrongly takes to stand outside quotes. So
    // in comments the characters that steer that scanner (quotes, brackets, ':' and '?') become
    // blanks, and a backslash-escaped quote in a MySQL string is written doubled, which MySQL
    // reads as the same character. Quoted text keeps every character it holds. The comments
    // MySQL reads itself are not blanked: executable ones are SQL, treated as any other, and
    // optimizer hints ("/*+ ... */") go exactly as written.
    QStringList DriverPieces;
    // The optimizer hints that Qt's scan would misread (a ":name" or "?" outside quotes, or a
    // quote left open), as written: such a statement cannot be prepared as written.
    QStringList MisreadComments;
    // The name at each placeholder, as written, in order of appearance (a name may come back).
    QStringList Occurrences;
    // Each name once, in order of first appearance, as first written.
    QStringList Names;

    // The statement with one "?" per placeholder: one bound value per occurrence (from
    // DriverPieces).
    QString PositionalText() const;
    // The statement with "$n" per distinct name (n from 1): one bound value per name.
    QString NumberedText() const;
    // Position of a name in Names without regard to letter case; -1 when absent.
    int IndexOfName(const QString &AName) const;
};

TOPXParsedSql OPXParseSql(const QString &ASql, TOPXDriverConn AEngine);

// What Qt's own placeholder scan finds in a statement it prepares: ":name" and "?" outside what
// it takes for quotes ('...', "...", `...` and, but for PostgreSQL, [...]).
struct TOPXQtPlaceholderScan
{
    QStringList Named;
    int Positional = 0;
    // The text ends inside what Qt takes for a quote.
    bool OpenQuote = false;
};
TOPXQtPlaceholderScan OPXScanAsQt(const QString &AText, bool ABracketsQuote);
