// The intro's frame at 540×960, behaviours, layout and draw included (software renderer into a
// surface, as a window without a GPU draws): while the cover fades (target: median under 0.5 ms,
// 99th percentile under 2 ms), the same frames each drawn in full, and idle, when nothing moves
// (target: no heap allocation). Heap allocations are counted by this program's own operator new.
//   scripts/bench IntroFrame

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "bench/CountingAllocator.h"
#include "platform/ui/render/Capture.h"
#include "tests/support/IntroActionOkStandIn.h"
#include "tests/support/SceneDevice.h"

namespace {

using mirvella::Main;

// The intro entered as its state steps enter it, with a canvas to draw into.
struct IntroRig {
    mirvella::testing::SceneDevice device{540, 960};
    std::unique_ptr<mirvella::ui::render::OffscreenCanvas> canvas;
    std::string error;

    bool Open()
    {
        if (!device.Open(true, error))
            return false;
        canvas = mirvella::ui::render::OffscreenCanvas::Create(540, 960, error);
        if (!canvas)
            return false;
        Enter();
        return true;
    }
    void Enter()
    {
        Main& m = *device.main;
        m.state = 0;
        m.ScreenInit();
        m.InterfaceSwitch();
        m.IntroCreate();
        m.ScreenUpdate(false);
        m.state = 5;
    }
    void Frame(float dt)
    {
        device.Frame(dt);
        canvas->Render(device.scene, device.main->Skin().gameBackgroundColor);
    }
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

// Frames at 61 per second through the fades; the intro starts again whenever it ends. With
// `isRedrawn` every frame is drawn in full, also those the canvas could keep as they are.
void RunAnimatedFrames(benchmark::State& state, bool isRedrawn)
{
    IntroRig rig;
    if (!rig.Open()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    std::vector<double> ms;
    ms.reserve(100000);
    long drawn = 0;
    for (auto _ : state) {
        if (rig.device.main->state != 5)
            rig.Enter();
        if (isRedrawn)
            rig.canvas->Painter(); // the canvas no longer trusts its pixels
        const auto start = std::chrono::steady_clock::now();
        rig.Frame(1.0f / 61.0f);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        drawn += rig.canvas->LastRenderWasSkipped() ? 0 : 1;
    }
    Report(state, ms);
    state.counters["drawn_share"]
        = ms.empty() ? 0.0 : static_cast<double>(drawn) / static_cast<double>(ms.size());
}

void BM_IntroFrameAnimated(benchmark::State& state)
{
    RunAnimatedFrames(state, false);
}
BENCHMARK(BM_IntroFrameAnimated)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_IntroFrameAnimatedRedrawn(benchmark::State& state)
{
    RunAnimatedFrames(state, true);
}
BENCHMARK(BM_IntroFrameAnimatedRedrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Frames in which nothing moves (the clock stands, the cover waits on its delay).
void BM_IntroFrameIdle(benchmark::State& state)
{
    IntroRig rig;
    if (!rig.Open()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    for (int i = 0; i < 80; ++i)
        rig.Frame(1.0f / 61.0f); // the logo revealed; the hold has begun
    for (int i = 0; i < 10; ++i)
        rig.Frame(0); // warm every cache of the idle picture
    std::vector<double> ms;
    ms.reserve(100000);
    long allocated = 0;
    long frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const long before = mirvella::bench::AllocationCount();
        rig.Frame(0);
        allocated += mirvella::bench::AllocationCount() - before;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        ++frames;
    }
    Report(state, ms);
    state.counters["allocs_per_frame"]
        = frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_IntroFrameIdle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
