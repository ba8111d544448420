// The screenshot tour's walk (tests/tour, run by scripts/screenshots) kept working: on a device
// that holds the project's built levels of English and Spanish, as the script prepares it, the
// program passes every step and check of the tour and writes every picture the tour names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "platform/device/PhraseService.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace mirvella::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kTour = fs::path(MIRVELLA_SOURCE_DIR) / "tests" / "tour";

std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of the pictures a script takes, in order.
std::vector<std::string> PicturesOf(const std::string& script)
{
    std::vector<std::string> names;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("screenshot ", 0) == 0)
            names.push_back(line.substr(11));
    return names;
}

class ScreenTourTest : public ::testing::Test {
protected:
    // The device scripts/screenshots prepares: started once, then given the level files of
    // English and Spanish and their counts, as a download leaves them.
    void SetUp() override
    {
        const ProgramOutcome built = RunTool({"content", "build", "--sources",
            MIRVELLA_SOURCE_DIR "/content/sources", "--out", (dir.path / "content").string()});
        ASSERT_EQ(built.exitCode, 0) << built.output;
        const ProgramOutcome started = device.RunScript(Slurp(kTour / "first-run.txt"), "first");
        ASSERT_EQ(started.exitCode, 0) << started.output;

        std::map<std::pair<int, int>, int> counts; // (language, section) → levels
        fs::create_directories(device.dataDir / "data");
        for (const auto& entry : fs::directory_iterator(dir.path / "content")) {
            const int key = std::stoi(entry.path().filename().string());
            const int lang = learning::LevelKeyLanguage(key);
            if (lang != 0 && lang != 2)
                continue;
            fs::copy_file(entry.path(),
                device.dataDir / "data"
                    / device::PhraseService::LevelFileName(learning::LevelKeyId(key), lang));
            ++counts[{lang, learning::LevelKeySection(key)}];
        }
        for (const auto& [where, levels] : counts) {
            const ProgramOutcome set = RunTool({"prefs", "--data-dir", device.dataDir.string(),
                "set", persistence::LevelCountKey(where.first, where.second),
                std::to_string(levels), "--int"});
            ASSERT_EQ(set.exitCode, 0) << set.output;
        }
    }

    TempDir dir;
    HeadlessDevice device{dir.path / "home", dir.path / "data", "", "",
        {"--screenshot-dir", (dir.path / "shots").string()}};
};

TEST_F(ScreenTourTest, TheTourPassesAndTakesEveryPictureItNames)
{
    const std::string tour = Slurp(kTour / "screens.txt");
    const std::vector<std::string> pictures = PicturesOf(tour);
    ASSERT_FALSE(pictures.empty());
    const ProgramOutcome run = device.RunScript(tour, "tour");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& name : pictures) {
        const fs::path file = dir.path / "shots" / (name + ".png");
        ASSERT_TRUE(fs::is_regular_file(file)) << name;
        EXPECT_GT(fs::file_size(file), 0u) << name;
    }
}

} // namespace
} // namespace mirvella::testing
