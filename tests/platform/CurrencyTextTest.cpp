/*
 * Checks that Currency::FromText reads decimal text into a 64-bit count of ten-thousandths, with a
 * fifth decimal rounded half away from zero, and that ToText writes the shortest decimal back. One
 * table drives the exact reads. A second test splits the failures into text that is no number and
 * amounts whose scaled count does not fit a qint64, whose message must name the range.
 */
#include <gtest/gtest.h>

#include "platform/Currency.h"
#include "platform/Exceptions.h"

namespace
{
struct TTextCase
{
    const char *Text;
    // The amount times 10000, as the cases show: "12.5000" gives 125000 and "-1e-04" gives -1.
    qint64 Scaled;
    const char *Back; // ToText of the amount
};

// Decimal text as databases hand it back, read digit by digit: no double in between.
const TTextCase TextCases[] = {
    {"12345678901234.5678", 123456789012345678LL, "12345678901234.5678"},
    {"-12345678901234.5678", -123456789012345678LL, "-12345678901234.5678"},
    {"922337203685477.5807", 9223372036854775807LL, "922337203685477.5807"},
    {"-922337203685477.5808", -9223372036854775807LL - 1, "-922337203685477.5808"},
    {"12.5000", 125000, "12.5"},
    {"+0.00005", 1, "0.0001"},      // halves away from zero
    {"-0.00005", -1, "-0.0001"},
    {"0.00004999", 0, "0"},
    {"-0", 0, "0"},
    {".5", 5000, "0.5"},
    {"7.", 70000, "7"},
    {"-1e-04", -1, "-0.0001"}, // Firebird's form of small numbers
    {"1.5E3", 15000000, "1500"},
    {"0012.30", 123000, "12.3"},
};
} // namespace

TEST(CurrencyTextTest, ReadsDecimalTextExactlyAndWritesItBack)
{
    for (const TTextCase &c : TextCases) {
        SCOPED_TRACE(c.Text);
        const Currency amount = Currency::FromText(QString::fromLatin1(c.Text));
        EXPECT_EQ(amount.Scaled, c.Scaled);
        EXPECT_EQ(amount.ToText(), QString::fromLatin1(c.Back));
    }
}

TEST(CurrencyTextTest, TextThatIsNoAmountOrDoesNotFitIsAnError)
{
    for (const char *text : {"", "-", ".", "1,5", "1.2.3", "12a", "1e", "NaN", "0x10"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Currency::FromText(QString::fromLatin1(text)), EConvertError);
    }
    // Each of these parses but overflows: the first is one past the largest count, the second
    // rounds away from zero to one below the smallest, and 1e15 scales to 10^19.
    for (const char *text : {"922337203685477.5808", "-922337203685477.58085", "1e15", "123456789012345678901234567890"}) {
        SCOPED_TRACE(text);
        try {
            Currency::FromText(QString::fromLatin1(text));
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("out of the range of Currency"))) << e.Message().toStdString();
        }
    }
}
