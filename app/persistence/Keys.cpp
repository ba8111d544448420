/*
 * Builds the preference store's key strings by joining ids and fixed words with underscores, and
 * converts the profile list between text and ids. The strings are the stored keys themselves, so a
 * changed form would miss values saved under the old one.
 */
#include "app/persistence/Keys.h"

#include "platform/text/Fields.h"

namespace mirvella::persistence {

std::string PersonalKey(int user, std::string_view name)
{
    std::string key = std::to_string(user);
    key.push_back('_');
    key.append(name);
    return key;
}

std::string RecordKey(int user, int lang, int levelId)
{
    return std::to_string(user) + "_" + std::to_string(lang) + "_level_" + std::to_string(levelId);
}

std::string IterKey(std::string_view recordKey)
{
    return std::string(recordKey) + "_iter";
}
std::string StateKey(std::string_view recordKey)
{
    return std::string(recordKey) + "_state";
}
std::string UnreadableKey(std::string_view recordKey)
{
    return std::string(recordKey) + "_unreadable";
}

std::string FavKey(int user, int lang, int section)
{
    return std::to_string(user) + "_" + std::to_string(lang) + "_fav_" + std::to_string(section);
}

std::string LevelCountKey(int lang, int section)
{
    return "base_" + std::to_string(lang) + "_section_" + std::to_string(section);
}

// Leaves out untouched on failure, so a caller's default survives.
bool ParseInt(std::string_view digits, int& out)
{
    std::optional<int> value = text::ParseDecimal<int>(digits);
    if (value)
        out = *value;
    return value.has_value();
}

std::vector<int> ParseUserIds(std::string_view text)
{
    std::vector<int> ids;
    size_t start = 0;
    // Equality lets the loop run once more for an empty last item; after the last item start
    // becomes size + 1 and ends it.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        int id = 0;
        // ParseInt accepts a minus sign, so negative ids are dropped here.
        if (ParseInt(text.substr(start, comma - start), id) && id >= 0)
            ids.push_back(id);
        start = comma + 1;
    }
    return ids;
}

std::string JoinUserIds(std::span<const int> ids)
{
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text.push_back(',');
        text += std::to_string(ids[i]);
    }
    return text;
}

} // namespace mirvella::persistence
