#pragma once
// The desktop program's command line, and how it combines with the environment and the settings
// file into one configuration: flags override the settings file, which overrides the defaults.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/desktop/SettingsFile.h"

namespace mirvella::desktop {

struct DesktopArgs {
    std::optional<std::string> dataDir;
    std::optional<std::string> config;
    std::optional<std::string> siteUrl;
    std::optional<std::string> caFile;
    std::optional<std::string> systemLanguage;
    std::optional<host::WindowSize> size;
    std::optional<std::string> script;
    std::optional<std::string> screenshotDir;
    std::optional<uint32_t> seed; // --seed: the random source's fixed seed
    bool landscape = false;
    bool headless = false;
    bool verbose = false;
    bool version = false;
    bool help = false;
};

// Reads the arguments ("--flag value" or "--flag=value"). Returns false with a message naming
// the flag for an unknown flag, a missing or malformed value (a seed that is not a whole number
// from 0 to 4294967295), or a script flag without --headless.
bool ParseArguments(int argc, const char* const* argv, DesktopArgs& out, std::string& outError);

std::string Usage();

// Everything the program runs with.
struct DesktopConfig {
    std::filesystem::path dataDir;
    std::filesystem::path settingsFile; // the file read, or the default that was absent
    DesktopSettings settings;
    std::string systemLanguage; // two lower-case letters
    bool headless = false;
    bool verbose = false; // log state changes, screen sizes and window events
    std::filesystem::path script;
    std::filesystem::path screenshotDir;
    std::optional<uint32_t> seed; // none: the random source is seeded from the clock
};

// Reads an environment variable; none when unset or empty.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;
Environment ProcessEnvironment();

// Combines defaults, the settings file and the flags. The default settings file may be absent;
// a file named by --config must exist. Returns false with a message (a bad settings line names
// the file and the line).
bool ResolveConfig(
    const DesktopArgs& args, const Environment& env, DesktopConfig& out, std::string& outError);

} // namespace mirvella::desktop
