/*
 * Checks how Main reads and writes its settings, builds the list of interface texts and counts the
 * language folders. Settings live in the preferences under the profile number and a name, as in
 * "1_lesson", and a missing key yields a default. The interface list depends on gameLangSrc and
 * gameLangDest, which therefore have to be set before InterfaceLoad.
 */
#include "app/controller/Main.h"

#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

class SettingsTest : public MainTest { };

// Profile 2 has no keys in the new folder, so each value checked is a default.
TEST_F(SettingsTest, AProfileWithoutStoredSettingsGetsTheDefaults)
{
    main->gameUser = 2;
    main->SavesLoadAll();
    const Main& m = *main;
    EXPECT_EQ(m.gameLangSrc, 0);
    EXPECT_EQ(m.gameLangDest, 0);
    EXPECT_EQ(m.gameSkin, 0);
    EXPECT_EQ(m.gameScale, 3);
    // Several settings hold an index and not the value itself; going through the array checks the
    // lesson size of 15 that the index stands for.
    EXPECT_EQ(gameLessonSizeArray[static_cast<size_t>(m.gameLessonSize)], 15);
    EXPECT_EQ(m.gameVoiceVolume, 5);
    EXPECT_EQ(m.gameSoundVolume, 2);
    EXPECT_EQ(m.gameIntroMode, 0);
    EXPECT_EQ(gameIntroDelayArray[static_cast<size_t>(m.gameIntroDelay)], 1.0f);
    EXPECT_EQ(gameReverseTaskArray[static_cast<size_t>(m.gameReverseTask)], 0.2f);
    EXPECT_EQ(gameBgRepeatArray[static_cast<size_t>(m.gameBgRepeat)], 3);
    EXPECT_EQ(m.gameAnimation, 1);
    EXPECT_EQ(m.gameIter, 0);
    EXPECT_EQ(m.gameHelp, 0);
}

TEST_F(SettingsTest, SettingsAreReadFromTheCurrentProfileOnly)
{
    prefs->WriteInt("1_lesson", 2);
    // Profile 0 gets a different value, so a read that ignored gameUser would give 0 instead of 2.
    prefs->WriteInt("0_lesson", 0);
    main->gameUser = 1;
    main->SavesLoadAll();
    EXPECT_EQ(main->gameLessonSize, 2);
}

// The last argument picks the key: true puts the profile in front, giving "4_help", and false uses
// the bare "ver". Loading a missing key returns the default passed in, here -3.
TEST_F(SettingsTest, SavesSaveWritesPersonalAndGlobalKeys)
{
    main->gameUser = 4;
    main->SavesSave("help", 9, true);
    main->SavesSave("ver", 2, false);
    EXPECT_EQ(prefs->ReadInt("4_help", 0), 9);
    EXPECT_EQ(prefs->ReadInt("ver", 0), 2);
    EXPECT_EQ(main->SavesLoad("help", 0, true), 9);
    EXPECT_EQ(main->SavesLoad("missing", -3, true), -3);
}

// Slot 0 holds the name of the destination language in the source language, so the file's texts
// count from 1. Blank lines, including one with just a carriage return, take no number: "second"
// is text 2 although it stands on the fourth line. An index past the end gives an empty text.
TEST_F(SettingsTest, InterfaceTextsSkipBlankLinesAndCarriageReturns)
{
    WriteFile(dir / "resources/Languages/1/interface", "first\r\n\r\n\nsecond\r\nthird\n\n");
    main->LanguagesCount();
    main->gameLangSrc = 1;
    main->gameLangDest = 3;
    main->InterfaceLoad();
    ASSERT_EQ(main->phrasesInterface.size(), 4u);
    EXPECT_EQ(main->phrasesInterface[0], "name-of-3-in-1");
    EXPECT_EQ(main->phrasesInterface[1], "first");
    EXPECT_EQ(main->phrasesInterface[2], "second");
    EXPECT_EQ(main->phrasesInterface[3], "third");
    EXPECT_EQ(main->InterfaceText(4), "");
}

// The name file has one line, which leaves none for source language 3. Slot 0 must then stay as an
// empty text; dropping it would shift each interface text down by one.
TEST_F(SettingsTest, MissingNameLineKeepsTheNumberingOfTheTexts)
{
    WriteFile(dir / "resources/Languages/2/name", "only one line");
    main->gameLangSrc = 3;
    main->gameLangDest = 2;
    main->InterfaceLoad();
    EXPECT_EQ(main->phrasesInterface[0], "");
    EXPECT_EQ(main->InterfaceText(1), "L3 text 1");
}

struct LanguageCountCase {
    const char* name;
    std::vector<int> folders;
    size_t expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// output instead of the raw bytes of the struct.
void PrintTo(const LanguageCountCase& c, std::ostream* os)
{
    *os << c.name;
}

// Counting starts at folder 0 and stops at the first gap: with 0, 1, 2 and 4 the result is 3, and
// without 0 it is none. Twelve folders are capped at ten.
const LanguageCountCase kLanguageCountCases[] = {
    {"NoLanguages", {}, 0},
    {"FirstMissingCountsNone", {1, 2, 3}, 0},
    {"GapAtThreeEndsTheCount", {0, 1, 2, 4}, 3},
    {"FivePresentGiveFive", {0, 1, 2, 3, 4}, 5},
    {"TwelvePresentGiveTen", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10},
};

class LanguageCountTest : public ::testing::TestWithParam<LanguageCountCase> { };

TEST_P(LanguageCountTest, CountsConsecutiveFoldersUpToTen)
{
    auto dir = MakeTempDir();
    for (int n : GetParam().folders)
        WriteFile(dir / "Languages" / std::to_string(n) / "interface", "text\n");
    std::string error;
    auto prefs = store::Preferences::Open(":memory:", error);
    auto credentials = store::Credentials::Open(dir, error);
    ASSERT_TRUE(prefs && credentials);
    device::Resources resources(dir);
    device::PhraseService phrases(dir / "data");
    Random random(1);
    // Declared after the services it is given, so it is destroyed before them.
    Main m(Platform{*prefs, *credentials, resources, phrases, random});
    m.LanguagesCount();
    EXPECT_EQ(m.gameLangLevels.size(), GetParam().expected);
    ASSERT_EQ(m.gameLevelsMax.size(), GetParam().expected);
    for (const auto& row : m.gameLevelsMax)
        EXPECT_EQ(row, (std::vector<int>{350, 210}));
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Settings, LanguageCountTest, ::testing::ValuesIn(kLanguageCountCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::testing
