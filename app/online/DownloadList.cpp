/*
 * Works out which level keys a download should fetch, either from the level counts of two
 * languages or by filtering a stored id list. Both functions are stateless, and an empty result
 * means there is nothing to fetch.
 */
#include "app/online/DownloadList.h"

#include <algorithm>

#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"

namespace mirvella::online {

std::vector<int> MoreLevelsList(
    int section, LanguageLevels native, LanguageLevels learned, int limit)
{
    std::vector<int> keys;
    // Counts 3 (native) and 5 (learned) with limit 6 give native 3, native 4, native 5, learned 5.
    for (int i = std::min(native.count, learned.count); i < limit; ++i) {
        if (native.count < i + 1)
            keys.push_back(learning::LevelKey(section, i, native.lang));
        if (learned.count < i + 1)
            keys.push_back(learning::LevelKey(section, i, learned.lang));
    }
    return keys;
}

std::vector<int> UpdateLevelsList(std::string_view ids, std::span<const std::array<int, 2>> counts)
{
    std::vector<int> keys;
    // The list form of the profile list: non-negative ints joined by ",", other items skipped.
    for (int id : persistence::ParseUserIds(ids)) {
        int lang = learning::LevelKeyLanguage(id);
        int section = learning::LevelKeySection(id);
        int level = learning::LevelKeyLevel(id);
        // The cast makes a negative language huge, so this one test guards both ends before counts
        // is indexed.
        if (static_cast<size_t>(lang) < counts.size() && (section == 0 || section == 1)
            && level < counts[static_cast<size_t>(lang)][static_cast<size_t>(section)])
            keys.push_back(id);
    }
    return keys;
}

} // namespace mirvella::online
