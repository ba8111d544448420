/*
 * Turns the command line, the environment and the settings file into one DesktopConfig, in two
 * steps. ParseArguments matches each argument against two tables, stores the results in
 * DesktopArgs and checks which flags need each other. ResolveConfig then chooses the paths, reads
 * the settings file and lays the flags over it, so a flag wins over the file. In both steps the
 * first problem stops the work, with its message in outError.
 */
#include "app/desktop/DesktopArgs.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/desktop/KeyboardPlay.h"
#include "platform/host/Host.h"

namespace mirvella::desktop {

namespace {

using ValueSetter = bool (*)(std::string_view value, DesktopArgs& out, std::string& outError);

// The field is a template parameter, so each text flag gets a plain function that fits
// ValueSetter. It accepts any text; the site URL is checked later in ApplyFlags and the CA file in
// DesktopApp::Open.
template <std::optional<std::string> DesktopArgs::*field>
bool SetValue(std::string_view value, DesktopArgs& out, std::string&)
{
    out.*field = std::string(value);
    return true;
}

bool SetSize(std::string_view value, DesktopArgs& out, std::string& outError)
{
    out.size = host::ParseWindowSize(value);
    if (!out.size)
        outError = "--size wants WIDTHxHEIGHT in pixels (1 to 16384), not \"" + std::string(value)
            + "\"";
    return out.size.has_value();
}

bool SetLanguage(std::string_view value, DesktopArgs& out, std::string& outError)
{
    // Only the bare code passes: "es" is accepted, "ES" and "es_MX" are not.
    const bool isCode = value.size() == 2 && value[0] >= 'a' && value[0] <= 'z' && value[1] >= 'a'
        && value[1] <= 'z';
    if (!isCode) {
        outError = "--system-language wants two lower-case letters such as es, not \""
            + std::string(value) + "\"";
        return false;
    }
    out.systemLanguage = std::string(value);
    return true;
}

// A seed is a plain decimal that fits the random engine's 32 bits, read to its end.
bool SetSeed(std::string_view value, DesktopArgs& out, std::string& outError)
{
    uint32_t seed = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, seed);
    // from_chars takes no leading space or sign for an unsigned type, so "-1" fails; "4294967296"
    // is out of range, and "12x" stops before its end.
    if (error != std::errc() || stop != end) {
        outError = "--seed wants a whole number from 0 to 4294967295, not \"" + std::string(value)
            + "\"";
        return false;
    }
    out.seed = seed;
    return true;
}

// A flag with a value, given as "--name value" or "--name=value"; the setter checks and stores it.
struct ValueFlag {
    std::string_view name;
    ValueSetter set;
};

constexpr std::array<ValueFlag, 9> kValueFlags{{
    {"--data-dir", &SetValue<&DesktopArgs::dataDir>},
    {"--config", &SetValue<&DesktopArgs::config>},
    {"--site-url", &SetValue<&DesktopArgs::siteUrl>},
    {"--ca-file", &SetValue<&DesktopArgs::caFile>},
    {"--system-language", &SetLanguage},
    {"--size", &SetSize},
    {"--script", &SetValue<&DesktopArgs::script>},
    {"--screenshot-dir", &SetValue<&DesktopArgs::screenshotDir>},
    {"--seed", &SetSeed},
}};

struct SwitchFlag {
    std::string_view name;
    bool DesktopArgs::*field;
};

// Both spellings of help set the same field.
constexpr std::array<SwitchFlag, 6> kSwitches{{
    {"--landscape", &DesktopArgs::landscape},
    {"--verbose", &DesktopArgs::verbose},
    {"--headless", &DesktopArgs::headless},
    {"--version", &DesktopArgs::version},
    {"--help", &DesktopArgs::help},
    {"-h", &DesktopArgs::help},
}};

// Applies argument i (and its value); false with the message when it cannot.
bool TakeArgument(int argc, const char* const* argv, int& i, DesktopArgs& out, std::string& error)
{
    const std::string_view argument = argv[i];
    // Switches match only as a whole, so "--verbose=1" is not one and ends as an unknown argument.
    for (const SwitchFlag& flag : kSwitches) {
        if (argument == flag.name) {
            out.*flag.field = true;
            return true;
        }
    }
    for (const ValueFlag& flag : kValueFlags) {
        std::string_view value;
        if (argument == flag.name) {
            // Any non-empty next argument is taken as the value, even one that begins with dashes.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                error = std::string(flag.name) + " needs a value";
                return false;
            }
            // Moves the caller's loop index too, so ParseArguments does not read the value as an
            // argument of its own.
            value = argv[++i];
        } else if (argument.size() > flag.name.size() + 1 && argument.starts_with(flag.name)
            && argument[flag.name.size()] == '=') {
            // In "--seed=42" the name has 6 characters, so the value starts at index 7. A bare
            // "--seed=" fails the length test above and ends as unknown.
            value = argument.substr(flag.name.size() + 1);
        } else {
            continue;
        }
        return flag.set(value, out, error);
    }
    error = "unknown argument \"" + std::string(argument) + "\" (see --help)";
    return false;
}

