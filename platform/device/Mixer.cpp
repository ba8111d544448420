/*
 * Sums the sound effects and two piece queues into one stream of 16-bit frames. Callers on any
 * thread change channels and queues under the lock, and Render, under the same lock, adds every
 * unpaused source into a 32-bit buffer, moves its position on and clamps the sums into the output.
 * Time passes only through Render: a position moves by the frames mixed, and a source that has
 * ended is reset there, which is what IsPlaying then sees.
 */
#include "platform/device/Mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace mirvella::device {

namespace {

float Clamped(float volume)
{
    // The negated test also catches NaN, for which every comparison is false; std::min alone would
    // let it through to the samples.
    if (!(volume > 0.0f)) // NaN too
        return 0.0f;
    return std::min(volume, 1.0f);
}

// PlaySequence drops such pieces, so a sequence with nothing in it leaves an empty queue and
// IsPlaying is false at once, not only after the next Render.
bool IsEmpty(const AudioPiece& piece)
{
    return (!piece.clip || piece.clip->samples.empty()) && piece.silence <= 0;
}

} // namespace

Mixer::Mixer(int effectChannels)
    : effects(static_cast<size_t>(std::max(effectChannels, 1)))
{
}

void Mixer::SetEffectChannels(int count)
{
    std::lock_guard guard(lock);
    effects.resize(static_cast<size_t>(std::max(count, 1)));
}

bool Mixer::PlayEffect(ClipRef clip, float volume)
{
    if (!clip || clip->samples.empty())
        return false;
    std::lock_guard guard(lock);
    auto chosen = std::find_if(
        effects.begin(), effects.end(), [](const Channel& channel) { return !channel.clip; });
    // With no free channel the lowest start number loses its place: channels started as 4, 2 and 3
    // give up the 2, and the new clip gets a higher number than any before it.
    if (chosen == effects.end())
        chosen = std::min_element(effects.begin(), effects.end(),
            [](const Channel& a, const Channel& b) { return a.started < b.started; });
    *chosen = Channel{std::move(clip), 0, Clamped(volume), false, ++startCount};
    return true;
}

void Mixer::PlaySequence(AudioGroup group, std::vector<AudioPiece> pieces)
{
    if (group == AudioGroup::Effects)
        return;
    std::erase_if(pieces, IsEmpty);
    for (AudioPiece& piece : pieces)
        piece.volume = Clamped(piece.volume);
    std::lock_guard guard(lock);
    QueueOf(group) = Queue{std::move(pieces), 0, 0, false};
}

Mixer::Queue& Mixer::QueueOf(AudioGroup group)
{
    // Anything but Background maps to the phrase queue here, so callers must deal with Effects
    // before they call; the const overload returns null for it instead.
    return group == AudioGroup::Background ? background : phrase;
}

const Mixer::Queue* Mixer::QueueOf(AudioGroup group) const
{
    if (group == AudioGroup::Effects)
        return nullptr;
    return group == AudioGroup::Background ? &background : &phrase;
}

void Mixer::Pause(AudioGroup group)
{
    std::lock_guard guard(lock);
    if (group != AudioGroup::Effects) {
        QueueOf(group).paused = true;
        return;
    }
    // Only channels holding a clip are marked. An effect started after the pause gets a fresh,
    // unpaused channel and is heard while the older ones wait.
    for (Channel& channel : effects)
        channel.paused = channel.clip != nullptr;
}

void Mixer::Resume(AudioGroup group)
{
    std::lock_guard guard(lock);
    if (group != AudioGroup::Effects) {
        QueueOf(group).paused = false;
        return;
    }
    for (Channel& channel : effects)
        channel.paused = false;
}

void Mixer::Stop(AudioGroup group)
{
    std::lock_guard guard(lock);
    if (group != AudioGroup::Effects) {
        QueueOf(group) = Queue{};
        return;
    }
    for (Channel& channel : effects)
        channel = Channel{};
}

