// The app's frame at 540×960: the frame loop (state machine, input, behaviours, end of frame,
// store flush) and the draw of the scene into a software surface, in the intro (waiting for its
// animation) and on a screen with a message open. Targets: median under 0.5 ms, 99th percentile
// under 2 ms, and no heap allocation in an idle frame (counted by a counting operator new and
// reported as allocs/frame).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/controller/FrameLoop.h"
#include "bench/BenchDevice.h"
#include "bench/CountingAllocator.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Scene.h"
#include "platform/ui/render/Capture.h"

namespace {

using mirvella::BenchDevice;
using mirvella::Main;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// A started app in the given state, with its host, scene and an offscreen canvas to draw into.
struct App {
    App()
        : device(5)
        , host(kWidth, kHeight)
        , scene(kWidth, kHeight)
    {
        std::string error;
        canvas = mirvella::ui::render::OffscreenCanvas::Create(kWidth, kHeight, error);
        Main& main = *device.main;
        main.platform.host = &host;
        main.platform.scene = &scene;
        main.Start();
    }

    void Frame()
    {
        mirvella::controller::RunFrame(*device.main, host.AdvanceFrame());
        canvas->Render(scene, mirvella::ui::Color{0, 0, 0, 1});
    }

    BenchDevice device;
    mirvella::host::HeadlessHost host;
    mirvella::ui::Scene scene;
    std::unique_ptr<mirvella::ui::render::OffscreenCanvas> canvas;
};

// Runs frames, timing each one; reports the median and the 99th percentile of a frame and the
// heap allocations per frame.
void RunIdleFrames(benchmark::State& state, App& app)
{
    for (int i = 0; i < 10; ++i) // settle: the first frames build the screen
        app.Frame();
    std::vector<double> millis;
    millis.reserve(1 << 20);
    const long before = mirvella::bench::AllocationCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        app.Frame();
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    const long allocated = mirvella::bench::AllocationCount() - before;
    std::sort(millis.begin(), millis.end());
    state.counters["allocs/frame"]
        = static_cast<double>(allocated) / static_cast<double>(millis.size());
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"]
        = millis[static_cast<size_t>(0.99 * static_cast<double>(millis.size() - 1))];
}

void IntroFrame(benchmark::State& state)
{
    App app;
    while (app.device.main->state != 7) // the info request has ended; the logo shows
        app.Frame();
    RunIdleFrames(state, app);
}
BENCHMARK(IntroFrame)->Iterations(3000);

void MessageFrame(benchmark::State& state)
{
    App app;
    Main& main = *app.device.main;
    main.state = 135;
    main.GameBreak();
    RunIdleFrames(state, app);
}
BENCHMARK(MessageFrame)->Iterations(3000);

} // namespace

BENCHMARK_MAIN();
