/*
 * Turns a learned line into the tiles from which its answer is written: the right pieces in order,
 * followed by extra ones that the answer lacks. BuildWritingTiles splits the asked line into
 * lower-case letters, or words in section 1, then adds new pieces from randomly drawn lines.
 * `stages` holds the pieces, `stageMax` marks where the right ones end, and `numbers` holds
 * indexes into `stages`. OrderPieces sorts such indexes by their text, leaving the pieces where
 * they are. Letter splitting decodes UTF-8, so a letter and its combining accent stay one piece.
 */
#include "app/learning/WritingPieces.h"

#include <algorithm>
#include <cmath>

#include "app/controller/Random.h"
#include "platform/text/Unicode.h"

namespace mirvella::learning {

namespace {

constexpr std::string_view kAnswerLetterGaps = "[\\s]";
// Hyphens and apostrophes are dropped from lent letters, so they appear as a tile only when the
// answer itself has them.
constexpr std::string_view kLentLetterGaps = "[\\s\\-']";
constexpr std::string_view kWordGaps = "[\\s\\-\\.,!?¡¿]+";

// The length of the UTF-8 sequence at the start of `text` and its code point; a malformed
// sequence counts as one byte of its own, so that no input is dropped or read past its end.
size_t DecodeOne(std::string_view text, char32_t& outCodePoint)
{
    // `text` must not be empty. The bytes C3 A9 give 0x03 shifted by six bits plus 0x29, the code
    // point E9, and a length of 2.
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = lead < 0x80 ? 1
        : (lead >> 5) == 0x6    ? 2
        : (lead >> 4) == 0xE    ? 3
        : (lead >> 3) == 0x1E   ? 4
                                : 0;
    if (length == 0 || length > text.size()) {
        outCodePoint = lead;
        return 1;
    }
    char32_t cp = length == 1 ? lead
        : length == 2         ? (lead & 0x1F)
        : length == 3         ? (lead & 0x0F)
                              : (lead & 0x07);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next >> 6) != 0x2) {
            outCodePoint = lead;
            return 1;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    outCodePoint = cp;
    return length;
}

// Marks that belong to the character before them: the combining diacritics blocks, the
// variation selectors and the zero-width joiner.
bool IsCombining(char32_t cp)
{
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x0483 && cp <= 0x0489)
        || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF)
        || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F)
        || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D;
}

std::vector<std::string> Letters(std::string_view line, std::string_view gaps)
{
    std::vector<std::string> pieces;
    for (const std::string& run : text::RegexSplit(gaps, line))
        for (std::string& letter : SplitCharacters(run))
            pieces.push_back(text::ToLowerInvariant(letter));
    return pieces;
}

std::vector<std::string> Words(std::string_view line)
{
    std::vector<std::string> pieces;
    for (const std::string& word : text::RegexSplit(kWordGaps, line))
        if (!word.empty())
            pieces.push_back(text::ToLowerInvariant(word));
    return pieces;
}

} // namespace

std::string_view FirstVariant(std::string_view line)
{
    return line.substr(0, line.find('|'));
}

std::vector<std::string> SplitCharacters(std::string_view text)
{
    std::vector<std::string> characters;
    while (!text.empty()) {
        char32_t cp = 0;
        const size_t length = DecodeOne(text, cp);
        // A mark at the very start has nothing to join and becomes a piece of its own.
        if (IsCombining(cp) && !characters.empty())
            characters.back().append(text.substr(0, length));
        else
            characters.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return characters;
}

// A word is spelled from its whole line, "|" included; a phrase is built from its first wording.
std::vector<std::string> AnswerPieces(std::string_view learnedLine, int section)
{
    return section == 1 ? Words(FirstVariant(learnedLine))
                        : Letters(learnedLine, kAnswerLetterGaps);
}

std::vector<std::string> LentPieces(std::string_view learnedLine, int section)
{
    return section == 1 ? Words(FirstVariant(learnedLine)) : Letters(learnedLine, kLentLetterGaps);
}

int ExtraPieceCount(int rightCount, int draw)
{
    if (rightCount <= 0)
        return 0;
    // With draw = 1, one right piece gives 4 extras, two give 3, three to five give 2 and six or
    // more give 1, as nearbyint by default rounds halves to the even number.
    return draw + static_cast<int>(std::nearbyint(3.0f / static_cast<float>(rightCount)));
}

WritingTiles BuildWritingTiles(
    int question, std::span<const std::string> learnedLines, int section, Random& random)
{
    WritingTiles tiles;
    if (question < 0 || question >= static_cast<int>(learnedLines.size()))
        return tiles;
    tiles.stages = AnswerPieces(learnedLines[question], section);
    tiles.stageMax = static_cast<int>(tiles.stages.size());
    for (int k = 0; k < tiles.stageMax; ++k)
        tiles.numbers.push_back(k);
    if (tiles.stageMax == 0)
        return tiles;

    int extra = ExtraPieceCount(tiles.stageMax, random.Range(1, 3));
    const int entries = static_cast<int>(learnedLines.size());
    // The number of tries is bounded, since a short list may hold no new piece; the tiles then
    // carry fewer extras. Drawing the asked line itself adds nothing, as its pieces are already
    // there.
    for (int attempt = 0; attempt < kExtraPieceTries && extra > 0; ++attempt) {
        const int lender = random.Range(0, entries);
        for (std::string& piece : LentPieces(learnedLines[lender], section)) {
            if (std::find(tiles.stages.begin(), tiles.stages.end(), piece) != tiles.stages.end())
                continue;
            tiles.numbers.push_back(static_cast<int>(tiles.stages.size()));
            tiles.stages.push_back(std::move(piece));
            if (--extra == 0)
                break;
        }
    }
    return tiles;
}

std::vector<int> OrderPieces(std::span<const int> numbers, std::span<const std::string> stages)
{
    std::vector<int> order(numbers.begin(), numbers.end());
    // Swaps indexes until the texts ascend: for the pieces c, a, b the order 0, 1, 2 becomes 1, 2,
    // 0. An index outside `stages` must not be passed in.
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = i + 1; j < order.size(); ++j)
            if (text::Compare(stages[order[i]], stages[order[j]]) > 0)
                std::swap(order[i], order[j]);
    return order;
}

} // namespace mirvella::learning
