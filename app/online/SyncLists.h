#pragma once
// The rules of the account exchange that need no server: reading the account service's answers
// and comparing the server's level stamps with the device's into what to fetch and what to send.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvella::online {

// The device's stamps of one language: per section, one per level on the device, and the
// favourites' stamp.
struct LanguageStamps {
    std::array<std::vector<int>, 2> levels;
    std::array<int, 2> favourites{};
};

struct SyncLists {
    std::vector<int> fetch; // level keys newer on the server
    std::vector<int> send;  // level keys newer on the device
};

// Compares the server's level list ("key=stamp" items joined by "&"; empty items skipped) with
// the device's stamps, language by language (index order), section 0 then 1, levels ascending;
// then the favourites (key section × 100000 + 99100 + language) the same way. A stamp missing on
// the server counts as 0; items for languages, sections or levels the device does not count are
// ignored. std::nullopt when an item is not two non-negative decimal ints around one "=".
std::optional<SyncLists> CompareSyncLevels(
    std::string_view ldata, std::span<const LanguageStamps> device);

// The first line of an answer, carriage returns removed.
std::string FirstLine(std::string_view answer);

} // namespace mirvella::online
