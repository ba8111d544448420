// The section list: the words and phrases sections of the language pair, and below a heading
// the maker's two other apps.
#include <array>
#include <string>

#include "app/controller/InterfaceTexts.h"
#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "app/screens/ListLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace {

// Shows the cards from which a section is chosen and starts loading the one tapped. The ids in
// this table drive everything: their order is the order on screen, SectionButtonCreate picks
// glyph, colours and title by id, SectionButtonShow recognises the heading and the other apps by
// the name made from the id, and SectionAction decides by id what a tap does. A new id therefore
// needs a case in each of these places. GameSectionInit enters the screen, and the slide of the
// second item leads to SectionActionReady.
constexpr std::array<int, 5> kSectionItems{0, 1, 10, 11, 12};
constexpr int kHeading = 10; // the heading above the other apps

// Creation and layout both build names here; the layout compares whole names, so the two cannot
// drift apart.
std::string SectionName(int id)
{
    return "Button_section_" + std::to_string(id);
}

} // namespace

void Main::GameSectionInit()
{
    screens::EnterListScreen(*this, states::kSectionStart, states::kSection,
        &Main::SectionHeadCreate, &Main::SectionListCreate, true);
}

void Main::SectionHeadCreate()
{
    screens::ListHeadCreate(
        *this, presentation::kIconMenu, [this] { MenuOpen(100, false); },
        InterfaceText(texts::kSectionListTitle));
}

void Main::SectionListCreate()
{
    screens::ListItemsClear(*this);
    for (int id : kSectionItems)
        SectionButtonCreate(id);
}

void Main::SectionButtonCreate(int id)
{
    if (!listButtonsObj)
        return;
    const itemStyle s = ItemStyleAt(Skin().sectionStyle);
    ui::Node& item = screens::AddItem(*this, screens::ItemKind::Section, SectionName(id));
    item.AddImage().color = s.bgColor;
    ui::Node& icon = presentation::Child(item, "Icon");
    // The icon is two images: the "Icon" node is the coloured badge and its "Image" child the
    // glyph on it.
    ui::Image& picture = presentation::Child(icon, "Image").AddImage();
    picture.color = s.iconColor;
    int title = 0;
    switch (id) {
    case 0:
        picture.glyph = screens::kIconWords;
        icon.AddImage().color = s.iconIntroColor;
        title = 144;
        break;
    case 1:
        picture.glyph = screens::kIconPhrases;
        icon.AddImage().color = s.iconLearnColor;
        title = 145;
        break;
    // The other apps set no badge colour, so the icon's own image keeps the one it came with.
    case 11:
        picture.glyph = screens::kIconSelmoth;
        title = 185;
        break;
    case 12:
        picture.glyph = screens::kIconCorvith;
        title = 186;
        break;
    default:
        title = 187;
        // Must follow the background colour set above, which would bring the card's alpha back.
        item.AddImage().color.a = 0.0f; // a heading, not a card
        break;
    }
    ui::Text& text = presentation::Child(item, "Title").AddText();
    text.text = InterfaceText(title);
    screens::ItemTextLook(text, s.titleFontStyle, s.titleFontColor);
    // The heading gets an empty action, so tapping it never reaches SectionAction.
    if (id == kHeading)
        screens::ItemTouch(item, {});
    else
        screens::ItemTouch(item, [this, id] { SectionAction(id); });
}

void Main::SectionButtonShow(ui::Node& item, float width)
{
    const itemStyle s = ItemStyleAt(Skin().sectionStyle);
    const float u = baseUnit;
    const float px = s.padding.x * u;
    const float py = s.padding.y * u;
    const float pz = s.padding.z * u;
    const bool heading = item.Name() == SectionName(kHeading);
    const bool otherApp = item.Name() == SectionName(11) || item.Name() == SectionName(12);
    // The heading has no icon, so badge and glyph shrink to nothing and its title moves up by the
    // badge's height.
    const ui::Vec2 bg = heading ? ui::Vec2{} : ui::Vec2{s.bgSize.x * u, s.bgSize.y * u};
    const ui::Vec2 iconSize = heading ? ui::Vec2{}
        : otherApp                    ? ui::Vec2{0.75f * bg.x, 0.75f * bg.y} // a glyph, inset
                                      : ui::Vec2{s.iconSize.x * u, s.iconSize.y * u};
    ui::Node& icon = presentation::Child(item, "Icon");
    icon.SetSize(bg);
    icon.AddImage().cornerRadius = bg.y / 2; // a round badge
    presentation::Child(icon, "Image").SetSize(iconSize);
    // With py 20, pz 10, a badge of 80 and a title 30 high, d is 97, f is 137 and the card 171
    // high. For the heading the badge counts 0, which gives 17, 57 and 91.
    const float d = 0.85f * py + bg.y;
    screens::HangFrom(icon, 0, d);
    ui::Node& title = presentation::Child(item, "Title");
    const ui::Vec2 t
        = screens::FitText(title, static_cast<int>(s.titleFontSize * u), width - 2 * px);
    const float f = pz + d + t.y;
    screens::HangFrom(title, 0, f);
    item.SetSize({width, f + 1.7f * py});
    item.AddImage().cornerRadius = 0.3f * u;
}

void Main::SectionListShow(bool first)
{
    const bool landscape = presentation::IsLandscape(screenSize.x, screenSize.y);
    screens::ListBody body;
    body.margin = Skin().sectionButtonMargin;
    body.fullWidth = [](const std::string& name) { return name == SectionName(kHeading); };
    body.showItem = [this](ui::Node& item, float width) { SectionButtonShow(item, width); };
    body.animate = [this, landscape](ui::Node& item, int k, bool right) {
        auto* move = item.GetBehaviour<presentation::ActionMove>();
        if (!move)
            return;
        presentation::Callback ready;
        // One item carries the callback, so the follow-up runs once per entry; if the item order
        // or count changes, this index has to be checked.
        if (k == 1) // the second item: the number of sections less one
            ready = [this] { SectionActionReady(); };
        // All items come in from the same side across the full screen width; orientation and
        // column change the delay alone.
        move->Action({-1, 0, 0}, true, screens::SectionSlideDelay(k, landscape, right), 0.5f,
            screenSize.x, std::move(ready));
    };
    screens::ListBodyShow(*this, body, first);
}

void Main::SectionAction(int id)
{
    // Choosing a section leaves this state, so further taps do nothing.
    if (state != states::kSection)
        return;
    if (id == 0 || id == 1) {
        gameSection = id;
        state = states::kLoadStart;
        return;
    }
    // Ids 11 and 12 become 1 and 2 for MenuApp; the state stays, so the list is still there
    // afterwards.
    if (id == 11 || id == 12)
        MenuApp(id - 10); // the other apps' store pages
}

void Main::SectionActionReady()
{
    screens::ListReadyFollowUp(*this);
}

} // namespace mirvella
