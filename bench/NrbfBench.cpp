// The stored text of one level: 30 records with full histories (20 + 20 entries), about 7.6 KB
// of Base64, decoded and encoded with the Base64 step included, as the catalogue load and level
// saving do it. Also the stream alone, to see what Base64 costs.
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include <benchmark/benchmark.h>

#include "platform/codec/Base64.h"
#include "platform/codec/Nrbf.h"

namespace {

using namespace mirvella;
using namespace mirvella::codec;

// The .NET formatter's stream of such a level, from the test fixtures.
std::string LevelText()
{
    std::ifstream in(
        std::string(MIRVELLA_SOURCE_DIR) + "/tests/fixtures/nrbf/level-30-records.b64");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

std::vector<phraseState2> LevelRecords(benchmark::State& state)
{
    auto read = StringToObject(LevelText());
    if (!read || !std::holds_alternative<std::vector<phraseState2>>(*read)) {
        state.SkipWithError("the level fixture does not read");
        return {};
    }
    return std::get<std::vector<phraseState2>>(*read);
}

void StringToObjectOfALevel(benchmark::State& state)
{
    const std::string text = LevelText();
    for (auto _ : state) {
        auto records = StringToObject(text);
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(StringToObjectOfALevel);

void ObjectToStringOfALevel(benchmark::State& state)
{
    const auto records = LevelRecords(state);
    size_t size = 0;
    for (auto _ : state) {
        std::string text = ObjectToString(records);
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["text_bytes"] = static_cast<double>(size);
}
BENCHMARK(ObjectToStringOfALevel);

void NrbfReadOfALevel(benchmark::State& state)
{
    const auto stream = Base64Decode(LevelText()).value_or(std::vector<uint8_t>{});
    for (auto _ : state) {
        auto records = NrbfRead(stream);
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(NrbfReadOfALevel);

void NrbfWriteOfALevel(benchmark::State& state)
{
    const auto records = LevelRecords(state);
    for (auto _ : state) {
        auto stream = NrbfWrite(records);
        benchmark::DoNotOptimize(stream);
    }
}
BENCHMARK(NrbfWriteOfALevel);

} // namespace

BENCHMARK_MAIN();
