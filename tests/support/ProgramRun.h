#pragma once
// The project's programs run as a learner or an operator would run them: `mirvella` headless on
// a script in a clean environment of the test's own folders, and `mirvella-tool` on given words.
// Each run returns the exit code and everything the program printed (stdout and stderr).

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mirvella::testing {

struct ProgramOutcome {
    int exitCode = -1;
    std::string output;
};

// `text` quoted for /bin/sh.
inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command line (stderr joined to stdout) and collects what it printed.
inline ProgramOutcome RunCommandLine(const std::string& command)
{
    ProgramOutcome outcome;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.output.append(buffer, got);
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

inline std::string BuiltProgram(const std::string& relative)
{
    return std::string(MIRVELLA_BINARY_DIR) + "/" + relative;
}

// One device: the mirvella program with its own data folder and home, run headless.
struct HeadlessDevice {
    std::filesystem::path home;         // HOME and the settings folder live here
    std::filesystem::path dataDir;      // --data-dir
    std::string siteUrl;                // --site-url, empty for none
    std::filesystem::path caFile;       // --ca-file, empty for none
    std::vector<std::string> extraArgs; // --system-language es, --screenshot-dir DIR, ...

    // Writes `script` beside the data folder and runs it; `name` tells scripts of one test apart.
    ProgramOutcome RunScript(const std::string& script, const std::string& name = "script") const
    {
        const std::filesystem::path file = home / (name + ".txt");
        std::filesystem::create_directories(home);
        std::ofstream(file, std::ios::binary) << script;
        std::string command
            = "env -i PATH=/usr/bin:/bin SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HOME="
            + ShellQuoted(home.string())
            + " XDG_CONFIG_HOME=" + ShellQuoted((home / "config").string()) + " "
            + ShellQuoted(BuiltProgram("app/mirvella")) + " --data-dir "
            + ShellQuoted(dataDir.string()) + " --headless";
        if (!siteUrl.empty())
            command += " --site-url " + ShellQuoted(siteUrl);
        if (!caFile.empty())
            command += " --ca-file " + ShellQuoted(caFile.string());
        for (const std::string& arg : extraArgs)
            command += " " + ShellQuoted(arg);
        command += " --script " + ShellQuoted(file.string());
        return RunCommandLine(command);
    }
};

// mirvella-tool with `words` ("records", "decode", ...), as an operator types them.
inline ProgramOutcome RunTool(const std::vector<std::string>& words)
{
    std::string command = ShellQuoted(BuiltProgram("tools/mirvella-tool"));
    for (const std::string& word : words)
        command += " " + ShellQuoted(word);
    return RunCommandLine(command);
}

} // namespace mirvella::testing
