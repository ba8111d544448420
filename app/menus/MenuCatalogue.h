#pragma once
// Which rows of a menu's table a panel shows in the situation it opens in, and whether each is
// active: the lesson menu's entries depend on the lesson's mode and level, the main menu's
// information page on the native language, the profile buttons on the number of profiles, the
// languages menu's confirming button on the first-run setup.

#include <string>
#include <string_view>
#include <vector>

#include "app/menus/MenuTables.h"

namespace mirvella::menus {

struct MenuContext {
    int state = 0;
    int langSrc = 0;
    int gameMode = 0;
    int gameLevel = 0;
    int profiles = 1;
};

struct Entry {
    Row row;
    bool active = true; // false: drawn in the inactive style and does nothing
};

inline constexpr int kFavouritesLevel = 991;

bool LessonOnScreen(int state);

// The entries of menu id in order; empty for the settings and information pages and unknown ids.
std::vector<Entry> EntriesOf(int id, const MenuContext& context);

// The information page's lines: text split at "|"; a line starting with "[B]" is bold and loses
// those three characters.
struct InfoLine {
    std::string text;
    bool bold = false;
};
std::vector<InfoLine> InformationLines(std::string_view text);

} // namespace mirvella::menus
