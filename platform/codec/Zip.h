#pragma once
// The one-entry ZIP archive that wraps every pack sent to or received from the server.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mirvella::codec {

struct UnzipLimits {
    size_t maxEntries = 64;             // archives with more entries are refused
    size_t maxBytes = 16 * 1024 * 1024; // decompressed size of the entry read
};

// An archive holding one entry "packed.dat" with `data` deflated. std::nullopt on any failure.
std::optional<std::vector<uint8_t>> Zip(std::span<const uint8_t> data);
// The decompressed content of the first entry, whatever its name. std::nullopt when the data is
// not a readable archive, has no entry, exceeds the limits or fails its checksum.
std::optional<std::vector<uint8_t>> Unzip(
    std::span<const uint8_t> data, const UnzipLimits& limits = {});

} // namespace mirvella::codec
