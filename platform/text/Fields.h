#pragma once
// The plain pieces of line-based texts (server answers, the info text, content tables, reports):
// cutting a text at a separator byte and checking an ASCII word. Bytes only, no locale.

#include <string_view>
#include <vector>

namespace mirvella::text {

// `text` cut at every `separator`: n separators give n + 1 pieces, empty ones included, so an
// empty text gives one empty piece. The pieces point into `text`.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// Whether `text` is not empty and holds only ASCII letters, digits and "_".
bool IsAsciiWord(std::string_view text);

} // namespace mirvella::text
