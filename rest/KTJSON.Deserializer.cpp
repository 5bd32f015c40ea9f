/*
 * Writes gadget objects as JSON. TWriter walks the cached RTTI properties of a type, skipping
 * unreadable, unknown, ignored or duplicate-named ones, and hands each member name and value to a
 * sink. TTextSink builds text in member order, and TObjectSink builds a QJsonObject that can drop
 * empty members as it goes. ObjectToJsonString uses the text sink and never drops members.
 * ObjectToJsonObject uses the object sink under the process-wide IgnoreEmptyValues setting.
 * StringToJsonObject parses text and applies DropEmptyValues under the same setting.
 */
#include "rest/KTJSON.Deserializer.h"

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "rest/KTJSON.Config.h"
#include "rest/KTJSON.DateTime.Helper.h"
#include "rest/KTJSON.RTTI.h"
#include "rest/KTJSON.Values.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Writes JSON text, keeping the order in which members are given (QJsonObject would sort them).
class TTextSink
{
public:
    QString Out;

    void BeginObject() { Open(QLatin1Char('{')); }
    void EndObject() { Close(QLatin1Char('}')); }
    void BeginArray() { Open(QLatin1Char('[')); }
    void EndArray() { Close(QLatin1Char(']')); }
    // The pending flag makes the value that follows sit right after the colon, without a comma of
    // its own.
    void Member(const QString &AName)
    {
        Separate();
        AppendQuoted(AName);
        Out += QLatin1Char(':');
        FPendingValue = true;
    }
    void String(const QString &AValue)
    {
        Separate();
        AppendQuoted(AValue);
    }
    void Integer(qint64 AValue)
    {
        Separate();
        Out += QString::number(AValue);
    }
    void Unsigned(quint64 AValue)
    {
        Separate();
        Out += QString::number(AValue);
    }
    void Float(double AValue)
    {
        // JSON has no NaN or infinity: such a value goes out as null, which keeps the document
        // readable (the float-to-text form "NAN" or "INF" would make the whole body invalid).
        if (!std::isfinite(AValue)) {
            Null();
            return;
        }
        Separate();
        Out += FloatText(AValue);
    }
    void Bool(bool AValue)
    {
        Separate();
        Out += AValue ? QLatin1String("true") : QLatin1String("false");
    }
    void Null()
    {
        Separate();
        Out += QLatin1String("null");
    }

    // Uses the C locale, so 1.5 goes out as 1.5 even where the user's locale writes 1,5.
    static QString FloatText(double AValue)
    {
        // The general form with "." whatever the user's locale uses.
        return FloatToStr(AValue, QLocale::c());
    }

    void AppendQuoted(const QString &AText)
    {
        Out += QLatin1Char('"');
        const QChar *p = AText.constData();
        const qsizetype n = AText.size();
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i].unicode();
            if (c >= 0x20 && c != u'"' && c != u'\\')
                continue;
            Out.append(p + run, i - run);
            run = i + 1;
            switch (c) {
            case u'"':
                Out += QLatin1String("\\\"");
                break;
            case u'\\':
                Out += QLatin1String("\\\\");
                break;
            case u'\n':
                Out += QLatin1String("\\n");
                break;
            case u'\r':
                Out += QLatin1String("\\r");
                break;
            case u'\t':
                Out += QLatin1String("\\t");
                break;
            case u'\b':
                Out += QLatin1String("\\b");
                break;
            case u'\f':
                Out += QLatin1String("\\f");
                break;
            default:
                Out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            }
        }
        Out.append(p + run, n - run);
        Out += QLatin1Char('"');
    }

