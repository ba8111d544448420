#pragma once
// The check every uploaded pack passes before anything is stored: it must be a small one-entry
// archive that unzips within the caps and whose content parses to its end as a packed level
// (in the form its bytes 1–3 name, at least one record) or, for a favourites key, as a favourites
// text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace mirvella::server {

constexpr size_t kMaxArchiveBytes = 64 * 1024; // an uploaded archive
constexpr size_t kMaxPackBytes = 256 * 1024;   // its content once unzipped

// Whether `text` is a favourites text: a non-negative decimal stamp, "=", and items joined by
// "," each of three digits (the level) and one or more phrase letters from "A".
bool IsFavouritesText(std::string_view text);

// Whether `archive` may be stored under `levelKey` (a key that has already been validated).
bool IsValidUpload(int levelKey, std::span<const uint8_t> archive);

} // namespace mirvella::server
