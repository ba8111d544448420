// A message screen's frame at 540×960, layout and draw included (software renderer into a
// surface, as a window without a GPU draws): a two-button message over the sync view, idle
// (target: median under 0.5 ms, 99th percentile under 2 ms, no heap allocation), the same idle
// frames drawn in full each time, and a frame in which a message is opened, replacing the one
// before, and laid out. Heap allocations are counted by this program's own operator new.
//   scripts/bench MessageFrame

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

// The sync view entered as its state steps enter it, a message over it, and a canvas.
struct MessageRig {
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
        Main& m = *device.main;
        m.state = 60;
        m.ScreenInit();
        m.InterfaceSwitch();
        m.ScreenClear();
        m.DownloadCreate();
        m.ScreenUpdate(false);
        m.state = 65;
        Show();
        return true;
    }
    void Show()
    {
        Main& m = *device.main;
        m.Message(
            m.InterfaceText(161), m.InterfaceText(162), [] {}, m.InterfaceText(51), [] {});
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

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Idle frames under the open message; with `isRedrawn` each is drawn in full, as after the
// window was covered, rather than left as the canvas already shows it.
void RunIdleFrames(benchmark::State& state, bool isRedrawn)
{
    MessageRig rig;
    if (!rig.Open()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i)
        rig.Frame(0); // warm every cache of the picture
    std::vector<double> ms;
    ms.reserve(100000);
    long allocated = 0;
    long frames = 0;
    long skipped = 0;
    for (auto _ : state) {
        if (isRedrawn)
            rig.canvas->Painter(); // the canvas no longer trusts its pixels
        const auto start = std::chrono::steady_clock::now();
        const long before = mirvella::bench::AllocationCount();
        rig.Frame(0);
        allocated += mirvella::bench::AllocationCount() - before;
        ms.push_back(Since(start));
        ++frames;
        skipped += rig.canvas->LastRenderWasSkipped() ? 1 : 0;
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["allocs_per_frame"]
        = frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
    state.counters["drawn_share"]
        = frames ? static_cast<double>(frames - skipped) / static_cast<double>(frames) : 0.0;
}

// Frames in which nothing moves under the open message.
void BM_MessageFrameIdle(benchmark::State& state)
{
    RunIdleFrames(state, false);
}
BENCHMARK(BM_MessageFrameIdle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frames, each drawn in full.
void BM_MessageFrameIdleRedrawn(benchmark::State& state)
{
    RunIdleFrames(state, true);
}
BENCHMARK(BM_MessageFrameIdleRedrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A frame that opens the message again: its nodes replaced, the screen laid out, drawn.
void BM_MessageOpenFrame(benchmark::State& state)
{
    MessageRig rig;
    if (!rig.Open()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    std::vector<double> ms;
    ms.reserve(100000);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rig.Show();
        rig.Frame(1.0f / 61.0f);
        ms.push_back(Since(start));
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
}
BENCHMARK(BM_MessageOpenFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
