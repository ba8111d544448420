#pragma once
// The review schedule of a lesson: which phrase is asked next, whether as a text or a listening
// question, and which phrases are offered as its answer choices. Among the phrases that have
// rested long enough the weakest wins; ties go to the phrases used longest ago, by a weighted draw.

#include <cstdint>
#include <optional>
#include <span>

#include "app/learning/Records.h"

namespace mirvella {
class Random;
}

namespace mirvella::learning {

// Lesson modes as the generator sees them.
inline constexpr int kModeIntro = 0;
inline constexpr int kModeLearn = 1;
inline constexpr int kModeListening = 2;
inline constexpr int kModeWriting = 3;
inline constexpr int kModeReading = 4;
inline constexpr int kModeUnlockCheck = 10;
inline constexpr int kModeStarCheck = 20;

// Parts of a choice: the question itself or one of its answer choices.
inline constexpr int kPartQuestion = 0;
inline constexpr int kPartAnswer = 1;

// Question kinds (gameQuestionMode).
inline constexpr int kTextQuestion = 0;
inline constexpr int kListeningQuestion = 1;

// How many of the least recently used candidates share the weighted draw.
inline constexpr int kLeastRecentPool = 3;

// What a pick needs besides the lesson's records and ratings.
struct PickRules {
    int part = kPartQuestion; // 0 the question, 1 an answer choice
    int gMode = 0;            // the lesson mode for the question; 1 text or 2 listening for answers
    int gameIter = 0;         // already advanced for this question
    int primaryIter = 0;      // gameIter at the lesson's start
    int levelTotal = 0;       // total of the lesson's level (favourites: their total), learn rule
};

struct PhrasePick {
    int id = 0;   // lesson index
    int mode = 0; // kTextQuestion or kListeningQuestion
    bool operator==(const PhrasePick&) const = default;
};

// The rating that ranks a rested entry and the question kind it would be asked as.
struct RatedKind {
    float rating = 0.0f;
    int kind = kTextQuestion;
};

// Whether a question of this mode is drawn uniformly among the phrases not asked yet in the lesson
// (intro and both checks) instead of by rating.
bool IsOncePerLessonQuestion(int part, int gMode);

// The rating and kind of an entry with ratings `pair` for a choice of kind gMode. In the learn
// mode a well-read phrase (text rating from 0.7) is weighed by its listening rating and tends to
// become a listening question; for the question itself a draw from `random` may flip the kind.
RatedKind RateForChoice(int gMode, bool isQuestion, RatingPair pair, Random& random);

// Moves the entries with the smallest stamps to the front: afterwards the first
// min(count, 3) positions of `candidates` hold the smallest stamps in ascending order. Equal
// stamps do not swap. The stamp is questionIter for the question and answerIter otherwise; the
// candidates are lesson indices into records.
void BringLeastRecentForward(
    std::span<int> candidates, std::span<const phraseState2> records, int part);

// The position picked by a draw r in [0, sum of weights): the first whose running sum of weights
// exceeds r; 0 when none does (all weights 0).
int WeightedPosition(std::span<const int> weights, int r);

// Chooses one lesson entry. records and ratings are the lesson's parallel lists. Returns
// std::nullopt when no entry qualifies, and for a learn-mode question when every rested phrase
// is fully rated while the level is not at 100 %.
std::optional<PhrasePick> PickPhrase(const PickRules& rules, std::span<const phraseState2> records,
    std::span<const RatingPair> ratings, Random& random);

// Whether a question is asked the other way round (native text shown, choices in the learned
// language): only text questions of the learn and reading modes, with the chance that the reverse
// setting (an index into gameReverseTaskArray) gives. Draws from `random` only when that chance
// is above 0.
bool DrawReverse(int gameMode, int questionKind, int reverseSetting, Random& random);

} // namespace mirvella::learning
