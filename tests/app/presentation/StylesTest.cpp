// The colour literals and the rows of the three style tables as StylesLoad lays them out.
#include "app/presentation/Styles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "tests/support/SceneDevice.h"

namespace mirvella {
namespace {

using presentation::HexToColor;

// One step of an 8-bit channel on the 0 to 1 scale, so a hex pair times this gives the channel:
// 0x77 * kByte is 119/255, about 0.467.
constexpr float kByte = 1.0f / 255.0f;

// The name ends up in the test's own name, so it must be unique within the table and hold only
// letters, digits and underscores, or GoogleTest refuses the suite.
struct HexCase {
    const char* name;
    const char* hex;
    ui::Color color;
};

// Only six and eight digits are read, in the order red, green, blue, alpha, and six digits imply
// alpha 1. A wrong length or a digit outside hex gives opaque white, not clear, so a broken
// literal differs from "00000000". The case "ff000080" has its top bit set: read as a signed
// 32-bit number it would be negative, and red must still come out as 1.
const HexCase kHexCases[] = {
    {"EmptyIsWhite", "", {1, 1, 1, 1}},
    {"SevenDigitsAreWhite", "1234567", {1, 1, 1, 1}},
    {"FiveDigitsAreWhite", "12345", {1, 1, 1, 1}},
    {"NineDigitsAreWhite", "123456789", {1, 1, 1, 1}},
    {"NotHexIsWhite", "00zz00", {1, 1, 1, 1}},
    {"SixDigitsAreOpaque", "e4e2d8", {0xe4 * kByte, 0xe2 * kByte, 0xd8 * kByte, 1}},
    {"EightDigitsCarryAlpha", "00000077", {0, 0, 0, 0x77 * kByte}},
    {"GreyWithAlpha", "aaaaaa66", {170 * kByte, 170 * kByte, 170 * kByte, 102 * kByte}},
    {"TopByteReadsWithoutSign", "ff000080", {1, 0, 0, 128 * kByte}},
    {"UpperCaseDigits", "F58229", {0xf5 * kByte, 0x82 * kByte, 0x29 * kByte, 1}},
    {"ClearIsAllZero", "00000000", {0, 0, 0, 0}},
};

// The conversion is a free function, so these cases need no scene device.
class HexToColorTest : public ::testing::TestWithParam<HexCase> { };

TEST_P(HexToColorTest, ReadsTheLiteral)
{
    const HexCase& c = GetParam();
    const ui::Color got = HexToColor(c.hex);
    // Neighbouring channel values lie about 0.0039 apart, so this tolerance absorbs float rounding
    // but still catches a channel that is off by one.
    EXPECT_NEAR(got.r, c.color.r, 1e-6f);
    EXPECT_NEAR(got.g, c.color.g, 1e-6f);
    EXPECT_NEAR(got.b, c.color.b, 1e-6f);
    EXPECT_NEAR(got.a, c.color.a, 1e-6f);
}

// The generator replaces GoogleTest's running index with the row's name, giving for example
// Styles/HexToColorTest.ReadsTheLiteral/EmptyIsWhite.
INSTANTIATE_TEST_SUITE_P(Styles, HexToColorTest, ::testing::ValuesIn(kHexCases),
    [](const auto& info) { return std::string(info.param.name); });

// GoogleTest builds a new fixture for each test, so every test opens its own device and a change
// such as a new gameSkin does not reach the next one.
class StylesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so M() is not dereferenced
        // after a failed open.
        ASSERT_TRUE(device.Open(false, error)) << error;
    }
    Main& M() { return *device.main; }
    testing::SceneDevice device;
};

TEST_F(StylesTest, TablesHaveTheirRowCounts)
{
    // The 77 rows are 27 light ones (0 to 26), 23 empty ones (27 to 49) and 27 dark ones (50 to
    // 76). The 32 item rows end with the dark row of the last block, 31.
    EXPECT_EQ(M().buttonStyles.size(), 77u);
    EXPECT_EQ(M().itemStyles.size(), 32u);
    EXPECT_EQ(M().screenSkins.size(), 2u);
}

// An empty row has zero sizes, zero lengths and six fully transparent colours. A field added to
// buttonStyle has to be added here too, or the gap check will not notice it.
bool IsEmpty(const buttonStyle& s)
{
    const ui::Color clear{0, 0, 0, 0};
    return s.fontSize == 0 && s.fontStyle == 0 && s.fontColor == clear && s.bgColor == clear
        && s.fontColorOk == clear && s.fontColorFail == clear && s.bgColorOk == clear
        && s.bgColorFail == clear && s.size == ui::Vec2{} && s.padding == ui::Vec2{};
}

