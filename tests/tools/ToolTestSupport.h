#pragma once
// What the tests of mirvella-tool share: a command group run in-process on given words and
// stdin, a file read back whole, and a fresh name for a test's temporary folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A new private folder under the system's temporary folder, named `prefix` and a unique
// suffix (mkdtemp), so runs of other users and runs at the same time never meet. The caller
// removes it.
inline std::filesystem::path TempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    char* made = ::mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

} // namespace mirvella::tool
