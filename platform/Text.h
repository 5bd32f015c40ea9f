#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Trimming as the original platform does it: every character up to U+0020 (blanks and control
// characters) goes, at one or both ends. QString::trimmed() is different (Unicode spaces only).
QString Trim(const QString &text);
QString TrimLeft(const QString &text);
QString TrimRight(const QString &text);

bool SameText(const QString &a, const QString &b);

// Windows-1252 ("ANSI"), the code page of the original platform's stored texts. Characters that
// the code page cannot hold become "?".
QByteArray AnsiEncode(const QString &text);
QString AnsiDecode(const QByteArray &bytes);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(const QByteArray &bytes);

// The bytes of Base64 text, read as QByteArray::fromBase64 reads the text's Latin-1 bytes: every
// character outside the alphabet (line breaks, "=", anything beyond ASCII) is skipped. One pass
// over the text, without the Latin-1 copy: a note's XML is decoded this way for every note read.
QByteArray FromBase64Text(QStringView text);

// Splits at any of the delimiter characters, keeping empty pieces.
QStringList SplitString(const QString &text, const QString &delimiters);
