// The menu stack: panels pushed over the current screen, their head and item area, the slide in
// and out with the mask's fade, and what a close does when the settings that shape the whole app
// changed while the menu was open.
#include "app/menus/MenuPanels.h"

#include <charconv>
#include <string>

#include "app/controller/Main.h"
#include "app/menus/MenuTables.h"
#include "app/presentation/ListMotion.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace mirvella::menus {

// Reverses the naming in MenuOpen, where a panel is called by the prefix and its menu id. The
// node's name is the only place the id is kept, so the stack depends on this round trip.
std::optional<int> PanelId(std::string_view name)
{
    // The "less or equal" also turns away the bare prefix, which has no number behind it.
    if (name.size() <= kPanelPrefix.size() || name.substr(0, kPanelPrefix.size()) != kPanelPrefix)
        return std::nullopt;
    const std::string_view digits = name.substr(kPanelPrefix.size());
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The whole rest must be a number that fits an int: "12" gives 12, while "12a" stops before
    // the "a" and gives nothing.
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return id;
}

// Gives the number of the interface text for the head. No value means no head at all, back button
// included, which is how the languages menu looks during the first-run setup.
std::optional<int> MenuTitle(int id, int state)
{
    switch (id) {
    case kMenuMain:
        return state >= states::kPlayRootFirst && state <= states::kPlayRootLast ? 40 : 6;
    case kMenuProfiles:
        return 43;
    case kMenuProfileNew:
    case kMenuProfileEdit:
        return 93;
    case kMenuLanguages:
        if (state >= states::kSectionStart)
            return 44;
        return std::nullopt;
    case kMenuSettings:
        return 8;
    case kMenuAbout:
        return 45;
    case kMenuInformation:
        return 81;
    default:
        return std::nullopt;
    }
}

// Compares the settings at opening with those at closing and names one effect. The first matching
// test wins, so the order runs from the widest effect to the narrowest: if both profile and skin
// changed, the result is ProfileChanged.
CloseKind CloseEffect(
    int top, int state, const std::optional<Snapshot>& before, const Snapshot& now)
{
    if (top != kMenuProfiles && top != kMenuProfileNew && top != kMenuLanguages
        && top != kMenuSettings)
        return CloseKind::Plain;
    // Stands before the comparisons, so during the setup a close leads back to it even when
    // nothing was changed.
    if (state < states::kSectionStart)
        return CloseKind::BackToSetup;
    // Without an earlier snapshot the current one is compared with itself, so no setting counts as
    // changed.
    const Snapshot was = before.value_or(now);
    if (now.user != was.user)
        return CloseKind::ProfileChanged;
    if (now.langSrc != was.langSrc || now.langDest != was.langDest)
        return CloseKind::LanguagesChanged;
    // Away from the section screen these menus lead back to the sections even if nothing differs.
    // A new skin or scale therefore needs no kind of its own there.
    if (state != states::kSection)
        return CloseKind::LeaveToSections;
    if (now.skin != was.skin)
        return CloseKind::SkinChanged;
    if (now.scale != was.scale)
        return CloseKind::ScaleChanged;
    return CloseKind::Unchanged;
}

// Must name exactly the kinds for which MenuCloseApply calls MenuRemove. MenuClose stops on them;
// otherwise it would go on to slide out a panel that no longer exists.
bool CloseRemovesAll(CloseKind kind)
{
    return kind == CloseKind::BackToSetup || kind == CloseKind::ProfileChanged
        || kind == CloseKind::LeaveToSections;
}

} // namespace mirvella::menus

