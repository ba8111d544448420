// Pictures of a one-button and a two-button message in both skins, portrait and landscape, for
// docs/screens/: a download's error over the download view, and the sync's offer of a new account
// over the sync view. Written only when MIRVELLA_SCREENSHOT_DIR names a folder:
//   MIRVELLA_SCREENSHOT_DIR=docs/screens build/tests/test_app_screens --gtest_filter='MessageShot*'
#include <gtest/gtest.h>
#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/presentation/GameProgress.h"
#include "platform/ui/render/Capture.h"
#include "tests/app/screens/ViewFixture.h"
#include "tests/support/ScreenPicture.h"

namespace mirvella {
namespace {

struct MessageShot {
    const char* name;
    bool twoButtons;
    int skin;
    bool landscape;
};

void PrintTo(const MessageShot& c, std::ostream* os)
{
    *os << c.name;
}

const MessageShot kMessageShots[] = {
    {"message-one-light-portrait", false, 0, false},
    {"message-one-dark-portrait", false, 1, false},
    {"message-one-light-landscape", false, 0, true},
    {"message-one-dark-landscape", false, 1, true},
    {"message-two-light-portrait", true, 0, false},
    {"message-two-dark-portrait", true, 1, false},
    {"message-two-light-landscape", true, 0, true},
    {"message-two-dark-landscape", true, 1, true},
};

class MessageShotTest : public testing::ViewTest,
                        public ::testing::WithParamInterface<MessageShot> { };

TEST_P(MessageShotTest, WritesThePicture)
{
    const char* dir = std::getenv("MIRVELLA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "MIRVELLA_SCREENSHOT_DIR is not set";
    const MessageShot& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Use(c.skin, 0);
    EnterProgress(c.twoButtons ? 60 : 40);
    M().downloadprogressscript->SetVal(0.4f);
    if (c.twoButtons)
        M().Message(
            M().InterfaceText(161), M().InterfaceText(162), [] {}, M().InterfaceText(51), [] {});
    else
        M().Message("[11] " + M().InterfaceText(127), M().InterfaceText(54), [] {});
    Frame(0.0f);
    const std::filesystem::path file = std::filesystem::path(dir) / (std::string(c.name) + ".png");
    ASSERT_TRUE(mirvella::testing::WriteScreenPng(scene, M().Skin().gameBackgroundColor, file));
    EXPECT_TRUE(std::filesystem::exists(file));
}

INSTANTIATE_TEST_SUITE_P(MessageShot, MessageShotTest, ::testing::ValuesIn(kMessageShots),
    [](const auto& info) { return mirvella::testing::PictureTestName(info.param.name); });

} // namespace
} // namespace mirvella
