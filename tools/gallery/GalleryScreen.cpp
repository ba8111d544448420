/*
 * Builds the gallery page as a tree of nodes below the scene's root and scales it to the screen.
 * BuildGallery creates the page, and one function per section fills it at fixed design
 * coordinates. Small helpers place a node, attach a text or image and return it for the caller to
 * finish. Behaviours animate the page, while button listeners change labels through pointers to
 * nodes of the same page, so those nodes must stay alive. GalleryClicks reads the click count back
 * by path, and FitGallery has to be called again after the screen size changes.
 */
#include "tools/gallery/GalleryScreen.h"

#include <algorithm>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "tools/gallery/GalleryBehaviours.h"

namespace mirvella::gallery {

namespace {

using ui::Color;
using ui::HAlign;
using ui::Node;
using ui::VAlign;

// Icons of the installed icon font (its 1.6 release).
constexpr char32_t kIconStar = 0xF4CE;
constexpr char32_t kIconHeart = 0xF2D1;
constexpr char32_t kIconSpinner = 0xF06A; // "autorenew"
constexpr char32_t kIconCheck = 0xF12C;

constexpr float kMargin = 20.0f;
constexpr int kListItems = 12;

const Color kLabel = Color::Rgba(0x5A, 0x62, 0x70);
const Color kMuted = Color::Rgba(0x8A, 0x91, 0x9E);
const Color kWhite = Color::Rgba(0xFF, 0xFF, 0xFF);

// Counts the clicks of the "Tap me" button; lives on the label that shows the count.
class ClickCounter : public ui::BehaviourOf<ClickCounter> {
public:
    // Raised and reset by the two button listeners and read by GalleryClicks; the label's text is
    // a separate copy that the listeners keep in step.
    int count = 0;
};

// A node hung from the parent's top-left corner: (x, y) is its top-left corner measured right
// and down from there, as a designer reads a mock-up.
Node& Place(Node& parent, std::string name, float x, float y, float width, float height)
{
    Node& node = parent.AddChild(std::move(name));
    // Both anchors and the pivot sit at the top-left corner, which is (0, 1) because y grows
    // upwards. That is why y is negated below: a node placed at (20, 14) gets the anchored
    // position (20, -14).
    node.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    node.SetPivot({0.0f, 1.0f});
    node.SetSizeDelta({width, height});
    node.SetAnchoredPosition({x, -y});
    return node;
}

// A node that fills its parent less an inset on each side.
Node& Stretch(Node& parent, std::string name, float inset = 0.0f)
{
    Node& node = parent.AddChild(std::move(name));
    node.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // With the anchors on opposite corners, the size delta is added to the parent's size. An inset
    // of 12 in a box of 60 gives 60 - 24 = 36.
    node.SetSizeDelta({-2.0f * inset, -2.0f * inset});
    node.SetAnchoredPosition({0.0f, 0.0f});
    return node;
}

// Returns the new text so that the caller can set what the parameters leave out, such as bold,
// italic or wrap.
ui::Text& SetText(Node& node, std::string text, int size, Color color, HAlign h = HAlign::Left,
    VAlign v = VAlign::Middle)
{
    ui::Text& t = node.AddText();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = color;
    t.hAlign = h;
    t.vAlign = v;
    return t;
}

// A radius of 0 keeps square corners. The returned image lets the caller add a glyph, a texture or
// a fill.
ui::Image& SetImage(Node& node, Color color, float radius = 0.0f)
{
    ui::Image& image = node.AddImage();
    image.color = color;
    image.cornerRadius = radius;
    return image;
}

void Caption(Node& parent, std::string name, float x, float y, float width, std::string text)
{
    SetText(Place(parent, std::move(name), x, y, width, 16), std::move(text), 12, kMuted,
        HAlign::Center);
}

void Heading(Node& parent, std::string name, float y, std::string text)
{
    ui::Text& t
        = SetText(Place(parent, std::move(name), kMargin, y, 300, 20), std::move(text), 15, kLabel);
    t.bold = true;
}

void BuildTitle(Node& page)
{
    Node& bar = Place(page, "Title", 0, 0, kDesignWidth, 64);
    SetImage(bar, colors::kTitleBar);
    Node& icon = Place(bar, "Icon", kMargin, 14, 36, 36);
    SetImage(icon, kWhite).glyph = kIconCheck;
    ui::Text& title
        = SetText(Place(bar, "Text", 66, 0, 440, 64), "Mirvella widget gallery", 24, kWhite);
    title.bold = true;
}

void BuildImages(Node& page, const std::filesystem::path& resources)
{
    Heading(page, "ImagesHeading", 76, "Images");
    Node& row = Place(page, "Images", 0, 100, kDesignWidth, 100);
    const float size = 70.0f;
    // The step is the image size plus a gap of 14. Captions are 84 wide and start 7 to the left of
    // their image, so neighbouring captions touch but do not overlap. The sixth image starts at 20
    // + 5 * 84 = 440 and ends at 510, inside the row.
    const float step = 84.0f;
    float x = kMargin;

    SetImage(Place(row, "Solid", x, 0, size, size), colors::kSolid);
    Caption(row, "SolidCaption", x - 7, 74, size + 14, "solid");
    x += step;
    SetImage(Place(row, "Rounded", x, 0, size, size), colors::kRounded, 18.0f);
    Caption(row, "RoundedCaption", x - 7, 74, size + 14, "rounded");
    x += step;
    SetImage(Place(row, "Star", x, 0, size, size), Color::Rgba(0xF2, 0xA2, 0x0C)).glyph = kIconStar;
    Caption(row, "StarCaption", x - 7, 74, size + 14, "icon");
    x += step;
    SetImage(Place(row, "Heart", x, 0, size, size), colors::kSolid).glyph = kIconHeart;
    Caption(row, "HeartCaption", x - 7, 74, size + 14, "icon");
    x += step;
    ui::Image& tiled = SetImage(Place(row, "Tiled", x, 0, size, size), kWhite);
    tiled.texture = (resources / "ui" / "checker.png").string();
    // The coordinates run past 1, so the checker picture repeats two and a half times in both
    // directions. The next image uses the same file with default coordinates and a tint.
    tiled.uvRect = {0.0f, 0.0f, 2.5f, 2.5f};
    Caption(row, "TiledCaption", x - 7, 74, size + 14, "tiled");
    x += step;
    ui::Image& tinted
        = SetImage(Place(row, "Texture", x, 0, size, size), Color::Rgba(0xFF, 0xD8, 0xA8));
    tinted.texture = (resources / "ui" / "checker.png").string();
    Caption(row, "TextureCaption", x - 7, 74, size + 14, "tinted");
}

void BuildFills(Node& page, const std::filesystem::path& resources)
{
    Heading(page, "FillsHeading", 212, "Fills and rotation");
    Node& row = Place(page, "Fills", 0, 236, kDesignWidth, 100);

    SetImage(Place(row, "Track", kMargin, 23, 196, 24), colors::kTrack);
    // The bar has the same rectangle as the track and is added after it, so it lies on top. A fill
    // of 0.65 covers 196 * 0.65 = 127.4 units, and the track shows through in the rest.
    ui::Image& bar = SetImage(Place(row, "Bar", kMargin, 23, 196, 24), colors::kAccent);
    bar.fillMethod = ui::FillMethod::Horizontal;
    bar.fillAmount = 0.65f;
    Caption(row, "BarCaption", kMargin, 74, 196, "horizontal fill 65 %");

    Node& pie = Place(row, "Pie", 236, 0, 70, 70);
    SetImage(pie, colors::kTrack);
    ui::Image& pieFill = SetImage(Stretch(pie, "Fill"), colors::kPie);
    pieFill.fillMethod = ui::FillMethod::Radial;
    // The fill covers 0.3 of a turn, which is 108 degrees; the pie node's own image is the
    // background for the remainder.
    pieFill.fillAmount = 0.3f;
    Caption(row, "PieCaption", 229, 74, 84, "radial fill");

    const std::string ring = (resources / "ui" / "ring.png").string();
    Node& progress = Place(row, "Ring", 328, 0, 70, 70);
    SetImage(Stretch(progress, "Track"), colors::kTrack).texture = ring;
    // Track and segment draw the same ring picture in two colours. The segment comes second so
    // that its filled part hides the track, and the percentage comes last to stay on top.
    Node& segment = Stretch(progress, "Segment");
    ui::Image& segmentImage = SetImage(segment, colors::kAccent);
    segmentImage.texture = ring;
    segmentImage.fillMethod = ui::FillMethod::Radial;
    segmentImage.fillAmount = 0.5f;
    // "Percent" is looked up from the segment's parent, so it must match the name of the text node
    // created below. The behaviour starts its own clock at 0 and overwrites the initial 0.5 and
    // "50 %" at the first update; with a period of 4 seconds it is back at one half after 2.
    segment.AddBehaviour<RingCycle>(4.0f, "Percent");
    ui::Text& percent
        = SetText(Stretch(progress, "Percent"), "50 %", 14, colors::kInk, HAlign::Center);
    percent.bold = true;
    Caption(row, "RingCaption", 314, 74, 98, "progress ring");

    Node& spinner = Place(row, "Spinner", 430, 5, 60, 60);
    // Place() leaves the pivot in the top-left corner, and the node would swing around that.
    // Moving the pivot to the middle needs a new position to keep the square where it was: 430 +
    // 30 = 460 across and -(5 + 30) = -35 down.
    spinner.SetPivot({0.5f, 0.5f});
    spinner.SetAnchoredPosition({460.0f, -35.0f});
    SetImage(spinner, Color::Rgba(0x7B, 0x5E, 0xA7), 10.0f);
    SetImage(Stretch(spinner, "Icon", 12.0f), kWhite).glyph = kIconSpinner;
    // At 15 degrees per second a full turn takes 24 seconds. The icon is a child of this node and
    // turns with it.
    spinner.AddBehaviour<Spinner>(15.0f);
    Caption(row, "SpinnerCaption", 414, 74, 92, "rotating");
}

void BuildTexts(Node& page)
{
    Heading(page, "TextsHeading", 348, "Texts");
    Node& box = Place(page, "Texts", 0, 372, kDesignWidth, 170);
    SetText(Place(box, "Small", kMargin, 0, 110, 28), "Small 12 px", 12, colors::kInk);
    SetText(Place(box, "Medium", 130, 0, 140, 28), "Medium 16 px", 16, colors::kInk);
    SetText(Place(box, "Large", 275, 0, 250, 28), "Large 26 px", 26, colors::kInk);

    ui::Text& bold = SetText(Place(box, "Bold", kMargin, 34, 90, 26), "Bold", 18, colors::kInk);
    bold.bold = true;
    ui::Text& italic = SetText(Place(box, "Italic", 110, 34, 90, 26), "Italic", 18, colors::kInk);
    italic.italic = true;
    ui::Text& both
        = SetText(Place(box, "BoldItalic", 200, 34, 150, 26), "Bold italic", 18, colors::kInk);
    both.bold = true;
    both.italic = true;
    SetText(Place(box, "Coloured", 355, 34, 160, 26), "In colour", 18, colors::kSolid);

    const char* names[] = {"Left", "Centre", "Right"};
    const HAlign aligns[] = {HAlign::Left, HAlign::Center, HAlign::Right};
    // Names and alignments are paired by index, so the two arrays must keep the same order and
    // length. The cells are 160 wide and start at 20, 190 and 360, which leaves 10 between them.
    for (int i = 0; i < 3; ++i) {
        Node& cell = Place(box, std::string(names[i]) + "Box", kMargin + i * 170.0f, 68, 160, 30);
        SetImage(cell, colors::kListBack, 6.0f);
        SetText(Stretch(cell, "Text", 8.0f), std::string("Aligned ") + names[i], 14, colors::kInk,
            aligns[i]);
    }

    Node& paragraph = Place(box, "Paragraph", kMargin, 106, 500, 60);
    SetText(paragraph,
        "A wrapped paragraph: long lines break between words to fit the width of their "
        "node, measured with the very fonts that draw them. Ünïcödé, кириллица, ñ.",
        14, colors::kInk, HAlign::Left, VAlign::Top)
        .wrap
        = true;
}

void BuildButtons(Node& page)
{
    Heading(page, "ButtonsHeading", 548, "Buttons");
    Node& row = Place(page, "Buttons", 0, 572, kDesignWidth, 48);

    // The counter label is created before the buttons because both listeners need its address,
    // although it stands to the right of them.
    Node& counter = Place(row, "Clicks", 340, 0, 180, 44);
    SetText(counter, "Clicks: 0", 18, colors::kInk);
    ClickCounter& clicks = counter.AddBehaviour<ClickCounter>();

    const Color tap = colors::kAccent;
    Node& button = Place(row, "TapMe", kMargin, 0, 150, 44);
    SetImage(button, tap, 10.0f);
    // PressTint writes the image's colour at each update, so the normal colour given here has to
    // equal the one given to SetImage; otherwise the button would change colour with the first
    // frame.
    button.AddBehaviour<PressTint>(tap, Color::Rgba(0x1E, 0x3F, 0x78));
    ui::Text& label = SetText(Stretch(button, "Text"), "Tap me", 18, kWhite, HAlign::Center);
    label.bold = true;
    // The listeners copy these plain pointers and own nothing. The Clicks label and its counter
    // must therefore exist for as long as either button can be clicked.
    Node* counterNode = &counter;
    ClickCounter* counted = &clicks;
    button.AddButton().AddListener([counterNode, counted] {
        ++counted->count;
        counterNode->GetText()->text = "Clicks: " + std::to_string(counted->count);
    });

    const Color reset = Color::Rgba(0x6B, 0x73, 0x80);
    Node& resetButton = Place(row, "Reset", 185, 0, 130, 44);
    SetImage(resetButton, reset, 22.0f);
    resetButton.AddBehaviour<PressTint>(reset, Color::Rgba(0x48, 0x4E, 0x58));
    SetText(Stretch(resetButton, "Text"), "Reset", 18, kWhite, HAlign::Center);
    resetButton.AddButton().AddListener([counterNode, counted] {
        // The count and the label are reset together; resetting just one would make the next tap
        // show a number that does not follow from the label.
        counted->count = 0;
        counterNode->GetText()->text = "Clicks: 0";
    });
}

// Builds an input field with its three child nodes: the text, the placeholder hint and an
// underline. It returns the field's node, from which the caller can get the InputField to set a
// value or another kind.
Node& BuildField(Node& row, std::string name, float x, std::string placeholder)
{
    Node& field = Place(row, std::move(name), x, 0, 160, 40);
    SetImage(field, kWhite, 6.0f);
    ui::InputField& input = field.AddInputField();
    input.caretColor = colors::kAccent;
    input.caretWidth = 2.0f;
    input.selectionColor = Color::Rgba(0xB4, 0xCD, 0xF5);
    input.characterLimit = 15;
    Node& text = Stretch(field, "Text");
    // Replaces the delta set by Stretch, leaving 10 at the left and right and 4 above and below:
    // 140 by 32 in a field of 160 by 40. The placeholder gets the same size, so hint and typed
    // text share one area.
    text.SetSizeDelta({-20.0f, -8.0f});
    SetText(text, "", 16, colors::kInk).wrap = false;
    Node& hint = Stretch(field, "Placeholder");
    hint.SetSizeDelta({-20.0f, -8.0f});
    SetText(hint, std::move(placeholder), 16, kMuted).italic = true;
    Node& underline = field.AddChild("Bottom");
    // Anchored along the bottom edge, the line follows the field's width less 12, here 148. It is
    // 2 high and raised by 4 from the edge.
    underline.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    underline.SetPivot({0.5f, 0.0f});
    underline.SetSizeDelta({-12.0f, 2.0f});
    underline.SetAnchoredPosition({0.0f, 4.0f});
    SetImage(underline, colors::kAccent);
    // Refresh comes last, when the text, the hint and the underline exist. Callers that change the
    // field afterwards refresh it again.
    input.Refresh();
    return field;
}

void BuildFields(ui::Scene& scene, Node& page)
{
    Heading(page, "FieldsHeading", 632, "Input fields");
    Node& row = Place(page, "Fields", 0, 656, kDesignWidth, 60);
    BuildField(row, "Name", kMargin, "Your name");
    Caption(row, "NameCaption", kMargin, 44, 160, "placeholder");

    Node& edited = BuildField(row, "Edited", 190, "Login");
    ui::InputField& editing = *edited.GetInputField();
    // The value is set before the caret, since position 8 is the end of this eight-letter word.
    // The limit of 15 characters leaves room for it.
    editing.SetValue("Mirvella");
    scene.Events().SetFocus(&edited);
    // The first call fixes where the selection starts, and the second, with true, extends it from
    // there instead of moving the caret alone.
    editing.SetCaret(3);
    editing.SetCaret(8, true); // "vella" selected, the caret at the end
    editing.Refresh();
    Caption(row, "EditedCaption", 190, 44, 160, "focus, caret, selection");

    Node& password = BuildField(row, "Password", 360, "Password");
    ui::InputField& secret = *password.GetInputField();
    // BuildField has already refreshed the field as an ordinary one, so the kind and mask set here
    // need the second Refresh below.
    secret.kind = ui::InputKind::Password;
    secret.maskChar = U'\u2022';
    secret.SetValue("secret");
    secret.Refresh();
    Caption(row, "PasswordCaption", 360, 44, 160, "masked");
}

void BuildList(Node& page)
{
    Heading(page, "ListHeading", 724, "Scroll view");
    Node& list = Place(page, "List", kMargin, 748, 330, 196);
    SetImage(list, colors::kListBack, 8.0f);
    ui::ScrollView& view = list.AddScrollView();

    Node& viewport = list.AddChild("Viewport");
    viewport.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    viewport.SetPivot({0.0f, 0.5f});
    // In a list of 330 by 196 the viewport becomes 306 by 184. It starts 6 from the left and ends
    // at 312, which leaves room for the scroll bar, 8 wide, between 316 and 324.
    viewport.SetSizeDelta({-24.0f, -12.0f});
    viewport.SetAnchoredPosition({6.0f, 0.0f});

    constexpr float kItemHeight = 36.0f;
    constexpr float kGap = 6.0f;
    Node& content = viewport.AddChild("Content");
    content.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content.SetPivot({0.5f, 1.0f});
    // Twelve items with their gaps take 12 * 42, less the gap after the last one: 498. This is 314
    // more than the viewport's height and so the distance the list can scroll.
    content.SetSizeDelta({0.0f, kListItems * (kItemHeight + kGap) - kGap});
    content.SetAnchoredPosition({0.0f, 0.0f});

    // This label belongs to the page, not to the list, so it neither scrolls nor gets clipped. The
    // item listeners write to it through the pointer below.
    Node& picked = Place(page, "Picked", 366, 870, 160, 22);
    SetText(picked, "Picked: none", 14, colors::kInk);
    Node* pickedNode = &picked;
    for (int i = 0; i < kListItems; ++i) {
        Node& item = content.AddChild("Item_" + std::to_string(i));
        item.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        item.SetPivot({0.5f, 1.0f});
        item.SetSizeDelta({0.0f, kItemHeight});
        // Items hang from the top of the content at steps of 42: Item_0 at 0, Item_1 at -42. Node
        // names count from 0, while the lesson titles count from 1.
        item.SetAnchoredPosition({0.0f, -i * (kItemHeight + kGap)});
        const Color back = colors::kListItem;
        SetImage(item, back, 6.0f);
        item.AddBehaviour<PressTint>(back, Color::Rgba(0xD4, 0xDF, 0xF2));
        const std::string title = "Lesson " + std::to_string(i + 1);
        SetText(Stretch(item, "Text", 10.0f), title, 15, colors::kInk);
        // The title is captured by value because the loop's string is gone by the time an item is
        // tapped.
        item.AddButton().AddListener(
            [pickedNode, title] { pickedNode->GetText()->text = "Picked: " + title; });
    }

    Node& bar = list.AddChild("Scrollbar");
    // The bar is tied to the right edge over the list's full height, less 12, so it lines up with
    // the top and bottom of the viewport.
    bar.SetAnchors({1.0f, 0.0f}, {1.0f, 1.0f});
    bar.SetPivot({1.0f, 0.5f});
    bar.SetSizeDelta({8.0f, -12.0f});
    bar.SetAnchoredPosition({-6.0f, 0.0f});
    SetImage(bar, colors::kTrack, 4.0f);
    Node& handle = bar.AddChild("Handle");
    handle.SetSizeDelta({0.0f, 0.0f});
    SetImage(handle, kMuted, 4.0f);

    view.Refresh();
    // Item_0 covers 0 to 36 of the content and is scrolled out completely; Item_1 covers 42 to 78
    // and loses its upper 16. RenderGalleryTest needs an item that crosses the edge, so a new
    // value or item height has to keep one there.
    view.SetScrollY(58.0f); // the first item half out of view shows the clipping
    view.Refresh();

    SetText(Place(page, "ListHint", 366, 760, 160, 100),
        "Drag the list or turn the wheel; tap a lesson.", 13, kLabel, HAlign::Left, VAlign::Top);
}

} // namespace

// Expects ui/checker.png and ui/ring.png below `resources`. Each call adds another page named
// Gallery to the root, so call it once per scene. The Fields section also moves the scene's focus
// to the Edited field.
void BuildGallery(ui::Scene& scene, const std::filesystem::path& resources)
{
    Node& page = scene.Root().AddChild("Gallery");
    page.SetSizeDelta({kDesignWidth, kDesignHeight});
    SetImage(page, colors::kPage);
    BuildTitle(page);
    BuildImages(page, resources);
    BuildFills(page, resources);
    BuildTexts(page);
    BuildButtons(page);
    BuildFields(scene, page);
    BuildList(page);
    FitGallery(scene);
}

// Uses the smaller of the two ratios, so the whole page fits and keeps its shape: if the width
// allows 0.5 and the height 0.8, the scale is 0.5. The scale is set, not multiplied, so repeated
// calls do not add up. Without a gallery in the scene it does nothing.
void FitGallery(ui::Scene& scene)
{
    Node* page = scene.Find("Canvas/Gallery");
    if (page == nullptr)
        return;
    const float scale = std::min(static_cast<float>(scene.Width()) / kDesignWidth,
        static_cast<float>(scene.Height()) / kDesignHeight);
    page->SetLocalScale({scale, scale, 1.0f});
}

// Finds the counter by the path that BuildGallery and BuildButtons give it, so renaming one of
// those nodes has to be matched here. A result of 0 can mean no clicks yet, a reset, or a scene
// without the gallery.
int GalleryClicks(const ui::Scene& scene)
{
    const Node* counter = scene.Find("Canvas/Gallery/Buttons/Clicks");
    const ClickCounter* clicks
        = counter != nullptr ? counter->GetBehaviour<ClickCounter>() : nullptr;
    return clicks != nullptr ? clicks->count : 0;
}

} // namespace mirvella::gallery
