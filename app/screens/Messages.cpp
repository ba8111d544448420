// Messages: a box in the middle of a dimmed screen with a text and one or two buttons, on its own
// root above every screen and menu. Opening one pauses sound unless a menu has done so already;
// closing resumes it unless a menu is still open.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/controller/Main.h"
#include "app/presentation/MenuItems.h"
#include "app/presentation/Scene.h"
#include "platform/text/Fields.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace {

// The root's fixed nodes, made on first use: the backdrop "Bg", which takes every touch that
// misses the box, and the box "Area/Items".
ui::Node& MessageBox(ui::Node& root)
{
    if (!root.FindChild("Bg")) {
        ui::Node& bg = root.AddChild("Bg");
        bg.SetPivot({0, 0});
        bg.AddImage();
        bg.SetBlocksTouches(true);
    }
    ui::Node* area = root.FindChild("Area");
    if (!area) {
        area = &root.AddChild("Area");
        area->SetAnchors({0, 0}, {1, 1});
        area->SetSizeDelta({0, 0});
    }
    ui::Node* box = area->FindChild("Items");
    if (!box) {
        box = &area->AddChild("Items");
        box->SetPivot({0, 0});
        box->AddImage();
    }
    return *box;
}

menuItem MessageRecord(int type, int col, int style, ui::Vec2 margin)
{
    menuItem item;
    item.type = type;
    item.col = col;
    item.style = style;
    item.width = 1;
    item.padding = margin;
    return item;
}

// The items of one row: their nodes and the row's height without the gap above it.
struct MessageRow {
    std::vector<ui::Node*> buttons;
    float height = 0.0f;
};

// Buttons that share a row take the row's height, so a label that wraps in one of them does not
// leave the other shorter.
void EvenRow(MessageRow& row)
{
    if (row.buttons.size() > 1)
        for (ui::Node* b : row.buttons)
            b->SetSize({b->Size().x, row.height});
    row = {};
}

// A word wider than the width the text wraps at would be broken inside: the font shrinks until
// the widest word fits.
void FitWidestWord(ui::Text& t, float width)
{
    if (width <= 0.0f || t.text.empty())
        return;
    const auto widest = [&t] {
        float w = 0.0f;
        for (const std::string_view word : text::SplitAt(t.text, ' '))
            w = std::max(w, ui::SharedFonts().Measure(word, t.Style(), t.fontSize, 0).x);
        return w;
    };
    float w = widest();
    if (w <= width)
        return;
    // A first guess in proportion, then down a pixel at a time: glyphs do not scale exactly.
    t.fontSize = std::max(1, static_cast<int>(static_cast<float>(t.fontSize) * width / w));
    while (t.fontSize > 1 && widest() > width)
        --t.fontSize;
}

// The button style of messages adds no room beside the label, so a label as wide as its button
// would touch its edges: it keeps half a unit on either side, wrapping inside that in a button of
// a given width, and widening a button of natural width by a unit.
void KeepLabelOffTheEdges(ui::Node& button, float width, float unit, float padY)
{
    ui::Node& label = presentation::Child(button, "Text");
    ui::Text& t = label.AddText();
    const float inner = width > 0.0f ? std::max(width - unit, 0.0f) : t.PreferredWidth();
    const float outer = width > 0.0f ? width : inner + unit;
    FitWidestWord(t, inner);
    label.SetSize({inner, label.Size().y});
    label.SetSize({inner, t.PreferredHeight()});
    button.SetSize({outer, padY + label.Size().y});
}

} // namespace

void Main::Message(const std::string& text, const std::string& button, MessageAction fun,
    const std::string& button2, MessageAction fun2)
{
    if (text.empty()) {
        MessageClose();
        return;
    }
    const screenSkin& skin = Skin();
    const bool two = !button.empty() && !button2.empty();
    messageItems.clear();
    std::vector<std::string> texts{text};
    std::vector<MessageAction> actions(1);
    messageItems.push_back(MessageRecord(1, 0, skin.messageTextStyle, skin.messageMargin));
    if (!button.empty()) {
        messageItems.push_back(
            MessageRecord(0, two ? 1 : 0, skin.messageButtonStyle, skin.messageMargin));
        texts.push_back(button);
        actions.push_back(std::move(fun));
    }
    if (two) {
        messageItems.push_back(MessageRecord(0, 3, skin.messageButtonStyle, skin.messageMargin));
        texts.push_back(button2);
        actions.push_back(std::move(fun2));
    }
    MessageExt(std::move(texts), std::move(actions));
}

void Main::MessageOff()
{
    Message("");
}

void Main::MessageClose()
{
    stateMessage = 0;
    AudioMessageClosed();
    InterfaceSwitch();
}

void Main::MessageExt(std::vector<std::string> texts, std::vector<MessageAction> actions)
{
    texts.resize(messageItems.size());
    actions.resize(messageItems.size());
    messageTexts = std::move(texts);
    messageActions = std::move(actions);
    stateMessage = 1;
    AudioMessageOpened();
    ScreenInit();
    InterfaceSwitch();
    MessageCreate(messageTexts, messageActions);
    ScreenUpdate(false);
}

