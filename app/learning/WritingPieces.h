#pragma once
// The writing mode's tiles: the answer cut into letters (words section) or words (phrases
// section), lower-cased, followed by a few pieces of other phrases of the lesson, shown in
// alphabetical order. The learner builds the answer by touching its pieces in turn.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvella {
class Random;
}

namespace mirvella::learning {

inline constexpr int kExtraPieceTries = 5; // lesson entries tried for extra pieces

struct WritingTiles {
    std::vector<std::string> stages; // the answer's pieces in order, then the extra pieces
    int stageMax = 0;                // how many of stages are the answer's own
    std::vector<int> numbers;        // piece numbers (positions in stages) in the order added
};

// The text of a line as shown: what comes before its first "|".
std::string_view FirstVariant(std::string_view line);

// The answer's pieces of a learned line, lower-cased by culture-invariant rules: section 0 the
// characters of the whole line without whitespace ("|" included), section 1 the words of its
// first variant (cut at runs of whitespace and - . , ! ? ¡ ¿). Repeated pieces stay separate.
std::vector<std::string> AnswerPieces(std::string_view learnedLine, int section);

// The pieces another line lends as extra tiles: section 0 the characters of the whole line
// without whitespace, "-" and "'", section 1 the words of its first variant as above;
// lower-cased, repeats included.
std::vector<std::string> LentPieces(std::string_view learnedLine, int section);

// How many extra pieces go with an answer of `rightCount` pieces: the draw (1 or 2) plus 3 /
// rightCount rounded half to even, so short answers get more company. 0 for an answer without
// pieces.
int ExtraPieceCount(int rightCount, int draw);

// The tiles for lesson entry `question`, whose learned lines are `learnedLines`; the extra pieces
// come from up to five entries drawn from `random` (the question itself may be drawn), each new
// lower-cased piece once. A line without pieces gets no tiles at all: a lone extra piece would
// otherwise be judged as the answer's first piece.
WritingTiles BuildWritingTiles(
    int question, std::span<const std::string> learnedLines, int section, Random& random);

// The piece numbers sorted by their texts in ascending culture-aware order, by an exchange pass
// that swaps two entries when the first compares greater.
std::vector<int> OrderPieces(std::span<const int> numbers, std::span<const std::string> stages);

// The characters of UTF-8 text in order, each with the combining marks that follow it.
std::vector<std::string> SplitCharacters(std::string_view text);

} // namespace mirvella::learning
