#pragma once
// The check every uploaded pack passes before anything is stored: it must be a small one-entry
// archive that unzips within the caps and whose content parses to its end as a packed level
// (in the form its bytes 1–3 name, at least one record) or, for a favourites key, as a favourites
// text. The pack also carries its own stamp, which bounds the "iter" a save may claim for it:
// one forged stamp above it would make the level unsaveable for ever.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mirvella::server {

constexpr size_t kMaxArchiveBytes = 64 * 1024; // an uploaded archive
constexpr size_t kMaxPackBytes = 256 * 1024;   // its content once unzipped

// Whether `text` is a favourites text: a non-negative decimal stamp, "=", and items joined by
// "," each of three digits (the level) and one or more phrase letters from "A".
bool IsFavouritesText(std::string_view text);

// The stamp `archive` carries when it may be stored under `levelKey` (a key that has already been
// validated): the highest question or answer iteration of a level's records, or the stamp of a
// favourites text. std::nullopt when the archive may not be stored.
std::optional<int64_t> UploadStamp(int levelKey, std::span<const uint8_t> archive);

// Whether `archive` may be stored under `levelKey`.
bool IsValidUpload(int levelKey, std::span<const uint8_t> archive);

} // namespace mirvella::server
