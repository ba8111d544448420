// Speed of the toolkit's frame: layout and draw of a 200-node screen with the software renderer
// into a 540×960 surface (target: under 2 ms a frame), and the CPU an idle window costs at 31
// frames per second (target: under 5 % of one core). The idle measurement needs a display:
//   xvfb-run -a build-bench/bench/bench_UiBench --benchmark_filter=IdleWindow
// Without one it reports an error and the other benchmarks still run.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/host/SdlHost.h"
#include "platform/host/UiInput.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/render/Capture.h"
#include "platform/ui/render/Renderer.h"

namespace {

using mirvella::ui::Color;
using mirvella::ui::Node;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
const std::string kRing = std::string(MIRVELLA_SOURCE_DIR) + "/resources/ui/ring.png";

Node& Place(Node& parent, std::string name, float x, float y, float w, float h)
{
    Node& node = parent.AddChild(std::move(name));
    node.SetAnchors({0, 1}, {0, 1});
    node.SetPivot({0, 1});
    node.SetSizeDelta({w, h});
    node.SetAnchoredPosition({x, -y});
    return node;
}

void Label(Node& node, std::string text, int size, bool wrap = false)
{
    auto& t = node.AddText();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = Color::Rgba(0x1F, 0x24, 0x30);
    t.vAlign = mirvella::ui::VAlign::Middle;
    t.wrap = wrap;
}

int CountNodes(const Node& node)
{
    int count = 1;
    for (const auto& child : node.Children())
        count += CountNodes(*child);
    return count;
}

// A list screen like the app's part list: a head, a scrolled list of 20 items with a progress
// ring each, and a bottom bar: 200 nodes with the canvas.
void BuildListScreen(mirvella::ui::Scene& scene)
{
    Node& root = scene.Root();
    Node& background = root.AddChild("Background");
    background.SetSizeDelta({kWidth, kHeight});
    background.AddImage().color = Color::Rgba(0xF5, 0xF6, 0xFA);

    Node& head = Place(background, "Head", 0, 0, kWidth, 70);
    head.AddImage().color = Color::Rgba(0x2D, 0x5B, 0xA8);
    Place(head, "Icon", 16, 14, 42, 42).AddImage().glyph = 0xF2DC;
    Label(Place(head, "Title", 70, 0, 450, 70), "Words · part 3", 24);

    Node& list = Place(background, "List", 0, 80, kWidth, 800);
    auto& view = list.AddScrollView();
    Node& viewport = list.AddChild("Viewport");
    viewport.SetAnchors({0, 0}, {1, 1});
    viewport.SetSizeDelta({0, 0});
    Node& content = viewport.AddChild("Content");
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 20 * 96.0f});
    Node& bar = list.AddChild("Scrollbar");
    bar.SetAnchors({1, 0}, {1, 1});
    bar.SetPivot({1, 0.5f});
    bar.SetSizeDelta({6, 0});
    bar.AddImage().color = Color::Rgba(0xDA, 0xDD, 0xE5);
    Node& handle = bar.AddChild("Handle");
    handle.SetSizeDelta({0, 0});
    handle.AddImage().color = Color::Rgba(0x8A, 0x91, 0x9E);

    for (int i = 0; i < 20; ++i) {
        Node& item = Place(content, "Item_" + std::to_string(i), 16, 8 + i * 96.0f, 500, 88);
        auto& back = item.AddImage();
        back.color = Color::Rgba(0xFF, 0xFF, 0xFF);
        back.cornerRadius = 10;
        Label(Place(item, "Title", 100, 8, 300, 30), "Level " + std::to_string(i + 1), 20);
        Label(Place(item, "Description", 100, 40, 300, 40),
            "Greetings, numbers and the days of the week", 13, true);
        Place(item, "State", 440, 28, 32, 32).AddImage().glyph = 0xF33E;
        Node& progress = Place(item, "Progress", 12, 8, 72, 72);
        auto& track = Place(progress, "Track", 0, 0, 72, 72).AddImage();
        track.texture = kRing;
        track.color = Color::Rgba(0xDA, 0xDD, 0xE5);
        auto& segment = Place(progress, "Segment", 0, 0, 72, 72).AddImage();
        segment.texture = kRing;
        segment.color = Color::Rgba(0x2D, 0x5B, 0xA8);
        segment.fillMethod = mirvella::ui::FillMethod::Radial;
        segment.fillAmount = (i % 10) / 10.0f;
        Label(Place(progress, "Percent", 0, 0, 72, 72), std::to_string(i * 5) + " %", 14);
        Label(Place(item, "Stars", 410, 60, 80, 24), "★★☆", 14);
    }

    Node& bottom = Place(background, "Bottom", 0, 890, kWidth, 70);
    bottom.AddImage().color = Color::Rgba(0xE6, 0xE9, 0xF0);
    for (int i = 0; i < 5; ++i) {
        Node& button = Place(bottom, "Button_" + std::to_string(i), 20 + i * 104.0f, 10, 88, 50);
        auto& image = button.AddImage();
        image.color = Color::Rgba(0x2D, 0x5B, 0xA8);
        image.cornerRadius = 12;
        Place(button, "Icon", 29, 10, 30, 30).AddImage().glyph = 0xF40A;
    }
    view.Refresh();
}

