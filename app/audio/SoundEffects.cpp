// The three sound effects and the routines that stop, pause and resume every sound: the effects
// and the phrase voice go silent together, for menus, messages and screen changes.
#include "app/controller/Main.h"

#include "platform/device/PhraseService.h"
#include "platform/device/SoundPlayer.h"

namespace mirvella {

namespace {
// Handles in soundIds order: right answer, wrong answer, level completed.
constexpr std::array<const char*, 3> kSoundNames{"questionok", "questionfail", "levelok"};
constexpr float kVolumeStep = 0.2f; // a volume setting of 0–5 as 0–1
} // namespace

void Main::AudioLoad()
{
    for (size_t i = 0; i < kSoundNames.size(); ++i)
        soundIds[i] = platform.sounds ? platform.sounds->loadSound(kSoundNames[i]) : -1;
}

void Main::AudioPlaySound(int id)
{
    AudioReset();
    if (!platform.sounds || id < 0 || static_cast<size_t>(id) >= soundIds.size())
        return;
    platform.sounds->playSound(
        soundIds[static_cast<size_t>(id)], static_cast<float>(gameSoundVolume) * kVolumeStep);
}

void Main::AudioReset()
{
    if (platform.sounds)
        platform.sounds->stopAll();
    platform.phrases.LanguagesStop();
}

void Main::AudioPause()
{
    if (platform.sounds)
        platform.sounds->pauseAll();
    platform.phrases.LanguagesPause();
}

void Main::AudioResume()
{
    if (platform.sounds)
        platform.sounds->resumeAll();
    platform.phrases.LanguagesResume();
}

void Main::AudioMenuOpened(bool firstPanel)
{
    if (firstPanel)
        AudioPause();
}

void Main::AudioMenuClosed()
{
    if (stateMenu == 0)
        AudioResume();
}

void Main::AudioMessageOpened()
{
    if (stateMenu == 0)
        AudioPause();
}

void Main::AudioMessageClosed()
{
    if (stateMenu == 0)
        AudioResume();
}

} // namespace mirvella
