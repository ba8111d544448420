// The three sound effects as the short-sound player needs them: 16-bit PCM mono WAV at a
// common rate, short enough not to overlap the next question, and not silent. A regenerated or
// replaced file that breaks any of this is caught here rather than by a learner's ears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kSounds = fs::path(MIRVELLA_SOURCE_DIR) / "resources" / "Sounds";

struct Wav {
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    std::string samples; // the data chunk
};

uint32_t Le32(const std::string& s, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at]))
        | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8
        | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16
        | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

uint16_t Le16(const std::string& s, size_t at)
{
    return static_cast<uint16_t>(
        static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

// Walks the RIFF chunks; std::nullopt when the file is not a WAV with "fmt " and "data".
std::optional<Wav> ReadWav(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string s = bytes.str();
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    Wav wav;
    bool hasFormat = false, hasData = false;
    for (size_t at = 12; at + 8 <= s.size();) {
        const std::string id = s.substr(at, 4);
        const uint32_t size = Le32(s, at + 4);
        if (at + 8 + size > s.size())
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            wav.format = Le16(s, at + 8);
            wav.channels = Le16(s, at + 10);
            wav.rate = Le32(s, at + 12);
            wav.bits = Le16(s, at + 22);
            hasFormat = true;
        } else if (id == "data") {
            wav.samples = s.substr(at + 8, size);
            hasData = true;
        }
        at += 8 + size + (size & 1);
    }
    if (!hasFormat || !hasData)
        return std::nullopt;
    return wav;
}

class SoundsTest : public ::testing::TestWithParam<const char*> { };

TEST_P(SoundsTest, IsShortAudible16BitMonoPcm)
{
    auto wav = ReadWav(kSounds / (std::string(GetParam()) + ".wav"));
    ASSERT_TRUE(wav) << GetParam() << ".wav is missing or not a WAV file";
    EXPECT_EQ(wav->format, 1) << "not PCM";
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->bits, 16);
    EXPECT_TRUE(wav->rate == 22050 || wav->rate == 44100) << wav->rate;
    ASSERT_GT(wav->rate, 0u);
    const double seconds = static_cast<double>(wav->samples.size()) / 2.0 / wav->rate;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 1.0);

    int peak = 0;
    for (size_t i = 0; i + 1 < wav->samples.size(); i += 2)
        peak = std::max(
            peak, std::abs(static_cast<int>(static_cast<int16_t>(Le16(wav->samples, i)))));
    EXPECT_GT(peak, 32767 / 4) << "too quiet to hear over a phone speaker";
    EXPECT_LT(peak, 32767) << "clipped";
    // No click: the effect fades in and out instead of starting or stopping mid-wave.
    const auto first = std::abs(static_cast<int>(static_cast<int16_t>(Le16(wav->samples, 0))));
    const auto last = std::abs(
        static_cast<int>(static_cast<int16_t>(Le16(wav->samples, wav->samples.size() - 2))));
    EXPECT_LT(first, 32767 / 100);
    EXPECT_LT(last, 32767 / 100);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundsTest,
    ::testing::Values("questionok", "questionfail", "levelok"),
    [](const auto& info) { return std::string(info.param); });

} // namespace
