#pragma once
// The entries of every menu panel as data: for each menu id its rows in order, what kind of
// widget each row is, its caption, layout and what touching it does. MenuItemsCreate turns the
// rows that apply into items; the rows whose captions or values come from the store (profile
// names, language names, the about page's lines) say so by their source.

#include <array>
#include <span>

namespace mirvella::menus {

inline constexpr int kMenuMain = 100;
inline constexpr int kMenuProfiles = 110;
inline constexpr int kMenuProfileNew = 111;
inline constexpr int kMenuProfileEdit = 112;
inline constexpr int kMenuLanguages = 120;
inline constexpr int kMenuSettings = 130;
inline constexpr int kMenuAbout = 140;
inline constexpr int kMenuInformation = 160;

// Widget kinds, the values of menuItem::type.
enum class Kind : int { Button = 0, Text = 1, Selector = 2, Image = 3, Edit = 4 };

// The skin's button styles a row is drawn with.
enum class StyleOf : int {
    MenuButton,
    MenuText,
    MenuSelectTitle,
    MenuImageDown,
    MenuEdit,
    ContinueButton,
    MessageTitle,
    MessageText,
};

// What touching a row does (or, for a selector, which handler it reads and steps).
enum class Does : int {
    Nothing,
    OpenMenu, // opens the row's `target` menu over this one
    GameReplay,
    FavClear,
    GameRestore,
    GameBreak,
    GameSyncUser,
    GameUpdateBase,
    MoreGames,
    CloseMenu,
    UserSave,
    UserDelete,
    SendEmail,
    PrivacyPolicy,
    DataManagement,
    SelectProfile, // MenuUsersName
    SelectNative,  // MenuLanguagesNative
    SelectLearn,   // MenuLanguagesLearn
};

// When a row is shown.
enum class When : int {
    Always,
    NativeIsOne,       // the native language is language 1
    LessonModeUpTo4,   // a lesson of mode 0–4 is on screen
    FavouritesLesson,  // mode 0 on the favourites level
    OtherMode0Lesson,  // mode 0 on any other level
    FirstRunSetup,     // the languages menu during the first-run setup
    HasTwoProfiles,    // active only with two profiles or more (else drawn inactive)
    HasRoomForProfile, // active only while fewer than the most profiles exist
};

// Where a row's caption comes from when it is not an interface text.
enum class Source : int {
    Caption,      // interface text `caption`
    ProfileNames, // the selector over the profiles' names
    NativeNames,  // every language's name in its own language
    LearnNames,   // the other languages' names in the native language
    DownArrow,    // the down-arrow picture
    ProfileName,  // the name field (empty in the new-profile form)
    ProfileLogin, // the login field
    ProfilePass,  // the password field
    AppTitle,     // the app's name and version
    CompanyLine,  // the maker's line
    ContactEmail, // the contact address
};

struct Row {
    Kind kind = Kind::Button;
    int caption = 0; // interface text; the placeholder text of an edit field
    StyleOf style = StyleOf::MenuButton;
    Does does = Does::Nothing;
    int target = 0; // OpenMenu: the menu id
    int col = 0;
    int align = 0;
    float gap = 1.0f; // padding.y in units of the skin's menuItemMargin.y
    int width = 0;
    int pos = 0;
    When when = When::Always;
    Source source = Source::Caption;
    int maxChars = 0; // edit fields: the most characters
    int editKind = 0; // edit fields: 101 name, 102 password, 103 login
};

// The main menu outside a lesson.
inline constexpr std::array kMainRows{
    Row{Kind::Button, 43, StyleOf::MenuButton, Does::OpenMenu, kMenuProfiles, 1, 0},
    Row{Kind::Button, 44, StyleOf::MenuButton, Does::OpenMenu, kMenuLanguages, 1, 0},
    Row{Kind::Button, 8, StyleOf::MenuButton, Does::OpenMenu, kMenuSettings, 1, 0},
    Row{Kind::Button, 158, StyleOf::MenuButton, Does::GameSyncUser, 0, 1, 0},
    Row{Kind::Button, 128, StyleOf::MenuButton, Does::GameUpdateBase, 0, 1, 0},
    Row{Kind::Button, 81, StyleOf::MenuButton, Does::OpenMenu, kMenuInformation, 1, 0, 1.0f, 0, 0,
        When::NativeIsOne},
    Row{Kind::Button, 45, StyleOf::MenuButton, Does::OpenMenu, kMenuAbout, 1, 0},
    Row{Kind::Button, 47, StyleOf::MenuButton, Does::MoreGames, 0, 1, 0},
};

// The main menu with a lesson on screen.
inline constexpr std::array kLessonRows{
    Row{Kind::Button, 41, StyleOf::MenuButton, Does::GameReplay, 0, 1, 0, 1.0f, 0, 0,
        When::LessonModeUpTo4},
    Row{Kind::Button, 170, StyleOf::MenuButton, Does::FavClear, 0, 1, 0, 1.0f, 0, 0,
        When::FavouritesLesson},
    Row{Kind::Button, 70, StyleOf::MenuButton, Does::GameRestore, 0, 1, 0, 1.0f, 0, 0,
        When::OtherMode0Lesson},
    Row{Kind::Button, 42, StyleOf::MenuButton, Does::GameBreak, 0, 1, 0},
};

inline constexpr std::array kProfileRows{
    Row{Kind::Selector, 0, StyleOf::MenuSelectTitle, Does::SelectProfile, 0, 1, 1, 1.0f, 0, 0,
        When::Always, Source::ProfileNames},
    Row{Kind::Button, 90, StyleOf::MenuButton, Does::OpenMenu, kMenuProfileEdit, 0, 0},
    Row{Kind::Button, 91, StyleOf::MenuButton, Does::UserDelete, 0, 0, 0, 1.0f, 0, 0,
        When::HasTwoProfiles},
    Row{Kind::Button, 92, StyleOf::MenuButton, Does::OpenMenu, kMenuProfileNew, 0, 1, 3.0f, 0, 0,
        When::HasRoomForProfile},
};

// The new-profile and edit-profile forms; the fields keep positions 0, 1 and 2.
inline constexpr std::array kProfileFormRows{
    Row{Kind::Edit, 95, StyleOf::MenuEdit, Does::Nothing, 0, 0, 1, 1.0f, 2, 0, When::Always,
        Source::ProfileName, 15, 101},
    Row{Kind::Edit, 156, StyleOf::MenuEdit, Does::Nothing, 0, 0, 1, 3.7f, 2, 0, When::Always,
        Source::ProfileLogin, 50, 103},
    Row{Kind::Edit, 155, StyleOf::MenuEdit, Does::Nothing, 0, 0, 1, 3.7f, 2, 0, When::Always,
        Source::ProfilePass, 15, 102},
    Row{Kind::Button, 94, StyleOf::ContinueButton, Does::UserSave, 0, 0, 1, 5.0f, 2, 0},
};

// The languages menu; its rows take the middle group during the first-run setup.
inline constexpr std::array kLanguageRows{
    Row{Kind::Text, 63, StyleOf::MenuText, Does::Nothing, 0, 1, 1},
    Row{Kind::Selector, 0, StyleOf::MenuSelectTitle, Does::SelectNative, 0, 3, 1, 1.0f, 0, 0,
        When::Always, Source::NativeNames},
    Row{Kind::Image, 0, StyleOf::MenuImageDown, Does::Nothing, 0, 0, 1, 1.5f, 0, 0, When::Always,
        Source::DownArrow},
    Row{Kind::Text, 64, StyleOf::MenuText, Does::Nothing, 0, 1, 1},
    Row{Kind::Selector, 0, StyleOf::MenuSelectTitle, Does::SelectLearn, 0, 3, 1, 1.0f, 0, 0,
        When::Always, Source::LearnNames},
    Row{Kind::Button, 7, StyleOf::ContinueButton, Does::CloseMenu, 0, 0, 1, 1.0f, 1, 2,
        When::FirstRunSetup},
};

inline constexpr std::array kAboutRows{
    Row{Kind::Text, 0, StyleOf::MessageTitle, Does::Nothing, 0, 0, 1, 1.0f, 0, 0, When::Always,
        Source::AppTitle},
    Row{Kind::Text, 0, StyleOf::MessageText, Does::Nothing, 0, 0, 1, 3.5f, 0, 0, When::Always,
        Source::CompanyLine},
    Row{Kind::Button, 0, StyleOf::MessageText, Does::SendEmail, 0, 0, 1, 1.5f, 0, 0, When::Always,
        Source::ContactEmail},
    Row{Kind::Button, 184, StyleOf::MessageText, Does::PrivacyPolicy, 0, 0, 1, 3.5f},
    Row{Kind::Button, 157, StyleOf::MessageText, Does::DataManagement, 0, 0, 1, 1.5f},
};

// The settings menu: a label and a selector per setting; the selector's value is the position
// in its caption list.
enum class Setting : int {
    Skin,
    Scale,
    Voice,
    Sound,
    IntroMode,
    IntroDelay,
    LessonSize,
    Reverse,
    Repeat,
    Animation,
};

struct SettingRow {
    Setting setting;
    int label;
    std::array<int, 7> captions; // the first `count` are used
    int count;
};

inline constexpr std::array kSettingRows{
    SettingRow{Setting::Skin, 9, {10, 11}, 2},
    SettingRow{Setting::Scale, 12, {13, 14, 15, 16, 17, 18}, 6},
    SettingRow{Setting::Voice, 24, {25, 26, 27, 28, 29, 30}, 6},
    SettingRow{Setting::Sound, 31, {25, 26, 27, 28, 29, 30}, 6},
    SettingRow{Setting::IntroMode, 131, {132, 133, 55}, 3},
    SettingRow{Setting::IntroDelay, 32, {25, 34, 35, 36, 37, 38, 39}, 7},
    SettingRow{Setting::LessonSize, 19, {20, 21, 22}, 3},
    SettingRow{Setting::Reverse, 117, {25, 118, 119, 120, 121, 122, 123}, 7},
    SettingRow{Setting::Repeat, 99, {107, 108, 109, 110, 111, 112}, 6},
    SettingRow{Setting::Animation, 87, {25, 88}, 2},
};

// The information page's text, split at "|" into lines; "[B]" starts a bold line.
inline constexpr int kInformationText = 82;
inline constexpr char kInformationBold[] = "[B]";

// The fixed rows of a menu id (an empty span for the settings and information pages, which are
// built from kSettingRows and text 82, and for unknown ids). lesson: a lesson is on screen.
inline std::span<const Row> RowsOf(int id, bool lesson)
{
    switch (id) {
    case kMenuMain:
        return lesson ? std::span<const Row>(kLessonRows) : std::span<const Row>(kMainRows);
    case kMenuProfiles:
        return kProfileRows;
    case kMenuProfileNew:
    case kMenuProfileEdit:
        return kProfileFormRows;
    case kMenuLanguages:
        return kLanguageRows;
    case kMenuAbout:
        return kAboutRows;
    default:
        return {};
    }
}

} // namespace mirvella::menus
