// The frame loop while the background intro plays with the window minimised: the app's frames
// (state machine, clocks, phrase service polls) plus the mixer's rendering of those frames'
// audio, timed in CPU seconds of this process and reported as the share of one core at the
// frame rate the app asks for (target: under 5 %).
//   scripts/bench BackgroundIntro

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/controller/FrameLoop.h"
#include "app/controller/Main.h"
#include "bench/BenchDevice.h"
#include "platform/device/Mixer.h"
#include "platform/device/PhraseService.h"
#include "platform/host/HeadlessHost.h"

namespace {

using mirvella::BenchDevice;
using mirvella::Main;
namespace device = mirvella::device;

constexpr int kLevelId = 1005;

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A started app that has handed a ten-phrase level to the background player and gone away.
struct Minimised {
    Minimised()
        : device(2)
    {
        Main& main = *device.main;
        main.platform.host = &host;
        main.Start();
        std::filesystem::create_directories(device.dir / "data");
        std::ofstream(device.dir / "data" / device::PhraseService::LevelFileName(kLevelId, 0))
            << "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n";
        std::ofstream(device.dir / "data" / device::PhraseService::LevelFileName(kLevelId, 1))
            << "один\nдва\nтри\nчетыре\nпять\nшесть\nсемь\nвосемь\nдевять\nдесять\n";
        device.phrases->AttachVoice(mixer, {"en", "ru"});
        main.gameLangSrc = 0;
        main.gameLangDest = 1;
        main.gameSection = 1;
        main.gameLevel = 5;
        main.gameMode = 8;
        main.gameBgRepeat = 5; // long enough to outlast the measurement
        for (int i = 0; i < 10; ++i)
            main.phrasesLoc.push_back(kLevelId * 1000 + i);
        main.state = 132;
        main.BackgroundIntroStart();
        // The host's clock is virtual: the player gets ready first, so the loading deadline
        // cannot pass while it synthesises.
        for (int i = 0; i < 60000 && device.phrases->ServiceLoadingProgress() != 100; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < 10 && main.state == 132; ++i)
            mirvella::controller::RunFrame(main, host.AdvanceFrame());
        ready = main.state != 132 && host.IsInBackground();
        frame.resize(static_cast<size_t>(device::Mixer::kRate / host.TargetFrameRate()));
    }

    void Frame()
    {
        mirvella::controller::RunFrame(*device.main, host.AdvanceFrame());
        mixer.Render(frame);
    }

    device::Mixer mixer;
    BenchDevice device;
    mirvella::host::HeadlessHost host;
    std::vector<int16_t> frame;
    bool ready = false;
};

void BM_MinimisedBackgroundIntro(benchmark::State& state)
{
    Minimised app;
    if (!app.ready) {
        state.SkipWithError("the background intro did not start");
        return;
    }
    long frames = 0;
    int peak = 0;
    const double start = CpuSeconds();
    for (auto _ : state) {
        app.Frame();
        ++frames;
        peak = std::max(
            peak, static_cast<int>(*std::max_element(app.frame.begin(), app.frame.end())));
    }
    const double cpuPerFrame = (CpuSeconds() - start) / static_cast<double>(frames);
    if (peak == 0 || !app.mixer.IsPlaying(device::AudioGroup::Background)) {
        state.SkipWithError("the background intro was not heard throughout");
        return;
    }
    state.counters["state"] = app.device.main->state;
    state.counters["fps"] = app.host.TargetFrameRate();
    state.counters["cpu_percent_of_core"] = cpuPerFrame * app.host.TargetFrameRate() * 100.0;
}
BENCHMARK(BM_MinimisedBackgroundIntro)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
