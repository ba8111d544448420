#include "app/learning/QuestionChoice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "app/controller/Constants.h"
#include "app/controller/Main.h"
#include "app/controller/Random.h"
#include "app/learning/AnswerChoice.h"
#include "app/learning/WritingPieces.h"

namespace mirvella::learning {

namespace {

// Stored stamps are outside data: a weight is kept within what a sum of three can hold.
constexpr int64_t kMaxWeight = INT_MAX / kLeastRecentPool;

int32_t StampOf(const phraseState2& record, int part)
{
    return part == kPartQuestion ? record.questionIter : record.answerIter;
}

// Whether an entry has rested long enough since it was last used for this part.
bool HasRested(const phraseState2& record, const PickRules& rules, int gap)
{
    if (rules.part == kPartQuestion) {
        return record.questionIter == 0 || record.questionIter <= rules.primaryIter
            || static_cast<int64_t>(record.questionIter) + gap < rules.gameIter;
    }
    return record.answerIter == 0 || static_cast<int64_t>(record.answerIter) + gap < rules.gameIter;
}

} // namespace

bool IsOncePerLessonQuestion(int part, int gMode)
{
    return part == kPartQuestion
        && (gMode == kModeIntro || gMode == kModeUnlockCheck || gMode == kModeStarCheck);
}

RatedKind RateForChoice(int gMode, bool isQuestion, RatingPair pair, Random& random)
{
    if (gMode == kModeListening)
        return {pair.y, kListeningQuestion};
    RatedKind out{pair.x, kTextQuestion};
    if (gMode != kModeLearn || pair.x < dictListenRateThreshold)
        return out;
    // A phrase that reads well is ranked by how well it is heard, mapped onto the upper band.
    constexpr float kBand = 1.0f - dictListenRateThreshold;
    const float mapped = dictListenRateThreshold + kBand * pair.y;
    if (mapped < pair.x)
        out.kind = kListeningQuestion;
    if (isQuestion && pair.x < 1.0f && mapped < 1.0f) {
        // The closer the two ratings, the likelier the kind flips, so neither kind is predictable.
        const float bound = 1.0f - std::fabs(pair.x - mapped) / kBand * 0.5f;
        if (random.Range(0.0f, bound) > 0.5f)
            out.kind = mapped >= pair.x ? kListeningQuestion : kTextQuestion;
    }
    if (mapped < pair.x)
        out.rating = mapped;
    return out;
}

void BringLeastRecentForward(
    std::span<int> candidates, std::span<const phraseState2> records, int part)
{
    const int count = static_cast<int>(candidates.size());
    const int front = std::min(count - 1, kLeastRecentPool);
    for (int p = 0; p < front; ++p) {
        int32_t smallest = StampOf(records[candidates[p]], part);
        for (int q = p + 1; q < count; ++q) {
            const int32_t stamp = StampOf(records[candidates[q]], part);
            if (stamp < smallest) {
                std::swap(candidates[p], candidates[q]);
                smallest = stamp;
            }
        }
    }
}

int WeightedPosition(std::span<const int> weights, int r)
{
    int64_t sum = 0;
    for (size_t p = 0; p < weights.size(); ++p) {
        sum += weights[p];
        if (sum > r)
            return static_cast<int>(p);
    }
    return 0;
}

namespace {

// The entries the pick chooses among, with the kind each would be asked in.
struct Candidates {
    std::vector<int> ids;
    std::vector<uint8_t> kinds; // by entry
    float best = 2.0f;          // the lowest rating among them (rated picks only)
};

// Once-per-lesson questions take every entry not yet asked in this lesson; other picks take the
// rested entries of the lowest rating.
Candidates Gather(const PickRules& rules, std::span<const phraseState2> records,
    std::span<const RatingPair> ratings, int count, int gap, bool isListening, Random& random)
{
    const bool isQuestion = rules.part == kPartQuestion;
    const bool isOncePerLesson = IsOncePerLessonQuestion(rules.part, rules.gMode);
    Candidates out;
    out.kinds.assign(static_cast<size_t>(count), kTextQuestion);
    for (int i = 0; i < count; ++i) {
        const phraseState2& record = records[i];
        if (isQuestion && record.state == kPhraseKnown)
            continue;
        if (isOncePerLesson) {
            if (record.questionIter > rules.primaryIter)
                continue;
            out.ids.push_back(i);
            if (rules.gMode == kModeStarCheck && isListening)
                out.kinds[i] = kListeningQuestion;
            continue;
        }
        if (!HasRested(record, rules, gap))
            continue;
        const RatedKind rated = RateForChoice(rules.gMode, isQuestion, ratings[i], random);
        if (rated.rating < out.best) {
            out.ids.assign(1, i);
            out.best = rated.rating;
        } else if (rated.rating == out.best) {
            out.ids.push_back(i);
        } else {
            continue;
        }
        out.kinds[i] = static_cast<uint8_t>(rated.kind);
    }
    return out;
}

// Among the least recently used candidates, the longer one has rested the likelier it is taken.
int WeightedLeastRecent(const PickRules& rules, std::span<int> candidates,
    std::span<const phraseState2> records, Random& random)
{
    BringLeastRecentForward(candidates, records, rules.part);
    const int pool = std::min(static_cast<int>(candidates.size()), kLeastRecentPool);
    int weights[kLeastRecentPool] = {};
    int total = 0;
    for (int p = 0; p < pool; ++p) {
        const int64_t weight
            = static_cast<int64_t>(rules.gameIter) - StampOf(records[candidates[p]], rules.part);
        weights[p] = static_cast<int>(std::clamp<int64_t>(weight, 0, kMaxWeight));
        total += weights[p];
    }
    return WeightedPosition(std::span<const int>(weights, pool), random.Range(0, total));
}

} // namespace

std::optional<PhrasePick> PickPhrase(const PickRules& rules, std::span<const phraseState2> records,
    std::span<const RatingPair> ratings, Random& random)
{
    const int count = static_cast<int>(std::min(records.size(), ratings.size()));
    if (count == 0)
        return std::nullopt;
    const bool isQuestion = rules.part == kPartQuestion;

    int gap = dictPhraseQuestionMinFreq;
    bool isListening = false;
    if (isQuestion) {
        // The k-th question of a lesson of N entries is a listening one with chance k / N.
        const float chance
            = static_cast<float>(rules.gameIter - rules.primaryIter) / static_cast<float>(count);
        isListening = random.Range(0.0f, 1.0f) < chance;
    } else if (rules.part == kPartAnswer) {
        gap = count >= 10 ? dictPhraseAnswerMinFreq : 0;
    }

    Candidates candidates = Gather(rules, records, ratings, count, gap, isListening, random);
    if (candidates.ids.empty())
        return std::nullopt;

    // Learn rule: when everything that may be asked is fully rated, the lesson has nothing to
    // teach unless the level is complete and is being reviewed.
    if (rules.gMode == kModeLearn && isQuestion && candidates.best >= 1.0f
        && rules.levelTotal != 100)
        return std::nullopt;

    const int position = IsOncePerLessonQuestion(rules.part, rules.gMode)
        ? random.Range(0, static_cast<int>(candidates.ids.size()))
        : WeightedLeastRecent(rules, candidates.ids, records, random);
    const int id = candidates.ids[position];
    return PhrasePick{id, candidates.kinds[id]};
}

bool DrawReverse(int gameMode, int questionKind, int reverseSetting, Random& random)
{
    if ((gameMode != kModeLearn && gameMode != kModeReading) || questionKind != kTextQuestion)
        return false;
    // The setting is stored data; an index outside the table takes its nearest end.
    const int index
        = std::clamp(reverseSetting, 0, static_cast<int>(gameReverseTaskArray.size()) - 1);
    const float chance = gameReverseTaskArray[index];
    return chance > 0.0f && random.Range(0.0f, 1.0f) <= chance;
}

} // namespace mirvella::learning

