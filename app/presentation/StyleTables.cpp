// The style rows of both skins. A colour pair {light, dark} gives the colour of skin 0 and skin 1;
// a single literal holds for both. The loaders expand each row into its two skin rows.
#include "app/presentation/Styles.h"

#include <array>

namespace mirvella::presentation {

namespace {

// The strings are hex digits without a leading sign, six for a plain colour or eight when alpha is
// given. They are literals, so the bare pointers stay valid for the whole run.
struct Pair {
    const char* light;
    const char* dark = nullptr; // none: the same as light
};

// All digits are zero, alpha included, so text or fill in this colour is invisible. The rows below
// use it to fill colour columns in which a style shows nothing.
const Pair kClear{"00000000"};

// Only skin 1 with a dark entry gets the dark colour; every other case falls back to light. kInk
// gives 000000 for skin 0 and ffffff for skin 1, while {"ffffff"} gives ffffff for both.
ui::Color Pick(const Pair& p, int skin)
{
    return HexToColor(skin == 1 && p.dark ? p.dark : p.light);
}

// The table fills this struct by position. Neighbouring fields share a type, so swapping two of
// them, or two values in a row, still compiles and silently exchanges their meaning.
struct ButtonRow {
    float fontSize;
    int fontStyle;
    ui::Vec2 padding;
    ui::Vec2 size;
    // The order is font normal, ok, fail, then background normal, ok, fail. Row 1 thus has ffffff
    // text on 03b503 for ok in skin 0, and on 009600 in skin 1.
    Pair fontColor, fontColorOk, fontColorFail, bgColor, bgColorOk, bgColorFail;
};

// Shared by many rows, so an edit here recolours all of them in both skins. Ink and fill swap
// their brightness between the skins to keep the contrast: black on light grey, white on dark
// grey.
const Pair kInk{"000000", "ffffff"};
const Pair kFill{"eeeeee", "222222"};
const Pair kGreyFill{"bbbbbb", "555555"};

// Row k of skin 0; its dark twin is row 50 + k. Every row aligns as its template does.
const std::array<ButtonRow, 27> kButtonRows{{
    // 0 gameButtonQuestionStyle
    {1.5f, 0, {0, 0}, {0, 0}, kInk, {"d25b00", "ff913c"}, kClear, kClear, kClear, kClear},
    // 1 gameButtonAnswerStyle
    {1.0f, 0, {1.2f, 0.7f}, {0, 0}, kInk, {"ffffff"}, {"ffffff"}, kFill, {"03b503", "009600"},
        {"d33c3c", "b73434"}},
    // 2 gameButtonNextStyle
    {0.8f, 0, {1, 0.9f}, {0, 0}, kInk, kClear, kClear, kGreyFill, kClear, kClear},
    // 3 headButtonTitleStyle
    {1.1f, 0, {0, 0.5f}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 4 messageButtonStyle
    {0.9f, 0, {0, 0.5f}, {0, 0}, kInk, kClear, kClear, kFill, kClear, kClear},
    // 5 messageTextStyle
    {0.9f, 0, {0, 0}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 6 resultButtonContinueStyle
    {0.8f, 0, {1, 0.9f}, {0, 0}, kInk, kClear, kClear, kGreyFill, kClear, kClear},
    // 7 resultTotalStyle
    {4.0f, 0, {0, 0}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 8 resultTotalPercentStyle
    {2.0f, 0, {0.5f, 0.5f}, {0, 0}, {"555555", "aaaaaa"}, kClear, kClear, kClear, kClear, kClear},
    // 9 resultDetailStateStyle
    {1.0f, 0, {0, 0}, {0, 0}, {"ffffff"}, kClear, kClear, kClear, kClear, kClear},
    // 10 resultDetailTitleStyle
    {1.0f, 0, {1.5f, 1}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 11 menuButtonStyle
    {1.0f, 0, {0.5f, 0.5f}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 12 menuButtonInactiveStyle
    {1.0f, 0, {0.5f, 0.5f}, {0, 0}, {"777777"}, kClear, kClear, kClear, kClear, kClear},
    // 13 menuButtonAdditionalStyle
    {0.8f, 0, {0.5f, 0.5f}, {0, 0}, {"444444", "cccccc"}, kClear, kClear, kClear, kClear, kClear},
    // 14 menuTextStyle
    {1.0f, 0, {0.5f, 0.5f}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 15 menuSelectTitleStyle
    {1.0f, 0, {0.5f, 0.5f}, {0, 0}, {"d85e00", "ff913c"}, kClear, kClear, kClear, kClear, kClear},
    // 16 menuSelectArrowStyle
    {1.0f, 0, {1.5f, 0.5f}, {0, 0}, {"444444", "cccccc"}, kClear, {"999999", "444444"}, kClear,
        kClear, kClear},
    // 17 messageTitleStyle
    {1.5f, 0, {0, 0}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 18 menuImageDownStyle
    {1.0f, 0, {1, 1}, {2, 1.5f}, {"666666", "aaaaaa"}, kClear, kClear, kClear, kClear, kClear},
    // 19 resultStateTitleStyle
    {1.0f, 0, {1, 1}, {0, 0}, kInk, {"009c00", "3bcb3b"}, {"e1312f", "ee4242"}, kClear, kClear,
        kClear},
    // 20 resultStateDescriptionStyle
    {0.9f, 0, {1.5f, 1}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 21 resultStatisticsStateStyle
    {2.0f, 0, {2, 0}, {0, 0}, kInk, {"f27718", "f58f41"}, {"038aeb", "149dff"}, kClear, kClear,
        kClear},
    // 22 resultStatisticsTitleStyle
    {0.9f, 0, {0, 0.5f}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 23 messageTextBoldStyle
    {0.9f, 1, {0, 0}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
    // 24 menuEditStyle
    {1.0f, 0, {0.5f, 0.5f}, {0, 0}, kInk, {"f58229", "f58f41"}, {"999999", "aaaaaa"},
        {"f58229", "f58f41"}, {"c0c0c0", "555555"}, kClear},
    // 25 gameButtonStagesStyle
    {1.5f, 0, {0, 0}, {0, 0}, {"d25b00", "ff913c"}, kClear, kClear, kClear, kClear, kClear},
    // 26 downloadTitleStyle
    {1.0f, 0, {2, 0.6f}, {0, 0}, kInk, kClear, kClear, kClear, kClear, kClear},
}};

// Turns one table row into the finished style of one skin. Only the six colours depend on the
// skin; sizes, padding and font style are copied as they are, so the light and dark twins of a row
// take the same space. A field added to ButtonRow has no effect until it is copied here.
buttonStyle MakeButtonStyle(const ButtonRow& row, int skin)
{
    buttonStyle s;
    s.fontSize = row.fontSize;
    s.fontStyle = row.fontStyle;
    s.fontColor = Pick(row.fontColor, skin);
    s.fontColorOk = Pick(row.fontColorOk, skin);
    s.fontColorFail = Pick(row.fontColorFail, skin);
    s.bgColor = Pick(row.bgColor, skin);
    s.bgColorOk = Pick(row.bgColorOk, skin);
    s.bgColorFail = Pick(row.bgColorFail, skin);
    s.size = row.size;
    s.padding = row.padding;
    // The table has no column for the alignment, so every button style gets 0.
    s.align = 0;
    return s;
}

// One row describes the entries of one kind of list. It is filled by position as ButtonRow is, so
// the field order here and the value order in kItemRows must change together. Where a kind has no
// such element, its row carries 0 for the size and kClear for the colour, as the level row does
// for the description.
struct ItemRow {
    float titleFontSize;
    Pair titleFontColor;
    int titleFontStyle;
    float fontSize;
    Pair fontColor;
    int fontStyle;
    float descFontSize;
    Pair descFontColor;
    int descFontStyle;
    // Five backgrounds and fonts in a row, all of type Pair. The level row reads them as kFill,
    // ffffff, kCheckFill, its own blue pair and kGreyFill.
    Pair bgColor, checkFontColor, bgCheckColor, bgTestColor, inactiveBgColor;
    ui::Vec3 padding;
    float progressBarSize;
    Pair progressBarBackground, progressBarColor, progressBarVoiceColor, iconColor;
    ui::Vec2 bgSize;
    ui::Vec2 iconSize;
    Pair iconLockColor, iconCompleteColor, iconStarSilverColor, iconStarGoldColor;
    // Only two rows set colours here. The mode row gives all five and the background below; the
    // section row gives just the first two and leaves the rest clear.
    Pair iconIntroColor, iconLearnColor, iconListenColor, iconWritingColor, iconReadingColor;
    Pair iconBgIntroColor;
};

// The same two values are also written out in button row 24, which does not follow a change made
// here.
const Pair kBarTrack{"c0c0c0", "555555"};
// This pair appears literally in other places as well, such as the gold star of the level row and
// button row 24. Changing the constant moves only the progress bars of the level and part rows.
const Pair kBarLearn{"f58229", "f58f41"};
const Pair kBarVoice{"0095ff", "149dff"};
const Pair kCheckFill{"0fab0f", "246624"};
// The level row repeats these values literally for its completed icon, so the two colours are
// independent despite being equal.
const Pair kLock{"333333", "ffffff"};
const Pair kDesc{"666666", "cccccc"};

// The four list kinds in the order of their blocks: level (rows 0/1), mode (10/11), part
// (20/21), section (30/31).
const std::array<ItemRow, 4> kItemRows{{
    // level
    {1, kInk, 0, 1.2f, kInk, 0, 0, kClear, 0, kFill, {"ffffff"}, kCheckFill, {"038ff3", "0a5890"},
        kGreyFill, {1, 0.7f, 0.6f}, 0.3f, kBarTrack, kBarLearn, kBarVoice, kClear, {0, 0}, {1, 1},
        kLock, {"333333", "ffffff"}, {"999999", "aaaaaa"}, {"f58229", "f58f41"}, kClear, kClear,
        kClear, kClear, kClear, kClear},
    // mode
    {1, kInk, 0, 0, kClear, 0, 0.8f, kDesc, 0, kClear, kClear, kClear, kClear, kClear,
        {1, 0.2f, 0.9f}, 0, kClear, kClear, kClear, {"f0f0f0"}, {0, 0}, {3.2f, 3.2f}, kClear,
        kClear, kClear, kClear, {"feb300", "f0a900"}, {"03b503", "03a103"}, {"0095ff", "117ac6"},
        {"d33c3c", "b63838"}, {"f57e22", "db6913"}, {"808080", "7b7b7b"}},
    // part
    {1, kInk, 0, 1, kInk, 0, 0.8f, kDesc, 0, kFill, {"ffffff"}, kCheckFill, kClear, kGreyFill,
        {1, 0.7f, 0.6f}, 0.3f, kBarTrack, kBarLearn, kBarVoice, kClear, {0, 0}, {1, 1}, kLock,
        kClear, kClear, kClear, kClear, kClear, kClear, kClear, kClear, kClear},
    // section
    {1, kInk, 0, 0, kClear, 0, 0, kClear, 0, kClear, kClear, kClear, kClear, kClear,
        {1, 0.5f, 0.7f}, 0, kClear, kClear, kClear, {"f0f0f0"}, {4.8f, 4.8f}, {3.6f, 2.4f}, kClear,
        kClear, kClear, kClear, {"03b503", "03a103"}, {"f57e22", "db6913"}, kClear, kClear, kClear,
        kClear},
}};

// Does for list rows what MakeButtonStyle does for buttons: each Pair is resolved for the skin,
// everything else is copied. For the mode row, iconIntroColor becomes feb300 in skin 0 and f0a900
// in skin 1, while iconSize is {3.2, 3.2} in both. A new ItemRow field must be added here too, or
// the style keeps its default.
itemStyle MakeItemStyle(const ItemRow& row, int skin)
{
    itemStyle s;
    s.titleFontSize = row.titleFontSize;
    s.titleFontColor = Pick(row.titleFontColor, skin);
    s.titleFontStyle = row.titleFontStyle;
    s.fontSize = row.fontSize;
    s.fontColor = Pick(row.fontColor, skin);
    s.fontStyle = row.fontStyle;
    s.descFontSize = row.descFontSize;
    s.descFontColor = Pick(row.descFontColor, skin);
    s.descFontStyle = row.descFontStyle;
    s.bgColor = Pick(row.bgColor, skin);
    s.checkFontColor = Pick(row.checkFontColor, skin);
    s.bgCheckColor = Pick(row.bgCheckColor, skin);
    s.bgTestColor = Pick(row.bgTestColor, skin);
    s.inactiveBgColor = Pick(row.inactiveBgColor, skin);
    s.padding = row.padding;
    s.progressBarSize = row.progressBarSize;
    s.progressBarBackground = Pick(row.progressBarBackground, skin);
    s.progressBarColor = Pick(row.progressBarColor, skin);
    s.progressBarVoiceColor = Pick(row.progressBarVoiceColor, skin);
    s.iconColor = Pick(row.iconColor, skin);
    // Taken over without regard to the skin, so switching skins does not move a list's entries.
    // The section row puts a 3.6 x 2.4 icon on a 4.8 x 4.8 background.
    s.bgSize = row.bgSize;
    s.iconSize = row.iconSize;
    s.iconLockColor = Pick(row.iconLockColor, skin);
    s.iconCompleteColor = Pick(row.iconCompleteColor, skin);
    s.iconStarSilverColor = Pick(row.iconStarSilverColor, skin);
    s.iconStarGoldColor = Pick(row.iconStarGoldColor, skin);
    s.iconIntroColor = Pick(row.iconIntroColor, skin);
    s.iconLearnColor = Pick(row.iconLearnColor, skin);
    s.iconListenColor = Pick(row.iconListenColor, skin);
    s.iconWritingColor = Pick(row.iconWritingColor, skin);
    s.iconReadingColor = Pick(row.iconReadingColor, skin);
    s.iconBgIntroColor = Pick(row.iconBgIntroColor, skin);
    return s;
}

// The colours of a skin; its style indices follow from the skin number (below).
struct SkinColours {
    // Plain strings instead of pairs, because each skin has a whole row of its own in
    // kSkinColours. The values are again matched by position.
    const char* gameBackgroundColor;
    // Kept as a float here and in the skin; ScreenInit casts it to int before fitting the
    // background. The light skin has 0 and the dark one 1.
    float gameBackgroundTextureMode;
    const char *gameProgressBarColor, *gameProgressBarBackground;
    const char *headIconBackColor, *headIconMenuColor;
    const char* sliderColor;
    const char *resultDetailIconColor, *resultDetailIconVoiceColor;
    const char *resultStateIconOkColor, *resultStateIconFailColor;
    const char *resultStateIconStarSilverColor, *resultStateIconStarGoldColor;
    // Both masks have eight digits, the last two being alpha, so what lies under an open menu or
    // message still shows through. The backgrounds next to them have six.
    const char *menuColorMask, *menuColorBg;
    const char *messageColorMask, *messageColorBg;
    const char* loadIconColor;
    const char *downloadBarColor, *downloadBarBackground;
};

// The index of a row is the skin number, and AppendScreenSkins makes one skin per row. A third row
// would need more than colours: SetSkinStyles would send skin 2 to button styles from 100 on,
// while AppendButtonStyles adds only 77, and Pick would give it the light colours.
const std::array<SkinColours, 2> kSkinColours{{
    {"e4e2d8", 0, "f58229", "eeeeee", "000000", "000000", "999999", "f17718", "038ff3", "03b503",
        "f34442", "999999", "f58229", "00000077", "eeeeee", "00000077", "e4e2d8", "000000",
        "f58229", "eeeeee"},
    {"000000", 1, "e97c27", "222222", "ffffff", "ffffff", "555555", "db6913", "117ac6", "33b533",
        "c43737", "aaaaaa", "f58f41", "aaaaaa66", "000000", "aaaaaa66", "000000", "ffffff",
        "e97c27", "222222"},
}};

// Converts the strings once while the skins are loaded, so drawing code works with ready colours.
// The three setters write separate fields and can run in any order.
void SetSkinColours(const SkinColours& c, screenSkin& s)
{
    s.gameBackgroundColor = HexToColor(c.gameBackgroundColor);
    s.gameBackgroundTextureMode = c.gameBackgroundTextureMode;
    s.gameProgressBarColor = HexToColor(c.gameProgressBarColor);
    s.gameProgressBarBackground = HexToColor(c.gameProgressBarBackground);
    s.headIconBackColor = HexToColor(c.headIconBackColor);
    s.headIconMenuColor = HexToColor(c.headIconMenuColor);
    s.sliderColor = HexToColor(c.sliderColor);
    s.resultDetailIconColor = HexToColor(c.resultDetailIconColor);
    s.resultDetailIconVoiceColor = HexToColor(c.resultDetailIconVoiceColor);
    s.resultStateIconOkColor = HexToColor(c.resultStateIconOkColor);
    s.resultStateIconFailColor = HexToColor(c.resultStateIconFailColor);
    s.resultStateIconStarSilverColor = HexToColor(c.resultStateIconStarSilverColor);
    s.resultStateIconStarGoldColor = HexToColor(c.resultStateIconStarGoldColor);
    s.menuColorMask = HexToColor(c.menuColorMask);
    s.menuColorBg = HexToColor(c.menuColorBg);
    s.messageColorMask = HexToColor(c.messageColorMask);
    s.messageColorBg = HexToColor(c.messageColorBg);
    s.loadIconColor = HexToColor(c.loadIconColor);
    s.downloadBarColor = HexToColor(c.downloadBarColor);
    s.downloadBarBackground = HexToColor(c.downloadBarBackground);
}

// Sizes and margins, the same in both skins.
void SetSkinSizes(screenSkin& s)
{
    s.gameProgressBarSize = 0.7f;
    // The width is also passed to the list, play and menu area rules in Screen.cpp, so changing it
    // shifts those layouts as well as the button.
    s.headIconButtonSize = {2.2f, 2.2f};
    // Centred in the 2.2 wide button, the 1.2 wide icon leaves (2.2 - 1.2) / 2 = 0.5 free on each
    // side.
    s.headIconSize = {1.2f, 1.2f};
    s.gameButtonAnswerMargin = {0.7f, 0.7f};
    s.sliderSize = 0.2f;
    s.sectionButtonMargin = {1, 1};
    s.partButtonMargin = {1, 1};
    s.levelButtonMargin = {1, 1};
    s.modeButtonMargin = {1, 1};
    s.resultDetailIconSize = {3, 3};
    s.resultStateIconSize = {1.5f, 1.5f};
    s.resultMargin = {0, 0, 1};
    s.menuSelectArrowSize = 1;
    s.menuItemMargin = {1, 0.5f};
    s.messageMargin = {0.5f, 1};
    s.loadIconSize = {2, 2};
    s.downloadBarSize = {10, 0.3f};
}

// Skin 1 names the dark twin of every button style (k + 50) and the next item style row (+ 1).
void SetSkinStyles(int skin, screenSkin& s)
{
    // This is 0 for skin 0 and 50 for skin 1. messageTitleStyle, for example, becomes 17 or 67,
    // and both places hold the same row in light and dark colours.
    const int b = skin * kDarkStyleOffset;
    // The numbers are positions in kButtonRows, whose row comments repeat them. Inserting a row in
    // the middle moves all later ones and makes the numbers here point to the wrong styles; a row
    // appended at the end leaves them valid.
    s.headButtonTitleStyle = 3 + b;
    s.gameButtonQuestionStyle = 0 + b;
    s.gameButtonAnswerStyle = 1 + b;
    s.gameButtonNextStyle = 2 + b;
    s.gameButtonStagesStyle = 25 + b;
    s.resultButtonContinueStyle = 6 + b;
    s.resultTotalStyle = 7 + b;
    s.resultTotalPercentStyle = 8 + b;
    s.resultDetailStateStyle = 9 + b;
    s.resultDetailTitleStyle = 10 + b;
    s.resultStateTitleStyle = 19 + b;
    s.resultStateDescriptionStyle = 20 + b;
    s.resultStatisticsStateStyle = 21 + b;
    s.resultStatisticsTitleStyle = 22 + b;
    s.menuButtonStyle = 11 + b;
    s.menuButtonInactiveStyle = 12 + b;
    s.menuButtonAdditionalStyle = 13 + b;
    s.menuTextStyle = 14 + b;
    s.menuSelectTitleStyle = 15 + b;
    s.menuSelectArrowStyle = 16 + b;
    s.menuImageDownStyle = 18 + b;
    s.menuEditStyle = 24 + b;
    s.messageButtonStyle = 4 + b;
    s.messageTextStyle = 5 + b;
    s.messageTextBoldStyle = 23 + b;
    s.messageTitleStyle = 17 + b;
    s.downloadTitleStyle = 26 + b;
    // Item styles keep their twins side by side, so the skin number itself is the step: sections
    // use 30 or 31, levels 0 or 1.
    s.sectionStyle = 30 + skin;
    s.partStyle = 20 + skin;
    s.levelStyle = 0 + skin;
    s.modeStyle = 10 + skin;
}

} // namespace

// Lays out the list styles so that the fixed numbers in SetSkinStyles find them. These hold only
// if out is empty at the call, since everything is appended. The result has 3 * 10 + 2 = 32
// entries.
void AppendItemStyles(std::vector<itemStyle>& out)
{
    for (const ItemRow& row : kItemRows) {
        // Light first, then dark, because SetSkinStyles adds the skin number to the start of the
        // block.
        out.push_back(MakeItemStyle(row, 0));
        out.push_back(MakeItemStyle(row, 1));
        // Compares addresses to spot the last row, so the loop variable has to stay a reference; a
        // copy would never match and eight more empty rows would follow the section styles.
        if (&row != &kItemRows.back())
            out.resize(out.size() + 8); // rows 2–9, 12–19, 22–29 stay empty
    }
}

// Appends light rows, a gap and dark rows. As with the item styles, the indices are right only
// when out starts empty.
void AppendButtonStyles(std::vector<buttonStyle>& out)
{
    for (const ButtonRow& row : kButtonRows)
        out.push_back(MakeButtonStyle(row, 0));
    // From an empty list this is 27 + 50 - 27 = 50, so the dark rows start at 50 and end at 76.
    // The gap shrinks by itself as rows are added to the table, up to 50 rows; with 51 the resize
    // would cut off the last light row.
    out.resize(out.size() + kDarkStyleOffset - kButtonRows.size()); // rows 27–49 stay empty
    for (const ButtonRow& row : kButtonRows)
        out.push_back(MakeButtonStyle(row, 1));
}

// A skin's place in out is its number when out starts empty, in line with the row order of
// kSkinColours.
void AppendScreenSkins(std::vector<screenSkin>& out)
{
    for (int skin = 0; skin < static_cast<int>(kSkinColours.size()); ++skin) {
        // A fresh skin for each pass, so nothing set for skin 0 carries over into skin 1. Fields
        // that none of the three setters touches keep their defaults.
        screenSkin s;
        SetSkinColours(kSkinColours[skin], s);
        SetSkinSizes(s);
        SetSkinStyles(skin, s);
        out.push_back(s);
    }
}

} // namespace mirvella::presentation
