#include "rest/KTJSON.Serializer.h"

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "rest/KTJSON.DateTime.Helper.h"
#include "rest/KTJSON.Helper.h"
#include "rest/KTJSON.RTTI.h"

#include <QJsonArray>
#include <QLocale>
#include <limits>

namespace
{
class TReader
{
public:
    explicit TReader(bool AUseIgnore)
        : FUseIgnore(AUseIgnore)
        , FRtti(TKTRTTI::GetInstance())
    {
    }

    void Fill(TKTObjectRef AObject, const QJsonObject &AJson)
    {
        if (AObject.IsNone())
            return;
        const auto type = FRtti->GetType(AObject.Meta);
        for (const TKTRttiProperty &property : type->Properties) {
            if (FUseIgnore && property.Ignored)
                continue;
            const auto member = AJson.constFind(property.JSONName);
            if (member == AJson.constEnd() || !property.Writable)
                continue;
            const QJsonValue value = member.value();
            if (value.isNull())
                continue;
            try {
                SetProperty(AObject, property, value);
            } catch (Exception &e) {
                e.SetMessage(Prefixed(property, e.Message()));
                throw;
            } catch (const std::exception &e) {
                throw Exception(Prefixed(property, QString::fromUtf8(e.what())));
            }
        }
    }

private:
    static QString Prefixed(const TKTRttiProperty &AProperty, const QString &AMessage)
    {
        return Format(QStringLiteral("Error on read property %s from json: %s"), AProperty.Name, AMessage);
    }

    static void Write(TKTObjectRef AObject, const TKTRttiProperty &AProperty, const QVariant &AValue)
    {
        AProperty.Property.writeOnGadget(AObject.Instance, AValue);
    }

    void SetProperty(TKTObjectRef AObject, const TKTRttiProperty &AProperty, const QJsonValue &AValue)
    {
        switch (AProperty.Kind) {
        case TKTPropertyKind::pkString: {
            QString text;
            if (AValue.isObject() && AValue.toObject().contains(QLatin1String("$oid")))
                text = JsonValueText(AValue.toObject().value(QLatin1String("$oid")));
            else
                text = JsonValueText(AValue);
            if (AProperty.Type.id() == QMetaType::QChar)
                Write(AObject, AProperty, QVariant::fromValue(text.isEmpty() ? QChar() : text.at(0)));
            else
                Write(AObject, AProperty, QVariant(text));
            break;
        }
        case TKTPropertyKind::pkVariant:
            Write(AObject, AProperty, QVariant(JsonValueText(AValue)));
            break;
        case TKTPropertyKind::pkInteger:
            Write(AObject, AProperty, IntegerValue(AProperty, AValue));
            break;
        case TKTPropertyKind::pkEnum:
            SetEnum(AObject, AProperty, JsonValueText(AValue));
            break;
        case TKTPropertyKind::pkObject:
            if (AValue.isObject()) {
                QVariant current = AProperty.Property.readOnGadget(AObject.Instance);
                Fill(TKTObjectRef(current.data(), AProperty.ObjectClass), AValue.toObject());
                Write(AObject, AProperty, current);
            }
            break;
        case TKTPropertyKind::pkFloat:
            // A JSON number reads as itself whatever the locale; text goes through the locale.
            Write(AObject, AProperty,
                  FloatValue(AProperty.Type,
                             AValue.isDouble() ? AValue.toDouble() : LocaleFloat(JsonValueText(AValue), 0.0)));
            break;
        case TKTPropertyKind::pkDateTime: {
            QString text;
            if (AValue.isObject() && AValue.toObject().contains(QLatin1String("$date")))
                text = JsonValueText(AValue.toObject().value(QLatin1String("$date")));
            else
                text = JsonValueText(AValue);
            Write(AObject, AProperty, QVariant::fromValue(TKTDateTimeHelper::FromIso8601(text)));
            break;
        }
        case TKTPropertyKind::pkList:
            if (AValue.isArray())
                AppendList(AObject, AProperty, AValue.toArray());
            break;
        case TKTPropertyKind::pkBoolean:
            Write(AObject, AProperty, QVariant(JsonValueText(AValue).toLower() == QLatin1String("true")));
            break;
        case TKTPropertyKind::pkArray:
            if (AValue.isArray())
                SetArray(AObject, AProperty, AValue.toArray());
            break;
        case TKTPropertyKind::pkUnknown:
            break;
        }
    }

    // 64-bit properties take the whole value; the others what fits in 32 bits. Text that is not
    // an integer (12.5, "abc") gives 0.
    static QVariant IntegerValue(const TKTRttiProperty &AProperty, const QJsonValue &AValue)
    {
        if (AValue.isDouble() && !(AProperty.Is64Bit && AProperty.IsUnsigned)) {
            // A JSON integer as it is; a number with a fraction is not an integer.
            const QVariant raw = AValue.toVariant();
            qint64 value = raw.typeId() == QMetaType::LongLong ? raw.toLongLong() : 0;
            if (!AProperty.Is64Bit && (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()))
                value = 0;
            QVariant result(value);
            result.convert(AProperty.Type);
            return result;
        }
        const QString text = JsonValueText(AValue);
        QVariant result;
        if (AProperty.Is64Bit) {
            qint64 value = 0;
            if (AProperty.IsUnsigned) {
                bool ok = false;
                const quint64 unsignedValue = text.toULongLong(&ok);
                result = ok ? QVariant(unsignedValue) : QVariant(quint64(0));
            } else {
                result = QVariant(TryStrToInt64(text, value) ? value : qint64(0));
            }
        } else {
            int value = 0;
            result = QVariant(TryStrToInt(text, value) ? value : 0);
        }
        result.convert(AProperty.Type);
        return result;
    }

