/*
 * Sound is converted in one pass through a temporary SDL audio stream: the whole input goes in, is
 * flushed, and is read back as the clip's samples. A WAV file is first decoded by SDL into raw
 * bytes and then takes the same path. Empty input converts to an empty clip, but a WAV that yields
 * no sample is an error.
 */
#include "platform/device/AudioClip.h"

#include <SDL.h>

#include <memory>

namespace mirvella::device {

std::optional<AudioClip> ConvertToClip(
    uint16_t format, int channels, int rate, std::span<const uint8_t> bytes, std::string& outError)
{
    if (channels < 1 || rate < 1) {
        outError = "no channel or no rate";
        return std::nullopt;
    }
    if (bytes.empty())
        return AudioClip{};
    std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> stream(
        SDL_NewAudioStream(
            format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 1, Mixer::kRate),
        &SDL_FreeAudioStream);
    if (!stream) {
        outError = SDL_GetError();
        return std::nullopt;
    }
    // The flush releases samples the stream holds back for resampling; without it the end of the
    // sound could be lost.
    if (SDL_AudioStreamPut(stream.get(), bytes.data(), static_cast<int>(bytes.size())) != 0
        || SDL_AudioStreamFlush(stream.get()) != 0) {
        outError = SDL_GetError();
        return std::nullopt;
    }
    AudioClip clip;
    // SDL counts bytes, two per sample: 1000 available bytes make 500 samples.
    clip.samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream.get())) / 2);
    int got = SDL_AudioStreamGet(
        stream.get(), clip.samples.data(), static_cast<int>(clip.samples.size() * 2));
    if (got < 0) {
        outError = SDL_GetError();
        return std::nullopt;
    }
    clip.samples.resize(static_cast<size_t>(got) / 2);
    return clip;
}

std::optional<AudioClip> LoadWavClip(const std::filesystem::path& file, std::string& outError)
{
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &wav, &data, &length)) {
        outError = SDL_GetError();
        return std::nullopt;
    }
    std::optional<AudioClip> clip
        = ConvertToClip(wav.format, wav.channels, wav.freq, {data, length}, outError);
    // The clip owns its samples, so SDL's buffer can go whether or not the conversion worked.
    SDL_FreeWAV(data);
    if (clip && clip->samples.empty()) {
        outError = "the file holds no sample";
        return std::nullopt;
    }
    return clip;
}

} // namespace mirvella::device
