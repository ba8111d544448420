#pragma once
// Speech synthesis of single phrases with the device's voices (espeak-ng and its voice data),
// into the mixer's clips. The synthesiser is one per process: calls from any thread take turns.

#include <string>
#include <string_view>
#include <vector>

#include "platform/device/Mixer.h"

namespace mirvella::device {

class Resources;

struct SpeechResult {
    enum class Kind { Spoken, VoiceMissing, Failed };
    Kind kind = Kind::Failed;
    AudioClip clip;    // Spoken: the phrase (empty for a text with nothing to say)
    std::string error; // VoiceMissing, Failed: what the synthesiser said
};

// The phrase `text` (UTF-8) spoken by the voice named `voice` ("en", "ru", …). VoiceMissing when
// the voice data is not installed (or the synthesiser has no data at all); Failed when synthesis
// breaks off.
SpeechResult Synthesise(std::string_view voice, std::string_view text);

// The voice names of the resource languages 0, 1, … up to the first folder without a
// "Languages/n/voice" text (at most ten): the first line of each, trimmed.
std::vector<std::string> ReadVoiceNames(const Resources& resources);

} // namespace mirvella::device