    // The text with "." read as the user's decimal separator, converted with the user's locale.
    static double LocaleFloat(QString AText, double ADefault)
    {
        const QLocale locale;
        AText.replace(QLatin1Char('.'), locale.decimalPoint());
        double value;
        return TryStrToFloat(AText, value, locale) ? value : ADefault;
    }

    static QVariant FloatValue(QMetaType AType, double AValue)
    {
        if (AType == QMetaType::fromType<Currency>())
            return QVariant::fromValue(Currency::FromDouble(AValue));
        if (AType.id() == QMetaType::Float)
            return QVariant(float(AValue));
        return QVariant(AValue);
    }

    static qint64 EnumByIdentifier(const QMetaEnum &AEnum, const QString &AText)
    {
        if (!AEnum.isValid())
            return 0;
        for (int i = 0; i < AEnum.keyCount(); ++i)
            if (SameText(QString::fromLatin1(AEnum.key(i)), AText))
                return AEnum.value(i);
        return AEnum.keyCount() > 0 ? AEnum.value(0) : 0;
    }

    static void SetEnum(TKTObjectRef AObject, const TKTRttiProperty &AProperty, const QString &AText)
    {
        if (Trim(AText).isEmpty())
            return;
        qint64 ordinal = 0;
        if (AProperty.EnumValues) {
            const QString trimmed = Trim(AText);
            const QStringList &values = *AProperty.EnumValues;
            for (qsizetype i = 0; i < values.size(); ++i) {
                if (SameText(values[i], trimmed)) {
                    ordinal = (AProperty.Enum.isValid() && i < AProperty.Enum.keyCount())
                                  ? AProperty.Enum.value(int(i))
                                  : i;
                    break;
                }
            }
        } else {
            ordinal = EnumByIdentifier(AProperty.Enum, AText);
        }
        QVariant value(AProperty.Type);
        SetEnumOrdinal(value.data(), AProperty.Type, ordinal);
        Write(AObject, AProperty, value);
    }

    // Appends to what the list already holds.
    void AppendList(TKTObjectRef AObject, const TKTRttiProperty &AProperty, const QJsonArray &AArray)
    {
        QVariant list = AProperty.Property.readOnGadget(AObject.Instance);
        const QMetaSequence &sequence = AProperty.Sequence;
        for (const QJsonValue &element : AArray) {
            QVariant item(AProperty.ElementType);
            switch (AProperty.ElementKind) {
            case TKTPropertyKind::pkObject:
                if (!element.isObject())
                    continue;
                Fill(TKTObjectRef(item.data(), AProperty.ObjectClass), element.toObject());
                break;
            case TKTPropertyKind::pkEnum:
                SetEnumOrdinal(item.data(), AProperty.ElementType,
                               EnumByIdentifier(AProperty.Enum, TKTJSONValueHelper::ValueAsString(element)));
                break;
            case TKTPropertyKind::pkBoolean:
                item = QVariant(TKTJSONValueHelper::ValueAsString(element).toLower() == QLatin1String("true"));
                break;
            default:
                item = ScalarElement(AProperty.ElementType, AProperty.ElementKind, element, false);
            }
            sequence.addValueAtEnd(list.data(), item.constData());
        }
        Write(AObject, AProperty, list);
    }

    // A new array of the JSON array's length replaces the property's value.
    static void SetArray(TKTObjectRef AObject, const TKTRttiProperty &AProperty, const QJsonArray &AArray)
    {
        QVariant array(AProperty.Type);
        for (const QJsonValue &element : AArray) {
            const QVariant item = ScalarElement(AProperty.ElementType, AProperty.ElementKind, element, true);
            AProperty.Sequence.addValueAtEnd(array.data(), item.constData());
        }
        Write(AObject, AProperty, array);
    }

    // A text, integer or float element. Array elements convert from their text and raise the
    // platform's conversion errors; list elements go through the JSON value conversions.
    static QVariant ScalarElement(QMetaType AType, TKTPropertyKind AKind, const QJsonValue &AElement,
                                  bool AFromText)
    {
        QVariant result;
        switch (AKind) {
        case TKTPropertyKind::pkString:
            result = AFromText ? JsonValueText(AElement) : TKTJSONValueHelper::ValueAsString(AElement);
            break;
        case TKTPropertyKind::pkInteger:
            if (AFromText)
                result = StrToInt64(JsonValueText(AElement));
            else
                result = TKTJSONValueHelper::ValueAsInt64(AElement);
            break;
        case TKTPropertyKind::pkFloat: {
            double value;
            if (AFromText) {
                QString text = JsonValueText(AElement);
                text.replace(QLatin1Char('.'), QLocale().decimalPoint());
                value = StrToFloat(text);
            } else {
                value = TKTJSONValueHelper::ValueAsFloat(AElement);
            }
            return FloatValue(AType, value);
        }
        default:
            return QVariant(AType);
        }
        result.convert(AType);
        return result;
    }

    bool FUseIgnore;
    std::shared_ptr<IKTRTTI> FRtti;
};
} // namespace

TKTJSONSerializer<TKTObjectRef>::TKTJSONSerializer(bool AUseIgnore)
    : FUseIgnore(AUseIgnore)
{
}

std::shared_ptr<IKTJSONSerializer<TKTObjectRef>> TKTJSONSerializer<TKTObjectRef>::New(bool AUseIgnore)
{
    return std::make_shared<TKTJSONSerializer<TKTObjectRef>>(AUseIgnore);
}

void TKTJSONSerializer<TKTObjectRef>::JsonObjectToObject(TKTObjectRef AObject, const QJsonObject &AJsonObject)
{
    TReader(FUseIgnore).Fill(AObject, AJsonObject);
}
