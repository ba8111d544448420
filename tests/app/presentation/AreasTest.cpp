/*
 * Checks how a screen's areas are sized and placed, how a state number selects what is shown, and
 * how large the background is drawn. Tables keep inputs beside expected values, and each row runs
 * as a parameterized test of its own. The geometry test settles the unit first, because the list,
 * play, result, menu and message areas are computed from it, and then reuses the checked list
 * areas to check the play and menu ones. The plain tests cover a vector reused across screens, a
 * window without size, and the roots shown for a state, a menu and a message.
 */
#include "app/presentation/Areas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvella::presentation {
namespace {

constexpr float kHeadIcon = 2.2f; // both skins' head icon button width, units
// Neighbouring floats near 1900 lie about 0.00012 apart, so a thousandth of a pixel leaves room
// for rounding on the largest rows yet still catches a wrong rule.
constexpr float kTol = 1e-3f;

// Every figure worked out from the screen sizes with the layout rules, not by the code under test.
struct GeometryCase {
    const char* name;
    float w, h;
    int scale;
    // On the phone-shaped rows this is 0.06 of the shorter side: 0.06 × 540 = 32.4. Rows nearer to
    // square take less, 0.056 × 1536 = 86.016 on the portrait tablet and 0.036 × 1000 = 36 on the
    // square. The scale multiplies the result, so scale 0 turns 64.8 into 45.36.
    float unit;
    // Centred on the origin, which is the middle of the screen, and half as high as wide: 540 / 2
    // = 270 wide from x = -135 in portrait, 0.3 × 960 = 288 wide from x = -144 in landscape.
    Area logo;                    // intro slot 1
    // The icon stands half a unit in from the left edge, -270 + 16.2 = -253.8. With y pointing up,
    // it is one unit below the top in portrait, 480 - 32.4 = 447.6, but half a unit in landscape,
    // 270 - 16.2 = 253.8.
    float headX, headY, headZ;    // list slot 0
    // The title begins half a unit after the icon, -253.8 + 71.28 + 16.2 = -166.32, and ends one
    // unit short of the right edge: -166.32 + 403.92 = 237.6.
    float titleX, titleZ;         // list slot 1
    float listGap;                // list slot 2's y
    // One unit stays free on both sides, 540 - 64.8 = 475.2. The y is 1.5 units in portrait and
    // one in landscape.
    float frameX, frameY, frameZ; // list slot 4
    // Counted up from the bottom edge: 1.5 units in portrait, -480 + 48.6 = -431.4, and one in
    // landscape, -270 + 32.4 = -237.6.
    float playNextY;              // play slot 2's y
    // This and the next two are distances, not positions: 2.5, 1.5 and 1 unit in portrait, but 1,
    // 1 and 0.75 in landscape, where height is short.
    float playAnswersGap;         // play slot 3's y
    float playQuestionGap;        // play slot 4's y
    float playPiecesGap;          // play slot 5's y
    // Below the top edge by 1.3 units in portrait, 480 - 42.12 = 437.88, and by 0.8 in landscape,
    // 270 - 25.92 = 244.08.
    float resultTitleY;           // result slot 0's y
    // The box is centred, so x is minus half of z. It fills the width in portrait and is narrower
    // in landscape, 585.12 of 960; its frame loses one unit on each side, 585.12 - 64.8 = 520.32.
    float boxX, boxZ;             // message slot 1
    float boxFrameX, boxFrameZ;   // message slot 2
};

// Columns after the logo: head x, y, z; title x, z; list gap; frame x, y, z; next y; answers gap;
// question gap; pieces gap; result title y; message box x, z; its frame x, z.
const GeometryCase kGeometryCases[] = {
    {"SmallPhone", 320, 480, 3, 19.2f, {-80, -40, 160, 80}, -150.4f, 220.8f, 42.24f, -98.56f,
        239.36f, 19.2f, 19.2f, 28.8f, 281.6f, -211.2f, 48, 28.8f, 19.2f, 215.04f, -160, 320, 19.2f,
        281.6f},
    {"DefaultWindow", 540, 960, 3, 32.4f, {-135, -67.5f, 270, 135}, -253.8f, 447.6f, 71.28f,
        -166.32f, 403.92f, 32.4f, 32.4f, 48.6f, 475.2f, -431.4f, 81, 48.6f, 32.4f, 437.88f, -270,
        540, 32.4f, 475.2f},
    {"FullHdPortrait", 1080, 1920, 3, 64.8f, {-270, -135, 540, 270}, -507.6f, 895.2f, 142.56f,
        -332.64f, 807.84f, 64.8f, 64.8f, 97.2f, 950.4f, -862.8f, 162, 97.2f, 64.8f, 875.76f, -540,
        1080, 64.8f, 950.4f},
    {"DefaultWindowTurned", 960, 540, 3, 32.4f, {-144, -72, 288, 144}, -463.8f, 253.8f, 71.28f,
        -376.32f, 823.92f, 16.2f, 32.4f, 32.4f, 895.2f, -237.6f, 32.4f, 32.4f, 24.3f, 244.08f,
        -292.56f, 585.12f, 32.4f, 520.32f},
    {"UhdPortrait", 2160, 3840, 3, 129.6f, {-540, -270, 1080, 540}, -1015.2f, 1790.4f, 285.12f,
        -665.28f, 1615.68f, 129.6f, 129.6f, 194.4f, 1900.8f, -1725.6f, 324, 194.4f, 129.6f,
        1751.52f, -1080, 2160, 129.6f, 1900.8f},
    {"FullHdLandscapeKeepsPortraitUnit", 1920, 1080, 3, 64.8f, {-288, -144, 576, 288}, -927.6f,
        507.6f, 142.56f, -752.64f, 1647.84f, 32.4f, 64.8f, 64.8f, 1790.4f, -475.2f, 64.8f, 64.8f,
        48.6f, 488.16f, -585.12f, 1170.24f, 64.8f, 1040.64f},
    {"TabletPortraitShrinksTheFactor", 1536, 2048, 3, 86.016f, {-384, -192, 768, 384}, -724.992f,
        937.984f, 189.2352f, -492.7488f, 1174.7328f, 86.016f, 86.016f, 129.024f, 1363.968f,
        -894.976f, 215.04f, 129.024f, 86.016f, 912.1792f, -768, 1536, 86.016f, 1363.968f},
    {"TabletLandscapeDependsOnWhichSideIsWidth", 2048, 1536, 3, 78.336f,
        {-307.2f, -153.6f, 614.4f, 307.2f}, -984.832f, 728.832f, 172.3392f, -773.3248f, 1718.9888f,
        39.168f, 78.336f, 78.336f, 1891.328f, -689.664f, 78.336f, 78.336f, 58.752f, 705.3312f,
        -772.1984f, 1544.3968f, 78.336f, 1387.7248f},
    {"SquareScreenIsPortrait", 1000, 1000, 3, 36, {-250, -125, 500, 250}, -482, 464, 79.2f, -384.8f,
        848.8f, 36, 36, 54, 928, -446, 90, 54, 36, 453.2f, -500, 1000, 36, 928},
    {"ScaleZeroTakesSevenTenths", 1080, 1920, 0, 45.36f, {-270, -135, 540, 270}, -517.32f, 914.64f,
        99.792f, -394.848f, 889.488f, 45.36f, 45.36f, 68.04f, 989.28f, -891.96f, 113.4f, 68.04f,
        45.36f, 901.032f, -540, 1080, 45.36f, 989.28f},
    {"ScaleFiveTakesSixFifths", 1080, 1920, 5, 77.76f, {-270, -135, 540, 270}, -501.12f, 882.24f,
        171.072f, -291.168f, 753.408f, 77.76f, 77.76f, 116.64f, 924.48f, -843.36f, 194.4f, 116.64f,
        77.76f, 858.912f, -540, 1080, 77.76f, 924.48f},
};

void ExpectArea(const Area& got, const Area& want, const char* slot)
{
    // The trace adds the slot's name to a failure; without it, the shared lines below could not
    // tell which area was wrong.
    SCOPED_TRACE(slot);
    EXPECT_NEAR(got.x, want.x, kTol);
    EXPECT_NEAR(got.y, want.y, kTol);
    EXPECT_NEAR(got.z, want.z, kTol);
    EXPECT_NEAR(got.w, want.w, kTol);
}

class GeometryTest : public ::testing::TestWithParam<GeometryCase> { };

TEST_P(GeometryTest, UnitAndAreasMatchTheTable)
{
    const GeometryCase& c = GetParam();
    const float u = BaseUnit(c.w, c.h, c.scale);
    // Stops the row here, since a wrong unit would make nearly all the later checks fail as well
    // and hide the cause.
    ASSERT_NEAR(u, c.unit, kTol);

    std::vector<Area> intro;
    IntroAreas(c.w, c.h, intro);
    // The size checks are fatal because the lines after them index the vector.
    ASSERT_EQ(intro.size(), 2u);
    ExpectArea(intro[0], {-c.w / 2, -c.h / 2, c.w, c.h}, "intro 0");
    ExpectArea(intro[1], c.logo, "intro 1");

    std::vector<Area> list;
    ListAreas(c.w, c.h, u, kHeadIcon, list);
    ASSERT_EQ(list.size(), 5u);
    ExpectArea(list[0], {c.headX, c.headY, c.headZ, 0}, "list 0");
    ExpectArea(list[1], {c.titleX, c.headY, c.titleZ, 0}, "list 1");
    ExpectArea(list[2], {-c.w / 2, c.listGap, c.w, 0}, "list 2");
    ExpectArea(list[3], {-c.w / 2, -c.h / 2, c.w, 0}, "list 3");
    ExpectArea(list[4], {c.frameX, c.frameY, c.frameZ, 0}, "list 4");

    std::vector<Area> play;
    PlayAreas(c.w, c.h, u, kHeadIcon, play);
    ASSERT_EQ(play.size(), 6u);
    ExpectArea(play[0], list[0], "play 0");
    ExpectArea(play[1], list[1], "play 1");
    // Taken from the table's unit rather than from u, so the expectation stays independent of
    // BaseUnit. At 540 wide the column runs from -237.6 to 237.6.
    const float left = c.unit - c.w / 2;
    const float width = c.w - 2 * c.unit;
    ExpectArea(play[2], {left, c.playNextY, width, 0}, "play 2");
    ExpectArea(play[3], {left, c.playAnswersGap, width, 0}, "play 3");
    ExpectArea(play[4], {left, c.playQuestionGap, width, 0}, "play 4");
    ExpectArea(play[5], {left, c.playPiecesGap, width, 0}, "play 5");

    std::vector<Area> result;
    ResultAreas(c.w, c.h, u, result);
    ASSERT_EQ(result.size(), 3u);
    ExpectArea(result[0], {left, c.resultTitleY, width, 0}, "result 0");
    ExpectArea(result[1], {left, c.playNextY, width, 0}, "result 1"); // same rule as play 2
    ExpectArea(result[2], {left, 0, width, 0}, "result 2");

    std::vector<Area> menu;
    MenuAreas(c.w, c.h, u, kHeadIcon, menu);
    ASSERT_EQ(menu.size(), 7u);
    ExpectArea(menu[0], {-c.w / 2, -c.h / 2, c.w, c.h}, "menu 0");
    // Eleven units from the left edge over the full height, 356.4 pixels at unit 32.4.
    ExpectArea(menu[1], {-c.w / 2, -c.h / 2, 11 * c.unit, c.h}, "menu 1");
    // Menu slots 2 to 6 repeat list slots 0 to 4, which were compared with the table above.
    for (int i = 0; i < 5; ++i)
        ExpectArea(
            menu[static_cast<size_t>(i + 2)], list[static_cast<size_t>(i)], "menu head/body");

    std::vector<Area> message;
    MessageAreas(c.w, c.h, u, message);
    ASSERT_EQ(message.size(), 3u);
    ExpectArea(message[0], {-c.w / 2, -c.h / 2, c.w, c.h}, "message 0");
    ExpectArea(message[1], {c.boxX, 0, c.boxZ, 0}, "message 1");
    ExpectArea(message[2], {c.boxFrameX, c.unit, c.boxFrameZ, 0}, "message 2");
}

// The row's name becomes part of the test's name, so it must be unique in its table and use just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Areas, GeometryTest, ::testing::ValuesIn(kGeometryCases),
    [](const auto& info) { return std::string(info.param.name); });

