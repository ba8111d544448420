#pragma once
// A Main that can be heard: the shipped sound effects on a real mixer, and the phrase voice on
// the same mixer with two languages (English native, Russian learned) and one level of two
// phrases prepared. Tests render the mixer by frame count and compare what comes out.

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/device/AudioClip.h"
#include "platform/device/Mixer.h"
#include "platform/device/PhraseService.h"
#include "platform/device/SoundPlayer.h"
#include "tests/app/controller/MainFixture.h"
#include "tests/platform/device/Listening.h"

namespace mirvella::testing {

class AudioTest : public MainTest {
protected:
    static constexpr int kLevelId = 1005;

    void SetUp() override
    {
        MainTest::SetUp();
        std::filesystem::path shipped
            = std::filesystem::path(MIRVELLA_SOURCE_DIR) / "resources" / "Sounds";
        std::filesystem::copy(shipped, dir / "resources" / "Sounds");
        WriteFile(dir / "data" / device::PhraseService::LevelFileName(kLevelId, 0),
            "good morning\nthank you\n");
        WriteFile(dir / "data" / device::PhraseService::LevelFileName(kLevelId, 1),
            "доброе утро\nспасибо\n");
        player = std::make_unique<device::SoundPlayer>(5, *resources, mixer);
        phrases->AttachVoice(mixer, {"en", "ru"});
        main->platform.sounds = player.get();
        main->AudioLoad();
        main->gameLangSrc = 0;
        main->gameLangDest = 1;
        main->phrasesLoc = {kLevelId * 1000, kLevelId * 1000 + 1};
    }

    void TearDown() override
    {
        main.reset(); // before the player it points to
        player.reset();
        MainTest::TearDown();
    }

    // Prepares the level's texts and voices as a lesson's loading does; false if it never ends.
    bool PrepareLesson()
    {
        std::vector<int> codes{3000, 3001};
        if (phrases->LanguagesInit(codes, main->phrasesLoc) != 0)
            return false;
        for (int i = 0; i < 20000; ++i) {
            bool ready = phrases->LanguagesLoadNext() == 0;
            for (int locator : main->phrasesLoc)
                for (int lang : {0, 1})
                    ready = ready && phrases->PreparedClip(lang, locator) != nullptr;
            if (ready)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    device::ClipRef Effect(const char* name)
    {
        std::string error;
        auto clip = device::LoadWavClip(
            dir / "resources" / "Sounds" / (std::string(name) + ".wav"), error);
        EXPECT_TRUE(clip) << error;
        return std::make_shared<const device::AudioClip>(clip.value_or(device::AudioClip{}));
    }

    std::vector<int16_t> Listen(size_t frames) { return device::listening::Render(mixer, frames); }

    device::Mixer mixer;
    std::unique_ptr<device::SoundPlayer> player;
};

} // namespace mirvella::testing
