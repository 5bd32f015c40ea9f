/*
 * Checks the platform's number and text conversions against fixed strings, each in the C locale
 * and in Brazilian Portuguese, which writes a comma as its decimal separator. FloatToStr is driven
 * by a table of values. The TryStrTo functions are driven by accepted and rejected inputs. Format
 * is checked through its specifiers and its errors. The Format table sets the process-wide default
 * locale to kPtBR and puts C back at its end, so tests that run afterwards see the C locale again.
 */
#include "platform/Currency.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

namespace
{
// Gives the comma separator that tells each ptBR column apart from the C column.
const QLocale kPtBR(QLocale::Portuguese, QLocale::Brazil);
const QLocale kC = QLocale::c();
} // namespace

TEST(FloatToStrTest, GeneralFormTable)
{
    // One row per value, with the text expected from the C locale and from kPtBR.
    struct Case
    {
        double value;
        const char *c;
        const char *ptBR;
    };
    // At most 15 significant digits are written, so 0.1 + 0.2 prints as 0.3 and 1/3 as fifteen 3s.
    // Exponent form begins below 0.00001 and at 1E15, with no plus sign and no leading zeros in
    // the exponent; 999999999999999 still prints in full.
    const Case cases[] = {
        {0, "0", "0"},
        {1.5, "1.5", "1,5"},
        {-1.5, "-1.5", "-1,5"},
        {100, "100", "100"},
        {1234567.25, "1234567.25", "1234567,25"},
        {0.1, "0.1", "0,1"},
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
        {0.00001, "0.00001", "0,00001"},
        {0.000001, "1E-6", "1E-6"},
        {0.0000015, "1.5E-6", "1,5E-6"},
        {999999999999999, "999999999999999", "999999999999999"},
        {1e15, "1E15", "1E15"},
        {1.5e20, "1.5E20", "1,5E20"},
        {123456789012.345, "123456789012.345", "123456789012,345"},
    };
    for (const Case &c : cases) {
        // The streamed text puts the expected string in the failure message, which names the
        // failing row.
        EXPECT_EQ(FloatToStr(c.value, kC), QString::fromUtf8(c.c)) << c.c;
        EXPECT_EQ(FloatToStr(c.value, kPtBR), QString::fromUtf8(c.ptBR)) << c.ptBR;
    }
}

TEST(StrToFloatTest, AcceptsOnlyTheLocaleSeparator)
{
    double v = -1;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("1,5"), v, kPtBR));
    EXPECT_DOUBLE_EQ(v, 1.5);
    // Under kPtBR a point is not taken as the decimal separator, so the whole text fails.
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.5"), v, kPtBR));
    // Blanks around the number and an exponent are accepted. A missing integer part, as in ".5",
    // is also accepted.
    EXPECT_TRUE(TryStrToFloat(QStringLiteral(" -2.5E3 "), v, kC));
    EXPECT_DOUBLE_EQ(v, -2500);
    EXPECT_TRUE(TryStrToFloat(QStringLiteral(".5"), v, kC));
    EXPECT_DOUBLE_EQ(v, 0.5);
    // Empty text, trailing letters, a group separator, a bare exponent, and a lone sign or point
    // all fail.
    for (const char *bad : {"", "abc", "1.5x", "1,000.5", "1e", "-", "."})
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(bad), v, kC)) << bad;
    // StrToFloatDef returns the given default when parsing fails; StrToFloat raises EConvertError
    // instead.
    EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("abc"), 7, kC), 7);
    EXPECT_THROW(StrToFloat(QStringLiteral("abc"), kC), EConvertError);
}

