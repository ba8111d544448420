#pragma once
// What the tests of mirvella-tool share: a command group run in-process on given words and
// stdin, a file read back whole, and a fresh name for a test's temporary folder.

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mirvella-tool/Commands.h"

namespace mirvella::tool {

struct Output {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs `group` on `words` (the words after the group's name) with `input` as stdin.
inline Output RunGroup(
    GroupFunction group, const std::vector<std::string>& words, const std::string& input = "")
{
    std::vector<std::string_view> views(words.begin(), words.end());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Io io{in, out, err};
    Output result;
    result.code = group(views, io);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// The whole file; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A path under the system's temporary folder that no other test run uses: `prefix` and a
// random number. Not created.
inline std::filesystem::path TempFolder(const std::string& prefix)
{
    std::random_device seed;
    return std::filesystem::temp_directory_path() / (prefix + std::to_string(seed()));
}

} // namespace mirvella::tool