// 200 nodes that all show: 100 rounded tiles with a text on each.
void BuildGrid(mirvella::ui::Scene& scene)
{
    Node& root = scene.Root();
    for (int i = 0; i < 100; ++i) {
        const float x = 10 + (i % 5) * 106.0f;
        const float y = 10 + (i / 5) * 47.0f;
        Node& tile = Place(root, "Tile_" + std::to_string(i), x, y, 100, 42);
        auto& image = tile.AddImage();
        image.color = Color::Rgba(0x3F, 0xA3, 0x4D);
        image.cornerRadius = 8;
        Label(Place(tile, "Text", 8, 0, 84, 42), "Item " + std::to_string(i), 15);
    }
}

// One frame: something moves (so every world transform is computed again), behaviours and
// scroll views update, and the screen is cleared and drawn.
void RunFrames(benchmark::State& state, void (*build)(mirvella::ui::Scene&))
{
    std::string error;
    auto canvas = mirvella::ui::render::OffscreenCanvas::Create(kWidth, kHeight, error);
    if (!canvas) {
        state.SkipWithError(error.c_str());
        return;
    }
    mirvella::ui::Scene scene(kWidth, kHeight);
    build(scene);
    state.counters["nodes"] = CountNodes(scene.Root());
    Node& moving = *scene.Root().Children().front();
    canvas->Render(scene, Color{0, 0, 0, 1}); // textures and text measured once, as on a screen
    float offset = 0.0f;
    for (auto _ : state) {
        offset = offset > 0.5f ? 0.0f : offset + 0.25f;
        moving.SetAnchoredPosition({offset, 0});
        scene.Update(1.0f / 61.0f);
        canvas->Render(scene, Color{0, 0, 0, 1});
        scene.EndFrame();
        benchmark::DoNotOptimize(canvas->Surface()->pixels);
    }
    state.counters["drawCalls"] = canvas->Painter().LastFrame().drawCalls;
}

void BM_LayoutAndDrawListScreen200(benchmark::State& state)
{
    RunFrames(state, BuildListScreen);
}
BENCHMARK(BM_LayoutAndDrawListScreen200)->Unit(benchmark::kMillisecond);

void BM_LayoutAndDrawGrid200(benchmark::State& state)
{
    RunFrames(state, BuildGrid);
}
BENCHMARK(BM_LayoutAndDrawGrid200)->Unit(benchmark::kMillisecond);

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage); // every thread of the process, the driver's too
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The window host's loop at 31 frames per second over a still list screen for three seconds.
// Reports the CPU share of one core. With `redrawAlways` every frame is drawn and shown even
// though nothing changed: the cost the change check saves.
void IdleWindow(
    benchmark::State& state, mirvella::host::SdlHost::RendererKind kind, bool redrawAlways)
{
    mirvella::host::SdlHost::Options options;
    options.size = {kWidth, kHeight};
    options.renderer = kind;
    std::string error;
    auto window = mirvella::host::SdlHost::Open(options, error);
    if (!window) {
        state.SkipWithError(("no window (run under xvfb-run -a): " + error).c_str());
        return;
    }
    if (!mirvella::ui::SharedFonts().IsReady())
        mirvella::ui::SharedFonts().Init(error);
    mirvella::ui::Scene scene(kWidth, kHeight);
    BuildListScreen(scene);
    mirvella::ui::render::Renderer renderer(window->Renderer());
    window->SetTargetFrameRate(31);

    for (auto _ : state) {
        int frames = 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        window->Run(
            [&](const mirvella::host::FrameInput& input) {
                mirvella::host::DispatchInput(input, scene);
                scene.Update(input.frameTime);
                scene.EndFrame();
                ++frames;
                return std::chrono::steady_clock::now() - start < std::chrono::seconds(3);
            },
            [&](SDL_Renderer*) { renderer.Draw(scene); },
            [&] { return !redrawAlways && !renderer.HasChanged(scene); });
        const double wall
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = CpuSeconds() - cpuStart;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
        state.counters["fps"] = frames / wall;
        state.counters["software"] = window->IsSoftwareRenderer() ? 1 : 0;
        state.counters["presented"] = static_cast<double>(window->FramesPresented());
    }
}

void BM_IdleWindow31Fps(benchmark::State& state)
{
    IdleWindow(state, mirvella::host::SdlHost::RendererKind::AcceleratedIfAvailable, false);
}
BENCHMARK(BM_IdleWindow31Fps)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleWindow31FpsSoftware(benchmark::State& state)
{
    IdleWindow(state, mirvella::host::SdlHost::RendererKind::Software, false);
}
BENCHMARK(BM_IdleWindow31FpsSoftware)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleWindow31FpsRedrawingEveryFrame(benchmark::State& state)
{
    IdleWindow(state, mirvella::host::SdlHost::RendererKind::Software, true);
}
BENCHMARK(BM_IdleWindow31FpsRedrawingEveryFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
