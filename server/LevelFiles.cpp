/*
 * Turns a key's digits into a checked level key and serves that level's text, mostly from memory.
 * Get answers from the cache while the entry is fresh; after that one stat decides whether the
 * cached text still matches, and only a mismatch leads to a read. The mutex guards just the map,
 * so file access holds up no other request, and two threads may load the same file at once, the
 * later one staying cached.
 */
#include "server/LevelFiles.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "app/learning/CatalogueRules.h"
#include "platform/text/Fields.h"

namespace mirvella::server {

std::optional<int> ParseLevelKey(std::string_view digits, FavouritesKeys favourites)
{
    // "0" alone passes, "07" does not, so each key has one spelling.
    if (digits.empty() || digits.size() > 7 || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    std::optional<int> parsed = text::ParseDecimal<int>(digits);
    if (!parsed)
        return std::nullopt;
    int key = *parsed;
    int language = learning::LevelKeyLanguage(key);
    int section = learning::LevelKeySection(key);
    int level = learning::LevelKeyLevel(key);
    if (language >= kMaxLanguages || section >= kSections)
        return std::nullopt;
    if (level == kFavouritesLevel)
        return favourites == FavouritesKeys::Accepted ? std::optional<int>(key) : std::nullopt;
    if (level >= sectionLevels[section])
        return std::nullopt;
    return key;
}

bool IsFavouritesKey(int key)
{
    return learning::LevelKeyLevel(key) == kFavouritesLevel;
}

std::shared_ptr<const std::string> LevelFiles::Get(int levelKey)
{
    auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = cache_.find(levelKey);
        if (found != cache_.end() && now - found->second.checked < recheck_)
            return found->second.text;
    }
    std::filesystem::path file = dir_ / std::to_string(levelKey);
    // One stat tells whether the copy in memory is still the file's content.
    struct stat info { };
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<uintmax_t>(info.st_size) > kMaxFileBytes)
        return nullptr;
    auto size = static_cast<uintmax_t>(info.st_size);
    int64_t time = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = cache_.find(levelKey);
        if (found != cache_.end() && found->second.size == size && found->second.time == time) {
            found->second.checked = now;
            return found->second.text;
        }
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A size other than the stat's means the file changed in between; caching it would tie the new
    // text to the old size and time.
    if (in.bad() || text.size() != size)
        return nullptr;
    auto shared = std::make_shared<const std::string>(std::move(text));
    std::lock_guard<std::mutex> lock(mutex_);
    // Replacing an entry leaves the old text alive for callers still holding its shared_ptr.
    cache_[levelKey] = Cached{shared, time, size, now};
    return shared;
}

} // namespace mirvella::server
