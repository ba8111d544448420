#pragma once
// The look of every generated widget as data: button styles (a text style with colours, spacing
// and an optional size), item styles (the four kinds of list item) and screen skins (a colour
// theme that names, by index, the style of every element). Built once at start by StylesLoad from
// the rows of StyleTables.cpp; lengths are in layout units.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace mirvella {

// A text style with its colours; used by buttons, texts, edit fields and selectors.
struct buttonStyle {
    float fontSize = 0.0f; // units
    int fontStyle = 0;     // 1 bold, 2 italic, else normal
    ui::Color fontColor{0, 0, 0, 0};
    ui::Color fontColorOk{0, 0, 0, 0};
    ui::Color fontColorFail{0, 0, 0, 0};
    ui::Color bgColor{0, 0, 0, 0};
    ui::Color bgColorOk{0, 0, 0, 0};
    ui::Color bgColorFail{0, 0, 0, 0};
    ui::Vec2 size;    // units; the image size of image menu items
    ui::Vec2 padding; // units; total horizontal and vertical space around the text
    int align = 0;    // 7 middle-left, 3 middle-right, else the template's own
};

// The style of one kind of list item (level, mode, part, section).
struct itemStyle {
    float titleFontSize = 0.0f;
    ui::Color titleFontColor{0, 0, 0, 0};
    int titleFontStyle = 0;
    float fontSize = 0.0f;
    ui::Color fontColor{0, 0, 0, 0};
    int fontStyle = 0;
    float descFontSize = 0.0f;
    ui::Color descFontColor{0, 0, 0, 0};
    int descFontStyle = 0;
    ui::Color bgColor{0, 0, 0, 0};
    ui::Color checkFontColor{0, 0, 0, 0};
    ui::Color bgCheckColor{0, 0, 0, 0};
    ui::Color bgTestColor{0, 0, 0, 0};
    ui::Color inactiveBgColor{0, 0, 0, 0};
    ui::Vec3 padding; // x horizontal inset, y vertical inset, z gap between inner parts
    float progressBarSize = 0.0f;
    ui::Color progressBarBackground{0, 0, 0, 0};
    ui::Color progressBarColor{0, 0, 0, 0};
    ui::Color progressBarVoiceColor{0, 0, 0, 0};
    ui::Color iconColor{0, 0, 0, 0};
    ui::Vec2 bgSize;
    ui::Vec2 iconSize;
    ui::Color iconLockColor{0, 0, 0, 0};
    ui::Color iconCompleteColor{0, 0, 0, 0};
    ui::Color iconStarSilverColor{0, 0, 0, 0};
    ui::Color iconStarGoldColor{0, 0, 0, 0};
    ui::Color iconIntroColor{0, 0, 0, 0};
    ui::Color iconLearnColor{0, 0, 0, 0};
    ui::Color iconListenColor{0, 0, 0, 0};
    ui::Color iconWritingColor{0, 0, 0, 0};
    ui::Color iconReadingColor{0, 0, 0, 0};
    ui::Color iconBgIntroColor{0, 0, 0, 0};
};

// A colour theme. Fields ending in Style index buttonStyles, except sectionStyle, partStyle,
// levelStyle and modeStyle, which index itemStyles; Margin and Size fields are in units.
struct screenSkin {
    ui::Color gameBackgroundColor{0, 0, 0, 0};
    std::string gameBackgroundTexture;      // file path; empty: none
    ui::Vec2 gameBackgroundTexturePixels;   // that texture's size in pixels
    float gameBackgroundTextureMode = 0.0f; // 0 cover, 1 tile
    float gameProgressBarSize = 0.0f;
    ui::Color gameProgressBarColor{0, 0, 0, 0};
    ui::Color gameProgressBarBackground{0, 0, 0, 0};
    ui::Vec2 headIconButtonSize;
    ui::Vec2 headIconSize;
    ui::Color headIconBackColor{0, 0, 0, 0};
    ui::Color headIconMenuColor{0, 0, 0, 0};
    int headButtonTitleStyle = 0;
    int gameButtonQuestionStyle = 0;
    int gameButtonAnswerStyle = 0;
    int gameButtonNextStyle = 0;
    int gameButtonStagesStyle = 0;
    ui::Vec2 gameButtonAnswerMargin;
    ui::Color sliderColor{0, 0, 0, 0};
    float sliderSize = 0.0f;
    int sectionStyle = 0;
    ui::Vec2 sectionButtonMargin;
    int partStyle = 0;
    ui::Vec2 partButtonMargin;
    int levelStyle = 0;
    ui::Vec2 levelButtonMargin;
    int modeStyle = 0;
    ui::Vec2 modeButtonMargin;
    int resultButtonContinueStyle = 0;
    int resultTotalStyle = 0;
    int resultTotalPercentStyle = 0;
    int resultDetailStateStyle = 0;
    int resultDetailTitleStyle = 0;
    ui::Vec2 resultDetailIconSize;
    ui::Color resultDetailIconColor{0, 0, 0, 0};
    ui::Color resultDetailIconVoiceColor{0, 0, 0, 0};
    int resultStateTitleStyle = 0;
    ui::Vec2 resultStateIconSize;
    ui::Color resultStateIconOkColor{0, 0, 0, 0};
    ui::Color resultStateIconFailColor{0, 0, 0, 0};
    ui::Color resultStateIconStarSilverColor{0, 0, 0, 0};
    ui::Color resultStateIconStarGoldColor{0, 0, 0, 0};
    int resultStateDescriptionStyle = 0;
    int resultStatisticsStateStyle = 0;
    int resultStatisticsTitleStyle = 0;
    ui::Vec3 resultMargin;
    ui::Color menuColorMask{0, 0, 0, 0};
    ui::Color menuColorBg{0, 0, 0, 0};
    int menuButtonStyle = 0;
    int menuButtonInactiveStyle = 0;
    int menuButtonAdditionalStyle = 0;
    int menuTextStyle = 0;
    int menuSelectTitleStyle = 0;
    int menuSelectArrowStyle = 0;
    float menuSelectArrowSize = 0.0f;
    int menuImageDownStyle = 0;
    ui::Vec2 menuItemMargin;
    int menuEditStyle = 0;
    ui::Color messageColorMask{0, 0, 0, 0};
    ui::Color messageColorBg{0, 0, 0, 0};
    int messageButtonStyle = 0;
    int messageTextStyle = 0;
    int messageTextBoldStyle = 0;
    int messageTitleStyle = 0;
    ui::Vec2 messageMargin;
    ui::Color loadIconColor{0, 0, 0, 0};
    ui::Vec2 loadIconSize;
    int downloadTitleStyle = 0;
    ui::Vec2 downloadBarSize;
    ui::Color downloadBarColor{0, 0, 0, 0};
    ui::Color downloadBarBackground{0, 0, 0, 0};
};

namespace presentation {

// Six digits RRGGBB (opaque) or eight RRGGBBAA, either case; any other length, or a character
// that is not a hexadecimal digit, gives opaque white.
ui::Color HexToColor(std::string_view hex);

// The rows as the tables lay them out: buttonStyles 77 rows (skin 0 in 0–26, empty 27–49, skin
// 1 in 50–76), itemStyles 32 rows (blocks of ten, the digit after the block the skin),
// screenSkins 2 rows. Each appends to its list.
void AppendItemStyles(std::vector<itemStyle>& out);
void AppendButtonStyles(std::vector<buttonStyle>& out);
void AppendScreenSkins(std::vector<screenSkin>& out);

inline constexpr int kDarkStyleOffset = 50; // skin 1's twin of button style k is row 50 + k

} // namespace presentation
} // namespace mirvella
