// The account exchange's comparison runs inside one frame: the device's stamps of every level
// of every language against the server's list. A full device of five languages with both
// sections complete is the worst case; it must stay well inside a 1/31 s frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/learning/CatalogueRules.h"
#include "app/online/SyncLists.h"
#include "app/persistence/Keys.h"
#include "bench/BenchDevice.h"
#include "tests/support/IntroActionOkStandIn.h" // the messages reach the intro through the relayout

namespace mirvella {
namespace {

constexpr int kLanguages = 5;
constexpr int kSectionSizes[2] = {350, 210};

// The server's list for a full device: every level and favourites list, stamps one above the
// device's for every other level.
std::string ServerList()
{
    std::string list;
    for (int lang = 0; lang < kLanguages; ++lang)
        for (int section = 0; section < 2; ++section)
            for (int level = 0; level < kSectionSizes[section]; ++level) {
                if (!list.empty())
                    list += '&';
                list += std::to_string(learning::LevelKey(section, level, lang)) + "="
                    + std::to_string(level * 10 + (level % 2));
            }
    return list;
}

// Five languages with both sections complete; the records are stand-ins, since the comparison
// reads only the stamps.
class FullDevice : public BenchDevice {
public:
    FullDevice()
        : BenchDevice(kLanguages)
    {
        for (int lang = 0; lang < kLanguages; ++lang)
            for (int section = 0; section < 2; ++section) {
                prefs->WriteInt(persistence::LevelCountKey(lang, section), kSectionSizes[section]);
                for (int level = 0; level < kSectionSizes[section]; ++level) {
                    std::string key = persistence::RecordKey(0, lang, section * 1000 + level);
                    prefs->WriteString(key, "x");
                    prefs->WriteInt(persistence::IterKey(key), level * 10);
                }
            }
        prefs->WriteInt("ver", 2); // the records are placeholders: no conversion at start
        prefs->Flush();
        main->Start();
    }
};

// The controller's comparison: 2,800 stamps read from the store plus the list's parse.
void BM_SyncLevelsFullDevice(benchmark::State& state)
{
    FullDevice device;
    const std::string list = ServerList();
    for (auto _ : state) {
        bool ok = device.main->SyncLevels(list);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["fetch"] = static_cast<double>(device.main->syncData.levels[0].size());
    state.counters["send"] = static_cast<double>(device.main->syncData.levels[1].size());
}
BENCHMARK(BM_SyncLevelsFullDevice)->Unit(benchmark::kMillisecond);

// The pure comparison alone, stamps already in memory.
void BM_CompareSyncLevels(benchmark::State& state)
{
    std::vector<online::LanguageStamps> stamps(kLanguages);
    for (auto& language : stamps)
        for (int section = 0; section < 2; ++section)
            for (int level = 0; level < kSectionSizes[section]; ++level)
                language.levels[static_cast<size_t>(section)].push_back(level * 10);
    const std::string list = ServerList();
    for (auto _ : state) {
        auto lists = online::CompareSyncLevels(list, stamps);
        benchmark::DoNotOptimize(lists);
    }
}
BENCHMARK(BM_CompareSyncLevels)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace mirvella

BENCHMARK_MAIN();
