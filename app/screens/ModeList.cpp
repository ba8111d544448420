// The mode list of a level or of the favourites: the six lesson modes, each with its icon.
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

// The gameLevel value that means the favourites are open instead of a catalogue level.
constexpr int kFavourites = 991;
// Mode ids in display order. The same id names the item's node, picks its look and ends up in
// gameMode, so reordering this row moves items without changing what they start.
constexpr std::array<int, 6> kModeOrder{0, 8, 1, 4, 2, 3};

struct ModeLook {
    int id;
    char32_t icon;
    // A pointer to a member, so the table can be constexpr while the colour itself is read from
    // the skin's style when the item is built.
    ui::Color itemStyle::*color;
    // An InterfaceText index. Modes 0 and 8 share one title and differ by icon and description.
    int title;
};

constexpr std::array<ModeLook, 6> kModeLooks{{
    {0, screens::kIconIntro, &itemStyle::iconIntroColor, 2},
    {8, screens::kIconBgIntro, &itemStyle::iconBgIntroColor, 2},
    {1, screens::kIconLearn, &itemStyle::iconLearnColor, 3},
    {4, screens::kIconReading, &itemStyle::iconReadingColor, 60},
    {2, screens::kIconListen, &itemStyle::iconListenColor, 61},
    {3, screens::kIconWriting, &itemStyle::iconWritingColor, 98},
}};

// Searches by id, so the table's order does not matter. An id without an entry gives null, and
// ModeButtonCreate then adds no item.
const ModeLook* LookOf(int mode)
{
    for (const ModeLook& look : kModeLooks)
        if (look.id == mode)
            return &look;
    return nullptr;
}

// Only the background intro and learn describe themselves.
bool HasDescription(int mode)
{
    return mode == 8 || mode == 1;
}

} // namespace

void Main::GameModeInit()
{
    // The final false leaves helpMess as it was when the layout runs.
    screens::EnterListScreen(*this, states::kModeStart, states::kMode, &Main::ModeHeadCreate,
        &Main::ModeListCreate, false);
}

void Main::ModeHeadCreate()
{
    // Taken once and captured by value, so the back button keeps matching the title it was built
    // with. The favourites go back to the part list, a level to its level list.
    const bool favourites = gameLevel == kFavourites;
    screens::ListHeadCreate(
        *this, presentation::kIconBack,
        [this, favourites] { favourites ? GamePartInit() : GameLevelInit(); },
        favourites ? InterfaceText(texts::kFavourites)
                   : InterfaceText(texts::kLevel) + " " + DictionaryLevelName(gameLevel));
}

void Main::ModeListCreate()
{
    screens::ListItemsClear(*this);
    // AddItem needs the list's content to exist, so this check comes before the first item is
    // made.
    if (!listButtonsObj)
        return;
    for (int mode : kModeOrder)
        ModeButtonCreate(mode);
}

void Main::ModeButtonCreate(int mode)
{
    const ModeLook* look = LookOf(mode);
    if (!look)
        return;
    const itemStyle s = ItemStyleAt(Skin().modeStyle);
    ui::Node& item
        = screens::AddItem(*this, screens::ItemKind::Mode, "Button_mode_" + std::to_string(mode));
    item.AddImage().color = s.bgColor;
    ui::Node& icon = presentation::Child(item, "Icon");
    // Applies the table's member pointer to this style: the square behind the glyph gets the
    // mode's own colour, while the glyph takes the shared iconColor.
    icon.AddImage().color = s.*(look->color);
    ui::Image& picture = presentation::Child(icon, "Image").AddImage();
    picture.glyph = look->icon;
    picture.color = s.iconColor;
    ui::Text& title = presentation::Child(item, "Title").AddText();
    title.text = InterfaceText(look->title);
    screens::ItemTextLook(title, s.titleFontStyle, s.titleFontColor);
    ui::Node& descNode = presentation::Child(item, "Description");
    // ModeButtonShow reads this shown flag to choose between its two layouts, so it has to be set
    // before the layout pass.
    descNode.SetShown(HasDescription(mode));
    ui::Text& desc = descNode.AddText();
    // Modes other than 8 and 1 receive the second text as well, but their description node is
    // hidden.
    desc.text = mode == 8
        ? InterfaceText(texts::kBackgroundListening)
        : InterfaceText(texts::kReading) + " + " + InterfaceText(texts::kListening);
    screens::ItemTextLook(desc, s.descFontStyle, s.descFontColor);
    screens::ItemTouch(item, [this, mode] { ModeAction(mode); });
}