private:
    // Separate runs first so that a container following a sibling gets its comma. The pushed flag
    // means the container's own first item gets none.
    void Open(QChar c)
    {
        Separate();
        Out += c;
        FFirst.push_back(true);
    }
    // A closing bracket never takes a comma, so it skips Separate and only pops the container's
    // flag.
    void Close(QChar c)
    {
        Out += c;
        FFirst.pop_back();
    }
    // Traced for [1,2]: Open pushes true, the first value sees true and writes no comma, then sets
    // the flag false, so the second value writes "," first.
    void Separate()
    {
        // The comma for this member came before its name, so the value itself adds none.
        if (FPendingValue) {
            FPendingValue = false;
            return;
        }
        if (!FFirst.empty()) {
            if (!FFirst.back())
                Out += QLatin1Char(',');
            FFirst.back() = false;
        }
    }

    // One flag per open container, true until that container has its first item.
    std::vector<bool> FFirst;
    bool FPendingValue = false;
};

// Only "" and the number 0 count as empty; false, null and containers are never judged empty here.
bool IsEmptyMember(const QJsonValue &AValue)
{
    switch (AValue.type()) {
    case QJsonValue::String:
        return AValue.toString().isEmpty();
    case QJsonValue::Double:
        return AValue.toDouble() == 0;
    default:
        return false;
    }
}

// Builds the same document as a QJsonObject, without going through text. With ADropEmpty it
// leaves out, as it goes, what DropEmptyValues would remove afterwards.
class TObjectSink
{
public:
    explicit TObjectSink(bool ADropEmpty)
        : FDropEmpty(ADropEmpty)
    {
    }

    QJsonValue Result;

    // Each open container is a frame on the stack, and its finished value is Put into the parent
    // frame when it ends.
    void BeginObject() { FStack.push_back(TFrame{true, {}, {}, {}}); }
    void EndObject()
    {
        TFrame frame = std::move(FStack.back());
        FStack.pop_back();
        Put(QJsonValue(std::move(frame.Object)));
    }
    void BeginArray() { FStack.push_back(TFrame{false, {}, {}, {}}); }
    void EndArray()
    {
        TFrame frame = std::move(FStack.back());
        FStack.pop_back();
        Put(QJsonValue(std::move(frame.Array)));
    }
    // The key waits in the frame until the next Put uses it.
    void Member(const QString &AName) { FStack.back().Key = AName; }
    void String(const QString &AValue) { Put(QJsonValue(AValue)); }
    void Integer(qint64 AValue) { Put(QJsonValue(AValue)); }
    void Unsigned(quint64 AValue)
    {
        // Beyond the signed range a JSON document keeps the number only as a double.
        Put(AValue > quint64(std::numeric_limits<qint64>::max()) ? QJsonValue(double(AValue))
                                                                  : QJsonValue(qint64(AValue)));
    }
    void Float(double AValue)
    {
        // As in the text form, and null is not an empty value: the member stays.
        if (!std::isfinite(AValue)) {
            Null();
            return;
        }
        // The value the text form would read back as (15 significant digits). Most values
        // already have no more digits than that, which the shortest form tells cheaply.
        char buffer[64];
        // to_chars gives the shortest round-trip text. Digits are counted only before any
        // exponent, so "1.2345e+20" counts 5.
        const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, AValue);
        int digits = 0;
        for (const char *p = buffer; p < shortest.ptr && *p != 'e'; ++p)
            digits += (*p >= '0' && *p <= '9') ? 1 : 0;
        // More than 15 digits are rounded to 15 significant ones. For example, 0.1+0.2 has the
        // shortest text "0.30000000000000004", which becomes "3.00000000000000e-01" and reads back
        // as 0.3.
        if (digits > 15) {
            std::snprintf(buffer, sizeof buffer, "%.14e", AValue);
            AValue = std::strtod(buffer, nullptr);
        }
        Put(QJsonValue(AValue));
    }
    void Bool(bool AValue) { Put(QJsonValue(AValue)); }
    void Null() { Put(QJsonValue(QJsonValue::Null)); }

