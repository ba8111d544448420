#include "platform/ui/render/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace mirvella::ui::render {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The point where a ray from the centre at `angle` (clockwise from straight up) leaves the
// rectangle.
Vec2 RayExit(const Rect& rect, float angle)
{
    const Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    const float dx = std::sin(angle);
    const float dy = std::cos(angle);
    const float halfW = rect.width * 0.5f;
    const float halfH = rect.height * 0.5f;
    float t = std::numeric_limits<float>::max();
    if (std::fabs(dx) > 1e-6f)
        t = std::min(t, halfW / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f)
        t = std::min(t, halfH / std::fabs(dy));
    return {centre.x + dx * t, centre.y + dy * t};
}

std::vector<Vec2> WholeRect(const Rect& r)
{
    return {{r.x, r.y}, {r.Right(), r.y}, {r.Right(), r.Top()}, {r.x, r.Top()}};
}

} // namespace

std::vector<Vec2> FillPolygon(const Rect& rect, FillMethod method, float amount)
{
    if (rect.IsEmpty())
        return {};
    if (method == FillMethod::None)
        return WholeRect(rect);
    if (!(amount > 0.0f)) // NaN fills nothing
        return {};
    amount = std::min(amount, 1.0f);
    if (method == FillMethod::Horizontal) {
        const float right = rect.x + rect.width * amount;
        return {{rect.x, rect.y}, {right, rect.y}, {right, rect.Top()}, {rect.x, rect.Top()}};
    }
    if (amount >= 1.0f)
        return WholeRect(rect);

    // Radial: a fan around the centre from the top edge, clockwise, through every corner the
    // sweep passes, to where the sweep's last ray leaves the rectangle.
    const Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    const float sweep = amount * kTwoPi;
    const float cornerAngle = std::atan2(rect.width * 0.5f, rect.height * 0.5f);
    const float corners[4] = {cornerAngle, std::numbers::pi_v<float> - cornerAngle,
        std::numbers::pi_v<float> + cornerAngle, kTwoPi - cornerAngle};
    const Vec2 cornerPoints[4] = {
        {rect.Right(), rect.Top()}, {rect.Right(), rect.y}, {rect.x, rect.y}, {rect.x, rect.Top()}};
    std::vector<Vec2> polygon;
    polygon.push_back(centre);
    polygon.push_back({centre.x, rect.Top()});
    for (int i = 0; i < 4; ++i)
        if (corners[i] < sweep)
            polygon.push_back(cornerPoints[i]);
    polygon.push_back(RayExit(rect, sweep));
    return polygon;
}

std::vector<Vec2> RoundedRectOutline(const Rect& rect, float radius, int segments)
{
    radius = std::clamp(radius, 0.0f, std::min(rect.width, rect.height) * 0.5f);
    if (radius <= 0.0f || segments < 1)
        return WholeRect(rect);
    // Corner centres in counter-clockwise order starting bottom-right, with each arc's start.
    const struct {
        Vec2 centre;
        float start;
    } arcs[4] = {
        {{rect.Right() - radius, rect.y + radius}, -std::numbers::pi_v<float> * 0.5f},
        {{rect.Right() - radius, rect.Top() - radius}, 0.0f},
        {{rect.x + radius, rect.Top() - radius}, std::numbers::pi_v<float> * 0.5f},
        {{rect.x + radius, rect.y + radius}, std::numbers::pi_v<float>},
    };
    std::vector<Vec2> outline;
    outline.reserve(4 * (segments + 1));
    for (const auto& arc : arcs) {
        for (int i = 0; i <= segments; ++i) {
            const float angle = arc.start + (std::numbers::pi_v<float> * 0.5f) * i / segments;
            outline.push_back(
                {arc.centre.x + radius * std::cos(angle), arc.centre.y + radius * std::sin(angle)});
        }
    }
    return outline;
}

bool TileCells(const Rect& rect, const Rect& uv, int maxCells, std::vector<TileCell>& outCells)
{
    outCells.clear();
    if (uv.IsEmpty() || rect.IsEmpty() || !std::isfinite(uv.x) || !std::isfinite(uv.y)
        || !std::isfinite(uv.width) || !std::isfinite(uv.height))
        return false;
    // Far from zero a float cannot tell one copy from the next, so there is nothing to cut.
    constexpr float kLargestTileCoordinate = 1 << 22;
    if (std::fabs(uv.x) + std::fabs(uv.width) > kLargestTileCoordinate
        || std::fabs(uv.y) + std::fabs(uv.height) > kLargestTileCoordinate)
        return false;
    const double columns = std::ceil(uv.x + uv.width) - std::floor(uv.x);
    const double rows = std::ceil(uv.y + uv.height) - std::floor(uv.y);
    if (columns * rows > maxCells)
        return false;

    // Split points along one axis: the uv range cut at every whole number.
    // The counter is an integer: a float step of 1 can be lost and the loop would never end.
    // The coordinate limit above keeps the counts within an int.
    auto cuts = [](float start, float length) {
        std::vector<float> points{start};
        const double end = static_cast<double>(start) + length;
        const int first = static_cast<int>(std::floor(start)) + 1;
        for (int edge = first; edge < end; ++edge) {
            const auto cut = static_cast<float>(edge);
            if (cut > points.back())
                points.push_back(cut);
        }
        if (static_cast<float>(end) > points.back())
            points.push_back(static_cast<float>(end));
        return points;
    };
    const std::vector<float> us = cuts(uv.x, uv.width);
    const std::vector<float> vs = cuts(uv.y, uv.height);
    for (size_t j = 0; j + 1 < vs.size(); ++j) {
        for (size_t i = 0; i + 1 < us.size(); ++i) {
            const float u0 = us[i];
            const float u1 = us[i + 1];
            const float v0 = vs[j];
            const float v1 = vs[j + 1];
            if (u1 - u0 <= 1e-6f || v1 - v0 <= 1e-6f)
                continue;
            TileCell cell;
            cell.local.x = rect.x + (u0 - uv.x) / uv.width * rect.width;
            cell.local.width = (u1 - u0) / uv.width * rect.width;
            cell.local.y = rect.y + (v0 - uv.y) / uv.height * rect.height;
            cell.local.height = (v1 - v0) / uv.height * rect.height;
            // The copy of the texture this cell lies in starts at the whole number below the
            // cell's middle.
            const float baseU = std::floor((u0 + u1) * 0.5f);
            const float baseV = std::floor((v0 + v1) * 0.5f);
            cell.uv = {u0 - baseU, v0 - baseV, u1 - u0, v1 - v0};
            outCells.push_back(cell);
        }
    }
    return true;
}

Vec2 UvAt(const Rect& rect, const Rect& uv, Vec2 p)
{
    const float nx = rect.width != 0.0f ? (p.x - rect.x) / rect.width : 0.0f;
    const float ny = rect.height != 0.0f ? (p.y - rect.y) / rect.height : 0.0f;
    return {uv.x + nx * uv.width, uv.y + ny * uv.height};
}

} // namespace mirvella::ui::render
