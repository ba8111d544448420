#pragma once
// Unicode text rules the app needs, served by ICU: regular expressions in their Unicode sense
// ("\w" covers letters and digits of any script), culture-aware comparison and culture-invariant
// lower-casing. All strings are UTF-8. No exception leaves these functions.

#include <string>
#include <string_view>
#include <vector>

namespace mirvella::text {

// Whether `pattern` matches somewhere in `text`. False for an invalid pattern.
bool RegexFind(std::string_view pattern, std::string_view text);
// Whether `pattern` matches the whole of `text`. False for an invalid pattern.
bool RegexMatchWhole(std::string_view pattern, std::string_view text);
// The pieces of `text` between matches of `pattern`, empty pieces included, like a regex split.
// An invalid pattern gives the whole text as one piece.
std::vector<std::string> RegexSplit(std::string_view pattern, std::string_view text);
// Culture-aware comparison (collation) under a locale such as "en", "ru", "es", "de", "fr";
// negative, zero or positive. An unknown locale falls back to the root collation.
int Compare(std::string_view a, std::string_view b, std::string_view locale = "");
// Culture-invariant lower case of the whole text.
std::string ToLowerInvariant(std::string_view text);
// Culture-invariant case-insensitive equality.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// The byte offset of the first sequence that is not well-formed UTF-8 (a bad lead or
// continuation byte, an overlong form, a surrogate, a cut-off end), or std::string_view::npos
// when the whole text is well-formed.
size_t FirstInvalidUtf8(std::string_view text);

} // namespace mirvella::text
