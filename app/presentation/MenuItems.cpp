// Menu items: the entries' widgets made from their templates, and the stacking of a panel's
// entries in its item area.
#include "app/presentation/MenuItems.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/controller/Log.h"
#include "app/controller/Main.h"
#include "app/presentation/Areas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace presentation {

ui::Node& ItemNode(Template kind, ui::Node& list, int id)
{
    ui::Node& node = Instantiate(kind, list);
    node.SetName("Item_" + std::to_string(id));
    node.SetAnchors({0, 1}, {0, 1});
    node.SetPivot({0, 0});
    return node;
}

float ItemWidth(const menuItem& item, float frameWidth, float unit)
{
    if (item.width == 1)
        return frameWidth;
    const bool limits = item.type == 0 || item.type == 4; // only buttons and edit fields
    if (item.width == 2 && limits)
        return std::min(0.8f * frameWidth, 11.0f * unit);
    return 0.0f;
}

float SelectorRoom(const menuItem& item, float frameWidth, float unit, bool landscape)
{
    const bool paired = landscape && (item.col == 1 || item.col == 3);
    return paired ? frameWidth / 2 - item.padding.x * unit / 2 : frameWidth;
}

CaptionFit FitCaptions(const std::function<float(int)>& widestAt, int size, int floor, float room)
{
    floor = std::min(floor, size);
    const float full = widestAt(size);
    if (full <= room)
        return {size, false};
    // Text widths grow about in step with the size: start near the answer, then settle on it.
    int s = full > 0 ? static_cast<int>(static_cast<float>(size) * room / full) : size;
    s = std::clamp(s, floor, size - 1);
    while (s > floor && widestAt(s) > room)
        --s;
    while (s + 1 < size && widestAt(s + 1) <= room)
        ++s;
    return {s, widestAt(s) > room};
}

namespace {

constexpr int kGroups = 3;

bool IsPlaceable(const menuItem& item)
{
    return item.type >= 0 && item.type <= 4;
}

// The horizontal offset of an item in its column r (0 alone, 1 left of the centre, 2 right of it).
float ColumnOffset(const menuItem& item, int r, float itemWidth, const StackFrame& f)
{
    if (item.align != 1)
        return 0.0f;
    const float gx = item.padding.x * f.unit;
    switch (r) {
    case 0:
        return f.width / 2 - itemWidth / 2;
    case 1:
        return f.width / 2 - itemWidth - gx / 2;
    case 2:
        return f.width / 2 + gx / 2;
    default:
        return 0.0f;
    }
}

struct GroupHeights {
    std::array<float, kGroups> h{0, 0, 0};
    std::array<float, kGroups> firstGap{-1, -1, -1};
};

// Moves groups 1 and 2 down from the top of the content and returns the content's height.
float PlaceMiddleAndBottom(
    const GroupHeights& g, std::span<const int> groupOf, const StackFrame& f, StackedItems& out)
{
    const auto& h = g.h;
    if (h[1] <= 0 && h[2] <= 0)
        return h[0] + f.bottomSpace;
    const float gap1 = std::max(g.firstGap[1], 0.0f);
    const float gap2 = std::max(g.firstGap[2], 0.0f);
    const float L = f.areaHeight;
    const float H = f.screenHeight;
    std::array<float, kGroups> offset{0, 0, 0};
    if (h[1] > 0) {
        float o = L - H / 2 - h[1] / 2; // centred on the screen's middle
        if (h[0] > 0)
            o += (h[0] + H - L) / 2; // in the room below the top group instead
        if (h[2] > 0)
            o -= (h[2] + f.bottomSpace) / 2; // leaving room for the bottom group
        offset[1] = std::max(o, h[0] + gap1);
    }
    if (h[2] > 0) {
        const float above = h[1] > 0 ? h[1] + offset[1] : h[0];
        offset[2] = std::max(L - (h[2] + f.bottomSpace), above + gap2);
    }
    for (size_t i = 0; i < out.positions.size(); ++i)
        if (out.placed[i])
            out.positions[i].y -= offset[static_cast<size_t>(groupOf[i])];
    return h[2] > 0 ? h[2] + offset[2] + f.bottomSpace : h[1] + offset[1] + f.bottomSpace;
}

} // namespace

