// The builder's table-wide checks: cues with two meanings, answers shared by two cues, French
// and Spanish typography, near-misses that are no real alternative, and the frequency-order
// report. Each fault is shown on the smallest table that holds it, built through the real
// command, and refused with its line while nothing is written.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/ContentTableFixture.h"
#include "tools/mirvella-tool/ContentChecks.h"

namespace mirvella::tool {
namespace {

using ContentChecksTest = ContentTableTest;

// Row index in a fixture table of level `level`, phrase `phrase` (row 0 is the header).
size_t WordRow(int level, int phrase)
{
    return 1 + static_cast<size_t>(level * 30 + phrase);
}

// Must stay above kFrenchCases, which is built from it: objects in one file are initialised in the
// order they are defined. The name also makes a space visible that would look like a plain one in
// the text.
const std::string kNbsp = "\u00A0";

// One wording given straight to a typography check, with no table around it.
struct TypographyCase {
    const char* name;
    // A std::string and not a plain literal, because the French cases join kNbsp into it at run
    // time.
    std::string wording;
    const char* fault; // part of the message, or nullptr when the wording is sound
};

void PrintTo(const TypographyCase& c, std::ostream* os)
{
    *os << c.name;
}

// The space belongs before ? ! : ; and on the inner side of guillemets, and may be U+00A0 or the
// narrow U+202F. A mark with nothing before it is at fault too. A colon between digits, as in
// 10:30, is a time and takes none, and "?!" needs one space for the pair.
const TypographyCase kFrenchCases[] = {
    {"PlainSpaceBeforeQuestionMark", "Ça va ?", "a plain space before \"?\""},
    {"NoSpaceBeforeExclamationMark", "Bonjour!", "needs a no-break space before \"!\""},
    {"NoSpaceBeforeColon", "Attention: ici", "needs a no-break space before \":\""},
    {"NoSpaceBeforeSemicolon", "Oui; non", "needs a no-break space before \";\""},
    {"NoSpaceInsideOpeningGuillemet", "«Oui" + kNbsp + "»", "after \"«\""},
    {"NoSpaceInsideClosingGuillemet", "«" + kNbsp + "Oui»", "before \"»\""},
    {"MarkAtTheVeryStart", "?", "needs a no-break space before \"?\""},
    {"NoBreakSpaceBeforeEachMark", "Bonjour" + kNbsp + "! Ça va" + kNbsp + "?", nullptr},
    {"NarrowNoBreakSpace", "Ça va\u202F?", nullptr},
    {"DoubledMarksTakeOneSpace", "Quoi" + kNbsp + "?!", nullptr},
    {"TimeBetweenDigits", "Le train de 10:30 part.", nullptr},
    {"GuillemetsWithNoBreakSpaces", "«" + kNbsp + "Oui" + kNbsp + "»", nullptr},
    {"CommaAndFullStopTakeNone", "Oui, merci.", nullptr},
};

// A closing mark uses up its opening one, so in "¿Qué? Dónde?" the second "?" finds none left.
// Kinds are matched separately: "¿Hola!" is reported for its "!", not for the open "¿". An opening
// mark may stand in mid-sentence, and pairs may nest.
const TypographyCase kSpanishCases[] = {
    {"QuestionWithoutOpeningMark", "Dónde está?", "\"?\" without its opening \"¿\""},
    {"ExclamationWithoutOpeningMark", "Hola!", "\"!\" without its opening \"¡\""},
    {"QuestionNeverClosed", "¿Dónde está", "\"¿\" that no \"?\" closes"},
    {"ExclamationNeverClosed", "¡Hola", "\"¡\" that no \"!\" closes"},
    {"MarksOfTwoKindsCrossed", "¿Hola!", "\"!\" without its opening \"¡\""},
    {"SecondQuestionWithoutItsOwnMark", "¿Qué? Dónde?", "\"?\" without its opening \"¿\""},
    {"QuestionInsideASentence", "Y tú, ¿qué quieres?", nullptr},
    {"TwoSentences", "¡Hola! ¿Qué tal?", nullptr},
    {"NestedMarks", "¡¿Qué?!", nullptr},
    {"PlainStatement", "Tengo hambre.", nullptr},
};

// Two fixtures over one case type keep the languages in separate suites, so each list runs through
// its own check.
class FrenchSpacingTest : public ::testing::TestWithParam<TypographyCase> { };
class SpanishMarksTest : public ::testing::TestWithParam<TypographyCase> { };

// Returns void because ASSERT_TRUE leaves the function with a bare return.
void ExpectFault(const std::optional<std::string>& fault, const char* expected)
{
    if (!expected) {
        // The streamed text is evaluated when the expectation fails, and then the optional holds a
        // value to read.
        EXPECT_FALSE(fault) << *fault;
        return;
    }
    // Stops here on an empty optional, which the next line would otherwise dereference.
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find(expected), std::string::npos) << *fault;
}

TEST_P(FrenchSpacingTest, FindsTheFaultOrNone)
{
    ExpectFault(FrenchSpacingFault(GetParam().wording), GetParam().fault);
}

TEST_P(SpanishMarksTest, FindsTheFaultOrNone)
{
    ExpectFault(SpanishMarksFault(GetParam().wording), GetParam().fault);
}

// Full names read Content/FrenchSpacingTest.FindsTheFaultOrNone/PlainSpaceBeforeQuestionMark,
// which is the form a test filter has to match.
INSTANTIATE_TEST_SUITE_P(Content, FrenchSpacingTest, ::testing::ValuesIn(kFrenchCases),
    [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Content, SpanishMarksTest, ::testing::ValuesIn(kSpanishCases),
    [](const auto& info) { return std::string(info.param.name); });

// A hint needs text before it, something between the parentheses, and the closing one as the cue's
// last character.
TEST(ContentHintTest, AHintIsAParenthesisedNoteAtTheEnd)
{
    struct Case {
        const char* cue;
        bool hasHint;
        // Without a hint the cue comes back unchanged; with one, the space before the parenthesis
        // goes too.
        const char* bare;
    };
    const Case cases[] = {
        {"flat (home)", true, "flat"},
        {"orange (colour)", true, "orange"},
        {"flat", false, "flat"},
        {"(home)", false, "(home)"},   // nothing to hint
        {"flat ()", false, "flat ()"}, // an empty note names no meaning
        {"flat (home", false, "flat (home"},
        {"T-shirt", false, "T-shirt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasHint(c.cue), c.hasHint) << c.cue;
        EXPECT_EQ(CueWithoutHint(c.cue), c.bare) << c.cue;
    }
}

// A fault put into otherwise valid fixture tables (words: five levels, so level 4 starts the
// second check segment; phrases: one level). `where` is "file:line (code)".
struct TableFaultCase {
    const char* name;
    // 0 edits the words and 1 the phrases, as in the build tests.
    int section;
    std::function<void(Cells&)> breakTable;
    const char* where;   // nullptr: the table must build
    const char* message; // part of the message; with where == nullptr, text that must not appear
    // The default lets a case leave this out, and the test then skips the check.
    const char* absent = nullptr; // a message that must not appear beside it
};

void PrintTo(const TableFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// Near-misses are compared with case, punctuation and runs of spaces set aside, so "We  go
// home." equals the right wording. A space that splits a word still counts: "на лево" is a real
// alternative to "налево". English cells may end in "!" with no opening mark, since typography
// goes by the column's language code.
const TableFaultCase kTableCases[] = {
    {"CueTwiceWithoutHint", 0,
        [](Cells& t) {
            t[WordRow(0, 1)][1] = "flat";
            t[WordRow(4, 0)][1] = "flat";
        },
        "section0.tsv:122 (en)", "the cue \"flat\" also stands on line 3"},
    {"CueTwiceWithOneHint", 0,
        [](Cells& t) {
            // Cues are compared without their hints, so hinting one of the two is not enough.
            t[WordRow(0, 1)][1] = "flat (home)";
            t[WordRow(4, 0)][1] = "flat";
        },
        "section0.tsv:122 (en)", "give each of its meanings a hint"},
    {"CueTwiceWithTheSameHint", 0,
        [](Cells& t) {
            // The hints match and case is ignored, so the two cues are still one and the same.
            t[WordRow(0, 1)][1] = "flat (home)";
            t[WordRow(4, 0)][1] = "Flat (home)";
        },
        "section0.tsv:122 (en)", "repeats line 3 hint and all"},
    {"CueHintedByOneMeaningEach", 0,
        [](Cells& t) {
            // Different hints on both sides tell the meanings apart, and the table builds.
            t[WordRow(0, 1)][1] = "flat (home)";
            t[WordRow(4, 0)][1] = "flat (level)";
        },
        nullptr, "flat"},
    {"AnswerOfTwoCuesInTwoSegments", 0,
        [](Cells& t) {
            t[WordRow(0, 6)][2] = "курица";
            t[WordRow(4, 9)][2] = "Курица";
        },
        "section0.tsv:131 (ru)", "answers both \"word409\" and \"word6\" (line 8)"},
    {"AnswerOfTwoCuesWithOneHint", 0,
        [](Cells& t) {
            t[WordRow(0, 6)][1] = "time (hours)";
            t[WordRow(0, 6)][2] = "время";
            t[WordRow(4, 9)][2] = "время";
        },
        "section0.tsv:131 (ru)", "or hint both cues"},
    {"AnswerOfTwoCuesWhoseHintsTellThemApart", 0,
        [](Cells& t) {
            // Both cues carry a hint here, and that is what makes the shared answer acceptable.
            t[WordRow(0, 6)][1] = "time (hours)";
            t[WordRow(0, 6)][2] = "el tiempo";
            t[WordRow(4, 9)][1] = "weather (rain or sun)";
            t[WordRow(4, 9)][2] = "el tiempo";
        },
        nullptr, "answers both"},
    {"AnswerOfTwoCuesInOneSegmentIsReportedOnce", 0,
        [](Cells& t) {
            t[WordRow(0, 6)][2] = "курица";
            t[WordRow(1, 9)][2] = "курица";
        },
        "section0.tsv:41 (ru)", "repeats line 8 within one check segment", "answers both"},
    {"NearMissEqualUpToSpacing", 1,
        [](Cells& t) { t[3][1] = "We go home.|We  go   home.|We goes home."; },
        "section1.tsv:4 (en)", "differs from it only in case or punctuation"},
    {"NearMissEqualUpToCase", 1,
        [](Cells& t) { t[3][1] = "We go home.|we go Home.|We goes home."; }, "section1.tsv:4 (en)",
        "differs from it only in case or punctuation"},
    {"NearMissEqualUpToANoBreakSpace", 1,
        [](Cells& t) { t[3][1] = "We go home!|We go home\u00A0!|We goes home!"; },
        "section1.tsv:4 (en)", "differs from it only in case or punctuation"},
    {"NearMissThatSplitsAWordIsARealMistake", 1,
        [](Cells& t) { t[3][2] = "Мы идём налево.|Мы идём на лево.|Мы идёт налево."; }, nullptr,
        "налево"},
    {"FrenchNearMissWithAPlainSpace", 1,
        [](Cells& t) {
            // The header code switches the French check on for this column. The first and third
            // variants have their no-break space, so the message must quote the second.
            t[0][2] = "fr";
            t[5][2] = "Ça va\u00A0?|Ça vas ?|Ça aller\u00A0?";
        },
        "section1.tsv:6 (fr)", "\"Ça vas ?\": a plain space before \"?\""},
    {"FrenchWordWithoutItsSpace", 0,
        [](Cells& t) {
            t[0][2] = "fr";
            t[WordRow(2, 3)][2] = "allô!";
        },
        "section0.tsv:65 (fr)", "needs a no-break space before \"!\""},
    {"SpanishQuestionWithoutItsOpeningMark", 1,
        [](Cells& t) {
            t[0][2] = "es";
            // The right wording is sound and the last near-miss lacks its "¿", so this shows that
            // near-misses are checked too.
            t[7][2] = "¿Dónde está?|¿Dónde es?|Dónde estás?";
        },
        "section1.tsv:8 (es)", "\"Dónde estás?\": \"?\" without its opening \"¿\""},
    {"TypographyOfOtherLanguagesIsTheirOwn", 1, [](Cells& t) { t[7][1] = "Hello!|Hallo!|Helo!"; },
        nullptr, "opening"},
};

class ContentTableFaultTest : public ContentChecksTest,
                              public ::testing::WithParamInterface<TableFaultCase> { };

TEST_P(ContentTableFaultTest, IsReportedWithItsLineOrTheTableBuilds)
{
    const auto& c = GetParam();
    // Five levels give rows up to 150; with four, WordRow(4, 0) = 121 would lie past the end.
    Cells words = WordsTable(5);
    Cells phrases = PhrasesTable(1);
    c.breakTable(c.section == 0 ? words : phrases);
    WriteSource(0, Join(words));
    WriteSource(1, Join(phrases));

    // Without a place the case turns round: the build must succeed, and the message is text that
    // must not appear.
    if (!c.where) {
        EXPECT_EQ(Build(), kExitOk) << err;
        EXPECT_EQ(err.find(c.message), std::string::npos) << err;
        return;
    }
    EXPECT_EQ(Build(), kExitFailed);
    EXPECT_NE(err.find(std::string(c.where) + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    if (c.absent) {
        EXPECT_EQ(err.find(c.absent), std::string::npos) << err;
    }
    // The section without the fault is valid, so an empty output shows that one fault holds back
    // both.
    EXPECT_EQ(FilesWritten(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Content, ContentTableFaultTest, ::testing::ValuesIn(kTableCases),
    [](const auto& info) { return std::string(info.param.name); });

// Ranks of a small list: "the"=1, "go"=2, "home"=3, "time"=4, "way"=5, "ice"=6, "cream"=7.
FrequencyRanks SmallRanks()
{
    // The closing 7 is the number of ranks, from which a word not listed gets 7 + 1 = 8.
    return {
        {{"the", 1}, {"go", 2}, {"home", 3}, {"time", 4}, {"way", 5}, {"ice", 6}, {"cream", 7}}, 7};
}

TEST(ContentFrequencyTest, ACueRanksByItsRarestWordWithoutHintOrLeadingWord)
{
    const FrequencyRanks ranks = SmallRanks();
    struct Case {
        const char* cue;
        int rank;
    };
    // The rank is the highest among the words left after trimming. "ice cream" takes 7 from 6 and
    // 7. In "to go" and "time (clock)" the words "to" and "clock" are not listed and would give 8
    // if they were kept.
    const Case cases[] = {
        {"home", 3},
        {"Home", 3},
        {"to go", 2},
        {"the way", 5},
        {"time (clock)", 4},
        {"ice cream", 7},
        {"ice|cream", 6}, // only the first variant counts
        {"elbow", 8},     // missing: one past the list
        {"go home (alone)", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CueRank(c.cue, ranks), c.rank) << c.cue;
}

// Builds the parsed form directly, so the ranking can be tested with levels of one to four cues
// instead of full ones.
ContentTable TableOfCues(const std::vector<std::vector<std::string>>& levels)
{
    ContentTable table;
    table.fileName = "section0.tsv";
    table.languages = {"en"};
    int line = 2;
    for (const auto& cues : levels) {
        table.levels.emplace_back();
        for (const std::string& cue : cues)
            table.levels.back().push_back({line++, {cue}});
    }
    return table;
}

TEST(ContentFrequencyTest, LevelMedianIsTheLowerMiddleRank)
{
    // The cues are given out of rank order (5 1 3, then 7 2 4 6), so a median taken without
    // sorting would not pass by luck. A lone unlisted cue gives 8.
    const ContentTable table
        = TableOfCues({{"way", "the", "home"}, {"cream", "go", "time", "ice"}, {"elbow"}});
    const std::vector<LevelRank> medians = LevelMedianRanks(table, SmallRanks());
    ASSERT_EQ(medians.size(), 3u);
    EXPECT_EQ(medians[0].medianRank, 3); // 1 3 5
    EXPECT_EQ(medians[1].medianRank, 4); // 2 4 6 7: the lower of 4 and 6
    EXPECT_EQ(medians[2].medianRank, 8);
}

TEST(ContentFrequencyTest, ReportMarksEachLevelCommonerThanTheOneBefore)
{
    // Medians 3, 2, 2, 7: level 1 drops below level 0; level 2 equals level 1 and is in order.
    const ContentTable table = TableOfCues({{"home"}, {"go"}, {"to go"}, {"cream"}});
    const std::string report = FrequencyOrderReport(table, SmallRanks());
    // The newline straight after the number proves that no remark follows it.
    EXPECT_NE(report.find("level 0 median rank 3\n"), std::string::npos) << report;
    EXPECT_NE(report.find("level 1 median rank 2 (below level 0's 3)\n"), std::string::npos)
        << report;
    // An equal median is not marked; the level has to rank strictly below the one before.
    EXPECT_NE(report.find("level 2 median rank 2\n"), std::string::npos) << report;
    EXPECT_NE(report.find("level 3 median rank 7\n"), std::string::npos) << report;
    EXPECT_NE(report.find("1 of 4 levels rank commoner"), std::string::npos) << report;
}

TEST_F(ContentChecksTest, FrequencyReportIsPrintedAndRefusesNothing)
{
    Cells words = WordsTable(2);
    // Replaces word0, which is not in the list, so that one cue is found through a later form on
    // its line.
    words[WordRow(0, 0)][1] = "home";
    WriteSource(0, Join(words));
    const fs::path list = root / "ranks.txt";
    std::ofstream(list) << "# commonest first\nthe\nhouse\thome\thomes\n\nword1\tword2\n";

    ASSERT_EQ(Build({"--frequencies", list.string()}), kExitOk) << err;
    // Level 0: "home" shares rank 2 with "house", "word1" and "word2" rank 3, the other 27 miss
    // the list (4): median 4. Level 1 misses it whole: 4, in order.
    EXPECT_NE(out.find("section0.tsv: level 0 median rank 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("section0.tsv: 0 of 2 levels rank commoner"), std::string::npos) << out;
    // Two levels in two languages make four files; the phrase table is absent, which the build
    // tolerates.
    EXPECT_EQ(FilesWritten(), 4u); // a report: the files are written all the same
}

TEST_F(ContentChecksTest, FrequencyListGivesEachLineOneRankForAllItsForms)
{
    // No table is written in this test, so the folder for the list is made here.
    fs::create_directories(root);
    const fs::path list = root / "ranks.txt";
    // "The" is lowered and loses its carriage return. The line that starts with a tab gives no
    // word and takes no rank: the repeated "the" holds 3 and "home" gets 4, where a counted stray
    // line would push it to 5.
    std::ofstream(list) << "# commonest first\r\nThe\r\n\ngo\twent\tgone\n\tstray\nthe\nhome\n";
    std::string error;
    const auto ranks = ReadFrequencyList(list, error);
    // Ends the test before the result is dereferenced, and shows the reader's own reason.
    ASSERT_TRUE(ranks) << error;
    const std::unordered_map<std::string, int> expected{
        {"the", 1}, {"go", 2}, {"went", 2}, {"gone", 2}, {"home", 4}};
    EXPECT_EQ(ranks->byWord, expected);
    EXPECT_EQ(ranks->ranks, 4); // a repeated word keeps its first rank but holds its line
}

TEST_F(ContentChecksTest, FrequencyListThatCannotBeUsedStopsTheBuild)
{
    // A valid table, so the list alone can be what fails the build.
    WriteSource(0, Join(WordsTable(1)));
    EXPECT_EQ(Build({"--frequencies", (root / "missing.txt").string()}), kExitFailed);
    EXPECT_NE(err.find("cannot read the frequency list"), std::string::npos) << err;

    const fs::path empty = root / "empty.txt";
    // A list that can be read but has no words is refused as well, with its own message, so it is
    // not taken for one where every word is missing.
    std::ofstream(empty) << "# nothing but a comment\n\n";
    EXPECT_EQ(Build({"--frequencies", empty.string()}), kExitFailed);
    EXPECT_NE(err.find("holds no word"), std::string::npos) << err;
    // Checked after both runs, so it covers the unreadable list and the empty one.
    EXPECT_EQ(FilesWritten(), 0u);
}

} // namespace
} // namespace mirvella::tool