private:
    struct TFrame
    {
        bool IsObject;
        QJsonObject Object;
        QJsonArray Array;
        QString Key;
    };

    // With no open frame the value is the whole result. A container is Put only when it ends,
    // after its own members have been dropped, so an object that ends up empty is itself left out,
    // as DropEmptyValues would leave it out. Values put into arrays are never dropped.
    void Put(QJsonValue AValue)
    {
        if (FStack.empty()) {
            Result = std::move(AValue);
        } else if (FStack.back().IsObject) {
            if (FDropEmpty && (IsEmptyMember(AValue) || (AValue.isObject() && AValue.toObject().isEmpty())
                               || (AValue.isArray() && AValue.toArray().isEmpty())))
                return;
            // A key given twice keeps its last value, since insert replaces.
            FStack.back().Object.insert(FStack.back().Key, AValue);
        } else {
            FStack.back().Array.append(AValue);
        }
    }

    std::vector<TFrame> FStack;
    bool FDropEmpty;
};

template <class TSink>
class TWriter
{
public:
    // The format is held by reference and must outlive the writer; each caller builds the writer
    // inside the expression that uses it.
    TWriter(TSink &ASink, bool AUseIgnore, const QString &ADateTimeFormat)
        : FSink(ASink)
        , FUseIgnore(AUseIgnore)
        , FDateTimeFormat(ADateTimeFormat)
        , FRtti(TKTRTTI::GetInstance())
    {
    }

    void WriteObject(const TKTObjectRef &AObject)
    {
        FSink.BeginObject();
        if (!AObject.IsNone()) {
            const auto type = FRtti->GetType(AObject.Meta);
            // Members follow the order of the type's property table, which is the member order in
            // the text form.
            for (const TKTRttiProperty &property : type->Properties) {
                if (!property.Readable || property.Kind == TKTPropertyKind::pkUnknown)
                    continue;
                // With ignore on, a property is skipped when it is ignored or when its
                // ignore-aware duplicate flag is set; with ignore off, only the plain duplicate
                // flag counts, so ignored properties are written.
                if (FUseIgnore ? (property.Ignored || property.DuplicateNameIgnoring)
                               : property.DuplicateName)
                    continue;
                const QVariant value = property.Property.readOnGadget(AObject.Instance);
                FSink.Member(property.JSONName);
                WriteValue(property, value);
            }
        }
        FSink.EndObject();
    }

private:
    void WriteValue(const TKTRttiProperty &AProperty, const QVariant &AValue)
    {
        switch (AProperty.Kind) {
        case TKTPropertyKind::pkString:
            FSink.String(AValue.toString());
            break;
        case TKTPropertyKind::pkInteger:
            // Only a property that is both unsigned and 64-bit uses the unsigned path; every other
            // integer goes through qint64.
            WriteInteger(AProperty.IsUnsigned && AProperty.Is64Bit, AValue);
            break;
        case TKTPropertyKind::pkEnum:
            FSink.String(EnumIdentifier(AProperty.Enum, AValue));
            break;
        case TKTPropertyKind::pkFloat:
            FSink.Float(FloatOf(AValue));
            break;
        case TKTPropertyKind::pkBoolean:
            FSink.Bool(AValue.toBool());
            break;
        case TKTPropertyKind::pkArray:
            WriteSequence(AProperty, AValue, false);
            break;
        case TKTPropertyKind::pkDateTime:
            WriteDateTime(AValue.value<TDateTime>());
            break;
        case TKTPropertyKind::pkObject:
            // The nested gadget is read through the variant's own storage, and ObjectClass
            // supplies its meta object.
            WriteObject(TKTObjectRef(const_cast<void *>(AValue.constData()), AProperty.ObjectClass));
            break;
        case TKTPropertyKind::pkList:
            WriteSequence(AProperty, AValue, true);
            break;
        case TKTPropertyKind::pkVariant:
            WriteVariant(AValue.value<QVariant>());
            break;
        case TKTPropertyKind::pkUnknown:
            FSink.Null();
            break;
        }
    }