StackedItems StackItems(
    std::span<const menuItem> items, std::span<const ui::Vec2> sizes, const StackFrame& f)
{
    StackedItems out;
    const size_t n = std::min(items.size(), sizes.size());
    out.positions.assign(n, {});
    out.placed.assign(n, false);
    std::vector<int> groupOf(n, 0);
    GroupHeights g;
    for (size_t i = 0; i < n; ++i) {
        const menuItem& item = items[i];
        if (!IsPlaceable(item))
            continue; // takes no space
        const size_t p = static_cast<size_t>(std::clamp(item.pos, 0, kGroups - 1));
        const float gy = item.padding.y * f.unit;
        if (g.firstGap[p] < 0)
            g.firstGap[p] = gy;
        int r = f.landscape ? item.col : 0;
        if (r == 3) {
            r = 2; // the right cell of the row before
        } else {
            if (g.h[p] != 0)
                g.h[p] += gy;
            if (!f.landscape && i > 0 && item.col == 1 && items[i - 1].col == 3)
                g.h[p] += 2 * gy; // stacked pairs stand apart
            g.h[p] += sizes[i].y;
        }
        out.positions[i] = {f.left + ColumnOffset(item, r, sizes[i].x, f), -g.h[p]};
        out.placed[i] = true;
        groupOf[i] = static_cast<int>(p);
    }
    out.contentHeight = PlaceMiddleAndBottom(g, groupOf, f, out);
    return out;
}

} // namespace presentation

ui::Node& Main::ItemButtonCreate(ui::Node& list, std::string_view text, int style, int id,
    std::function<void()> fun, int width, int pos)
{
    ui::Node& node = presentation::ItemNode(presentation::Template::Button, list, id);
    ItemRecordSet(id, style, width, pos);
    UIButtonCreate(node, text, style, std::move(fun));
    return node;
}

ui::Node& Main::ItemTextCreate(
    ui::Node& list, std::string_view text, int style, int id, int width, int pos)
{
    ui::Node& node = presentation::ItemNode(presentation::Template::Text, list, id);
    ItemRecordSet(id, style, width, pos);
    UITextCreate(node, text, style);
    return node;
}

ui::Node& Main::ItemImageCreate(ui::Node& list, const presentation::Sprite& sprite, int style,
    int id, std::function<void()> fun, int width, int pos)
{
    ui::Node& node = presentation::ItemNode(presentation::Template::ImageButton, list, id);
    ItemRecordSet(id, style, width, pos);
    ui::Image& image = presentation::Child(node, "Image").AddImage();
    image.glyph = sprite.glyph;
    image.texture = sprite.texture;
    // Tinted with the style's text colour; the picture set above stays.
    UIButtonImageCreate(node, ButtonStyleAt(style).fontColor, std::move(fun));
    return node;
}

ui::Node& Main::ItemEditCreate(ui::Node& list, std::string_view text, int style, int id,
    std::string_view bgtext, int max, int type, int width, int pos)
{
    ui::Node& node = presentation::ItemNode(presentation::Template::Edit, list, id);
    node.SetPivot({0, 0});
    ItemRecordSet(id, style, width, pos);
    UIEditCreate(node, text, style, bgtext, max, type);
    return node;
}

ui::Node& Main::ItemSelectCreate(ui::Node& list, int style, int, int id, int width, int pos)
{
    // Hangs like every item, so that the item area's stacking places it; the arrows take their
    // look from the skin when the selector is updated.
    ui::Node& node = presentation::ItemNode(presentation::Template::Selector, list, id);
    ItemRecordSet(id, style, width, pos);
    UIButtonCreate(
        presentation::Child(node, "Title"), "", style, [this, id] { ItemSelectAction(id, 1); });
    const ui::Color black{0, 0, 0, 1};
    UIButtonImageCreate(
        presentation::Child(node, "Left"), black, [this, id] { ItemSelectAction(id, 2); });
    UIButtonImageCreate(
        presentation::Child(node, "Right"), black, [this, id] { ItemSelectAction(id, 3); });
    return node;
}

ui::Node* Main::ItemSelectAction(int id, int act)
{
    if (id < 0 || static_cast<size_t>(id) >= menuItems.size())
        return nullptr;
    const menuItem& item = menuItems[static_cast<size_t>(id)];
    const int value = item.fun ? item.fun(act) : 0;
    const screenSkin& skin = Skin();
    return ItemSelectUpdate(id, value, skin.menuSelectTitleStyle, skin.menuSelectArrowStyle);
}

namespace {

const std::string& SelectorCaption(const Main& main, const menuItem& item, size_t i)
{
    return item.names.empty() ? main.InterfaceText(item.items[i]) : item.names[i];
}

// The position of `val` in the selector's list: the value itself without names (clamped to the
// list), else the first entry holding it, or 0.
size_t SelectorPosition(const menuItem& item, int val)
{
    const size_t n = item.items.size();
    if (n == 0)
        return 0;
    if (item.names.empty())
        return static_cast<size_t>(std::clamp(val, 0, static_cast<int>(n) - 1));
    const auto it = std::find(item.items.begin(), item.items.end(), val);
    return it == item.items.end() ? 0 : static_cast<size_t>(it - item.items.begin());
}

} // namespace

