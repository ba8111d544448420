// The result screen's nodes and its three bodies: the details of an ordinary or favourites
// lesson (right text and listening answers), the state of an unlock check (passed or not, and the
// levels it speaks of) and the statistics of a star check (the star and the right answers of each
// kind). Each body places itself between the title and the continue button and leaves its top in
// the body area, so that the total, laid out last, sits above it.
#include <algorithm>
#include <string>

#include "app/controller/Constants.h"
#include "app/controller/InterfaceTexts.h"
#include "app/controller/Main.h"
#include "app/learning/ResultScreen.h"
#include "app/presentation/Areas.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace {

// Icons of the icon font.
constexpr char32_t kIconOk = 0xF5E0;     // a tick in a circle
constexpr char32_t kIconFail = 0xF159;   // a cross in a circle
constexpr char32_t kIconStar = 0xF4CE;   // a star
constexpr char32_t kIconCircle = 0xF12F; // a filled circle, under a detail row's number

// Every node is placed by its pivot in its parent's frame, whose origin is the parent's pivot:
// the groups sit at the screen's centre, rows and counters hang from their top-left corner.
ui::Node& Place(ui::Node& parent, const char* name, ui::Vec2 pivot)
{
    ui::Node& n = parent.AddChild(name);
    n.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    n.SetPivot(pivot);
    n.SetSizeDelta({0, 0});
    return n;
}

// `moves` adds the ActionMove that a slide fetches with GetBehaviour and uses without a null
// check. "Head" and "Total" move as a whole and get it here; the three bodies stay still and their
// rows carry their own.
ui::Node& Group(ui::Node& parent, const char* name, bool moves)
{
    ui::Node& n = Place(parent, name, {0, 0});
    if (moves)
        n.AddBehaviour<presentation::ActionMove>();
    return n;
}

ui::Node& TextNode(ui::Node& parent, const char* name, ui::Vec2 pivot, bool counts)
{
    ui::Node& n = Place(parent, name, pivot);
    ui::Text& t = n.AddText();
    t.hAlign = ui::HAlign::Center;
    t.vAlign = ui::VAlign::Middle;
    // ResultActionCount dereferences this behaviour unchecked, so a text that it counts up has to
    // be built with `counts` true: the total's digits and the "State" text of the detail rows and
    // counters.
    if (counts)
        n.AddBehaviour<presentation::ActionCount>();
    return n;
}

ui::Node& IconNode(ui::Node& parent)
{
    ui::Node& n = Place(parent, "Icon", {0, 1});
    n.AddImage().color = {0, 0, 0, 0};
    return n;
}

// An icon with a title beside it (and, for a detail row, its number over the icon).
void IconRow(ui::Node& parent, const char* name, bool withNumber)
{
    ui::Node& row = Place(parent, name, {0, 1});
    row.AddBehaviour<presentation::ActionMove>();
    IconNode(row);
    // The "State" child exists in detail rows alone; LayOutIconRow looks for it to decide whether
    // there is a number to place.
    if (withNumber)
        TextNode(row, "State", {0, 0.5f}, true);
    TextNode(row, "Title", {0, 0.5f}, false);
}

void Counter(ui::Node& parent, const char* name)
{
    ui::Node& counter = Place(parent, name, {0, 1});
    counter.AddBehaviour<presentation::ActionMove>();
    TextNode(counter, "State", {0, 1}, true);
    TextNode(counter, "Title", {0, 1}, false);
}

void SetIcon(ui::Node& icon, char32_t glyph, ui::Color colour)
{
    ui::Image& image = icon.AddImage();
    image.glyph = glyph;
    image.color = colour;
}

