// Every menu id drawn over the section list: the layout check (no text overflows its node, every
// item inside the screen's width) in all five languages, portrait and landscape, both skins, and
// pictures in both skins for docs/screens/, written only when MIRVELLA_SCREENSHOT_DIR names a
// folder:
//   MIRVELLA_SCREENSHOT_DIR=docs/screens build/tests/test_app_menus --gtest_filter='MenuShot*'
#include <gtest/gtest.h>
#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/presentation/Scene.h"
#include "platform/ui/render/Capture.h"
#include "tests/app/menus/MenuFixture.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/ScreenPicture.h"

namespace mirvella::testing {
namespace {

struct MenuScreen {
    int id;
    bool setup; // the first-run setup's languages menu
};
const MenuScreen kScreens[] = {
    {100, false},
    {110, false},
    {111, false},
    {112, false},
    {120, false},
    {120, true},
    {130, false},
    {140, false},
    {160, false},
};

class MenuScreenTest : public MenuTest {
protected:
    // Opens the menu the way a learner reaches it and lets every slide end.
    void Show(const MenuScreen& s, int skin, int language)
    {
        Use(skin, language);
        if (language == 1 || s.id == 160) {
            M().gameLangSrc = 1; // the information page is offered to language 1
            M().gameLangDest = 0;
            M().InterfaceLoad();
        }
        M().platform.prefs.WriteString("uids", "0,1,2");
        M().platform.prefs.WriteString("0_name", "Ana");
        M().platform.prefs.WriteString("0_login", "ana@example.org");
        M().UsersLoad();
        M().contactEmail = "hello@mirvella.example"; // the desktop's settings file names one
        M().GameSectionInit();
        if (s.setup)
            M().state = 30;
        if (s.id != 100 && !s.setup)
            M().MenuOpen(100, true);
        M().MenuOpen(s.id, false);
        Run(2.0f);
    }
};

struct CheckCase {
    MenuScreen screen;
    int language;
    bool landscape;
    int skin;
};
std::vector<CheckCase> AllChecks()
{
    std::vector<CheckCase> out;
    for (const MenuScreen& s : kScreens)
        for (int language = 0; language < 5; ++language)
            for (bool landscape : {false, true})
                for (int skin : {0, 1})
                    out.push_back({s, language, landscape, skin});
    return out;
}

class MenuLayoutTest : public MenuScreenTest, public ::testing::WithParamInterface<CheckCase> { };

TEST_P(MenuLayoutTest, EveryTextFitsAndEveryItemIsInsideItsPanel)
{
    const CheckCase& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Show(c.screen, c.skin, c.language);
    ASSERT_EQ(M().stateMenu, c.screen.id);
    ui::Node& panel = Top();
    // Items stay inside the panel's own area: the main menu's is narrower than the screen.
    const float w = Part(panel, "Area/Bg").WorldRect().Right();
    for (const std::string& p : CheckTextsFit(Part(panel, "Area/Head"), scene))
        ADD_FAILURE() << p;
    ui::Node& content = Part(panel, "Area/ItemsArea/Viewport/Content");
    int items = 0;
    for (const auto& item : content.Children()) {
        if (item->IsDestroyedSelf())
            continue;
        ++items;
        const ui::Rect r = item->WorldRect();
        // An item scrolled below the visible area may reach past the screen's bottom.
        const bool onScreen = r.Bottom() >= 0;
        for (const std::string& p : CheckTextsFit(*item, scene))
            if (onScreen || p.find("reaches past the screen") == std::string::npos)
                ADD_FAILURE() << p;
        EXPECT_GE(r.Left(), -kLayoutSlack) << item->Name();
        EXPECT_LE(r.Right(), w + kLayoutSlack) << item->Name();
    }
    EXPECT_EQ(items, static_cast<int>(M().menuItems.size()));
    EXPECT_GT(items, 0);
}

INSTANTIATE_TEST_SUITE_P(
    MenuLayout, MenuLayoutTest, ::testing::ValuesIn(AllChecks()), [](const auto& info) {
        const CheckCase& c = info.param;
        return "Menu" + std::to_string(c.screen.id) + (c.screen.setup ? "Setup" : "") + "Language"
            + std::to_string(c.language) + (c.landscape ? "Landscape" : "Portrait")
            + (c.skin ? "Dark" : "Light");
    });

struct ShotCase {
    MenuScreen screen;
    int skin;
    bool landscape;
};
std::vector<ShotCase> AllShots()
{
    std::vector<ShotCase> out;
    for (const MenuScreen& s : kScreens)
        for (int skin : {0, 1})
            for (bool landscape : {false, true})
                out.push_back({s, skin, landscape});
    return out;
}
std::string ShotName(const ShotCase& c)
{
    return "menu-" + std::to_string(c.screen.id) + (c.screen.setup ? "-setup" : "")
        + (c.skin ? "-dark" : "-light") + (c.landscape ? "-landscape" : "-portrait");
}

void PrintTo(const ShotCase& c, std::ostream* os)
{
    *os << ShotName(c);
}

class MenuShotTest : public MenuScreenTest, public ::testing::WithParamInterface<ShotCase> { };

TEST_P(MenuShotTest, WritesThePicture)
{
    const char* dir = std::getenv("MIRVELLA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "MIRVELLA_SCREENSHOT_DIR is not set";
    const ShotCase& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Show(c.screen, c.skin, 0);
    const std::filesystem::path file = std::filesystem::path(dir) / (ShotName(c) + ".png");
    ASSERT_TRUE(mirvella::testing::WriteScreenPng(scene, M().Skin().gameBackgroundColor, file));
}

INSTANTIATE_TEST_SUITE_P(
    MenuShot, MenuShotTest, ::testing::ValuesIn(AllShots()), [](const auto& info) {
        std::string name = ShotName(info.param);
        std::erase(name, '-');
        return name;
    });

} // namespace
} // namespace mirvella::testing
