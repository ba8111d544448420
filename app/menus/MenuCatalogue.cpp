// The rows a menu panel shows and the items built from them.
#include "app/menus/MenuCatalogue.h"

#include <algorithm>

#include "app/controller/Main.h"
#include "app/learning/CatalogueRules.h"
#include "app/menus/ProfileForms.h"
#include "app/presentation/MenuItems.h"
#include "app/presentation/Scene.h"
#include "platform/device/Resources.h"
#include "platform/host/Host.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Node.h"

namespace mirvella::menus {

// Both bounds count as on screen. EntriesOf passes the result to RowsOf to choose the main menu's
// table, and MenuTitle tests the same range for its title, so a change to one range needs the same
// change in the other.
bool LessonOnScreen(int state)
{
    return state >= states::kPlayRootFirst && state <= states::kPlayRootLast;
}

namespace {

// Whether a row appears at all (rows that are only inactive still appear).
bool Shown(When when, const MenuContext& c)
{
    // Conditions without a case here, such as HasTwoProfiles, fall through to the default and
    // appear; Active then decides whether they respond.
    switch (when) {
    case When::NativeIsOne:
        return c.langSrc == 1;
    case When::LessonModeUpTo4:
        return c.gameMode >= 0 && c.gameMode <= 4;
    case When::FavouritesLesson:
        // This case and the next split mode 0 between them: a lesson at level 991 passes this one,
        // any other level passes the next, and in other modes both rows stay away.
        return c.gameMode == 0 && c.gameLevel == kFavouritesLevel;
    case When::OtherMode0Lesson:
        return c.gameMode == 0 && c.gameLevel != kFavouritesLevel;
    case When::FirstRunSetup:
        return c.state < states::kSectionStart;
    default:
        return true;
    }
}

// Decides only between normal and inactive, for rows that Shown has already let through. With one
// profile a HasTwoProfiles row is inactive, and a HasRoomForProfile row turns inactive once the
// count reaches maxUsers.
bool Active(When when, const MenuContext& c)
{
    if (when == When::HasTwoProfiles)
        return c.profiles >= 2;
    if (when == When::HasRoomForProfile)
        return c.profiles < maxUsers;
    return true;
}

} // namespace

// Keeps the table's order and drops the rows Shown refuses. Each Entry holds its own copy of the
// Row, so the position can be adjusted below without touching the table.
std::vector<Entry> EntriesOf(int id, const MenuContext& context)
{
    std::vector<Entry> entries;
    for (const Row& row : RowsOf(id, LessonOnScreen(context.state))) {
        if (!Shown(row.when, context))
            continue;
        Entry entry{row, Active(row.when, context)};
        // Only position 0 is replaced, so a row with a position of its own keeps it during the
        // setup too.
        if (id == kMenuLanguages && context.state < states::kSectionStart && row.pos == 0)
            entry.row.pos = 1; // the setup's languages menu sits in the middle
        entries.push_back(entry);
    }
    return entries;
}

// Splits without dropping anything: "[B]Hints|One||Two" becomes a bold "Hints", then "One", an
// empty line and "Two". An empty text still gives one empty line, which leaves room for blank
// lines between paragraphs.
std::vector<InfoLine> InformationLines(std::string_view text)
{
    std::vector<InfoLine> lines;
    constexpr std::string_view kBold = kInformationBold;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        std::string_view piece
            = text.substr(start, bar == std::string_view::npos ? text.npos : bar - start);
        InfoLine line;
        // Only a marker at the very start of a piece counts; one further along stays in the text.
        // A piece that is nothing but the marker becomes an empty bold line.
        if (piece.size() >= kBold.size() && piece.substr(0, kBold.size()) == kBold) {
            line.bold = true;
            piece.remove_prefix(kBold.size());
        }
        line.text = std::string(piece);
        lines.push_back(std::move(line));
        // Tested after the push, so the last piece, which has no bar behind it, is kept. A bar at
        // the very end of the text therefore adds an empty last line.
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return lines;
}

} // namespace mirvella::menus

