/*
 * Conversions shared by the JSON reader and writer. Enumeration values are read and written by
 * their metatype's byte size, and JSON values are turned into text and class names for messages.
 * ParseJsonValue lets scalar text through by first trying a normal document, then retrying with
 * the text wrapped in an array.
 */
#include "rest/KTJSON.Values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QVariant>
#include <cstring>

qint64 EnumOrdinal(const void *AData, QMetaType AType)
{
    // The metatype's size picks the width, and any size other than 1, 2 or 8 is read as 4 bytes.
    // memcpy copies the bytes, and the signed type sign-extends them, so a 1-byte value of 0xFF
    // returns -1.
    switch (AType.sizeOf()) {
    case 1: {
        qint8 v;
        std::memcpy(&v, AData, 1);
        return v;
    }
    case 2: {
        qint16 v;
        std::memcpy(&v, AData, 2);
        return v;
    }
    case 8: {
        qint64 v;
        std::memcpy(&v, AData, 8);
        return v;
    }
    default: {
        qint32 v;
        std::memcpy(&v, AData, 4);
        return v;
    }
    }
}

void SetEnumOrdinal(void *AData, QMetaType AType, qint64 AOrdinal)
{
    switch (AType.sizeOf()) {
    case 1: {
        // Narrowing keeps only the low bytes, so an ordinal of 300 stored into a 1-byte
        // enumeration becomes 44.
        const qint8 v = qint8(AOrdinal);
        std::memcpy(AData, &v, 1);
        break;
    }
    case 2: {
        const qint16 v = qint16(AOrdinal);
        std::memcpy(AData, &v, 2);
        break;
    }
    case 8:
        std::memcpy(AData, &AOrdinal, 8);
        break;
    default: {
        const qint32 v = qint32(AOrdinal);
        std::memcpy(AData, &v, 4);
        break;
    }
    }
}

QString JsonValueText(const QJsonValue &AValue)
{
    switch (AValue.type()) {
    case QJsonValue::String:
        return AValue.toString();
    case QJsonValue::Double: {
        // Integers keep every digit (the document holds them as 64-bit integers).
        const QVariant raw = AValue.toVariant();
        if (raw.typeId() == QMetaType::LongLong)
            return QString::number(raw.toLongLong());
        // FloatingPointShortest gives the shortest digits that read back as the same double, so
        // 0.1 prints as "0.1".
        return QString::number(AValue.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    // Undefined values, arrays and objects fall here and give empty text.
    default:
        return QString();
    }
}

QString JsonValueClassName(const QJsonValue &AValue)
{
    switch (AValue.type()) {
    case QJsonValue::String:
        return QStringLiteral("TJSONString");
    case QJsonValue::Double:
        return QStringLiteral("TJSONNumber");
    case QJsonValue::Bool:
        return AValue.toBool() ? QStringLiteral("TJSONTrue") : QStringLiteral("TJSONFalse");
    case QJsonValue::Null:
        return QStringLiteral("TJSONNull");
    case QJsonValue::Array:
        return QStringLiteral("TJSONArray");
    case QJsonValue::Object:
        return QStringLiteral("TJSONObject");
    default:
        return QStringLiteral("TJSONValue");
    }
}

std::optional<QJsonValue> ParseJsonValue(const QString &AText)
{
    const QByteArray utf8 = AText.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    // Without an error the document is an object or an array, so anything that is not an object is
    // taken as the array.
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return QJsonValue(document.object());
        return QJsonValue(document.array());
    }
    // Scalar text such as 42 parses as [42]. The size check turns away text like 1,2, which would
    // otherwise parse as a two-element array.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + utf8 + "]", &error);
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    return std::nullopt;
}
