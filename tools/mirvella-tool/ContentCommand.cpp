// mirvella-tool content build: turns the master tables of the level content (one table per
// section: a row per phrase, a column per language) into the server's level files, one file per
// level key. Every table is checked whole first; nothing is written while any cell is wrong.
#include "tools/mirvella-tool/Commands.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/controller/Constants.h"
#include "app/learning/CatalogueRules.h"
#include "app/learning/WritingPieces.h"
#include "platform/text/Fields.h"
#include "platform/text/Unicode.h"
#include "tools/mirvella-tool/CommandLine.h"
#include "tools/mirvella-tool/ContentChecks.h"

namespace mirvella::tool {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage
    = "usage: mirvella-tool content build --sources DIR --out DIR [--frequencies FILE]\n"
      "  reads DIR/section0.tsv and DIR/section1.tsv (a header \"id\" + one code per language, "
      "then\n"
      "  one row per phrase: LEVEL.PHRASE and a cell per language), checks them, and writes one\n"
      "  level file per level key (section × 100000 + level × 100 + language) into the out "
      "folder\n"
      "  --frequencies FILE  also report each words level's median rank in FILE (one word a "
      "line,\n"
      "                      commonest first) and the levels that rank commoner than the one "
      "before\n";

constexpr size_t kMaxReportedProblems = 60;
constexpr int kSection1Variants = 3; // the right wording and two near-misses

using Row = ContentRow;
using Table = ContentTable;

class Problems {
public:
    void Add(const std::string& where, const std::string& what)
    {
        list.push_back(where + ": " + what);
    }
    bool Empty() const { return list.empty(); }
    void Print(std::ostream& err) const
    {
        for (size_t i = 0; i < list.size() && i < kMaxReportedProblems; ++i)
            err << "mirvella-tool: " << list[i] << "\n";
        if (list.size() > kMaxReportedProblems)
            err << "mirvella-tool: … and " << list.size() - kMaxReportedProblems
                << " more problems\n";
    }

private:
    std::vector<std::string> list;
};

std::string At(const std::string& file, int line)
{
    return file + ":" + std::to_string(line);
}

std::string At(const Table& table, const Row& row, size_t column)
{
    return At(table.fileName, row.line) + " (" + table.languages[column] + ")";
}

// Returns the 1-based line of the first byte that breaks UTF-8, or 0 when the text is valid.
int FirstInvalidUtf8Line(std::string_view s)
{
    const size_t bad = text::FirstInvalidUtf8(s);
    if (bad == std::string_view::npos)
        return 0;
    return 1
        + static_cast<int>(
            std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
}

// "LEVEL.PHRASE", both decimal, nothing else. std::nullopt for anything that is not exactly that.
std::optional<std::pair<int, int>> ParseId(std::string_view id)
{
    size_t dot = id.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == id.size())
        return std::nullopt;
    int level = -1, phrase = -1;
    auto first = std::from_chars(id.data(), id.data() + dot, level);
    auto second = std::from_chars(id.data() + dot + 1, id.data() + id.size(), phrase);
    if (first.ec != std::errc() || first.ptr != id.data() + dot || second.ec != std::errc()
        || second.ptr != id.data() + id.size() || level < 0 || phrase < 0)
        return std::nullopt;
    return std::pair{level, phrase};
}

bool HasControlCharacter(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool IsPadded(std::string_view text)
{
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

// The lines of one table file: without a byte-order mark, trailing blank lines or carriage
// returns. Returns std::nullopt (with a problem) when the file cannot be read, is not UTF-8 or
// holds no line. `text` keeps the bytes the lines point into.
std::optional<std::vector<std::string_view>> ReadLines(
    const fs::path& path, const std::string& fileName, std::string& text, Problems& problems)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in.is_open())
        bytes << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        problems.Add(fileName, "cannot be read");
        return std::nullopt;
    }
    text = bytes.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) // a byte-order mark some editors add
        text.erase(0, 3);
    if (int bad = FirstInvalidUtf8Line(text)) {
        problems.Add(At(fileName, bad), "is not valid UTF-8");
        return std::nullopt;
    }
    std::vector<std::string_view> lines = text::SplitAt(text, '\n');
    while (!lines.empty() && (lines.back().empty() || lines.back() == "\r"))
        lines.pop_back();
    for (auto& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
    if (lines.empty()) {
        problems.Add(fileName, "is empty");
        return std::nullopt;
    }
    return lines;
}

