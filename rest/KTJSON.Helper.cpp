/*
 * Convenience entry points over the default serializer and deserializer, plus path lookup and
 * typed reads on JSON values. Text input goes through StringToJsonObject, so text that does not
 * parse changes nothing. Saving to a file writes the indented form with CRLF line ends. The value
 * helpers find a value by a path of member names and [index] steps and convert it, raising
 * EJSONException when the path or the conversion fails.
 */
#include "rest/KTJSON.Helper.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "rest/KTJSON.Values.h"

#include <QFile>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace
{
QString Indented(const QJsonObject &AObject)
{
    // The indented form from QJsonDocument ends with a newline; dropping it leaves Format and
    // SaveToFile without a trailing blank line.
    QString text = QString::fromUtf8(QJsonDocument(AObject).toJson(QJsonDocument::Indented));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

[[noreturn]] void RaiseConversion(const QJsonValue &AValue, const QString &ATarget)
{
    throw EJSONException(Format(QStringLiteral("Conversion from %0:s to %1:s is not supported"),
                                JsonValueClassName(AValue), ATarget));
}

// The value at a path of member names and [index] steps.
QJsonValue FindValue(const QJsonValue &ASelf, const QString &APath)
{
    // An empty path returns the value itself, which the typed readers rely on when they re-read a
    // value.
    if (APath.isEmpty())
        return ASelf;
    QJsonValue current = ASelf;
    qsizetype i = 0;
    const qsizetype n = APath.size();
    // Returns a QJsonValue only so that "return notFound()" compiles; it always throws.
    auto notFound = [&]() -> QJsonValue {
        throw EJSONException(QStringLiteral("Value '%1' not found").arg(APath));
    };
    while (i < n) {
        // For "items[2].name" the loop reads "items", then index 2, then skips the "." and reads
        // "name".
        if (APath[i] == QLatin1Char('[')) {
            const qsizetype close = APath.indexOf(QLatin1Char(']'), i);
            bool ok = false;
            const int index = close < 0 ? -1 : APath.mid(i + 1, close - i - 1).toInt(&ok);
            // A missing "]", a non-numeric or negative index, an index past the end, or a value
            // that is not an array all fail.
            if (!ok || !current.isArray() || index < 0 || index >= current.toArray().size())
                return notFound();
            current = current.toArray().at(index);
            i = close + 1;
        } else {
            if (APath[i] == QLatin1Char('.'))
                ++i;
            qsizetype end = i;
            while (end < n && APath[end] != QLatin1Char('.') && APath[end] != QLatin1Char('['))
                ++end;
            const QString name = APath.mid(i, end - i);
            // The member must exist; a member present with null is found and returned.
            if (!current.isObject() || !current.toObject().contains(name))
                return notFound();
            current = current.toObject().value(name);
            i = end;
        }
    }
    return current;
}
} // namespace

QJsonObject TKTObjectHelper::ToJSONObject(TKTObjectRef ASelf)
{
    return TKTJSONDefault::Deserializer(true)->ObjectToJsonObject(ASelf);
}

QString TKTObjectHelper::ToJSONString(TKTObjectRef ASelf, bool AFormat)
{
    const QString text = TKTJSONDefault::Deserializer(true)->ObjectToJsonString(ASelf);
    return AFormat ? TKTJSONObjectHelper::Format(text) : text;
}

void TKTObjectHelper::SaveToJSONFile(TKTObjectRef ASelf, const QString &AFileName)
{
    TKTJSONObjectHelper::SaveToFile(ToJSONObject(ASelf), AFileName);
}

void TKTObjectHelper::FromJSONObject(TKTObjectRef ASelf, const QJsonObject *AValue)
{
    // A null pointer leaves the object unchanged.
    if (AValue)
        TKTJSONDefault::Serializer(true)->JsonObjectToObject(ASelf, *AValue);
}

void TKTObjectHelper::FromJSONString(TKTObjectRef ASelf, const QString &AValue)
{
    const std::optional<QJsonObject> json = TKTJSONDefault::Deserializer(true)->StringToJsonObject(AValue);
    // Text that does not parse leaves the object unchanged, while valid JSON that is not an object
    // raises from StringToJsonObject.
    if (json)
        FromJSONObject(ASelf, &*json);
}

QString TKTJSONObjectHelper::Format(const QString &AJsonString)
{
    const std::optional<QJsonObject> json = FromString(AJsonString);
    // Text that does not parse gives an empty string rather than an error.
    return json ? Indented(*json) : QString();
}

QJsonObject TKTJSONObjectHelper::SetJSONObject(TKTObjectRef AObject)
{
    return TKTJSONDefault::Deserializer(true)->ObjectToJsonObject(AObject);
}

std::optional<QJsonObject> TKTJSONObjectHelper::FromString(const QString &AText)
{
    return TKTJSONDefault::Deserializer(true)->StringToJsonObject(AText);
}

QString TKTJSONObjectHelper::ObjectToString(TKTObjectRef AObject)
{
    return TKTJSONDefault::Deserializer(true)->ObjectToJsonString(AObject);
}

void TKTJSONObjectHelper::SaveToFile(const QJsonObject &ASelf, const QString &AFileName)
{
    const QStringList lines = Indented(ASelf).split(QLatin1Char('\n'));
    QString text;
    // Every line gets CRLF, the last one included.
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
    const QByteArray bytes = AnsiEncode(text);
    // A short write raises EInOutError after the file has already been truncated.
    if (file.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, file.errorString()));
}

