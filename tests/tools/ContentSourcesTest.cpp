// The project's own level content: the master tables in content/sources build cleanly, and
// every level of the parts the content has reached is complete in every language, with the line
// form each section needs.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/controller/Constants.h"
#include "app/learning/CatalogueRules.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/mirvella-tool/Commands.h"

namespace mirvella::tool {
namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(MIRVELLA_SOURCE_DIR) / "content" / "sources";
constexpr int kLanguages = 5; // English, Russian, Spanish, German, French
// Parts written in full: words through part 8 (levels 0–113), phrases through part 6 (0–73).
constexpr std::array<int, kSections> kPartsRequired{8, 6};

std::vector<std::string> Lines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ContentSourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        outDir = new fs::path(TempFolder("mirvella-content-real-"));
        Output result = RunGroup(
            ContentCommand, {"build", "--sources", kSources.string(), "--out", outDir->string()});
        exitCode = result.code;
        messages = new std::string(result.err);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(*outDir);
        delete outDir;
        delete messages;
    }

    static fs::path* outDir;
    static std::string* messages;
    static int exitCode;
};

fs::path* ContentSourcesTest::outDir = nullptr;
std::string* ContentSourcesTest::messages = nullptr;
int ContentSourcesTest::exitCode = -1;

TEST_F(ContentSourcesTest, BuildsWithoutProblems)
{
    EXPECT_EQ(exitCode, kExitOk) << *messages;
}

TEST_F(ContentSourcesTest, WrittenPartsOfEachSectionAreCompleteInEveryLanguage)
{
    ASSERT_EQ(exitCode, kExitOk) << *messages;
    for (int section = 0; section < kSections; ++section) {
        const int levels = gamePartSizeArray[section][kPartsRequired[section] - 1];
        for (int level = 0; level < levels; ++level)
            for (int language = 0; language < kLanguages; ++language) {
                const int key = learning::LevelKey(section, level, language);
                auto lines = Lines(*outDir / std::to_string(key));
                ASSERT_EQ(lines.size(), static_cast<size_t>(maxLevelItems[section]))
                    << "level key " << key;
                for (size_t p = 0; p < lines.size(); ++p) {
                    const auto bars = std::count(lines[p].begin(), lines[p].end(), '|');
                    // Phrases carry their two near-misses; words are spelled whole in the
                    // writing mode, so the shipped ones carry no variants.
                    EXPECT_EQ(bars, section == 1 ? 2 : 0) << "level key " << key << " line " << p;
                }
            }
    }
}

} // namespace
} // namespace mirvella::tool
