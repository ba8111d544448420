/*
 * Keeps the favourite phrases of each level, stores them as text, and builds a lesson from them.
 * favLevels holds phrase numbers and favStates their ratings, and the two must stay parallel,
 * level by level and entry by entry. FavReadStored sizes both from the catalogue's level count, so
 * the language level counts have to be read first. FavUpdateList then changes single entries, and
 * FavProgress and DictionaryLoadFavState draw on the result.
 */
#include "app/learning/Favourites.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/controller/Log.h"
#include "app/controller/Main.h"
#include "app/learning/CatalogueRules.h"
#include "app/learning/FavouritesText.h"
#include "app/learning/Ratings.h"
#include "app/persistence/Keys.h"
#include "platform/store/Preferences.h"

namespace mirvella::learning {

// Returns true only if the phrase list changed; adding a phrase already there or removing an
// absent one leaves both lists alone.
bool UpdateFavourite(std::vector<int>& phrases, std::vector<RatingPair>& pairs, int phrase,
    bool isAdd, RatingPair pair)
{
    const auto found = std::find(phrases.begin(), phrases.end(), phrase);
    if (isAdd) {
        if (found != phrases.end())
            return false;
        phrases.push_back(phrase);
        pairs.push_back(pair);
        return true;
    }
    if (found == phrases.end())
        return false;
    // The position is taken before the erase, which invalidates `found`, and is then used to drop
    // the matching pair.
    const auto at = found - phrases.begin();
    phrases.erase(found);
    if (at < static_cast<std::ptrdiff_t>(pairs.size()))
        pairs.erase(pairs.begin() + at);
    return true;
}

std::vector<RatingPair> AllFavouritePairs(std::span<const std::vector<RatingPair>> favStates)
{
    std::vector<RatingPair> all;
    for (const std::vector<RatingPair>& level : favStates)
        all.insert(all.end(), level.begin(), level.end());
    return all;
}

int FavouritesCount(std::span<const std::vector<int>> favLevels)
{
    size_t count = 0;
    for (const std::vector<int>& level : favLevels)
        count += level.size();
    return static_cast<int>(count);
}

} // namespace mirvella::learning

namespace mirvella {

namespace {

// Phrases per level of a section; the favourites text cannot name any other phrase.
int SectionPhraseCount(int section)
{
    return section == 1 ? maxLevelItems[1] : maxLevelItems[0];
}

} // namespace

void Main::FavReadStored()
{
    // Both lists get an entry for every level even when nothing is stored, so later code can index
    // them by level.
    const auto levelCount = static_cast<size_t>(std::max(CatalogueLevelCount(), 0));
    favLevels.assign(levelCount, {});
    favStates.assign(levelCount, {});
    const std::string key = persistence::FavKey(gameUser, gameLangDest, gameSection);
    if (!platform.prefs.Exists(key))
        return;
    std::optional<std::vector<std::vector<int>>> read
        = learning::ReadFavourites(platform.prefs.ReadString(key, ""), static_cast<int>(levelCount),
            SectionPhraseCount(gameSection));
    if (!read) {
        Log("favourites: the stored text of " + key + " is not a version and a list; ignored");
        return;
    }
    favLevels = std::move(*read);
    // Each favourite gets a default pair for now; RateFavourites overwrites them as the levels
    // load. It fills existing entries only, so without this sizing the ratings would be lost.
    for (size_t level = 0; level < levelCount; ++level)
        favStates[level].assign(favLevels[level].size(), RatingPair{});
}

// Adds the phrase when `act` is kFavAdd and removes it for any other value. A locator such as
// 1002003 yields level 2 and phrase 3; its section digit is not used, since lists and key belong
// to gameSection.
void Main::FavUpdateList(int pid, int act)
{
    if (pid < 0)
        return;
    const int level = learning::LocatorLevel(pid);
    const int phrase = learning::LocatorPhrase(pid);
    if (level >= static_cast<int>(favLevels.size()))
        return;
    const bool isAdd = act == learning::kFavAdd;
    // The stored text has a letter only for the level's own phrases.
    if (isAdd && phrase >= SectionPhraseCount(gameSection))
        return;
    if (favStates.size() != favLevels.size())
        favStates.resize(favLevels.size());
    const RatingPair pair
        = phrase < static_cast<int>(phrasesStates.size()) ? phrasesStates[phrase] : RatingPair{};
    // Only a real change is stored: the text's version tells the account sync which device
    // changed its favourites last, and a stored no-op would override another device's change.
    if (!learning::UpdateFavourite(favLevels[level], favStates[level], phrase, isAdd, pair))
        return;
    platform.prefs.WriteString(persistence::FavKey(gameUser, gameLangDest, gameSection),
        learning::FormatFavourites(gameIter, favLevels));
    // The same gameIter goes into the stored text and the saved counter, so the two agree.
    SavesSave("iter", gameIter, true);
}

// Only the progress figures are copied; anything else in favState keeps its value. The result is
// as current as the pairs in favStates.
void Main::FavProgress()
{
    const levelState progress = learning::LevelProgress(learning::AllFavouritePairs(favStates));
    favState.progressX = progress.progressX;
    favState.progressY = progress.progressY;
    favState.total = progress.total;
}

// Joins the favourites of all usable levels into one lesson. Every load overwrites the lesson
// lists, so the levels are set aside first and combined afterwards, with phrasesLoc recording
// where each question came from.
void Main::DictionaryLoadFavState()
{
    struct KeptLevel {
        int level = 0;
        std::vector<int> phrases;
        std::vector<phraseState2> records;
        std::vector<RatingPair> ratings;
    };
    const auto levelsOf = [this](int lang) {
        return lang >= 0 && lang < static_cast<int>(gameLangLevels.size()) ? gameLangLevels[lang]
                                                                           : 0;
    };
    const int available = std::min(levelsOf(gameLangDest), levelsOf(gameLangSrc));

    std::vector<KeptLevel> kept;
    for (int level = 0; level < static_cast<int>(favLevels.size()); ++level) {
        if (favLevels[level].empty())
            continue;
        // Levels are visited in ascending order, so every later one is out of reach too.
        if (level >= available)
            break;
        int num = 0;
        DictionaryLoadLevelState(level, gameLangDest, num);
        // Each load refills the lesson lists, so they are taken over rather than copied.
        kept.push_back({level, favLevels[level], std::exchange(dictState, {}),
            std::exchange(phrasesStates, {})});
    }

    // If no level was loaded, the lists still hold the previous lesson, so they are cleared even
    // though the exchange above empties them after each load.
    phrasesLoc.clear();
    dictState.clear();
    phrasesStates.clear();
    for (const KeptLevel& source : kept) {
        for (int phrase : source.phrases) {
            // A stored level shorter than its favourites (an older or damaged record list) has
            // nothing to play for the missing phrases.
            if (phrase < 0 || phrase >= static_cast<int>(source.records.size())
                || phrase >= static_cast<int>(source.ratings.size()))
                continue;
            // All three lists are extended together, and a skipped phrase is left out of each, so
            // their indices keep matching.
            dictState.push_back(source.records[phrase]);
            phrasesStates.push_back(source.ratings[phrase]);
            phrasesLoc.push_back(learning::PhraseLocator(gameSection, source.level, phrase));
        }
    }
}

} // namespace mirvella