// Widgets take a dark style by adding 50 to the light index, so the twins must agree in everything
// that affects layout; otherwise switching the skin would also move things.
TEST_F(StylesTest, DarkTwinsDifferOnlyInColourAndTheGapIsEmpty)
{
    // Light row k pairs with dark row 50 + k, so the last pair is 26 with 76, the final row of the
    // table.
    for (int k = 0; k < 27; ++k) {
        SCOPED_TRACE(k);
        const buttonStyle light = M().ButtonStyleAt(k);
        const buttonStyle dark = M().ButtonStyleAt(50 + k);
        // Without this check two empty rows would count as a matching pair.
        EXPECT_GT(light.fontSize, 0.0f);
        EXPECT_EQ(light.fontSize, dark.fontSize);
        EXPECT_EQ(light.fontStyle, dark.fontStyle);
        EXPECT_EQ(light.padding, dark.padding);
        EXPECT_EQ(light.size, dark.size);
        EXPECT_EQ(light.align, 0);
    }
    // The gap keeps the offset at a round 50. A light row added at 27 needs its dark twin at 77,
    // and the bounds here and the row count above then change with it.
    for (int k = 27; k < 50; ++k)
        EXPECT_TRUE(IsEmpty(M().ButtonStyleAt(k))) << k;
    // An index outside the table yields an empty style. The two probes sit just past either end:
    // -1 before row 0 and 77 after row 76.
    EXPECT_TRUE(IsEmpty(M().ButtonStyleAt(-1)));
    EXPECT_TRUE(IsEmpty(M().ButtonStyleAt(77)));
}

// Cells of the button table, light and dark.
struct ButtonCell {
    const char* name;
    // The light row, from 0 to 26; the test adds 50 to reach the dark one.
    int row;
    // Picks one colour out of a row, so a single test body can check any column and reads the
    // light and the dark row through the same accessor.
    std::function<ui::Color(const buttonStyle&)> field;
    // Both literals go through HexToColor, where a mistyped one turns white instead of failing, so
    // they need exactly six or eight hex digits.
    const char* light;
    const char* dark;
};

// Each entry pins one cell in two rows: AnswerRight reads bgColorOk from row 1 as 03b503 and from
// row 51 as 009600. Where both literals are equal, the cell is meant to look the same in both
// skins, so a change to one row only will fail here.
const ButtonCell kButtonCells[] = {
    {"QuestionInk", 0, [](const buttonStyle& s) { return s.fontColor; }, "000000", "ffffff"},
    {"QuestionPausedInk", 0, [](const buttonStyle& s) { return s.fontColorOk; }, "d25b00",
        "ff913c"},
    {"AnswerFill", 1, [](const buttonStyle& s) { return s.bgColor; }, "eeeeee", "222222"},
    {"AnswerRight", 1, [](const buttonStyle& s) { return s.bgColorOk; }, "03b503", "009600"},
    {"AnswerWrong", 1, [](const buttonStyle& s) { return s.bgColorFail; }, "d33c3c", "b73434"},
    {"AnswerFlashInkIsWhiteInBoth", 1, [](const buttonStyle& s) { return s.fontColorFail; },
        "ffffff", "ffffff"},
    {"NextFill", 2, [](const buttonStyle& s) { return s.bgColor; }, "bbbbbb", "555555"},
    {"PercentInk", 8, [](const buttonStyle& s) { return s.fontColor; }, "555555", "aaaaaa"},
    {"DetailStateInkIsWhiteInBoth", 9, [](const buttonStyle& s) { return s.fontColor; }, "ffffff",
        "ffffff"},
    {"InactiveMenuInk", 12, [](const buttonStyle& s) { return s.fontColor; }, "777777", "777777"},
    {"SelectorCaption", 15, [](const buttonStyle& s) { return s.fontColor; }, "d85e00", "ff913c"},
    {"SelectorArrowAtEnd", 16, [](const buttonStyle& s) { return s.fontColorFail; }, "999999",
        "444444"},
    {"StateOk", 19, [](const buttonStyle& s) { return s.fontColorOk; }, "009c00", "3bcb3b"},
    {"StatisticsFail", 21, [](const buttonStyle& s) { return s.fontColorFail; }, "038aeb",
        "149dff"},
    {"EditSelection", 24, [](const buttonStyle& s) { return s.bgColorOk; }, "c0c0c0", "555555"},
    {"EditUnderline", 24, [](const buttonStyle& s) { return s.bgColor; }, "f58229", "f58f41"},
    {"EditWrongIsClear", 24, [](const buttonStyle& s) { return s.bgColorFail; }, "00000000",
        "00000000"},
    {"StagesInk", 25, [](const buttonStyle& s) { return s.fontColor; }, "d25b00", "ff913c"},
    {"DownloadTitleInk", 26, [](const buttonStyle& s) { return s.fontColor; }, "000000", "ffffff"},
};

