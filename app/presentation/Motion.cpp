/*
 * Works out animation values from the arguments alone: no function here keeps state or reads a
 * clock, so a caller can ask for moments in whatever order it likes. Splitting a counted text and
 * composing it again belong together: "+12%" splits into 12 and "%", and CountedValueText with
 * sign set builds "+12%" from them.
 */
#include "app/presentation/Motion.h"

#include <algorithm>

#include "platform/text/Fields.h"

namespace mirvella::presentation {

ui::Color MixColor(const ui::Color& src, const ui::Color& dest, float k)
{
    const float c = std::clamp(k, 0.0f, 1.0f);
    const auto mix = [c](float a, float b) { return a + (b - a) * c; };
    return {mix(src.r, dest.r), mix(src.g, dest.g), mix(src.b, dest.b), mix(src.a, dest.a)};
}

CountedText SplitCountedText(std::string_view text)
{
    size_t end = 0;
    while (end < text.size()) {
        const char c = text[end];
        const bool isDigit = c >= '0' && c <= '9';
        const bool isSign = end == 0 && (c == '+' || c == '-');
        if (!isDigit && !isSign)
            break;
        ++end;
    }
    CountedText out;
    out.rest = std::string(text.substr(end));
    std::string_view number = text.substr(0, end);
    // The plus is not recorded in the result, so a caller that wants it shown again has to pass
    // sign to CountedValueText.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    // A lone sign, or a number too long for an int, reads as 0.
    out.value = text::ParseDecimal<int>(number).value_or(0);
    return out;
}

std::string CountedValueText(int v, bool sign, std::string_view rest)
{
    std::string out = sign && v > 0 ? "+" : "";
    out += std::to_string(v);
    out += rest;
    return out;
}

float BarScaleAt(float start, float target, float speed, float elapsed, bool& arrived)
{
    // Speed is a share of the whole distance per second: from 0.2 to 0.8 at speed 2, 0.25 seconds
    // give 0.5.
    const float a = start + (target - start) * speed * elapsed;
    // The test follows the direction of the move; with start equal to target the bar has arrived
    // at once.
    arrived = target >= start ? a >= target : a <= target;
    return arrived ? target : a;
}

Flash FlashOf(int action, float okSeconds, float failSeconds)
{
    switch (action) {
    case 0:
        return {FlashLook::Normal, -1.0f};
    case 1:
        return {FlashLook::Right, okSeconds};
    case 2:
    case 3:
        return {FlashLook::Right, failSeconds};
    case 11:
    case 13:
        return {FlashLook::Wrong, failSeconds};
    case 12:
        return {FlashLook::Wrong, okSeconds};
    default:
        return {FlashLook::Unchanged, -1.0f};
    }
}

} // namespace mirvella::presentation
