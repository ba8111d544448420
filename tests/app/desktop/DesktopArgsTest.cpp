/*
 * Checks the desktop command line in two stages: ParseArguments turns the flags into a
 * DesktopArgs, then ResolveConfig joins that with the environment and a settings file into a
 * DesktopConfig. Tables drive the refusals and the seed values, one test per row. The resolve
 * tests answer variable lookups from a map and keep the settings files they write in a temporary
 * folder, so the machine's own variables play no part. A refusal is checked by its error text as
 * well as by the false result.
 */
#include "app/desktop/DesktopArgs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TestDevice.h"

namespace mirvella::desktop {
namespace {

// Puts a program name in front as argv[0], so the tests list only the arguments that matter. The
// vector is taken by value, which keeps the insertion out of the shared table rows.
bool Parse(std::vector<const char*> argv, DesktopArgs& out, std::string& error)
{
    argv.insert(argv.begin(), "mirvella");
    return ParseArguments(static_cast<int>(argv.size()), argv.data(), out, error);
}

struct BadArgsCase {
    const char* name;
    std::vector<const char*> argv;
    const char* error;
};

// Both spellings occur here, "--flag value" and "--flag=value". 4294967296 is 2^32, one more than
// a uint32_t holds, so it has to be refused rather than wrap round to 0.
const BadArgsCase kBadArgs[] = {
    {"UnknownFlag", {"--fullscreen"}, "unknown argument \"--fullscreen\" (see --help)"},
    {"DataDirWithoutValue", {"--data-dir"}, "--data-dir needs a value"},
    {"EmptyValue", {"--ca-file", ""}, "--ca-file needs a value"},
    {"BadSize", {"--size", "540"}, "--size wants WIDTHxHEIGHT in pixels (1 to 16384), not \"540\""},
    {"LanguageName", {"--system-language=spanish"},
        "--system-language wants two lower-case letters such as es, not \"spanish\""},
    {"ScriptWithoutHeadless", {"--script", "s.txt"},
        "--script and --screenshot-dir need --headless"},
    {"HeadlessWithoutScript", {"--headless"}, "--headless needs --script FILE"},
    {"SeedOnePastTheEngine", {"--seed", "4294967296"},
        "--seed wants a whole number from 0 to 4294967295, not \"4294967296\""},
    {"NegativeSeed", {"--seed=-1"}, "--seed wants a whole number from 0 to 4294967295, not \"-1\""},
    {"SeedWithTrailingText", {"--seed", "12s"},
        "--seed wants a whole number from 0 to 4294967295, not \"12s\""},
    {"SeedWithLeadingBlank", {"--seed", " 12"},
        "--seed wants a whole number from 0 to 4294967295, not \" 12\""},
    {"SeedWithoutValue", {"--seed"}, "--seed needs a value"},
};

class BadArgsTest : public ::testing::TestWithParam<BadArgsCase> { };

TEST_P(BadArgsTest, IsRefusedNamingTheFlag)
{
    DesktopArgs args;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().argv, args, error));
    EXPECT_EQ(error, GetParam().error);
}

// The row's name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(DesktopArgs, BadArgsTest, ::testing::ValuesIn(kBadArgs),
    [](const auto& info) { return std::string(info.param.name); });

struct SeedCase {
    const char* name;
    std::vector<const char*> argv;
    // nullopt means that no seed was given, which must stay distinct from 0, a seed like any
    // other.
    std::optional<uint32_t> seed;
};

const SeedCase kSeeds[] = {
    {"NoneByDefault", {}, std::nullopt},
    {"Zero", {"--seed", "0"}, 0u},
    {"TheEnginesLargest", {"--seed=4294967295"}, 4294967295u},
    {"LastOneCounts", {"--seed", "7", "--seed", "8"}, 8u},
};

class SeedArgsTest : public ::testing::TestWithParam<SeedCase> { };

TEST_P(SeedArgsTest, ReachesTheConfiguration)
{
    DesktopArgs args;
    std::string error;
    ASSERT_TRUE(Parse(GetParam().argv, args, error)) << error;
    EXPECT_EQ(args.seed, GetParam().seed);
    DesktopConfig config;
    // Answers every lookup with "not set", so resolving has to succeed without even a HOME.
    const Environment none = [](std::string_view) { return std::optional<std::string>(); };
    ASSERT_TRUE(ResolveConfig(args, none, config, error)) << error;
    EXPECT_EQ(config.seed, GetParam().seed);
}

INSTANTIATE_TEST_SUITE_P(DesktopArgs, SeedArgsTest, ::testing::ValuesIn(kSeeds),
    [](const auto& info) { return std::string(info.param.name); });