// Sizes an icon row: the icon at the row's top-left, the number centred on it, the title beside
// it, both centred on the icon's height; the row as wide as two icons and the title. Returns the
// row's size.
ui::Vec2 LayOutIconRow(
    Main& main, ui::Node& row, ui::Vec2 iconUnits, int numberStyle, int titleStyle)
{
    // For an icon of 40 × 40 and a title of 100 × 60 the row is 180 × 60: the icon starts 10 below
    // the top, a number 30 wide starts at x = 5, and the title starts at x = 40 with its middle at
    // y = -30.
    const float iw = iconUnits.x * main.baseUnit;
    const float ih = iconUnits.y * main.baseUnit;
    ui::Node& title = main.UITextUpdate(presentation::Child(row, "Title"), titleStyle, 0);
    const float h = std::max(ih, title.Size().y);
    // One icon width stays free to the right of the title, matching the icon on its left, so a row
    // centred on its own width has its title exactly in the centre.
    row.SetSize({2 * iw + title.Size().x, h});
    ui::Node& icon = presentation::Child(row, "Icon");
    icon.SetSize({iw, ih});
    icon.SetLocalPosition({0, -(h - ih) / 2, 0});
    if (ui::Node* number = row.FindChild("State")) {
        main.UITextUpdate(*number, numberStyle, iw);
        number->SetLocalPosition({iw / 2 - number->Size().x / 2, -h / 2, 0});
    }
    title.SetLocalPosition({iw, -h / 2, 0});
    return row.Size();
}

// The node must already stand at its resting place and carry an ActionMove. `done` goes on to the
// move: the detail rows and counters use it to start their count-ups, the status rows and the
// description pass an empty one.
void SlideIn(Main& main, ui::Node& node, float delay, presentation::Callback done)
{
    node.GetBehaviour<presentation::ActionMove>()->Action(
        {1, 0, 0}, true, delay, 0.5f, main.ResultSlideDistance(), std::move(done));
}

// The gaps of the layout: below the title (T), above the button (B), half the room between.
struct Band {
    float t;
    float b;
    float g;
};

// Reads the heights that ResultHeadShow and ResultContinueShow store in `w`, so both have to run
// before a body is laid out. With y upwards from the screen's centre, a title top at 300 with
// height 50 and a button bottom at -320 with height 60 give t = 250, b = -260 and g = 255; b + g =
// -5 is the middle of the room.
Band BandOf(const Main& main)
{
    const float t = main.screenAreas[0].y - main.screenAreas[0].w;
    const float b = main.screenAreas[1].y + main.screenAreas[1].w;
    return {t, b, (t - b) / 2};
}

// The body area after a body is placed: from above the button up to the body's top.
void SetBodyTop(Main& main, float b, float top)
{
    // ResultTotalShow gets the top back as y + w. x and z are left alone, since ResultStateShow
    // still needs z as the width available to its description.
    presentation::Area& a = main.screenAreas[2];
    a.y = b;
    a.w = top - b;
}

void ShowOnly(Main& main, const char* body)
{
    // The nodes are reused, so the body of the previous result may still be showing and has to be
    // hidden. The std::string makes this a comparison of text, not of pointers.
    for (const char* name : {"Details", "State", "Statistics"})
        presentation::Child(*main.interfaceResultObj, name).SetShown(std::string(name) == body);
}

bool Ready(const Main& main)
{
    return main.interfaceResultObj && main.screenAreas.size() >= 3;
}

} // namespace

namespace learning {

void BuildResultNodes(ui::Node& root)
{
    // "Head" is the first node added, so its presence stands for the whole set; a second call then
    // changes nothing.
    if (root.FindChild("Head"))
        return;
    ui::Node& head = Group(root, "Head", true);
    TextNode(head, "Title", {0, 0}, false);
    ui::Node& button = presentation::Instantiate(presentation::Template::Button, root);
    button.SetName("Continue");
    button.SetPivot({0, 0});
    ui::Node& total = Group(root, "Total", true);
    TextNode(total, "Digits", {0, 0}, true);
    TextNode(total, "Percent", {0, 0}, false);
    ui::Node& details = Group(root, "Details", false);
    IconRow(details, "Area", true);
    IconRow(details, "AreaVoice", true);
    ui::Node& stateBody = Group(root, "State", false);
    IconRow(stateBody, "Status", false);
    ui::Node& description = TextNode(stateBody, "Description", {0, 1}, false);
    description.AddBehaviour<presentation::ActionMove>();
    ui::Node& statistics = Group(root, "Statistics", false);
    IconRow(statistics, "Status", false);
    Counter(statistics, "Area");
    Counter(statistics, "AreaVoice");
}

} // namespace learning

// ---- Details ----

