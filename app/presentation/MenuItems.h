#pragma once
// Menu items: the record that describes one entry of a menu panel or of a message, the node an
// entry's widget lives in, and the stacking of a panel's entries in its scrolled item area (in
// one or two columns, in a top, a middle and a bottom group).

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/presentation/Scene.h"
#include "platform/ui/Geometry.h"

namespace mirvella {

// A selector's handler: act 0 reads the value, 1 the caption was touched, 2 the left arrow, 3 the
// right arrow. Returns the value after the change.
using ActionFun = std::function<int(int)>;

struct menuItem {
    int type = 0;     // 0 text button, 1 text, 2 selector, 3 image button, 4 edit field
    int col = 0;      // 0 a row of its own, 1 first cell of a pair, 3 second cell (2: see messages)
    int align = 0;    // menus: 1 centred, else left; messages: 2 against the right edge
    int style = 0;    // button style index, set by the create routine
    int width = 0;    // 0 natural, 1 full item width, 2 limited (buttons and edit fields)
    int pos = 0;      // vertical group: 0 top, 1 middle, 2 bottom
    ui::Vec2 padding; // units; x the gap between the cells of a pair, y the gap before the entry
    std::vector<int> items;         // selector: values, or caption text numbers
    std::vector<std::string> names; // selector: captions of items[k]; empty: interface texts
    ActionFun fun;                  // selector: the handler
};

namespace presentation {

// Instantiates `kind` under `list` as "Item_" + id, hanging from the list's top-left corner with
// its pivot at its own bottom-left corner.
ui::Node& ItemNode(Template kind, ui::Node& list, int id);

// The width an item of width code `code` asks for in an item frame `frameWidth` wide: the full
// width for 1, the smaller of 0.8 of it and 11 units for 2 (buttons and edit fields only), else 0
// (natural width).
float ItemWidth(const menuItem& item, float frameWidth, float unit);

// The width a selector may take in an item frame `frameWidth` wide: all of it on a row of its
// own; in landscape a cell of a pair has half of it less half the gap between the cells.
float SelectorRoom(const menuItem& item, float frameWidth, float unit, bool landscape);

// The font size a selector's captions are drawn at so that the widest fits `room` pixels.
struct CaptionFit {
    int fontSize = 0;   // pixels
    bool wraps = false; // even at the floor the widest is wider than the room: break its lines
};
// `widestAt(size)` measures the widest caption at a font size in pixels. Returns the largest size
// from `size` down to `floor` at which the widest fits; the floor, wrapping, when none does.
CaptionFit FitCaptions(const std::function<float(int)>& widestAt, int size, int floor, float room);

// The item frame and panel an item area is stacked in, in pixels.
struct StackFrame {
    float left = 0.0f;         // items' left inset
    float bottomSpace = 0.0f;  // space added below the last item
    float width = 0.0f;        // item width
    float areaHeight = 0.0f;   // visible height of the item area
    float screenHeight = 0.0f; // H
    float unit = 0.0f;         // baseUnit
    bool landscape = false;    // pairs share a row only in landscape
};

struct StackedItems {
    // Per item: its bottom-left corner from the content's top-left corner (y down is negative)
    // and whether it is placed at all (types outside 0–4 are not).
    std::vector<ui::Vec2> positions;
    std::vector<bool> placed;
    float contentHeight = 0.0f;
};

// Stacks items of the given sizes (pixels, parallel to `items`) top down in their groups: group 0
// from the top, group 1 centred on the screen's middle (or in the room below group 0), group 2
// against the bottom of the visible area unless the groups above push it further down.
StackedItems StackItems(
    std::span<const menuItem> items, std::span<const ui::Vec2> sizes, const StackFrame& frame);

} // namespace presentation
} // namespace mirvella
