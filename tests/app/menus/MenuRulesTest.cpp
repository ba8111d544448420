// The pure rules of the menus: the selectors' steps, the id in a panel's name, the head titles,
// what a close does after changed settings, the rows each menu shows and the form checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menus/MenuCatalogue.h"
#include "app/menus/MenuPanels.h"
#include "app/menus/ProfileForms.h"
#include "app/menus/SettingsHandlers.h"

namespace mirvella::menus {
namespace {

// `value` is the current index, `act` the part of the selector that was pressed, and `n` how many
// values there are.
struct StepCase {
    const char* name;
    int value, act, n, expected;
};
// The caption goes round while the arrows stop at the ends: at 5 of 6 the caption gives 0 and the
// right arrow stays at 5. Stored values outside the range are brought back by a step: 9 with the
// left arrow would be 8 and ends at 5, and -3 with the caption would be -2 and ends at 0. With no
// values at all the index is returned as it came.
const StepCase kStepCases[] = {
    {"NoValuesKeepsTheValue", 2, kActCaption, 0, 2},
    {"CaptionAtTheLastWrapsToTheFirst", 5, kActCaption, 6, 0},
    {"CaptionStepsOn", 2, kActCaption, 6, 3},
    {"RightArrowAtTheLastStays", 5, kActRight, 6, 5},
    {"RightArrowStepsOn", 4, kActRight, 6, 5},
    {"LeftArrowAtTheFirstStays", 0, kActLeft, 6, 0},
    {"LeftArrowStepsBack", 1, kActLeft, 6, 0},
    {"ReadKeepsTheValue", 4, kActRead, 6, 4},
    {"AnUnknownActKeepsTheValue", 4, 9, 6, 4},
    {"AStoredValuePastTheEndComesBackWithTheLeftArrow", 9, kActLeft, 6, 5},
    {"AStoredNegativeValueWrapsToTheFirstOnACaption", -3, kActCaption, 6, 0},
    {"TwoValuesToggle", 1, kActCaption, 2, 0},
};
class StepValueTest : public ::testing::TestWithParam<StepCase> { };
TEST_P(StepValueTest, MatchesTable)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(StepValue(c.value, c.act, c.n), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Steps, StepValueTest, ::testing::ValuesIn(kStepCases),
    [](const auto& info) { return std::string(info.param.name); });

// `s` is the index of the native language and `d` that of the learned one, which a step may change
// but never make equal to `s` while there is a choice.
struct LearnCase {
    const char* name;
    int s, d, act, n, expected;
};
// A step that would land on the native language goes one further in the same direction. From 1
// with native 2 of 3, the right arrow would pass the end and so stays at 1; the left arrow from 1
// with native 0 stays as well. The caption wraps instead: from 3 with native 4 of 5 it skips 4 and
// gives 0, and from 4 with native 0 it skips 0 and gives 1.
const LearnCase kLearnCases[] = {
    {"OneLanguageKeepsTheValue", 0, 0, kActCaption, 1, 0},
    {"RightArrowOntoTheLastNativeFallsBackBelowIt", 2, 1, kActRight, 3, 1},
    {"LeftArrowOntoNativeZeroStays", 0, 1, kActLeft, 3, 1},
    {"LeftArrowOntoTheNativeSkipsBelowIt", 1, 2, kActLeft, 3, 0},
    {"RightArrowOverTheNativeSkipsIt", 1, 0, kActRight, 3, 2},
    {"CaptionSkipsTheNative", 1, 0, kActCaption, 3, 2},
    {"CaptionWrapsPastTheEnd", 0, 4, kActCaption, 5, 1},
    {"CaptionOntoTheLastNativeWrapsToTheFirst", 4, 3, kActCaption, 5, 0},
    {"ReadKeepsTheValue", 0, 3, kActRead, 5, 3},
};
class StepLearnTest : public ::testing::TestWithParam<LearnCase> { };
TEST_P(StepLearnTest, NeverLandsOnTheNativeLanguage)
{
    const LearnCase& c = GetParam();
    const int d = StepLearn(c.s, c.d, c.act, c.n);
    EXPECT_EQ(d, c.expected);
    // With a single language the learned one cannot differ from the native one, so the rule holds
    // from two languages on.
    if (c.n > 1) {
        EXPECT_NE(d, c.s);
    }
}
INSTANTIATE_TEST_SUITE_P(Learn, StepLearnTest, ::testing::ValuesIn(kLearnCases),
    [](const auto& info) { return std::string(info.param.name); });

// The result is optional because 0 is a valid id: "Menu_0" must stay distinct from a name without
// a number. Trailing text refuses the whole name, where a lenient parse would read 12 from
// "Menu_12x".
TEST(MenuPanelsTest, PanelIdReadsOnlyAWholeNumberAfterThePrefix)
{
    EXPECT_EQ(PanelId("Menu_130"), 130);
    EXPECT_EQ(PanelId("Menu_0"), 0);
    EXPECT_EQ(PanelId("Menu_"), std::nullopt);
    EXPECT_EQ(PanelId("Menu_12x"), std::nullopt);
    EXPECT_EQ(PanelId("Object_for_remove"), std::nullopt);
    EXPECT_EQ(PanelId("Menu"), std::nullopt);
}

// The main menu's title depends on the state: 130 to 139 give 40, while 95 and 140 give 6. For the
// languages the border lies between 89, without a title, and 90. An unknown menu id such as 7 has
// no title either.
TEST(MenuPanelsTest, TitlesFollowTheMenuAndTheState)
{
    EXPECT_EQ(MenuTitle(kMenuMain, 95), 6);
    EXPECT_EQ(MenuTitle(kMenuMain, 130), 40);
    EXPECT_EQ(MenuTitle(kMenuMain, 139), 40);
    EXPECT_EQ(MenuTitle(kMenuMain, 140), 6);
    EXPECT_EQ(MenuTitle(kMenuProfiles, 95), 43);
    EXPECT_EQ(MenuTitle(kMenuProfileNew, 95), 93);
    EXPECT_EQ(MenuTitle(kMenuProfileEdit, 66), 93);
    EXPECT_EQ(MenuTitle(kMenuLanguages, 90), 44);
    EXPECT_EQ(MenuTitle(kMenuLanguages, 89), std::nullopt); // the setup's languages: no head
    EXPECT_EQ(MenuTitle(kMenuSettings, 95), 8);
    EXPECT_EQ(MenuTitle(kMenuAbout, 95), 45);
    EXPECT_EQ(MenuTitle(kMenuInformation, 95), 81);
    EXPECT_EQ(MenuTitle(7, 95), std::nullopt);
}

// `top` is the menu being closed, `state` the screen under it and `now` the settings at the close,
// compared with kWas, the settings before.
struct CloseCase {
    const char* name;
    int top, state;
    Snapshot now;
    CloseKind expected;
};
// As the cases below show, the fields stand in this order: profile, native language, learned
// language, skin, scale.
const Snapshot kWas{1, 0, 2, 0, 3};
// Several effects can apply at once, and the rows fix which one wins. During setup, up to state
// 89, the languages and settings menus return to it whatever changed. A changed language wins over
// a changed skin, and a skin over a scale: {1, 0, 2, 1, 5} changes both of the last two and gives
// SkinChanged. Settings opened at state 105 or 135 leave to the sections even when nothing
// changed. The main menu, the edit form and the about page ignore every difference.
const CloseCase kCloseCases[] = {
    {"SetupReturnsToSetupWhateverChanged", kMenuLanguages, 30, {1, 1, 2, 0, 3},
        CloseKind::BackToSetup},
    {"SetupAtTheBoundStillReturnsToSetup", kMenuSettings, 89, kWas, CloseKind::BackToSetup},
    {"AnotherProfileReloads", kMenuProfiles, 95, {2, 0, 2, 1, 3}, CloseKind::ProfileChanged},
    {"ANewProfileReloads", kMenuProfileNew, 95, {-1, 0, 2, 0, 3}, CloseKind::ProfileChanged},
    {"ANativeLanguageRebuilds", kMenuLanguages, 95, {1, 3, 2, 0, 3}, CloseKind::LanguagesChanged},
    {"ALearnedLanguageRebuilds", kMenuLanguages, 95, {1, 0, 4, 1, 3}, CloseKind::LanguagesChanged},
    {"SettingsFromALessonLeaveToTheSections", kMenuSettings, 135, kWas, CloseKind::LeaveToSections},
    {"SettingsFromThePartListLeaveToTheSections", kMenuSettings, 105, {1, 0, 2, 1, 3},
        CloseKind::LeaveToSections},
    {"ASkinOnTheSectionListRebuilds", kMenuSettings, 95, {1, 0, 2, 1, 5}, CloseKind::SkinChanged},
    {"AScaleOnTheSectionListLaysOut", kMenuSettings, 95, {1, 0, 2, 0, 5}, CloseKind::ScaleChanged},
    {"NothingChangedOnTheSectionList", kMenuSettings, 95, kWas, CloseKind::Unchanged},
    {"TheMainMenuIsPlainEvenDuringSetup", kMenuMain, 30, {2, 1, 1, 1, 1}, CloseKind::Plain},
    {"TheEditFormIsPlain", kMenuProfileEdit, 95, {2, 0, 2, 0, 3}, CloseKind::Plain},
    {"TheAboutPageIsPlain", kMenuAbout, 95, kWas, CloseKind::Plain},
};
class CloseEffectTest : public ::testing::TestWithParam<CloseCase> { };
TEST_P(CloseEffectTest, MatchesTable)
{
    const CloseCase& c = GetParam();
    EXPECT_EQ(CloseEffect(c.top, c.state, kWas, c.now), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Close, CloseEffectTest, ::testing::ValuesIn(kCloseCases),
    [](const auto& info) { return std::string(info.param.name); });

// All five values differ from kWas here, but with nothing to compare against, the close counts as
// unchanged.
TEST(MenuPanelsTest, WithoutASnapshotNothingCountsAsChanged)
{
    EXPECT_EQ(CloseEffect(kMenuSettings, 95, std::nullopt, {3, 3, 3, 3, 3}), CloseKind::Unchanged);
}

// All eight kinds are listed, so a new kind needs a line here that says whether its close clears
// the whole stack of panels.
TEST(MenuPanelsTest, OnlyTheLeavingEffectsRemoveEveryPanel)
{
    EXPECT_TRUE(CloseRemovesAll(CloseKind::BackToSetup));
    EXPECT_TRUE(CloseRemovesAll(CloseKind::ProfileChanged));
    EXPECT_TRUE(CloseRemovesAll(CloseKind::LeaveToSections));
    EXPECT_FALSE(CloseRemovesAll(CloseKind::LanguagesChanged));
    EXPECT_FALSE(CloseRemovesAll(CloseKind::SkinChanged));
    EXPECT_FALSE(CloseRemovesAll(CloseKind::ScaleChanged));
    EXPECT_FALSE(CloseRemovesAll(CloseKind::Unchanged));
    EXPECT_FALSE(CloseRemovesAll(CloseKind::Plain));
}

// The captions a menu shows in order, and which of them are inactive (negative).
std::vector<int> Captions(int id, const MenuContext& context)
{
    std::vector<int> out;
    // The sign cannot mark a row whose caption is 0: inactive or not, it comes out as 0. The
    // tables below therefore say nothing about the activity of such rows.
    for (const Entry& e : EntriesOf(id, context))
        out.push_back(e.active ? e.row.caption : -e.row.caption);
    return out;
}

// The context's fields are, in order, the state, a language index, the lesson mode, the level and
// the number of profiles.
struct EntriesCase {
    const char* name;
    int id;
    MenuContext context;
    std::vector<int> captions;
};
// States 130 to 139 show the lesson's short menu, and at 140 the list's menu is back. In mode 0
// the middle row is 70 on a level and 170 on the favourites (991); mode 4 has no middle row and
// mode 5 keeps just the last. The profile count switches rows off without removing them: deleting
// (91) needs at least two profiles and adding (92) fewer than five. Language 1 gets the extra row
// 81, and the setup's languages end with row 7.
const EntriesCase kEntriesCases[] = {
    {"UnknownIdIsEmpty", 7, {95, 0, 0, 0, 1}, {}},
    {"SettingsAreBuiltFromTheirOwnTable", kMenuSettings, {95, 0, 0, 0, 1}, {}},
    {"MainMenu", kMenuMain, {95, 0, 0, 0, 1}, {43, 44, 8, 158, 128, 45, 47}},
    {"MainMenuOffersTheInformationPageToLanguageOne", kMenuMain, {95, 1, 0, 0, 1},
        {43, 44, 8, 158, 128, 81, 45, 47}},
    {"MainMenuAtTheEndOfALessonStateIsTheListOne", kMenuMain, {140, 0, 0, 0, 1},
        {43, 44, 8, 158, 128, 45, 47}},
    {"LessonMode0OnALevel", kMenuMain, {135, 0, 0, 7, 1}, {41, 70, 42}},
    {"LessonMode0OnTheFavourites", kMenuMain, {130, 0, 0, 991, 1}, {41, 170, 42}},
    {"LessonMode4", kMenuMain, {139, 0, 4, 7, 1}, {41, 42}},
    {"LessonMode5OnlyLeaves", kMenuMain, {135, 0, 5, 7, 1}, {42}},
    {"OneProfileCannotBeDeleted", kMenuProfiles, {95, 0, 0, 0, 1}, {0, 90, -91, 92}},
    {"FourProfilesMayAddOne", kMenuProfiles, {95, 0, 0, 0, 4}, {0, 90, 91, 92}},
    {"FiveProfilesAddNone", kMenuProfiles, {95, 0, 0, 0, 5}, {0, 90, 91, -92}},
    {"NewProfileForm", kMenuProfileNew, {95, 0, 0, 0, 1}, {95, 156, 155, 94}},
    {"EditProfileForm", kMenuProfileEdit, {66, 0, 0, 0, 1}, {95, 156, 155, 94}},
    {"LanguagesFromTheMenu", kMenuLanguages, {95, 0, 0, 0, 1}, {63, 0, 0, 64, 0}},
    {"LanguagesInTheSetupConfirm", kMenuLanguages, {30, 0, 0, 0, 1}, {63, 0, 0, 64, 0, 7}},
    {"About", kMenuAbout, {95, 0, 0, 0, 1}, {0, 0, 0, 184, 157}},
};
class MenuEntriesTest : public ::testing::TestWithParam<EntriesCase> { };
TEST_P(MenuEntriesTest, ShowsTheRowsInOrder)
{
    const EntriesCase& c = GetParam();
    EXPECT_EQ(Captions(c.id, c.context), c.captions);
}
INSTANTIATE_TEST_SUITE_P(Entries, MenuEntriesTest, ::testing::ValuesIn(kEntriesCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuEntriesRowsTest, TheSetupLanguagesSitInTheMiddleAndConfirmAcrossTheBottom)
{
    const std::vector<Entry> setup = EntriesOf(kMenuLanguages, {30, 0, 0, 0, 1});
    // Stops the test before back(), which is undefined on an empty vector.
    ASSERT_EQ(setup.size(), 6u);
    // The last row is left out because it is the confirm row, checked on its own below. Writing `i
    // + 1 < size` also avoids the wrap-around of an unsigned `size - 1`.
    for (size_t i = 0; i + 1 < setup.size(); ++i)
        EXPECT_EQ(setup[i].row.pos, 1) << i;
    EXPECT_EQ(setup.back().row.pos, 2);
    EXPECT_EQ(setup.back().row.width, 1);
    EXPECT_EQ(setup.back().row.does, Does::CloseMenu);
    // Opened from the menu instead of the setup, the same language rows sit at position 0 and no
    // confirm row follows.
    for (const Entry& e : EntriesOf(kMenuLanguages, {95, 0, 0, 0, 1}))
        EXPECT_EQ(e.row.pos, 0);
}

// The limits of 15, 50 and 15 characters are the ones CheckProfileForm enforces: its table accepts
// a name of 15 and refuses 16, and accepts a login of 50 and refuses 51. A change on one side
// alone would let the user type what the check then refuses, or stop the typing too early.
TEST(MenuEntriesRowsTest, TheFormsKeepTheirFieldsFirstWithTheirLimitsAndKinds)
{
    const auto& rows = kProfileFormRows;
    EXPECT_EQ(rows[0].source, Source::ProfileName);
    EXPECT_EQ(rows[0].maxChars, 15);
    EXPECT_EQ(rows[0].editKind, 101);
    EXPECT_EQ(rows[1].source, Source::ProfileLogin);
    EXPECT_EQ(rows[1].maxChars, 50);
    EXPECT_EQ(rows[1].editKind, 103);
    EXPECT_FLOAT_EQ(rows[1].gap, 3.7f);
    EXPECT_EQ(rows[2].source, Source::ProfilePass);
    EXPECT_EQ(rows[2].maxChars, 15);
    EXPECT_EQ(rows[2].editKind, 102);
    EXPECT_EQ(rows[3].does, Does::UserSave);
    EXPECT_FLOAT_EQ(rows[3].gap, 5.0f);
}

// Language 1 is used because its main menu has the most rows, eight in the table above. Five of
// them open a submenu; the others act in another way and are passed over. The targets are compared
// in row order, which is why 160 stands before 140.
TEST(MenuEntriesRowsTest, MainMenuEntriesOpenTheirSubmenus)
{
    const std::vector<Entry> main = EntriesOf(kMenuMain, {95, 1, 0, 0, 1});
    std::vector<int> targets;
    for (const Entry& e : main)
        if (e.row.does == Does::OpenMenu)
            targets.push_back(e.row.target);
    EXPECT_EQ(targets, (std::vector<int>{110, 120, 130, 160, 140}));
}

TEST(MenuEntriesRowsTest, SettingRowsHaveTheirLabelsAndValueCounts)
{
    std::vector<int> labels;
    std::vector<int> counts;
    for (const SettingRow& row : kSettingRows) {
        labels.push_back(row.label);
        counts.push_back(row.count);
        // `captions` has seven slots in every row, but only the first `count` are values. Each of
        // those needs a caption other than 0; the slots behind them are not looked at, for example
        // five in a row with two values.
        for (int k = 0; k < row.count; ++k)
            EXPECT_NE(row.captions[static_cast<size_t>(k)], 0) << row.label << " " << k;
    }
    EXPECT_EQ(labels, (std::vector<int>{9, 12, 24, 31, 131, 32, 19, 117, 99, 87}));
    EXPECT_EQ(counts, (std::vector<int>{2, 6, 6, 6, 3, 7, 3, 7, 6, 2}));
    // The row labelled 32 is the one that fills all seven slots.
    EXPECT_EQ(kSettingRows[5].captions, (std::array<int, 7>{25, 34, 35, 36, 37, 38, 39}));
}

// The text is split at the bars first and the mark is looked for afterwards, in each line by
// itself. "[B|ab" therefore becomes the plain lines "[B" and "ab". A complete "[B]" at the start
// is removed from the text and makes the line bold.
TEST(MenuCatalogueTest, InformationLinesSplitAtBarsAndMarkBoldOnes)
{
    const std::vector<InfoLine> lines = InformationLines("[B]Title|plain|[B]|[B|ab");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "Title");
    EXPECT_TRUE(lines[0].bold);
    EXPECT_EQ(lines[1].text, "plain");
    EXPECT_FALSE(lines[1].bold);
    EXPECT_EQ(lines[2].text, ""); // exactly "[B]": an empty bold line
    EXPECT_TRUE(lines[2].bold);
    EXPECT_EQ(lines[3].text, "[B");
    EXPECT_FALSE(lines[3].bold);
    EXPECT_EQ(lines[4].text, "ab");
}

// The three inputs, the field and reason of a refusal, and the values to store when nothing is
// refused. `name` is the case's own name, so the expected profile name is `name_`.
struct FormCase {
    const char* name;
    std::string nameIn, loginIn, passIn;
    FormField refused;
    FormRefusal reason;
    std::string name_, login, pass;
};
// Sixteen letters of two bytes each, 32 bytes in all: one letter over the limit for names and
// passwords.
const std::string kCyrillic16 = "\xD0\x90\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x96\xD0\x97"
                                "\xD0\x98\xD0\x99\xD0\x9A\xD0\x9B\xD0\x9C\xD0\x9D\xD0\x9E\xD0\x9F";
// The first 30 bytes are exactly 15 letters. It has to follow kCyrillic16, because globals of one
// file are initialised from top to bottom.
const std::string kCyrillic15 = kCyrillic16.substr(0, 30);
// Limits count characters, not bytes, and for name and login they count after trimming: the
// accepted login has 44 + 6 = 50 characters between two blanks, while 45 + 6 = 51 is refused.
// Fields are checked in the order name, login, password, and the first refusal is reported. A
// password is never trimmed, so " pw " keeps its blanks. The literal after "\x01" is split because
// the A would be read as another hex digit, and the name with a NUL needs its explicit length, or
// the string would end at "A".
const FormCase kFormCases[] = {
    {"MalformedUtf8NameIsRefused", "A\xC3", "", "", FormField::Name, FormRefusal::NameChars, "", "",
        ""},
    {"AnUnderscoreInTheNameIsRefused", "a_b", "", "", FormField::Name, FormRefusal::NameChars, "",
        "", ""},
    {"ANameOfSixteenIsRefusedNotCut", "abcdefghijklmnop", "", "", FormField::Name,
        FormRefusal::NameLength, "", "", ""},
    {"ACyrillicNameOfSixteenIsRefused", kCyrillic16, "", "", FormField::Name,
        FormRefusal::NameLength, "", "", ""},
    {"TheNameIsCheckedBeforeTheLogin", "a_b", "ana", "", FormField::Name, FormRefusal::NameChars,
        "", "", ""},
    {"ALoginWithoutAtIsRefused", "Ana", "ana.example.org", "pw", FormField::Login,
        FormRefusal::LoginAddress, "", "", ""},
    {"ALoginWithTwoAtsIsRefused", "Ana", "a@b@c", "pw", FormField::Login, FormRefusal::LoginAddress,
        "", "", ""},
    {"ALoginEndingInAtIsRefused", "Ana", "ana@", "pw", FormField::Login, FormRefusal::LoginAddress,
        "", "", ""},
    {"ALoginStartingWithAtIsRefused", "Ana", "@x.org", "pw", FormField::Login,
        FormRefusal::LoginAddress, "", "", ""},
    {"ALoginWithABlankInsideIsRefused", "Ana", "an a@x.org", "pw", FormField::Login,
        FormRefusal::LoginAddress, "", "", ""},
    {"AMalformedUtf8LoginIsRefused", "Ana", "a\xC3@x.org", "pw", FormField::Login,
        FormRefusal::LoginAddress, "", "", ""},
    {"ALoginOfFiftyOneIsRefused", "Ana", std::string(45, 'a') + "@x.org", "", FormField::Login,
        FormRefusal::LoginLength, "", "", ""},
    {"TheLoginIsCheckedBeforeThePassword", "Ana", "ana", "p\tw", FormField::Login,
        FormRefusal::LoginAddress, "", "", ""},
    {"APasswordOfSixteenIsRefused", "Ana", "", std::string(16, 'p'), FormField::Password,
        FormRefusal::PasswordLength, "", "", ""},
    {"APasswordOfSixteenCyrillicLettersIsRefused", "Ana", "", kCyrillic16, FormField::Password,
        FormRefusal::PasswordLength, "", "", ""},
    {"APasswordWithATabIsRefused", "Ana", "", "pa\tss", FormField::Password,
        FormRefusal::PasswordChars, "", "", ""},
    {"AMalformedUtf8PasswordIsRefused", "Ana", "", "pa\xC3", FormField::Password,
        FormRefusal::PasswordChars, "", "", ""},
    {"EverythingEmptyIsAccepted", "", "", "", FormField::None, FormRefusal::None, "", "", ""},
    {"BlanksAndControlsAroundTheNameGo",
        "  \x01"
        "Ana \n",
        "", "", FormField::None, FormRefusal::None, "Ana", "", ""},
    {"ANameOfFifteenIsKept", "abcdefghijklmno", "", "", FormField::None, FormRefusal::None,
        "abcdefghijklmno", "", ""},
    {"BlanksAroundANameOfFifteenDoNotCount", "  abcdefghijklmno  ", "", "", FormField::None,
        FormRefusal::None, "abcdefghijklmno", "", ""},
    {"ANulInsideTheNameIsDropped", std::string("A\0na", 4), "", "", FormField::None,
        FormRefusal::None, "Ana", "", ""},
    {"ACyrillicNameOfFifteenIsKept", kCyrillic15, "", "", FormField::None, FormRefusal::None,
        kCyrillic15, "", ""},
    {"ALoginOfFiftyIsAcceptedAndTrimmed", "Ana", " " + std::string(44, 'a') + "@x.org ", "pw",
        FormField::None, FormRefusal::None, "Ana", std::string(44, 'a') + "@x.org", "pw"},
    {"APasswordOfFifteenIsKept", "Ana", "", std::string(15, 'p'), FormField::None,
        FormRefusal::None, "Ana", "", std::string(15, 'p')},
    {"APasswordKeepsItsBlanks", "Ana", "ana@x.org", " pw ", FormField::None, FormRefusal::None,
        "Ana", "ana@x.org", " pw "},
};
class FormCheckTest : public ::testing::TestWithParam<FormCase> { };
TEST_P(FormCheckTest, MatchesTable)
{
    const FormCase& c = GetParam();
    const FormCheck check = CheckProfileForm(c.nameIn, c.loginIn, c.passIn);
    EXPECT_EQ(check.refused, c.refused);
    EXPECT_EQ(check.reason, c.reason);
    // The last three strings of a row are compared only when the form is accepted.
    if (c.refused == FormField::None) {
        EXPECT_EQ(check.name, c.name_);
        EXPECT_EQ(check.login, c.login);
        EXPECT_EQ(check.password, c.pass);
    } else {
        // The joined text is empty only if all three are, so a refused form hands back no field,
        // not even one that passed its own check.
        EXPECT_EQ(check.name + check.login + check.password, "") << "nothing to store";
    }
}
INSTANTIATE_TEST_SUITE_P(Forms, FormCheckTest, ::testing::ValuesIn(kFormCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::menus
