// The lesson's end: the level saved and maybe completed, the favourites saved back into their
// levels, a star check's stars, an unlock check's levels opened; then the result screen or, after
// an intro, the mode list.
#include "app/learning/LessonEnd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/controller/Constants.h"
#include "app/controller/Main.h"
#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "platform/store/Preferences.h"

namespace mirvella::learning {

int LessonLength(int mode, int section, int sizeIndex, int openCount)
{
    if (openCount <= 0)
        return 0;
    const auto s = static_cast<size_t>(section == 1 ? 1 : 0);
    if (mode >= 1 && mode <= 4) {
        const int size = gameLessonSizeArray[static_cast<size_t>(
            std::clamp(sizeIndex, 0, static_cast<int>(gameLessonSizeArray.size()) - 1))];
        // The size is taken relative to the largest one. With 25 items and a largest size of 10,
        // size 5 gives 12.5 and so 12 questions. openCount does not cap this, so a lesson can have
        // more questions than open phrases.
        const float share = static_cast<float>(maxLevelItems[s])
            / static_cast<float>(gameLessonSizeArray.back()) * static_cast<float>(size);
        return static_cast<int>(std::nearbyint(share)); // the default rounding: halves to even
    }
    if (mode == 10 || mode == 20)
        return std::min(openCount, segmentCheckQuestionsMax[s]);
    return openCount;
}

int CheckPercent(int right, int length)
{
    // The division drops the fraction, so 17 right out of 19 is 89 and stays below the 90 mark.
    return length > 0 ? right * 100 / length : 0;
}

int CheckStars(int percent)
{
    if (percent >= 90)
        return 1;
    return percent >= 70 ? 2 : 0;
}

bool CheckUnlocks(int percent)
{
    return percent >= 90;
}

LevelRange SegmentLevels(std::span<const int> segmentRow, int segment)
{
    // The default range runs from 0 to -1, so a caller's loop over it does nothing.
    if (segment < 0 || static_cast<size_t>(segment) >= segmentRow.size())
        return {};
    // The row holds the end of each segment, exclusive. With ends 3 and 7, segment 0 covers levels
    // 0 to 2 and segment 1 covers 3 to 6.
    const int first = segment < 1 ? 0 : segmentRow[static_cast<size_t>(segment) - 1];
    return {first, segmentRow[static_cast<size_t>(segment)] - 1};
}

LevelRange UnlockRange(
    std::span<const int> partRow, std::span<const int> segmentRow, int segment, int levelCount)
{
    const LevelRange levels = SegmentLevels(segmentRow, segment);
    if (levels.first > levels.last)
        return {};
    const int part = PartId(partRow, levels.first);
    // If no part holds the level, the range starts at level 0.
    const int first = part < 0 ? 0 : partRow[static_cast<size_t>(part)];
    // One level past the segment is included: for levels 3 to 6 the range ends at 7, or at the
    // last existing level if that comes first.
    return {first, std::min(levels.last + 1, levelCount - 1)};
}

} // namespace mirvella::learning