    void WriteInteger(bool AUnsigned64, const QVariant &AValue)
    {
        if (AUnsigned64)
            FSink.Unsigned(AValue.toULongLong());
        else
            FSink.Integer(AValue.toLongLong());
    }

    static double FloatOf(const QVariant &AValue)
    {
        if (AValue.metaType() == QMetaType::fromType<Currency>())
            return AValue.value<Currency>().ToDouble();
        return AValue.toDouble();
    }

    static QString EnumIdentifier(const QMetaEnum &AEnum, const QVariant &AValue)
    {
        // A bool gives the text "True" or "False", not a JSON boolean. Without a valid enum the
        // text is empty, and an ordinal with no key also gives empty text.
        if (AValue.metaType().id() == QMetaType::Bool)
            return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (!AEnum.isValid())
            return QString();
        const int ordinal = int(EnumOrdinal(AValue.constData(), AValue.metaType()));
        return QString::fromLatin1(AEnum.valueToKey(ordinal));
    }

    void WriteDateTime(TDateTime AValue)
    {
        // Zero gives "" whatever the format; a set format takes precedence over the ISO text.
        if (AValue.Value == 0)
            FSink.String(QString());
        else if (!FDateTimeFormat.isEmpty())
            FSink.String(FormatDateTime(FDateTimeFormat, AValue));
        else
            FSink.String(TKTDateTimeHelper::ToIso8601(AValue));
    }

    void WriteVariant(const QVariant &AValue)
    {
        // QDateTime and QDate are turned into TDateTime so they follow the same rules. Anything
        // else goes out as its toString text, so a number held in a variant is written as a
        // string.
        if (AValue.metaType() == QMetaType::fromType<TDateTime>())
            WriteDateTime(AValue.value<TDateTime>());
        else if (AValue.metaType().id() == QMetaType::QDateTime || AValue.metaType().id() == QMetaType::QDate)
            WriteDateTime(FromQDateTime(AValue.toDateTime()));
        else
            FSink.String(AValue.toString());
    }

    // Copies each element through the QMetaSequence into the variant and writes it by the element
    // kind. Booleans go through EnumIdentifier and become "True" or "False" texts, and integers
    // take the unsigned path only when the element type is ULongLong.
    void WriteSequence(const TKTRttiProperty &AProperty, const QVariant &AValue, bool /*AIsList*/)
    {
        FSink.BeginArray();
        const QMetaSequence &sequence = AProperty.Sequence;
        const void *container = AValue.constData();
        const qsizetype count = sequence.size(container);
        // One variant of the element type is reused, and each valueAtIndex overwrites it.
        QVariant element(AProperty.ElementType);
        for (qsizetype i = 0; i < count; ++i) {
            sequence.valueAtIndex(container, i, element.data());
            switch (AProperty.ElementKind) {
            case TKTPropertyKind::pkObject:
                WriteObject(TKTObjectRef(element.data(), AProperty.ObjectClass));
                break;
            case TKTPropertyKind::pkEnum:
            case TKTPropertyKind::pkBoolean:
                FSink.String(EnumIdentifier(AProperty.Enum, element));
                break;
            case TKTPropertyKind::pkString:
                FSink.String(element.toString());
                break;
            case TKTPropertyKind::pkInteger:
                WriteInteger(element.metaType().id() == QMetaType::ULongLong, element);
                break;
            case TKTPropertyKind::pkFloat:
                FSink.Float(FloatOf(element));
                break;
            default:
                // Elements of kinds that have no written form: null keeps the array valid.
                FSink.Null();
            }
        }
        FSink.EndArray();
    }

    TSink &FSink;
    bool FUseIgnore;
    const QString &FDateTimeFormat;
    std::shared_ptr<IKTRTTI> FRtti;
};

} // namespace

TKTJSONDeserializer<TKTObjectRef>::TKTJSONDeserializer(bool AUseIgnore)
    : FUseIgnore(AUseIgnore)
{
}

