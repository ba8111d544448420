#pragma once
// The content builder's checks that look past one cell: cues that name two meanings, answers
// shared by two cues, the typography of French and Spanish lines, and the report of how the
// words section's levels follow a frequency list. The builder reads the tables; these routines
// only judge them.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mirvella::tool {

// One phrase row of a master table as read: its line in the file and one cell per language.
struct ContentRow {
    int line = 0;
    std::vector<std::string> cells;
};

// A master table as read: column order = language index; language 0 holds the cues the other
// columns translate.
struct ContentTable {
    int section = 0;
    std::string fileName;
    std::vector<std::string> languages;          // header codes
    std::vector<std::vector<ContentRow>> levels; // levels[level][phrase]
};

struct ContentProblem {
    std::string where; // "file:line (code)"
    std::string what;
};

// A wording as the learner tells it apart: lower case, punctuation and the amount of white space
// between words ignored.
std::string ComparableWording(std::string_view wording);

// A cue without its hint: "flat (home)" → "flat". The hint is a parenthesised note at the end.
std::string_view CueWithoutHint(std::string_view cue);
bool HasHint(std::string_view cue);

// What is wrong with the typography of one wording, or std::nullopt when it is sound.
// French: a no-break space (U+00A0 or U+202F) before "?", "!", ":" and ";" and inside « »;
// a ":" between two digits is a time and needs none.
std::optional<std::string> FrenchSpacingFault(std::string_view wording);
// Spanish: every "?" closes a "¿" and every "!" a "¡" opened before it, and every opened mark
// is closed.
std::optional<std::string> SpanishMarksFault(std::string_view wording);

// Every fault these checks find in `table`, in row order. `segmentEnds` are the exclusive ends
// of the section's check segments: a repeat inside one segment is already refused by the
// builder's own repeat check and is not reported twice.
std::vector<ContentProblem> CheckContentTable(
    const ContentTable& table, std::span<const int> segmentEnds);

// A frequency list: word (lower case) → rank, 1 for the commonest; `ranks` is the rank of the
// rarest line, so a word missing from the list ranks ranks + 1.
struct FrequencyRanks {
    std::unordered_map<std::string, int> byWord;
    int ranks = 0;
};

// Reads one rank per line, commonest first: a word, then after tabs any other forms of it that
// share its rank ("go<TAB>went<TAB>gone"). Blank lines and lines starting with "#" are
// skipped; the first rank of a repeated word stands. std::nullopt with `outError` set when the
// file cannot be read or holds no word.
std::optional<FrequencyRanks> ReadFrequencyList(
    const std::filesystem::path& file, std::string& outError);

// The rank of a language-0 cue: its words without a hint, a leading "to " or "the ", and the
// rarest of them counts; a word missing from the list ranks one past the list's end.
int CueRank(std::string_view cue, const FrequencyRanks& ranks);

struct LevelRank {
    int level = 0;
    int medianRank = 0; // of the level's cues; the lower of the two middle ones for even counts
};

std::vector<LevelRank> LevelMedianRanks(const ContentTable& table, const FrequencyRanks& ranks);

// A line per level with its median rank, a mark on each level whose median is below the one
// before it, and a closing count of such levels. A report: nothing in it refuses a table.
std::string FrequencyOrderReport(const ContentTable& table, const FrequencyRanks& ranks);

} // namespace mirvella::tool
