// Start-up against the size of the store: opening the preference store and reading the levels
// of the section on screen (350 levels of one language, in one read batch), for a store that
// holds one language of progress and for one that holds ten. The two should cost about the
// same: what a start pays for must grow with what it loads, not with everything stored.
// Also one key's read among ten languages, as `mirvella-tool prefs get` does it.
#include "app/persistence/Keys.h"
#include "platform/codec/Base64.h"
#include "platform/store/Preferences.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using mirvella::store::Preferences;

constexpr int kLevels = 350; // stored levels per language: about 2.7 MB

std::string LevelValue(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(5700);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return mirvella::codec::Base64Encode(bytes); // 7,600 characters, a level with full histories
}

std::string LevelKey(int lang, int level)
{
    return mirvella::persistence::RecordKey(0, lang, level);
}

// A closed store file holding `languages` languages of progress, made once per size.
struct StoreOfLanguages {
    mirvella::testing::TempDir dir;
    std::filesystem::path file = dir.path / "prefs.sqlite";

    explicit StoreOfLanguages(int languages)
    {
        std::string error;
        auto prefs = Preferences::Open(file, error);
        if (!prefs) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        for (int lang = 0; lang < languages; ++lang) {
            for (int level = 0; level < kLevels; ++level)
                prefs->WriteString(LevelKey(lang, level),
                    LevelValue(static_cast<unsigned>(lang * kLevels + level)));
            if (!prefs->Flush())
                std::abort();
        }
    }
};

const StoreOfLanguages& StoreWith(int languages)
{
    static std::map<int, std::unique_ptr<StoreOfLanguages>> stores;
    auto& store = stores[languages];
    if (!store)
        store = std::make_unique<StoreOfLanguages>(languages);
    return *store;
}

Preferences OpenOrAbort(const std::filesystem::path& file)
{
    std::string error;
    auto prefs = Preferences::Open(file, error);
    if (!prefs) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return std::move(*prefs);
}

// Arg: the languages of progress in the store. The section shown is language 0's.
void BM_StartWithLanguagesStored(benchmark::State& state)
{
    const StoreOfLanguages& store = StoreWith(static_cast<int>(state.range(0)));
    state.counters["store_MB"]
        = static_cast<double>(std::filesystem::file_size(store.file)) / (1024.0 * 1024.0);
    for (auto _ : state) {
        Preferences prefs = OpenOrAbort(store.file);
        Preferences::ReadBatch batch(prefs);
        size_t bytes = 0;
        for (int level = 0; level < kLevels; ++level)
            bytes += prefs.ReadString(LevelKey(0, level), "").size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_StartWithLanguagesStored)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// One key of a ten-language store, the store opened for it as a tool does.
void BM_FindOneKeyAmongTenLanguages(benchmark::State& state)
{
    const StoreOfLanguages& store = StoreWith(10);
    for (auto _ : state) {
        std::string error;
        auto prefs = Preferences::Open(store.file, error, mirvella::store::StoreAccess::ReadOnly);
        benchmark::DoNotOptimize(prefs->Find(LevelKey(9, kLevels - 1)));
    }
}
BENCHMARK(BM_FindOneKeyAmongTenLanguages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
