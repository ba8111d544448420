#pragma once
// The pure layout of a menu's items: the vertical stacking in three groups (top, middle,
// bottom), the two columns of landscape, and the selector's shown position and dimmed arrows. The
// menu routines size each item first and then place it where this says.

#include <span>
#include <vector>

#include "app/presentation/Areas.h"
#include "platform/ui/Geometry.h"

namespace mirvella::presentation {

// One item as the stacking sees it, once sized.
struct StackItem {
    bool placed = true;  // false: a type the menus do not know; it takes no space
    float width = 0.0f;  // pixels
    float height = 0.0f; // pixels
    int col = 0;         // column code: 1 left, 3 right of the previous item (landscape)
    int align = 0;       // 1 centred (and in columns), else at the left inset
    int pos = 0;         // group 0 top, 1 middle, 2 bottom (others count as 0)
    ui::Vec2 padding;    // pixels: x the gap between columns, y the gap above the item
};

struct StackLayout {
    // The place of item i: its bottom-left corner from the content's top-left, y downward as a
    // negative number. Unplaced items keep (0, 0).
    std::vector<ui::Vec2> positions;
    float contentHeight = 0.0f;
};

// frame: the item frame (x left inset, y bottom space, z item width); areaHeight: the visible
// height of the items area; screenHeight: the screen's height.
StackLayout StackItems(std::span<const StackItem> items, const Area& frame, float areaHeight,
    float screenHeight, bool landscape);

// The position a selector shows for value val: with captions (hasNames) the first entry of items
// equal to val, else 0; without, val itself as a position, kept within the list.
int SelectorPosition(std::span<const int> items, bool hasNames, int val);

// Which arrows show the end-of-range colour at position p of a list of n values.
struct SelectorEnds {
    bool left = false;
    bool right = false;
};
SelectorEnds SelectorEndsAt(int p, int n);

} // namespace mirvella::presentation
