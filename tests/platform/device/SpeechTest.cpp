/*
 * Turns short phrases into samples with Synthesise and checks the outcome by kind, length and
 * loudness, since exact samples are not fixed here. The parameterised test runs once per language
 * and compares each voice with another one on the same text. The later tests cover missing voices
 * and empty text, and then how ReadVoiceNames builds its list from the numbered folders under
 * Languages.
 */
#include "platform/device/Speech.h"

#include <gtest/gtest.h>

#include "platform/device/Resources.h"
#include "tests/platform/device/Listening.h"
#include "tests/support/TempDir.h"

#include <fstream>

namespace mirvella::device {
namespace {

using listening::Peak;

struct VoiceCase {
    const char* name;
    const char* voice;
    const char* text;
    const char* otherVoice; // a voice whose output for the same text must differ
};

class SpeechVoiceTest : public ::testing::TestWithParam<VoiceCase> { };

// Speaks the text in its own voice and again in another. Different samples show that the voice
// name has an effect; a fallback to one common voice would make both results equal.
TEST_P(SpeechVoiceTest, APhraseIsSpokenInTheLanguagesOwnVoiceAndEnds)
{
    const VoiceCase& row = GetParam();
    SpeechResult said = Synthesise(row.voice, row.text);
    ASSERT_EQ(said.kind, SpeechResult::Kind::Spoken) << said.error;
    // A reference into said, which therefore has to stay alive and unchanged until the comparison
    // at the end.
    const std::vector<int16_t>& samples = said.clip.samples;
    EXPECT_GT(samples.size(), static_cast<size_t>(Mixer::kRate / 5)); // longer than 0.2 s
    EXPECT_LT(samples.size(), static_cast<size_t>(Mixer::kRate * 5)); // and it ends
    EXPECT_GT(Peak(samples), 2000);                                   // not silence

    SpeechResult other = Synthesise(row.otherVoice, row.text);
    ASSERT_EQ(other.kind, SpeechResult::Kind::Spoken) << other.error;
    EXPECT_NE(other.clip.samples, samples);
}

INSTANTIATE_TEST_SUITE_P(Languages, SpeechVoiceTest,
    ::testing::ValuesIn(std::vector<VoiceCase>{
        {"English", "en", "thank you very much", "fr"},
        {"Russian", "ru", "спасибо большое", "en"},
        {"Spanish", "es", "muchas gracias", "en"},
        {"German", "de", "vielen Dank", "en"},
        {"French", "fr", "merci beaucoup", "en"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeechTest, AVoiceThatIsNotInstalledIsReportedAsMissing)
{
    // An empty voice name counts as missing too, and does not select some default voice.
    for (const char* voice : {"zz-none", ""}) {
        SpeechResult said = Synthesise(voice, "hello");
        EXPECT_EQ(said.kind, SpeechResult::Kind::VoiceMissing) << voice;
        EXPECT_TRUE(said.clip.samples.empty());
        EXPECT_FALSE(said.error.empty());
    }
}

TEST(SpeechTest, AnEmptyTextIsSpokenAsNothing)
{
    SpeechResult said = Synthesise("en", "");
    EXPECT_EQ(said.kind, SpeechResult::Kind::Spoken);
    // Only the loudness is checked, so the clip may hold silent samples.
    EXPECT_EQ(Peak(said.clip.samples), 0);
}

TEST(SpeechTest, TheShippedLanguagesNameTheirVoices)
{
    Resources shipped(std::filesystem::path(MIRVELLA_SOURCE_DIR) / "resources");
    // The order matters: a name's place in the list is the number of its folder under Languages.
    EXPECT_EQ(ReadVoiceNames(shipped), (std::vector<std::string>{"en", "ru", "es", "de", "fr"}));
}

TEST(SpeechTest, VoiceNamesAreTrimmedAndEndAtTheFirstGap)
{
    mirvella::testing::TempDir temp;
    auto write = [&](int n, const char* text) {
        std::filesystem::path folder = temp.path / "Languages" / std::to_string(n);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "voice") << text;
    };
    // Only the first line counts. Blanks and the carriage return are cut from its ends, which
    // leaves "de".
    write(0, "  de \r\nsecond line\n");
    // An empty file still takes its place as an empty name, so the numbers of later languages do
    // not shift.
    write(1, "");
    // There is no folder 2, so reading stops there and "fr" in folder 3 does not appear.
    write(3, "fr");
    EXPECT_EQ(ReadVoiceNames(Resources(temp.path)), (std::vector<std::string>{"de", ""}));
}

} // namespace
} // namespace mirvella::device
