#pragma once
// The hints: short texts shown once per profile at fixed moments, and the two rating prompts.
// Each row gives the hint's bit in the profile's "help" setting, its interface text in section 0
// and in section 1, and the buttons it offers.

#include <array>

namespace mirvella::screens {

enum class HintButtons {
    Close,      // 54: closes
    Settings,   // 8: closes and opens the settings menu; 54: closes
    Rate,       // 66: opens the app's store page, the message stays; 54: closes
    Favourites, // 54: closes and goes on with the lesson's favourite
};

struct Hint {
    int id;           // bit of gameHelp
    int text;         // interface text in section 0
    int textSection1; // interface text in section 1
    HintButtons buttons;
};

inline constexpr std::array<Hint, 10> kHints{{
    {0, 62, 62, HintButtons::Close},         // the first level list, level 1 still locked
    {1, 56, 56, HintButtons::Settings},      // fourth intro lesson
    {2, 57, 57, HintButtons::Settings},      // first lesson of the other modes
    {5, 65, 65, HintButtons::Rate},          // first rating prompt
    {6, 68, 147, HintButtons::Close},        // second intro lesson
    {7, 65, 65, HintButtons::Rate},          // second rating prompt
    {8, 134, 151, HintButtons::Close},       // first intro lesson
    {11, 137, 153, HintButtons::Close},      // second learn, listening or reading lesson
    {12, 172, 173, HintButtons::Close},      // third intro lesson
    {13, 180, 181, HintButtons::Favourites}, // a favourite added to a full list
}};

// The hints a lesson of `mode` tries, in order, before its questions.
inline constexpr std::array<int, 4> kIntroLessonHints{8, 6, 12, 1};
inline constexpr std::array<int, 2> kPracticeLessonHints{2, 11};
inline constexpr std::array<int, 1> kWritingLessonHints{2};

} // namespace mirvella::screens
