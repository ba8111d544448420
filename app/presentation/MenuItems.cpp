#include "app/presentation/MenuItems.h"

#include <algorithm>
#include <array>

namespace mirvella::presentation {

namespace {

int GroupOf(const StackItem& item)
{
    return item.pos >= 0 && item.pos <= 2 ? item.pos : 0;
}

// The item's left offset inside the frame for column r.
float ColumnX(const StackItem& item, int r, float frameWidth)
{
    if (item.align != 1)
        return 0.0f;
    switch (r) {
    case 0:
        return frameWidth / 2 - item.width / 2;
    case 1:
        return frameWidth / 2 - item.width - item.padding.x / 2;
    case 2:
        return frameWidth / 2 + item.padding.x / 2;
    default:
        return 0.0f;
    }
}

struct Groups {
    std::array<float, 3> h{0, 0, 0};    // running heights
    std::array<float, 3> g{-1, -1, -1}; // first gaps
};

// Stacks the items in their groups, each from the content's top.
void StackGroups(std::span<const StackItem> items, const Area& frame, bool landscape,
    Groups& groups, StackLayout& out)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const StackItem& item = items[i];
        if (!item.placed)
            continue;
        const int p = GroupOf(item);
        const float gy = item.padding.y;
        float& h = groups.h[static_cast<size_t>(p)];
        if (groups.g[static_cast<size_t>(p)] < 0)
            groups.g[static_cast<size_t>(p)] = gy;
        int r = landscape ? item.col : 0;
        if (r == 3) {
            r = 2; // beside the item before it, in the right column
        } else {
            if (h != 0)
                h += gy;
            if (!landscape && i > 0 && item.col == 1 && items[i - 1].col == 3)
                h += 2 * gy; // a new pair after a stacked pair keeps apart from it
            h += item.height;
        }
        out.positions[i] = {frame.x + ColumnX(item, r, frame.z), -h};
    }
}

} // namespace

StackLayout StackItems(std::span<const StackItem> items, const Area& frame, float areaHeight,
    float screenHeight, bool landscape)
{
    StackLayout out;
    out.positions.assign(items.size(), {0, 0});
    if (items.empty())
        return out;
    Groups groups;
    StackGroups(items, frame, landscape, groups, out);
    const auto& h = groups.h;
    if (h[1] <= 0 && h[2] <= 0) {
        out.contentHeight = h[0] + frame.y;
        return out;
    }
    const float g1 = std::max(groups.g[1], 0.0f);
    const float g2 = std::max(groups.g[2], 0.0f);
    const float L = areaHeight;
    const float H = screenHeight;
    std::array<float, 3> o{0, 0, 0};
    if (h[1] > 0) {
        o[1] = L - H / 2 - h[1] / 2; // the middle group centred on the screen's middle
        if (h[0] > 0)
            o[1] += (h[0] + H - L) / 2; // or in the space under the top group
        if (h[2] > 0)
            o[1] += -(h[2] + frame.y) / 2; // making room for the bottom group
        o[1] = std::max(o[1], h[0] + g1);
    }
    if (h[2] > 0) {
        o[2] = L - (h[2] + frame.y); // the bottom group at the end of the visible area
        o[2] = std::max(o[2], (h[1] > 0 ? h[1] + o[1] : h[0]) + g2);
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].placed)
            out.positions[i].y -= o[static_cast<size_t>(GroupOf(items[i]))];
    out.contentHeight = h[2] > 0 ? h[2] + o[2] + frame.y : h[1] + o[1] + frame.y;
    return out;
}

int SelectorPosition(std::span<const int> items, bool hasNames, int val)
{
    const int n = static_cast<int>(items.size());
    if (n == 0)
        return 0;
    if (!hasNames)
        return std::clamp(val, 0, n - 1);
    const auto found = std::find(items.begin(), items.end(), val);
    return found == items.end() ? 0 : static_cast<int>(found - items.begin());
}

SelectorEnds SelectorEndsAt(int p, int n)
{
    return {p == 0, p + 1 == n};
}

} // namespace mirvella::presentation
