#pragma once

#include <QByteArray>
#include <QString>

// Text of a file's bytes: a byte-order mark decides the encoding (UTF-8, UTF-16 LE or BE);
// without one, bytes that are valid UTF-8 are read as UTF-8 and any others as Windows-1252, the
// code page the original platform used for files without a mark.
QString DecodeText(const QByteArray &ABytes);

// Reads a text file as lines and joins them, each followed by CR LF. A file that cannot be
// opened raises EFOpenError "Cannot open file "%s". %s".
QString ReadTextFileLines(const QString &AFileName);
