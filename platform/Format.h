#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/Currency.h"

// The platform's Format: %s %d %u %x %f %e %g %n %m %p and %%, with an argument index ("%1:s"),
// "-" for left alignment, a width and a precision ("%8.2f", "%.3d", "%*d"). Floats use the
// locale's decimal separator. A specifier that does not fit its argument, or a missing argument,
// raises EConvertError as the platform does.
QString FormatList(const QString &format, const QVariantList &args, const QLocale &locale = QLocale());

namespace platform_detail
{
inline QVariant ToFormatArg(const QString &v) { return v; }
inline QVariant ToFormatArg(const char *v) { return QString::fromUtf8(v); }
inline QVariant ToFormatArg(QChar v) { return QString(v); }
inline QVariant ToFormatArg(const QByteArray &v) { return QString::fromUtf8(v); }
inline QVariant ToFormatArg(bool v) { return v; }
inline QVariant ToFormatArg(int v) { return v; }
inline QVariant ToFormatArg(unsigned v) { return v; }
inline QVariant ToFormatArg(long v) { return qint64(v); }
inline QVariant ToFormatArg(unsigned long v) { return quint64(v); }
inline QVariant ToFormatArg(long long v) { return qint64(v); }
inline QVariant ToFormatArg(unsigned long long v) { return quint64(v); }
inline QVariant ToFormatArg(double v) { return v; }
inline QVariant ToFormatArg(const QVariant &v) { return v; }
inline QVariant ToFormatArg(const Currency &v) { return QVariant::fromValue(v); }
} // namespace platform_detail

template <typename... Args>
QString Format(const QString &format, const Args &...args)
{
    return FormatList(format, QVariantList{platform_detail::ToFormatArg(args)...});
}

// True for the built-in integer types (int, qint64, short, char-sized and their unsigned forms).
bool IsIntegerTypeId(int typeId);

// Float to text, general form: up to 15 significant digits, no needless zeros or decimal point,
// no thousands separator, the locale's decimal separator; scientific ("1.5E20", "1E-6") when the
// integer part has more than 15 digits or the magnitude is below 0.00001.
QString FloatToStr(double value, const QLocale &locale = QLocale());

// Text to float with the locale's decimal separator: blanks around, a sign, digits, one decimal
// separator and an exponent are accepted; nothing else.
bool TryStrToFloat(const QString &text, double &value, const QLocale &locale = QLocale());
double StrToFloatDef(const QString &text, double defaultValue, const QLocale &locale = QLocale());
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString &text, const QLocale &locale = QLocale());

// Text to integer: blanks before, a sign, decimal digits, or hex after "$" or "0x"; nothing after.
// ParseIntegerText gives the sign and the magnitude of such a text whatever its size: TooLarge
// when the magnitude needs more than 64 bits (the magnitude is then meaningless).
enum class TIntegerText
{
    NotInteger,
    Integer,
    TooLarge
};
TIntegerText ParseIntegerText(const QString &text, bool &negative, quint64 &magnitude);
bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);
int StrToIntDef(const QString &text, int defaultValue);
qint64 StrToInt64Def(const QString &text, qint64 defaultValue);
// Raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
