// Pictures of the play screen of each lesson kind in both skins, portrait and landscape, for
// docs/screens/. Written only when MIRVELLA_SCREENSHOT_DIR names a folder:
//   MIRVELLA_SCREENSHOT_DIR=docs/screens build/tests/test_app_learning --gtest_filter='PlayShot*'
#include <gtest/gtest.h>
#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/presentation/GameButton.h"
#include "platform/ui/Text.h"
#include "platform/ui/render/Capture.h"
#include "tests/app/learning/LessonFixture.h"
#include "tests/support/ScreenPicture.h"

namespace mirvella::testing {
namespace {

// Each shot starts a real lesson through the shared lesson fixture, answers one question, waits
// for the next and writes the screen to a PNG. AllShots builds the list of parameters, and
// FileName turns one into both its picture's file name and the basis of its test name. The steps
// depend on their order: settings and stored entries come before the catalogue is loaded, and text
// is replaced only once a question is on screen.
struct PlayShot {
    const char* name;
    int level;
    int mode;
    int skin;
    bool landscape;
    bool longText = false; // every line the longest interface sentence of the learned language
};

// GoogleTest finds this overload by argument type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const PlayShot& c, std::ostream* os)
{
    *os << c.name;
}

// Eight kinds in two skins and two orientations make 32 shots, and the long phrase adds 4, so 36
// in all. Favourites differs from learn only by its level, 991. The names are string literals, so
// the pointers kept in the shots stay valid.
std::vector<PlayShot> AllShots()
{
    static const std::pair<const char*, int> kinds[]
        = {{"intro", 0}, {"learn", 1}, {"listening", 2}, {"writing", 3}, {"reading", 4},
            {"unlock-check", 10}, {"star-check", 20}, {"favourites", 1}};
    std::vector<PlayShot> shots;
    for (const auto& [name, mode] : kinds)
        for (int skin : {0, 1})
            for (bool landscape : {false, true})
                shots.push_back(
                    {name, std::string(name) == "favourites" ? 991 : 0, mode, skin, landscape});
    for (int skin : {0, 1})
        for (bool landscape : {false, true})
            shots.push_back({"long-phrase", 0, 1, skin, landscape, true});
    return shots;
}

std::string FileName(const PlayShot& s)
{
    return std::string("play-") + s.name + (s.skin ? "-dark" : "-light")
        + (s.landscape ? "-landscape" : "-portrait");
}

// LessonTest is already a fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second test base class.
class PlayShotTest : public LessonTest, public ::testing::WithParamInterface<PlayShot> { };

TEST_P(PlayShotTest, WritesThePicture)
{
    const char* dir = std::getenv("MIRVELLA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "MIRVELLA_SCREENSHOT_DIR is not set";
    const PlayShot& s = GetParam();
    // Portrait shots keep the size the fixture starts with.
    if (s.landscape)
        Resize(960, 540);
    M().gameSkin = s.skin;
    M().gameHelp = 0xffff;
    M().gameLessonSize = 0;
    prefs->WriteString(persistence::FavKey(0, kDest, 0), "1=000FCKP,001H");
    if (s.mode == 20)
        for (int level = 1; level < 4; ++level)
            prefs->WriteString(Key(level), "");
    LoadCatalogue();
    StartLesson(s.level, s.mode);
    ASSERT_EQ(M().state, 135);
    // One question answered, so the bar shows progress; the second is on screen.
    ASSERT_TRUE(RunUntil([this] { return M().state == 135 && M().questionState >= 2; }));
    // Taken before the answer, so that the wait below can tell when the lesson has moved on.
    const int iter = M().gameIter;
    // Modes 0 and 3 are moved on by the next action; the others by tapping the answer numbered as
    // the question.
    if (s.mode == 0 || s.mode == 3)
        M().PlayActionNext();
    else
        TapAnswer(M().gameQuestion);
    // Both waits are needed: the second alone could be met at once by the question just answered.
    ASSERT_TRUE(RunUntil([this, iter] { return M().gameIter != iter; }));
    ASSERT_TRUE(RunUntil([this] { return M().state == 135 && M().questionState >= 2; }));
    if (s.longText) {
        // Length is counted in bytes, and lines holding '|' are left out. Of equally long lines
        // the first is kept.
        std::string longest;
        for (const std::string& line : M().phrasesInterface)
            if (line.size() > longest.size() && line.find('|') == std::string::npos)
                longest = line;
        for (auto& line : M().phrasesDest)
            line = longest;
        for (auto& line : M().phrasesSrc)
            line = longest;
        // The question on screen was built from the old lines, so it is set up again before the
        // frames run.
        M().PlayQuestion();
        M().ScreenUpdate(false);
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    if (s.mode == 3) { // a piece found, a wrong one flashing
        // Looks for the first answer button whose text is the first stage of the answer. The loop
        // stops there, so a repeated letter is clicked once.
        for (const auto& child : M().gameButtonsObj->Children()) {
            const std::string& t
                = child->FindChild("Text") ? child->FindChild("Text")->GetText()->text : "";
            if (child->Name().rfind("Button_answer_", 0) == 0 && t == M().gameAnswerStages[0]) {
                child->GetButton()->Click();
                break;
            }
        }
        Frame(0.6f);
    }
    Frame(0.05f);
    const std::filesystem::path file = std::filesystem::path(dir) / (FileName(s) + ".png");
    ASSERT_TRUE(mirvella::testing::WriteScreenPng(scene, M().Skin().gameBackgroundColor, file));
}

// The file names contain hyphens, which GoogleTest does not accept in test names, so they are
// converted first.
INSTANTIATE_TEST_SUITE_P(PlayShot, PlayShotTest, ::testing::ValuesIn(AllShots()),
    [](const auto& info) { return mirvella::testing::PictureTestName(FileName(info.param)); });

} // namespace
} // namespace mirvella::testing
