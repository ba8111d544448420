/*
 * Converts between UTF-8 and code points, with DecodeOne() as the single judge of what is well
 * formed. Decoding, counting and sanitising walk the string through it, so they agree on which
 * bytes are dropped. Encoding writes the shortest form, the one form the decoder accepts.
 */
#include "platform/ui/Utf8.h"

namespace mirvella::ui {

namespace {

// Surrogates, 0xD800 to 0xDFFF, are halves of UTF-16 pairs and no characters of their own, so both
// directions refuse them.
bool IsScalar(char32_t cp)
{
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Decodes one code point at `i` and moves `i` past it. Returns false (with `i` moved past one
// byte) for a malformed sequence.
bool DecodeOne(std::string_view s, size_t& i, char32_t& out)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    // The smallest value that needs this many bytes: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t minimum = 0;
    if (b0 < 0x80) {
        out = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (i + extra >= s.size()) { // truncated sequence
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, because the byte that broke the sequence may itself
            // start a valid one.
            ++i;
            return false;
        }
        // E2 82 AC builds up as 0x02, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || !IsScalar(cp)) {
        ++i;
        return false;
    }
    i += extra + 1;
    out = cp;
    return true;
}

} // namespace

std::u32string DecodeUtf8(std::string_view utf8)
{
    std::u32string out;
    // A code point takes at least one byte, so this never has to grow.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (DecodeOne(utf8, i, cp))
            out.push_back(cp);
    }
    return out;
}

std::string EncodeUtf8(char32_t cp)
{
    std::string out;
    // The empty result lets the overload for whole strings append it and so drop the value.
    if (!IsScalar(cp))
        return out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view codePoints)
{
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints)
        out += EncodeUtf8(cp);
    return out;
}

int CountCodePoints(std::string_view utf8)
{
    int count = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (DecodeOne(utf8, i, cp))
            ++count;
    }
    return count;
}

std::string SanitizeUtf8(std::string_view utf8)
{
    return EncodeUtf8(DecodeUtf8(utf8));
}

} // namespace mirvella::ui
