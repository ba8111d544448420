/*
 * Turns the account server's level list into two lists of level keys, one to download and one to
 * upload. CompareSyncLevels first builds a table of server stamps with the device's own
 * dimensions, ReadServerStamps fills it from the text, and the comparison then walks both tables
 * side by side. The matching dimensions let it index both without further checks.
 */
#include "app/online/SyncLists.h"

#include "app/controller/Constants.h"
#include "app/learning/CatalogueRules.h"
#include "platform/text/Fields.h"

namespace mirvella::online {

namespace {

// A whole run of decimal digits that fits an int; no sign.
bool ParseStamp(std::string_view digits, int& out)
{
    // The sign is refused here because the parser takes a leading minus: "-5" must fail as a key
    // or stamp.
    if (digits.empty() || digits[0] < '0' || digits[0] > '9')
        return false;
    std::optional<int> value = text::ParseDecimal<int>(digits);
    if (value)
        out = *value;
    return value.has_value();
}

// Writes the server list's stamps into `server`; items of languages or sections the device does
// not have, and of levels it has not, are skipped. False when an item is malformed.
bool ReadServerStamps(std::string_view ldata, std::vector<LanguageStamps>& server)
{
    if (ldata.empty())
        return true;
    for (std::string_view item : text::SplitAt(ldata, '&')) {
        if (item.empty())
            continue;
        std::vector<std::string_view> parts = text::SplitAt(item, '=');
        int id = 0;
        int stamp = 0;
        // The count is tested first, so parts[0] and parts[1] exist when they are read; "7" and
        // "7=1=2" both fail the whole list.
        if (parts.size() != 2 || !ParseStamp(parts[0], id) || !ParseStamp(parts[1], stamp))
            return false;
        const int lang = learning::LevelKeyLanguage(id);
        const int section = learning::LevelKeySection(id);
        const int level = learning::LevelKeyLevel(id);
        // A negative language turns into a huge size_t, so one comparison refuses both ends; the
        // section must index a two-element array.
        if (static_cast<size_t>(lang) >= server.size() || (section != 0 && section != 1))
            continue;
        LanguageStamps& stamps = server[static_cast<size_t>(lang)];
        auto& levels = stamps.levels[static_cast<size_t>(section)];
        if (static_cast<size_t>(level) < levels.size())
            levels[static_cast<size_t>(level)] = stamp;
        else if (level == kFavouritesLevel)
            stamps.favourites[static_cast<size_t>(section)] = stamp;
    }
    return true;
}

} // namespace

// Without a line feed the whole answer is the line; "ok\r\nmore" gives "ok".
std::string FirstLine(std::string_view answer)
{
    std::string line;
    for (char c : answer) {
        if (c == '\n')
            break;
        if (c != '\r')
            line += c;
    }
    return line;
}

std::optional<SyncLists> CompareSyncLevels(
    std::string_view ldata, std::span<const LanguageStamps> device)
{
    // Server stamps, shaped like the device's, all 0 to begin with.
    std::vector<LanguageStamps> server(device.size());
    // These sizes decide which levels ReadServerStamps accepts, so they must be set before it
    // runs.
    for (size_t lang = 0; lang < device.size(); ++lang)
        for (size_t s = 0; s < 2; ++s)
            server[lang].levels[s].assign(device[lang].levels[s].size(), 0);

    if (!ReadServerStamps(ldata, server))
        return std::nullopt;

    SyncLists lists;
    // Equal stamps enter neither list. Device 5 against server 7 is fetched, 5 against 0 is sent.
    auto compare = [&lists](int mine, int theirs, int key) {
        if (mine < theirs)
            lists.fetch.push_back(key);
        else if (mine > theirs)
            lists.send.push_back(key);
    };
    for (size_t lang = 0; lang < device.size(); ++lang)
        for (size_t s = 0; s < 2; ++s)
            for (size_t level = 0; level < device[lang].levels[s].size(); ++level)
                compare(device[lang].levels[s][level], server[lang].levels[s][level],
                    learning::LevelKey(
                        static_cast<int>(s), static_cast<int>(level), static_cast<int>(lang)));
    for (size_t lang = 0; lang < device.size(); ++lang)
        for (size_t s = 0; s < 2; ++s)
            compare(device[lang].favourites[s], server[lang].favourites[s],
                learning::LevelKey(static_cast<int>(s), kFavouritesLevel, static_cast<int>(lang)));
    return lists;
}

} // namespace mirvella::online
