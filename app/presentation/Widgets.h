#pragma once
// The pure rules of the widgets: the character filter of the edit field kinds and the plural
// form of a noun for a count. The widgets themselves are routines of Main (Widgets.cpp).

#include <string>
#include <string_view>

namespace mirvella::presentation {

inline constexpr int kEditName = 101;     // letters, digits and blank; no underscore
inline constexpr int kEditPassword = 102; // masked, unfiltered
inline constexpr int kEditLogin = 103;    // word characters, "-", "." and "@"

// c when it passes the filter of its kind, else 0, which the input field drops. Word characters
// are those of any script (letters, marks, digits and connector punctuation).
char32_t UIEditValidate(char32_t c, int type);

// The form of a noun for num: `txt` holds its forms separated by "|". Exactly 1 takes the first
// form; with three forms or more, counts ending in 2–4 (but not 12–14) take the third; every other
// count the second. A single form is returned as it is.
std::string TextSuf(int num, std::string_view txt);

} // namespace mirvella::presentation
