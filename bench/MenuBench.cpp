// Opening a menu panel with its animation over the section list: every frame step (the
// controller's step, the behaviours and the layout of the scene) from the frame that opens the
// main menu through its 0.3 s slide, and the frames that close it again, at 540×960 and
// 1080×1920 (target: median under 1 ms, 99th percentile under 2 ms). Panels are built anew each
// time, as a learner's touch on the menu button does.
//   scripts/bench Menu
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "tests/support/IntroActionOkStandIn.h"
#include "tests/support/SceneDevice.h"

namespace {

using mirvella::Main;

double Percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_MenuOpenFrames(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    mirvella::testing::SceneDevice device(w, h);
    std::string error;
    if (!device.Open(true, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Main& m = *device.main;
    m.gameLangSrc = 0;
    m.gameLangDest = 2;
    m.InterfaceLoad();
    m.liveScreenWidth = w;
    m.liveScreenHeight = h;
    m.GameSectionInit();
    const float dt = 1.0f / 61.0f;
    const auto step = [&] {
        m.frameTime = dt;
        m.gameTime += dt;
        m.FrameStep(false);
        device.scene.Update(dt);
        device.scene.EndFrame();
    };
    for (int i = 0; i < 120; ++i) // the list's entrance ends
        step();
    std::vector<double> ms;
    ms.reserve(100000);
    for (auto _ : state) {
        // The opening frame, the slide in, then the close and its slide out.
        auto start = std::chrono::steady_clock::now();
        m.MenuOpen(100, false);
        step();
        ms.push_back(Since(start));
        for (int i = 0; i < 20; ++i) {
            start = std::chrono::steady_clock::now();
            step();
            ms.push_back(Since(start));
        }
        start = std::chrono::steady_clock::now();
        m.MenuClose();
        step();
        ms.push_back(Since(start));
        for (int i = 0; i < 20; ++i) {
            start = std::chrono::steady_clock::now();
            step();
            ms.push_back(Since(start));
        }
        if (m.stateMenu != 0) {
            state.SkipWithError("the menu did not close");
            return;
        }
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1.0);
}
BENCHMARK(BM_MenuOpenFrames)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
