// The preference store under the load of a catalogue load (350 stored levels read) and of a
// sync (350 levels written), with values of the size of a level with full histories: about
// 7.6 KB of Base64 text. Also the cost of one durable commit, per frame and per write, and
// SQLite's own commit cost under synchronous NORMAL and FULL for comparison.
#include "platform/codec/Base64.h"
#include "platform/store/Preferences.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using mirvella::store::Preferences;

constexpr int kLevels = 350;

std::string LevelValue(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(5700);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return mirvella::codec::Base64Encode(bytes); // 7,600 characters
}

std::string LevelKey(int i)
{
    return "0_1_level_" + std::to_string(1000 + i);
}

// A store file in a fresh directory on the disk of the temporary directory, removed at the end.
struct BenchStore {
    mirvella::testing::TempDir dir;
    std::optional<Preferences> prefs; // closed before the directory goes

    BenchStore()
    {
        std::string error;
        prefs = Preferences::Open(dir.path / "prefs.sqlite", error);
        if (!prefs) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
    }
    void Fill()
    {
        for (int i = 0; i < kLevels; ++i)
            prefs->WriteString(LevelKey(i), LevelValue(static_cast<unsigned>(i)));
        if (!prefs->Flush())
            std::abort();
    }
};

void BM_Read350Levels(benchmark::State& state)
{
    BenchStore store;
    store.Fill();
    size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLevels; ++i)
            bytes += store.prefs->ReadString(LevelKey(i), "").size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kLevels);
}
BENCHMARK(BM_Read350Levels)->Unit(benchmark::kMillisecond);

void BM_Read350LevelsInOneReadBatch(benchmark::State& state)
{
    BenchStore store;
    store.Fill();
    size_t bytes = 0;
    for (auto _ : state) {
        Preferences::ReadBatch batch(*store.prefs);
        for (int i = 0; i < kLevels; ++i)
            bytes += store.prefs->ReadString(LevelKey(i), "").size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kLevels);
}
BENCHMARK(BM_Read350LevelsInOneReadBatch)->Unit(benchmark::kMillisecond);

void BM_Write350LevelsThenFlush(benchmark::State& state)
{
    BenchStore store;
    store.Fill();
    const std::string value = LevelValue(99);
    for (auto _ : state) {
        for (int i = 0; i < kLevels; ++i)
            store.prefs->WriteString(LevelKey(i), value);
        if (!store.prefs->Flush())
            state.SkipWithError("flush failed");
    }
    state.SetItemsProcessed(state.iterations() * kLevels);
}
BENCHMARK(BM_Write350LevelsThenFlush)->Unit(benchmark::kMillisecond);

void BM_Write350LevelsFlushingEach(benchmark::State& state)
{
    BenchStore store;
    store.Fill();
    const std::string value = LevelValue(98);
    for (auto _ : state) {
        for (int i = 0; i < kLevels; ++i) {
            store.prefs->WriteString(LevelKey(i), value);
            if (!store.prefs->Flush())
                state.SkipWithError("flush failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kLevels);
}
BENCHMARK(BM_Write350LevelsFlushingEach)->Unit(benchmark::kMillisecond);

// One frame that saved one level: the write and its durable commit.
void BM_FlushOfOneWrite(benchmark::State& state)
{
    BenchStore store;
    store.Fill();
    const std::string value = LevelValue(97);
    int i = 0;
    for (auto _ : state) {
        store.prefs->WriteString(LevelKey(i++ % kLevels), value);
        if (!store.prefs->Flush())
            state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_FlushOfOneWrite)->Unit(benchmark::kMicrosecond);

// A frame with nothing to save: what the frame loop pays for calling Flush() every frame.
void BM_FlushWithNothingPending(benchmark::State& state)
{
    BenchStore store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.prefs->Flush());
}
BENCHMARK(BM_FlushWithNothingPending);

// Start-up: opening a store of 350 stored levels, closed cleanly (no full check).
void BM_OpenAndCheckAStoreOf350Levels(benchmark::State& state)
{
    BenchStore store;
    store.Fill();
    const fs::path file = store.prefs->File();
    store.prefs.reset();
    for (auto _ : state) {
        std::string error;
        auto prefs = Preferences::Open(file, error);
        if (!prefs)
            state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_OpenAndCheckAStoreOf350Levels)->Unit(benchmark::kMillisecond);

// SQLite alone: one autocommitted 7.6 KB upsert in WAL mode; argument 1 = synchronous NORMAL,
// 2 = FULL.
void BM_SqliteCommitOfOneWrite(benchmark::State& state)
{
    BenchStore store;
    store.Fill();
    store.prefs.reset();
    sqlite3* db = nullptr;
    sqlite3_open((store.dir.path / "prefs.sqlite").c_str(), &db);
    sqlite3_exec(db, state.range(0) == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value",
        -1, &upsert, nullptr);
    const std::string value = LevelValue(96);
    int i = 0;
    for (auto _ : state) {
        std::string key = LevelKey(i++ % kLevels);
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        if (sqlite3_step(upsert) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(upsert);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteCommitOfOneWrite)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