// The parameter comes in through WithParamInterface because TestWithParam would bring a second
// ::testing::Test base beside the one in StylesTest.
class ButtonCellTest : public StylesTest, public ::testing::WithParamInterface<ButtonCell> { };

TEST_P(ButtonCellTest, HoldsBothSkinsColours)
{
    const ButtonCell& c = GetParam();
    // This comparison has no tolerance, unlike the one for the literals, so the table must hold
    // the very floats that HexToColor yields.
    EXPECT_EQ(c.field(M().ButtonStyleAt(c.row)), HexToColor(c.light));
    EXPECT_EQ(c.field(M().ButtonStyleAt(50 + c.row)), HexToColor(c.dark));
}

INSTANTIATE_TEST_SUITE_P(Styles, ButtonCellTest, ::testing::ValuesIn(kButtonCells),
    [](const auto& info) { return std::string(info.param.name); });

// Only light rows are listed, since the twin test already ties the sizes of each dark row to its
// light one.
struct SizeCell {
    const char* name;
    int row;
    float fontSize;
    // 0 is the normal face and 1 is bold, as row 23 shows.
    int fontStyle;
    // Lengths are multiples of the screen's base unit, not pixels: with a unit of 32.4, a padding
    // of 1.2 comes to 38.88 pixels.
    ui::Vec2 padding;
    ui::Vec2 size;
};

// A size of zero means the row sets none. Row 18 is the one entry here that carries a size, for
// its image.
const SizeCell kSizeCells[] = {
    {"Question", 0, 1.5f, 0, {0, 0}, {0, 0}},
    {"Answer", 1, 1, 0, {1.2f, 0.7f}, {0, 0}},
    {"Next", 2, 0.8f, 0, {1, 0.9f}, {0, 0}},
    {"HeadTitle", 3, 1.1f, 0, {0, 0.5f}, {0, 0}},
    {"ResultTotal", 7, 4, 0, {0, 0}, {0, 0}},
    {"SelectorArrow", 16, 1, 0, {1.5f, 0.5f}, {0, 0}},
    {"ImageDownHasAnImageSize", 18, 1, 0, {1, 1}, {2, 1.5f}},
    {"StatisticsState", 21, 2, 0, {2, 0}, {0, 0}},
    {"BoldMessageText", 23, 0.9f, 1, {0, 0}, {0, 0}},
    {"DownloadTitle", 26, 1, 0, {2, 0.6f}, {0, 0}},
};

class SizeCellTest : public StylesTest, public ::testing::WithParamInterface<SizeCell> { };

TEST_P(SizeCellTest, HoldsTheRowsLengths)
{
    const SizeCell& c = GetParam();
    const buttonStyle s = M().ButtonStyleAt(c.row);
    EXPECT_FLOAT_EQ(s.fontSize, c.fontSize);
    EXPECT_EQ(s.fontStyle, c.fontStyle);
    EXPECT_EQ(s.padding, c.padding);
    EXPECT_EQ(s.size, c.size);
}

