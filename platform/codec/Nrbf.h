#pragma once
// Reader and writer of MS-NRBF streams holding a generic list of phrase records, the form in
// which a level's records are stored. The writer produces what a .NET binary formatter writes for
// a List<T> of such classes; the reader accepts the layouts such a writer produces and matches
// records by member names and types, never by class or assembly names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/codec/PhraseRecords.h"

namespace mirvella::codec {

using RecordList = std::variant<std::vector<phraseState2>, std::vector<phraseState>>;

std::vector<uint8_t> NrbfWrite(std::span<const phraseState2> records);
std::vector<uint8_t> NrbfWrite(std::span<const phraseState> records);
// Reads up to the stream's message end and ignores what follows. std::nullopt for anything that
// is not a list of one of the two record forms. Never crashes, loops or allocates without bound.
std::optional<RecordList> NrbfRead(std::span<const uint8_t> stream);

// Why a stream was refused, for the messages of tools: the byte offset where reading stopped
// (the end of the message when the stream is well formed but holds something other than a
// record list) and a short static reason.
struct NrbfReadError {
    size_t offset = 0;
    std::string_view reason;
};
// As above; on failure fills *outError when it is not null.
std::optional<RecordList> NrbfRead(std::span<const uint8_t> stream, NrbfReadError* outError);

// The stored text of a record list: Base64 of its NRBF stream.
std::string ObjectToString(std::span<const phraseState2> records);
std::string ObjectToString(std::span<const phraseState> records);
std::optional<RecordList> StringToObject(std::string_view text);

} // namespace mirvella::codec
