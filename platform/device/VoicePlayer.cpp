/*
 * Speaks phrases through the mixer while one worker thread does the slow synthesis. Play answers
 * from the cache or leaves a request in `wanted`, which the worker takes before queued jobs; it
 * synthesises with the lock released and then stores the clip. Two counters catch results that
 * come too late: `generation` tells whether a request is still the current one, `lesson` whether
 * its clip belongs in the present cache. The mixer calls here are made under the lock, so they
 * stay in step with `wanted`.
 */
#include "platform/device/VoicePlayer.h"

#include <iostream>

#include "platform/device/Speech.h"

namespace mirvella::device {

VoicePlayer::VoicePlayer(Mixer& mixer, Report report)
    : mixer(mixer)
    , report(std::move(report))
{
    if (!this->report)
        this->report = [](const std::string& line) { std::cerr << line << '\n'; };
    // Started last, because the worker uses the other members, `report` included, at once.
    worker = std::thread(&VoicePlayer::Work, this);
}

VoicePlayer::~VoicePlayer()
{
    {
        // Setting the flag under the lock keeps it from falling between the worker's check and its
        // wait, where the wake-up would be lost.
        std::lock_guard guard(lock);
        quitting = true;
    }
    wake.notify_all();
    worker.join();
}

void VoicePlayer::NewLesson()
{
    std::lock_guard guard(lock);
    cache.clear();
    jobs.clear();
    // A synthesis now under way sees the changed number and keeps its clip out of the new cache.
    ++lesson;
}

void VoicePlayer::Prepare(std::vector<Phrase> phrases)
{
    {
        std::lock_guard guard(lock);
        for (Phrase& phrase : phrases)
            jobs.push_back(std::move(phrase));
    }
    wake.notify_all();
}

bool VoicePlayer::Play(Phrase phrase, float volume)
{
    std::unique_lock guard(lock);
    // Even a call that returns false below cancels the earlier phrase and silences the group.
    ++generation;
    wanted.reset();
    wantedPaused = false;
    mixer.Stop(AudioGroup::Phrase);
    if (phrase.text.empty() || missingVoices.count(phrase.voice))
        return false;
    Request request{std::move(phrase), volume, generation};
    auto found = cache.find({request.phrase.lang, request.phrase.locator});
    if (found != cache.end()) {
        // A null entry records a phrase that was tried and gave no clip, so it is not synthesised
        // again in this lesson.
        if (!found->second)
            return false;
        Speak(request, found->second);
        return true;
    }
    wanted = std::move(request);
    guard.unlock();
    wake.notify_all();
    return true;
}

void VoicePlayer::Speak(const Request& request, ClipRef clip)
{
    mixer.PlaySequence(AudioGroup::Phrase, {AudioPiece{std::move(clip), request.volume, 0}});
    // A Pause that came during synthesis had nothing to hold in the mixer, so it is applied as
    // soon as the clip starts.
    if (wantedPaused)
        mixer.Pause(AudioGroup::Phrase);
    wantedPaused = false;
}

bool VoicePlayer::IsPlaying() const
{
    std::lock_guard guard(lock);
    return wanted.has_value() || mixer.IsPlaying(AudioGroup::Phrase);
}

void VoicePlayer::Pause()
{
    std::lock_guard guard(lock);
    wantedPaused = wanted.has_value();
    mixer.Pause(AudioGroup::Phrase);
}

void VoicePlayer::Resume()
{
    std::lock_guard guard(lock);
    wantedPaused = false;
    mixer.Resume(AudioGroup::Phrase);
}

void VoicePlayer::Stop()
{
    std::lock_guard guard(lock);
    ++generation;
    wanted.reset();
    wantedPaused = false;
    mixer.Stop(AudioGroup::Phrase);
}

ClipRef VoicePlayer::Cached(int lang, int locator) const
{
    std::lock_guard guard(lock);
    auto found = cache.find({lang, locator});
    return found == cache.end() ? nullptr : found->second;
}

ClipRef VoicePlayer::Synthesise(const Phrase& phrase)
{
    if (phrase.text.empty())
        return nullptr;
    SpeechResult said = device::Synthesise(phrase.voice, phrase.text);
    if (said.kind == SpeechResult::Kind::Spoken)
        return std::make_shared<const AudioClip>(std::move(said.clip));
    // Callers come without the lock, which is not recursive. `report` runs while it is held, so a
    // report function must not call back into this player.
    std::lock_guard guard(lock);
    if (said.kind == SpeechResult::Kind::VoiceMissing) {
        if (missingVoices.insert(phrase.voice).second)
            report("voice of language " + std::to_string(phrase.lang) + ": " + said.error
                + "; its phrases stay silent");
    } else {
        report("phrase " + std::to_string(phrase.locator) + ": " + said.error);
    }
    return nullptr;
}

ClipRef VoicePlayer::Clip(const Phrase& phrase)
{
    uint64_t asked;
    {
        std::lock_guard guard(lock);
        auto found = cache.find({phrase.lang, phrase.locator});
        if (found != cache.end())
            return found->second;
        if (missingVoices.count(phrase.voice))
            return nullptr;
        // Noted before the lock is released: if lesson 3 becomes 4 during synthesis, the caller
        // still gets the clip but the cache does not.
        asked = lesson;
    }
    ClipRef clip = Synthesise(phrase);
    std::lock_guard guard(lock);
    if (lesson == asked)
        cache[{phrase.lang, phrase.locator}] = clip;
    return clip;
}

// Waits for work: the phrase asked for first, then the next one to prepare that is not cached.
// Returns false when the player is going away.
bool VoicePlayer::TakeJob(std::unique_lock<std::mutex>& guard, std::optional<Request>& outRequest,
    std::optional<Phrase>& outJob)
{
    for (;;) {
        if (quitting)
            return false;
        if (wanted) {
            // Copied, not moved: `wanted` stays set during synthesis so that IsPlaying remains
            // true.
            outRequest = *wanted;
            return true;
        }
        while (!jobs.empty()) {
            Phrase job = std::move(jobs.front());
            jobs.pop_front();
            if (!cache.count({job.lang, job.locator}) && !missingVoices.count(job.voice)) {
                outJob = std::move(job);
                return true;
            }
        }
        // The wait releases the lock, and the loop then checks each condition again, so a wake-up
        // without work does no harm.
        wake.wait(guard);
    }
}

void VoicePlayer::Work()
{
    std::unique_lock guard(lock);
    for (;;) {
        std::optional<Request> request;
        std::optional<Phrase> job;
        if (!TakeJob(guard, request, job))
            return;
        const Phrase& phrase = request ? request->phrase : *job;
        Key key{phrase.lang, phrase.locator};
        ClipRef clip;
        // TakeJob does not look in the cache for a request, and Clip may have stored the phrase in
        // the meantime.
        auto found = cache.find(key);
        if (found != cache.end()) {
            clip = found->second;
        } else {
            uint64_t asked = lesson;
            guard.unlock();
            clip = Synthesise(phrase);
            guard.lock();
            if (lesson == asked)
                cache[key] = clip;
        }
        // Prepared jobs end here. So does an overtaken request: if 5 finishes while `wanted` holds
        // 6, its clip stays unplayed and the next turn takes 6.
        if (!request || !wanted || wanted->generation != request->generation)
            continue;
        wanted.reset();
        if (clip)
            Speak(*request, clip);
        else
            wantedPaused = false;
    }
}

} // namespace mirvella::device
