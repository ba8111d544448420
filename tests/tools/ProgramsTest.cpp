// What every program answers on its command line, and the gallery without a display: run as
// real processes, with their output in a folder of the test's own.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"

namespace mirvella {
namespace {

struct Ran {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `command` (a shell line) with stdin from /dev/null.
Ran RunShell(const testing::TempDir& dir, const std::string& command)
{
    const auto out = dir.path / "stdout";
    const auto err = dir.path / "stderr";
    // The output paths are put in single quotes here, so a folder name with spaces survives the
    // shell; a caller quotes the program path inside `command` itself.
    const std::string line
        = command + " < /dev/null > '" + out.string() + "' 2> '" + err.string() + "'";
    int status = std::system(line.c_str());
    Ran ran;
    // std::system returns a wait status, not an exit code, so the macros have to unpack it. A
    // shell ended by a signal gives -1, a value no test here expects.
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = tool::Slurp(out);
    ran.err = tool::Slurp(err);
    return ran;
}

struct ProgramCase {
    const char* label;
    const char* name;
    const char* path; // under the build folder
};

// GoogleTest finds this through the argument's namespace and prints the label instead of the raw
// bytes of the struct.
void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.label;
}

const ProgramCase kPrograms[] = {
    {"Tool", "mirvella-tool", "/tools/mirvella-tool"},
    {"Gallery", "mirvella-gallery", "/tools/mirvella-gallery"},
    {"Server", "mirvella-server", "/server/mirvella-server"},
};

class ProgramsTest : public ::testing::TestWithParam<ProgramCase> {
protected:
    testing::TempDir dir;
    // GetParam() already works in a member initialiser, because GoogleTest sets the parameter
    // before it constructs the fixture.
    std::string program = std::string(MIRVELLA_BINARY_DIR) + GetParam().path;
};

TEST_P(ProgramsTest, HelpListsVersionAndVersionNamesTheProgram)
{
    Ran help = RunShell(dir, "'" + program + "' --help");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("usage: " + std::string(GetParam().name)), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;

    Ran version = RunShell(dir, "'" + program + "' --version");
    EXPECT_EQ(version.exitCode, 0) << version.err;
    // rfind with position 0 can match at the very start alone, so this means "begins with the name
    // and a space".
    EXPECT_EQ(version.out.rfind(std::string(GetParam().name) + " ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramsTest, ::testing::ValuesIn(kPrograms), [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts letters, digits and underscores in a parameter name, so the dash has
        // to go: mirvella-tool becomes mirvellatool.
        std::erase(name, '-');
        return name;
    });

TEST(GalleryTest, WithoutADisplayFailsAtOnceAndSaysHowToRunHeadless)
{
    testing::TempDir dir;
    const std::string gallery = std::string(MIRVELLA_BINARY_DIR) + "/tools/mirvella-gallery";
    // The three variables are removed from the child's environment, so the result is the same on a
    // desktop and on a build machine.
    Ran ran
        = RunShell(dir, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" + gallery + "'");
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_NE(ran.err.find("no display"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("--screenshot FILE"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.out, "");
}

} // namespace
} // namespace mirvella
