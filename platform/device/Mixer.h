#pragma once
// The device's one audio output, as a mixer of mono 16-bit clips at a fixed rate. Three groups
// share it: the short sound effects (a few channels at once), the phrase voice of the lessons and
// the background player's sequence (one queue each). The output device pulls Render() from its
// own thread; tests and the headless host call it directly, so what is heard is counted in
// samples, never in wall time. Every operation takes the mixer's lock briefly.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace mirvella::device {

// Mono 16-bit samples at Mixer::kRate.
struct AudioClip {
    std::vector<int16_t> samples;
};
using ClipRef = std::shared_ptr<const AudioClip>;

enum class AudioGroup : int { Effects = 0, Phrase = 1, Background = 2 };

// One step of a queued sequence: a clip at a volume, or `silence` frames of nothing.
struct AudioPiece {
    ClipRef clip;
    float volume = 1.0f;
    int64_t silence = 0;
};

class Mixer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kDefaultEffectChannels = 5;

    explicit Mixer(int effectChannels = kDefaultEffectChannels);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // How many effects may sound at once (at least 1); channels past a smaller count stop.
    void SetEffectChannels(int count);
    // Starts a clip on a free effect channel; with every channel busy, the one that started first
    // gives way. Volume is clamped to 0–1. Returns false (nothing starts) for an empty clip.
    bool PlayEffect(ClipRef clip, float volume);
    // Replaces the queue of the phrase or background group (effects: ignored) with pieces; the
    // first starts at the next rendered frame, not paused.
    void PlaySequence(AudioGroup group, std::vector<AudioPiece> pieces);
    // Pause holds what the group is playing where it is; Resume lets it go on; Stop drops it.
    void Pause(AudioGroup group);
    void Resume(AudioGroup group);
    void Stop(AudioGroup group);
    // Whether the group has something left to play, paused or not.
    bool IsPlaying(AudioGroup group) const;
    bool IsPaused(AudioGroup group) const;

    // Mixes the next out.size() frames into out (silence where nothing plays) and advances.
    void Render(std::span<int16_t> out);
    int64_t FramesRendered() const;

private:
    struct Channel {
        ClipRef clip;
        size_t position = 0;
        float volume = 1.0f;
        bool paused = false;
        uint64_t started = 0; // order of starting, for giving way
    };
    struct Queue {
        std::vector<AudioPiece> pieces;
        size_t next = 0;      // index of the piece playing
        int64_t position = 0; // frames into that piece
        bool paused = false;
    };

    static void MixClip(
        std::span<int32_t> acc, const AudioClip& clip, size_t& position, float volume);
    static void MixQueue(std::span<int32_t> acc, Queue& queue);
    Queue& QueueOf(AudioGroup group);
    const Queue* QueueOf(AudioGroup group) const;

    mutable std::mutex lock;
    std::vector<Channel> effects;
    Queue phrase;
    Queue background;
    uint64_t startCount = 0;
    int64_t framesRendered = 0;
    std::vector<int32_t> scratch;
};

} // namespace mirvella::device