namespace {

// The smallest a selector's caption shrinks to before its lines break, as a share of its style's
// size: below about three quarters the captions stop matching the labels beside them.
constexpr float kCaptionFloor = 0.75f;

// Sizes the selector's caption button for captions drawn at `fontSize`: its text `textWidth`
// wide (the widest caption, or the room when they wrap) and as tall as the tallest caption there.
ui::Vec2 SizeSelectorTitle(
    Main& main, ui::Node& title, const menuItem& item, int fontSize, float textWidth, int style)
{
    const buttonStyle t = main.ButtonStyleAt(style);
    const float u = main.baseUnit;
    main.UIButtonUpdate(title, style, textWidth + t.padding.x * u);
    ui::Node& textNode = presentation::Child(title, "Text");
    ui::Text& caption = textNode.AddText();
    caption.fontSize = fontSize;
    const std::string shown = caption.text;
    textNode.SetSize({textWidth, textNode.Size().y});
    float tallest = 0.0f;
    for (size_t i = 0; i < item.items.size(); ++i) {
        caption.text = SelectorCaption(main, item, i);
        tallest = std::max(tallest, caption.PreferredHeight());
    }
    caption.text = shown;
    textNode.SetSize({textWidth, tallest});
    title.SetSize({textWidth + t.padding.x * u, tallest + t.padding.y * u});
    return title.Size();
}

} // namespace

ui::Node* Main::ItemSelectUpdate(int id, int val, int style, int styleArrow)
{
    if (!interfaceMenuObj || id < 0 || static_cast<size_t>(id) >= menuItems.size())
        return nullptr;
    ui::Node* node = interfaceMenuObj->Find("Menu_" + std::to_string(stateMenu)
        + "/Area/ItemsArea/Viewport/Content/Item_" + std::to_string(id));
    if (!node)
        return nullptr;
    const menuItem& item = menuItems[static_cast<size_t>(id)];
    const buttonStyle t = ButtonStyleAt(style);
    const buttonStyle arrow = ButtonStyleAt(styleArrow);
    const float u = baseUnit;

    const float c = Skin().menuSelectArrowSize * u;
    const std::array<float, 4> arrowSize{c + arrow.padding.x * u, c + arrow.padding.y * u, c, c};
    ui::Node& left = UIButtonImageUpdate(presentation::Child(*node, "Left"), arrowSize);
    ui::Node& right = UIButtonImageUpdate(presentation::Child(*node, "Right"), arrowSize);
    const float arrowWidth = right.Size().x;

    ui::Node& title = presentation::Child(*node, "Title");
    ui::Text& caption = presentation::Child(title, "Text").AddText();
    // One size and width for every caption: the selector does not jump as its value changes.
    const auto widestAt = [&](int px) {
        caption.fontSize = px;
        float widest = 0.0f;
        for (size_t i = 0; i < item.items.size(); ++i) {
            caption.text = SelectorCaption(*this, item, i);
            widest = std::max(widest, caption.PreferredWidth());
        }
        return widest;
    };
    const bool landscape = presentation::IsLandscape(screenSize.x, screenSize.y);
    const float frameWidth = screenAreasMenu.size() > 6 ? screenAreasMenu[6].z : 0.0f;
    const float room = presentation::SelectorRoom(item, frameWidth, u, landscape) - 2 * arrowWidth
        - t.padding.x * u;
    const int full = static_cast<int>(u * t.fontSize);
    const presentation::CaptionFit fit = frameWidth > 0
        ? presentation::FitCaptions(widestAt, full, static_cast<int>(full * kCaptionFloor), room)
        : presentation::CaptionFit{full, false};
    float textWidth = widestAt(fit.fontSize);
    if (fit.wraps) { // as wide as the widest of the broken lines, so the arrows stay close
        textWidth = 0.0f;
        for (size_t i = 0; i < item.items.size(); ++i)
            textWidth = std::max(textWidth,
                ui::SharedFonts()
                    .Measure(SelectorCaption(*this, item, i), caption.Style(), fit.fontSize, room)
                    .x);
        textWidth = std::min(textWidth, room);
    }
    caption.wrap = true;
    const size_t p = SelectorPosition(item, val);
    caption.text = item.items.empty() ? std::string() : SelectorCaption(*this, item, p);
    const ui::Vec2 titleSize
        = SizeSelectorTitle(*this, title, item, fit.fontSize, textWidth, style);

    const bool atFirst = p == 0;
    const bool atLast = p + 1 >= item.items.size();
    presentation::Child(left, "Image").AddImage().color
        = atFirst ? arrow.fontColorFail : arrow.fontColor;
    presentation::Child(right, "Image").AddImage().color
        = atLast ? arrow.fontColorFail : arrow.fontColor;

    node->SetSize({titleSize.x + 2 * arrowWidth, titleSize.y});
    title.SetAnchoredPosition({0, 0});
    left.SetAnchoredPosition({-(titleSize.x + arrowWidth) / 2, 0});
    right.SetAnchoredPosition({(titleSize.x + arrowWidth) / 2, 0});
    return node;
}

