/*
 * Gives an SDL audio device a callback that has the mixer fill each buffer the device asks for.
 * Once started, SDL's thread calls into the mixer until the destructor closes the device, so the
 * mixer must outlive this object.
 */
#include "platform/device/AudioOutput.h"

#include <SDL.h>

#include <span>

namespace mirvella::device {

AudioOutput::AudioOutput(Mixer& mixer)
    : mixer(mixer)
{
}

std::unique_ptr<AudioOutput> AudioOutput::Open(
    Mixer& mixer, std::string& outError, bool startPaused)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        outError = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<AudioOutput> output(new AudioOutput(mixer));
    SDL_AudioSpec wanted{};
    wanted.freq = Mixer::kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512; // about 12 ms: a tap is heard at once
    wanted.callback = &AudioOutput::Pull;
    // SDL keeps this raw pointer; it stays valid because handing over the unique_ptr does not move
    // the object itself.
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // No change allowed: SDL converts to the device's own format behind the callback.
    output->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output->device == 0) {
        outError = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens a device paused, so no frame is pulled before Start.
    if (!startPaused)
        output->Start();
    return output;
}

AudioOutput::~AudioOutput()
{
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::Start()
{
    SDL_PauseAudioDevice(device, 0);
}

void AudioOutput::Pull(void* self, unsigned char* stream, int length)
{
    // SDL gives the length in bytes: 1024 bytes are 512 mono samples.
    auto* samples = reinterpret_cast<int16_t*>(stream);
    static_cast<AudioOutput*>(self)->mixer.Render(
        std::span<int16_t>(samples, static_cast<size_t>(length) / sizeof(int16_t)));
}

} // namespace mirvella::device
