// Emptying the favourites of the section, after asking.
#include "app/controller/InterfaceTexts.h"
#include "app/controller/Main.h"
#include "app/learning/FavouritesText.h"
#include "app/persistence/Keys.h"
#include "platform/store/Preferences.h"

namespace mirvella {

void Main::FavClear()
{
    Message(
        InterfaceText(texts::kClearFavouritesQuestion), InterfaceText(texts::kClearFavourites),
        [this] { FavClearOk(); }, InterfaceText(texts::kCancel), [this] { MessageOff(); });
}

void Main::FavClearOk()
{
    MessageOff();
    // The inner lists are emptied but the outer ones keep their entry per level, so code that
    // indexes favLevels or favStates by level number still finds one.
    for (auto& level : favLevels)
        level.clear();
    for (auto& ratings : favStates)
        ratings.clear();
    // With all lists empty this writes only the version and the equals sign, for example "12=" at
    // gameIter 12.
    platform.prefs.WriteString(persistence::FavKey(gameUser, gameLangDest, gameSection),
        learning::FormatFavourites(gameIter, favLevels));
    SavesSave("iter", gameIter, true);
    state = states::kPartStart;
    MenuRemove();
}

} // namespace mirvella