// Sizes one item for the given width and places its children. HangFrom takes the depth of a
// child's bottom edge, so each depth below is a top edge plus the child's own height.
void Main::ModeButtonShow(ui::Node& item, float width)
{
    const itemStyle s = ItemStyleAt(Skin().modeStyle);
    const float u = baseUnit;
    const float px = s.padding.x * u;
    const float py = s.padding.y * u;
    const float pz = s.padding.z * u;
    const float iw = s.iconSize.x * u;
    const float ih = s.iconSize.y * u;
    ui::Node& icon = presentation::Child(item, "Icon");
    icon.SetSize({iw, ih});
    icon.AddImage().cornerRadius = ih / 2;
    screens::HangFrom(icon, px, py + ih);
    presentation::Child(icon, "Image").SetSize({0.7f * iw, 0.7f * ih});
    // The icon and its padding alone set the height; the texts are centred within it and do not
    // enlarge it.
    const float height = 2 * py + ih;
    const float x0 = px + iw + pz;
    // What is left between the icon's gap and the right padding; longer texts wrap at this width.
    const float room = width - x0 - px;
    ui::Node& descNode = presentation::Child(item, "Description");
    ui::Node& titleNode = presentation::Child(item, "Title");
    // Fitted before placing, because the wrapped height goes into the centring.
    const ui::Vec2 t = screens::FitText(titleNode, static_cast<int>(s.titleFontSize * u), room);
    if (!descNode.IsShownSelf()) {
        // With height 60 and a title 20 high, the depth is 40, so the title spans 20 to 40.
        screens::HangFrom(titleNode, x0, (height + t.y) / 2); // centred on the icon
    } else {
        // Title over description, the pair centred on the icon.
        const ui::Vec2 d = screens::FitText(descNode, static_cast<int>(s.descFontSize * u), room);
        const float gap = 0.2f * py;
        // With height 60, title 20, gap 2 and description 14, top is 12: the title's bottom lies
        // at 32 and the description's at 48, leaving 12 below as well.
        const float top = (height - t.y - gap - d.y) / 2;
        screens::HangFrom(titleNode, x0, top + t.y);
        screens::HangFrom(descNode, x0, top + t.y + gap + d.y);
    }
    item.SetSize({width, height});
    item.AddImage().cornerRadius = 0.3f * u;
}

void Main::ModeListShow(bool first)
{
    screens::ListBody body;
    body.margin = Skin().modeButtonMargin;
    body.showItem = [this](ui::Node& item, float width) { ModeButtonShow(item, width); };
    body.animate = [this](ui::Node& item, int k, bool) {
        // Each item's delay is 0.1 s longer than the one before, so the third (k = 2) gets 0.2 s.
        // An item without the move behaviour is left where the layout put it.
        if (auto* move = item.GetBehaviour<presentation::ActionMove>())
            move->Action({1, 0, 0}, true, static_cast<float>(k) * 0.1f, 0.5f, screenSize.x, {});
    };
    screens::ListBodyShow(*this, body, first);
}

void Main::ModeAction(int mode)
{
    // Touches count only while the list is running. The first accepted one changes the state, so a
    // second quick touch cannot replace the chosen mode.
    if (state != states::kMode)
        return;
    gameMode = mode;
    state = states::kPlayStart;
}

} // namespace mirvella
