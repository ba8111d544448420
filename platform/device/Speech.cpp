/*
 * Turns a phrase of text into a mixer clip with espeak-ng, and reads the languages' voice names
 * from the resources. Synthesise holds one process-wide lock from the start of the library to the
 * finished clip, since the chosen voice is global state of the library. The samples arrive through
 * the Collect callback in a local vector, are converted to the mixer's format and then faded out.
 * The result starts as Failed, so an early return sets only what differs.
 */
#include "platform/device/Speech.h"

#include <SDL.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/device/AudioClip.h"
#include "platform/device/Resources.h"

namespace mirvella::device {

namespace {

constexpr int kMaxLanguages = 10;

// A function-local static is built on first use, under the language's own guard against two
// threads arriving at once.
std::mutex& SynthLock()
{
    static std::mutex lock;
    return lock;
}

// Collects the synthesiser's samples of one call into the vector passed as its user data.
int Collect(short* samples, int count, espeak_EVENT* events)
{
    // The library ends a synthesis with a call whose samples are null. The vector's address
    // travels in the events' user_data.
    if (samples && count > 0 && events && events->user_data) {
        auto* out = static_cast<std::vector<int16_t>*>(events->user_data);
        out->insert(out->end(), samples, samples + count);
    }
    return 0; // go on
}

// The synthesiser's output rate, or 0 when it has no data to start with. Tried once a process.
int SynthRate()
{
    // The initialiser runs once, so a failed start is remembered as 0 and not tried again.
    static const int rate = [] {
        int got = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (got <= 0)
            return 0;
        espeak_SetSynthCallback(&Collect);
        return got;
    }();
    return rate;
}

// The synthesiser stops on whatever sample its last sound reached; a short fade to silence keeps
// the speaker from clicking there.
void FadeOut(std::vector<int16_t>& samples)
{
    constexpr size_t kFade = Mixer::kRate / 200; // 5 ms
    size_t count = std::min(kFade, samples.size());
    for (size_t i = 0; i < count; ++i) {
        // i counts back from the end: the last sample is multiplied by 0, the one before it by
        // 1/kFade. A clip shorter than kFade is scaled over its whole length.
        int16_t& sample = samples[samples.size() - 1 - i];
        sample = static_cast<int16_t>(sample * static_cast<int>(i) / static_cast<int>(kFade));
    }
}

std::string Trimmed(std::string_view text)
{
    size_t end = text.find_first_of("\r\n");
    text = text.substr(0, end);
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

SpeechResult Synthesise(std::string_view voice, std::string_view text)
{
    SpeechResult result;
    std::lock_guard guard(SynthLock());
    int rate = SynthRate();
    if (rate == 0) {
        result.kind = SpeechResult::Kind::VoiceMissing;
        result.error = "no voice data is installed";
        return result;
    }
    std::string name(voice);
    if (name.empty() || espeak_SetVoiceByName(name.c_str()) != EE_OK) {
        result.kind = SpeechResult::Kind::VoiceMissing;
        result.error = "no voice \"" + name + "\"";
        return result;
    }
    std::vector<int16_t> samples;
    std::string phrase(text);
    // The size counts the closing zero. In synchronous mode the call returns after the last
    // callback, so `samples` is complete here.
    espeak_ERROR error = espeak_Synth(phrase.c_str(), phrase.size() + 1, 0, POS_CHARACTER, 0,
        espeakCHARS_UTF8, nullptr, &samples);
    if (error != EE_OK) {
        result.error = "synthesis failed (" + std::to_string(static_cast<int>(error)) + ")";
        return result;
    }
    auto bytes = std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(int16_t));
    std::optional<AudioClip> clip = ConvertToClip(AUDIO_S16SYS, 1, rate, bytes, result.error);
    if (!clip)
        return result;
    // Fading follows the conversion because kFade is counted at the mixer's rate, not the
    // synthesiser's.
    FadeOut(clip->samples);
    result.kind = SpeechResult::Kind::Spoken;
    result.clip = std::move(*clip);
    return result;
}

std::vector<std::string> ReadVoiceNames(const Resources& resources)
{
    std::vector<std::string> voices;
    for (int n = 0; n < kMaxLanguages; ++n) {
        auto text = resources.ReadText("Languages/" + std::to_string(n) + "/voice");
        // Stopping at the first gap keeps a voice's index equal to its language number.
        if (!text)
            break;
        voices.push_back(Trimmed(*text));
    }
    return voices;
}

} // namespace mirvella::device
