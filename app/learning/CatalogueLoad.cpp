// The catalogue load of a section (states 50 and 55): every level's progress record built from
// its stored records, levels opened behind open ones, favourites' ratings, spread over frames.
#include "app/controller/Main.h"

#include <chrono>

#include "app/learning/CatalogueRules.h"
#include "app/learning/Ratings.h"
#include "app/persistence/Keys.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {

constexpr int kLevelsPerFrame = 100;

// The status of level i, which was just loaded into dictState (exists: its record key is there).
// A level without records opens, and is stored empty, once the level before it is open and at
// least 20 % done; the first level is always open.
int LevelStatus(Main& main, size_t i, bool exists)
{
    store::Preferences& prefs = main.platform.prefs;
    const std::string key = persistence::RecordKey(
        main.gameUser, main.gameLangDest, learning::LevelId(main.gameSection, static_cast<int>(i)));
    if (exists)
        return prefs.ReadInt(persistence::StateKey(key), kLevelOpen);
    if (i == 0)
        return kLevelOpen;
    const levelState& before = main.levelStates[i - 1];
    if (before.state < kLevelOpen || before.total < 20)
        return kLevelLocked;
    prefs.WriteString(key, "");
    prefs.WriteInt(persistence::IterKey(key), 0);
    return kLevelOpen;
}

// Level i's favourites take their ratings from phrasesStates.
void RateFavourites(Main& main, size_t i)
{
    if (i >= main.favLevels.size() || i >= main.favStates.size())
        return;
    const std::vector<int>& favourites = main.favLevels[i];
    std::vector<RatingPair>& ratings = main.favStates[i];
    for (size_t k = 0; k < favourites.size() && k < ratings.size(); ++k) {
        auto phrase = static_cast<size_t>(favourites[k]);
        if (favourites[k] >= 0 && phrase < main.phrasesStates.size())
            ratings[k] = main.phrasesStates[phrase];
    }
}

// Loads the next level's record into levelStates and levelAmount.
void LoadNextLevel(Main& main)
{
    const size_t i = main.levelStates.size();
    int num = 0;
    const bool exists = main.DictionaryLoadLevelState(static_cast<int>(i), main.gameLangDest, num);
    const int levelStatus = LevelStatus(main, i, exists);
    levelState record;
    if (levelStatus >= kLevelOpen)
        record = learning::LevelProgress(main.phrasesStates);
    record.state = levelStatus;
    RateFavourites(main, i);
    main.levelAmount.push_back(num);
    main.levelStates.push_back(record);
}

// The part list, or the mode list of the level the background player was playing when the app
// stopped.
int StateAfterLoad(Main& main)
{
    if (main.serviceLevel < 0)
        return states::kPartStart;
    const int k = main.serviceLevel - main.gameSection * 1000;
    main.serviceLevel = -1;
    if (k == kFavouritesLevel) {
        main.gameLevel = kFavouritesLevel;
        return states::kModeStart;
    }
    if (k < 0 || static_cast<size_t>(k) >= main.levelStates.size()
        || main.levelStates[static_cast<size_t>(k)].state < kLevelOpen)
        return states::kPartStart;
    main.gameLevel = k;
    main.gamePart = main.DictionaryPartId(k) + 1;
    return states::kModeStart;
}

} // namespace

void Main::GameLoadInit()
{
    state = states::kLoadStart;
    DictionaryLevels();
    FavReadStored();
    levelAmount.clear();
    levelStates.clear();
    levelAmount.reserve(static_cast<size_t>(CatalogueLevelCount()));
    levelStates.reserve(static_cast<size_t>(CatalogueLevelCount()));
    // The screen steps of the start handler (controller): sound off, the loading view.
    AudioReset();
    ScreenInit();
    InterfaceSwitch();
    ScreenClear();
    LoadCreate(0);
    ScreenUpdate(false);
    state = states::kLoad;
}

void Main::GameLoad()
{
    using Clock = std::chrono::steady_clock;
    gameTime += frameTime;
    const Clock::time_point start = Clock::now();
    const auto slice = std::chrono::duration<double>(1.0 / minFrameRate);

    store::Preferences::ReadBatch batch(platform.prefs);
    const auto levels = static_cast<size_t>(CatalogueLevelCount());
    int loaded = 0;
    while (levelStates.size() < levels) {
        LoadNextLevel(*this);
        loaded += 1;
        if (Clock::now() - start > slice || loaded >= kLevelsPerFrame)
            break;
    }
    if (levelStates.size() < levels)
        return;
    state = StateAfterLoad(*this);
}

} // namespace mirvella
