// The rows a menu panel shows and the items built from them.
#include "app/menus/MenuCatalogue.h"

#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Node.h"

namespace mirvella::menus {

bool LessonOnScreen(int state)
{
    return state >= 130 && state <= 139;
}

namespace {

// Whether a row appears at all (rows that are only inactive still appear).
bool Shown(When when, const MenuContext& c)
{
    switch (when) {
    case When::NativeIsOne:
        return c.langSrc == 1;
    case When::LessonModeUpTo4:
        return c.gameMode >= 0 && c.gameMode <= 4;
    case When::FavouritesLesson:
        return c.gameMode == 0 && c.gameLevel == kFavouritesLevel;
    case When::OtherMode0Lesson:
        return c.gameMode == 0 && c.gameLevel != kFavouritesLevel;
    case When::FirstRunSetup:
        return c.state < 90;
    default:
        return true;
    }
}

bool Active(When when, const MenuContext& c)
{
    if (when == When::HasTwoProfiles)
        return c.profiles >= 2;
    if (when == When::HasRoomForProfile)
        return c.profiles < maxUsers;
    return true;
}

} // namespace

std::vector<Entry> EntriesOf(int id, const MenuContext& context)
{
    std::vector<Entry> entries;
    for (const Row& row : RowsOf(id, LessonOnScreen(context.state))) {
        if (!Shown(row.when, context))
            continue;
        Entry entry{row, Active(row.when, context)};
        if (id == kMenuLanguages && context.state < 90 && row.pos == 0)
            entry.row.pos = 1; // the setup's languages menu sits in the middle
        entries.push_back(entry);
    }
    return entries;
}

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
        if (piece.size() >= kBold.size() && piece.substr(0, kBold.size()) == kBold) {
            line.bold = true;
            piece.remove_prefix(kBold.size());
        }
        line.text = std::string(piece);
        lines.push_back(std::move(line));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return lines;
}

} // namespace mirvella::menus

namespace mirvella {

menus::MenuContext Main::MenuContextNow() const
{
    return {state, gameLangSrc, gameMode, gameLevel, static_cast<int>(userIds.size())};
}

void Main::MenuItemsCreate()
{
    // PLACEHOLDER until the menu items land: the panel's content is only cleared; the entries of
    // menus::EntriesOf become items once the item routines exist.
    ui::Node* panel = MenuPanel(stateMenu);
    if (panel == nullptr)
        return;
    ui::Node& content = presentation::Child(*panel, "Area/ItemsArea/Viewport/Content");
    std::vector<ui::Node*> doomed;
    for (const auto& child : content.Children())
        if (!child->IsDestroyedSelf())
            doomed.push_back(child.get());
    for (ui::Node* child : doomed)
        ObjectRemove(*child);
}

} // namespace mirvella