TEST(StrToIntTest, DecimalHexAndRange)
{
    int v = 0;
    qint64 w = 0;
    EXPECT_TRUE(TryStrToInt(QStringLiteral("12"), v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(TryStrToInt(QStringLiteral(" -7"), v));
    EXPECT_EQ(v, -7);
    // A leading $ or 0x reads the digits as hexadecimal: $1F is 1*16 + 15 = 31.
    EXPECT_TRUE(TryStrToInt(QStringLiteral("$1F"), v));
    EXPECT_EQ(v, 31);
    EXPECT_TRUE(TryStrToInt(QStringLiteral("0x10"), v));
    EXPECT_EQ(v, 16);
    // A trailing blank fails although a leading one passes. 2147483648 is INT_MAX + 1, so it is
    // out of range.
    for (const char *bad : {"", "12.5", "12 ", "abc", "2147483648", "+"})
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(bad), v)) << bad;
    // The lowest int is accepted exactly.
    EXPECT_TRUE(TryStrToInt(QStringLiteral("-2147483648"), v));
    EXPECT_EQ(v, INT_MIN);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this passes only if the 64-bit
    // read never goes through a double.
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("9007199254740993"), w));
    EXPECT_EQ(w, 9007199254740993LL);
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("-9223372036854775808"), w));
    // One past the largest qint64 fails.
    EXPECT_FALSE(TryStrToInt64(QStringLiteral("9223372036854775808"), w));
    EXPECT_THROW(StrToInt(QStringLiteral("x")), EConvertError);
}

TEST(FormatTest, SpecifiersTable)
{
    // Format takes no locale argument, so the default set here decides its decimal and group
    // separators.
    QLocale::setDefault(kPtBR);
    EXPECT_EQ(Format(QStringLiteral("%d %s: %s"), 404, QStringLiteral("Not Found"), QStringLiteral("x")),
              QStringLiteral("404 Not Found: x"));
    // An index prefix picks the argument and moves the running position past it: %0:s takes a, so
    // the plain %s after it takes b.
    EXPECT_EQ(Format(QStringLiteral("%1:s-%0:s-%s"), QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("b-a-b"));
    // A width pads on the left, a minus pads on the right, and a precision on %d pads with zeros
    // up to three digits.
    EXPECT_EQ(Format(QStringLiteral("[%5d|%-5d|%.3d]"), 42, 42, 7), QStringLiteral("[   42|42   |007]"));
    // %x writes upper-case hex, and its precision zero-pads, so 10 becomes 000A.
    EXPECT_EQ(Format(QStringLiteral("%x %.4x"), 255, 10), QStringLiteral("FF 000A"));
    // %f defaults to two decimals. With %.0f, 2.5 gives 3, so a half rounds upward here.
    EXPECT_EQ(Format(QStringLiteral("%f %.3f %.0f"), 1.5, 2.0, 2.5), QStringLiteral("1,50 2,000 3"));
    // %n groups thousands with the locale's point and keeps two decimals: 1234567.891 gives
    // 1.234.567,89.
    EXPECT_EQ(Format(QStringLiteral("%n"), 1234567.891), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(Format(QStringLiteral("%g"), 0.5), QStringLiteral("0,5"));
    // %% writes one percent sign, and a precision on %s cuts the string to that many characters.
    EXPECT_EQ(Format(QStringLiteral("100%% %.2s"), QStringLiteral("abc")), QStringLiteral("100% ab"));
    EXPECT_EQ(Format(QStringLiteral("%d"), qint64(9007199254740993LL)), QStringLiteral("9007199254740993"));
    EXPECT_EQ(Format(QStringLiteral("%.2f"), Currency::FromDouble(3.14159)), QStringLiteral("3,14"));
    QLocale::setDefault(kC);
}

TEST(FormatTest, IncompatibleOrMissingArgumentRaises)
{
    // A mismatch between specifier and argument type raises EConvertError. So does a format that
    // asks for more arguments than it is given.
    EXPECT_THROW(Format(QStringLiteral("%d"), QStringLiteral("x")), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s"), 1), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%f"), 1), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s %s"), QStringLiteral("x")), EConvertError);
    try {
        Format(QStringLiteral("%d"), QStringLiteral("x"));
    } catch (const EConvertError &e) {
        // The message quotes the offending specifier.
        EXPECT_EQ(e.Message(), QStringLiteral("Format '%d' invalid or incompatible with argument"));
    }
}
