// The generic widgets: create routines set text, colours, font style and touch handler once;
// update routines size a widget from its style and the layout unit and return it for the caller
// to place.
#include "app/presentation/Widgets.h"

#include <cmath>
#include <utility>

#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "platform/text/Fields.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

namespace mirvella {

namespace presentation {

// Returns the character to accept it, or 0 to reject it. The patterns are matched against its
// UTF-8 form, and a character that has none is rejected.
char32_t UIEditValidate(char32_t c, int type)
{
    const std::string ch = ui::EncodeUtf8(c);
    if (ch.empty())
        return 0;
    switch (type) {
    case kEditName:
        // The class \w includes the underscore, so names have to exclude it separately.
        return text::RegexMatchWhole("[\\w ]", ch) && ch != "_" ? c : 0;
    case kEditLogin:
        return text::RegexMatchWhole("[\\w\\-\\.@]", ch) ? c : 0;
    default:
        return c;
    }
}

// Picks a plural form from text laid out as one|many|few: 1 takes the first, 5 and 12 the second,
// 3 and 22 the third. A single form serves every number, and with two forms everything but 1 takes
// the second.
std::string TextSuf(int num, std::string_view txt)
{
    const std::vector<std::string_view> forms = text::SplitAt(txt, '|');
    if (num == 1 || forms.size() == 1)
        return std::string(forms.front());
    if (forms.size() < 3)
        return std::string(forms[1]);
    const int a = num % 10;
    const int b = num % 100;
    // The last digit decides, except that 12 to 14 are held back by the last two digits: 112 gives
    // a = 2 but b = 12, so it takes the second form.
    const bool paucal = a >= 2 && a <= 4 && !(b >= 12 && b <= 14);
    return std::string(paucal ? forms[2] : forms[1]);
}

} // namespace presentation

namespace {

// The text look of a style: font style, alignment (7 middle-left, 3 middle-right, else as the
// template has it) and colour.
void ApplyTextLook(ui::Text& t, const buttonStyle& s)
{
    // Both flags are assigned each time, so an earlier bold or italic is cleared, while an align
    // other than 7 or 3 leaves the alignment untouched.
    t.bold = s.fontStyle == 1;
    t.italic = s.fontStyle == 2;
    if (s.align == 7) {
        t.hAlign = ui::HAlign::Left;
        t.vAlign = ui::VAlign::Middle;
    } else if (s.align == 3) {
        t.hAlign = ui::HAlign::Right;
        t.vAlign = ui::VAlign::Middle;
    }
    t.color = s.fontColor;
}

void ReplaceHandler(ui::Node& item, std::function<void()> fun)
{
    ui::Button& button = item.AddButton();
    // Clearing first means that creating a widget again on the same node replaces its action. An
    // empty fun leaves the button without a listener.
    button.RemoveAllListeners();
    if (fun)
        button.AddListener(std::move(fun));
}

int FontPixels(float unit, float fontSize)
{
    // A unit of 2.5 and a font size of 15 give 37.5, so 37 pixels.
    return static_cast<int>(unit * fontSize); // the whole part
}

} // namespace

// Sets the look and action only; UIButtonUpdate gives the size and should get the same style
// index, since the style is not stored on the node.
void Main::UIButtonCreate(
    ui::Node& item, std::string_view text, int style, std::function<void()> fun)
{
    const buttonStyle s = ButtonStyleAt(style);
    ui::Text& t = presentation::Child(item, "Text").AddText();
    ApplyTextLook(t, s);
    t.text = std::string(text);
    item.AddImage().color = s.bgColor;
    ReplaceHandler(item, std::move(fun));
}

// A nonzero width is the whole button's width, and 0 fits the button to its text. With baseUnit
// 10, padding 4 by 2 and width 300, the text gets 260 and the button is 300 wide and 20 higher
// than the text.
ui::Node& Main::UIButtonUpdate(ui::Node& item, int style, float width)
{
    const buttonStyle s = ButtonStyleAt(style);
    const float px = s.padding.x * baseUnit;
    const float py = s.padding.y * baseUnit;
    ui::Node& textNode = presentation::Child(item, "Text");
    ui::Text& t = textNode.AddText();
    t.fontSize = FontPixels(baseUnit, s.fontSize);
    // Both anchors sit at the item's centre, so sizing the item last does not stretch the text.
    textNode.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    const float tw = width != 0.0f ? width - px : t.PreferredWidth();
    textNode.SetSize({tw, textNode.Size().y});
    // Measured again at the final width, so the height follows the wrapping there.
    textNode.SetSize({tw, t.PreferredHeight()});
    textNode.SetAnchoredPosition({0, 0});
    item.SetSize({px + tw, py + textNode.Size().y});
    return item;
}

ui::Text& Main::UITextCreate(ui::Node& item, std::string_view text, int style)
{
    const buttonStyle s = ButtonStyleAt(style);
    ui::Text& t = item.AddText();
    ApplyTextLook(t, s);
    t.text = std::string(text);
    return t;
}

// The node is itself the text, with no child to inset. With 40 of horizontal padding, a width of
// 300 gives a node 260 wide, while width 0 and a text 200 wide give 240.
ui::Node& Main::UITextUpdate(ui::Node& item, int style, float width)
{
    const buttonStyle s = ButtonStyleAt(style);
    const float px = s.padding.x * baseUnit;
    const float py = s.padding.y * baseUnit;
    ui::Text& t = item.AddText();
    t.fontSize = FontPixels(baseUnit, s.fontSize);
    const float w = width != 0.0f ? width - px : px + t.PreferredWidth();
    // The width has to be set before the height is measured, because wrapping depends on it.
    item.SetSize({w, item.Size().y});
    item.SetSize({w, py + t.PreferredHeight()});
    return item;
}

void Main::UIButtonImageCreate(
    ui::Node& item, ui::Color color, std::function<void()> fun, const presentation::Sprite* sprite)
{
    ui::Image& image = presentation::Child(item, "Image").AddImage();
    image.color = color;
    // Without a sprite the image keeps the glyph and texture it already has.
    if (sprite) {
        image.glyph = sprite->glyph;
        image.texture = sprite->texture;
    }
    ReplaceHandler(item, std::move(fun));
}

// The first two numbers size the item and the last two its image. They are used as given, not
// multiplied by baseUnit.
ui::Node& Main::UIButtonImageUpdate(ui::Node& item, std::array<float, 4> size)
{
    presentation::Child(item, "Image").SetSize({size[2], size[3]});
    item.SetSize({size[0], size[1]});
    return item;
}

// Borrows the style's state colours for the field's parts: fontColorOk for the caret, bgColorOk
// for the selection, fontColorFail for the placeholder and bgColor for the bottom line.
void Main::UIEditCreate(
    ui::Node& item, std::string_view text, int style, std::string_view bgtext, int max, int type)
{
    const buttonStyle s = ButtonStyleAt(style);
    ui::InputField& field = item.AddInputField();
    field.characterLimit = max;
    field.caretColor = s.fontColorOk;
    field.selectionColor = s.bgColorOk;
    field.kind
        = type == presentation::kEditPassword ? ui::InputKind::Password : ui::InputKind::Standard;
    // Only names and logins filter their characters. The lambda copies type because it outlives
    // this call; the other kinds clear any validator left from before.
    if (type == presentation::kEditName || type == presentation::kEditLogin)
        field.validator = [type](std::string_view, int, char32_t c) {
            return presentation::UIEditValidate(c, type);
        };
    else
        field.validator = nullptr;
    ui::Text& typed = presentation::Child(item, "Text").AddText();
    typed.bold = s.fontStyle == 1;
    typed.italic = s.fontStyle == 2;
    typed.color = s.fontColor;
    ui::Text& hint = presentation::Child(item, "Placeholder").AddText();
    hint.color = s.fontColorFail;
    hint.text = std::string(bgtext);
    presentation::Child(item, "Bottom").AddImage().color = s.bgColor;
    // The value goes in after the limit, kind, validator and both texts are set up, and Refresh
    // follows it.
    field.SetValue(text);
    field.Refresh();
}

namespace {

// Stretches a text child over the field less the insets from its lower-left corner (left,
// bottom) and its upper-right corner (right, top).
void Inset(ui::Node& node, float left, float bottom, float right, float top)
{
    // The anchors span the whole field, so the size delta is what gets added to the field's size,
    // and insets from the upper right are negative. Left 10, bottom 0, right -10 and top -6 give a
    // delta of -20 by -6 and a centre shifted by 0 and -3.
    node.SetAnchors({0, 0}, {1, 1});
    node.SetPivot({0.5f, 0.5f});
    node.SetSizeDelta({right - left, top - bottom});
    node.SetAnchoredPosition({(left + right) / 2, (bottom + top) / 2});
}

} // namespace

ui::Node& Main::UIEditUpdate(ui::Node& item, int style, float width)
{
    const buttonStyle s = ButtonStyleAt(style);
    const float px = s.padding.x * baseUnit;
    const float py = s.padding.y * baseUnit;
    const int d = FontPixels(baseUnit, s.fontSize);
    ui::Node& typedNode = presentation::Child(item, "Text");
    ui::Node& hintNode = presentation::Child(item, "Placeholder");
    ui::Text& typed = typedNode.AddText();
    typed.fontSize = d;
    // One line's height, measured on a sample so that an empty field is as high as a full one.
    const std::string kept = std::move(typed.text);
    typed.text = "Test";
    const float h = typed.PreferredHeight();
    // The real text must be back before PreferredWidth is read below, or a field of width 0 would
    // be fitted to the sample.
    typed.text = kept;
    // The horizontal inset follows the vertical padding, as the field's look asks.
    Inset(typedNode, 0.5f * py, 0, -0.5f * py, -0.3f * py);
    hintNode.AddText().fontSize = d;
    Inset(hintNode, 0.5f * py, 0, -0.5f * py, -0.3f * py);
    if (width == 0.0f)
        width = px + typed.PreferredWidth();
    item.SetSize({width, py + h});
    // Five percent of the line height, rounded up so that a small field still shows a line: 12
    // gives 0.6, so 1. The caret uses the same thickness.
    const float t = std::ceil(h * 0.05f);
    ui::Node& bottom = presentation::Child(item, "Bottom");
    // Anchored along the bottom edge with a zero width delta, the line follows the field's width
    // and grows upward from its pivot.
    bottom.SetAnchors({0, 0}, {1, 0});
    bottom.SetPivot({0.5f, 0});
    bottom.SetSizeDelta({0, t});
    bottom.SetAnchoredPosition({0, 0});
    ui::InputField& field = item.AddInputField();
    field.caretWidth = t;
    field.Refresh();
    return item;
}

void Main::ObjectRemove(ui::Node& obj)
{
    // Hiding the node also stops a timed animation on it, whose callback then never runs. After
    // the rename, a search for the old name no longer matches this node. Callers must not use obj
    // afterwards.
    obj.SetShown(false);
    obj.SetName("Object_for_remove");
    obj.Destroy();
}

} // namespace mirvella
