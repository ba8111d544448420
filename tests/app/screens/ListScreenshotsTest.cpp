// Pictures of the section, part, level and mode lists in both skins, portrait and landscape, for
// docs/screens/. Written only when MIRVELLA_SCREENSHOT_DIR names a folder:
//   MIRVELLA_SCREENSHOT_DIR=docs/screens build/tests/test_app_screens --gtest_filter='ListShot*'
#include <gtest/gtest.h>
#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/render/Capture.h"
#include "tests/app/screens/ListFixture.h"
#include "tests/support/ScreenPicture.h"

namespace mirvella {
namespace {

struct ListShot {
    int entry; // 90, 100, 110, 120
    int skin;
    bool landscape;
};

std::string ShotName(const ListShot& c)
{
    const char* screen = c.entry == 90 ? "sections"
        : c.entry == 100               ? "parts"
        : c.entry == 110               ? "levels"
                                       : "modes";
    return std::string(screen) + (c.skin ? "-dark" : "-light")
        + (c.landscape ? "-landscape" : "-portrait");
}

void PrintTo(const ListShot& c, std::ostream* os)
{
    *os << ShotName(c);
}

std::vector<ListShot> AllShots()
{
    std::vector<ListShot> shots;
    for (int entry : {90, 100, 110, 120})
        for (int skin : {0, 1})
            for (bool landscape : {false, true})
                shots.push_back({entry, skin, landscape});
    return shots;
}

// A learner some way into section 0: the first levels done, a star, a locked stretch.
std::vector<levelState> SomeProgress()
{
    std::vector<levelState> s(40, levelState{0, 0, 0, 0});
    const levelState done{1.0f, 0.9f, 100, 102};
    s[0] = done;
    s[1] = {1.0f, 1.0f, 100, 202};
    s[2] = {0.8f, 0.6f, 72, 2};
    s[3] = {0.4f, 0.1f, 25, 1};
    s[4] = {0.1f, 0.0f, 5, 1};
    for (int i = 10; i < 16; ++i)
        s[static_cast<size_t>(i)] = {0.3f, 0.2f, 26, 1};
    return s;
}

class ListShotTest : public testing::ListTest, public ::testing::WithParamInterface<ListShot> { };

TEST_P(ListShotTest, WritesThePicture)
{
    const char* dir = std::getenv("MIRVELLA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "MIRVELLA_SCREENSHOT_DIR is not set";
    const ListShot& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Use(c.skin, 0);
    M().gameHelp = 1; // the first-level hint already seen
    Catalogue(0, 40, 350, SomeProgress());
    M().favLevels[0] = {1, 2, 3};
    M().gamePart = 0;
    M().gameLevel = 2;
    Enter(c.entry);
    Settle();
    const std::filesystem::path file = std::filesystem::path(dir) / (ShotName(c) + ".png");
    ASSERT_TRUE(mirvella::testing::WriteScreenPng(scene, M().Skin().gameBackgroundColor, file));
}

INSTANTIATE_TEST_SUITE_P(ListShot, ListShotTest, ::testing::ValuesIn(AllShots()),
    [](const auto& info) { return mirvella::testing::PictureTestName(ShotName(info.param)); });

} // namespace
} // namespace mirvella
