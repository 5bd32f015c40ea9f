#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <optional>

// Small conversions shared by the JSON reader and writer.

// The ordinal of an enumeration value stored at AData, whatever its underlying size.
qint64 EnumOrdinal(const void *AData, QMetaType AType);
void SetEnumOrdinal(void *AData, QMetaType AType, qint64 AOrdinal);

// The text of a JSON value as the mapper reads it: a string's content, a number's digits,
// "true" or "false"; "null" for null; empty for objects and arrays.
QString JsonValueText(const QJsonValue &AValue);
// The class name the original JSON model gives a value ("TJSONString", "TJSONNumber", ...),
// used in conversion messages.
QString JsonValueClassName(const QJsonValue &AValue);

// Parses JSON text of any kind, scalars included (QJsonDocument alone refuses a top-level string or
// number as it refuses broken text). None when the text is not JSON.
std::optional<QJsonValue> ParseJsonValue(const QString &AText);
