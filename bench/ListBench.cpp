// The list screens over a full words section (350 levels loaded):
// - scrolling the level list of its last part: one frame step (the controller's step, the
//   behaviours and the layout of the scene) per frame while the list scrolls, at 540×960 and
//   1080×1920 (target: median under 1 ms, 99th percentile under 2 ms); the same with the software
//   draw into a surface reported beside it;
// - building the part list (its start handler: geometry, the items, their layout) after the
//   catalogue load (target: under 2 ms).
//   scripts/bench List

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/render/Capture.h"
#include "tests/support/SceneDevice.h"

namespace {

using mirvella::Main;

constexpr int kLevels = 350;

struct ListRig {
    std::unique_ptr<mirvella::testing::SceneDevice> device;
    std::unique_ptr<mirvella::ui::render::OffscreenCanvas> canvas;
    std::string error;

    bool Open(int width, int height)
    {
        device = std::make_unique<mirvella::testing::SceneDevice>(width, height);
        if (!device->Open(true, error))
            return false;
        canvas = mirvella::ui::render::OffscreenCanvas::Create(width, height, error);
        if (!canvas)
            return false;
        Main& m = *device->main;
        m.gameLangSrc = 0;
        m.gameLangDest = 2;
        m.InterfaceLoad();
        m.gameSection = 0;
        m.levelStates.assign(kLevels, mirvella::levelState{0.6f, 0.3f, 45, 2});
        m.levelAmount.assign(kLevels, 30);
        m.favLevels.assign(kLevels, {});
        m.favStates.assign(kLevels, {});
        for (int& n : m.gameLangLevels)
            n = kLevels;
        m.liveScreenWidth = width;
        m.liveScreenHeight = height;
        return true;
    }
    Main& M() { return *device->main; }
};

double Percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

void Report(benchmark::State& state, const std::vector<double>& ms)
{
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The level list of the section's last part, scrolled up and down a few pixels a frame.
void LevelListScroll(benchmark::State& state, bool draw)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    ListRig rig;
    if (!rig.Open(w, h)) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    Main& m = rig.M();
    m.gamePart = 19;
    m.state = 110;
    m.FrameStep(false);
    for (int i = 0; i < 120; ++i) // the entrance ends
        rig.device->Frame(1.0f / 61.0f);
    mirvella::ui::ScrollView* view
        = mirvella::presentation::Child(*m.interfaceListObj, "ButtonsArea").GetScrollView();
    float step = 0.02f * static_cast<float>(h);
    std::vector<double> ms;
    ms.reserve(100000);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (view->ScrollY() + step > view->MaxScroll() || view->ScrollY() + step < 0)
            step = -step;
        view->ScrollBy(step);
        m.frameTime = 1.0f / 61.0f;
        m.FrameStep(false);
        rig.device->scene.Update(m.frameTime);
        rig.device->scene.EndFrame();
        if (draw)
            rig.canvas->Render(rig.device->scene, m.Skin().gameBackgroundColor);
        ms.push_back(Since(start));
    }
    Report(state, ms);
}

void BM_LevelListScrollFrame(benchmark::State& state)
{
    LevelListScroll(state, false);
}
BENCHMARK(BM_LevelListScrollFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_LevelListScrollFrameWithDraw(benchmark::State& state)
{
    LevelListScroll(state, true);
}
BENCHMARK(BM_LevelListScrollFrameWithDraw)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The part list's start handler over the loaded section; the old items are swept between
// iterations, outside the timing, as the frame's end does.
void BM_PartListBuild(benchmark::State& state)
{
    ListRig rig;
    if (!rig.Open(540, 960)) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    Main& m = rig.M();
    std::vector<double> ms;
    ms.reserve(100000);
    for (auto _ : state) {
        m.state = 100;
        const auto start = std::chrono::steady_clock::now();
        m.GamePartInit();
        ms.push_back(Since(start));
        state.PauseTiming();
        rig.device->scene.EndFrame();
        state.ResumeTiming();
    }
    Report(state, ms);
}
BENCHMARK(BM_PartListBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
