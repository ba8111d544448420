/*
 * Computes rectangle overlaps and builds, composes and inverts the affine maps between local and
 * screen space.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <numbers>

namespace mirvella::ui {

Rect Rect::Intersect(const Rect& o) const
{
    const float left = std::max(x, o.x);
    const float bottom = std::max(y, o.y);
    const float right = std::min(Right(), o.Right());
    const float top = std::min(Top(), o.Top());
    // Rectangles that merely share an edge count as not meeting; the result then has zero size,
    // never a negative one.
    if (right <= left || top <= bottom)
        return {left, bottom, 0.0f, 0.0f};
    return {left, bottom, right - left, top - bottom};
}

Affine2 Affine2::operator*(const Affine2& o) const
{
    // The offset of `o` goes through this map's linear part before tx and ty are added.
    return {
        a * o.a + c * o.b,
        b * o.a + d * o.b,
        a * o.c + c * o.d,
        b * o.c + d * o.d,
        a * o.tx + c * o.ty + tx,
        b * o.tx + d * o.ty + ty,
    };
}

bool Affine2::Invert(Affine2& out) const
{
    const float det = a * d - b * c;
    if (std::abs(det) < 1e-12f)
        return false;
    const float inv = 1.0f / det;
    // `out` must be another object than this one, because a is still read after out.a is written.
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

Affine2 Affine2::RotateDegrees(float degrees)
{
    // Exact values for the right angles, so that turned rectangles stay pixel-aligned.
    const float turns = degrees / 90.0f;
    // The bound keeps the cast to int in range.
    if (std::abs(turns) < 1.0e6f && turns == std::floor(turns)) {
        // Brings negative turns into 0..3: -90 degrees gives -1, then 3, so cosine 0 and sine -1.
        const int q = ((static_cast<int>(turns) % 4) + 4) % 4;
        static constexpr float kCos[4] = {1, 0, -1, 0};
        static constexpr float kSin[4] = {0, 1, 0, -1};
        return {kCos[q], kSin[q], -kSin[q], kCos[q], 0, 0};
    }
    const double rad = degrees * std::numbers::pi / 180.0;
    const auto cs = static_cast<float>(std::cos(rad));
    const auto sn = static_cast<float>(std::sin(rad));
    return {cs, sn, -sn, cs, 0, 0};
}

} // namespace mirvella::ui
