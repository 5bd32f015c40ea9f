#pragma once

#include <QString>

// A value of the program's version resource ("ProductName", "FileVersion", "CompanyName", ...):
// the block of the user's language when the program carries one, else the first block; empty
// when the value is missing.
QString GetVersionInfoValue(const QString &AName);
