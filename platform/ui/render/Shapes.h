#pragma once
// The plane geometry behind the renderer's images: the filled part of a horizontal or radial fill,
// the outline of a rounded rectangle, and the cells of a tiled texture. Pure functions on
// rectangles in a node's local space (y up), so they can be checked without drawing.

#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace mirvella::ui::render {

// The filled part of `rect` as a polygon that is a fan around its first point (convex for the
// horizontal fill, star-shaped around the centre for the radial one). Amounts are clamped to
// 0..1; an empty result means nothing is filled. FillMethod::None gives the whole rectangle.
// The radial fill starts at the top and runs clockwise.
std::vector<Vec2> FillPolygon(const Rect& rect, FillMethod method, float amount);

// The outline of a rectangle with rounded corners, counter-clockwise, `segments` straight pieces
// per quarter circle. The radius is cut to half the shorter side; 0 gives the four corners.
std::vector<Vec2> RoundedRectOutline(const Rect& rect, float radius, int segments);

// One cell of a tiled texture: the part of the node's rectangle it covers and the part of the
// texture it shows, in texture coordinates 0..1 with v growing upward.
struct TileCell {
    Rect local;
    Rect uv;
};

// Splits `rect` into cells so that each shows a single copy of the texture, for a
// texture-coordinate rectangle `uv` that may span several copies (tiling). Returns false (and no
// cells) when `uv` is empty or would need more than `maxCells` cells.
bool TileCells(const Rect& rect, const Rect& uv, int maxCells, std::vector<TileCell>& outCells);

// Maps a point of `rect` to texture coordinates inside `uv` (linear, v up).
Vec2 UvAt(const Rect& rect, const Rect& uv, Vec2 p);

} // namespace mirvella::ui::render
