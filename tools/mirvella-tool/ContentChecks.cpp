// The builder's table-wide checks: one meaning per cue, one cue per answer, French and Spanish
// typography, and the frequency order of the words section's levels.
#include "tools/mirvella-tool/ContentChecks.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "app/learning/WritingPieces.h"
#include "platform/text/Fields.h"
#include "platform/text/Unicode.h"

namespace mirvella::tool {

namespace {

// Strings and not chars, because in UTF-8 each of these takes more than one byte; the checks
// compare whole characters.
constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kNarrowNoBreakSpace = "\u202F";

// Gives places such as "words.tsv:12 (fr)": file, line and the language of the column.
std::string Where(const ContentTable& table, const ContentRow& row, size_t column)
{
    return table.fileName + ":" + std::to_string(row.line) + " (" + table.languages[column] + ")";
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// The segment index of `level`: levels before the first end are segment 0, and so on.
int SegmentOf(int level, std::span<const int> segmentEnds)
{
    // upper_bound finds the first end above the level, so an end belongs to the next segment: with
    // ends {5, 10}, level 4 is in segment 0, level 5 in 1 and level 10 in 2. The ends must be in
    // ascending order.
    return static_cast<int>(
        std::upper_bound(segmentEnds.begin(), segmentEnds.end(), level) - segmentEnds.begin());
}

bool IsDigit(const std::string& character)
{
    return character.size() == 1 && character[0] >= '0' && character[0] <= '9';
}

bool IsNoBreakSpace(const std::string& character)
{
    return character == kNoBreakSpace || character == kNarrowNoBreakSpace;
}

// The French fault at character `i` of `chars`, if any.
std::optional<std::string> FrenchFaultAt(const std::vector<std::string>& chars, size_t i)
{
    const std::string& c = chars[i];
    const std::string before = i > 0 ? chars[i - 1] : "";
    const std::string after = i + 1 < chars.size() ? chars[i + 1] : "";
    // The opening quote is judged by the character after it, the other marks by the one before. At
    // either end of the text that neighbour is empty, which counts as a missing space.
    if (c == "«")
        return IsNoBreakSpace(after)
            ? std::nullopt
            : std::optional<std::string>("needs a no-break space after \"«\"");
    const bool isHighMark = c == "?" || c == "!" || c == ":" || c == ";" || c == "»";
    if (!isHighMark || IsNoBreakSpace(before))
        return std::nullopt;
    if (c == ":" && IsDigit(before) && IsDigit(after))
        return std::nullopt; // a time or a ratio
    if ((c == "?" || c == "!") && (before == "?" || before == "!"))
        return std::nullopt; // "?!" takes its space once, before the first mark
    // Tells a space of the wrong kind from a missing one: "Quoi ?" typed with a plain space gets
    // this message, "Quoi?" the one below.
    if (before == " ")
        return "a plain space before \"" + c + "\" where French takes a no-break space";
    return "needs a no-break space before \"" + c + "\"";
}

// Where two rows share a comparable wording: the first row that had it.
struct FirstUse {
    // Points into the table being checked, so the table must stay unchanged while these are in
    // use.
    const ContentRow* row = nullptr;
    int segment = 0;
};

// Language 0's cues: a cue that stands twice must carry a hint both times, and the hints must
// differ.
void CheckCues(const ContentTable& table, std::span<const int> segmentEnds,
    std::vector<ContentProblem>& outProblems)
{
    std::map<std::string, std::vector<FirstUse>> byBase; // cue without hint → its rows so far
    for (size_t level = 0; level < table.levels.size(); ++level) {
        const int segment = SegmentOf(static_cast<int>(level), segmentEnds);
        for (const ContentRow& row : table.levels[level]) {
            const std::string_view cue = learning::FirstVariant(row.cells[0]);
            // The key drops the hint, case and punctuation, so "Flat (home)" and "flat (tyre)"
            // meet under "flat" and their hints can be compared.
            auto& earlier = byBase[ComparableWording(CueWithoutHint(cue))];
            // Stops at the first clash, so a row is reported at most once here, however many
            // earlier rows share its cue.
            for (const FirstUse& use : earlier) {
                const std::string_view other = learning::FirstVariant(use.row->cells[0]);
                const std::string line = std::to_string(use.row->line);
                if (!HasHint(cue) || !HasHint(other)) {
                    outProblems.push_back({Where(table, row, 0),
                        "the cue " + Quoted(cue) + " also stands on line " + line
                            + ": give each of its meanings a hint, as in \"flat (home)\""});
                    break;
                }
                // Both cues have hints here. "flat (home)" and "flat (tyre)" differ and pass; the
                // same wording twice is reported only across segments.
                if (ComparableWording(cue) == ComparableWording(other) && use.segment != segment) {
                    outProblems.push_back({Where(table, row, 0),
                        "the cue " + Quoted(cue) + " repeats line " + line + " hint and all"});
                    break;
                }
            }
            // Added even after a problem, so that later rows are compared with this one too.
            earlier.push_back({&row, segment});
        }
    }
}

// The learned languages' cells: a cell that answers two cues shows a learner one cue with two
// right answers when that language is the native one, unless both cues carry a hint that tells
// the meaning apart.
void CheckSharedAnswers(const ContentTable& table, std::span<const int> segmentEnds,
    std::vector<ContentProblem>& outProblems)
{
    // Column 0 holds the cues, so the answers start at 1. Each column has its own map, as the same
    // word in two languages is no clash.
    for (size_t column = 1; column < table.languages.size(); ++column) {
        std::map<std::string, FirstUse> seen;
        for (size_t level = 0; level < table.levels.size(); ++level) {
            const int segment = SegmentOf(static_cast<int>(level), segmentEnds);
            for (const ContentRow& row : table.levels[level]) {
                const std::string_view cell = learning::FirstVariant(row.cells[column]);
                // Cells left empty would otherwise all look like one shared answer.
                if (cell.empty())
                    continue;
                // emplace keeps the entry already there, so a third row with the same answer is
                // compared with the first row, not the second.
                auto [it, isNew] = seen.emplace(ComparableWording(cell), FirstUse{&row, segment});
                if (isNew || it->second.segment == segment)
                    continue; // the builder's repeat check names repeats inside one segment
                if (HasHint(row.cells[0]) && HasHint(it->second.row->cells[0]))
                    continue; // each cue tells its meaning: "time (hours)", "weather (rain)"
                outProblems.push_back({Where(table, row, column),
                    Quoted(cell) + " answers both " + Quoted(learning::FirstVariant(row.cells[0]))
                        + " and " + Quoted(learning::FirstVariant(it->second.row->cells[0]))
                        + " (line " + std::to_string(it->second.row->line)
                        + "): choose another word, one cue for both, or hint both cues"});
            }
        }
    }
}

void CheckTypography(const ContentTable& table, std::vector<ContentProblem>& outProblems)
{
    for (size_t column = 0; column < table.languages.size(); ++column) {
        const std::string& code = table.languages[column];
        // Languages without a typography rule get a null pointer and are skipped. Column 0 is
        // checked as well if its code is one of the two.
        auto check = code == "fr" ? FrenchSpacingFault : code == "es" ? SpanishMarksFault : nullptr;
        if (!check)
            continue;
        // Each variant is checked alone, so a mark opened in one cannot be closed by the next.
        for (const auto& level : table.levels)
            for (const ContentRow& row : level)
                for (const std::string_view variant : text::SplitAt(row.cells[column], '|'))
                    if (auto fault = check(variant))
                        outProblems.push_back(
                            {Where(table, row, column), Quoted(variant) + ": " + *fault});
    }
}

std::vector<std::string> CueWords(std::string_view cue)
{
    std::string bare = text::ToLowerInvariant(CueWithoutHint(learning::FirstVariant(cue)));
    // Each lead is tried once, in this order: "to the point" loses both and leaves "point". The
    // size test keeps a cue from being stripped to nothing.
    for (std::string_view lead : {"to ", "the "})
        if (bare.starts_with(lead) && bare.size() > lead.size())
            bare.erase(0, lead.size());
    std::vector<std::string> words;
    for (std::string& word : text::RegexSplit("[\\s\\p{P}]+", bare))
        if (!word.empty())
            words.push_back(std::move(word));
    return words;
}

} // namespace

std::string ComparableWording(std::string_view wording)
{
    std::string out;
    // Splitting can leave empty pieces at the edges, which are dropped: "Flat (home)!" becomes
    // "flat home". The hint's words stay in; callers that want them out use CueWithoutHint first.
    for (const std::string& word :
        text::RegexSplit("[\\s\\p{P}]+", text::ToLowerInvariant(wording)))
        if (!word.empty())
            out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string_view CueWithoutHint(std::string_view cue)
{
    if (!HasHint(cue))
        return cue;
    // Cuts at the last parenthesis only, so "set (a) (b)" becomes "set (a)".
    std::string_view bare = cue.substr(0, cue.rfind('('));
    while (!bare.empty() && bare.back() == ' ')
        bare.remove_suffix(1);
    return bare;
}

bool HasHint(std::string_view cue)
{
    const size_t open = cue.rfind('(');
    // A hint needs text before it and inside it: "(home)" and "flat ()" have none, while "flat
    // (a)" does, with open 5 and size 8 > 7. An empty cue fails the npos test before back() is
    // reached.
    return open != std::string_view::npos && open > 0 && cue.back() == ')' && cue.size() > open + 2;
}

std::optional<std::string> FrenchSpacingFault(std::string_view wording)
{
    const std::vector<std::string> chars = learning::SplitCharacters(wording);
    for (size_t i = 0; i < chars.size(); ++i)
        if (auto fault = FrenchFaultAt(chars, i))
            return fault;
    return std::nullopt;
}

std::optional<std::string> SpanishMarksFault(std::string_view wording)
{
    // Counts the marks still open. "¿Qué?" goes 0, 1, 0, and a further "?" finds 0 and is a fault.
    // The two kinds are counted apart, so "¡¿Qué?!" passes whatever the nesting.
    int openQuestions = 0, openExclamations = 0;
    for (const std::string& c : learning::SplitCharacters(wording)) {
        if (c == "¿")
            ++openQuestions;
        else if (c == "¡")
            ++openExclamations;
        else if (c == "?" && openQuestions-- == 0)
            return std::string("\"?\" without its opening \"¿\"");
        else if (c == "!" && openExclamations-- == 0)
            return std::string("\"!\" without its opening \"¡\"");
    }
    if (openQuestions > 0)
        return std::string("\"¿\" that no \"?\" closes");
    if (openExclamations > 0)
        return std::string("\"¡\" that no \"!\" closes");
    return std::nullopt;
}

std::vector<ContentProblem> CheckContentTable(
    const ContentTable& table, std::span<const int> segmentEnds)
{
    std::vector<ContentProblem> problems;
    // The cue and answer checks apply to section 0 alone and read cell 0, hence the test for a
    // language. The checks index cells by language column, so each row needs a cell for every
    // column they visit.
    if (table.section == 0 && !table.languages.empty()) {
        CheckCues(table, segmentEnds, problems);
        CheckSharedAnswers(table, segmentEnds, problems);
    }
    CheckTypography(table, problems);
    return problems;
}

std::optional<FrequencyRanks> ReadFrequencyList(
    const std::filesystem::path& file, std::string& outError)
{
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        outError = "cannot read the frequency list " + file.string();
        return std::nullopt;
    }
    FrequencyRanks ranks;
    int rank = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines, comments and lines that start with a tab are passed over before the count,
        // so they use up no rank.
        if (line.empty() || line[0] == '#' || line[0] == '\t')
            continue;
        ++rank;
        // All forms on a line share its rank. emplace keeps the first entry, so a form that comes
        // again further down keeps its better rank.
        for (const std::string_view form : text::SplitAt(line, '\t'))
            if (!form.empty())
                ranks.byWord.emplace(text::ToLowerInvariant(form), rank);
    }
    ranks.ranks = rank;
    if (in.bad() || ranks.byWord.empty()) {
        outError = "the frequency list " + file.string() + " holds no word";
        return std::nullopt;
    }
    return ranks;
}

int CueRank(std::string_view cue, const FrequencyRanks& ranks)
{
    // A word not in the list ranks just behind it: 5001 for a list of 5000 ranks.
    const int missing = ranks.ranks + 1;
    int rarest = 0;
    for (const std::string& word : CueWords(cue)) {
        auto it = ranks.byWord.find(word);
        // The rarest word decides: ranks 200 and 900 give 900. A cue without any word leaves 0,
        // which the return turns into the missing rank.
        rarest = std::max(rarest, it == ranks.byWord.end() ? missing : it->second);
    }
    return rarest == 0 ? missing : rarest;
}

std::vector<LevelRank> LevelMedianRanks(const ContentTable& table, const FrequencyRanks& ranks)
{
    std::vector<LevelRank> result;
    for (size_t level = 0; level < table.levels.size(); ++level) {
        std::vector<int> cueRanks;
        for (const ContentRow& row : table.levels[level])
            if (!row.cells.empty())
                cueRanks.push_back(CueRank(row.cells[0], ranks));
        // A level without cues gets no entry, so a position in the result need not be the level's
        // number.
        if (cueRanks.empty())
            continue;
        std::sort(cueRanks.begin(), cueRanks.end());
        // With an even count this takes the lower middle: of 10, 20, 30 and 40, index (4 - 1) / 2
        // = 1 gives 20, a rank that a cue really has.
        result.push_back({static_cast<int>(level), cueRanks[(cueRanks.size() - 1) / 2]});
    }
    return result;
}

std::string FrequencyOrderReport(const ContentTable& table, const FrequencyRanks& ranks)
{
    std::ostringstream report;
    const std::vector<LevelRank> levels = LevelMedianRanks(table, ranks);
    int outOfOrder = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        report << table.fileName << ": level " << levels[i].level << " median rank "
               << levels[i].medianRank;
        // Compared with the entry just before, not with the highest so far: medians 100, 300, 200,
        // 250 count one level out of order, the third.
        if (i > 0 && levels[i].medianRank < levels[i - 1].medianRank) {
            report << " (below level " << levels[i - 1].level << "'s " << levels[i - 1].medianRank
                   << ")";
            ++outOfOrder;
        }
        report << "\n";
    }
    report << table.fileName << ": " << outOfOrder << " of " << levels.size()
           << " levels rank commoner than the level before them\n";
    return report.str();
}

} // namespace mirvella::tool