void TKTJSONObjectHelper::ToObject(const QJsonObject &ASelf, TKTObjectRef AObject, bool AUseIgnore)
{
    TKTJSONDefault::Serializer(AUseIgnore)->JsonObjectToObject(AObject, ASelf);
}

QString TKTJSONObjectHelper::ValueAsString(const QJsonObject &ASelf, const QString &AName,
                                           const QString &ADefault)
{
    const auto member = ASelf.constFind(AName);
    // A missing member gives the default; a present member, even null, goes through JsonValueText.
    return member == ASelf.constEnd() ? ADefault : JsonValueText(member.value());
}

QString TKTJSONValueHelper::ValueAsString(const QJsonValue &ASelf, const QString &APath)
{
    const QJsonValue value = FindValue(ASelf, APath);
    // Only strings, numbers and booleans convert; null, arrays and objects raise.
    switch (value.type()) {
    case QJsonValue::String:
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return JsonValueText(value);
    default:
        RaiseConversion(value, QStringLiteral("string"));
    }
}

double TKTJSONValueHelper::ValueAsFloat(const QJsonValue &ASelf, const QString &APath)
{
    const QJsonValue value = FindValue(ASelf, APath);
    if (value.isDouble())
        return value.toDouble();
    double result;
    // Numeric text is read with the C locale, so "1.5" converts whatever the user's locale is.
    if (value.isString() && TryStrToFloat(value.toString(), result, QLocale::c()))
        return result;
    RaiseConversion(value, QStringLiteral("Double"));
}

qint64 TKTJSONValueHelper::ValueAsInt64(const QJsonValue &ASelf, const QString &APath)
{
    const QJsonValue value = FindValue(ASelf, APath);
    if (value.isDouble()) {
        const QVariant raw = value.toVariant();
        // A number that QJsonValue hands back as a qlonglong variant is returned as is, with no
        // trip through double.
        if (raw.typeId() == QMetaType::LongLong)
            return raw.toLongLong();
        const double d = value.toDouble();
        // A double with no fraction and a magnitude below 9.2e18 fits in qint64, so 3.0 gives 3,
        // while 3.5 falls through and raises.
        if (std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return qint64(d);
    }
    qint64 result;
    if (value.isString() && TryStrToInt64(value.toString(), result))
        return result;
    RaiseConversion(value, QStringLiteral("Int64"));
}

int TKTJSONValueHelper::ValueAsInteger(const QJsonValue &ASelf, const QString &APath)
{
    const QJsonValue value = FindValue(ASelf, APath);
    qint64 result = 0;
    bool ok = true;
    try {
        // The found value is re-read here, and an EJSONException from it is replaced by one naming
        // Integer.
        result = ValueAsInt64(value);
    } catch (const EJSONException &) {
        ok = false;
    }
    // Values outside the int range raise too, for example 3000000000.
    if (!ok || result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        RaiseConversion(value, QStringLiteral("Integer"));
    return int(result);
}
