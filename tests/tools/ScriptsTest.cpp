// Every script of ours answers --help with its usage and does nothing else: no build folder is
// made, nothing is installed or formatted.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"

namespace mirvella {
namespace {

struct ScriptCase {
    const char* name;
    const char* path; // from the repository root
};

void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.path;
}

const ScriptCase kScripts[] = {
    {"Test", "test"},
    {"SetupDeps", "scripts/setup-deps"},
    {"Bench", "scripts/bench"},
    {"Fuzz", "scripts/fuzz"},
    {"Format", "scripts/format"},
    {"ContentBuild", "content/build.sh"},
    {"Screenshots", "scripts/screenshots"},
};

class ScriptsTest : public ::testing::TestWithParam<ScriptCase> { };

TEST_P(ScriptsTest, HelpPrintsTheUsageAndTouchesNothing)
{
    testing::TempDir dir;
    const auto build = dir.path / "build";
    const auto out = dir.path / "stdout";
    const std::string command = "BUILD_DIR='" + build.string() + "' '" MIRVELLA_SOURCE_DIR "/"
        + GetParam().path + "' --help < /dev/null > '" + out.string() + "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = tool::Slurp(out);
    EXPECT_EQ(text.rfind("usage: ", 0), 0u) << text;
    EXPECT_FALSE(std::filesystem::exists(build));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptsTest, ::testing::ValuesIn(kScripts),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella
