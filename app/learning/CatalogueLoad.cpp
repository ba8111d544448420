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
    // PLACEHOLDER: stops no sound and builds no loading screen.
    state = states::kLoad;
}

void Main::GameLoad()
{
    using Clock = std::chrono::steady_clock;
    gameTime += frameTime;
    const Clock::time_point start = Clock::now();
    const auto slice = std::chrono::duration<double>(1.0 / minFrameRate);

    store::Preferences& prefs = platform.prefs;
    store::Preferences::ReadBatch batch(prefs);
    auto levels = static_cast<size_t>(CatalogueLevelCount());
    int loaded = 0;
    while (levelStates.size() < levels) {
        size_t i = levelStates.size();
        int num = 0;
        bool exists = DictionaryLoadLevelState(static_cast<int>(i), gameLangDest, num);
        std::string key = persistence::RecordKey(
            gameUser, gameLangDest, learning::LevelId(gameSection, static_cast<int>(i)));

        int levelStatus = kLevelLocked;
        if (exists) {
            levelStatus = prefs.ReadInt(persistence::StateKey(key), kLevelOpen);
        } else if (i == 0) {
            levelStatus = kLevelOpen;
        } else if (levelStates[i - 1].state >= kLevelOpen && levelStates[i - 1].total >= 20) {
            prefs.WriteString(key, "");
            prefs.WriteInt(persistence::IterKey(key), 0);
            levelStatus = kLevelOpen;
        }

        levelState record;
        if (levelStatus >= kLevelOpen)
            record = learning::LevelProgress(phrasesStates);
        record.state = levelStatus;

        if (i < favLevels.size() && i < favStates.size()) {
            for (size_t k = 0; k < favLevels[i].size() && k < favStates[i].size(); ++k) {
                auto phrase = static_cast<size_t>(favLevels[i][k]);
                if (favLevels[i][k] >= 0 && phrase < phrasesStates.size())
                    favStates[i][k] = phrasesStates[phrase];
            }
        }

        levelAmount.push_back(num);
        levelStates.push_back(record);
        loaded += 1;
        if (Clock::now() - start > slice || loaded >= kLevelsPerFrame)
            break;
    }
    if (levelStates.size() < levels)
        return;

    state = states::kPartStart;
    if (serviceLevel >= 0) {
        int k = serviceLevel - gameSection * 1000;
        if (k == kFavouritesLevel) {
            state = states::kModeStart;
            gameLevel = kFavouritesLevel;
        } else if (k >= 0 && static_cast<size_t>(k) < levels
            && levelStates[static_cast<size_t>(k)].state >= kLevelOpen) {
            state = states::kModeStart;
            gameLevel = k;
            gamePart = DictionaryPartId(k) + 1;
        }
        serviceLevel = -1;
    }
}

} // namespace mirvella
