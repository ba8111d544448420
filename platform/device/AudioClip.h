#pragma once
// Turning outside sound data into the mixer's clips: any PCM layout SDL knows, converted to mono
// 16-bit at the mixer's rate, and WAV files read through SDL.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/device/Mixer.h"

namespace mirvella::device {

// bytes: interleaved samples in SDL's format code `format` (e.g. AUDIO_S16SYS), with `channels`
// channels at `rate` frames a second. std::nullopt with outError for a layout SDL cannot convert.
std::optional<AudioClip> ConvertToClip(
    uint16_t format, int channels, int rate, std::span<const uint8_t> bytes, std::string& outError);

// A WAV file as a clip. std::nullopt with outError (SDL's message) when the file is missing, not
// a WAV SDL can read, or holds no sample.
std::optional<AudioClip> LoadWavClip(const std::filesystem::path& file, std::string& outError);

} // namespace mirvella::device
