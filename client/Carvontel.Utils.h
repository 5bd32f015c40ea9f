#pragma once

#include <QString>
#include <optional>

// The name of this computer as the service's "app_hostname" header carries it: the
// "COMPUTERNAME" environment variable when set, else the host name cut to 15 characters (the
// longest name the original Windows call could return). Empty when neither is known.
QString NomeComputador();

// JSON text laid out for reading: one member or element per line, each level indented by
// AIndent blanks, ": " after member names, empty objects and arrays kept as "{}" and "[]".
// Members keep their order and values their spelling, so a log shows the body as it was sent.
// None when the text is not a JSON object or array.
std::optional<QString> FormatJSON(const QString &AText, int AIndent = 4);
