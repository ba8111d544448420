// Pictures of the intro, loading, download and sync views in both skins, portrait and landscape,
// for docs/screens/. They are written only when MIRVELLA_SCREENSHOT_DIR names a folder:
//   MIRVELLA_SCREENSHOT_DIR=docs/screens build/tests/test_app_screens --gtest_filter='Screenshot*'
#include <gtest/gtest.h>
#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/presentation/GameProgress.h"
#include "platform/ui/render/Capture.h"
#include "tests/app/screens/ViewFixture.h"
#include "tests/support/ScreenPicture.h"

namespace mirvella {
namespace {

// Each case runs as one parameterised test that enters a view, advances it so that moving parts
// show, and writes the scene as a PNG. Size and skin are set before the view is entered, because
// entering builds and lays out the nodes. The case's name becomes the file name and, converted,
// the test name, so two cases must not share one.
struct ShotCase {
    const char* name;
    int entry; // 0 intro, 40 download, 50 load, 60 sync
    int skin;
    bool landscape;
};

// GoogleTest finds this overload by the argument's namespace and prints the name instead of the
// struct's raw bytes.
void PrintTo(const ShotCase& c, std::ostream* os)
{
    *os << c.name;
}

const ShotCase kShotCases[] = {
    {"intro-light-portrait", 0, 0, false},
    {"intro-dark-portrait", 0, 1, false},
    {"intro-light-landscape", 0, 0, true},
    {"intro-dark-landscape", 0, 1, true},
    {"loading-light-portrait", 50, 0, false},
    {"loading-dark-portrait", 50, 1, false},
    {"loading-light-landscape", 50, 0, true},
    {"loading-dark-landscape", 50, 1, true},
    {"download-light-portrait", 40, 0, false},
    {"download-dark-portrait", 40, 1, false},
    {"download-light-landscape", 40, 0, true},
    {"download-dark-landscape", 40, 1, true},
    {"sync-light-portrait", 60, 0, false},
    {"sync-dark-portrait", 60, 1, false},
    {"sync-light-landscape", 60, 0, true},
    {"sync-dark-landscape", 60, 1, true},
};

class ScreenshotTest : public testing::ViewTest, public ::testing::WithParamInterface<ShotCase> { };

TEST_P(ScreenshotTest, WritesThePicture)
{
    const char* dir = std::getenv("MIRVELLA_SCREENSHOT_DIR");
    // An empty value counts as unset, so an ordinary test run skips and writes nothing.
    if (!dir || !*dir)
        GTEST_SKIP() << "MIRVELLA_SCREENSHOT_DIR is not set";
    const ShotCase& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Use(c.skin, 0);
    if (c.entry == 0) {
        EnterIntro();
        // Six steps of 0.25 add up to 1.5.
        for (int i = 0; i < 6; ++i)
            Frame(0.25f); // the logo revealed
    } else {
        EnterProgress(c.entry);
        // Entry 50 goes through LoadCreate and not DownloadCreate, so there may be no bar to set.
        if (M().downloadprogressscript)
            M().downloadprogressscript->SetVal(0.4f);
        Frame(0.125f); // the spinner a little turned
    }
    const std::filesystem::path file = std::filesystem::path(dir) / (std::string(c.name) + ".png");
    ASSERT_TRUE(mirvella::testing::WriteScreenPng(scene, M().Skin().gameBackgroundColor, file));
    EXPECT_TRUE(std::filesystem::exists(file));
}

// GoogleTest allows only letters, digits and underscores in these names, so the hyphenated case
// names are converted first.
INSTANTIATE_TEST_SUITE_P(Screenshot, ScreenshotTest, ::testing::ValuesIn(kShotCases),
    [](const auto& info) { return mirvella::testing::PictureTestName(info.param.name); });

} // namespace
} // namespace mirvella
