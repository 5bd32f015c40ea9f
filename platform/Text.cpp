/*
 * Text helpers on QString and bytes: trimming of every code unit up to U+0020, case-blind
 * comparison, Windows-1252 encoding and decoding, a UTF-8 well-formedness check, Base64 decoding
 * and splitting at single delimiter characters. Encoding and decoding share one 32-entry table for
 * bytes 0x80 to 0x9F. Below 0x80, and from 0xA0 to 0xFF, a byte and the code point of the same
 * value map to each other directly. Base64 decoding reads a value table built at compile time. The
 * functions keep no state between calls.
 */
#include "platform/Text.h"

#include <array>

QString Trim(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    // When nothing is trimmed, the input is returned as it is; an all-blank text gives an empty
    // result, since b meets e.
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

QString TrimLeft(const QString &text)
{
    qsizetype b = 0;
    while (b < text.size() && text[b].unicode() <= 0x20)
        ++b;
    return text.mid(b);
}

QString TrimRight(const QString &text)
{
    qsizetype e = text.size();
    while (e > 0 && text[e - 1].unicode() <= 0x20)
        --e;
    return text.left(e);
}

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

namespace
{
// 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves undefined, which are
// taken as the C1 control characters of the same value (as the platform does).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QByteArray AnsiEncode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        char mapped = '?';
        // A linear search of the table: a character matches a slot that holds it, or a zero slot
        // whose byte equals the character's C1 code point. Anything else outside Latin-1, such as
        // U+4E00, becomes '?'.
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] == c || (kHigh[i] == 0 && c == 0x80 + i)) {
                mapped = char(0x80 + i);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

QString AnsiDecode(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // A zero slot falls through to the else branch, so an undefined byte decodes to the C1
        // code point of the same value and encodes back to that byte.
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            dst[i] = QChar(kHigh[b - 0x80]);
        else
            dst[i] = QChar(char16_t(b));
    }
    return out;
}

bool IsValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int extra;
        unsigned int cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the data fails: its last continuation byte must sit
        // at index n-1 or before.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong three- and four-byte forms, surrogates and values beyond U+10FFFF fail; for
        // example, E0 80 80 decodes to 0 and ED A0 80 to U+D800.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

namespace
{
// The value of each Base64 character; -1 for every other one.
struct TBase64Values
{
    // Indexed by the ASCII code unit; the constexpr constructor builds the table at compile time.
    qint8 Values[128];
    constexpr TBase64Values()
        : Values{}
    {
        for (int c = 0; c < 128; ++c)
            Values[c] = -1;
        for (int c = 'A'; c <= 'Z'; ++c)
            Values[c] = static_cast<qint8>(c - 'A');
        for (int c = 'a'; c <= 'z'; ++c)
            Values[c] = static_cast<qint8>(c - 'a' + 26);
        for (int c = '0'; c <= '9'; ++c)
            Values[c] = static_cast<qint8>(c - '0' + 52);
        Values[int('+')] = 62;
        Values[int('/')] = 63;
    }
};
constexpr TBase64Values Base64Values;
} // namespace

QByteArray FromBase64Text(QStringView text)
{
    // Each accepted character adds 6 bits, so size*3/4 bytes is an upper bound. Skipped characters
    // only shorten the output, which is truncated at the end.
    QByteArray result(text.size() * 3 / 4, Qt::Uninitialized);
    char *out = result.data();
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 128)
            continue;
        const int value = Base64Values.Values[unit];
        if (value < 0)
            continue;
        buffer = (buffer << 6) | quint32(value);
        bits += 6;
        // A byte is written once 8 bits are pending. Masking keeps the buffer below 2^bits, so it
        // never holds more than 13 bits. Trace: "AB" gives values 0 and 1, which make 12 bits, one
        // byte 0x00 and 4 bits left over, which are dropped.
        if (bits >= 8) {
            bits -= 8;
            *out++ = char(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    result.truncate(out - result.constData());
    return result;
}

QStringList SplitString(const QString &text, const QString &delimiters)
{
    QStringList parts;
    QString current;
    // Each delimiter closes the current piece, so "a,,b" split at "," gives "a", "" and "b", and
    // an empty text gives one empty piece; n delimiters give n+1 pieces.
    for (QChar c : text) {
        if (delimiters.contains(c)) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}
