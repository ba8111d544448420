/*
 * Measures and lays out a text through the shared fonts; passing Measure a width of 0 asks for
 * unwrapped lines, as PreferredWidth() needs.
 */
#include "platform/ui/Text.h"

#include "platform/ui/Node.h"

namespace mirvella::ui {

float Text::PreferredWidth() const
{
    return SharedFonts().Measure(text, Style(), fontSize, 0.0f).x;
}

float Text::PreferredHeight() const
{
    const float width = wrap ? GetNode().Size().x : 0.0f;
    return SharedFonts().Measure(text, Style(), fontSize, width).y;
}

TextLayout Text::Layout() const
{
    return SharedFonts().Layout(
        text, Style(), fontSize, GetNode().LocalRect(), hAlign, vAlign, wrap);
}

} // namespace mirvella::ui