INSTANTIATE_TEST_SUITE_P(Styles, SizeCellTest, ::testing::ValuesIn(kSizeCells),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StylesTest, ItemRowsSitInBlocksOfTenWithEmptyRowsBetween)
{
    // Three fields are enough to tell a laid-out row from a blank one, because a used row sets at
    // least one of them.
    const auto isEmpty = [](const itemStyle& s) {
        return s.titleFontSize == 0 && s.padding == ui::Vec3{} && s.iconSize == ui::Vec2{};
    };
    for (int row = 0; row < 32; ++row) {
        // Used rows are 0, 1, 10, 11, 20, 21, 30 and 31. Row 21 leaves remainder 1 and is used;
        // row 22 leaves 2 and must be blank.
        const bool used = row % 10 < 2;
        // Comparing the two flags checks both directions at once: a used row that is blank fails,
        // and so does a filled row inside a gap.
        EXPECT_EQ(!isEmpty(M().ItemStyleAt(row)), used) << row;
    }
    // Levels, modes, parts, sections: light row, dark row.
    const itemStyle level = M().ItemStyleAt(0);
    EXPECT_FLOAT_EQ(level.fontSize, 1.2f);
    EXPECT_EQ(level.bgTestColor, HexToColor("038ff3"));
    EXPECT_EQ(M().ItemStyleAt(1).bgTestColor, HexToColor("0a5890"));
    EXPECT_EQ(level.padding, (ui::Vec3{1, 0.7f, 0.6f}));
    // Row 11 is the dark row of the modes block, so these are the dark skin's colours; the light
    // ones sit in row 10.
    const itemStyle mode = M().ItemStyleAt(11);
    EXPECT_EQ(mode.iconWritingColor, HexToColor("b63838"));
    EXPECT_EQ(mode.iconBgIntroColor, HexToColor("7b7b7b"));
    EXPECT_EQ(mode.iconSize, (ui::Vec2{3.2f, 3.2f}));
    EXPECT_EQ(mode.padding, (ui::Vec3{1, 0.2f, 0.9f}));
    const itemStyle part = M().ItemStyleAt(20);
    EXPECT_FLOAT_EQ(part.descFontSize, 0.8f);
    // Eight zeros mean a fully transparent icon, which is a valid colour and not the white that a
    // bad literal gives.
    EXPECT_EQ(part.iconCompleteColor, HexToColor("00000000"));
    EXPECT_EQ(M().ItemStyleAt(21).progressBarVoiceColor, HexToColor("149dff"));
    // Row 31, the last of the table, is the dark row of the sections block.
    const itemStyle section = M().ItemStyleAt(31);
    EXPECT_EQ(section.bgSize, (ui::Vec2{4.8f, 4.8f}));
    EXPECT_EQ(section.iconSize, (ui::Vec2{3.6f, 2.4f}));
    EXPECT_EQ(section.iconIntroColor, HexToColor("03a103"));
    EXPECT_EQ(section.iconLearnColor, HexToColor("db6913"));
    EXPECT_EQ(section.iconColor, HexToColor("f0f0f0"));
}

TEST_F(StylesTest, DarkSkinNamesEveryStyleFiftyOnAndEveryItemStyleOneOn)
{
    const screenSkin& light = M().screenSkins[0];
    const screenSkin& dark = M().screenSkins[1];
    // The pairs are written out by hand, so a style index added to screenSkin is checked only once
    // it is listed here.
    const std::vector<std::pair<int, int>> buttons = {
        {light.headButtonTitleStyle, dark.headButtonTitleStyle},
        {light.gameButtonQuestionStyle, dark.gameButtonQuestionStyle},
        {light.gameButtonAnswerStyle, dark.gameButtonAnswerStyle},
        {light.gameButtonNextStyle, dark.gameButtonNextStyle},
        {light.gameButtonStagesStyle, dark.gameButtonStagesStyle},
        {light.resultButtonContinueStyle, dark.resultButtonContinueStyle},
        {light.resultTotalStyle, dark.resultTotalStyle},
        {light.resultTotalPercentStyle, dark.resultTotalPercentStyle},
        {light.resultDetailStateStyle, dark.resultDetailStateStyle},
        {light.resultDetailTitleStyle, dark.resultDetailTitleStyle},
        {light.resultStateTitleStyle, dark.resultStateTitleStyle},
        {light.resultStateDescriptionStyle, dark.resultStateDescriptionStyle},
        {light.resultStatisticsStateStyle, dark.resultStatisticsStateStyle},
        {light.resultStatisticsTitleStyle, dark.resultStatisticsTitleStyle},
        {light.menuButtonStyle, dark.menuButtonStyle},
        {light.menuButtonInactiveStyle, dark.menuButtonInactiveStyle},
        {light.menuButtonAdditionalStyle, dark.menuButtonAdditionalStyle},
        {light.menuTextStyle, dark.menuTextStyle},
        {light.menuSelectTitleStyle, dark.menuSelectTitleStyle},
        {light.menuSelectArrowStyle, dark.menuSelectArrowStyle},
        {light.menuImageDownStyle, dark.menuImageDownStyle},
        {light.menuEditStyle, dark.menuEditStyle},
        {light.messageButtonStyle, dark.messageButtonStyle},
        {light.messageTextStyle, dark.messageTextStyle},
        {light.messageTextBoldStyle, dark.messageTextBoldStyle},
        {light.messageTitleStyle, dark.messageTitleStyle},
        {light.downloadTitleStyle, dark.downloadTitleStyle},
    };
    // The offset alone does not prove the right row: 4 with 54 passes as well as 3 with 53. That
    // is why some light indices are also compared with fixed numbers below.
    for (const auto& [l, d] : buttons)
        EXPECT_EQ(d, l + 50) << l;
    // Each light index names the row the table lays out for that use.
    EXPECT_EQ(light.headButtonTitleStyle, 3);
    EXPECT_EQ(light.gameButtonStagesStyle, 25);
    EXPECT_EQ(light.menuEditStyle, 24);
    EXPECT_EQ(light.messageTextBoldStyle, 23);
    EXPECT_EQ(light.messageTitleStyle, 17);
    EXPECT_EQ(light.downloadTitleStyle, 26);
    // Item styles keep light and dark side by side, so the dark index is the light one plus 1, as
    // in 30 and 31, and not plus 50.
    const std::vector<std::pair<int, int>> items = {{light.sectionStyle, 30}, {light.partStyle, 20},
        {light.levelStyle, 0}, {light.modeStyle, 10}};
    for (const auto& [l, want] : items)
        EXPECT_EQ(l, want);
    EXPECT_EQ(dark.sectionStyle, 31);
    EXPECT_EQ(dark.partStyle, 21);
    EXPECT_EQ(dark.levelStyle, 1);
    EXPECT_EQ(dark.modeStyle, 11);
}

