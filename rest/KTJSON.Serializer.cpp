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
#include <cmath>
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
                // The nested object is filled as a copy; the copy goes back also when one of its
                // members fails, so that what was read before the failure stays (at every level).
                QVariant current = AProperty.Property.readOnGadget(AObject.Instance);
                try {
                    Fill(TKTObjectRef(current.data(), AProperty.ObjectClass), AValue.toObject());
                } catch (...) {
                    Write(AObject, AProperty, current);
                    throw;
                }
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

    // An integer property takes the value exactly when it is an integer (a JSON integer, or text
    // in integer form) that the property's type can hold. A value that is not an integer (12.5,
    // "abc") gives 0. An integer the type cannot hold never becomes another number: an int
    // property, which converts as a 32-bit integer, takes 0 as for any other text that is not a
    // valid 32-bit integer; every other integer type raises a conversion error.
    static QVariant IntegerValue(const TKTRttiProperty &AProperty, const QJsonValue &AValue)
    {
        const TExactInteger exact = ExactInteger(AValue);
        if (exact.Kind == TExactInteger::NotInteger)
            return QVariant(AProperty.Type);
        if (AProperty.Type.id() == QMetaType::Int && !FitsInteger(AProperty.Type, exact))
            return QVariant(AProperty.Type);
        return CheckedInteger(AProperty.Type, exact, AValue);
    }

    // An integer as sign and magnitude, wide enough for every 64-bit type.
    struct TExactInteger
    {
        enum TKind
        {
            NotInteger,
            Exact,
            // More than 64 bits.
            TooLarge,
            // An integer beyond the signed 64-bit range that the JSON parser kept only as a
            // double: its digits are gone (Magnitude is the double's).
            DigitsLost
        };
        TKind Kind = NotInteger;
        bool Negative = false;
        quint64 Magnitude = 0;
    };

    static TExactInteger ExactInteger(const QJsonValue &AValue)
    {
        TExactInteger result;
        if (AValue.isDouble()) {
            const QVariant raw = AValue.toVariant();
            if (raw.typeId() == QMetaType::LongLong) {
                const qint64 value = raw.toLongLong();
                result.Kind = TExactInteger::Exact;
                result.Negative = value < 0;
                result.Magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
                return result;
            }
            // The parser makes a JSON integer that fits in 64 signed bits a 64-bit integer; a
            // whole double beyond that range is an integer whose digits were lost.
            const double value = AValue.toDouble();
            if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) >= kTwoTo63) {
                result.Kind = TExactInteger::DigitsLost;
                result.Negative = value < 0;
                result.Magnitude = std::fabs(value) >= kTwoTo64 ? std::numeric_limits<quint64>::max()
                                                                 : quint64(std::fabs(value));
            }
            return result;
        }
        if (AValue.isString()) {
            switch (ParseIntegerText(AValue.toString(), result.Negative, result.Magnitude)) {
            case TIntegerText::Integer:
                result.Kind = TExactInteger::Exact;
                break;
            case TIntegerText::TooLarge:
                result.Kind = TExactInteger::TooLarge;
                break;
            case TIntegerText::NotInteger:
                break;
            }
        }
        return result;
    }

    static bool IsSignedInteger(QMetaType AType)
    {
        switch (AType.id()) {
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Char16:
        case QMetaType::Char32:
            return false;
        case QMetaType::Char:
            return std::numeric_limits<char>::is_signed;
        default:
            return true;
        }
    }

    static bool FitsInteger(QMetaType AType, const TExactInteger &AValue)
    {
        if (AValue.Kind != TExactInteger::Exact)
            return false;
        const int bits = int(AType.sizeOf()) * 8;
        const bool isSigned = IsSignedInteger(AType);
        if (AValue.Negative)
            return AValue.Magnitude == 0 || (isSigned && AValue.Magnitude <= quint64(1) << (bits - 1));
        const quint64 max = isSigned ? (quint64(1) << (bits - 1)) - 1
                                     : (bits >= 64 ? std::numeric_limits<quint64>::max() : (quint64(1) << bits) - 1);
        return AValue.Magnitude <= max;
    }

    // The type's name as the conversion messages give it.
    static QString IntegerTypeName(QMetaType AType)
    {
        const bool isSigned = IsSignedInteger(AType);
        switch (AType.sizeOf()) {
        case 1:
            return isSigned ? QStringLiteral("ShortInt") : QStringLiteral("Byte");
        case 2:
            return isSigned ? QStringLiteral("SmallInt") : QStringLiteral("Word");
        case 4:
            return isSigned ? QStringLiteral("Integer") : QStringLiteral("Cardinal");
        default:
            return isSigned ? QStringLiteral("Int64") : QStringLiteral("UInt64");
        }
    }

    // The value as AType, or EConvertError when AType cannot hold it exactly.
    static QVariant CheckedInteger(QMetaType AType, const TExactInteger &AValue, const QJsonValue &AJson)
    {
        if (!FitsInteger(AType, AValue)) {
            // A 64-bit unsigned property could have held the lost digits: the number was there,
            // only not exactly.
            if (AValue.Kind == TExactInteger::DigitsLost && !AValue.Negative && !IsSignedInteger(AType)
                && AType.sizeOf() == 8 && AValue.Magnitude >= quint64(kTwoTo63))
                throw EConvertError(Format(QStringLiteral("'%s' is too large to be read exactly as %s"),
                                           JsonValueText(AJson), IntegerTypeName(AType)));
            throw EConvertError(Format(QStringLiteral("'%s' is out of the range of %s"), JsonValueText(AJson),
                                       IntegerTypeName(AType)));
        }
        QVariant result = AValue.Negative ? QVariant(qint64(0 - AValue.Magnitude)) : QVariant(AValue.Magnitude);
        result.convert(AType);
        return result;
    }

    // An integer element of a list or an array: one that is not an integer raises the
    // conversion's own error (the platform's text conversion for arrays, the JSON value
    // conversion for lists); one that does not fit raises too.
    static QVariant IntegerElement(QMetaType AType, const QJsonValue &AElement, bool AFromText)
    {
        TExactInteger exact = ExactInteger(AElement);
        if (exact.Kind == TExactInteger::NotInteger) {
            const qint64 value =
                AFromText ? StrToInt64(JsonValueText(AElement)) : TKTJSONValueHelper::ValueAsInt64(AElement);
            exact.Kind = TExactInteger::Exact;
            exact.Negative = value < 0;
            exact.Magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
        }
        return CheckedInteger(AType, exact, AElement);
    }

    static constexpr double kTwoTo63 = 9223372036854775808.0;
    static constexpr double kTwoTo64 = 18446744073709551616.0;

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
        if (AType.id() == QMetaType::Float) {
            if (std::isfinite(AValue) && std::fabs(AValue) > double(std::numeric_limits<float>::max()))
                throw EConvertError(
                    Format(QStringLiteral("'%s' is out of the range of Single"), FloatToStr(AValue, QLocale::c())));
            return QVariant(float(AValue));
        }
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

    // Appends to what the list already holds. When an element fails, the elements appended before
    // it stay in the list; the failing one is not appended.
    void AppendList(TKTObjectRef AObject, const TKTRttiProperty &AProperty, const QJsonArray &AArray)
    {
        QVariant list = AProperty.Property.readOnGadget(AObject.Instance);
        try {
            AppendElements(list, AProperty, AArray);
        } catch (...) {
            Write(AObject, AProperty, list);
            throw;
        }
        Write(AObject, AProperty, list);
    }

    void AppendElements(QVariant &AList, const TKTRttiProperty &AProperty, const QJsonArray &AArray)
    {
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
            sequence.addValueAtEnd(AList.data(), item.constData());
        }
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
            return IntegerElement(AType, AElement, AFromText);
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
