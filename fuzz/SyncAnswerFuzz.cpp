// Hostile account-state answers: reading the first line and comparing the level list must never
// crash; a list that is accepted names only levels and favourites the device counts, each at
// most once, never both to fetch and to send.
#include "app/online/SyncLists.h"
#include "platform/text/Fields.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace mirvella::online;
    std::string_view answer(reinterpret_cast<const char*>(data), size);
    std::string line = FirstLine(answer);
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
        std::abort();
    std::vector<std::string_view> fields = mirvella::text::SplitAt(line, '|');
    if (fields.empty())
        std::abort();
    std::string_view list = fields.size() >= 2 ? fields[1] : std::string_view();

    // Two languages: levels 0 … 4 and 0 … 1 with a few stamps, and favourites.
    std::vector<LanguageStamps> device(2);
    device[0].levels[0] = {4, 0, 9, 0, 2};
    device[0].levels[1] = {1, 0};
    device[0].favourites = {6, 0};
    device[1].levels[0] = {0, 3};
    device[1].favourites = {0, 2};
    std::optional<SyncLists> lists = CompareSyncLevels(list, device);
    if (!lists)
        return 0;
    std::set<int> seen;
    for (const std::vector<int>* keys : {&lists->fetch, &lists->send}) {
        for (int key : *keys) {
            int lang = key % 100;
            int section = key / 100000;
            int level = key / 100 - section * 1000;
            if (lang < 0 || lang > 1 || section < 0 || section > 1)
                std::abort();
            bool counted = level == 991
                || static_cast<size_t>(level)
                    < device[static_cast<size_t>(lang)].levels[static_cast<size_t>(section)].size();
            if (!counted || !seen.insert(key).second)
                std::abort();
        }
    }
    return 0;
}