// One vector serves screen after screen and goes from 6 slots to 2 to 5. A height written into
// slot 2 for the play screen must not come back as the height of the list's slot 2.
TEST(AreasTest, AFreshListDropsTheSlotsOfAnEarlierScreen)
{
    std::vector<Area> areas;
    PlayAreas(540, 960, 32.4f, kHeadIcon, areas);
    areas[2].w = 99; // written back by a show routine
    IntroAreas(540, 960, areas);
    EXPECT_EQ(areas.size(), 2u);
    ListAreas(540, 960, 32.4f, kHeadIcon, areas);
    ASSERT_EQ(areas.size(), 5u);
    EXPECT_EQ(areas[2].w, 0.0f);
}

TEST(AreasTest, AWindowWithoutSizeHasNoUnit)
{
    // Compared without tolerance: a zero side has to give exactly 0, not a tiny or undefined
    // number.
    EXPECT_EQ(BaseUnit(0, 960, 3), 0.0f);
    EXPECT_EQ(BaseUnit(540, 0, 3), 0.0f);
}

struct KindCase {
    const char* name;
    int state;
    ScreenKind kind;
    ShowGroup group;
};

// Rows sit mainly on the edges of the ranges, where an off-by-one would show. Kind and group
// change at different states: 10 is already a List but shows nothing until 40, and play changes
// group at 134, in the middle of its ten.
const KindCase kKindCases[] = {
    {"NegativeIsNothing", -1, ScreenKind::None, ShowGroup::None},
    {"IntroStarts", 0, ScreenKind::Intro, ShowGroup::Intro},
    {"IntroEnds", 9, ScreenKind::Intro, ShowGroup::Intro},
    {"ListsStartWithNothingToShow", 10, ScreenKind::List, ShowGroup::None},
    {"SetupHasNothingToShow", 39, ScreenKind::List, ShowGroup::None},
    {"DownloadStarts", 40, ScreenKind::List, ShowGroup::Download},
    {"DownloadEnds", 49, ScreenKind::List, ShowGroup::Download},
    {"LoadStarts", 50, ScreenKind::List, ShowGroup::Load},
    {"LoadEnds", 59, ScreenKind::List, ShowGroup::Load},
    {"SyncUsesTheDownloadView", 60, ScreenKind::List, ShowGroup::Download},
    {"SyncEnds", 69, ScreenKind::List, ShowGroup::Download},
    {"AfterSyncNothing", 70, ScreenKind::List, ShowGroup::None},
    {"BeforeSectionsNothing", 89, ScreenKind::List, ShowGroup::None},
    {"Sections", 90, ScreenKind::List, ShowGroup::SectionList},
    {"SectionsEnd", 99, ScreenKind::List, ShowGroup::SectionList},
    {"Parts", 100, ScreenKind::List, ShowGroup::PartList},
    {"Levels", 119, ScreenKind::List, ShowGroup::LevelList},
    {"Modes", 120, ScreenKind::List, ShowGroup::ModeList},
    {"ListsEnd", 129, ScreenKind::List, ShowGroup::ModeList},
    {"PlayStartsLoading", 130, ScreenKind::Play, ShowGroup::PlayLoad},
    {"PlayFailedStillLoading", 133, ScreenKind::Play, ShowGroup::PlayLoad},
    {"PlayBuilt", 134, ScreenKind::Play, ShowGroup::Play},
    {"PlayEnds", 139, ScreenKind::Play, ShowGroup::Play},
    {"Result", 140, ScreenKind::Result, ShowGroup::Result},
    {"ResultEnds", 149, ScreenKind::Result, ShowGroup::Result},
    {"FromOneFiftyNothing", 150, ScreenKind::None, ShowGroup::None},
};

