#pragma once
// The arithmetic of the animations, apart from nodes and clocks: eased counts and slides, linear
// fades, constant-speed bars, the reading of a counted text and the flash of a play button.

#include <cmath>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace mirvella::presentation {

// The speed of a move that covers `distance` from rest in `total` seconds under constant
// acceleration: distance / (total² × 0.5). 0 for a move of no duration.
inline float EasedSpeed(float distance, float total)
{
    return total > 0.0f ? distance / (total * total * 0.5f) : 0.0f;
}

// Distance covered after s seconds from rest at that acceleration.
inline float EasedDistance(float speed, float s)
{
    return 0.5f * speed * s * s;
}

// A count at t seconds into a count of `total` seconds that ends on finalVal: fast at first,
// slowing into the end; halves round to even.
inline int CountAt(int finalVal, float speed, float total, float t)
{
    const float left = total - t;
    return static_cast<int>(
        std::nearbyint(static_cast<float>(finalVal) - EasedDistance(speed, left)));
}

// src + (dest − src) × clamp(k, 0, 1), channel by channel.
ui::Color MixColor(const ui::Color& src, const ui::Color& dest, float k);

// A counted text: the number at its start (digits, "+" or "-" only in the first place; 0 when
// none) and what follows it (a unit such as "%").
struct CountedText {
    int value = 0;
    std::string rest;
};
CountedText SplitCountedText(std::string_view text);

// What a count shows for v: v in decimal, "+" first when sign is set and v > 0, then `rest`.
std::string CountedValueText(int v, bool sign, std::string_view rest);

// A bar's scale `elapsed` seconds into a move from start to target at `speed` per second;
// `arrived` is set when it reaches or passes the target (the target is then returned).
float BarScaleAt(float start, float target, float speed, float elapsed, bool& arrived);

// How a play button shows an action: its colours and how long the flash lasts.
enum class FlashLook { Normal, Right, Wrong, Unchanged };
struct Flash {
    FlashLook look = FlashLook::Unchanged;
    float seconds = 0.0f; // < 0: no flash (the state stays as it is or goes to idle)
};
// Action 0 normal at once; 1 right for okSeconds; 2, 3 right pieces and 11, 13 wrong ones for
// failSeconds; 12 wrong in a check lesson for okSeconds; anything else changes nothing.
Flash FlashOf(int action, float okSeconds, float failSeconds);

} // namespace mirvella::presentation
