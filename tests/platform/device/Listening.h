#pragma once
// Listening to the mixer in tests: frames rendered by count, never by wall time, and the few
// measures the audio tests compare.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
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

// SDL's disk driver for as long as this lives: the next audio output opened writes its frames,
// as fast as it can pull them, into `file` (16-bit, mono). The test's own driver comes back after.
class DiskAudio {
public:
    explicit DiskAudio(std::filesystem::path path)
        : file(std::move(path))
    {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ~DiskAudio()
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("SDL_DISKAUDIOFILE");
        ::unsetenv("SDL_DISKAUDIODELAY");
    }
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // The frames written so far (all of them once the output is closed).
    std::vector<int16_t> Written() const
    {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // The frames `mixer` rendered into the file, which are its last ones: a device opened paused
    // writes silence of its own until it is started, as many buffers as its thread got round to.
    std::vector<int16_t> WrittenBy(const Mixer& mixer) const
    {
        std::vector<int16_t> all = Written();
        const auto rendered = static_cast<size_t>(std::max<int64_t>(mixer.FramesRendered(), 0));
        const size_t n = std::min(all.size(), rendered);
        return {all.end() - static_cast<ptrdiff_t>(n), all.end()};
    }

    std::filesystem::path file;
};

// Lets the output's thread pull until the mixer has rendered `frames`: waits on a count.
inline bool PulledAtLeast(const Mixer& mixer, int64_t frames)
{
    for (int i = 0; i < 20000 && mixer.FramesRendered() < frames; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return mixer.FramesRendered() >= frames;
}

} // namespace mirvella::device::listening
