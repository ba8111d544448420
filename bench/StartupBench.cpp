// Cold start of the app to its first drawn frame, beside a minimal SDL program that opens a
// window of the same size and draws one frame, measured in the same run (target: the app under
// 150 ms; the ratio shows what the app adds). Both are started as new processes. It needs a
// display:
//   xvfb-run -a build-bench/bench/bench_StartupBench
// The minimal program is this benchmark itself started with --minimal-window.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr const char* kMinimalFlag = "--minimal-window";

// The minimal program: a window, a renderer, one cleared frame, a line on stderr.
int MinimalWindow()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        kWidth, kHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr)
        return 1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    std::fputs("mirvella: first frame drawn\n", stderr);
    SDL_RenderPresent(renderer);
    SDL_Delay(50);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

std::filesystem::path SelfDir()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Starts the program and returns the milliseconds until it writes the first-frame line on
// stderr, or a negative number when it never does within 10 s. The program is then stopped.
double MillisToFirstFrame(const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    double millis = -1;
    std::string seen;
    while (spawned == 0) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0)
            break;
        char buffer[512];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(got));
        if (seen.find("first frame drawn") != std::string::npos) {
            millis = std::chrono::duration<double, std::milli>(
                std::chrono::steady_clock::now() - start)
                         .count();
            break;
        }
    }
    close(pipeFds[0]);
    if (spawned == 0) {
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
    }
    return millis;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void ColdStartToFirstFrame(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    const std::string self = (SelfDir() / "bench_StartupBench").string();
    const std::string app = (SelfDir() / "../app/mirvella").lexically_normal().string();
    std::vector<double> baseline;
    std::vector<double> started;
    for (auto _ : state) {
        mirvella::testing::TempDir dir;
        const double minimal = MillisToFirstFrame({self, kMinimalFlag});
        const double full
            = MillisToFirstFrame({app, "--verbose", "--data-dir", (dir.path / "data").string()});
        if (minimal < 0 || full < 0) {
            state.SkipWithError("a program did not draw its first frame");
            return;
        }
        baseline.push_back(minimal);
        started.push_back(full);
        state.SetIterationTime(full / 1000.0);
    }
    state.counters["minimal_ms"] = Median(baseline);
    state.counters["app_ms"] = Median(started);
    state.counters["ratio"] = Median(started) / Median(baseline);
}
BENCHMARK(ColdStartToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], kMinimalFlag) == 0)
        return MinimalWindow();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
