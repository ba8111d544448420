#pragma once
// The top-level records of an MS-NRBF stream, one entry per record up to the message end: for
// people repairing stored progress and for tests that compare our layout with a .NET writer's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/codec/Nrbf.h"
#include "platform/codec/NrbfFormat.h"

namespace mirvella::codec {

struct NrbfRecordSpan {
    nrbf::RecordType type = nrbf::RecordType::SerializedStreamHeader;
    int32_t id = 0;    // object or library id; the root id for the header; 0 for the message end
    size_t offset = 0; // first byte of the record in the stream
    size_t size = 0;   // bytes, nested inline records included
};

// std::nullopt when the stream is not well-formed MS-NRBF of the kinds the record reader knows
// (the reason in *outError when it is not null). A stream listed here may still hold something
// other than a record list.
std::optional<std::vector<NrbfRecordSpan>> NrbfLayout(
    std::span<const uint8_t> stream, NrbfReadError* outError = nullptr);

} // namespace mirvella::codec