void Main::ItemRecordSet(int id, int style, int width, int pos)
{
    if (id < 0 || static_cast<size_t>(id) >= menuItems.size()) {
        Log("menu: item " + std::to_string(id) + " has no record");
        return;
    }
    menuItem& item = menuItems[static_cast<size_t>(id)];
    item.style = style;
    item.width = width;
    item.pos = pos;
}

namespace {

// Sizes an item's widget for the frame and returns its size.
ui::Vec2 SizeItem(Main& main, ui::Node& node, const menuItem& item, float frameWidth)
{
    const float u = main.baseUnit;
    const float w = presentation::ItemWidth(item, frameWidth, u);
    switch (item.type) {
    case 0: {
        // A button as wide as its text wraps inside the frame when the text is wider than it.
        const ui::Vec2 size = main.UIButtonUpdate(node, item.style, w).Size();
        if (w == 0.0f && size.x > frameWidth)
            return main.UIButtonUpdate(node, item.style, frameWidth).Size();
        return size;
    }
    case 1:
        return main.UITextUpdate(node, item.style, item.width == 1 ? frameWidth : 0.0f).Size();
    case 3: {
        const buttonStyle s = main.ButtonStyleAt(item.style);
        ui::Vec2 image{s.size.x * u, s.size.y * u};
        if (item.width == 1 && image.x > 0)
            image = {frameWidth, image.y * frameWidth / image.x};
        return main
            .UIButtonImageUpdate(
                node, {image.x + s.padding.x * u, image.y + s.padding.y * u, image.x, image.y})
            .Size();
    }
    case 4:
        return main.UIEditUpdate(node, item.style, w).Size();
    default:
        return node.Size();
    }
}

} // namespace

void Main::ItemsAreaUpdate()
{
    if (menuItems.empty() || !interfaceMenuObj || screenAreasMenu.size() < 7)
        return;
    ui::Node* panel = interfaceMenuObj->FindChild("Menu_" + std::to_string(stateMenu));
    ui::Node* content = panel ? panel->Find("Area/ItemsArea/Viewport/Content") : nullptr;
    if (!content)
        return;
    const presentation::Area& frame = screenAreasMenu[6];
    presentation::StackFrame f;
    f.left = frame.x;
    f.bottomSpace = frame.y;
    // The items' frame is laid out for a full-width panel; a narrower panel (the main menu's)
    // keeps the same margins inside its own width.
    f.width = std::min(frame.z, MenuPanelArea(stateMenu).z - 2 * frame.x);
    f.areaHeight = screenAreasMenu[4].w;
    f.screenHeight = screenAreasMenu[0].w;
    f.unit = baseUnit;
    f.landscape = presentation::IsLandscape(screenSize.x, screenSize.y);

    std::vector<ui::Node*> nodes(menuItems.size(), nullptr);
    std::vector<ui::Vec2> sizes(menuItems.size());
    for (size_t i = 0; i < menuItems.size(); ++i) {
        const menuItem& item = menuItems[i];
        nodes[i] = content->FindChild("Item_" + std::to_string(i));
        if (!nodes[i])
            continue;
        if (item.type == 2) { // a selector reads its value and sizes itself
            const ui::Node* selector = ItemSelectAction(static_cast<int>(i), 0);
            sizes[i] = selector ? selector->Size() : ui::Vec2{};
        } else if (item.type >= 0 && item.type <= 4) {
            sizes[i] = SizeItem(*this, *nodes[i], item, f.width);
        }
    }
    const presentation::StackedItems stacked = presentation::StackItems(menuItems, sizes, f);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] && stacked.placed[i])
            nodes[i]->SetAnchoredPosition(stacked.positions[i]);
    content->SetSizeDelta({0, stacked.contentHeight});
}

} // namespace mirvella
