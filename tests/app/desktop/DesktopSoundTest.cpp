// The app as the window program opens it plays its effects on the sound device (SDL's disk
// driver here, so the frames can be read back), and a headless run stays silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/desktop/DesktopApp.h"
#include "platform/device/LinkOpener.h"
#include "platform/host/HeadlessHost.h"
#include "tests/platform/device/Listening.h"
#include "tests/support/TempDir.h"

namespace mirvella::testing {
namespace {

namespace fs = std::filesystem;

class DesktopSoundTest : public ::testing::Test {
protected:
    std::unique_ptr<desktop::DesktopApp> Open(bool headless)
    {
        desktop::DesktopConfig config;
        config.dataDir = dir.path / "data";
        fs::create_directories(config.dataDir);
        config.systemLanguage = "en";
        config.headless = headless;
        std::string error;
        auto app = desktop::DesktopApp::Open(config, host, links, error);
        EXPECT_TRUE(app) << error;
        return app;
    }

    TempDir dir;
    host::HeadlessHost host{540, 960};
    device::RecordingLinkOpener links;
};

TEST_F(DesktopSoundTest, TheWindowProgramPlaysAnEffectOnTheSoundDevice)
{
    device::listening::DiskAudio disk(dir.path / "device.raw");
    auto app = Open(false);
    ASSERT_TRUE(app);
    const device::Mixer* mixer = app->SoundMixer();
    ASSERT_NE(mixer, nullptr) << "no sound device was opened";
    app->App().gameSoundVolume = 5;
    const int64_t before = mixer->FramesRendered();
    app->App().AudioPlaySound(0);
    // A second of sound after the tap holds the whole effect.
    ASSERT_TRUE(device::listening::PulledAtLeast(*mixer, before + device::Mixer::kRate));
    const std::vector<int16_t> written = disk.WrittenBy(*mixer);
    EXPECT_TRUE(std::any_of(written.begin(), written.end(), [](int16_t s) { return s != 0; }))
        << "the effect was not heard";
}

TEST_F(DesktopSoundTest, AHeadlessRunOpensNoSoundDevice)
{
    auto app = Open(true);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->SoundMixer(), nullptr);
}

} // namespace
} // namespace mirvella::testing
