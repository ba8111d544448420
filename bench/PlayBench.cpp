// The play screen's frame at 540×960 with the words section's real texts: the frame step
// (question phases, answers, the next question's buttons and their layout), behaviours and draw
// into a software surface (target: median under 1 ms, 99th percentile under 2 ms); the same with
// the quiz buttons laid out again in every frame; and laying out the buttons of a long
// phrases-section question, unit search included (target: under 200 µs).
//   scripts/bench Play

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/controller/Main.h"
#include "app/persistence/Keys.h"
#include "platform/device/PhraseService.h"
#include "platform/store/Preferences.h"
#include "platform/text/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Node.h"
#include "platform/ui/render/Capture.h"
#include "tests/support/SceneDevice.h"

namespace {

using mirvella::Main;

struct PlayRig {
    mirvella::testing::SceneDevice device{540, 960};
    std::unique_ptr<mirvella::ui::render::OffscreenCanvas> canvas;
    std::string error;

    Main& M() { return *device.main; }

    bool Open()
    {
        if (!device.Open(true, error))
            return false;
        canvas = mirvella::ui::render::OffscreenCanvas::Create(540, 960, error);
        if (!canvas)
            return false;
        WriteTexts();
        for (int lang = 0; lang < 5; ++lang)
            device.prefs->WriteInt(mirvella::persistence::LevelCountKey(lang, 0), 34);
        M().gameLangSrc = 1;
        M().gameLangDest = 0;
        M().gameHelp = 0xffff;
        M().InterfaceLoad();
        M().gameSection = 0;
        M().GameLoadInit();
        while (M().state == 55)
            M().GameLoad();
        return Start();
    }
    void WriteTexts()
    {
        std::ifstream in(
            std::filesystem::path(MIRVELLA_SOURCE_DIR) / "content/sources/section0.tsv");
        std::stringstream all;
        all << in.rdbuf();
        std::map<std::pair<int, int>, std::string> files;
        std::istringstream lines(all.str());
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            auto cells = mirvella::text::SplitAt(line, '\t');
            if (cells.size() < 6)
                continue;
            const int level = std::stoi(std::string(cells[0].substr(0, cells[0].find('.'))));
            for (int lang = 0; lang < 5; ++lang)
                files[{level, lang}] += std::string(cells[static_cast<size_t>(lang) + 1]) + "\n";
        }
        std::filesystem::create_directories(device.dir / "data");
        for (const auto& [key, text] : files)
            std::ofstream(device.dir / "data"
                    / mirvella::device::PhraseService::LevelFileName(key.first, key.second),
                std::ios::binary)
                << text;
    }
    bool Start()
    {
        M().gameLevel = 0;
        M().gameMode = 1;
        M().state = 130;
        Frame(0.016f, false);
        for (int i = 0; i < 20000 && M().state == 132; ++i) {
            Frame(0.016f, false);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return M().state == 135;
    }
    void Frame(float dt, bool draw)
    {
        M().frameTime = dt;
        M().liveScreenWidth = device.scene.Width();
        M().liveScreenHeight = device.scene.Height();
        M().FrameStep(false);
        device.scene.Update(dt);
        device.scene.EndFrame();
        if (draw)
            canvas->Render(device.scene, M().Skin().gameBackgroundColor);
    }
    // The learner answers as soon as a question waits: right, so the lesson moves on.
    void Learner()
    {
        if (M().state >= 140)
            Start();
        if (M().state == 135 && M().questionState == 2)
            if (auto* b = M().gameButtonsObj->FindChild(
                    "Button_answer_" + std::to_string(M().gameQuestion)))
                b->GetButton()->Click();
    }
};

double Percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

template <class Step> void TimeFrames(benchmark::State& state, PlayRig& rig, Step step)
{
    std::vector<double> ms;
    ms.reserve(200000);
    for (auto _ : state) {
        rig.Learner();
        const auto start = std::chrono::steady_clock::now();
        step();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
}

// Frames at 61 per second through a learn lesson answered right, lesson after lesson.
void BM_PlayFrame(benchmark::State& state)
{
    PlayRig rig;
    if (!rig.Open()) {
        state.SkipWithError(rig.error.empty() ? "the lesson did not start" : rig.error.c_str());
        return;
    }
    TimeFrames(state, rig, [&rig] { rig.Frame(1.0f / 61.0f, true); });
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with the quiz buttons laid out again in every frame, as during a rotation.
void BM_PlayFrameRelayout(benchmark::State& state)
{
    PlayRig rig;
    if (!rig.Open()) {
        state.SkipWithError(rig.error.empty() ? "the lesson did not start" : rig.error.c_str());
        return;
    }
    TimeFrames(state, rig, [&rig] {
        rig.M().ButtonNextShow(false);
        rig.M().ButtonQuestionAnswerStagesShow(false);
        rig.Frame(1.0f / 61.0f, true);
    });
}
BENCHMARK(BM_PlayFrameRelayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A phrases-section question of the longest line: the sentence and its three wordings as answers,
// laid out with the unit searched afresh each time.
void BM_QuizLayoutLongest(benchmark::State& state)
{
    PlayRig rig;
    if (!rig.Open()) {
        state.SkipWithError(rig.error.empty() ? "the lesson did not start" : rig.error.c_str());
        return;
    }
    Main& m = rig.M();
    std::string longest;
    for (const std::string& line : m.phrasesInterface)
        if (line.size() > longest.size() && line.size() < 120
            && line.find('|') == std::string::npos)
            longest = line;
    for (auto& line : m.phrasesDest)
        line = longest + "|" + longest + "!|" + longest + "?";
    for (auto& line : m.phrasesSrc)
        line = longest + "|" + longest + "!|" + longest + "?";
    m.gameSection = 1;
    m.PlayQuestion(); // buttons of a fresh question; the answers are the three wordings
    state.counters["chars"] = static_cast<double>(longest.size());
    for (auto _ : state) {
        m.baseUnitAdaptive = 0.0f;
        m.ButtonNextShow(false);
        m.ButtonQuestionAnswerStagesShow(false);
    }
}
BENCHMARK(BM_QuizLayoutLongest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