// Reads the header line into `table.languages`. Returns the header's cells, or std::nullopt
// (with a problem) when the header is not "id" and distinct language codes within the limit.
std::optional<std::vector<std::string_view>> ReadHeader(
    std::string_view line, Table& table, Problems& problems)
{
    std::vector<std::string_view> header = text::SplitAt(line, '\t');
    if (header[0] != "id" || header.size() < 2) {
        problems.Add(
            At(table.fileName, 1), "the header must be \"id\" followed by one code per language");
        return std::nullopt;
    }
    if (static_cast<int>(header.size()) - 1 > kMaxLanguages) {
        problems.Add(At(table.fileName, 1),
            "the app holds at most " + std::to_string(kMaxLanguages) + " languages");
        return std::nullopt;
    }
    std::set<std::string> codes;
    for (size_t i = 1; i < header.size(); ++i) {
        if (header[i].empty() || !codes.emplace(header[i]).second) {
            problems.Add(At(table.fileName, 1), "language codes must be present and distinct");
            return std::nullopt;
        }
        table.languages.emplace_back(header[i]);
    }
    return header;
}

// Where the rows of a table have got to: the id the next row must carry.
struct RowCursor {
    int perLevel = 0;
    int maxLevels = 0;
    int nextLevel = 0;
    int nextPhrase = 0;
};

// What became of one row.
enum class RowResult { Taken, Skipped, TableUnusable };

// Reads one row into `table`, in id order. A row with the wrong number of cells or no id is
// skipped; an id out of order or past the section's levels makes the table unusable.
RowResult ReadRow(std::string_view line, int lineNumber, size_t columns, RowCursor& cursor,
    Table& table, Problems& problems)
{
    const std::vector<std::string_view> pieces = text::SplitAt(line, '\t');
    std::vector<std::string> cells(pieces.begin(), pieces.end());
    if (cells.size() != columns) {
        problems.Add(At(table.fileName, lineNumber),
            std::to_string(cells.size()) + " cells, the header has " + std::to_string(columns));
        return RowResult::Skipped;
    }
    auto id = ParseId(cells[0]);
    if (!id) {
        problems.Add(
            At(table.fileName, lineNumber), "\"" + cells[0] + "\" is not an id LEVEL.PHRASE");
        return RowResult::Skipped;
    }
    if (id->first != cursor.nextLevel || id->second != cursor.nextPhrase) {
        problems.Add(At(table.fileName, lineNumber),
            "id " + cells[0] + " where " + std::to_string(cursor.nextLevel) + "."
                + std::to_string(cursor.nextPhrase) + " comes next");
        return RowResult::TableUnusable; // every later id would be reported too
    }
    if (id->first >= cursor.maxLevels) {
        problems.Add(At(table.fileName, lineNumber),
            "the section has only " + std::to_string(cursor.maxLevels) + " levels");
        return RowResult::TableUnusable;
    }
    if (cursor.nextPhrase == 0)
        table.levels.emplace_back();
    cells.erase(cells.begin());
    table.levels.back().push_back(Row{lineNumber, std::move(cells)});
    if (++cursor.nextPhrase == cursor.perLevel) {
        ++cursor.nextLevel;
        cursor.nextPhrase = 0;
    }
    return RowResult::Taken;
}

// Reads one table: header, rows in order, every level complete. Problems go to `problems`;
// returns std::nullopt when the table cannot be used at all.
std::optional<Table> ReadTable(const fs::path& path, int section, Problems& problems)
{
    Table table;
    table.section = section;
    table.fileName = path.filename().string();
    std::string text;
    const auto lines = ReadLines(path, table.fileName, text, problems);
    if (!lines)
        return std::nullopt;
    const auto header = ReadHeader((*lines)[0], table, problems);
    if (!header)
        return std::nullopt;

    RowCursor cursor{maxLevelItems[section], sectionLevels[section]};
    for (size_t i = 1; i < lines->size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        if (ReadRow((*lines)[i], lineNumber, header->size(), cursor, table, problems)
            == RowResult::TableUnusable)
            return std::nullopt;
    }
    if (cursor.nextPhrase != 0)
        problems.Add(table.fileName,
            "level " + std::to_string(cursor.nextLevel) + " has "
                + std::to_string(cursor.nextPhrase) + " of its " + std::to_string(cursor.perLevel)
                + " phrases");
    if (table.levels.empty())
        problems.Add(table.fileName, "holds no level");
    return table;
}

