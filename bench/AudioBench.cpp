// The phrase voice: synthesising a whole 30-phrase level in each shipped language beside the
// phrases' spoken length (the real-time factor: synthesis time over spoken time, below 1 is
// faster than speech), and the time from a tap on a question to the first frame of its phrase
// in the mixer's output, with the lesson's phrases prepared while it loaded (warm) and without
// (cold: synthesised on demand). A real device adds up to one output buffer (512 frames, 11.6 ms)
// to the tap figures. Also the mixer's own cost for one second of output while the background
// player plays (as a share of one core: the audio side of the background-play CPU budget).
#include "platform/device/Mixer.h"
#include "platform/device/PhraseService.h"
#include "platform/device/Speech.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using mirvella::device::Mixer;
using mirvella::device::PhraseService;
constexpr int kPhrases = 30;
constexpr const char* kVoices[] = {"en", "ru", "es", "de", "fr"};
constexpr int kLevelId = 1000; // where the bench level's files go

// The first 30 phrases of the phrase section's table in one language (column lang + 1), each
// the right form (before the first "|").
std::vector<std::string> LevelPhrases(int lang)
{
    std::ifstream in(std::filesystem::path(MIRVELLA_SOURCE_DIR) / "content/sources/section1.tsv");
    std::vector<std::string> phrases;
    std::string line;
    std::getline(in, line); // the header
    while (phrases.size() < kPhrases && std::getline(in, line)) {
        std::stringstream row(line);
        std::string cell;
        for (int column = 0; column <= lang + 1; ++column)
            std::getline(row, cell, '\t');
        phrases.push_back(cell.substr(0, cell.find('|')));
    }
    return phrases;
}

void BM_SynthesiseLevel(benchmark::State& state)
{
    int lang = static_cast<int>(state.range(0));
    std::vector<std::string> phrases = LevelPhrases(lang);
    if (phrases.size() != kPhrases) {
        state.SkipWithError("the content table has fewer than 30 phrases");
        return;
    }
    size_t samples = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const std::string& phrase : phrases) {
            auto said = mirvella::device::Synthesise(kVoices[lang], phrase);
            samples += said.clip.samples.size();
            benchmark::DoNotOptimize(said);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double spoken = static_cast<double>(samples) / Mixer::kRate;
    state.SetLabel(kVoices[lang]);
    state.counters["spoken_s"] = spoken / static_cast<double>(state.iterations());
    state.counters["rtf"] = seconds / spoken;
}
BENCHMARK(BM_SynthesiseLevel)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A data folder with the bench level in English (native) and Spanish (learned).
struct VoiceBench {
    VoiceBench()
    {
        for (int lang : {0, 2}) {
            std::string text;
            for (const std::string& phrase : LevelPhrases(lang))
                text += phrase + "\n";
            std::ofstream(dir.path / PhraseService::LevelFileName(kLevelId, lang)) << text;
        }
        service.AttachVoice(mixer, {"en", "ru", "es", "de", "fr"});
        for (int i = 0; i < kPhrases; ++i)
            ids.push_back(kLevelId * 1000 + i);
    }

    // Loads the lesson (voice codes: prepared ahead; text codes: nothing prepared) and waits.
    bool Load(bool voiced)
    {
        std::vector<int> codes{voiced ? 3000 : 1000, voiced ? 3002 : 1002};
        if (service.LanguagesInit(codes, ids) != 0)
            return false;
        while (service.LanguagesLoadNext() == 1)
            std::this_thread::yield();
        for (int i = 0; voiced && i < kPhrases; ++i)
            while (!service.PreparedClip(2, ids[static_cast<size_t>(i)]))
                std::this_thread::yield();
        return service.LanguagesLoadNext() == 0;
    }

    // Taps phrase i and pulls output buffers until the phrase is in one.
    void Tap(int i)
    {
        service.LanguagesPlay(2, kLevelId, i, 1.0f);
        while (!mixer.IsPlaying(mirvella::device::AudioGroup::Phrase))
            std::this_thread::yield();
        mixer.Render(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }

    mirvella::testing::TempDir dir;
    Mixer mixer;
    PhraseService service{dir.path};
    std::vector<int> ids;
    std::vector<int16_t> buffer = std::vector<int16_t>(512);
};

void BM_TapToFirstSampleWarm(benchmark::State& state)
{
    VoiceBench bench;
    if (!bench.Load(true)) {
        state.SkipWithError("the lesson did not load");
        return;
    }
    int i = 0;
    for (auto _ : state)
        bench.Tap(i++ % kPhrases);
}
BENCHMARK(BM_TapToFirstSampleWarm)->Unit(benchmark::kMicrosecond);

void BM_TapToFirstSampleCold(benchmark::State& state)
{
    VoiceBench bench;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bool loaded = bench.Load(false); // a new lesson: nothing in the cache
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("the lesson did not load");
            return;
        }
        bench.Tap(i++ % kPhrases);
    }
}
BENCHMARK(BM_TapToFirstSampleCold)->Unit(benchmark::kMillisecond);

// One second of output in the device's 512-frame buffers, with a background sequence of spoken
// phrases and an effect playing; cpu_share is the time spent over the second rendered.
void BM_MixerRenderSecond(benchmark::State& state)
{
    Mixer mixer;
    std::vector<mirvella::device::AudioPiece> pieces;
    for (const std::string& phrase : LevelPhrases(2)) {
        auto said = mirvella::device::Synthesise("es", phrase);
        pieces.push_back(
            {std::make_shared<const mirvella::device::AudioClip>(std::move(said.clip)), 0.8f, 0});
        pieces.push_back({nullptr, 0.0f, Mixer::kRate});
    }
    auto effect = std::make_shared<const mirvella::device::AudioClip>(
        mirvella::device::AudioClip{std::vector<int16_t>(Mixer::kRate, 1000)});
    std::vector<int16_t> buffer(512);
    double seconds = 0.0;
    for (auto _ : state) {
        mixer.PlaySequence(mirvella::device::AudioGroup::Background, pieces);
        mixer.PlayEffect(effect, 0.5f);
        auto start = std::chrono::steady_clock::now();
        for (int frames = 0; frames < Mixer::kRate; frames += 512)
            mixer.Render(buffer);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["cpu_share"] = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MixerRenderSecond)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
