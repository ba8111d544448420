// The stored text of a record list: the Base64 of its MS-NRBF stream. The reader and writer of
// the stream itself are NrbfReader.cpp and NrbfWriter.cpp.
#include "platform/codec/Nrbf.h"

#include "platform/codec/Base64.h"

namespace mirvella::codec {

std::string ObjectToString(std::span<const phraseState2> records)
{
    return Base64Encode(NrbfWrite(records));
}

std::string ObjectToString(std::span<const phraseState> records)
{
    return Base64Encode(NrbfWrite(records));
}

// std::nullopt when the text is not canonical Base64 or its bytes are not a record list. Zero
// bytes after the stream's end, which the previous app's stored values carry, are ignored.
std::optional<RecordList> StringToObject(std::string_view text)
{
    auto bytes = Base64Decode(text);
    if (!bytes)
        return std::nullopt;
    return NrbfRead(*bytes);
}

} // namespace mirvella::codec
