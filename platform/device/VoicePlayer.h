#pragma once
// The phrase voice: speaks single phrases of a lesson on the mixer's phrase group. Phrases are
// synthesised on a worker thread, ahead of time when the lesson loads and at once when one is
// asked for that is not ready yet, and kept for the lesson. A language whose voice is missing is
// reported once and stays silent; nothing ever waits for it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/device/Mixer.h"

namespace mirvella::device {

class VoicePlayer {
public:
    using Report = std::function<void(const std::string&)>;

    // One phrase to speak: its language index and locator name it in the cache.
    struct Phrase {
        int lang = 0;
        int locator = 0;
        std::string voice; // the language's voice name
        std::string text;
    };

    // report: one line per language whose voice is missing; empty: stderr.
    VoicePlayer(Mixer& mixer, Report report = {});
    ~VoicePlayer(); // ends the worker after the phrase it is synthesising
    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    // A new lesson: forgets the cached phrases and those waiting to be prepared.
    void NewLesson();
    // Queues phrases to synthesise ahead, behind any phrase asked for.
    void Prepare(std::vector<Phrase> phrases);
    // Speaks one phrase, cutting off the one before: from the cache at once, else as soon as the
    // worker has it. Returns false, and nothing plays, for an empty text or a language already
    // known to have no voice.
    bool Play(Phrase phrase, float volume);
    bool IsPlaying() const; // true from Play until the phrase ends or is stopped
    void Pause();
    void Resume();
    void Stop();

    // The phrase's clip from the cache, synthesised here on the caller's thread when missing.
    // Null for an empty text or a missing voice (reported once).
    ClipRef Clip(const Phrase& phrase);
    // The phrase's clip when it is in the cache; null when not (or when it has nothing to say).
    ClipRef Cached(int lang, int locator) const;

private:
    using Key = std::pair<int, int>; // language, locator
    struct Request {
        Phrase phrase;
        float volume = 1.0f;
        uint64_t generation = 0;
    };

    void Work();
    void Speak(const Request& request, ClipRef clip); // under lock
    ClipRef Synthesise(const Phrase& phrase);         // without lock
    bool TakeJob(std::unique_lock<std::mutex>& guard, std::optional<Request>& outRequest,
        std::optional<Phrase>& outJob);

    Mixer& mixer;
    Report report;

    mutable std::mutex lock;
    std::condition_variable wake;
    bool quitting = false;
    std::map<Key, ClipRef> cache;
    std::set<std::string> missingVoices; // reported already
    std::deque<Phrase> jobs;             // to prepare ahead
    std::optional<Request> wanted;       // asked for, not yet synthesised
    bool wantedPaused = false;
    uint64_t generation = 0; // moves on with every Play and Stop
    uint64_t lesson = 0;     // moves on with every NewLesson
    std::thread worker;
};

} // namespace mirvella::device
