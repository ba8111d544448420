#pragma once
// A private temporary directory for tests and benchmarks that need real files: made fresh under
// the system's temporary directory, readable by its owner only. TempDir removes it with
// everything in it when the object goes; MakeTempDir leaves that to its caller.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace mirvella::testing {

// A new empty directory; an empty path when none can be made.
inline std::filesystem::path MakeTempDir()
{
    std::string pattern
        = (std::filesystem::temp_directory_path() / "mirvella-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

class TempDir {
public:
    TempDir()
        : path(MakeTempDir())
    {
    }
    ~TempDir()
    {
        if (path.empty())
            return;
        // A test may have taken the directory's own rights away to see a store fail.
        std::error_code error;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path path;
};

} // namespace mirvella::testing