// The checks of one cell on its own.
void CheckCell(const Table& table, const Row& row, size_t column, Problems& problems)
{
    const std::string& cell = row.cells[column];
    const std::string where = At(table, row, column);
    if (cell.empty()) {
        problems.Add(where, "empty cell");
        return;
    }
    if (HasControlCharacter(cell))
        problems.Add(where, "holds a control character");
    const std::vector<std::string_view> pieces = text::SplitAt(cell, '|');
    const std::vector<std::string> variants(pieces.begin(), pieces.end());
    for (const auto& variant : variants) {
        if (variant.empty())
            problems.Add(where, "empty variant in \"" + cell + "\"");
        else if (IsPadded(variant))
            problems.Add(where, "blank at the start or end of \"" + variant + "\"");
    }
    if (table.section == 1) {
        if (static_cast<int>(variants.size()) != kSection1Variants) {
            problems.Add(where, "needs the right wording and two near-misses, \"right|near|near\"");
            return;
        }
        const std::string right = ComparableWording(variants[0]);
        const std::string near1 = ComparableWording(variants[1]);
        const std::string near2 = ComparableWording(variants[2]);
        if (near1 == right || near2 == right)
            problems.Add(where,
                "a near-miss of \"" + variants[0]
                    + "\" differs from it only in case or punctuation");
        else if (near1 == near2)
            problems.Add(where, "the two near-misses of \"" + variants[0] + "\" are the same");
    } else {
        // A words-section line is spelled letter by letter in the writing mode: variants are
        // allowed only when deliberate, that is distinct.
        std::set<std::string> seen;
        for (const auto& variant : variants)
            if (!variant.empty() && !seen.insert(ComparableWording(variant)).second)
                problems.Add(where, "repeats the variant \"" + variant + "\"");
    }
    if (learning::AnswerPieces(cell, table.section).empty())
        problems.Add(where, "gives the writing mode nothing to build");
}

// The stretch of levels within which a first wording must not repeat: a check segment in the
// words section, the level itself in the phrases section.
int RepeatStretchOf(const Table& table, int level)
{
    if (table.section != 0)
        return level;
    std::span<const int> segments = gameSegmentSizeArray[table.section];
    int segment = 0;
    while (segment < static_cast<int>(segments.size()) && level >= segments[segment])
        ++segment;
    return segment;
}

// The repeats of one language's column.
void CheckRepeatsInColumn(const Table& table, size_t column, Problems& problems)
{
    std::map<std::string, int> seen; // comparable wording → its line
    int stretch = -1;
    for (size_t level = 0; level < table.levels.size(); ++level) {
        if (int s = RepeatStretchOf(table, static_cast<int>(level)); s != stretch) {
            stretch = s;
            seen.clear();
        }
        for (const Row& row : table.levels[level]) {
            const std::string& cell = row.cells[column];
            if (cell.empty())
                continue;
            const std::string first(learning::FirstVariant(cell));
            auto [it, isNew] = seen.emplace(ComparableWording(first), row.line);
            if (!isNew)
                problems.Add(At(table, row, column),
                    "\"" + first + "\" repeats line " + std::to_string(it->second)
                        + (table.section == 0 ? " within one check segment" : " within one level"));
        }
    }
}

// The first wordings of one language must differ where the app offers them side by side: the
// words section draws answer choices from a whole check segment, the phrases section asks a
// level's lines one after another.
void CheckRepeats(const Table& table, Problems& problems)
{
    for (size_t column = 0; column < table.languages.size(); ++column)
        CheckRepeatsInColumn(table, column, problems);
}

// Writes `text` to `path` through a temporary file, so a reader never sees half a file.
bool WriteFileAtomically(const fs::path& path, const std::string& text, std::string& error)
{
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        error = "cannot move " + temporary.string() + " into place: " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// Names the files of `outDir` that look like level files (a level key) but were not written by
// this build: a server serving the folder would still hand them out.
void WarnOfStaleFiles(const fs::path& outDir, const std::set<std::string>& written, Io& io)
{
    constexpr size_t kMaxNamed = 12;
    std::vector<std::string> stale;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(outDir, ec)) {
        std::string name = entry.path().filename().string();
        bool isLevelKey = !name.empty()
            && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (isLevelKey && !written.contains(name))
            stale.push_back(std::move(name));
    }
    if (stale.empty())
        return;
    std::sort(stale.begin(), stale.end());
    io.err << "mirvella-tool: warning: " << stale.size() << " level files in " << outDir.string()
           << " are not from this build and were left there:";
    for (size_t i = 0; i < stale.size() && i < kMaxNamed; ++i)
        io.err << " " << stale[i];
    if (stale.size() > kMaxNamed)
        io.err << " and " << stale.size() - kMaxNamed << " more";
    io.err << "\n";
}