class ResolveConfigTest : public ::testing::Test {
protected:
    // The returned function reads the map when it is called, so a test may fill env before or
    // after calling Env(), but must do so before ResolveConfig. It holds a pointer to the fixture
    // and must not outlive it.
    Environment Env()
    {
        return [this](std::string_view name) -> std::optional<std::string> {
            auto found = env.find(std::string(name));
            if (found == env.end())
                return std::nullopt;
            return found->second;
        };
    }

    testing::TempDir dir;
    std::map<std::string, std::string> env;
};

TEST_F(ResolveConfigTest, DefaultsFollowTheXdgFoldersAndTheLocale)
{
    // XDG_DATA_HOME is set and gives the data folder, while XDG_CONFIG_HOME is not, so the
    // settings path falls back to .config under HOME. The language is the part of LANG before the
    // underscore.
    env = {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/data"}, {"LANG", "ru_RU.UTF-8"}};
    DesktopArgs args;
    DesktopConfig config;
    std::string error;
    ASSERT_TRUE(ResolveConfig(args, Env(), config, error)) << error;
    EXPECT_EQ(config.dataDir, "/data/mirvella");
    EXPECT_EQ(config.settingsFile, "/home/ana/.config/mirvella/settings.ini");
    EXPECT_EQ(config.systemLanguage, "ru");
    EXPECT_EQ(config.settings.windowSize.width, 540);
}

TEST_F(ResolveConfigTest, FlagsOverrideTheSettingsFile)
{
    // The file lies where the default lookup finds it once XDG_CONFIG_HOME is the temporary
    // folder, so no --config is needed.
    testing::WriteFile(dir.path / "mirvella/settings.ini",
        "site_url = https://a.example/mirvella/\nca_file = /a.pem\nwindow_size = 600x800\n");
    env = {{"XDG_CONFIG_HOME", dir.path.string()}, {"LC_ALL", "de_DE"}};
    DesktopArgs args;
    std::string error;
    ASSERT_TRUE(Parse({"--site-url", "https://b.example/mirvella/", "--ca-file=/b.pem",
                          "--landscape", "--system-language", "es", "--data-dir", "/d"},
        args, error))
        << error;
    DesktopConfig config;
    ASSERT_TRUE(ResolveConfig(args, Env(), config, error)) << error;
    EXPECT_EQ(config.settings.siteUrl, "https://b.example/mirvella/");
    EXPECT_EQ(config.settings.caFile, "/b.pem");
    EXPECT_EQ(config.settings.windowSize.width, 800); // landscape turns 600×800 round
    EXPECT_EQ(config.settings.windowSize.height, 600);
    EXPECT_EQ(config.systemLanguage, "es");
    EXPECT_EQ(config.dataDir, "/d");
}

TEST_F(ResolveConfigTest, ABadSettingsLineNamesTheFileAndLine)
{
    const auto file = dir.path / "settings.ini";
    testing::WriteFile(file, "ca_file = /a.pem\nwindow = 1\n");
    DesktopArgs args;
    std::string error;
    ASSERT_TRUE(Parse({"--config", file.c_str()}, args, error));
    DesktopConfig config;
    EXPECT_FALSE(ResolveConfig(args, Env(), config, error));
    // Lines are counted from 1: the first line is accepted and the unknown name on the second is
    // reported.
    EXPECT_EQ(error, file.string() + ":2: unknown setting \"window\"");
}

TEST_F(ResolveConfigTest, ANamedSettingsFileMustExistButTheDefaultMayNot)
{
    env = {{"XDG_CONFIG_HOME", (dir.path / "nowhere").string()}};
    DesktopArgs args;
    DesktopConfig config;
    std::string error;
    EXPECT_TRUE(ResolveConfig(args, Env(), config, error)) << error;
    const std::string missing = (dir.path / "missing.ini").string();
    ASSERT_TRUE(Parse({"--config", missing.c_str()}, args, error));
    EXPECT_FALSE(ResolveConfig(args, Env(), config, error));
    EXPECT_EQ(error, "no settings file " + missing);
}

TEST_F(ResolveConfigTest, ABadSiteFlagIsRefused)
{
    DesktopArgs args;
    std::string error;
    ASSERT_TRUE(Parse({"--site-url", "https://example.org"}, args, error));
    DesktopConfig config;
    EXPECT_FALSE(ResolveConfig(args, Env(), config, error));
    // rfind with position 0 matches only at the start, so this fixes how the message begins and
    // leaves the rest of its wording free.
    EXPECT_EQ(error.rfind("--site-url: the site URL must", 0), 0u) << error;
}

} // namespace
} // namespace mirvella::desktop
