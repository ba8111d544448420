// The cost of preparing one question (DictionaryGenerate) in a lesson of 30 entries, per mode.
// Target: under 20 µs a question.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/controller/Main.h"
#include "tests/support/TestDevice.h"

namespace {

using namespace mirvella;

// Each benchmark function hands a mode and a section to RunLesson, which builds a Lesson before
// the timed loop, so filling the lists is not measured. The loop then asks the same Main for one
// question per iteration. Whatever a question changes in that Main stays for the next one, so the
// loop itself puts back the reverse flag and, in some modes, the lesson's starting count.
const char* const kWords[30] = {"Hello", "Goodbye", "Thank you", "Please", "Water", "Bread",
    "Apple", "House", "Street", "Window", "Morning", "Evening", "Friend", "Family", "Coffee",
    "Market", "Station", "Ticket", "Left", "Right", "Tomorrow", "Today", "Cheese", "Mountain",
    "River", "Summer", "Winter", "Kitchen", "Garden", "Library"};

// A real Main over an in-memory store and an empty data folder, holding a 30-entry lesson.
class Lesson : public testing::TestDevice {
public:
    Lesson(int mode, int section)
        : TestDevice(42)
    {
        // The folder and the store name are set before Reopen, and main is dereferenced only after
        // it.
        dir = testing::MakeTempDir();
        prefsFile = ":memory:";
        std::string error;
        Reopen(error);
        Main& m = *main;
        m.gameMode = mode;
        m.gameSection = section;
        m.gameIter = 1000;
        m.primaryIter = 1000;
        m.gameReverseTask = 2;
        m.levelStates.assign(1, levelState{0.4f, 0.3f, 35, 1});
        // Each pass appends one entry to all five lists, so they grow in step; an addition to one
        // needs its match in the others.
        for (int i = 0; i < 30; ++i) {
            phraseState2 record;
            // The stamps run from 900 to 987, all below the current count of 1000: the first entry
            // is 100 behind it, the last 13.
            record.questionIter = 900 + i * 3;
            record.answerIter = 900 + i * 3;
            m.dictState.push_back(record);
            // A spread of ratings, a third of them past the listening threshold.
            m.phrasesStates.push_back(
                {static_cast<float>(i % 10) / 10.0f, static_cast<float>(i % 7) / 7.0f});
            m.phrasesLoc.push_back(i);
            std::string line = kWords[i];
            // For "Hello" this gives "¿Hello, my friend?|Hello!|No Hello", three wordings split by
            // bars; other sections keep the bare word.
            if (section == 1)
                line = std::string("¿") + kWords[i] + ", my friend?|" + kWords[i] + "!|No "
                    + kWords[i];
            m.phrasesDest.push_back(line);
            m.phrasesSrc.push_back(line);
        }
    }

    Main& Get() { return *main; }
};

void RunLesson(benchmark::State& state, int mode, int section)
{
    Lesson lesson(mode, section);
    Main& m = lesson.Get();
    for (auto _ : state) {
        m.gameQuestionModeReverse = false;
        bool asked = m.DictionaryGenerate();
        benchmark::DoNotOptimize(asked);
        benchmark::DoNotOptimize(m.gameAnswerList.data());
        if (!asked)
            state.SkipWithError("the lesson ran out of questions");
        // The once-per-lesson modes ask each phrase once; start the lesson again when done.
        if (mode == 0 || mode >= 10) {
            // Both counts start at 1000, so the restart comes once gameIter reaches 1030;
            // primaryIter then becomes 1030 and the difference is 0 again.
            if (m.gameIter - m.primaryIter >= 30)
                m.primaryIter = m.gameIter;
        }
    }
}

void BM_GenerateLearnWords(benchmark::State& state)
{
    RunLesson(state, 1, 0);
}
void BM_GenerateListeningWords(benchmark::State& state)
{
    RunLesson(state, 2, 0);
}
void BM_GenerateWritingWords(benchmark::State& state)
{
    RunLesson(state, 3, 0);
}
void BM_GenerateLearnPhrases(benchmark::State& state)
{
    RunLesson(state, 1, 1);
}
void BM_GenerateWritingPhrases(benchmark::State& state)
{
    RunLesson(state, 3, 1);
}
// Mode 20 is the only one used here that enters RunLesson's restart branch.
void BM_GenerateStarCheckWords(benchmark::State& state)
{
    RunLesson(state, 20, 0);
}

BENCHMARK(BM_GenerateLearnWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateListeningWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateWritingWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateLearnPhrases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateWritingPhrases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateStarCheckWords)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