namespace mirvella {

bool Main::DictionaryGeneratePhrase(int part, int gMode, int& id, int& mode)
{
    if (part == learning::kPartQuestion && gMode == learning::kModeIntro && questionId >= 0) {
        const int forced = questionId;
        questionId = -1;
        // A forced entry that is no longer in the lesson is forgotten and the choice goes on.
        if (forced < static_cast<int>(dictState.size())) {
            id = forced;
            mode = learning::kTextQuestion;
            return true;
        }
    }
    id = 0;
    mode = learning::kTextQuestion;

    learning::PickRules rules;
    rules.part = part;
    rules.gMode = gMode;
    rules.gameIter = gameIter;
    rules.primaryIter = primaryIter;
    if (gameLevel == kFavouritesLevel)
        rules.levelTotal = favState.total;
    else if (gameLevel >= 0 && gameLevel < static_cast<int>(levelStates.size()))
        rules.levelTotal = levelStates[gameLevel].total;

    const std::optional<learning::PhrasePick> pick
        = learning::PickPhrase(rules, dictState, phrasesStates, platform.random);
    if (!pick)
        return false;
    id = pick->id;
    mode = pick->mode;
    return true;
}

bool Main::DictionaryGenerate()
{
    ++gameIter;
    if (!DictionaryGeneratePhrase(
            learning::kPartQuestion, gameMode, gameQuestion, gameQuestionMode))
        return false;
    dictState[gameQuestion].questionIter = gameIter;

    if (learning::DrawReverse(gameMode, gameQuestionMode, gameReverseTask, platform.random))
        gameQuestionModeReverse = true;

    std::vector<int> choices{gameQuestion};
    dictState[gameQuestion].answerIter = gameIter;
    gameAnswerStages.clear();
    gameAnswerStageMax = 0;

    if (learning::HasAnswerChoices(gameMode)) {
        if (gameSection == 1) {
            choices = learning::VariantChoices();
        } else {
            learning::PickRules rules;
            rules.part = learning::kPartAnswer;
            rules.gMode = gameQuestionMode == learning::kListeningQuestion
                ? learning::kModeListening
                : learning::kModeLearn;
            rules.gameIter = gameIter;
            rules.primaryIter = primaryIter;
            learning::AddAnswerPhrases(rules, dictState, phrasesStates, platform.random, choices);
        }
    }

    if (gameMode == learning::kModeWriting) {
        learning::WritingTiles tiles
            = learning::BuildWritingTiles(gameQuestion, phrasesDest, gameSection, platform.random);
        gameAnswerStages = std::move(tiles.stages);
        gameAnswerStageMax = tiles.stageMax;
        gameAnswerList = learning::OrderPieces(tiles.numbers, gameAnswerStages);
    } else {
        gameAnswerList = learning::DrawDisplayOrder(std::move(choices), platform.random);
    }
    return true;
}

} // namespace mirvella
