#pragma once
// The text of a node: a UTF-8 string drawn in DejaVu Sans at a pixel size, bold or italic, in a
// colour, aligned inside the node's rectangle, wrapped at its width or not. Its preferred sizes
// come from the same measurement the renderer draws with.

#include <string>
#include <tuple>

#include "platform/ui/Component.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Geometry.h"

namespace mirvella::ui {

// What a text draws. Every field here is drawn, so every field takes part in the renderer's
// check for a changed picture.
struct TextLook {
    std::string text;
    int fontSize = 14; // pixels
    bool bold = false;
    bool italic = false;
    Color color{0, 0, 0, 1};
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = true; // break lines at the node's width

    // References to every field above, in order (const with a const look). The binding must
    // name each field, so a field added above and not here does not compile.
    template <class Look> static auto Fields(Look& look)
    {
        auto& [text, fontSize, bold, italic, color, hAlign, vAlign, wrap] = look;
        return std::tie(text, fontSize, bold, italic, color, hAlign, vAlign, wrap);
    }
};

class Text : public Component, public TextLook {
public:
    // What the renderer draws of this text (TextLook::Fields).
    auto DrawnFields() const { return Fields(static_cast<const TextLook&>(*this)); }

    FontStyle Style() const { return MakeFontStyle(bold, italic); }
    // Width of the unwrapped text (its widest line), pixels.
    float PreferredWidth() const;
    // Height of the text at the node's current width (wrapped there when `wrap` is on; a node of
    // no width measures unwrapped). An empty text measures 0 × 0.
    float PreferredHeight() const;
    // The lines and their boxes inside the node's local rectangle, as the renderer draws them.
    TextLayout Layout() const;
};

} // namespace mirvella::ui
