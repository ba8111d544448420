// The pure rules of the list screens: which parts and levels are listed, the figures a part
// shows, check captions, level icons, the two-column placement and the entry timings.
#include "app/screens/ListRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controller/Constants.h"

namespace mirvella::screens {
namespace {

// Feeds tables of hand-worked inputs to the list rules and compares the results, with no scene or
// controller involved. The four spans view the app's own size tables, index 0 for words and 1 for
// phrases, so the expected figures hold only while those tables keep their sizes. In the words
// section the first parts hold 10 and 12 levels and the first segments 4, 6, 6 and 6. Levels,
// parts and segments are counted from zero through the whole section. Cases that need vectors come
// from functions, the others from constant arrays.
const std::span<const int> kParts0 = gamePartSizeArray[0];
const std::span<const int> kParts1 = gamePartSizeArray[1];
const std::span<const int> kSegments0 = gameSegmentSizeArray[0];
const std::span<const int> kSegments1 = gameSegmentSizeArray[1];

// The fields are the two progress shares, the total in percent and the state; state 0 is locked
// and 1 is open.
constexpr levelState kOpen{0.0f, 0.0f, 0, 1};
constexpr levelState kLocked{0.0f, 0.0f, 0, 0};

// ---- Part figures ----

struct PartCase {
    const char* name;
    std::vector<levelState> levels;
    // Phrases per level; the list may be shorter than the levels, and the levels without an entry
    // then add nothing.
    std::vector<int> amounts;
    int part;
    PartProgress expected;
};

// Hand-computed: every average divides by all loaded levels of the part.
std::vector<PartCase> PartCases()
{
    std::vector<levelState> mixed(10, kOpen);
    // With the next two lines this gives (1.0 + 0.5) / 10 = 0.15, (0.5 + 0.5) / 10 = 0.1 and 150 /
    // 10 = 15. The phrases of the locked level still count: 10 × 30 = 300.
    mixed[0] = {1.0f, 0.5f, 100, 2};
    mixed[1] = {0.5f, 0.5f, 50, 1};
    mixed[2] = {0.9f, 0.9f, 90, 0}; // locked: its figures are not counted, but it divides
    std::vector<levelState> truncating(10, kOpen);
    truncating[0].total = 99; // 99 / 10 = 9
    // Part 1 starts at level 10, so 13 loaded levels leave it three: 0.9 / 3 = 0.3 for both
    // shares, 61 / 3 = 20 for the total and 3 × 20 = 60 phrases.
    std::vector<levelState> cutShort(13, kOpen);
    cutShort[10] = {0.3f, 0.0f, 10, 1};
    cutShort[11] = {0.3f, 0.6f, 20, 1};
    cutShort[12] = {0.3f, 0.3f, 31, 1};
    // Levels 10 to 21 form part 1. Its first level alone locks it: the averages become zero, while
    // the phrases are still summed, 12 × 3 = 36.
    std::vector<levelState> lockedFirst(22, kOpen);
    lockedFirst[10] = kLocked;
    // The expected figures stand in the order locked, progressX, progressY, total, phrases.
    return {
        {"NoLevelLoadedIsLockedAndEmpty", {}, {}, 0, {true, 0, 0, 0, 0}},
        {"PartBeyondTheLoadedLevelsIsLocked", std::vector<levelState>(5, kOpen),
            std::vector<int>(5, 30), 1, {true, 0, 0, 0, 0}},
        {"LockedFirstLevelLocksThePart", lockedFirst, std::vector<int>(22, 3), 1,
            {true, 0, 0, 0, 36}},
        {"LockedLevelsCountAsZeroButDivide", mixed, std::vector<int>(10, 30), 0,
            {false, 0.15f, 0.1f, 15, 300}},
        {"AverageTotalIsAWholeNumberDivision", truncating, std::vector<int>(10, 1), 0,
            {false, 0, 0, 9, 10}},
        {"PartCutShortDividesByItsLoadedLevels", cutShort, std::vector<int>(13, 20), 1,
            {false, 0.3f, 0.3f, 20, 60}},
        {"MissingAmountsAddNoPhrases", std::vector<levelState>(10, kOpen), {5, 6}, 0,
            {false, 0, 0, 0, 11}},
    };
}

class PartFiguresTest : public ::testing::TestWithParam<PartCase> { };

TEST_P(PartFiguresTest, MatchesTheHandComputedFigures)
{
    const PartCase& c = GetParam();
    const PartProgress p = PartProgressOf(c.levels, c.amounts, kParts0, c.part);
    EXPECT_EQ(p.locked, c.expected.locked);
    // The shares are floating-point averages and need a tolerance; the total and the phrases are
    // whole numbers and must match exactly.
    EXPECT_NEAR(p.progressX, c.expected.progressX, 1e-5);
    EXPECT_NEAR(p.progressY, c.expected.progressY, 1e-5);
    EXPECT_EQ(p.total, c.expected.total);
    EXPECT_EQ(p.phrases, c.expected.phrases);
}

INSTANTIATE_TEST_SUITE_P(Lists, PartFiguresTest, ::testing::ValuesIn(PartCases()),
    [](const auto& info) { return std::string(info.param.name); });

struct ListedCase {
    const char* name;
    int section;
    int loaded;
    int parts;
};

// A part is listed as soon as one of its levels is loaded. The first words part ends at ten
// levels, so ten list one part and eleven list two; the first phrases part ends at eight.
const ListedCase kListedCases[] = {
    {"NoLevelsListNoPart", 0, 0, 0},
    {"OneLevelListsTheFirstPart", 0, 1, 1},
    {"AFullFirstPartListsOnlyIt", 0, 10, 1},
    {"OneLevelPastAPartListsTheNext", 0, 11, 2},
    {"TheWholeSectionListsEveryPart", 0, 350, 20},
    {"PhrasesPartEndsAtEight", 1, 8, 1},
    {"PhrasesNinthLevelOpensThePart", 1, 9, 2},
    {"PhrasesWholeSection", 1, 210, 13},
};

class PartsListedTest : public ::testing::TestWithParam<ListedCase> { };

TEST_P(PartsListedTest, StopsAtThePartHoldingTheLastLoadedLevel)
{
    const ListedCase& c = GetParam();
    EXPECT_EQ(PartsListed(c.section == 1 ? kParts1 : kParts0, c.loaded), c.parts);
}

INSTANTIATE_TEST_SUITE_P(Lists, PartsListedTest, ::testing::ValuesIn(kListedCases),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Level entries ----

LevelEntry L(int level)
{
    // A level has no check mode, so the last field stays 0.
    return {LevelEntry::Kind::Level, level, 0};
}
LevelEntry C(int segment, int mode)
{
    // The segment is its index in the whole section, not in the part, so part 1 begins with C(2,
    // …). Mode 1 is the star check and mode 0 the unlock check.
    return {LevelEntry::Kind::Check, segment, mode};
}

// The indexes in `locked` count from the section's start and must be below n, since they are used
// unchecked.
std::vector<levelState> Open(int n, std::vector<int> locked = {})
{
    std::vector<levelState> levels(static_cast<size_t>(n), kOpen);
    for (int i : locked)
        levels[static_cast<size_t>(i)] = kLocked;
    return levels;
}

struct EntryCase {
    const char* name;
    int section;
    std::vector<levelState> levels;
    int part;
    std::vector<LevelEntry> expected;
};

std::vector<EntryCase> EntryCases()
{
    // A check follows the last level of its segment, and only when that level is loaded: seven
    // levels reach the check after level 3 but not the one after level 9. A lock affects its own
    // segment alone. With level 20 locked, segment 2 (10 to 15) keeps its star check and segment 3
    // (16 to 21) gets the unlock check.
    return {
        {"APartWithNoLoadedLevelIsEmpty", 0, Open(5), 1, {}},
        {"AllOpenGivesAStarCheckAfterEachSegment", 0, Open(10), 0,
            {L(0), L(1), L(2), L(3), C(0, 1), L(4), L(5), L(6), L(7), L(8), L(9), C(1, 1)}},
        {"ALockedLevelTurnsItsSegmentsCheckIntoUnlock", 0, Open(10, {6}), 0,
            {L(0), L(1), L(2), L(3), C(0, 1), L(4), L(5), L(6), L(7), L(8), L(9), C(1, 0)}},
        {"ALockBeforeTheFirstCheckDoesNotCarryOver", 0, Open(10, {2}), 0,
            {L(0), L(1), L(2), L(3), C(0, 0), L(4), L(5), L(6), L(7), L(8), L(9), C(1, 1)}},
        {"ASegmentCutShortGetsNoCheck", 0, Open(7), 0,
            {L(0), L(1), L(2), L(3), C(0, 1), L(4), L(5), L(6)}},
        {"LevelsEndingAtASegmentEndStillGetItsCheck", 0, Open(4), 0,
            {L(0), L(1), L(2), L(3), C(0, 1)}},
        {"ALaterPartStartsAtItsFirstSegment", 0, Open(22, {20}), 1,
            {L(10), L(11), L(12), L(13), L(14), L(15), C(2, 1), L(16), L(17), L(18), L(19), L(20),
                L(21), C(3, 0)}},
        {"PhrasesFirstPart", 1, Open(8), 0,
            {L(0), L(1), L(2), L(3), C(0, 1), L(4), L(5), L(6), L(7), C(1, 1)}},
    };
}

class LevelEntriesTest : public ::testing::TestWithParam<EntryCase> { };

TEST_P(LevelEntriesTest, ListsLevelsAndChecksInOrder)
{
    const EntryCase& c = GetParam();
    const bool phrases = c.section == 1;
    EXPECT_EQ(LevelEntries(
                  phrases ? kParts1 : kParts0, phrases ? kSegments1 : kSegments0, c.levels, c.part),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, LevelEntriesTest, ::testing::ValuesIn(EntryCases()),
    [](const auto& info) { return std::string(info.param.name); });

// A check covers everything from the part's first level to the end of its segment. Segments 0 to 3
// end before levels 4, 10, 16 and 22 and the parts start at 0 and 10, which gives 4, 10, 16 − 10 =
// 6 and 22 − 10 = 12.
TEST(CheckCountTest, CountsFromThePartsFirstLevel)
{
    EXPECT_EQ(CheckCount(kParts0, kSegments0, 0), 4);  // the middle of part 1
    EXPECT_EQ(CheckCount(kParts0, kSegments0, 1), 10); // the whole of part 1
    EXPECT_EQ(CheckCount(kParts0, kSegments0, 2), 6);  // part 2 starts at 10
    EXPECT_EQ(CheckCount(kParts0, kSegments0, 3), 12);
    EXPECT_EQ(CheckCount(kParts1, kSegments1, 2), 4);  // phrases part 2: 8 … 11
    // An index outside the table on either side gives a count of 0.
    EXPECT_EQ(CheckCount(kParts0, kSegments0, 40), 0); // one past the last segment
    EXPECT_EQ(CheckCount(kParts0, kSegments0, -1), 0);
}

struct CaptionCase {
    const char* name;
    const char* text;
    int n;
    const char* expected;
};

// The bar separates two plural forms. 4 and 22 take the second one; 12 and 14 end in the same
// digits as 22 and 4 and still take the first, so the last digit alone does not decide.
const CaptionCase kCaptionCases[] = {
    {"NoBarIsUsedWhole", "Test: # levels", 4, "Test: 4 levels"},
    {"EveryHashIsReplaced", "# of #", 10, "10 of 10"},
    {"FourTakesTheSecondForm", "# one|# few", 4, "4 few"},
    {"TwentyTwoTakesTheSecondForm", "# one|# few", 22, "22 few"},
    {"TwelveTakesTheFirstForm", "# one|# few", 12, "12 one"},
    {"FourteenTakesTheFirstForm", "# one|# few", 14, "14 one"},
    {"TenTakesTheFirstForm", "# one|# few", 10, "10 one"},
    {"FiveTakesTheFirstForm", "# one|# few", 5, "5 one"},
};

class CheckCaptionTest : public ::testing::TestWithParam<CaptionCase> { };

TEST_P(CheckCaptionTest, ChoosesTheFormAndFillsTheCount)
{
    const CaptionCase& c = GetParam();
    EXPECT_EQ(CheckCaption(c.text, c.n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, CheckCaptionTest, ::testing::ValuesIn(kCaptionCases),
    [](const auto& info) { return std::string(info.param.name); });

struct IconCase {
    const char* name;
    int state;
    LevelIcons expected;
};

// The hundreds hold the star and the rest the level's state: 102 is a gold star on a completed
// level, 201 a silver one on an open level. The star takes the second place only when the tick
// fills the first.
const IconCase kIconCases[] = {
    {"LockedShowsTheLock", 0, {LevelIcon::Lock, LevelIcon::None}},
    {"OpenShowsNothing", 1, {LevelIcon::None, LevelIcon::None}},
    {"CompletedShowsTheTick", 2, {LevelIcon::Complete, LevelIcon::None}},
    {"GoldOnAnOpenLevelTakesTheFirstPlace", 101, {LevelIcon::StarGold, LevelIcon::None}},
    {"GoldBesideTheTick", 102, {LevelIcon::Complete, LevelIcon::StarGold}},
    {"SilverOnAnOpenLevel", 201, {LevelIcon::StarSilver, LevelIcon::None}},
    {"SilverBesideTheTick", 202, {LevelIcon::Complete, LevelIcon::StarSilver}},
    {"AboveSilverTheStarKeepsTheTemplatesColour", 301, {LevelIcon::StarPlain, LevelIcon::None}},
};

class LevelIconsTest : public ::testing::TestWithParam<IconCase> { };

TEST_P(LevelIconsTest, ShowsTheStateAndStar)
{
    const IconCase& c = GetParam();
    EXPECT_EQ(LevelIconsOf(c.state), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, LevelIconsTest, ::testing::ValuesIn(kIconCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DigitShiftTest, ThreeDigitsMoveHalfASign)
{
    // The shift depends on how many digits there are and is a fraction of the percent sign's
    // width, as the part list's test of a total of a hundred measures it.
    EXPECT_FLOAT_EQ(DigitShift("0"), 0.3f);
    EXPECT_FLOAT_EQ(DigitShift("99"), 0.3f);
    EXPECT_FLOAT_EQ(DigitShift("100"), 0.5f);
}

// ---- Placement ----

TEST(PlaceSlotsTest, PortraitStacksEveryItemWithTheMarginBetween)
{
    const std::vector<ListSlot> slots{{false, 10}, {false, 20}, {true, 30}};
    std::vector<SlotPlace> out;
    // Each y is the item's lower edge, counted downwards as a negative number: 10, then 10 + 3 +
    // 20 = 33, then 33 + 3 + 30 = 66. The height adds the closing 7 to the last edge. The column
    // gap of 5 and the full-width flag change nothing in portrait.
    const float height = PlaceSlots(slots, 4, 100, 5, 3, false, 7, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(out[0].y, -10);
    EXPECT_FLOAT_EQ(out[1].y, -33);
    EXPECT_FLOAT_EQ(out[2].y, -66);
    for (const SlotPlace& p : out) {
        EXPECT_FLOAT_EQ(p.x, 4);
        EXPECT_FALSE(p.rightColumn);
    }
    EXPECT_FLOAT_EQ(height, 73);
}

TEST(PlaceSlotsTest, LandscapePairsItemsAndAFullWidthOneTakesARowOfItsOwn)
{
    // sections: words, phrases | heading | alphabet, counting
    const std::vector<ListSlot> slots{
        {false, 10}, {false, 10}, {true, 5}, {false, 10}, {false, 10}};
    std::vector<SlotPlace> out;
    // The first pair shares the row ending at −10. The heading ends at −(10 + 2 + 5) = −17 and the
    // second pair at −(17 + 2 + 10) = −29; the closing 1 makes the height 30.
    const float height = PlaceSlots(slots, 4, 100, 6, 2, true, 1, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_FLOAT_EQ(out[0].x, 4);
    EXPECT_FLOAT_EQ(out[1].x, 110); // 4 + 100 + 6
    EXPECT_TRUE(out[1].rightColumn);
    EXPECT_FLOAT_EQ(out[0].y, out[1].y);
    EXPECT_FLOAT_EQ(out[2].y, -17);
    EXPECT_FALSE(out[2].rightColumn);
    EXPECT_FLOAT_EQ(out[3].y, -29);
    EXPECT_FLOAT_EQ(out[4].y, -29);
    EXPECT_TRUE(out[4].rightColumn);
    EXPECT_FLOAT_EQ(height, 30);
}

TEST(PlaceSlotsTest, AFullWidthItemAfterALeftOneStartsANewRow)
{
    // The first item leaves the right column of its row empty. The full-width one does not fill
    // that place but moves down to −(10 + 10) = −20.
    const std::vector<ListSlot> slots{{false, 10}, {true, 10}, {false, 10}};
    std::vector<SlotPlace> out;
    PlaceSlots(slots, 0, 50, 0, 0, true, 0, out);
    EXPECT_FLOAT_EQ(out[1].y, -20);
    EXPECT_FALSE(out[1].rightColumn);
    EXPECT_FALSE(out[2].rightColumn); // after a full-width row the next starts a row too
    EXPECT_FLOAT_EQ(out[2].y, -30);
}

TEST(ColumnWidthTest, LandscapeSplitsTheWidthLessTheGap)
{
    // (100 − 10) / 2 = 45; portrait has a single column and ignores the gap.
    EXPECT_FLOAT_EQ(ColumnWidth(100, 10, true), 45);
    EXPECT_FLOAT_EQ(ColumnWidth(100, 10, false), 100);
}

// ---- Entry timings ----

TEST(SlideTimingTest, SectionsInLandscapeEnterTheRightColumnFirst)
{
    // Portrait waits 0.1 per item, so item 2 starts at 0.2. In landscape these left items start
    // one step later and the right one a step earlier: 0 + 0.1, 0.1 − 0.1 and 0.2 + 0.1.
    EXPECT_FLOAT_EQ(SectionSlideDelay(0, true, false), 0.1f);
    EXPECT_FLOAT_EQ(SectionSlideDelay(1, true, true), 0.0f);
    EXPECT_FLOAT_EQ(SectionSlideDelay(2, true, false), 0.3f);
    EXPECT_FLOAT_EQ(SectionSlideDelay(2, false, false), 0.2f);
}

TEST(SlideTimingTest, PartsEnterPairwiseFromBothSides)
{
    // The delay grows by 0.1 per pair, with the index halved and rounded down: item 5 is in pair 2
    // and waits 0.2. The side is −1 for the left and 1 for the right.
    EXPECT_FLOAT_EQ(PartSlideDelay(0), 0.0f);
    EXPECT_FLOAT_EQ(PartSlideDelay(1), 0.0f);
    EXPECT_FLOAT_EQ(PartSlideDelay(2), 0.1f);
    EXPECT_FLOAT_EQ(PartSlideDelay(5), 0.2f);
    EXPECT_FLOAT_EQ(PartSlideSide(0), -1.0f);
    EXPECT_FLOAT_EQ(PartSlideSide(1), 1.0f);
}

TEST(SlideTimingTest, TheReadyFollowUpRidesOnTheLastPartOrTheEleventhItem)
{
    // −1 means that no item carries the follow-up. The result stops at item 10 however long the
    // list is: ten parts end at item 10 because of the favourites before them, and eleven stay
    // there. Level entries have nothing before them, so eleven of them end at item 10.
    EXPECT_EQ(PartReadyItem(0), -1);
    EXPECT_EQ(PartReadyItem(1), 1); // the favourites are item 0
    EXPECT_EQ(PartReadyItem(10), 10);
    EXPECT_EQ(PartReadyItem(11), 10);
    EXPECT_EQ(LevelReadyItem(0), -1);
    EXPECT_EQ(LevelReadyItem(1), 0);
    EXPECT_EQ(LevelReadyItem(11), 10);
    EXPECT_EQ(LevelReadyItem(12), 10);
}

} // namespace
} // namespace mirvella::screens