std::shared_ptr<IKTJSONDeserializer<TKTObjectRef>> TKTJSONDeserializer<TKTObjectRef>::New(bool AUseIgnore)
{
    return std::make_shared<TKTJSONDeserializer<TKTObjectRef>>(AUseIgnore);
}

// FDateTimeFormat comes from TKTJSONBase; this text form keeps empty members whatever
// IgnoreEmptyValues says.
QString TKTJSONDeserializer<TKTObjectRef>::ObjectToJsonString(const TKTObjectRef &AValue)
{
    TTextSink sink;
    TWriter<TTextSink>(sink, FUseIgnore, FDateTimeFormat).WriteObject(AValue);
    return sink.Out;
}

QJsonObject TKTJSONDeserializer<TKTObjectRef>::ObjectToJsonObject(const TKTObjectRef &AValue)
{
    // The setting is read at each call, so a change affects the next object written.
    TObjectSink sink(TKTJSONConfig::GetInstance().IgnoreEmptyValues());
    TWriter<TObjectSink>(sink, FUseIgnore, FDateTimeFormat).WriteObject(AValue);
    // WriteObject always begins with an object, so the result is always an object, even an empty
    // one for a reference to no object.
    return sink.Result.toObject();
}

std::optional<QJsonObject> TKTJSONDeserializer<TKTObjectRef>::StringToJsonObject(const QString &AValue)
{
    QString text = AValue;
    // CR and LF are removed everywhere before parsing, including inside string values, which lose
    // their line breaks.
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const std::optional<QJsonValue> parsed = ParseJsonValue(text);
    if (!parsed)
        return std::nullopt;
    // Valid JSON that is not an object, such as an array, raises EInvalidCast instead of giving an
    // empty result.
    if (!parsed->isObject())
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    QJsonObject result = parsed->toObject();
    if (TKTJSONConfig::GetInstance().IgnoreEmptyValues())
        DropEmptyValues(result);
    return result;
}

QJsonArray TKTJSONDeserializer<TKTObjectRef>::ListToJSONArray(const QList<TKTObjectRef> &AValue)
{
    QJsonArray result;
    // Each item goes through ObjectToJsonObject, so empty members are dropped per item under the
    // setting.
    for (const TKTObjectRef &item : AValue)
        result.append(ObjectToJsonObject(item));
    return result;
}

// Iterates over a copy of the key list from last to first, so removing the current key never
// disturbs the loop. For example, {"a":"","b":{"c":0},"d":[{"e":""}]} keeps only "d", as [{}].
void TKTJSONDeserializer<TKTObjectRef>::DropEmptyValues(QJsonObject &AObject)
{
    const QStringList keys = AObject.keys();
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        const QString &key = keys[i];
        const QJsonValue value = AObject.value(key);
        if (value.isObject()) {
            QJsonObject inner = value.toObject();
            DropEmptyValues(inner);
            if (inner.isEmpty())
                AObject.remove(key);
            else
                AObject.insert(key, inner);
        } else if (value.isArray()) {
            QJsonArray array = value.toArray();
            // A non-empty array stays even when all its elements are empty scalars; only its
            // object elements are cleaned.
            if (array.isEmpty()) {
                AObject.remove(key);
                continue;
            }
            bool changed = false;
            for (qsizetype k = 0; k < array.size(); ++k) {
                if (!array.at(k).isObject())
                    continue;
                QJsonObject element = array.at(k).toObject();
                DropEmptyValues(element);
                // An element object that becomes empty stays in the array as {}.
                array.replace(k, element);
                changed = true;
            }
            if (changed)
                AObject.insert(key, array);
        } else if (IsEmptyMember(value)) {
            AObject.remove(key);
        }
    }
}

// Uses the same escaping as the text writer, with the surrounding quotes.
QString TKTJSONDeserializer<TKTObjectRef>::QuoteJSON(const QString &AText)
{
    TTextSink sink;
    sink.AppendQuoted(AText);
    return sink.Out;
}
