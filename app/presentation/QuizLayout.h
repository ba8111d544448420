#pragma once
// Breaking the answer buttons of a question into centred lines: pure rules over the buttons'
// measured sizes, so that what is measured is exactly what is placed.

#include <array>
#include <span>
#include <vector>

namespace mirvella::presentation {

using ButtonSize = std::array<float, 2>; // width, height in pixels

// Lines of answer indices, upper line first.
using AnswerLines = std::vector<std::vector<int>>;

// The answers' lines. Every set of answers in increasing order whose widths and gaps `gap`
// stay strictly below `width` is a line candidate, a single answer always; up to three
// arrangements start with the widest first lines not tried before and fill greedily by width.
// The arrangement with the fewest lines wins, then the one whose upper lines hold the most width,
// then the earlier one.
AnswerLines BtList(std::span<const ButtonSize> sizes, float width, float gap);

// Pieces in their given order, a new line whenever the next one would take the line past
// `width` (a line exactly as wide stays).
AnswerLines WrapInOrder(std::span<const ButtonSize> sizes, float width, float gap);

// The block height: the lines' tallest buttons plus `gap` between lines (0 without lines).
float LinesHeight(const AnswerLines& lines, std::span<const ButtonSize> sizes, float gap);

// The top-left corner of each answer (indexed like sizes) with the block's top at `top`, each
// line centred in [left, left + width].
std::vector<std::array<float, 2>> PlaceLines(const AnswerLines& lines,
    std::span<const ButtonSize> sizes, float left, float width, float top, float gapX, float gapY);

// The unit search's next try between a fitting lo and a too tall hi.
inline float NextUnit(float lo, float hi)
{
    return (lo + hi) / 2;
}

} // namespace mirvella::presentation
