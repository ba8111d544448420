#pragma once
// The image of a node: a coloured rectangle (optionally with rounded corners), an icon glyph of
// the icon font, or a texture named by file path, with a texture-coordinate rectangle for tiling
// and a fill amount for bars and progress rings. The renderer loads textures; this only names them.

#include <string>
#include <tuple>

#include "platform/ui/Component.h"
#include "platform/ui/Geometry.h"

namespace mirvella::ui {

enum class FillMethod {
    None,       // the whole rectangle
    Horizontal, // the left part, fillAmount of the width
    Radial,     // a sector from the top, clockwise, fillAmount of the full turn (progress ring)
};

// What an image draws. Every field here is drawn, so every field takes part in the renderer's
// check for a changed picture.
struct ImageLook {
    Color color{};           // tint; multiplies the texture or glyph; alpha 0 draws nothing
    char32_t glyph = 0;      // icon font code point drawn to fit the rectangle; 0: none
    std::string texture;     // file path of a PNG; "" for a plain colour
    Rect uvRect{0, 0, 1, 1}; // texture coordinates; sizes above 1 repeat the texture (tiling)
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;   // 0..1, clamped when drawn
    float cornerRadius = 0.0f; // pixels; 0 for square corners

    // References to every field above, in order (const with a const look). The binding must
    // name each field, so a field added above and not here does not compile.
    template <class Look> static auto Fields(Look& look)
    {
        auto& [color, glyph, texture, uvRect, fillMethod, fillAmount, cornerRadius] = look;
        return std::tie(color, glyph, texture, uvRect, fillMethod, fillAmount, cornerRadius);
    }
};

class Image : public Component, public ImageLook {
public:
    // What the renderer draws of this image (ImageLook::Fields).
    auto DrawnFields() const { return Fields(static_cast<const ImageLook&>(*this)); }

    // True when there is something to draw (a glyph or a texture, or a visible colour).
    bool IsVisible() const { return color.a > 0.0f; }
};

} // namespace mirvella::ui
