#pragma once
// The answer choices of a question outside the writing mode: the three wordings of a phrase line
// in the phrases section, or up to four other phrases, the weakest of the same kind of question,
// in the words section; and the random order they are shown in.

#include <span>
#include <vector>

#include "app/learning/QuestionChoice.h"

namespace mirvella::learning {

inline constexpr int kAnswerPhrases = 4; // other phrases offered beside the question (words)
inline constexpr int kLineVariants = 3;  // wordings of a phrases-section line; 0 is the right one

// Whether the lesson mode offers answer choices of this kind: learn, listening, reading and both
// checks. The intro shows the question alone and the writing mode offers pieces.
bool HasAnswerChoices(int gameMode);

// The choices of a phrases-section question: the variant numbers 0, 1 and 2.
std::vector<int> VariantChoices();

// Appends up to four other lesson entries to `choices`, each picked by PickPhrase with `rules`
// (part 1, gMode 1 for a text question or 2 for a listening one) and stamped at once with
// answerIter = rules.gameIter so that it cannot be picked twice. Stops at the first pick that
// finds nothing; a question may thus get fewer choices. Returns the number appended.
int AddAnswerPhrases(const PickRules& rules, std::span<phraseState2> records,
    std::span<const RatingPair> ratings, Random& random, std::vector<int>& choices);

// The display order of `choices`: repeatedly an integer draw over what is left moves one of them
// to the end of the result, until none is left.
std::vector<int> DrawDisplayOrder(std::vector<int> choices, Random& random);

} // namespace mirvella::learning