namespace mirvella {

namespace {

constexpr float kSlideSeconds = 0.3f;
constexpr int kMenuMain = menus::kMenuMain;

// The node starts with no size. MenuAreaUpdate gives it its place and size once the screen areas
// are known, and can repeat that after a change of scale.
ui::Node& Placed(ui::Node& parent, std::string name)
{
    ui::Node& n = parent.AddChild(std::move(name));
    n.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    n.SetPivot({0, 0});
    n.SetSizeDelta({0, 0});
    return n;
}

// A menu panel: the mask, the sliding area with its background, head and scrolled item area.
// Every node hangs from its bottom-left corner in the screen-centred frame of the areas.
ui::Node& BuildPanel(ui::Node& parent, std::string name)
{
    // The node names used below form the paths by which the other methods find these parts, such
    // as "Area/ItemsArea/Viewport/Content", so a renamed node must be renamed in those paths too.
    ui::Node& panel = parent.AddChild(std::move(name));
    panel.SetAnchors({0, 0}, {1, 1});
    panel.SetPivot({0.5f, 0.5f});
    panel.SetSizeDelta({0, 0});
    panel.SetAnchoredPosition({0, 0});

    ui::Node& mask = Placed(panel, "Bg");
    mask.AddImage();
    mask.AddButton();
    mask.AddBehaviour<presentation::ActionColor>();

    ui::Node& area = Placed(panel, "Area");
    area.AddBehaviour<presentation::ActionMove>();
    Placed(area, "Bg").AddImage();

    ui::Node& head = Placed(area, "Head");
    ui::Node& icon = Placed(head, "ButtonTitleIcon");
    // The button's own image is fully transparent; what shows is the glyph in the child node.
    icon.AddImage().color = {0, 0, 0, 0};
    icon.AddButton();
    ui::Node& glyph = icon.AddChild("Image");
    glyph.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    glyph.SetPivot({0.5f, 0.5f});
    glyph.AddImage().glyph = presentation::kIconBack;
    Placed(head, "Title").AddText().vAlign = ui::VAlign::Middle;

    ui::Node& items = Placed(area, "ItemsArea");
    ui::ScrollView& scroll = items.AddScrollView();
    (void)scroll;
    items.AddBehaviour<presentation::ScrollbarScroll>();
    ui::Node& viewport = items.AddChild("Viewport");
    viewport.SetAnchors({0, 0}, {1, 1});
    viewport.SetPivot({0.5f, 0.5f});
    viewport.SetSizeDelta({0, 0});
    // Items scrolled past the edge would otherwise be drawn over the head.
    viewport.SetClipsChildren(true);
    ui::Node& content = viewport.AddChild("Content");
    // Anchored along the viewport's top edge with its pivot there too, so the content grows
    // downwards as it gets taller.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0, 1});
    content.SetSizeDelta({0, 0});
    ui::Node& bar = items.AddChild("Scrollbar");
    bar.SetAnchors({1, 0}, {1, 1});
    bar.SetPivot({1, 0.5f});
    bar.SetSizeDelta({0, 0});
    bar.AddBehaviour<presentation::ScrollbarHide>();
    ui::Node& handle = bar.AddChild("Handle");
    handle.SetAnchors({0, 1}, {1, 1});
    handle.SetPivot({0.5f, 1});
    handle.AddImage().color = {0, 0, 0, 0};
    return panel;
}

ui::Color Transparent(ui::Color c)
{
    // Red, green and blue are kept so that the fade changes only the opacity and doesn't drift
    // towards another colour.
    c.a = 0.0f;
    return c;
}

} // namespace

// The order user, native language, learned language, skin, scale is repeated where
// menuSettingsPrimary is written and where MenuClose reads it back; all of them must agree.
menus::Snapshot Main::MenuSnapshotNow() const
{
    return {gameUser, gameLangSrc, gameLangDest, gameSkin, gameScale};
}

ui::Node* Main::MenuPanel(int id)
{
    // Searches from the top of the stack, so if a menu is open twice the upper panel is found. A
    // name without a valid id never equals id.
    for (auto it = menuLayers.rbegin(); it != menuLayers.rend(); ++it)
        if (menus::PanelId((*it)->Name()) == id)
            return *it;
    return nullptr;
}

void Main::MenuOpen(int id, bool instant)
{
    // Set before anything is built, because the methods called by MenuCreate find their panel and
    // rows through stateMenu.
    stateMenu = id;
    // Read before the new panel is pushed. The first panel switches the interface over, and
    // MenuCloseOk switches it back when the last one goes.
    const bool firstPanel = menuLayers.empty();
    if (firstPanel) {
        ScreenInit();
        InterfaceSwitch();
    }
    AudioMenuOpened(firstPanel);
    const menus::Snapshot now = MenuSnapshotNow();
    menuSettingsPrimary = {now.user, now.langSrc, now.langDest, now.skin, now.scale};
    ui::Node* parent = interfaceMenuObj;
    // Without an interface object to hang from, the panels go under a root of their own, which is
    // created once and kept for later openings.
    if (parent == nullptr) {
        if (!menuOffscreenRoot)
            menuOffscreenRoot = std::shared_ptr<ui::Node>(ui::Node::Create("Menu"));
        parent = menuOffscreenRoot.get();
    }
    ui::Node& panel = BuildPanel(*parent, std::string(menus::kPanelPrefix) + std::to_string(id));
    panel.SetLocalPosition({0, 0, 0});
    menuLayers.push_back(&panel);
    MenuCreate(!instant);
}

// The order matters: the head and items are created first, then MenuAreaUpdate works out the item
// area's height and stores it, and only then does ItemsAreaUpdate run. first asks for the slide
// in; MenuClose passes false to refresh a panel that is already in place.
void Main::MenuCreate(bool first)
{
    MenuAreaCreate();
    MenuItemsCreate();
    MenuAreaUpdate(first);
    ItemsAreaUpdate();
}

void Main::MenuAreaCreate()
{
    ui::Node* panel = MenuPanel(stateMenu);
    if (panel == nullptr)
        return;
    const screenSkin& skin = Skin();
    ui::Node& mask = presentation::Child(*panel, "Bg");
    ui::Button& button = mask.AddButton();
    // This method runs again when a panel is rebuilt before it is uncovered. Without this, the
    // listeners would add up and one touch would call MenuCloseBg several times.
    button.RemoveAllListeners();
    button.AddListener([this] { MenuCloseBg(); });
    mask.AddImage().color = skin.menuColorMask;
    presentation::Child(*panel, "Area/Bg").AddImage().color = skin.menuColorBg;

    const std::optional<int> title = menus::MenuTitle(stateMenu, state);
    ui::Node& head = presentation::Child(*panel, "Area/Head");
    // Hidden parts are also skipped by MenuAreaUpdate, which then leaves no room for the head.
    for (const auto& child : head.Children())
        child->SetShown(title.has_value());
    if (title) {
        UIButtonImageCreate(presentation::Child(head, "ButtonTitleIcon"), skin.headIconMenuColor,
            [this] { MenuClose(); });
        UITextCreate(
            presentation::Child(head, "Title"), InterfaceText(*title), skin.headButtonTitleStyle);
    }
    presentation::Child(*panel, "Area/ItemsArea/Scrollbar/Handle").AddImage().color
        = skin.sliderColor;
}

presentation::Area Main::MenuPanelArea(int id) const
{
    // The main menu has an area of its own; the others use area 0, the same one the mask covers.
    const size_t index = id == kMenuMain ? 1 : 0;
    return index < screenAreasMenu.size() ? screenAreasMenu[index] : presentation::Area{};
}

void Main::MenuAreaUpdate(bool first)
{
    ui::Node* panel = MenuPanel(stateMenu);
    // Areas 0 to 5 are used below, so an unfinished layout is left alone.
    if (panel == nullptr || screenAreasMenu.size() < 6)
        return;
    std::vector<presentation::Area>& a = screenAreasMenu;
    const presentation::Area p = MenuPanelArea(stateMenu);
    const float u = baseUnit;
    const screenSkin& skin = Skin();

    ui::Node& mask = presentation::Child(*panel, "Bg");
    mask.SetLocalPosition({a[0].x, a[0].y, 0});
    mask.SetSize({a[0].z, a[0].w});
    ui::Node& bg = presentation::Child(*panel, "Area/Bg");
    bg.SetLocalPosition({p.x, p.y, 0});
    bg.SetSize({p.z, p.w});

    ui::Node& icon = presentation::Child(*panel, "Area/Head/ButtonTitleIcon");
    // Reset first, so that a panel without a back button doesn't inherit the head height of the
    // panel laid out before it.
    a[2].w = 0.0f;
    if (icon.IsShownSelf()) {
        UIButtonImageUpdate(icon,
            {skin.headIconButtonSize.x * u, skin.headIconButtonSize.y * u, skin.headIconSize.x * u,
                skin.headIconSize.y * u});
        const float b = icon.Size().y;
        // The area's y is the head's top edge, and nodes are placed by their bottom edge. With a
        // top of 300 and an icon 40 high, the icon sits at 260, and a title 20 high is centred on
        // it at 270.
        icon.SetLocalPosition({a[2].x, a[2].y - b, 0});
        a[2].w = b;
    }
    ui::Node& title = presentation::Child(*panel, "Area/Head/Title");
    if (title.IsShownSelf()) {
        UITextUpdate(title, skin.headButtonTitleStyle, 0);
        title.SetLocalPosition({a[3].x, a[2].y - a[2].w / 2 - title.Size().y / 2, 0});
    }

    ui::Node& items = presentation::Child(*panel, "Area/ItemsArea");
    const float bottom = a[5].y + a[5].w;
    // What remains between the head and the bottom area, less the gap in a[4].y. With a head top
    // of 300, head height 40, gap 10 and bottom -300, the height is 550 and the item area ends at
    // 250, just below the head.
    const float height = a[2].y - a[2].w - a[4].y - bottom;
    items.SetLocalPosition({a[4].x, bottom, 0});
    items.SetSize({p.z, height});
    presentation::Child(items, "Scrollbar").SetSizeDelta({skin.sliderSize * u, 0});
    ui::Node& handle = presentation::Child(items, "Scrollbar/Handle");
    handle.SetSizeDelta({0, handle.SizeDelta().y}); // exactly the bar's width
    if (ui::ScrollView* scroll = items.GetScrollView())
        scroll->ScrollToTop();
    // Only the height is written back. a[4].y is the gap read above, so overwriting it would
    // distort the next layout.
    a[4].w = height;

    if (first)
        MenuSlideIn(*panel, p.z);
}

// Puts the area at its resting place and the mask at full colour, then hands the actions the far
// end of the movement: one panel width to the left, and transparent. MenuClose runs the same pair
// outwards with false.
void Main::MenuSlideIn(ui::Node& panel, float distance)
{
    ui::Node& area = presentation::Child(panel, "Area");
    area.SetLocalPosition({0, 0, 0});
    area.GetBehaviour<presentation::ActionMove>()->Action(
        {-1, 0, 0}, true, 0, kSlideSeconds, distance, {});
    ui::Node& mask = presentation::Child(panel, "Bg");
    const ui::Color full = Skin().menuColorMask;
    mask.AddImage().color = full;
    mask.GetBehaviour<presentation::ActionColor>()->Action(
        Transparent(full), true, 0, kSlideSeconds, {});
}

void Main::MenuCloseApply(menus::CloseKind kind)
{
    using menus::CloseKind;
    switch (kind) {
    case CloseKind::BackToSetup:
        state = states::kSetup;
        MenuRemove();
        break;
    case CloseKind::ProfileChanged:
        // The new profile's saves are loaded before the interface is, and both before the state
        // goes back to the setup.
        SavesLoadAll();
        InterfaceLoad();
        state = states::kSetup;
        MenuRemove();
        break;
    case CloseKind::LanguagesChanged:
        InterfaceLoad();
        ScreenInit();
        MenuListRebuild();
        ScreenUpdate(true);
        break;
    case CloseKind::LeaveToSections:
        // The panels go first, so the section screen starts with an empty menu stack and stateMenu
        // at 0.
        MenuRemove();
        GameSectionInit();
        break;
    case CloseKind::SkinChanged:
        ScreenInit();
        MenuListRebuild();
        ScreenUpdate(true);
        break;
    case CloseKind::ScaleChanged:
        // A new scale changes only sizes, so the section list is laid out again but not rebuilt as
        // it is for a new skin.
        ScreenInit();
        ScreenUpdate(true);
        break;
    case CloseKind::Plain:
    case CloseKind::Unchanged:
        break;
    }
}

void Main::MenuListRebuild()
{
    // No ScreenClear: it would lift the head off the screen, and with a menu open the relayout
    // that follows places the list without its entrance.
    SectionHeadCreate();
    SectionListCreate();
}

void Main::MenuClose()
{
    if (menuLayers.empty() || menuClosing)
        return; // a second close while the panel slides out must not remove it twice
    std::optional<menus::Snapshot> before;
    // Any other size means no snapshot was stored, and CloseEffect then sees no changed setting.
    if (menuSettingsPrimary.size() == 5)
        before = menus::Snapshot{menuSettingsPrimary[0], menuSettingsPrimary[1],
            menuSettingsPrimary[2], menuSettingsPrimary[3], menuSettingsPrimary[4]};
    const menus::CloseKind kind = menus::CloseEffect(stateMenu, state, before, MenuSnapshotNow());
    // Applied before the slide starts, so the screen behind already shows the new settings as the
    // panel uncovers it.
    MenuCloseApply(kind);
    if (menus::CloseRemovesAll(kind))
        return;
    const menus::Snapshot now = MenuSnapshotNow();
    // The changes have been applied, so the snapshot is renewed; otherwise closing the next panel
    // would find the same difference and apply it again.
    menuSettingsPrimary = {now.user, now.langSrc, now.langDest, now.skin, now.scale};

    ScreenBlock(true);
    menuClosing = true;
    const int top = stateMenu;
    if (menuLayers.size() > 1) {
        // The panel below shows what changed above it once it is uncovered.
        if (const std::optional<int> below
            = menus::PanelId(menuLayers[menuLayers.size() - 2]->Name())) {
            // MenuCreate works on the menu in stateMenu, so the panel below is named for the
            // rebuild and the closing one put back afterwards. From here on menuItems already
            // describes the panel below.
            stateMenu = *below;
            MenuCreate(false);
            stateMenu = top;
        }
    }
    ui::Node& panel = *menuLayers.back();
    const presentation::Area p = MenuPanelArea(top);
    ui::Node& mask = presentation::Child(panel, "Bg");
    mask.GetBehaviour<presentation::ActionColor>()->Action(
        Transparent(Skin().menuColorMask), false, 0, kSlideSeconds, {});
    // Only the movement carries the callback. The mask's fade lasts equally long and has none, so
    // MenuCloseOk runs once per close.
    presentation::Child(panel, "Area")
        .GetBehaviour<presentation::ActionMove>()
        ->Action({-1, 0, 0}, false, 0, kSlideSeconds, p.z, [this] { MenuCloseOk(); });
}

void Main::MenuCloseOk()
{
    ScreenBlock(false);
    menuClosing = false;
    if (menuLayers.empty())
        return;
    // Removed before the pop, which would lose the pointer to the node.
    ObjectRemove(*menuLayers.back());
    menuLayers.pop_back();
    // The panel now on top gives the current menu; 0 stands for no menu and triggers the return to
    // the screen below.
    stateMenu = menuLayers.empty() ? 0 : menus::PanelId(menuLayers.back()->Name()).value_or(0);
    if (stateMenu == 0) {
        AudioMenuClosed();
        InterfaceSwitch();
    }
}

void Main::MenuCloseBg()
{
    // During the setup a touch beside the panel does nothing, so the languages menu can't be
    // dismissed that way before a choice is confirmed.
    if (stateMenu != 0 && state >= states::kSectionStart)
        MenuClose();
}

// Drops the whole stack at once without a slide. The list holds plain pointers, so it is cleared
// together with the nodes.
void Main::MenuRemove()
{
    stateMenu = 0;
    for (ui::Node* panel : menuLayers)
        ObjectRemove(*panel);
    menuLayers.clear();
    if (menuClosing) {
        // A slide out was cut short: its end never comes to lift the blocking layer.
        menuClosing = false;
        ScreenBlock(false);
    }
}

void Main::MenuFromMessage(int id)
{
    Message("");
    MenuOpen(id, false);
}

} // namespace mirvella
