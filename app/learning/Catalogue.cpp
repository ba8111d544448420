// The level catalogue: available levels, part and level names, loading a level's records and
// assembling a check lesson.
#include "app/controller/Main.h"

#include <algorithm>

#include "app/controller/Random.h"
#include "app/learning/CatalogueRules.h"
#include "app/learning/Ratings.h"
#include "app/persistence/Keys.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {
// The per-section arrays are read at slot 0 or 1; any section other than 1 uses slot 0.
int SectionIndex(int section)
{
    return section == 1 ? 1 : 0;
}
} // namespace

void Main::DictionaryLevels()
{
    int section = SectionIndex(gameSection);
    for (size_t lang = 0; lang < gameLangLevels.size(); ++lang) {
        int stored = platform.prefs.ReadInt(
            persistence::LevelCountKey(static_cast<int>(lang), gameSection), 0);
        // Stored counts are held within 0 and the section's size, so a damaged value cannot lead
        // to levels that do not exist. A language with no stored count has no levels.
        gameLangLevels[lang] = std::clamp(stored, 0, sectionLevels[section]);
    }
}

// A level is usable only if both languages have it: with 40 and 25 levels the count is 25. A
// language index out of range gives 0. DictionaryLevels must have filled gameLangLevels before.
int Main::CatalogueLevelCount() const
{
    auto levelsOf = [this](int lang) {
        if (lang < 0 || static_cast<size_t>(lang) >= gameLangLevels.size())
            return 0;
        return gameLangLevels[static_cast<size_t>(lang)];
    };
    return std::min(levelsOf(gameLangDest), levelsOf(gameLangSrc));
}

int Main::DictionaryPartId(int level) const
{
    return learning::PartId(gamePartSizeArray[SectionIndex(gameSection)], level);
}

std::string Main::DictionaryPartName(int part) const
{
    return std::to_string(part + 1);
}

std::string Main::DictionaryLevelName(int level) const
{
    return learning::LevelName(gamePartSizeArray[SectionIndex(gameSection)], level);
}

// Replaces dictState and phrasesStates with the level's records and their ratings, index for
// index; `num` receives the phrases not yet known. The result tells whether a record list could be
// read, even an empty one, although an empty list is filled with default records just like a
// missing one.
bool Main::DictionaryLoadLevelState(int id, int lang, int& num)
{
    dictState.clear();
    std::string key = persistence::RecordKey(gameUser, lang, learning::LevelId(gameSection, id));
    std::optional<std::vector<phraseState2>> records = RecordsRead(key);
    bool exists = records.has_value();
    if (records && !records->empty())
        dictState = std::move(*records);
    else
        dictState.assign(
            static_cast<size_t>(maxLevelItems[SectionIndex(gameSection)]), phraseState2{});

    num = 0;
    phrasesStates.clear();
    phrasesStates.reserve(dictState.size());
    int now = Now();
    for (const phraseState2& record : dictState) {
        phrasesStates.push_back(learning::RateRecord(record, now, dictTimeIntervals));
        if (record.state != kPhraseKnown)
            num += 1;
    }
    return exists;
}

// Works in two passes, because the quota can be set only when the candidate counts of all levels
// are known. level2 is included, but levels beyond the catalogue are left out.
void Main::DictionaryCreateLevel(int level1, int level2)
{
    struct Kept {
        int level;
        std::vector<int> candidates;
        std::vector<phraseState2> records;
        std::vector<RatingPair> ratings;
    };
    std::vector<Kept> kept;
    int available = CatalogueLevelCount();
    for (int level = level1; level <= level2 && level < available; ++level) {
        int num = 0;
        DictionaryLoadLevelState(level, gameLangDest, num);
        std::vector<int> candidates;
        std::vector<float> sums;
        for (size_t i = 0; i < dictState.size(); ++i) {
            if (dictState[i].state == kPhraseToLearn) {
                candidates.push_back(static_cast<int>(i));
                sums.push_back(phrasesStates[i].x + phrasesStates[i].y);
            }
        }
        learning::OrderBySum(candidates, sums);
        // Records and ratings are copied because loading the next level overwrites both lists.
        kept.push_back({level, std::move(candidates), dictState, phrasesStates});
    }

    std::vector<int> counts;
    counts.reserve(kept.size());
    for (const Kept& k : kept)
        counts.push_back(static_cast<int>(k.candidates.size()));
    int quota = learning::CheckQuota(counts, segmentCheckQuestionsMax[SectionIndex(gameSection)]);

    phrasesLoc.clear();
    dictState.clear();
    phrasesStates.clear();
    for (Kept& k : kept) {
        int m = std::min(quota, static_cast<int>(k.candidates.size()));
        if (m <= 0)
            continue;
        // Shuffles only the first m candidates among themselves. OrderBySum has put the lowest
        // sums in front, so chance decides the order within a level but not which phrases are
        // asked.
        for (int i = 0; i < m; ++i)
            std::swap(k.candidates[static_cast<size_t>(i)],
                k.candidates[static_cast<size_t>(platform.random.Range(i, m))]);
        // The three lists grow together; one index must name the same question in each of them.
        for (int i = 0; i < m; ++i) {
            auto phrase = static_cast<size_t>(k.candidates[static_cast<size_t>(i)]);
            dictState.push_back(k.records[phrase]);
            phrasesStates.push_back(k.ratings[phrase]);
            phrasesLoc.push_back(
                learning::PhraseLocator(gameSection, k.level, static_cast<int>(phrase)));
        }
    }
}

} // namespace mirvella