bool Mixer::IsPlaying(AudioGroup group) const
{
    std::lock_guard guard(lock);
    if (const Queue* queue = QueueOf(group))
        return queue->next < queue->pieces.size();
    return std::any_of(effects.begin(), effects.end(),
        [](const Channel& channel) { return channel.clip != nullptr; });
}

bool Mixer::IsPaused(AudioGroup group) const
{
    std::lock_guard guard(lock);
    if (const Queue* queue = QueueOf(group))
        return queue->paused && queue->next < queue->pieces.size();
    return std::any_of(effects.begin(), effects.end(),
        [](const Channel& channel) { return channel.clip && channel.paused; });
}

int64_t Mixer::FramesRendered() const
{
    std::lock_guard guard(lock);
    return framesRendered;
}

// Adds the clip from position on into acc, as far as either goes, and moves position on.
void Mixer::MixClip(std::span<int32_t> acc, const AudioClip& clip, size_t& position, float volume)
{
    // The position must not be past the clip's end, or the unsigned subtraction would wrap. With
    // 512 frames of room and 300 samples left, 300 are added and the rest of acc keeps what other
    // sources put there.
    size_t count = std::min(acc.size(), clip.samples.size() - position);
    for (size_t i = 0; i < count; ++i)
        acc[i] += static_cast<int32_t>(std::lround(clip.samples[position + i] * volume));
    position += count;
}

// Plays the queue's pieces one after another into acc until acc is full or the queue ends.
void Mixer::MixQueue(std::span<int32_t> acc, Queue& queue)
{
    size_t done = 0;
    // One call can cross several pieces. With 256 frames to fill, 100 left in a clip and then 50
    // of silence, done goes to 100 and 150, and the next clip supplies the last 106.
    while (done < acc.size() && queue.next < queue.pieces.size()) {
        const AudioPiece& piece = queue.pieces[queue.next];
        size_t room = acc.size() - done;
        // A piece with samples plays only those; its silence counts only when it has no clip or an
        // empty one.
        if (piece.clip && !piece.clip->samples.empty()) {
            size_t position = static_cast<size_t>(queue.position);
            MixClip(acc.subspan(done), *piece.clip, position, piece.volume);
            done += position - static_cast<size_t>(queue.position);
            queue.position = static_cast<int64_t>(position);
            // Samples left over mean acc is full, so the piece stays current and the next call
            // goes on from the saved position.
            if (position < piece.clip->samples.size())
                return;
        } else {
            int64_t left = piece.silence - queue.position;
            int64_t step = std::min(left, static_cast<int64_t>(room));
            done += static_cast<size_t>(step);
            queue.position += step;
            if (queue.position < piece.silence)
                return;
        }
        ++queue.next;
        queue.position = 0;
    }
    // Resetting lets go of the clips and clears the position, so a finished queue looks the same
    // as a stopped one.
    if (queue.next >= queue.pieces.size())
        queue = Queue{};
}

void Mixer::Render(std::span<int16_t> out)
{
    std::lock_guard guard(lock);
    scratch.assign(out.size(), 0);
    std::span<int32_t> acc(scratch);
    for (Channel& channel : effects) {
        if (!channel.clip || channel.paused)
            continue;
        MixClip(acc, *channel.clip, channel.position, channel.volume);
        if (channel.position >= channel.clip->samples.size())
            channel = Channel{};
    }
    for (Queue* queue : {&phrase, &background})
        if (!queue->paused)
            MixQueue(acc, *queue);
    constexpr int32_t kLow = std::numeric_limits<int16_t>::min();
    constexpr int32_t kHigh = std::numeric_limits<int16_t>::max();
    // Clamping waits until all sources are in: 30000 + 10000 becomes 32767 instead of wrapping,
    // while 30000 + 10000 - 20000 keeps its exact 20000.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(acc[i], kLow, kHigh));
    framesRendered += static_cast<int64_t>(out.size());
}

} // namespace mirvella::device