// Uses the variable's folder if set, else the fallback under HOME, else the fallback relative to
// the working directory.
std::filesystem::path HomeFolder(
    const Environment& env, std::string_view variable, std::string_view fallback)
{
    if (auto dir = env(variable))
        return *dir;
    if (auto home = env("HOME"))
        return std::filesystem::path(*home) / fallback;
    return std::filesystem::path(fallback);
}

// Reads the settings file into out.settings. Absent is fine unless it was asked for by name.
bool ReadSettingsFile(bool mustExist, DesktopConfig& out, std::string& outError)
{
    std::error_code error;
    // With an error_code, a path that cannot be examined gives false instead of throwing, and so
    // counts as absent.
    if (!std::filesystem::exists(out.settingsFile, error)) {
        if (!mustExist)
            return true;
        outError = "no settings file " + out.settingsFile.string();
        return false;
    }
    std::ifstream in(out.settingsFile, std::ios::binary);
    if (!in) {
        outError = "cannot read the settings file " + out.settingsFile.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSettings(text.str(), out.settingsFile.string(), out.settings, outError);
}

// The flags that override settings.
bool ApplyFlags(const DesktopArgs& args, DesktopConfig& out, std::string& outError)
{
    if (args.siteUrl) {
        // Checked before it is stored, so a refused URL never replaces the one from the settings.
        if (auto problem = SiteUrlProblem(*args.siteUrl)) {
            outError = "--site-url: " + *problem;
            return false;
        }
        out.settings.siteUrl = *args.siteUrl;
    }
    if (args.caFile)
        out.settings.caFile = *args.caFile;
    if (args.size)
        out.settings.windowSize = *args.size;
    host::WindowSize& size = out.settings.windowSize;
    // Runs after the size is settled, whether it came from the flag or the settings: 540x960
    // becomes 960x540, while 1280x720 stays as it is.
    if (args.landscape && size.width < size.height)
        std::swap(size.width, size.height);
    return true;
}

} // namespace

bool ParseArguments(int argc, const char* const* argv, DesktopArgs& out, std::string& outError)
{
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
        if (!TakeArgument(argc, argv, i, out, outError))
            return false;
    if ((out.script || out.screenshotDir) && !out.headless) {
        outError = "--script and --screenshot-dir need --headless";
        return false;
    }
    // Help and version are let through, as they need no script.
    if (out.headless && !out.script && !out.help && !out.version) {
        outError = "--headless needs --script FILE";
        return false;
    }
    return true;
}

// The text is written by hand, not built from the flag tables, so a new flag needs its line here
// as well.
std::string Usage()
{
    return "usage: mirvella [options]\n"
           "  --data-dir DIR          the app's data (default $XDG_DATA_HOME/mirvella)\n"
           "  --config FILE           settings file (default "
           "$XDG_CONFIG_HOME/mirvella/settings.ini)\n"
           "  --site-url URL          the server's base URL, https://…/mirvella/\n"
           "  --ca-file FILE          CA certificates to trust for the server\n"
           "  --system-language CODE  the phone's system language (default from the locale)\n"
           "  --size WxH              window size in pixels (default 540x960)\n"
           "  --landscape             the window wider than tall\n"
           "  --headless --script FILE [--screenshot-dir DIR]\n"
           "                          run without a window on a virtual clock, driven by a script\n"
           "  --seed N                fix the random draws (0 to 4294967295), so that a script's\n"
           "                          lessons ask the same questions every run (default: random)\n"
           "  --verbose               log state changes, screen sizes and window events\n"
           "  --version, --help\n"
        + KeyboardHelp();
}

Environment ProcessEnvironment()
{
    // The name is copied into a string because getenv needs a terminating zero, which a
    // string_view does not promise.
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        // An empty variable counts as unset, so an empty XDG_DATA_HOME falls back to HOME and an
        // empty LC_ALL leaves the choice to LC_MESSAGES.
        if (value == nullptr || value[0] == '\0')
            return std::nullopt;
        return std::string(value);
    };
}

// On failure out may be partly filled, so it is usable only after true.
bool ResolveConfig(
    const DesktopArgs& args, const Environment& env, DesktopConfig& out, std::string& outError)
{
    out.dataDir = args.dataDir ? std::filesystem::path(*args.dataDir)
                               : HomeFolder(env, "XDG_DATA_HOME", ".local/share") / "mirvella";
    out.settingsFile = args.config
        ? std::filesystem::path(*args.config)
        : HomeFolder(env, "XDG_CONFIG_HOME", ".config") / "mirvella" / "settings.ini";
    // Must come before ApplyFlags, or the file's values would overwrite the flags. A file named
    // with --config has to exist; the default one may be absent.
    if (!ReadSettingsFile(args.config.has_value(), out, outError))
        return false;
    if (!ApplyFlags(args, out, outError))
        return false;
    if (args.systemLanguage) {
        out.systemLanguage = *args.systemLanguage;
    } else {
        out.systemLanguage = "en";
        // The first variable that is set decides, in the usual locale precedence; "en" remains
        // only when none of the three is.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (auto locale = env(name)) {
                out.systemLanguage = host::LanguageFromLocale(*locale);
                break;
            }
        }
    }
    out.headless = args.headless;
    out.verbose = args.verbose;
    out.seed = args.seed;
    if (args.script)
        out.script = *args.script;
    if (args.screenshotDir)
        out.screenshotDir = *args.screenshotDir;
    return true;
}

} // namespace mirvella::desktop