// Reads the table of every section found in `sources`; a missing one is named and left out.
std::vector<Table> ReadTables(const fs::path& sources, Problems& problems, Io& io)
{
    std::vector<Table> tables;
    for (int section = 0; section < kSections; ++section) {
        fs::path path = sources / ("section" + std::to_string(section) + ".tsv");
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            io.err << "mirvella-tool: warning: no " << path.string() << ": section " << section
                   << " is not built\n";
            continue;
        }
        if (auto table = ReadTable(path, section, problems))
            tables.push_back(std::move(*table));
    }
    return tables;
}

// Every check of one table: each cell, the repeats, and the shared content checks.
void CheckTable(const Table& table, Problems& problems)
{
    for (const auto& level : table.levels)
        for (const Row& row : level)
            for (size_t column = 0; column < row.cells.size(); ++column)
                CheckCell(table, row, column, problems);
    CheckRepeats(table, problems);
    for (const ContentProblem& problem :
        CheckContentTable(table, gameSegmentSizeArray[table.section]))
        problems.Add(problem.where, problem.what);
}

// Writes one level file per level and language of `table` into `outDir`, adding each name to
// `written`. Returns the number of files, or std::nullopt (with the error told) when one
// cannot be written.
std::optional<int> WriteTable(
    const Table& table, const fs::path& outDir, std::set<std::string>& written, Io& io)
{
    int files = 0;
    for (size_t column = 0; column < table.languages.size(); ++column) {
        for (size_t level = 0; level < table.levels.size(); ++level) {
            std::string text;
            for (const Row& row : table.levels[level])
                text += row.cells[column] + "\n";
            const int key = learning::LevelKey(
                table.section, static_cast<int>(level), static_cast<int>(column));
            std::string error;
            if (!WriteFileAtomically(outDir / std::to_string(key), text, error)) {
                io.err << "mirvella-tool: " << error << "\n";
                return std::nullopt;
            }
            written.insert(std::to_string(key));
            ++files;
        }
    }
    return files;
}

int Build(const fs::path& sources, const fs::path& outDir, const FrequencyRanks* ranks, Io& io)
{
    Problems problems;
    const std::vector<Table> tables = ReadTables(sources, problems, io);
    if (tables.empty() && problems.Empty()) {
        io.err << "mirvella-tool: no section0.tsv or section1.tsv in " << sources.string() << "\n";
        return kExitFailed;
    }
    for (const Table& table : tables)
        CheckTable(table, problems);
    if (!problems.Empty()) {
        problems.Print(io.err);
        io.err << "mirvella-tool: nothing written\n";
        return kExitFailed;
    }

    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) {
        io.err << "mirvella-tool: cannot create " << outDir.string() << ": " << ec.message()
               << "\n";
        return kExitFailed;
    }
    std::set<std::string> written;
    for (const Table& table : tables) {
        const std::optional<int> files = WriteTable(table, outDir, written, io);
        if (!files)
            return kExitFailed;
        io.out << table.fileName << ": " << table.levels.size() << " levels × "
               << table.languages.size() << " languages, " << *files << " files\n";
        if (ranks && table.section == 0)
            io.out << FrequencyOrderReport(table, *ranks);
    }
    WarnOfStaleFiles(outDir, written, io);
    return kExitOk;
}

} // namespace

int ContentCommand(std::span<const std::string_view> words, Io& io)
{
    constexpr std::string_view kFlags[] = {"--help"};
    constexpr std::string_view kValued[] = {"--sources", "--out", "--frequencies"};
    ParsedArgs args;
    if (auto exit = ParseGroupArgs(words, kFlags, kValued, kUsage, args, io))
        return *exit;
    if (args.words.size() != 1 || args.words[0] != "build") {
        io.err << "mirvella-tool: content needs the word build\n" << kUsage;
        return kExitUsage;
    }
    auto sources = args.Value("--sources");
    auto out = args.Value("--out");
    if (!sources || !out || sources->empty() || out->empty()) {
        io.err << "mirvella-tool: content build needs --sources and --out\n" << kUsage;
        return kExitUsage;
    }
    std::optional<FrequencyRanks> ranks;
    if (auto list = args.Value("--frequencies")) {
        std::string error;
        ranks = ReadFrequencyList(fs::path(std::string(*list)), error);
        if (!ranks) {
            io.err << "mirvella-tool: " << error << "\n";
            return kExitFailed;
        }
    }
    return Build(fs::path(std::string(*sources)), fs::path(std::string(*out)),
        ranks ? &*ranks : nullptr, io);
}

} // namespace mirvella::tool