void Main::ResultDetailsCreate()
{
    const screenSkin& skin = Skin();
    ResultDetailsCreateElem(
        "Area", skin.resultDetailIconColor, InterfaceText(gameMode == 3 ? 98 : 60));
    ResultDetailsCreateElem(
        "AreaVoice", skin.resultDetailIconVoiceColor, InterfaceText(texts::kListening));
}

void Main::ResultDetailsCreateElem(std::string_view name, ui::Color colour, std::string_view title)
{
    const screenSkin& skin = Skin();
    ui::Node& row = presentation::Child(*interfaceResultObj, "Details/" + std::string(name));
    SetIcon(presentation::Child(row, "Icon"), kIconCircle, colour);
    UITextCreate(presentation::Child(row, "State"), "0", skin.resultDetailStateStyle);
    UITextCreate(presentation::Child(row, "Title"), title, skin.resultDetailTitleStyle);
}

float Main::ResultDetailsShowElem(std::string_view name)
{
    const screenSkin& skin = Skin();
    ui::Node& row = presentation::Child(*interfaceResultObj, "Details/" + std::string(name));
    return LayOutIconRow(*this, row, skin.resultDetailIconSize, skin.resultDetailStateStyle,
        skin.resultDetailTitleStyle)
        .x;
}

void Main::ResultDetailsShow(bool first)
{
    if (!Ready(*this))
        return;
    ShowOnly(*this, "Details");
    ui::Node& text = presentation::Child(*interfaceResultObj, "Details/Area");
    ui::Node& voice = presentation::Child(*interfaceResultObj, "Details/AreaVoice");
    // The rows are measured first because h below is read from the sized row. The narrower width
    // gives both rows one left edge, which keeps their icons in a column.
    const float r = std::min(ResultDetailsShowElem("Area"), ResultDetailsShowElem("AreaVoice"));
    const float h = text.Size().y;
    const float m = Skin().resultMargin.z * baseUnit;
    const float e = (m + 2 * h) / 2;
    const Band band = BandOf(*this);
    const bool landscape = presentation::IsLandscape(screenSize.x, screenSize.y);
    const float x = landscape ? screenSize.x / 4 - r / 2 : -r / 2;
    // Adding e to the wanted centre gives the block's top. Landscape centres it in the room,
    // portrait at 0.7 g above the button: with b = -260, g = 250, h = 40 and m = 20, e is 50, the
    // first row's top is at -35 and the second's at -95.
    const float y = landscape ? band.b + band.g + e : band.b + 0.7f * band.g + e;
    text.SetLocalPosition({x, y, 0});
    voice.SetLocalPosition({x, y - (m + h), 0});
    SetBodyTop(*this, band.b, y);
    // A later layout only moves the rows; slides and count-ups start on the first one alone.
    if (!first)
        return;
    SlideIn(*this, text, 0, [this] { ResultActionCount(1); });
    SlideIn(*this, voice, 0.05f, [this] { ResultActionCount(2); });
}

// ---- Unlock check ----

void Main::ResultStateCreate()
{
    const screenSkin& skin = Skin();
    // In an unlock check primaryState.state carries the outcome: kLevelOpen means passed, and
    // another value counts as failed.
    const bool passed = primaryState.state == kLevelOpen;
    ui::Node& body = presentation::Child(*interfaceResultObj, "State");
    SetIcon(presentation::Child(body, "Status/Icon"), passed ? kIconOk : kIconFail,
        passed ? skin.resultStateIconOkColor : skin.resultStateIconFailColor);
    ui::Text& title = UITextCreate(presentation::Child(body, "Status/Title"),
        InterfaceText(passed ? 73 : 74), skin.resultStateTitleStyle);
    const buttonStyle s = ButtonStyleAt(skin.resultStateTitleStyle);
    title.color = passed ? s.fontColorOk : s.fontColorFail;
    // A section other than 1 uses the first row of both tables. gameLevel is an index into the
    // segment row here, not a level number.
    const int section = gameSection == 1 ? 1 : 0;
    const int n = learning::UnlockedLevelCount(
        gamePartSizeArray[section], gameSegmentSizeArray[section], gameLevel);
    UITextCreate(presentation::Child(body, "Description"),
        learning::LevelCountText(InterfaceText(passed ? 75 : 76), n),
        skin.resultStateDescriptionStyle);
}

