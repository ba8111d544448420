#pragma once
// Level keys as the server accepts them, and the level files it serves from its content folder:
// one plain text file per level key, named by the key in decimal. A path is only ever built from
// a key that parsed and is in range, never from the request's text.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/controller/Constants.h"

namespace mirvella::server {

enum class FavouritesKeys { Refused, Accepted };

// The level key written in `text`: decimal digits only, no sign, no leading zero, a section of 0
// or 1, a level below that section's total (or 991 when favourites are accepted) and a language
// below kMaxLanguages. std::nullopt for anything else.
std::optional<int> ParseLevelKey(std::string_view text, FavouritesKeys favourites);
// Whether `key` is a favourites key (level part 991).
bool IsFavouritesKey(int key);

class LevelFiles {
public:
    static constexpr size_t kMaxFileBytes = 1024 * 1024;

    // `recheck`: how long a file kept in memory is served before its size and time are looked at
    // again, so a busy file costs no file-system call per request.
    LevelFiles(std::filesystem::path dir, std::chrono::milliseconds recheck)
        : dir_(std::move(dir))
        , recheck_(recheck)
    {
    }

    // The file of `levelKey` (a key ParseLevelKey accepted). Files are kept in memory and read
    // again when their size or time has changed. nullptr when the file is missing, unreadable or
    // larger than kMaxFileBytes.
    std::shared_ptr<const std::string> Get(int levelKey);

private:
    struct Cached {
        std::shared_ptr<const std::string> text;
        int64_t time = 0; // modification time, nanoseconds
        uintmax_t size = 0;
        std::chrono::steady_clock::time_point checked; // when size and time were last looked at
    };
    std::filesystem::path dir_;
    std::chrono::milliseconds recheck_;
    std::mutex mutex_;
    std::unordered_map<int, Cached> cache_;
};

} // namespace mirvella::server