class ScreenKindTest : public ::testing::TestWithParam<KindCase> { };

TEST_P(ScreenKindTest, StateChoosesAreasAndShowRoutines)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(ScreenKindOf(c.state), c.kind);
    EXPECT_EQ(ShowGroupOf(c.state), c.group);
}

INSTANTIATE_TEST_SUITE_P(Areas, ScreenKindTest, ::testing::ValuesIn(kKindCases),
    [](const auto& info) { return std::string(info.param.name); });

// The arguments are the state, the menu's state and the message flag; the flags come out in the
// order intro, list, play, result, menu, message.
TEST(AreasTest, RootsFollowStateMenuAndMessage)
{
    EXPECT_EQ(RootsShown(-1, 0, 0), ShownRoots{});
    EXPECT_EQ(RootsShown(150, 0, 0), ShownRoots{});
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its commas into more macro arguments.
    EXPECT_EQ(RootsShown(5, 0, 0), (ShownRoots{true, false, false, false, false, false}));
    EXPECT_EQ(RootsShown(35, 120, 0), (ShownRoots{false, true, false, false, true, false}));
    EXPECT_EQ(RootsShown(135, 0, 1), (ShownRoots{false, false, true, false, false, true}));
    EXPECT_EQ(RootsShown(145, 100, 1), (ShownRoots{false, false, false, true, true, true}));
    // A state beyond the known screens shows none of the first four roots, yet an open menu and a
    // message still appear.
    EXPECT_EQ(RootsShown(200, 130, 1), (ShownRoots{false, false, false, false, true, true}));
}

