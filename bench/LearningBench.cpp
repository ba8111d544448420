// The learning core's costs that the frame budget depends on: the catalogue load of a whole
// section (it must fit in the first frame's slice) and saving one level with its durable commit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/persistence/Keys.h"
#include "bench/BenchDevice.h"
#include "platform/codec/Nrbf.h"

namespace mirvella {
namespace {

constexpr int kLevels = 350;
constexpr int kRecords = 30;
constexpr int kDest = 2;

// A data folder whose store holds one section of 350 levels, 30 records each with full
// histories of 20 text and 20 listening answers, and a Main started on it.
class Section : public BenchDevice {
public:
    Section()
        : BenchDevice(3)
    {
        prefs->WriteInt("0_dest", kDest);
        prefs->WriteInt(persistence::LevelCountKey(0, 0), kLevels);
        prefs->WriteInt(persistence::LevelCountKey(kDest, 0), kLevels);
        main->Start();

        for (int level = 0; level < kLevels; ++level) {
            std::vector<phraseState2> records(kRecords);
            for (int i = 0; i < kRecords; ++i) {
                phraseState2& r = records[static_cast<size_t>(i)];
                r.questionIter = level * 100 + i;
                r.answerIter = level * 100 + i + 1;
                r.btime = main->Now() - i * 3600;
                for (int k = 0; k < 20; ++k) {
                    r.learn.push_back(static_cast<uint8_t>((20 - k) * 2 + (k + i) % 2));
                    r.listen.push_back(static_cast<uint8_t>((40 - k) * 2 + (k + level) % 2));
                }
            }
            std::string key = persistence::RecordKey(0, kDest, level);
            prefs->WriteString(key, codec::ObjectToString(records));
            prefs->WriteInt(persistence::IterKey(key), level * 100 + kRecords);
        }
        prefs->Flush();
    }
};

Section& SharedSection()
{
    static Section section;
    return section;
}

void BM_CatalogueLoadOfA350LevelSection(benchmark::State& state)
{
    Main& main = *SharedSection().main;
    int frames = 0;
    for (auto _ : state) {
        main.GameLoadInit();
        frames = 0;
        while (main.state == 55) {
            main.GameLoad();
            frames += 1;
        }
        benchmark::DoNotOptimize(main.levelStates.data());
    }
    if (main.levelStates.size() != kLevels)
        state.SkipWithError("the section did not load");
    state.counters["frames"] = frames;
    state.counters["levels"] = static_cast<double>(main.levelStates.size());
}
BENCHMARK(BM_CatalogueLoadOfA350LevelSection)->Unit(benchmark::kMillisecond);

void BM_SaveLevelWithDurableCommit(benchmark::State& state)
{
    Section& section = SharedSection();
    Main& main = *section.main;
    main.GameLoadInit();
    while (main.state == 55)
        main.GameLoad();
    int num = 0;
    main.DictionaryLoadLevelState(123, kDest, num);
    main.gameQuestionMode = 0;
    int answer = 0;
    for (auto _ : state) {
        main.DictionaryPhraseState(
            answer % kRecords, answer % 3 != 0); // a level that really changed
        main.DictionarySaveLevel(123);
        if (!section.prefs->Flush())
            state.SkipWithError("the commit failed");
        answer += 1;
    }
}
BENCHMARK(BM_SaveLevelWithDurableCommit)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace mirvella

BENCHMARK_MAIN();
