#include "server/UploadCheck.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "app/controller/Constants.h"
#include "app/persistence/PackedForms.h"
#include "platform/codec/Zip.h"
#include "server/LevelFiles.h"

namespace mirvella::server {

namespace {

// Phrase letters run from "A" (phrase 0) up to the largest level's last phrase.
constexpr char kFirstPhraseLetter = 'A';
constexpr int kMaxPhrasesPerLevel = std::ranges::max(maxLevelItems);

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <typename Record> int64_t HighestStamp(const std::vector<Record>& records)
{
    int64_t highest = 0;
    for (const Record& record : records)
        highest = std::max<int64_t>({highest, record.questionIter, record.answerIter});
    return highest;
}

} // namespace

bool IsFavouritesText(std::string_view text)
{
    auto stamp = persistence::FavouritesStamp(text);
    if (!stamp || *stamp < 0)
        return false;
    std::string_view items = text.substr(text.find('=') + 1);
    while (!items.empty()) {
        size_t comma = items.find(',');
        std::string_view item = items.substr(0, comma);
        if (item.size() < 4 || !IsDigit(item[0]) || !IsDigit(item[1]) || !IsDigit(item[2]))
            return false;
        for (char c : item.substr(3)) {
            if (c < kFirstPhraseLetter || c >= kFirstPhraseLetter + kMaxPhrasesPerLevel)
                return false;
        }
        if (comma == std::string_view::npos)
            break;
        items.remove_prefix(comma + 1);
        if (items.empty())
            return false; // a trailing comma
    }
    return true;
}

std::optional<int64_t> UploadStamp(int levelKey, std::span<const uint8_t> archive)
{
    if (archive.empty() || archive.size() > kMaxArchiveBytes)
        return std::nullopt;
    codec::UnzipLimits limits;
    limits.maxEntries = 1;
    limits.maxBytes = kMaxPackBytes;
    auto content = codec::Unzip(archive, limits);
    if (!content)
        return std::nullopt;
    if (IsFavouritesKey(levelKey)) {
        std::string_view text(reinterpret_cast<const char*>(content->data()), content->size());
        if (!IsFavouritesText(text))
            return std::nullopt;
        return persistence::FavouritesStamp(text);
    }
    // The same reading of the form as the app's, so nothing is stored that a device would
    // read differently, and the stamp is taken from the records a device would read.
    auto pack = persistence::ParseLevelPack(*content);
    if (!pack || persistence::LevelPackRecordCount(*pack) == 0)
        return std::nullopt;
    return std::visit([](const auto& form) { return HighestStamp(form.records); }, *pack);
}

bool IsValidUpload(int levelKey, std::span<const uint8_t> archive)
{
    return UploadStamp(levelKey, archive).has_value();
}

} // namespace mirvella::server
