// The four list screens on the app's own scene and texts: the items each lists and in what order,
// the figures and colours they show, what a touch does, the follow-up after the entrance and a
// rotation's new layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/ListLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/app/screens/ListFixture.h"
#include "tests/support/MessageProbe.h"

namespace mirvella {
namespace {

using testing::ListTest;

// Each test prepares the controller and, where the list needs it, a catalogue in memory, then
// enters a list by its start code: 90 sections, 100 parts, 110 levels, 120 modes. The handler
// builds the items at once and leaves the running state, five above the start code, in which
// touches act. Touches call the button's click directly, with no pointer or hit test between.
// Choosing an item shows as a new start code in the controller's state, which stays unhandled as
// no frame follows. Catalogue refills its tables, so a test changes single levels after that call
// and before Enter.
void Touch(ui::Node& item)
{
    item.GetButton()->Click();
}

// Compares without a tolerance, since the expected colour is the style's own value and not a
// computed one.
bool SameColor(ui::Color a, ui::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// ---- Sections ----

TEST_F(ListTest, SectionsListWordsPhrasesTheHeadingAndTheOtherApps)
{
    // No catalogue is set up here: the section list does not depend on loaded levels.
    Enter(90);
    EXPECT_EQ(M().state, 95);
    EXPECT_EQ(ItemNames(),
        (std::vector<std::string>{"Button_section_0", "Button_section_1", "Button_section_10",
            "Button_section_11", "Button_section_12"}));
    EXPECT_EQ(TextOf("Button_section_0", "Title"), "Words");
    EXPECT_EQ(TextOf("Button_section_1", "Title"), "Phrases");
    EXPECT_EQ(presentation::Child(*M().interfaceListObj, "Head/Title").GetText()->text, "Spanish");

    Touch(Item("Button_section_10")); // a heading does nothing
    Touch(Item("Button_section_11")); // the other app's page leaves the state alone
    EXPECT_EQ(M().state, 95);
    Touch(Item("Button_section_1"));
    EXPECT_EQ(M().gameSection, 1);
    // 50 is the start code of the load, so the chosen section is loaded before its parts are
    // listed.
    EXPECT_EQ(M().state, 50);
}

TEST_F(ListTest, ASectionTouchedOutsideTheRunningStateIsIgnored)
{
    Enter(90);
    M().state = 90; // the start code: the screen is being built again
    Touch(Item("Button_section_0"));
    EXPECT_EQ(M().state, 90);
}

TEST_F(ListTest, LandscapeSectionsShareRowsAndTheHeadingStandsAlone)
{
    Resize(960, 540);
    Enter(90);
    // Items slide in, so their positions are compared only after the entrance; Settle runs 40 ×
    // 0.1 = 4 seconds.
    Settle();
    const auto y = [&](const char* name) { return Item(name).LocalPosition().y; };
    const auto x = [&](const char* name) { return Item(name).LocalPosition().x; };
    EXPECT_FLOAT_EQ(y("Button_section_0"), y("Button_section_1"));
    EXPECT_GT(x("Button_section_1"), x("Button_section_0"));
    // y falls down the list, so a smaller value means a lower row.
    EXPECT_LT(y("Button_section_10"), y("Button_section_1"));
    EXPECT_FLOAT_EQ(x("Button_section_10"), x("Button_section_0"));
    // The heading takes the whole width of the list's area, not one column.
    EXPECT_FLOAT_EQ(Item("Button_section_10").Size().x, M().screenAreas[4].z);
    EXPECT_FLOAT_EQ(y("Button_section_11"), y("Button_section_12"));
    EXPECT_LT(y("Button_section_11"), y("Button_section_10"));
}

TEST_F(ListTest, PortraitStacksEverySectionAtTheFullWidth)
{
    Enter(90);
    Settle();
    // Starts above the list, so the first item passes and every later one must lie below the item
    // before it.
    float last = 1.0f;
    for (const std::string& name : ItemNames()) {
        EXPECT_FLOAT_EQ(Item(name).Size().x, M().screenAreas[4].z) << name;
        EXPECT_LT(Item(name).LocalPosition().y, last) << name;
        last = Item(name).LocalPosition().y;
    }
}

// ---- Parts ----

struct PartListCase {
    const char* name;
    // Levels on the device; the next field is the number the section's catalogue offers. The
    // download is listed while the first is below the second.
    int loaded;
    int most;
    std::vector<std::string> items;
};

// Twelve levels fill the first part of ten and open the second with two. Without loaded levels the
// favourites are left out as well.
const PartListCase kPartListCases[] = {
    {"NothingLoadedShowsOnlyTheDownload", 0, 350, {"Button_ad"}},
    {"SomeLevelsMissingEndsWithTheDownload", 12, 350,
        {"Button_fav", "Button_part_0", "Button_part_1", "Button_ad"}},
    {"EveryLevelThereHasNoDownload", 10, 10, {"Button_fav", "Button_part_0"}},
};

class PartListTest : public ListTest, public ::testing::WithParamInterface<PartListCase> { };

TEST_P(PartListTest, ListsTheFavouritesTheLoadedPartsAndTheDownload)
{
    const PartListCase& c = GetParam();
    Catalogue(0, c.loaded, c.most);
    Enter(100);
    EXPECT_EQ(M().state, 105);
    EXPECT_EQ(ItemNames(), c.items);
}

INSTANTIATE_TEST_SUITE_P(Lists, PartListTest, ::testing::ValuesIn(kPartListCases),
    [](const auto& info) { return std::string(info.param.name); });

// What the items of a part list show, against figures worked out by hand.
struct PartShownCase {
    const char* name;
    const char* item;
    // The total without its percent sign, which is a text of its own.
    const char* digits;
    float segment;     // 0.5 × learning
    float voice;       // 0.5 × learning + 0.5 × listening
    const char* words; // the description
};

// For the first part learning averages 1.5 / 10 = 0.15 and listening 1.0 / 10 = 0.1, so the fills
// are 0.075 and 0.075 + 0.05 = 0.125. The second has 0.25 and 0.25 + 0.125 = 0.375, and 11 × 30 +
// 1 = 331 words.
const PartShownCase kPartShownCases[] = {
    // Part 1: levels {1, .5, 100}, {.5, .5, 50}, a locked {.9, .9, 90} and seven empty ones.
    {"FirstPartAveragesOverItsTenLevels", "Button_part_0", "15", 0.075f, 0.125f, "300 words"},
    // Part 2: twelve levels at {.5, .25, 40}, one of them holding a single phrase.
    {"SecondPart", "Button_part_1", "40", 0.25f, 0.375f, "331 words"},
    // Favourites: three phrases, no answers yet.
    {"FavouritesCountTheirPhrases", "Button_fav", "0", 0.0f, 0.0f, "3 words"},
};

class PartShownTest : public ListTest, public ::testing::WithParamInterface<PartShownCase> { };

TEST_P(PartShownTest, ShowsTheHandComputedFigures)
{
    const PartShownCase& c = GetParam();
    Catalogue(0, 22, 350);
    M().levelStates[0] = {1.0f, 0.5f, 100, 2};
    M().levelStates[1] = {0.5f, 0.5f, 50, 1};
    M().levelStates[2] = {0.9f, 0.9f, 90, 0};
    // The empty levels are open and add nothing, but they count in the divisor of ten.
    for (int i = 3; i < 10; ++i)
        M().levelStates[static_cast<size_t>(i)] = {0, 0, 0, 1};
    // Level 15 belongs to the second part, which spans levels 10 to 21.
    M().levelAmount[15] = 1;
    // Two phrases of level 0 and one of level 3 make the three favourites. favStates needs one
    // rating pair for each phrase, in the same arrangement.
    M().favLevels[0] = {0, 4};
    M().favLevels[3] = {7};
    M().favStates[0] = {RatingPair{}, RatingPair{}};
    M().favStates[3] = {RatingPair{}};
    Enter(100);
    EXPECT_EQ(TextOf(c.item, "Progress/Total/Digits"), c.digits);
    EXPECT_EQ(TextOf(c.item, "Progress/Total/Percent"), "%");
    EXPECT_EQ(TextOf(c.item, "Description"), c.words);
    ui::Node& item = Item(c.item);
    EXPECT_NEAR(
        presentation::Child(item, "Progress/Bar/Segment").GetImage()->fillAmount, c.segment, 1e-5);
    // This fill is the sum of both shares, so the voice segment reaches past the learning one by
    // half the listening share.
    EXPECT_NEAR(presentation::Child(item, "Progress/Bar/SegmentVoice").GetImage()->fillAmount,
        c.voice, 1e-5);
    // The ring and the lock exclude each other: an open part shows Progress, a locked one State.
    EXPECT_TRUE(presentation::Child(item, "Progress").IsShownSelf());
    EXPECT_FALSE(presentation::Child(item, "State").IsShownSelf());
}

INSTANTIATE_TEST_SUITE_P(Lists, PartShownTest, ::testing::ValuesIn(kPartShownCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, ALockedPartShowsTheLockAndRefusesWithAMessage)
{
    Catalogue(0, 22, 350);
    // Level 10 is the first of part 1, and its lock is enough to lock the part though the other
    // eleven levels are open.
    M().levelStates[10].state = 0;
    Enter(100);
    ui::Node& locked = Item("Button_part_1");
    const itemStyle s = M().ItemStyleAt(M().Skin().partStyle);
    EXPECT_TRUE(SameColor(locked.GetImage()->color, s.inactiveBgColor));
    EXPECT_TRUE(presentation::Child(locked, "State").IsShownSelf());
    EXPECT_FALSE(presentation::Child(locked, "Description").IsShownSelf());
    EXPECT_FALSE(presentation::Child(locked, "Progress").IsShownSelf());
    Touch(locked);
    // The refusal leaves the list in its running state, with the message on top of it.
    EXPECT_EQ(M().state, 105);
    ASSERT_TRUE(mirvella::testing::MessageText(M()));
    EXPECT_EQ(*mirvella::testing::MessageText(M()), M().InterfaceText(85));
    ASSERT_EQ(mirvella::testing::MessageButtons(M()).size(), 1u);
    EXPECT_EQ(mirvella::testing::MessageButtons(M())[0], M().InterfaceText(54));
    // The message is closed first, so that the touch on the open part below meets no message.
    EXPECT_TRUE(mirvella::testing::PressMessageButton(M(), 0));
    EXPECT_EQ(M().stateMessage, 0);

    Touch(Item("Button_part_0"));
    EXPECT_EQ(M().gamePart, 0);
    EXPECT_EQ(M().state, 110);
}

TEST_F(ListTest, TheFavouritesOpenTheModeListOfTheirPseudoLevel)
{
    Catalogue(0, 10, 10);
    Enter(100);
    Touch(Item("Button_fav"));
    // 991 stands for the favourites where a level index is expected, and the touch goes straight
    // to the modes without a level list.
    EXPECT_EQ(M().gameLevel, 991);
    EXPECT_EQ(M().state, 120);
}

TEST_F(ListTest, ATotalOfAHundredMovesTheDigitsHalfASignLeft)
{
    // Only the first part gets an average of 100; the second keeps its 40 and serves as the
    // two-digit comparison.
    Catalogue(0, 22, 350);
    for (int i = 0; i < 10; ++i)
        M().levelStates[static_cast<size_t>(i)] = {1, 1, 100, 2};
    Enter(100);
    const auto digitsX = [&](const char* item) {
        return presentation::Child(Item(item), "Progress/Total/Digits").AnchoredPosition().x;
    };
    const auto ringX = [&](const char* item) {
        return presentation::Child(Item(item), "Progress/Bar").AnchoredPosition().x;
    };
    // Shifts are measured in widths of the percent sign, so the check does not depend on the
    // screen's scale.
    const float sign
        = presentation::Child(Item("Button_part_0"), "Progress/Total/Percent").Size().x;
    EXPECT_EQ(TextOf("Button_part_0", "Progress/Total/Digits"), "100");
    // The ring's position minus the digits' is positive when the digits stand left of it.
    EXPECT_NEAR(ringX("Button_part_0") - digitsX("Button_part_0"), 0.5f * sign, 1e-3);
    EXPECT_NEAR(ringX("Button_part_1") - digitsX("Button_part_1"), 0.3f * sign, 1e-3);
}

// ---- Levels ----

TEST_F(ListTest, AllOpenLevelsEndEachSegmentWithAStarCheck)
{
    Catalogue(0, 22, 350);
    M().gamePart = 0;
    Enter(110);
    EXPECT_EQ(M().state, 115);
    const std::vector<std::string> names = ItemNames();
    // Ten levels and two checks. The first check follows four levels at index 4, the second
    // follows six more at 4 + 1 + 6 = 11.
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[4], "Button_ad_0");
    EXPECT_EQ(names[11], "Button_ad_1");
    EXPECT_EQ(TextOf("Button_level_0", "Title"), "Level 1");
    EXPECT_EQ(TextOf("Button_level_9", "Title"), "Level 10");
    EXPECT_EQ(TextOf("Button_ad_0", "Text"), "Star test: 4 levels");
    // Ten and not six: the second check covers the part from its first level, not just its own
    // segment.
    EXPECT_EQ(TextOf("Button_ad_1", "Text"), "Star test: 10 levels");
    const itemStyle s = M().ItemStyleAt(M().Skin().levelStyle);
    EXPECT_TRUE(SameColor(Item("Button_ad_1").GetImage()->color, s.bgTestColor));
    EXPECT_EQ(presentation::Child(*M().interfaceListObj, "Head/Title").GetText()->text, "Part 1");

    Touch(Item("Button_ad_1"));
    // For a check gameLevel holds the segment, not a level. Mode 20 is the star test and mode 10
    // the unlock test.
    EXPECT_EQ(M().gameLevel, 1);
    EXPECT_EQ(M().gameMode, 20);
    EXPECT_EQ(M().state, 130);
}

TEST_F(ListTest, ALockedLevelMakesItsCheckAnUnlockTest)
{
    Catalogue(0, 22, 350);
    // Level 6 lies in the second segment, levels 4 to 9, so the first check remains a star test.
    M().levelStates[6].state = 0;
    M().gamePart = 0;
    // Marks the first-level hint as already shown. It uses the same text 62 as the refusal below,
    // so the message can come only from the touch.
    M().gameHelp = 1;
    Enter(110);
    const itemStyle s = M().ItemStyleAt(M().Skin().levelStyle);
    EXPECT_TRUE(SameColor(Item("Button_ad_0").GetImage()->color, s.bgTestColor));
    EXPECT_TRUE(SameColor(Item("Button_ad_1").GetImage()->color, s.bgCheckColor));
    EXPECT_EQ(TextOf("Button_ad_1", "Text"), "Unlock test: 10 levels");
    ui::Node& locked = Item("Button_level_6");
    EXPECT_TRUE(SameColor(locked.GetImage()->color, s.inactiveBgColor));
    EXPECT_FALSE(presentation::Child(locked, "Total").IsShownSelf());
    EXPECT_FALSE(presentation::Child(locked, "Progress").IsShownSelf());

    Touch(locked);
    EXPECT_EQ(M().state, 115);
    ASSERT_TRUE(mirvella::testing::MessageText(M()));
    EXPECT_EQ(*mirvella::testing::MessageText(M()), M().InterfaceText(62));
    M().MessageOff();

    Touch(Item("Button_ad_1"));
    EXPECT_EQ(M().gameMode, 10);
    EXPECT_EQ(M().state, 130);
}

struct LevelLookCase {
    const char* name;
    levelState level;
    char32_t stateGlyph; // 0: "State" hidden
    char32_t state2Glyph;
    // A pointer to member, because the colour itself depends on the skin and is known only when
    // the test reads the style.
    ui::Color itemStyle::*state2Color; // nullptr: "State2" hidden
    const char* total;
    float coverX; // the learning bar's cover: 1 − progressX
};

// State 102 is completed plus gold and fills both places; 201 is open plus silver, so the star
// moves into the first. The cover shrinks as learning grows: 1 − 0.25 = 0.75.
const LevelLookCase kLevelLookCases[] = {
    {"OpenWithoutProgressIsFullyCovered", {0, 0, 0, 1}, 0, 0, nullptr, "0%", 1.0f},
    {"CompletedWithGoldShowsTheTickAndTheStar", {1, 0.5f, 80, 102}, screens::kIconComplete,
        screens::kIconStar, &itemStyle::iconStarGoldColor, "80%", 0.0f},
    {"SilverAloneTakesTheFirstPlace", {0.25f, 0, 12, 201}, screens::kIconStar, 0, nullptr, "12%",
        0.75f},
};

class LevelLookTest : public ListTest, public ::testing::WithParamInterface<LevelLookCase> { };

TEST_P(LevelLookTest, ShowsIconsTotalAndBars)
{
    const LevelLookCase& c = GetParam();
    Catalogue(0, 10, 10);
    M().levelStates[0] = c.level;
    M().gamePart = 0;
    Enter(110);
    ui::Node& item = Item("Button_level_0");
    ui::Node& state1 = presentation::Child(item, "State");
    ui::Node& state2 = presentation::Child(item, "State2");
    EXPECT_EQ(state1.IsShownSelf(), c.stateGlyph != 0);
    // A hidden icon's glyph is not compared, only that the node is hidden.
    if (c.stateGlyph != 0) {
        EXPECT_EQ(state1.GetImage()->glyph, c.stateGlyph);
    }
    EXPECT_EQ(state2.IsShownSelf(), c.state2Glyph != 0);
    if (c.state2Color) {
        const itemStyle s = M().ItemStyleAt(M().Skin().levelStyle);
        EXPECT_EQ(state2.GetImage()->glyph, c.state2Glyph);
        EXPECT_TRUE(SameColor(state2.GetImage()->color, s.*(c.state2Color)));
    }
    EXPECT_EQ(TextOf("Button_level_0", "Total"), c.total);
    EXPECT_NEAR(presentation::Child(item, "Progress/Background").LocalScale().x, c.coverX, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Lists, LevelLookTest, ::testing::ValuesIn(kLevelLookCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, APartWithoutLoadedLevelsGivesAnEmptyLevelList)
{
    // All five levels belong to part 0, whose ten places they do not even fill, so part 1 has
    // nothing to list. The screen must still reach its running state.
    Catalogue(0, 5, 350);
    M().gamePart = 1;
    Enter(110);
    EXPECT_TRUE(ItemNames().empty());
    EXPECT_EQ(M().state, 115);
}

// ---- The first-level hint after the entrance ----

struct HintCase {
    const char* name;
    int loaded;
    int firstTotal;
    bool secondLocked;
    // The value of gameHelp before the entry; bit 0 records that this hint has been shown.
    int help;
    bool shown;
};

// 19 and 20 mark the limit from both sides. The other refusals use a total of 0, so the low total
// cannot be what holds the hint back. A single level has no second one whose lock could call for
// it.
const HintCase kHintCases[] = {
    {"ShownWhileTheFirstLevelIsBelowTwenty", 10, 19, true, 0, true},
    {"NotAtTwenty", 10, 20, true, 0, false},
    {"NotOnceTheSecondLevelIsOpen", 10, 0, false, 0, false},
    {"NotASecondTime", 10, 0, true, 1, false},
    {"NotWithASingleLevel", 1, 0, true, 0, false},
};

class FirstLevelHintTest : public ListTest, public ::testing::WithParamInterface<HintCase> { };

TEST_P(FirstLevelHintTest, FollowsTheEntrance)
{
    const HintCase& c = GetParam();
    Catalogue(0, c.loaded, 10);
    M().levelStates[0].total = c.firstTotal;
    // With one loaded level there is no entry 1 to write to.
    if (c.loaded > 1)
        M().levelStates[1].state = c.secondLocked ? 0 : 1;
    M().gameHelp = c.help;
    M().gamePart = 0;
    Enter(110);
    EXPECT_EQ(M().stateMessage, 0) << "nothing before the entrance has ended";
    Settle();
    EXPECT_EQ(M().stateMessage, c.shown ? 1 : 0);
    EXPECT_EQ(M().helpMess, c.shown);
    if (c.shown) {
        EXPECT_EQ(*mirvella::testing::MessageText(M()), M().InterfaceText(62));
        // Only bit 0 is compared, so other bits may be set. The saved value is read as well,
        // because the hint must stay away after a restart too.
        EXPECT_EQ(M().gameHelp & 1, 1);
        EXPECT_EQ(M().SavesLoad("help", 0, true) & 1, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, FirstLevelHintTest, ::testing::ValuesIn(kHintCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, WithAnimationsOffTheFollowUpRunsAtOnceAndSticks)
{
    Catalogue(0, 10, 10);
    M().levelStates[0].total = 0;
    M().levelStates[1].state = 0;
    M().gameAnimation = 0;
    M().gamePart = 0;
    // The follow-up runs inside this call, with no frame after it, so the order within the entry
    // decides whether its flag survives.
    Enter(110);
    EXPECT_EQ(M().stateMessage, 1);
    EXPECT_TRUE(M().helpMess) << "the entry must not clear what the follow-up set";
}

// ---- Modes ----

TEST_F(ListTest, TheModesComeInTheirOrderAndStartALesson)
{
    Catalogue(0, 10, 10);
    // Indexes count from zero and titles from one, so level 2 is headed "Level 3".
    M().gameLevel = 2;
    Enter(120);
    EXPECT_EQ(M().state, 125);
    // The names carry the mode's number and not its place: mode 8 is second in the list.
    EXPECT_EQ(ItemNames(),
        (std::vector<std::string>{"Button_mode_0", "Button_mode_8", "Button_mode_1",
            "Button_mode_4", "Button_mode_2", "Button_mode_3"}));
    EXPECT_EQ(presentation::Child(*M().interfaceListObj, "Head/Title").GetText()->text, "Level 3");
    EXPECT_TRUE(presentation::Child(Item("Button_mode_1"), "Description").IsShownSelf());
    EXPECT_TRUE(presentation::Child(Item("Button_mode_8"), "Description").IsShownSelf());
    EXPECT_FALSE(presentation::Child(Item("Button_mode_4"), "Description").IsShownSelf());
    EXPECT_EQ(TextOf("Button_mode_1", "Description"),
        M().InterfaceText(60) + " + " + M().InterfaceText(61));
    Touch(Item("Button_mode_8"));
    EXPECT_EQ(M().gameMode, 8);
    EXPECT_EQ(M().state, 130);
}

TEST_F(ListTest, TheModeListKeepsTheHelpFlagOfTheScreenBefore)
{
    // Set before the entry, as a message raised on the screen before would leave it.
    Catalogue(0, 10, 10);
    M().helpMess = true;
    Enter(120);
    EXPECT_TRUE(M().helpMess);
}

struct ModeBackCase {
    const char* name;
    int level;
    const char* title;
    // The state right after the back key is a start code, still to be handled; the head button's
    // value is the running state.
    int afterBack;
    int afterHead;
};

const ModeBackCase kModeBackCases[] = {
    {"ALevelReturnsToTheLevelList", 0, "Level 1", 110, 115},
    {"TheFavouritesReturnToThePartList", 991, "Favourites", 100, 105},
};

class ModeBackTest : public ListTest, public ::testing::WithParamInterface<ModeBackCase> { };

TEST_P(ModeBackTest, BackKeyAndHeadButtonClimbTheSameWay)
{
    const ModeBackCase& c = GetParam();
    Catalogue(0, 10, 10);
    M().gameLevel = c.level;
    Enter(120);
    EXPECT_EQ(presentation::Child(*M().interfaceListObj, "Head/Title").GetText()->text, c.title);
    // The back key only sets the start code, 110 or 100. The head button's touch builds the list
    // at once, so the state is already 115 or 105 with no frame between.
    M().BackKeyApply();
    EXPECT_EQ(M().state, c.afterBack);
    // The back key has moved the state away from the mode list, so it is entered again before the
    // head button is tried.
    Enter(120);
    Touch(presentation::Child(*M().interfaceListObj, "Head/ButtonTitleIcon"));
    EXPECT_EQ(M().state, c.afterHead);
}

INSTANTIATE_TEST_SUITE_P(Lists, ModeBackTest, ::testing::ValuesIn(kModeBackCases),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The follow-up after the entrance ----

struct FollowUpCase {
    const char* name;
    int current, newest, requested; // level-data versions
    int advertSeen, advertNew;
    bool menuOpen;
    int text; // the message shown: 129 the data-update offer, -1 the advert, 0 none
};

// The offer needs a newest version above both the current and the requested one: 3, 4, 3 offers,
// while 3, 4, 4 and 4, 4, 0 do not. The advert shows when its new number differs from the one
// seen, as 2 from 1, and only if no offer was made.
const FollowUpCase kFollowUpCases[] = {
    {"ANewerDataVersionIsOffered", 3, 4, 3, 0, 0, false, 129},
    {"AVersionAlreadyAskedForIsNotOfferedAgain", 3, 4, 4, 0, 0, false, 0},
    {"TheSameVersionIsNotOffered", 4, 4, 0, 0, 0, false, 0},
    {"TheOfferComesBeforeTheAdvert", 3, 4, 3, 1, 2, false, 129},
    {"WithoutAnOfferANewAdvertShows", 4, 4, 4, 1, 2, false, -1},
    {"AnAdvertSeenIsNotShownAgain", 4, 4, 4, 2, 2, false, 0},
    {"NothingWhileAMenuIsOpen", 3, 4, 3, 1, 2, true, 0},
};

class FollowUpTest : public ListTest, public ::testing::WithParamInterface<FollowUpCase> { };

TEST_P(FollowUpTest, OffersAtMostOneThing)
{
    const FollowUpCase& c = GetParam();
    infoItem& info = M().infoData;
    info.siteBaseVersion = c.current;
    info.siteBaseVersionNew = c.newest;
    info.siteBaseVersionReq = c.requested;
    info.siteAdvertId = c.advertSeen;
    info.siteAdvertIdNew = c.advertNew;
    // The same text in all five places, so the result does not depend on which language's entry is
    // read.
    info.siteAdvertMess.assign(5, "News from the maker");
    M().gameAnimation = 0; // the follow-up runs with the entrance
    // Set before the entry, since the follow-up looks for an open menu during that call.
    if (c.menuOpen)
        M().stateMenu = 100;
    Enter(90);
    // With no message there is no text to read, so the case ends here; the help flag must be clear
    // too.
    if (c.text == 0) {
        EXPECT_EQ(M().stateMessage, 0);
        EXPECT_FALSE(M().helpMess);
        return;
    }
    ASSERT_TRUE(mirvella::testing::MessageText(M()));
    // The advert's text comes from infoData and has no interface text number, hence the marker −1.
    EXPECT_EQ(*mirvella::testing::MessageText(M()),
        c.text == -1 ? std::string("News from the maker") : M().InterfaceText(c.text));
    EXPECT_TRUE(M().helpMess);
}

INSTANTIATE_TEST_SUITE_P(Lists, FollowUpTest, ::testing::ValuesIn(kFollowUpCases),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Heads ----

TEST_F(ListTest, TheSectionHeadOpensTheMainMenuAndThePartHeadGoesBack)
{
    Catalogue(0, 10, 10);
    Enter(90);
    Touch(presentation::Child(*M().interfaceListObj, "Head/ButtonTitleIcon"));
    EXPECT_EQ(M().stateMenu, 100);
    // The menu lies over the list and is removed before the next screen is entered.
    M().MenuRemove();
    Enter(100);
    EXPECT_EQ(presentation::Child(*M().interfaceListObj, "Head/Title").GetText()->text, "Words");
    Touch(presentation::Child(*M().interfaceListObj, "Head/ButtonTitleIcon"));
    // The head button goes back at once: 95 is the section list's running state, not its start
    // code 90.
    EXPECT_EQ(M().state, 95);
}

// ---- Touches outside the running state ----

struct IgnoredCase {
    const char* name;
    int entry;
    int otherState; // a state the screen's touches must not act in
    const char* item;
};

// 100 and 110 are start codes, 135 and 55 belong to the lesson and the load. 105 is a running
// state too, but the part list's, so a level must not accept it.
const IgnoredCase kIgnoredCases[] = {
    {"APartWhileTheListIsBuilt", 100, 100, "Button_part_0"},
    {"TheFavouritesDuringALesson", 100, 135, "Button_fav"},
    {"TheDownloadDuringTheLoad", 100, 55, "Button_ad"},
    {"ALevelFromThePartList", 110, 105, "Button_level_0"},
    {"ACheckWhileTheListIsBuilt", 110, 110, "Button_ad_0"},
    {"AModeDuringALesson", 120, 135, "Button_mode_1"},
};

class IgnoredTouchTest : public ListTest, public ::testing::WithParamInterface<IgnoredCase> { };

TEST_P(IgnoredTouchTest, LeavesStateAndSelectionAlone)
{
    const IgnoredCase& c = GetParam();
    // Twelve of 350 levels put every item the cases name into its list: favourites, part 0, the
    // download, level 0 and its first check.
    Catalogue(0, 12, 350);
    // Not zero, so that a touch that wrongly took level 0 or check 0 would show.
    M().gameLevel = 3;
    Enter(c.entry);
    // Changed only after the entry, so the items stay in place and can still be clicked.
    M().state = c.otherState;
    Touch(Item(c.item));
    EXPECT_EQ(M().state, c.otherState);
    EXPECT_EQ(M().gameLevel, 3);
    EXPECT_EQ(M().gameMode, 0);
    EXPECT_EQ(M().gamePart, 0);
    EXPECT_EQ(M().stateMessage, 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, IgnoredTouchTest, ::testing::ValuesIn(kIgnoredCases),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Rotation ----

TEST_F(ListTest, ARotationLaysThePartsOutInTwoColumns)
{
    Catalogue(0, 22, 350);
    Enter(100);
    Settle();
    // In portrait both items stand in the single column, so the side-by-side places below come
    // from the rotation.
    EXPECT_FLOAT_EQ(Item("Button_fav").LocalPosition().x, Item("Button_part_0").LocalPosition().x);
    Resize(960, 540);
    // The controller keeps the live size in fields of its own. They are set along with the scene's
    // size so that the frame step meets the turned screen.
    M().liveScreenWidth = 960;
    M().liveScreenHeight = 540;
    M().FrameStep(false);
    // Lets any movement end before the new positions are compared.
    Settle();
    const float column = Item("Button_fav").Size().x;
    EXPECT_FLOAT_EQ(Item("Button_fav").LocalPosition().y, Item("Button_part_0").LocalPosition().y);
    // The favourites take the left column and the first part the right, one column width plus the
    // scaled margin further on.
    EXPECT_NEAR(Item("Button_part_0").LocalPosition().x - Item("Button_fav").LocalPosition().x,
        column + M().Skin().partButtonMargin.x * M().baseUnit, 1e-3);
    // The download spans the full width in landscape as well, on a row of its own.
    EXPECT_FLOAT_EQ(Item("Button_ad").Size().x, M().screenAreas[4].z);
}

} // namespace
} // namespace mirvella
