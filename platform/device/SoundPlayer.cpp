/*
 * Keeps decoded WAV clips in a list and plays them on the mixer's effect channels. loadSound
 * returns the clip's index as its id, and playSound and unloadSound ignore ids out of range,
 * including the -1 of a failed load. Pausing, resuming and stopping act on the mixer's whole
 * effects group.
 */
#include "platform/device/SoundPlayer.h"

#include <iostream>
#include <utility>

#include "platform/device/AudioClip.h"
#include "platform/device/Resources.h"

namespace mirvella::device {

SoundPlayer::SoundPlayer(int maxStreams, const Resources& resources, Mixer& mixer,
    std::function<void(const std::string&)> report)
    : resources(resources)
    , mixer(mixer)
    , report(std::move(report))
{
    mixer.SetEffectChannels(maxStreams);
    // The parameter of the same name has been moved from, so the member is the one to test and
    // fill.
    if (!this->report)
        this->report = [](const std::string& line) { std::cerr << line << '\n'; };
}

int SoundPlayer::loadSound(std::string_view soundName)
{
    std::string path = "Resources/Sounds/" + std::string(soundName);
    auto file = resources.FilePath(path);
    if (!file) {
        report("sound " + std::string(soundName) + ": no such file");
        return -1;
    }
    std::string error;
    auto clip = LoadWavClip(*file, error);
    if (!clip) {
        report("sound " + std::string(soundName) + ": " + error);
        return -1;
    }
    sounds.push_back(std::make_shared<const AudioClip>(std::move(*clip)));
    return static_cast<int>(sounds.size()) - 1;
}

void SoundPlayer::unloadSound(int soundId)
{
    // The slot stays, empty, so later ids keep their meaning; PlayEffect refuses the null clip. A
    // channel already playing it holds its own reference and finishes.
    if (soundId >= 0 && static_cast<size_t>(soundId) < sounds.size())
        sounds[static_cast<size_t>(soundId)].reset();
}

void SoundPlayer::playSound(int soundId, float volume)
{
    if (soundId < 0 || static_cast<size_t>(soundId) >= sounds.size())
        return;
    mixer.PlayEffect(sounds[static_cast<size_t>(soundId)], volume);
}

void SoundPlayer::pauseAll()
{
    mixer.Pause(AudioGroup::Effects);
}

void SoundPlayer::resumeAll()
{
    mixer.Resume(AudioGroup::Effects);
}

void SoundPlayer::stopAll()
{
    mixer.Stop(AudioGroup::Effects);
}

} // namespace mirvella::device
