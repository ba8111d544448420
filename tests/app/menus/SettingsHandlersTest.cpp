// The settings menu's handlers: each setting changed from its selector is stored for the profile
// at once and is still in force when the app starts again on the same store; skin and scale
// change what the section list looks like. Also the profile and language selectors' edges.
#include <gtest/gtest.h>

#include <string>

#include "app/menus/SettingsHandlers.h"
#include "tests/app/menus/MenuFixture.h"

namespace mirvella::testing {
namespace {

// Member pointers let one test body drive a different handler and field for each row, with no
// branch per setting.
struct SettingCase {
    const char* name;
    int (Main::*handler)(int);
    int Main::*field;
    // Kept without the profile prefix; the test puts "0_" or "1_" in front.
    const char* key;
    int act;
    int expected; // from the defaults
};
// Each result depends on the setting's default, so changing a default breaks its row. Scale, for
// example, starts at 3: left gives 2 here, and right gives 4 in the look test below.
const SettingCase kSettingCases[] = {
    {"Skin", &Main::MenuSettingsSkin, &Main::gameSkin, "skin", menus::kActRight, 1},
    {"Scale", &Main::MenuSettingsScale, &Main::gameScale, "scale", menus::kActLeft, 2},
    {"Voice", &Main::MenuSettingsVoice, &Main::gameVoiceVolume, "voice", menus::kActCaption, 0},
    {"Sound", &Main::MenuSettingsSound, &Main::gameSoundVolume, "sound", menus::kActRight, 3},
    {"IntroMode", &Main::MenuSettingsFMode, &Main::gameIntroMode, "fmode", menus::kActCaption, 1},
    {"IntroDelay", &Main::MenuSettingsDelay, &Main::gameIntroDelay, "delay", menus::kActLeft, 1},
    {"LessonSize", &Main::MenuSettingsLesson, &Main::gameLessonSize, "lesson", menus::kActRight, 2},
    {"Reverse", &Main::MenuSettingsReverse, &Main::gameReverseTask, "reverse", menus::kActRight, 3},
    {"Repeat", &Main::MenuSettingsRepeat, &Main::gameBgRepeat, "repeat", menus::kActCaption, 3},
    {"Animation", &Main::MenuSettingsAnimation, &Main::gameAnimation, "anim", menus::kActCaption,
        0},
};

// MenuTest is already a gtest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class SettingsRestartTest : public MenuTest, public ::testing::WithParamInterface<SettingCase> { };

TEST_P(SettingsRestartTest, AChangeIsStoredForTheProfileAndHoldsAfterARestart)
{
    const SettingCase& c = GetParam();
    M().MenuOpen(100, true);
    M().MenuOpen(130, true);
    EXPECT_EQ((M().*c.handler)(menus::kActRead), M().*c.field); // reading changes nothing
    EXPECT_EQ((M().*c.handler)(c.act), c.expected);
    EXPECT_EQ(M().*c.field, c.expected);
    // The fallback -1 tells a missing key from a stored 0, which Voice and Animation expect.
    EXPECT_EQ(M().platform.prefs.ReadInt(std::string("0_") + c.key, -1), c.expected);
    EXPECT_FALSE(M().platform.prefs.Exists(std::string("1_") + c.key));
    M().MenuClose();
    Run(0.5f);

    std::string error;
    const auto next = Restart(error);
    ASSERT_NE(next, nullptr) << error;
    EXPECT_EQ(next->main.get()->*c.field, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsRestartTest, ::testing::ValuesIn(kSettingCases),
    [](const auto& info) { return std::string(info.param.name); });

// The section list of a freshly started app on the device's store, rendered.
class SettingsLookTest : public MenuTest {
protected:
    // The section list of a fresh start on this device's store, rendered.
    std::vector<ui::Color> RestartAndRender(int* outScale = nullptr, int* outSkin = nullptr)
    {
        std::string error;
        const auto next = Restart(error);
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded here and the empty vector below ends the helper.
        EXPECT_NE(next, nullptr) << error;
        if (!next)
            return {};
        Main& m = *next->main;
        m.GameSectionInit();
        // Twenty frames of 0.1 give the list two seconds of frame time before its pixels are read.
        for (int i = 0; i < 20; ++i)
            next->Frame(0.1f);
        if (outScale)
            *outScale = m.gameScale;
        if (outSkin)
            *outSkin = m.gameSkin;
        return PixelsOf(next->scene, m);
    }
};

TEST_F(SettingsLookTest, ANewSkinOrScaleShowsOnTheSectionListAfterARestart)
{
    M().SavesSave("dest", 2, true);
    const std::vector<ui::Color> before = RestartAndRender();
    ASSERT_FALSE(before.empty());
    // Without this zero, the counts further down could come from differences between two starts
    // rather than from the setting.
    EXPECT_EQ(Differing(before, RestartAndRender()), 0); // the same settings draw the same

    M().MenuOpen(130, true);
    M().MenuSettingsScale(menus::kActRight);
    M().MenuClose();
    int scale = 0;
    const std::vector<ui::Color> scaled = RestartAndRender(&scale);
    EXPECT_EQ(scale, 4);
    EXPECT_GT(Differing(before, scaled), 10);                                  // the items grew
    EXPECT_LT(Differing(before, scaled), static_cast<int>(before.size()) / 2); // same colours

    M().MenuOpen(130, true);
    M().MenuSettingsSkin(menus::kActRight);
    M().MenuClose();
    int skin = 0;
    // Scale 4 is still stored, so this render is compared with the scaled one and not the first:
    // only the skin differs between them.
    const std::vector<ui::Color> dark = RestartAndRender(nullptr, &skin);
    EXPECT_EQ(skin, 1);
    EXPECT_GT(Differing(scaled, dark), static_cast<int>(before.size()) / 2);
}

TEST_F(MenuTest, TheProfileSelectorWithASingleProfileKeepsIt)
{
    M().MenuOpen(110, true);
    // With one profile there is nowhere to step, so all three actions give id 0 and no choice is
    // written.
    for (int act : {menus::kActCaption, menus::kActLeft, menus::kActRight})
        EXPECT_EQ(M().MenuUsersName(act), 0);
    EXPECT_FALSE(M().platform.prefs.Exists("user"));
}

TEST_F(MenuTest, TheProfileSelectorWrapsOverTheProfilesAndStoresTheChoice)
{
    // The gap between 0 and 3 shows that the handler returns profile ids, not positions in the
    // list.
    M().platform.prefs.WriteString("uids", "0,3,4");
    M().MenuOpen(110, true);
    // Left and right stop at the ends, while caption steps on and wraps from last to first. From
    // 0: left 0, caption 3, right 4, right 4, caption 0, left 0, right 3.
    EXPECT_EQ(M().MenuUsersName(menus::kActLeft), 0);
    EXPECT_EQ(M().MenuUsersName(menus::kActCaption), 3);
    EXPECT_EQ(M().MenuUsersName(menus::kActRight), 4);
    EXPECT_EQ(M().MenuUsersName(menus::kActRight), 4);
    EXPECT_EQ(M().MenuUsersName(menus::kActCaption), 0);
    EXPECT_EQ(M().MenuUsersName(menus::kActLeft), 0);
    EXPECT_EQ(M().MenuUsersName(menus::kActRight), 3);
    EXPECT_EQ(M().platform.prefs.ReadInt("user", -1), 3);
}

TEST_F(MenuTest, TheLearnSelectorListsEveryLanguageButTheNativeOne)
{
    M().gameLangSrc = 1;
    M().gameLangDest = 0;
    M().MenuOpen(120, true);
    const menuItem* learn = nullptr;
    // The selector is found by its shape: type 2 with one entry fewer than there are languages.
    // Without a break the last match wins, and the pointer holds only while menuItems is not
    // changed.
    for (const menuItem& item : M().menuItems)
        if (item.type == 2 && item.items.size() + 1 == M().gameLangLevels.size())
            learn = &item;
    ASSERT_NE(learn, nullptr);
    for (int value : learn->items)
        EXPECT_NE(value, 1);
    // From language 0 a step right would reach 1, the native one, so it lands on 2.
    EXPECT_EQ(M().MenuLanguagesLearn(menus::kActRight), 2);
    EXPECT_EQ(M().platform.prefs.ReadInt("0_dest", -1), 2);
}

} // namespace
} // namespace mirvella::testing
