// The stack of menu panels over the section list: opening and closing with their slides, a panel
// over another, the back key, the mask, removing all, and what a close does after the profile,
// the languages, the skin or the scale changed.
#include <gtest/gtest.h>

#include "app/menus/MenuPanels.h"
#include "app/menus/SettingsHandlers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/app/menus/MenuFixture.h"

namespace mirvella::testing {
namespace {

// Drives the stack of menu panels through the fixture: the tests open panels, advance time with
// Run and read back menuLayers, stateMenu and the nodes of the top panel. A close normally takes
// two phases: MenuClose starts a slide and blocks touches, and the panel leaves the stack only
// when the slide ends. Tests that check right after MenuClose, with no Run between, therefore pin
// the cases where the work is done within the call. The lesson tests at the end cover entries of
// the main menu that raise a question over it.
TEST_F(MenuTest, TheMainMenuSlidesInFromTheLeftWhileTheMaskFadesIn)
{
    M().MenuOpen(100, false);
    ASSERT_EQ(M().menuLayers.size(), 1u);
    ui::Node& panel = Top();
    EXPECT_EQ(panel.Name(), "Menu_100");
    EXPECT_EQ(M().stateMenu, 100);
    EXPECT_TRUE(M().interfaceMenuObj->IsShownSelf());
    const float width = M().screenAreasMenu[1].z;
    EXPECT_NEAR(width, 11 * M().baseUnit, 1e-3f);
    EXPECT_NEAR(AreaX(panel), -width, 1e-3f); // one panel width to the left
    EXPECT_NEAR(MaskAlpha(panel), 0.0f, 1e-3f);
    // The first step lands in the middle of the slide, so the panel must be strictly between
    // -width and 0. The second brings the total to 0.5 s, past the end, where the panel rests at 0
    // and the mask has the skin's own alpha.
    Run(0.2f);
    EXPECT_LT(AreaX(panel), 0.0f);
    EXPECT_GT(AreaX(panel), -width);
    Run(0.3f);
    EXPECT_NEAR(AreaX(panel), 0.0f, 1e-3f);
    EXPECT_NEAR(MaskAlpha(panel), M().Skin().menuColorMask.a, 1e-3f);
    EXPECT_NEAR(Part(panel, "Area/Bg").Size().x, width, 1e-3f);
    EXPECT_EQ(Part(panel, "Area/Head/Title").GetText()->text, M().InterfaceText(6));
}

TEST_F(MenuTest, APanelOverAnotherClosesBackToIt)
{
    M().MenuOpen(100, false);
    M().MenuOpen(130, false);
    ASSERT_EQ(M().menuLayers.size(), 2u);
    EXPECT_EQ(M().stateMenu, 130);
    Run(0.4f);
    M().MenuClose();
    EXPECT_TRUE(Blocked()); // touches wait for the slide
    EXPECT_EQ(M().stateMenu, 130);
    // At 0.2 s into the close both layers still exist; at 0.4 s the upper one is gone. A slide
    // shortened below 0.2 s or stretched beyond 0.4 s breaks this test.
    Run(0.2f);
    EXPECT_EQ(M().menuLayers.size(), 2u);
    Run(0.2f);
    EXPECT_FALSE(Blocked());
    ASSERT_EQ(M().menuLayers.size(), 1u);
    EXPECT_EQ(M().stateMenu, 100);
    EXPECT_EQ(Top().Name(), "Menu_100");
    EXPECT_TRUE(M().interfaceMenuObj->IsShownSelf());
}

TEST_F(MenuTest, TheBackKeyClosesTheTopPanelAndTheLastCloseHidesTheMenuRoot)
{
    M().MenuOpen(100, false);
    Run(0.4f);
    M().BackKeyApply();
    Run(0.4f);
    EXPECT_EQ(M().stateMenu, 0);
    EXPECT_TRUE(M().menuLayers.empty());
    EXPECT_FALSE(M().interfaceMenuObj->IsShownSelf());
    EXPECT_EQ(M().state, 95);
}

// Two closes and a back key arrive during one slide. If each counted, panel 100 would go as well;
// only the first may take effect, which leaves one layer.
TEST_F(MenuTest, ASecondCloseDuringTheSlideRemovesThePanelOnce)
{
    M().MenuOpen(100, true);
    M().MenuOpen(140, true);
    M().MenuClose();
    M().MenuClose();
    M().BackKeyApply();
    Run(0.5f);
    ASSERT_EQ(M().menuLayers.size(), 1u);
    EXPECT_EQ(M().stateMenu, 100);
}

TEST_F(MenuTest, RemovingEveryPanelDuringASlideLiftsTheBlock)
{
    M().MenuOpen(100, true);
    M().MenuOpen(130, true);
    M().MenuClose();
    ASSERT_TRUE(Blocked());
    M().MenuRemove();
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(M().stateMenu, 0);
    EXPECT_TRUE(M().menuLayers.empty());
    Run(0.5f); // the cut slide's end never comes back
    EXPECT_EQ(M().stateMenu, 0);
    EXPECT_FALSE(Blocked());
}

TEST_F(MenuTest, WithAnimationsOffPanelsComeAndGoAtOnce)
{
    // No Run follows in this test: with animations off, the open must place the panel at 0 and the
    // close must empty the stack before either call returns.
    M().gameAnimation = 0;
    M().MenuOpen(100, false);
    EXPECT_NEAR(AreaX(Top()), 0.0f, 1e-3f);
    M().MenuClose();
    EXPECT_EQ(M().stateMenu, 0);
    EXPECT_TRUE(M().menuLayers.empty());
    EXPECT_FALSE(Blocked());
}

TEST_F(MenuTest, TheMaskClosesFromTheSectionListOnButNotDuringSetup)
{
    M().MenuOpen(100, true);
    // "Bg" directly under the panel is the mask that takes touches outside it, while "Area/Bg" is
    // the background of the panel itself.
    Part(Top(), "Bg").GetButton()->Click();
    Run(0.4f);
    EXPECT_EQ(M().stateMenu, 0);

    // In state 30 the same click must do nothing, so the learner can't leave the languages menu by
    // touching beside it. MenuClose called directly still works there and keeps the state at 30.
    M().state = 30;
    M().MenuOpen(120, true);
    Part(Top(), "Bg").GetButton()->Click();
    Run(0.4f);
    EXPECT_EQ(M().stateMenu, 120);
    EXPECT_FALSE(Part(Top(), "Area/Head/Title").IsShownSelf()); // the setup's menu has no head
    M().MenuClose();
    EXPECT_EQ(M().state, 30);
    EXPECT_EQ(M().stateMenu, 0);
    EXPECT_TRUE(M().menuLayers.empty()); // at once, without a slide
}

TEST_F(MenuTest, TheHeadButtonClosesThePanel)
{
    M().MenuOpen(140, true);
    Part(Top(), "Area/Head/ButtonTitleIcon").GetButton()->Click();
    Run(0.4f);
    EXPECT_EQ(M().stateMenu, 0);
}

// Settings are stored under keys that begin with the profile's number, so "1_skin" and "1_src"
// belong to profile 1. Choosing that profile and closing loads them into gameSkin and gameLangSrc.
// All checks come straight after MenuClose, so this close has no slide and drops panel 100 too.
TEST_F(MenuTest, AnotherProfileLoadsItsSettingsAndReturnsToSetupAtOnce)
{
    M().platform.prefs.WriteString("uids", "0,1");
    M().platform.prefs.WriteInt("1_skin", 1);
    M().platform.prefs.WriteInt("1_src", 2);
    M().UsersLoad();
    M().MenuOpen(100, true);
    M().MenuOpen(110, true);
    EXPECT_EQ(M().MenuUsersName(menus::kActRight), 1);
    M().MenuClose();
    EXPECT_EQ(M().state, 30);
    EXPECT_EQ(M().stateMenu, 0);
    EXPECT_TRUE(M().menuLayers.empty());
    EXPECT_EQ(M().gameSkin, 1);
    EXPECT_EQ(M().gameLangSrc, 2);
    EXPECT_EQ(M().platform.prefs.ReadInt("user", 0), 1);
}

TEST_F(MenuTest, ANewSkinRebuildsTheListAndThePanelBelowStaysOpen)
{
    // The list has to be at rest before its pixels are taken, otherwise leftover movement would
    // count as a difference between the skins.
    Run(1.0f);
    const std::vector<ui::Color> before = Pixels();
    ASSERT_FALSE(before.empty());
    M().MenuOpen(100, true);
    M().MenuOpen(130, true);
    EXPECT_EQ(M().MenuSettingsSkin(menus::kActCaption), 1);
    M().MenuClose();
    Run(0.4f);
    EXPECT_EQ(M().stateMenu, 100);
    ASSERT_EQ(M().menuLayers.size(), 1u);
    // Panel 100 was opened under the old skin, so its background shows whether the close of 130
    // also recoloured what lay below it.
    EXPECT_EQ(Part(Top(), "Area/Bg").GetImage()->color, M().screenSkins[1].menuColorBg);
    // The remaining panel must be gone before the second picture, because it would cover part of
    // the list being compared.
    M().MenuClose();
    Run(1.0f);
    ASSERT_EQ(M().stateMenu, 0);
    // The section list itself is drawn in the dark skin now: most of the screen changed.
    EXPECT_GT(Differing(before, Pixels()), static_cast<int>(before.size()) / 2);
}

// State 135 is the lesson. The close ends it at once, with no slide to wait for, and lands in
// state 95, the section list.
TEST_F(MenuTest, SettingsOpenedDuringALessonLeaveItForTheSectionList)
{
    M().state = 135;
    M().MenuOpen(130, true);
    M().MenuClose();
    EXPECT_TRUE(M().menuLayers.empty());
    EXPECT_EQ(M().stateMenu, 0);
    EXPECT_EQ(M().state, 95);
}

TEST_F(MenuTest, ANewScaleLaysTheScreenOutAgainAndTheSnapshotIsRenewed)
{
    M().MenuOpen(130, true);
    const float unit = M().baseUnit;
    EXPECT_EQ(M().MenuSettingsScale(menus::kActRight), 4);
    EXPECT_GT(M().baseUnit, unit); // the geometry follows at once
    M().MenuClose();
    // The first 4 is the snapshot's entry for the scale, the second the new scale. The close
    // renews the entry as it starts, before the slide has run.
    EXPECT_EQ(M().menuSettingsPrimary[4], 4);
    Run(0.4f);
    EXPECT_EQ(M().stateMenu, 0);
    EXPECT_EQ(M().state, 95);
}

TEST_F(MenuTest, ANewNativeLanguageReloadsTheTextsAndTheLearnedOneMovesOff)
{
    M().MenuOpen(120, true);
    // The learned language is set to the one about to become native, so the change to 1 makes the
    // two collide and the learned one has to move, here to 0.
    M().gameLangDest = 1;
    const std::string before = M().InterfaceText(6);
    EXPECT_EQ(M().MenuLanguagesNative(menus::kActCaption), 1);
    EXPECT_EQ(M().gameLangDest, 0);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(M().platform.prefs.ReadInt("0_dest", -1), 0);
    EXPECT_NE(M().InterfaceText(6), before);
    M().MenuClose();
    EXPECT_EQ(M().menuSettingsPrimary[1], 1);
    Run(0.4f);
    EXPECT_EQ(M().stateMenu, 0);
}

TEST_F(MenuTest, FromAMessageTheMessageClosesAndTheMenuOpens)
{
    M().Message("hint", "OK", [this] { M().MessageOff(); });
    // The message's own button is never pressed here: MenuFromMessage must take the message down
    // and open the panel within the same call.
    M().MenuFromMessage(130);
    EXPECT_EQ(M().stateMessage, 0);
    EXPECT_EQ(M().stateMenu, 130);
    EXPECT_EQ(M().menuLayers.size(), 1u);
}

// The panel isn't opened again after the resize; ScreenInit and ScreenUpdate have to lay the
// existing one out anew. The mask must span the new width of 960 and the panel's background the
// new height of 540.
TEST_F(MenuTest, ARotationLaysTheOpenPanelOutForTheNewScreen)
{
    M().MenuOpen(140, true);
    Resize(960, 540);
    M().ScreenInit();
    M().ScreenUpdate(false);
    EXPECT_NEAR(Part(Top(), "Bg").Size().x, 960.0f, 1e-3f);
    EXPECT_NEAR(Part(Top(), "Area/Bg").Size().y, 540.0f, 1e-3f);
}

} // namespace
} // namespace mirvella::testing

