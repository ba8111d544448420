#include "app/learning/FavouritesText.h"

#include <algorithm>

#include "app/persistence/Keys.h"
#include "app/persistence/PackedForms.h"

namespace mirvella::learning {

namespace {

constexpr int kLevelDigits = 3;

} // namespace

std::string FormatFavourites(int version, std::span<const std::vector<int>> favLevels)
{
    std::string text = std::to_string(version);
    text += '=';
    bool isFirstItem = true;
    const int levelCount = std::min<int>(static_cast<int>(favLevels.size()), kFavTextLevelLimit);
    for (int level = 0; level < levelCount; ++level) {
        std::string letters;
        for (int phrase : favLevels[level]) {
            if (phrase < 0 || phrase > kFavLastPhraseChar - kFavFirstPhraseChar)
                continue;
            letters += static_cast<char>(kFavFirstPhraseChar + phrase);
        }
        if (letters.empty())
            continue;
        if (!isFirstItem)
            text += ',';
        isFirstItem = false;
        char digits[kLevelDigits] = {'0', '0', '0'};
        for (int i = kLevelDigits - 1, rest = level; i >= 0; --i, rest /= 10)
            digits[i] = static_cast<char>('0' + rest % 10);
        text.append(digits, kLevelDigits);
        text += letters;
    }
    return text;
}

std::optional<std::vector<std::vector<int>>> ReadFavourites(
    std::string_view text, int levelCount, int phraseCount)
{
    // The version is not needed here, only that it is one: the same rule the account sync
    // applies to the text, so both sides accept and refuse the same strings.
    if (!persistence::FavouritesStamp(text))
        return std::nullopt;
    std::string_view items = text.substr(text.find('=') + 1);

    std::vector<std::vector<int>> levels(static_cast<size_t>(std::max(levelCount, 0)));
    while (true) {
        const size_t comma = items.find(',');
        const std::string_view item = items.substr(0, comma);
        if (item.size() > static_cast<size_t>(kLevelDigits)) {
            int level = 0;
            if (persistence::ParseInt(item.substr(0, kLevelDigits), level) && level >= 0
                && level < levelCount) {
                std::vector<int>& phrases = levels[static_cast<size_t>(level)];
                for (char c : item.substr(kLevelDigits)) {
                    // Letters are read as bytes: a byte of a non-ASCII character is never a
                    // phrase letter and falls out of range like any other stray character.
                    const int phrase = static_cast<unsigned char>(c) - kFavFirstPhraseChar;
                    if (phrase < 0 || phrase >= phraseCount)
                        continue;
                    // A phrase listed twice would enter a favourites lesson twice, and saving that
                    // lesson would overwrite one copy's answers with the other's.
                    if (std::find(phrases.begin(), phrases.end(), phrase) != phrases.end())
                        continue;
                    phrases.push_back(phrase);
                }
            }
        }
        if (comma == std::string_view::npos)
            break;
        items.remove_prefix(comma + 1);
    }
    return levels;
}

} // namespace mirvella::learning
