#pragma once
// The pure steps of the menu selectors: a setting's value after a touch of its caption or of an
// arrow, and the language to learn, which never equals the native language. The handlers that
// store and apply the values are routines of Main (SettingsHandlers.cpp).

namespace mirvella::menus {

// The selector's acts: read the value, the caption touched, the left arrow, the right arrow.
inline constexpr int kActRead = 0;
inline constexpr int kActCaption = 1;
inline constexpr int kActLeft = 2;
inline constexpr int kActRight = 3;

inline constexpr int kScaleSteps = 6;  // interface scale 0 … 5
inline constexpr int kVolumeSteps = 6; // volumes 0 … 5, a fifth each
inline constexpr int kIntroModes = 3;  // learned first, native first, learned alone

// value after act over the values 0 … n − 1: the caption steps on and wraps after the last, the
// arrows step and stop at the ends, any other act keeps it. A value outside the range (a stored
// value from elsewhere) is brought back into it by any step. n ≤ 0 keeps the value.
int StepValue(int value, int act, int n);

// The language to learn after act, with native s, learned d and n languages; it skips s. With
// fewer than two languages, d is kept.
int StepLearn(int s, int d, int act, int n);

} // namespace mirvella::menus