namespace mirvella {

namespace {

using menus::Does;
using menus::Entry;
using menus::Kind;
using menus::Row;
using menus::Source;
using menus::StyleOf;

constexpr char32_t kIconDown = 0xF140; // the languages menu's arrow between its two choices
constexpr std::string_view kCompanyLine = "Tamble Studios";

// Turns the skin-independent style named in a row into the current skin's style number. It is
// looked up each time items are built, so a rebuild after a change of skin picks up the new
// styles.
int StyleIndex(const screenSkin& skin, StyleOf style)
{
    switch (style) {
    case StyleOf::MenuButton:
        return skin.menuButtonStyle;
    case StyleOf::MenuText:
        return skin.menuTextStyle;
    case StyleOf::MenuSelectTitle:
        return skin.menuSelectTitleStyle;
    case StyleOf::MenuImageDown:
        return skin.menuImageDownStyle;
    case StyleOf::MenuEdit:
        return skin.menuEditStyle;
    case StyleOf::ContinueButton:
        return skin.resultButtonContinueStyle;
    case StyleOf::MessageTitle:
        return skin.messageTitleStyle;
    case StyleOf::MessageText:
        return skin.messageTextStyle;
    }
    return skin.menuButtonStyle;
}

// Line `line` of language `lang`'s name file: its name written in language `line`.
std::string LanguageName(const Main& main, int lang, int line)
{
    const auto text
        = main.platform.resources.ReadText("Languages/" + std::to_string(lang) + "/name");
    // A missing name file gives an empty name rather than an error, so the language keeps its
    // place in the selector.
    if (!text)
        return {};
    std::string clean = *text;
    // Files with Windows line ends would otherwise leave a carriage return at the end of each
    // name.
    std::erase(clean, '\r');
    const std::vector<std::string> lines = learning::SplitLines(clean);
    // The sign is tested before the cast, since a negative line would turn into a huge index. A
    // line past the end of the file gives an empty name.
    return line >= 0 && static_cast<size_t>(line) < lines.size() ? lines[static_cast<size_t>(line)]
                                                                 : std::string();
}

} // namespace

menus::MenuContext Main::MenuContextNow() const
{
    // Filled by position, so the values must follow the field order of MenuContext. They are all
    // integers, and a swapped pair would still compile.
    return {state, gameLangSrc, gameMode, gameLevel, static_cast<int>(userIds.size())};
}

// Makes the callback for a row's button. The callbacks run long after the row's entry is gone, so
// they capture this and plain values, never the row itself. A row that does nothing gets an empty
// function.
std::function<void()> Main::MenuAction(const Row& row)
{
    switch (row.does) {
    case Does::OpenMenu: {
        const int target = row.target;
        return [this, target] { MenuOpen(target, false); };
    }
    case Does::GameReplay:
        return [this] { GameReplay(); };
    case Does::FavClear:
        return [this] { FavClear(); };
    case Does::GameRestore:
        return [this] { GameRestore(); };
    case Does::GameBreak:
        return [this] { GameBreak(); };
    case Does::GameSyncUser:
        return [this] { GameSyncUser(); };
    case Does::GameUpdateBase:
        return [this] { GameUpdateBase(); };
    case Does::MoreGames:
        return [this] { MenuMoreGames(); };
    case Does::CloseMenu:
        return [this] { MenuClose(); };
    case Does::UserSave:
        return [this] { MenuUserSave(); };
    case Does::UserDelete:
        return [this] { UserDelete(); };
    case Does::SendEmail:
        return [this] { MenuSendEmail(); };
    case Does::PrivacyPolicy:
        return [this] { MenuPrivacyPolicy(); };
    case Does::DataManagement:
        return [this] { MenuDataManagement(); };
    default:
        return {};
    }
}

std::string Main::MenuRowText(const Row& row)
{
    // The three profile fields are filled in only while the edit form is the current menu; in any
    // other panel the same sources give empty text. This relies on stateMenu being set before the
    // items are built.
    const bool edit = stateMenu == menus::kMenuProfileEdit;
    const std::string user = std::to_string(gameUser);
    switch (row.source) {
    case Source::Caption:
        return InterfaceText(row.caption);
    case Source::ProfileName:
        return edit ? UserDisplayName(gameUser) : std::string();
    case Source::ProfileLogin:
        return edit ? platform.prefs.ReadString(user + "_login", "") : std::string();
    case Source::ProfilePass:
        // The password comes from the credential store, while the login is an ordinary preference.
        // If nothing is stored the field starts empty.
        return edit ? platform.credentials.Read(user + "_pass").value_or("") : std::string();
    case Source::AppTitle:
        return bgplayerscript.GetAppName() + " "
            + (platform.host != nullptr ? platform.host->AppVersion() : host::BuildVersion());
    case Source::CompanyLine:
        return std::string(kCompanyLine);
    case Source::ContactEmail:
        return contactEmail;
    default:
        return {};
    }
}

// Fills items with the values and names with their captions, pushed in pairs so that one index
// serves both. The function stored in fun handles the choice; a row with another source leaves the
// selector empty.
void Main::MenuSelectorFill(menuItem& item, const Row& row)
{
    const int languages = static_cast<int>(gameLangLevels.size());
    switch (row.source) {
    case Source::ProfileNames:
        for (int id : userIds) {
            item.items.push_back(id);
            item.names.push_back(UserDisplayName(id));
        }
        item.fun = [this](int act) { return MenuUsersName(act); };
        break;
    case Source::NativeNames:
        for (int i = 0; i < languages; ++i) {
            item.items.push_back(i);
            // The language number is also the line number here, so each language is listed under
            // its own name for itself.
            item.names.push_back(LanguageName(*this, i, i));
        }
        item.fun = [this](int act) { return MenuLanguagesNative(act); };
        break;
    case Source::LearnNames:
        for (int i = 0; i < languages; ++i) {
            // The native language can't be the learned one. Because of the gap, a position in this
            // list is not a language number: with four languages and native language 1, items
            // holds 0, 2 and 3, so position 1 means language 2.
            if (i == gameLangSrc)
                continue;
            item.items.push_back(i);
            item.names.push_back(LanguageName(*this, i, gameLangSrc));
        }
        item.fun = [this](int act) { return MenuLanguagesLearn(act); };
        break;
    default:
        break;
    }
}

// Adds the item's record to menuItems first and then creates its node with the record's index as
// id, which ties the two together. The record must stay at that index for as long as the node
// exists.
void Main::MenuEntryCreate(ui::Node& list, const Entry& entry)
{
    const screenSkin& skin = Skin();
    const Row& row = entry.row;
    menuItem item;
    item.type = static_cast<int>(row.kind);
    item.col = row.col;
    item.align = row.align;
    // The row's gap scales the vertical margin only: with a margin of 10, a gap of 2 gives 20 and
    // a gap of 0 puts the row directly against its neighbour.
    item.padding = {skin.menuItemMargin.x, skin.menuItemMargin.y * row.gap};
    if (row.kind == Kind::Selector)
        MenuSelectorFill(item, row);
    menuItems.push_back(std::move(item));
    const int id = static_cast<int>(menuItems.size()) - 1;
    // An inactive row loses its own style whatever its kind; for a button the action is left out
    // below as well.
    const int style = entry.active ? StyleIndex(skin, row.style) : skin.menuButtonInactiveStyle;
    switch (row.kind) {
    case Kind::Button:
        ItemButtonCreate(list, MenuRowText(row), style, id,
            entry.active ? MenuAction(row) : std::function<void()>{}, row.width, row.pos);
        break;
    case Kind::Text:
        ItemTextCreate(list, MenuRowText(row), style, id, row.width, row.pos);
        break;
    case Kind::Selector:
        ItemSelectCreate(list, style, skin.menuSelectArrowStyle, id, row.width, row.pos);
        break;
    case Kind::Image: {
        const presentation::Sprite down{kIconDown, {}};
        ItemImageCreate(list, down, style, id, MenuAction(row), row.width, row.pos);
        break;
    }
    case Kind::Edit:
        // --- profile forms: the field takes more than its limit; saving refuses a long entry ---
        ItemEditCreate(list, MenuRowText(row), style, id, InterfaceText(row.caption),
            std::max(row.maxChars, menus::kFormFieldCapacity), row.editKind, row.width, row.pos);
        // --- end profile forms ---
        break;
    }
}

// Puts a label and a selector in the list for each setting, in table order. The label goes through
// MenuEntryCreate like a table row, while the selector is built here because its choices come from
// the setting's captions.
void Main::MenuSettingsCreate(ui::Node& list)
{
    const screenSkin& skin = Skin();
    for (const menus::SettingRow& setting : menus::kSettingRows) {
        Row label{Kind::Text, setting.label, StyleOf::MenuText, Does::Nothing, 0, 1, 1};
        MenuEntryCreate(list, {label, true});
        menuItem item;
        item.type = static_cast<int>(Kind::Selector);
        item.col = 3;
        item.align = 1;
        item.padding = skin.menuItemMargin;
        // Only the first count captions are choices, so count must not exceed the size of the
        // array. The items are caption numbers, and names stays empty, unlike in the profile and
        // language selectors.
        item.items.assign(setting.captions.begin(), setting.captions.begin() + setting.count);
        const menus::Setting which = setting.setting;
        item.fun = [this, which](int act) { return MenuSettingsHandle(which, act); };
        menuItems.push_back(std::move(item));
        ItemSelectCreate(list, skin.menuSelectTitleStyle, skin.menuSelectArrowStyle,
            static_cast<int>(menuItems.size()) - 1, 0, 0);
    }
}

void Main::MenuInformationCreate(ui::Node& list)
{
    const screenSkin& skin = Skin();
    // Each InfoLine owns its text, so the loop does not depend on the string InterfaceText handed
    // over. Every line becomes an item of its own, which lets bold and plain lines use different
    // styles.
    for (const menus::InfoLine& line :
        menus::InformationLines(InterfaceText(menus::kInformationText))) {
        menuItem item;
        item.type = static_cast<int>(Kind::Text);
        item.padding = skin.menuItemMargin;
        menuItems.push_back(std::move(item));
        ItemTextCreate(list, line.text,
            line.bold ? skin.messageTextBoldStyle : skin.messageTextStyle,
            static_cast<int>(menuItems.size()) - 1, 1, 0);
    }
}

// Rebuilds the items of the panel stateMenu names, which need not be the top one: MenuClose points
// stateMenu at the panel below for a moment. There is one menuItems list for all panels, so it
// describes the panel built last.
void Main::MenuItemsCreate()
{
    ui::Node* panel = MenuPanel(stateMenu);
    if (panel == nullptr)
        return;
    ui::Node& content = presentation::Child(*panel, "Area/ItemsArea/Viewport/Content");
    // The nodes are collected first so that the child list is not walked while ObjectRemove works
    // on it. Nodes already marked as destroyed are skipped, so none is removed twice.
    std::vector<ui::Node*> doomed;
    for (const auto& child : content.Children())
        if (!child->IsDestroyedSelf())
            doomed.push_back(child.get());
    for (ui::Node* child : doomed)
        ObjectRemove(*child);
    // The new nodes are numbered from 0 again, so records of the old ones must be gone before the
    // first item is added.
    menuItems.clear();

    // Must come before MenuContextNow, which counts userIds to decide which profile buttons are
    // active, and before the selector lists the same ids.
    if (stateMenu == menus::kMenuProfiles)
        UsersLoad();
    if (stateMenu == menus::kMenuSettings) {
        MenuSettingsCreate(content);
        return;
    }
    if (stateMenu == menus::kMenuInformation) {
        MenuInformationCreate(content);
        return;
    }
    for (const Entry& entry : menus::EntriesOf(stateMenu, MenuContextNow()))
        MenuEntryCreate(content, entry);
}

} // namespace mirvella
