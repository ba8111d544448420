/*
 * Builds the list of ids a question offers and the order in which they are shown. The ids are
 * either fixed variant numbers or phrases picked one by one, where each pick marks its record
 * before the next is made. The order is drawn by emptying a by-value copy of the list.
 */
#include "app/learning/AnswerChoice.h"

#include "app/controller/Random.h"

namespace mirvella::learning {

bool HasAnswerChoices(int gameMode)
{
    return gameMode == kModeLearn || gameMode == kModeListening || gameMode == kModeReading
        || gameMode == kModeUnlockCheck || gameMode == kModeStarCheck;
}

std::vector<int> VariantChoices()
{
    std::vector<int> variants;
    variants.reserve(kLineVariants);
    for (int k = 0; k < kLineVariants; ++k)
        variants.push_back(k);
    return variants;
}

int AddAnswerPhrases(const PickRules& rules, std::span<phraseState2> records,
    std::span<const RatingPair> ratings, Random& random, std::vector<int>& choices)
{
    int added = 0;
    for (; added < kAnswerPhrases; ++added) {
        const std::optional<PhrasePick> pick = PickPhrase(rules, records, ratings, random);
        if (!pick)
            break;
        choices.push_back(pick->id);
        records[pick->id].answerIter = rules.gameIter;
    }
    return added;
}

std::vector<int> DrawDisplayOrder(std::vector<int> choices, Random& random)
{
    std::vector<int> order;
    order.reserve(choices.size());
    while (!choices.empty()) {
        // k indexes choices directly, so the draw has to exclude its upper bound.
        const int k = random.Range(0, static_cast<int>(choices.size()));
        order.push_back(choices[k]);
        choices.erase(choices.begin() + k);
    }
    return order;
}

} // namespace mirvella::learning
