/*
 * Byte-wise scans that copy no characters: the pieces are views, so the caller must keep the
 * text's storage alive while using them.
 */
#include "platform/text/Fields.h"

namespace mirvella::text {

std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        size_t end = text.find(separator);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return pieces;
        // For "a," the rest is now empty, and the next pass adds it as the last piece.
        text.remove_prefix(end + 1);
    }
}

bool IsAsciiWord(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        bool isWordByte = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_';
        if (!isWordByte)
            return false;
    }
    return true;
}

} // namespace mirvella::text