void Main::ResultStateShow(bool first)
{
    if (!Ready(*this))
        return;
    ShowOnly(*this, "State");
    const screenSkin& skin = Skin();
    ui::Node& status = presentation::Child(*interfaceResultObj, "State/Status");
    const ui::Vec2 s
        = LayOutIconRow(*this, status, skin.resultStateIconSize, 0, skin.resultStateTitleStyle);
    const bool landscape = presentation::IsLandscape(screenSize.x, screenSize.y);
    // In landscape the description gets what is left of the body's width after half the screen, so
    // that it fits beside the total.
    const float room = screenAreas[2].z - (landscape ? screenSize.x / 2 : 0.0f);
    ui::Node& description
        = UITextUpdate(presentation::Child(*interfaceResultObj, "State/Description"),
            skin.resultStateDescriptionStyle, room);
    const ui::Vec2 d = description.Size();
    const float m = skin.resultMargin.z * baseUnit;
    const float e = (m + s.y + d.y) / 2;
    const Band band = BandOf(*this);
    const float centre = landscape ? screenSize.x / 4 : 0.0f;
    const float y = landscape ? band.b + band.g + e : band.b + 0.7f * band.g + e;
    status.SetLocalPosition({centre - s.x / 2, y, 0});
    description.SetLocalPosition({centre - d.x / 2, y - (m + s.y), 0});
    SetBodyTop(*this, band.b, y);
    if (!first)
        return;
    SlideIn(*this, status, 0, {});
    SlideIn(*this, description, 0.05f, {});
}

// ---- Star check ----

void Main::ResultStatisticsCreate()
{
    const screenSkin& skin = Skin();
    // In a star check primaryState.state names the star: above 0 there is one, 2 is silver and
    // another positive value gold.
    const int star = primaryState.state;
    ui::Node& body = presentation::Child(*interfaceResultObj, "Statistics");
    ui::Node& status = presentation::Child(body, "Status");
    const bool hasStar = star > 0;
    // Set for both outcomes, because a result without a star leaves these nodes hidden for the
    // next one. The glyph and the title are filled either way, so ResultStatisticsShow can measure
    // the row even when it is hidden.
    presentation::Child(status, "Icon").SetShown(hasStar);
    presentation::Child(status, "Title").SetShown(hasStar);
    SetIcon(presentation::Child(status, "Icon"), kIconStar,
        star == 2 ? skin.resultStateIconStarSilverColor : skin.resultStateIconStarGoldColor);
    UITextCreate(presentation::Child(status, "Title"), InterfaceText(star == 2 ? 80 : 79),
        skin.resultStateTitleStyle);
    ResultStatisticsCreateElem("Area", 0, InterfaceText(texts::kReading));
    ResultStatisticsCreateElem("AreaVoice", 1, InterfaceText(texts::kListening));
}

void Main::ResultStatisticsCreateElem(std::string_view name, int mode, std::string_view title)
{
    const screenSkin& skin = Skin();
    const learning::ResultTotals totals = ResultTotalsNow();
    ui::Node& counter = presentation::Child(*interfaceResultObj, "Statistics/" + std::string(name));
    const int questions = mode == 0 ? totals.textQuestions : totals.voiceQuestions;
    ui::Text& state = UITextCreate(presentation::Child(counter, "State"),
        "0/" + std::to_string(questions), skin.resultStatisticsStateStyle);
    const buttonStyle s = ButtonStyleAt(skin.resultStatisticsStateStyle);
    // The two colours tell the kinds of question apart here; they do not depend on how many
    // answers were right.
    state.color = mode == 0 ? s.fontColorOk : s.fontColorFail;
    UITextCreate(presentation::Child(counter, "Title"), title, skin.resultStatisticsTitleStyle);
}

