// Every text of the result screen fits its node and the screen: each body with its longest texts
// (the widest numbers, the longer of each pair of titles), every language, both skins, portrait
// and landscape, at the default and the largest scale. And pictures of it for docs/screens/,
// written only when MIRVELLA_SCREENSHOT_DIR names a folder:
//   MIRVELLA_SCREENSHOT_DIR=docs/screens build/tests/test_app_learning --gtest_filter='ResultShot*'
#include <gtest/gtest.h>
#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/controller/Constants.h"
#include "platform/ui/render/Capture.h"
#include "tests/app/learning/ResultViewFixture.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/ScreenPicture.h"

namespace mirvella::testing {
namespace {

struct BodyCase {
    const char* name;
    LessonEnd end;
};

// The level with the longest name of its part (the 20th of the last part), full totals, counts
// of two digits and both forms of every check's texts.
const BodyCase kBodies[] = {
    {"Learn", {1, 349, 30, 96, 1, 30, 30, 100}},
    {"Writing", {3, 349, 30, 96, 1, 30, 30, 100}},
    {"Favourites", {1, kFavouritesLevel, 30, 88, 0, 30, 30, 100}},
    {"UnlockPassed", {10, 5, 60, 60, 1}},
    {"UnlockFailed", {10, 2, 60, 10, 0}},
    {"StarGold", {20, 3, 60, 58, 1, 0, 30029}},
    {"StarSilver", {20, 3, 60, 45, 2, 0, 30020}},
    {"StarNone", {20, 3, 60, 10, 0, 0, 30005}},
};

struct LayoutCase {
    BodyCase body;
    int skin;
    bool landscape;
    int language;
    int scale;
};

std::vector<LayoutCase> AllLayouts()
{
    std::vector<LayoutCase> cases;
    for (const BodyCase& body : kBodies)
        for (int skin : {0, 1})
            for (bool landscape : {false, true})
                for (int language = 0; language < 5; ++language)
                    for (int scale : {3, 5})
                        cases.push_back({body, skin, landscape, language, scale});
    return cases;
}

class ResultLayoutTest : public ResultViewTest,
                         public ::testing::WithParamInterface<LayoutCase> { };

TEST_P(ResultLayoutTest, EveryTextFits)
{
    const LayoutCase& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Use(c.skin, c.language);
    M().gameScale = c.scale;
    Enter(c.body.end);
    Settle();
    for (const std::string& p : CheckTextsFit(scene.Root(), scene))
        ADD_FAILURE() << p;
}

INSTANTIATE_TEST_SUITE_P(
    Results, ResultLayoutTest, ::testing::ValuesIn(AllLayouts()), [](const auto& info) {
        const LayoutCase& c = info.param;
        return std::string(c.body.name) + (c.skin ? "Dark" : "Light")
            + (c.landscape ? "Landscape" : "Portrait") + "Language" + std::to_string(c.language)
            + "Scale" + std::to_string(c.scale);
    });

struct ShotCase {
    const char* name;
    LessonEnd end;
    int skin;
    bool landscape;
};

void PrintTo(const ShotCase& c, std::ostream* os)
{
    *os << c.name;
}

const ShotCase kShots[] = {
    {"result-light-portrait", {1, 3, 8, 60, 1, 5, 3, 75}, 0, false},
    {"result-dark-portrait", {1, 3, 8, 60, 1, 5, 3, 75}, 1, false},
    {"result-light-landscape", {1, 3, 8, 60, 1, 5, 3, 75}, 0, true},
    {"result-dark-landscape", {1, 3, 8, 60, 1, 5, 3, 75}, 1, true},
    // ===== Every result in both skins and orientations, for the pictures' index =====
    {"result-star-light-portrait", {20, 2, 40, 30, 2, 0, 12009}, 0, false},
    {"result-star-dark-portrait", {20, 2, 40, 30, 2, 0, 12009}, 1, false},
    {"result-star-light-landscape", {20, 2, 40, 30, 2, 0, 12009}, 0, true},
    {"result-star-dark-landscape", {20, 2, 40, 30, 2, 0, 12009}, 1, true},
    {"result-nostar-light-portrait", {20, 2, 40, 20, 0, 0, 10005}, 0, false},
    {"result-nostar-dark-portrait", {20, 2, 40, 20, 0, 0, 10005}, 1, false},
    {"result-nostar-light-landscape", {20, 2, 40, 20, 0, 0, 10005}, 0, true},
    {"result-nostar-dark-landscape", {20, 2, 40, 20, 0, 0, 10005}, 1, true},
    {"result-unlock-light-portrait", {10, 1, 40, 37, 1}, 0, false},
    {"result-unlock-dark-portrait", {10, 1, 40, 37, 1}, 1, false},
    {"result-unlock-light-landscape", {10, 1, 40, 37, 1}, 0, true},
    {"result-unlock-dark-landscape", {10, 1, 40, 37, 1}, 1, true},
    {"result-unlock-failed-light-portrait", {10, 2, 40, 35, 0}, 0, false},
    {"result-unlock-failed-dark-portrait", {10, 2, 40, 35, 0}, 1, false},
    {"result-unlock-failed-light-landscape", {10, 2, 40, 35, 0}, 0, true},
    {"result-unlock-failed-dark-landscape", {10, 2, 40, 35, 0}, 1, true},
    // ===== end Every result =====
};

class ResultShotTest : public ResultViewTest, public ::testing::WithParamInterface<ShotCase> { };

TEST_P(ResultShotTest, WritesThePicture)
{
    const char* dir = std::getenv("MIRVELLA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "MIRVELLA_SCREENSHOT_DIR is not set";
    const ShotCase& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Use(c.skin, 0);
    Enter(c.end);
    Settle();
    const std::filesystem::path file = std::filesystem::path(dir) / (std::string(c.name) + ".png");
    ASSERT_TRUE(mirvella::testing::WriteScreenPng(scene, M().Skin().gameBackgroundColor, file));
    EXPECT_TRUE(std::filesystem::exists(file));
}

INSTANTIATE_TEST_SUITE_P(ResultShot, ResultShotTest, ::testing::ValuesIn(kShots),
    [](const auto& info) { return mirvella::testing::PictureTestName(info.param.name); });

} // namespace
} // namespace mirvella::testing