TEST_F(StylesTest, SkinsShareTheirSizesAndDifferInColours)
{
    const screenSkin& light = M().screenSkins[0];
    const screenSkin& dark = M().screenSkins[1];
    EXPECT_EQ(light.headIconButtonSize, (ui::Vec2{2.2f, 2.2f}));
    EXPECT_EQ(dark.headIconButtonSize, light.headIconButtonSize);
    EXPECT_EQ(dark.downloadBarSize, (ui::Vec2{10, 0.3f}));
    EXPECT_EQ(dark.loadIconSize, (ui::Vec2{2, 2}));
    EXPECT_EQ(dark.resultMargin, (ui::Vec3{0, 0, 1}));
    EXPECT_EQ(dark.messageMargin, (ui::Vec2{0.5f, 1}));
    EXPECT_FLOAT_EQ(dark.sliderSize, 0.2f);
    EXPECT_EQ(light.gameBackgroundTextureMode, 0.0f);
    EXPECT_EQ(dark.gameBackgroundTextureMode, 1.0f);
    EXPECT_TRUE(light.gameBackgroundTexture.empty());
    EXPECT_TRUE(dark.gameBackgroundTexture.empty());
    EXPECT_EQ(light.gameBackgroundColor, HexToColor("e4e2d8"));
    EXPECT_EQ(dark.gameBackgroundColor, HexToColor("000000"));
    // Here the alpha matters as well as the colour: the light mask is black at 119/255, the dark
    // one grey at 102/255, which is 0.4.
    EXPECT_EQ(light.menuColorMask, HexToColor("00000077"));
    EXPECT_EQ(dark.menuColorMask, HexToColor("aaaaaa66"));
    EXPECT_EQ(dark.messageColorBg, HexToColor("000000"));
    EXPECT_EQ(light.resultStateIconFailColor, HexToColor("f34442"));
    EXPECT_EQ(dark.resultStateIconFailColor, HexToColor("c43737"));
    EXPECT_EQ(light.downloadBarColor, HexToColor("f58229"));
    EXPECT_EQ(dark.downloadBarBackground, HexToColor("222222"));
    EXPECT_EQ(light.loadIconColor, HexToColor("000000"));
    EXPECT_EQ(dark.loadIconColor, HexToColor("ffffff"));
}

TEST_F(StylesTest, SkinLookupFollowsTheSettingAndFallsBackToTheLightSkin)
{
    M().gameSkin = 1;
    // Comparing addresses requires Skin() to return a reference into screenSkins; an equal copy
    // would fail.
    EXPECT_EQ(&M().Skin(), &M().screenSkins[1]);
    // 2 is the first index past the table and -1 the last one before it; both must lead to row 0.
    M().gameSkin = 2;
    EXPECT_EQ(&M().Skin(), &M().screenSkins[0]);
    M().gameSkin = -1;
    EXPECT_EQ(&M().Skin(), &M().screenSkins[0]);
}

} // namespace
} // namespace mirvella
