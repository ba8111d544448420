// Answer histories and level progress: recording answers, marking phrases known, saving a
// level and a lesson of several levels, and restoring a level's known phrases.
#include "app/controller/Main.h"

#include <algorithm>
#include <map>

#include "app/controller/Log.h"
#include "app/learning/CatalogueRules.h"
#include "app/learning/Ratings.h"
#include "app/persistence/Keys.h"
#include "platform/store/Preferences.h"

namespace mirvella {

float Main::DictionaryPhraseRating(int btime, std::span<const uint8_t> data) const
{
    return learning::PhraseRating(Now(), btime, data, dictTimeIntervals);
}

int Main::DictionaryTimeInterval(int ptime, int id) const
{
    return learning::TimeInterval(dictTimeIntervals, ptime, id);
}

RatingPair Main::RatePhrase(const phraseState2& record) const
{
    return learning::RateRecord(record, Now(), dictTimeIntervals);
}

phraseState2 Main::DictionaryConvertPhraseState(const phraseState& pdata) const
{
    return learning::ConvertPhraseState(pdata, Now(), dictTimeIntervals);
}

// Records one answer in the lesson's dictState and refreshes its rating in memory; nothing is
// stored until DictionarySaveLevel or DictionarySaveLevels runs. An id outside dictState is
// ignored.
void Main::DictionaryPhraseState(int id, bool state)
{
    if (id < 0 || static_cast<size_t>(id) >= dictState.size())
        return;
    phraseState2& record = dictState[static_cast<size_t>(id)];
    // The clock is read once so that the rebase and the new rating work from the same moment.
    int now = Now();
    // The rebase comes before the answer is appended, so the new answer joins a record already
    // based on the present time.
    learning::Rebase(record, now, dictTimeIntervals);
    learning::AppendAnswer(record, gameQuestionMode, state);
    if (static_cast<size_t>(id) < phrasesStates.size())
        phrasesStates[static_cast<size_t>(id)]
            = learning::RateRecord(record, now, dictTimeIntervals);
}

// Changes the state of one phrase directly in the stored records of the current level; dictState
// is left as it is.
void Main::DictionaryUpdatePhraseState(int phraseid, uint8_t newstate)
{
    std::string key
        = persistence::RecordKey(gameUser, gameLangDest, learning::LevelId(gameSection, gameLevel));
    // A level with no readable or no stored records starts from fresh ones, one per text in
    // phrasesDest, so the mark can still be kept.
    std::vector<phraseState2> records = RecordsRead(key).value_or(std::vector<phraseState2>{});
    if (records.empty())
        records.assign(phrasesDest.size(), phraseState2{});
    if (phraseid < 0 || static_cast<size_t>(phraseid) >= records.size()) {
        Log("marking phrase " + std::to_string(phraseid) + " of " + key + ": no such record");
        return;
    }
    records[static_cast<size_t>(phraseid)].state = newstate;
    records[static_cast<size_t>(phraseid)].questionIter = gameIter;
    SavesSave("iter", gameIter, true);
    platform.prefs.WriteInt(persistence::IterKey(key), gameIter);
    RecordsWrite(key, records);
}

// Stores dictState as the records of level `id`, so dictState and phrasesStates must hold exactly
// that level's phrases, in phrase order, when this is called.
void Main::DictionarySaveLevel(int id)
{
    store::Preferences& prefs = platform.prefs;
    std::string key
        = persistence::RecordKey(gameUser, gameLangDest, learning::LevelId(gameSection, id));
    prefs.WriteInt(persistence::IterKey(key), learning::HighestIter(dictState));
    RecordsWrite(key, dictState);

    // The records are already written at this point; an id without an entry in levelStates only
    // skips progress, favourites and unlocking.
    if (id < 0 || static_cast<size_t>(id) >= levelStates.size())
        return;
    auto level = static_cast<size_t>(id);
    levelState progress = learning::LevelProgress(phrasesStates);
    // Progress is worked out afresh from the ratings, so the state with its lock and stars has to
    // be carried over from the old entry.
    progress.state = levelStates[level].state;
    levelStates[level] = progress;

    if (level < favLevels.size() && level < favStates.size()) {
        const std::vector<int>& favourites = favLevels[level];
        std::vector<RatingPair>& ratings = favStates[level];
        // Entry k of both lists belongs to the same favourite, so the loop stops at the shorter
        // list, and phrases outside this level's ratings keep their old pair.
        for (size_t k = 0; k < favourites.size() && k < ratings.size(); ++k) {
            auto phrase = static_cast<size_t>(favourites[k]);
            if (favourites[k] >= 0 && phrase < phrasesStates.size())
                ratings[k] = phrasesStates[phrase];
        }
    }

    // Reaching a total of 20 opens the following level, but only if it is still locked, because
    // the empty text written below would replace records it already has.
    if (progress.total >= 20 && level + 1 < levelStates.size()
        && levelStates[level + 1].state == kLevelLocked) {
        levelStates[level + 1].state = kLevelOpen;
        std::string next = persistence::RecordKey(
            gameUser, gameLangDest, learning::LevelId(gameSection, id + 1));
        prefs.WriteString(next, "");
        prefs.WriteInt(persistence::IterKey(next), 0);
    }
}

// Saves a lesson whose phrases come from several levels, one level at a time. Afterwards dictState
// and phrasesStates hold the last level handled, no longer the lesson's own list.
void Main::DictionarySaveLevels()
{
    struct Entry {
        int phrase;
        phraseState2 record;
        RatingPair rating;
    };
    // The lesson's results are copied out first because loading each level below refills dictState
    // and phrasesStates.
    std::map<int, std::vector<Entry>> byLevel; // ascending level order
    for (size_t i = 0; i < phrasesLoc.size() && i < dictState.size() && i < phrasesStates.size();
         ++i) {
        int locator = phrasesLoc[i];
        byLevel[learning::LocatorLevel(locator)].push_back(
            {learning::LocatorPhrase(locator), dictState[i], phrasesStates[i]});
    }

    for (const auto& [level, entries] : byLevel) {
        int num = 0;
        DictionaryLoadLevelState(level, gameLangDest, num);
        bool known = level >= 0 && static_cast<size_t>(level) < levelStates.size();
        // Taken before DictionarySaveLevel replaces the entry, so that completion is noticed only
        // when this lesson brings the total to 100.
        int before = known ? levelStates[static_cast<size_t>(level)].total : 0;
        for (const Entry& entry : entries) {
            // The level's full records are loaded by now, and only the phrases played are
            // overwritten; a negative phrase number turns into a huge index and is skipped.
            if (static_cast<size_t>(entry.phrase) < dictState.size()) {
                dictState[static_cast<size_t>(entry.phrase)] = entry.record;
                phrasesStates[static_cast<size_t>(entry.phrase)] = entry.rating;
            }
        }
        DictionarySaveLevel(level);
        if (!known)
            continue;
        levelState& saved = levelStates[static_cast<size_t>(level)];
        if (before < 100 && saved.total == 100) {
            // The integer division keeps the hundreds: a state of 201 gives 200, to which the
            // completed value is added.
            saved.state = saved.state / 100 * 100 + kLevelCompleted; // the stars stay
            std::string key = persistence::RecordKey(
                gameUser, gameLangDest, learning::LevelId(gameSection, level));
            platform.prefs.WriteInt(persistence::StateKey(key), saved.state);
        }
    }
}

} // namespace mirvella
