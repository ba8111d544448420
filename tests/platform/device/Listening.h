#pragma once
// Listening to the mixer in tests: frames rendered by count, never by wall time, and the few
// measures the audio tests compare.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/device/Mixer.h"

namespace mirvella::device::listening {

inline std::vector<int16_t> Render(Mixer& mixer, size_t frames)
{
    std::vector<int16_t> out(frames);
    mixer.Render(out);
    return out;
}

inline int Peak(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// The samples as the mixer plays them at a volume.
inline std::vector<int16_t> Scaled(const std::vector<int16_t>& samples, float volume)
{
    std::vector<int16_t> out;
    for (int16_t s : samples)
        out.push_back(static_cast<int16_t>(std::lround(s * volume)));
    return out;
}

inline ClipRef MakeClip(std::vector<int16_t> samples)
{
    return std::make_shared<const AudioClip>(AudioClip{std::move(samples)});
}

// A clip of `frames` samples counting up from `first`: every position is recognisable.
inline ClipRef Ramp(size_t frames, int16_t first)
{
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(first + static_cast<int>(i));
    return MakeClip(std::move(samples));
}

inline std::vector<int16_t> Concat(std::vector<int16_t> a, const std::vector<int16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace mirvella::device::listening
