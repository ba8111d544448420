#pragma once
// UTF-8 helpers of the toolkit: decoding to code points and back, counting and slicing by code
// point. Malformed bytes are skipped, never trusted, so outside text cannot break an edit.

#include <cstddef>
#include <string>
#include <string_view>

namespace mirvella::ui {

// The code points of `utf8`; malformed or overlong sequences and surrogates are dropped.
std::u32string DecodeUtf8(std::string_view utf8);
// UTF-8 of the code points; values that are not Unicode scalar values are dropped.
std::string EncodeUtf8(std::u32string_view codePoints);
std::string EncodeUtf8(char32_t codePoint);
// The number of code points (the count DecodeUtf8 would give).
int CountCodePoints(std::string_view utf8);
// `utf8` with malformed sequences removed.
std::string SanitizeUtf8(std::string_view utf8);

} // namespace mirvella::ui