namespace mirvella::testing {
namespace {

struct LessonEntry {
    const char* name;
    int level;
    int item; // the entry touched
    int asks; // the interface text the question starts with
};
// The level decides what an entry does: item 1 asks with text 71 in level 7 but with text 171 in
// level 991.
const LessonEntry kLessonEntries[] = {
    {"ReplayAsksFirst", 7, 0, 49},
    {"RestoreAsksFirst", 7, 1, 71},
    {"FavouritesAskFirst", 991, 1, 171},
};
class LessonMenuTest : public MenuTest, public ::testing::WithParamInterface<LessonEntry> { };

TEST_P(LessonMenuTest, AnEntryTouchedAsksBeforeItActs)
{
    const LessonEntry& c = GetParam();
    // State, mode and level are set before MenuOpen, so that the main menu is built with the three
    // entries of this lesson.
    M().state = 135;
    M().gameMode = 0;
    M().gameLevel = c.level;
    M().MenuOpen(100, true);
    ASSERT_EQ(M().menuItems.size(), 3u);
    Part(Top(), ("Area/ItemsArea/Viewport/Content/Item_" + std::to_string(c.item)).c_str())
        .GetButton()
        ->Click();
    ASSERT_EQ(M().stateMessage, 1);
    // rfind with position 0 matches only at the start, so the message may go on after the
    // interface text.
    EXPECT_EQ(M().messageTexts[0].rfind(M().InterfaceText(c.asks), 0), 0u);
    EXPECT_EQ(M().stateMenu, 100); // the menu waits under the question
}

INSTANTIATE_TEST_SUITE_P(Lesson, LessonMenuTest, ::testing::ValuesIn(kLessonEntries),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::testing
