#pragma once
// The plain pieces of line-based texts (server answers, the info text, content tables, reports,
// command lines): cutting a text at a separator byte, reading a whole decimal number and checking
// an ASCII word. Bytes only, no locale.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace mirvella::text {

// `text` cut at every `separator`: n separators give n + 1 pieces, empty ones included, so an
// empty text gives one empty piece. The pieces point into `text`.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// `text` as a whole decimal number of type T: an optional "-" (for signed T) and digits to the
// end, nothing else (no blank, no "+"). std::nullopt when it is not one or does not fit T.
template <typename T> std::optional<T> ParseDecimal(std::string_view text)
{
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Whether `text` is not empty and holds only ASCII letters, digits and "_".
bool IsAsciiWord(std::string_view text);

} // namespace mirvella::text