struct FitCase {
    const char* name;
    float texW, texH;
    int mode;
    // Cover scales by the larger ratio: 200 × 100 grows by 960 / 100 = 9.6 to 1920 × 960, while
    // 100 × 400 grows by 540 / 100 = 5.4 to 540 × 2160. Tiling keeps the screen's size and repeats
    // the texture through the uv figures, one tile being 4 × 32.4 = 129.6 pixels whatever the
    // texture's own size. A texture size of zero must not be divided by.
    BackgroundFit fit;
};

// A 540 × 960 screen at unit 32.4.
const FitCase kFitCases[] = {
    {"NoTextureCoversTheScreen", 0, 0, 0, {540, 960, 1, 1}},
    {"CoverOfAWideTextureOverflowsSideways", 200, 100, 0, {1920, 960, 1, 1}},
    {"CoverOfATallTextureOverflowsUpAndDown", 100, 400, 0, {540, 2160, 1, 1}},
    {"TileRepeatsEveryFourUnits", 64, 64, 1, {540, 960, 540 / 129.6f, 960 / 129.6f}},
    {"OtherModesStretch", 64, 32, 2, {540, 960, 1, 1}},
};

class BackgroundFitTest : public ::testing::TestWithParam<FitCase> { };

TEST_P(BackgroundFitTest, SizesTheBackground)
{
    const FitCase& c = GetParam();
    const BackgroundFit fit = FitBackground(540, 960, 32.4f, c.texW, c.texH, c.mode);
    EXPECT_NEAR(fit.width, c.fit.width, kTol);
    EXPECT_NEAR(fit.height, c.fit.height, kTol);
    EXPECT_NEAR(fit.uvWidth, c.fit.uvWidth, kTol);
    EXPECT_NEAR(fit.uvHeight, c.fit.uvHeight, kTol);
}

INSTANTIATE_TEST_SUITE_P(Areas, BackgroundFitTest, ::testing::ValuesIn(kFitCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::presentation