void Main::MessageCreate(
    const std::vector<std::string>& texts, const std::vector<MessageAction>& actions)
{
    if (!interfaceMessageObj)
        return;
    const screenSkin& skin = Skin();
    ui::Node& box = MessageBox(*interfaceMessageObj);
    presentation::Child(*interfaceMessageObj, "Bg").AddImage().color = skin.messageColorMask;
    box.AddImage().color = skin.messageColorBg;
    std::vector<ui::Node*> old;
    for (const auto& child : box.Children())
        if (!child->IsDestroyedSelf())
            old.push_back(child.get());
    for (ui::Node* child : old)
        ObjectRemove(*child);
    const size_t n = std::min({messageItems.size(), texts.size(), actions.size()});
    for (size_t i = 0; i < n; ++i) {
        const menuItem& item = messageItems[i];
        const int id = static_cast<int>(i);
        if (item.type == 1) {
            ui::Node& node = presentation::ItemNode(presentation::Template::Text, box, id);
            node.SetPivot({0, 1});
            UITextCreate(node, texts[i], item.style);
        } else if (item.type == 0) {
            ui::Node& node = presentation::ItemNode(presentation::Template::Button, box, id);
            node.SetPivot({0, 1});
            UIButtonCreate(node, texts[i], item.style, actions[i]);
        }
    }
}

namespace {

constexpr float kMinTextScale
    = 0.4f; // the smallest a message's text shrinks to, of its style's size

// Sizes a message's item for its width: a text with its font scaled by textScale, a button with
// its label off the edges.
void SizeMessageItem(Main& m, ui::Node& node, const menuItem& item, float width, float textScale)
{
    const float u = m.baseUnit;
    const float py = m.ButtonStyleAt(item.style).padding.y * u;
    if (item.type != 1) {
        KeepLabelOffTheEdges(m.UIButtonUpdate(node, item.style, width), width, u, py);
        return;
    }
    m.UITextUpdate(node, item.style, width);
    ui::Text& t = node.AddText();
    const int styled = t.fontSize;
    if (textScale < 1.0f)
        t.fontSize = std::max(1, static_cast<int>(static_cast<float>(t.fontSize) * textScale));
    FitWidestWord(t, node.Size().x);
    if (t.fontSize != styled)
        node.SetSize({node.Size().x, py + t.PreferredHeight()});
}

// The left edge of an item of width `width`: a right half starts past the middle, a
// right-aligned item ends at the frame's right edge.
float MessageItemLeft(const presentation::Area& frame, const menuItem& item, float gx, float width)
{
    float l = frame.x;
    if (item.col == 2 || item.col == 3)
        l = frame.x + frame.z / 2 + gx;
    if (item.align == 2)
        l = frame.x + frame.z - width;
    return l;
}

// Sizes and pins the items row by row from the box's top-left corner and returns the box's
// height: the first row at the top inset, every later row its gap below the row before.
float LayOutMessageItems(Main& m, ui::Node& box, float textScale)
{
    const presentation::Area& frame = m.screenAreasMessage[2];
    const float u = m.baseUnit;
    const float a = frame.z;
    float c = frame.y; // top of the current row
    float e = 0.0f;    // height of the current row
    int rows = 0;
    MessageRow row;
    for (size_t i = 0; i < m.messageItems.size(); ++i) {
        const menuItem& item = m.messageItems[i];
        ui::Node* node = box.FindChild("Item_" + std::to_string(i));
        if (!node || (item.type != 0 && item.type != 1))
            continue;
        const float gx = item.padding.x * u;
        const float gy = item.padding.y * u;
        const bool half = item.col >= 1 && item.col <= 3;
        SizeMessageItem(
            m, *node, item, half ? a / 2 - gx : (item.width == 1 ? a : 0.0f), textScale);
        const float l = MessageItemLeft(frame, item, gx, node->Size().x);
        if (item.col != 3 || rows == 0) { // a new row
            EvenRow(row);
            c += e;
            ++rows;
        }
        const bool firstRow = rows == 1;
        node->SetAnchors({0, 1}, {0, 1});
        node->SetPivot({0, 1});
        node->SetAnchoredPosition({l, -(firstRow ? c : c + gy)});
        const float itemHeight = node->Size().y + (firstRow ? 0.0f : gy);
        e = item.col == 3 ? std::max(e, itemHeight) : itemHeight;
        if (item.type == 0)
            row.buttons.push_back(node);
        row.height = std::max(row.height, node->Size().y);
    }
    EvenRow(row);
    return c + e + frame.y; // the same inset below as above
}

} // namespace

void Main::MessageUpdate(bool)
{
    if (!interfaceMessageObj || stateMessage == 0 || screenAreasMessage.size() < 3)
        return;
    const presentation::Area& screen = screenAreasMessage[0];
    presentation::Area& boxArea = screenAreasMessage[1];
    ui::Node& box = MessageBox(*interfaceMessageObj);
    ui::Node& bg = presentation::Child(*interfaceMessageObj, "Bg");
    bg.SetSize({screen.z, screen.w});
    bg.SetLocalPosition({screen.x, screen.y, 0});

    // A text too long for the screen (an advert, a long language in landscape) shrinks until the
    // box fits, so that its buttons stay on the screen and the message can be closed.
    const float room = screen.w - 2 * baseUnit;
    float scale = 1.0f;
    float height = LayOutMessageItems(*this, box, scale);
    while (height > room && scale > kMinTextScale) {
        scale = std::max(scale * 0.9f, kMinTextScale);
        height = LayOutMessageItems(*this, box, scale);
    }
    boxArea.w = height;
    box.SetSize({boxArea.z, height});
    box.SetLocalPosition({boxArea.x, screen.y + (screen.w - height) / 2, 0});
}

} // namespace mirvella