namespace mirvella {

namespace {

bool IsCheck(int mode)
{
    return mode == 10 || mode == 20;
}

} // namespace

// Moves the lesson to its next question or, when none is left, to the ending that fits its mode.
// Act 1 works in each mode, act 2 only in check lessons; other values are ignored.
void Main::PlayActionComplete(int act)
{
    if (act != 1 && !(act == 2 && IsCheck(gameMode)))
        return;
    if (gameProgress < gameProgressMax) {
        AudioReset();
        PlayQuestion();
        // Tested again because PlayQuestion sets gameProgress to the maximum when it finds no
        // question, and the lesson then ends here instead of showing an empty screen.
        if (gameProgress < gameProgressMax) {
            ScreenUpdate(false);
            state = states::kPlay;
            return;
        }
    }
    // Only the two checks use this value; for them primaryState.total starts at 0 and serves as
    // the number of right answers.
    const int percent = learning::CheckPercent(primaryState.total, gameProgressMax);
    if (gameMode == 20)
        PlayEndStarCheck(percent);
    else if (gameMode == 10)
        PlayEndUnlockCheck(percent);
    else if (gameLevel == kFavouritesLevel)
        PlayEndFavourites();
    else
        PlayEndLevel();
    MenuRemove();
}

void Main::PlayEndStarCheck(int percent)
{
    store::Preferences& prefs = platform.prefs;
    SavesSave("iter", gameIter, true);
    // A check takes phrases of every available level of its segment; a locked one keeps none of
    // them, so it is still fresh when it opens.
    std::vector<int> loc;
    std::vector<phraseState2> records;
    std::vector<RatingPair> ratings;
    // Builds the three lists anew from the open levels only. They must stay parallel and equally
    // long, so a missing rating is filled with a default pair; DictionarySaveLevels stops at the
    // shortest list.
    for (size_t i = 0; i < phrasesLoc.size() && i < dictState.size(); ++i) {
        const int level = learning::LocatorLevel(phrasesLoc[i]);
        const bool open = level >= 0 && static_cast<size_t>(level) < levelStates.size()
            && levelStates[static_cast<size_t>(level)].state % 100 != 0;
        if (!open)
            continue;
        loc.push_back(phrasesLoc[i]);
        records.push_back(dictState[i]);
        ratings.push_back(i < phrasesStates.size() ? phrasesStates[i] : RatingPair{});
    }
    phrasesLoc = std::move(loc);
    dictState = std::move(records);
    phrasesStates = std::move(ratings);
    // Saving comes before the stars because it can complete a level or open the next one, and the
    // loop below builds on those states.
    DictionarySaveLevels();

    primaryState.state = learning::CheckStars(percent);
    const learning::LevelRange levels = learning::SegmentLevels(
        gameSegmentSizeArray[static_cast<size_t>(gameSection == 1 ? 1 : 0)], gameLevel);
    for (int level = levels.first; level <= levels.last; ++level) {
        if (level < 0 || static_cast<size_t>(level) >= levelStates.size())
            break;
        levelState& entry = levelStates[static_cast<size_t>(level)];
        if (entry.state % 100 == 0)
            continue;
        // The hundreds hold the stars and the rest the level's own state: silver turns 102 into
        // 202. The new result replaces the old one, so a check below 70 percent turns 102 into 2.
        entry.state = primaryState.state * 100 + entry.state % 100;
        const std::string key
            = persistence::RecordKey(gameUser, gameLangDest, learning::LevelId(gameSection, level));
        prefs.WriteInt(persistence::StateKey(key), entry.state);
    }
    state = states::kResultStart;
}

void Main::PlayEndUnlockCheck(int percent)
{
    // primaryIter was taken in GamePlayInit, so this undoes any advance made during the check.
    gameIter = primaryIter; // nothing of the check is kept
    if (!learning::CheckUnlocks(percent)) {
        primaryState.state = kLevelLocked;
        state = states::kResultStart;
        return;
    }
    primaryState.state = kLevelOpen;
    const auto s = static_cast<size_t>(gameSection == 1 ? 1 : 0);
    const learning::LevelRange range = learning::UnlockRange(gamePartSizeArray[s],
        gameSegmentSizeArray[s], gameLevel, static_cast<int>(levelStates.size()));
    for (int level = range.first; level <= range.last; ++level) {
        levelState& entry = levelStates[static_cast<size_t>(level)];
        // Levels already open are passed over, since the writes below would empty their stored
        // records. The range is cut to levelStates, so the index needs no further test.
        if (entry.state % kLevelStar != kLevelLocked)
            continue;
        entry.state = kLevelOpen;
        const std::string key
            = persistence::RecordKey(gameUser, gameLangDest, learning::LevelId(gameSection, level));
        platform.prefs.WriteString(key, "");
        platform.prefs.WriteInt(persistence::IterKey(key), 0);
    }
    state = states::kResultStart;
}

void Main::PlayEndFavourites()
{
    SavesSave("iter", gameIter, true);
    // The records go back into their real levels below, so without this reset the phrases would be
    // stored there as known.
    if (gameMode == 0) // marking known here only took the phrase out of the favourites
        for (phraseState2& record : dictState)
            if (record.state == kPhraseKnown)
                record.state = kPhraseToLearn;
    DictionarySaveLevels();
    if (gameMode == 0) {
        state = states::kModeStart;
        return;
    }
    FavProgress();
    state = states::kResultStart;
}

void Main::PlayEndLevel()
{
    SavesSave("iter", gameIter, true);
    DictionarySaveLevel(gameLevel);
    if (gameLevel >= 0 && static_cast<size_t>(gameLevel) < levelStates.size()) {
        levelState& entry = levelStates[static_cast<size_t>(gameLevel)];
        // primaryState is the copy taken when the lesson started, so the level is marked completed
        // only by the lesson that lifts it to 100, and a later replay leaves the state alone.
        if (entry.total == 100 && primaryState.total < 100) {
            // The stars in the hundreds stay: 201 becomes 202.
            entry.state = entry.state / 100 * 100 + 2;
            const std::string key = persistence::RecordKey(
                gameUser, gameLangDest, learning::LevelId(gameSection, gameLevel));
            platform.prefs.WriteInt(persistence::StateKey(key), entry.state);
        }
    }
    state = gameMode == 0 ? states::kModeStart : states::kResultStart;
}

} // namespace mirvella
