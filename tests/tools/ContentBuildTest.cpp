// The content builder on small master tables written by each test: the files it writes, and the
// faults of a table it must refuse, with the line to fix and nothing written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/ContentTableFixture.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/mirvella-tool/Commands.h"

namespace mirvella::tool {
namespace {

using ContentBuildTest = ContentTableTest;

// Two word levels and one phrase level in two languages make 2 × 2 + 1 × 2 = 6 files. Level 1 of
// section 0 in language 1, for example, is 0 × 100000 + 1 × 100 + 1 = 101.
TEST_F(ContentBuildTest, WritesOneFilePerLevelKeyWithTheLinesOfItsColumn)
{
    WriteSource(0, Join(WordsTable(2), "\r\n")); // an editor's line ends must not reach the files
    WriteSource(1, Join(PhrasesTable(1)));
    ASSERT_EQ(Build(), kExitOk) << err;

    // Level key = section × 100000 + level × 100 + language.
    std::vector<std::string> expected = {"0", "1", "100", "101", "100000", "100001"};
    // The count rules out files beyond these six and the loop a missing name, so together they pin
    // the exact set.
    EXPECT_EQ(FilesWritten(), expected.size());
    for (const auto& name : expected)
        EXPECT_TRUE(fs::is_regular_file(root / "out" / name)) << name;

    // Words of level 1 are numbered from 100, 30 to a level. Comparing the whole file also shows
    // that the carriage returns put in above are gone and that the last line ends in a newline.
    std::string russianLevel1;
    for (int p = 0; p < 30; ++p)
        russianLevel1 += "слово" + std::to_string(100 + p) + "\n";
    EXPECT_EQ(Slurp(root / "out" / "101"), russianLevel1);

    // Key 100000 is section 1, level 0, language 0: the English phrases. A phrase keeps its
    // variants on one line, the right wording first.
    std::string phrases = Slurp(root / "out" / "100000");
    EXPECT_EQ(phrases.find('\r'), std::string::npos);
    EXPECT_EQ(
        phrases.substr(0, phrases.find('\n')), "We go home 0.|We goes home 0.|We go to home 0.");
    // A phrase level holds 20 lines where a word level holds 30.
    EXPECT_EQ(std::count(phrases.begin(), phrases.end(), '\n'), 20);
}

// Variants with different letters pass through unchanged, while "cat|Cat" in the fault cases,
// which differs in case alone, is refused.
TEST_F(ContentBuildTest, DeliberateWordVariantsAreKept)
{
    Cells rows = WordsTable(1);
    rows[1][1] = "colour|color";
    WriteSource(0, Join(rows));
    ASSERT_EQ(Build(), kExitOk) << err;
    std::string text = Slurp(root / "out" / "0");
    EXPECT_EQ(text.substr(0, text.find('\n')), "colour|color");
}

// kExitUsage tells a command that cannot be understood from a table that cannot be built
// (kExitFailed). The refusals are a missing --out, an unknown verb and an unknown option.
TEST_F(ContentBuildTest, RefusesMissingOptionsAndUnknownWords)
{
    EXPECT_EQ(Run({"build", "--sources", (root / "sources").string()}), kExitUsage);
    EXPECT_EQ(Run({"make", "--sources", "a", "--out", "b"}), kExitUsage);
    EXPECT_EQ(Run({"build", "--sources", "a", "--out", "b", "--colour"}), kExitUsage);
    EXPECT_EQ(Run({"--help"}), kExitOk);
    EXPECT_NE(out.find("content build"), std::string::npos);
}

// One missing table is a warning and the build goes on. The names 100000 and 7 read as level keys
// that this build does not produce; README does not, so the warning counts 2 files, not 3.
TEST_F(ContentBuildTest, WarnsOfAMissingTableAndNamesTheStaleFilesItLeaves)
{
    WriteSource(0, Join(WordsTable(1)));
    fs::create_directories(root / "out");
    for (const char* name : {"100000", "7", "README"})
        std::ofstream(root / "out" / name) << "old\n";
    ASSERT_EQ(Build(), kExitOk) << err;
    EXPECT_NE(err.find("section1.tsv: section 1 is not built"), std::string::npos) << err;
    EXPECT_NE(err.find("2 level files in " + (root / "out").string()
                  + " are not from this build and were left there: 100000 7\n"),
        std::string::npos)
        << err;
    EXPECT_EQ(Slurp(root / "out" / "7"), "old\n");

    // Once both tables are there and the stray file is gone, there is nothing to warn of.
    WriteSource(1, Join(PhrasesTable(1)));
    // The second build writes 100000 itself, now that section 1 has a table, so 7 is the one name
    // to clear by hand. README stays and draws no warning.
    fs::remove(root / "out" / "7");
    ASSERT_EQ(Build(), kExitOk) << err;
    EXPECT_EQ(err, "");
}

// With neither table present the build fails, unlike the single missing table above.
TEST_F(ContentBuildTest, RefusesAFolderWithoutTables)
{
    EXPECT_EQ(Build(), kExitFailed);
    EXPECT_NE(err.find("section0.tsv"), std::string::npos);
    EXPECT_EQ(FilesWritten(), 0u);
}

// A fault put into an otherwise valid table: the builder names the file and line and writes
// nothing at all, not even the files of the other, valid table.
struct FaultCase {
    // Ends the test's name, so it must be unique and made of characters GoogleTest accepts there.
    const char* name;
    // 0 hands breakTable the words, 1 the phrases.
    int section;
    // Row 0 is the header, so t[r] is line r + 1 of the file; cell 0 is the id, 1 the English and
    // 2 the Russian text.
    std::function<void(Cells&)> breakTable; // edits the valid table
    const char* where;                      // "file:line" of the fault
    const char* message;                    // part of the message
};

const FaultCase kFaultCases[] = {
    {"RowWithAMissingCell", 0, [](Cells& t) { t[3].pop_back(); }, "section0.tsv:4",
        "2 cells, the header has 3"},
    {"EmptyCell", 0, [](Cells& t) { t[5][2] = ""; }, "section0.tsv:6 (ru)", "empty cell"},
    {"CellWithPadding", 0, [](Cells& t) { t[5][1] = "cat "; }, "section0.tsv:6 (en)",
        "blank at the start or end"},
    {"EmptyWordVariant", 0, [](Cells& t) { t[7][1] = "cat|"; }, "section0.tsv:8 (en)",
        "empty variant"},
    {"RepeatedWordVariant", 0, [](Cells& t) { t[7][1] = "cat|Cat"; }, "section0.tsv:8 (en)",
        "repeats the variant"},
    {"MalformedId", 0, [](Cells& t) { t[2][0] = "0.x"; }, "section0.tsv:3", "is not an id"},
    {"SkippedPhrase", 0, [](Cells& t) { t.erase(t.begin() + 4); }, "section0.tsv:5",
        "0.4 where 0.3 comes next"},
    {"IncompleteLastLevel", 0, [](Cells& t) { t.pop_back(); }, "section0.tsv",
        "level 1 has 29 of its 30 phrases"},
    {"HeaderWithoutId", 0, [](Cells& t) { t[0][0] = "key"; }, "section0.tsv:1",
        "the header must be"},
    {"MoreLanguagesThanTheAppHolds", 0,
        [](Cells& t) {
            // Nine more columns beside en and ru make 11 languages, one past the limit. The codes
            // and words stay distinct and filled, so the count is the one fault.
            for (size_t r = 0; r < t.size(); ++r)
                for (int extra = 2; extra <= 10; ++extra)
                    t[r].push_back(r == 0 ? "x" + std::to_string(extra)
                                          : t[r][1] + "x" + std::to_string(extra));
        },
        "section0.tsv:1", "at most 10 languages"},
    {"DuplicateLanguageCode", 0, [](Cells& t) { t[0][2] = "en"; }, "section0.tsv:1", "distinct"},
    {"WordRepeatedInTheSameCheckSegment", 0, [](Cells& t) { t[35][1] = "WORD3"; },
        "section0.tsv:36 (en)", "repeats line 5 within one check segment"},
    {"PhraseWithoutNearMisses", 1, [](Cells& t) { t[2][1] = "We go home."; }, "section1.tsv:3 (en)",
        "needs the right wording and two near-misses"},
    {"PhraseWithFourVariants", 1, [](Cells& t) { t[2][1] = "a b|a c|b a|c a"; },
        "section1.tsv:3 (en)", "needs the right wording and two near-misses"},
    {"NearMissThatDiffersOnlyInCaseAndPunctuation", 1,
        [](Cells& t) { t[4][2] = "Мы идём домой.|мы идём домой!|Мы идёт домой."; },
        "section1.tsv:5 (ru)", "only in case or punctuation"},
    {"TwoEqualNearMisses", 1, [](Cells& t) { t[4][1] = "We go home.|We goes home.|we goes home"; },
        "section1.tsv:5 (en)", "are the same"},
    {"PhraseRepeatedInTheSameLevel", 1, [](Cells& t) { t[9][1] = t[3][1]; }, "section1.tsv:10 (en)",
        "repeats line 4 within one level"},
    {"PunctuationOnlyPhrase", 1, [](Cells& t) { t[6][1] = "?!|…|--"; }, "section1.tsv:7 (en)",
        "gives the writing mode nothing to build"},
};

// GoogleTest finds this by the argument's namespace and prints the name in place of the object's
// raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class ContentFaultTest : public ContentBuildTest,
                         public ::testing::WithParamInterface<FaultCase> { };

TEST_P(ContentFaultTest, IsReportedWithItsLineAndNothingIsWritten)
{
    const auto& c = GetParam();
    // Two levels are needed: one level has 31 rows with the header, and a case edits t[35].
    Cells words = WordsTable(2);
    Cells phrases = PhrasesTable(1);
    c.breakTable(c.section == 0 ? words : phrases);
    WriteSource(0, Join(words));
    WriteSource(1, Join(phrases));

    EXPECT_EQ(Build(), kExitFailed);
    EXPECT_NE(err.find(std::string(c.where) + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(FilesWritten(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Content, ContentFaultTest, ::testing::ValuesIn(kFaultCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentBuildTest, RefusesBytesThatAreNotUtf8)
{
    Cells rows = WordsTable(1);
    // In UTF-8 the byte E9 opens a three-byte sequence, and no continuation bytes follow it here.
    // The message names the line without a language code.
    rows[3][1] = "caf\xE9"; // Latin-1, as a legacy editor would save it
    WriteSource(0, Join(rows));
    EXPECT_EQ(Build(), kExitFailed);
    EXPECT_NE(err.find("section0.tsv:4: is not valid UTF-8"), std::string::npos) << err;
    EXPECT_EQ(FilesWritten(), 0u);
}

} // namespace
} // namespace mirvella::tool