ui::Vec2 Main::ResultStatisticsShowElem(std::string_view name)
{
    const screenSkin& skin = Skin();
    ui::Node& counter = presentation::Child(*interfaceResultObj, "Statistics/" + std::string(name));
    ui::Node& state
        = UITextUpdate(presentation::Child(counter, "State"), skin.resultStatisticsStateStyle, 0);
    ui::Node& title
        = UITextUpdate(presentation::Child(counter, "Title"), skin.resultStatisticsTitleStyle, 0);
    // Both as wide as the wider, their texts centred over each other.
    const float wide = std::max(state.Size().x, title.Size().x);
    state.SetSize({wide, state.Size().y});
    title.SetSize({wide, title.Size().y});
    counter.SetSize({wide, state.Size().y + title.Size().y});
    state.SetLocalPosition({0, 0, 0});
    title.SetLocalPosition({0, -state.Size().y, 0});
    return counter.Size();
}

void Main::ResultStatisticsShow(bool first)
{
    if (!Ready(*this))
        return;
    ShowOnly(*this, "Statistics");
    const screenSkin& skin = Skin();
    const bool hasStar = primaryState.state > 0;
    ui::Node& body = presentation::Child(*interfaceResultObj, "Statistics");
    ui::Node& status = presentation::Child(body, "Status");
    ui::Node& text = presentation::Child(body, "Area");
    ui::Node& voice = presentation::Child(body, "AreaVoice");
    const ui::Vec2 s
        = LayOutIconRow(*this, status, skin.resultStateIconSize, 0, skin.resultStateTitleStyle);
    const ui::Vec2 c1 = ResultStatisticsShowElem("Area");
    const ui::Vec2 c2 = ResultStatisticsShowElem("AreaVoice");
    const float h = c1.y;
    const float w = screenSize.x;
    const Band band = BandOf(*this);
    ui::Vec3 at1{};
    ui::Vec3 at2{};
    ui::Vec3 atStatus{};
    if (!presentation::IsLandscape(screenSize.x, screenSize.y)) {
        const float y = band.b + (hasStar ? 0.4f : 0.5f) * band.g + h / 2;
        at1 = {-w / 4 - c1.x / 2, y, 0};
        at2 = {w / 4 - c2.x / 2, y, 0};
        // Measured from the screen's centre, not from the band: a quarter of the row lies above
        // it. This y becomes the body's top even when the star row is hidden, which keeps room for
        // the row below the total.
        atStatus = {-s.x / 2, s.y / 4, 0};
    } else if (hasStar) {
        // The star row stands over two counters side by side in the right half. With h = 100 the
        // star row's top is 92 above the middle of the room and the counters run from 8 above to
        // 92 below, so the whole is balanced about the middle.
        at1 = {w / 8 - c1.x / 2, band.b + band.g + 0.08f * h, 0};
        at2 = {3 * w / 8 - c2.x / 2, at1.y, 0};
        atStatus = {w / 4 - s.x / 2, band.b + band.g + 0.92f * h, 0};
    } else {
        // Without a star the counters are stacked, 0.2 g apart. With g = 250 and h = 100, k is
        // 125: the first runs from 125 to 25 above the middle and the second from 25 to 125 below.
        // atStatus stays at zero, a body top that ResultTotalShow does not use in landscape.
        const float k = (0.2f * band.g + 2 * h) / 2;
        at1 = {w / 4 - c1.x / 2, band.b + band.g + k, 0};
        at2 = {w / 4 - c2.x / 2, band.b + band.g + h - k, 0};
    }
    // At the largest scale the counters' padding can reach past the side of a landscape screen:
    // they are kept on it.
    at1.x = std::clamp(at1.x, -w / 2, std::max(-w / 2, w / 2 - c1.x));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a counter wider than the screen then starts at the left edge. For w = 800 and a
    // width of 300, x stays within -400 and 100.
    at2.x = std::clamp(at2.x, -w / 2, std::max(-w / 2, w / 2 - c2.x));
    text.SetLocalPosition(at1);
    voice.SetLocalPosition(at2);
    status.SetLocalPosition(atStatus);
    SetBodyTop(*this, band.b, atStatus.y);
    if (!first)
        return;
    const float d = hasStar ? 0.05f : 0.0f;
    if (hasStar)
        SlideIn(*this, status, 0, {});
    SlideIn(*this, text, d, [this] { ResultActionCount(3); });
    SlideIn(*this, voice, d + 0.05f, [this] { ResultActionCount(4); });
}

} // namespace mirvella
