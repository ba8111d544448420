// Hostile text for the Base64 decoder: it must never crash, and whatever it accepts must encode
// back to exactly the same text (the decoder takes canonical text only).
#include "platform/codec/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = mirvella::codec::Base64Decode(text);
    if (!decoded)
        return 0;
    if (decoded->size()
        != size / 4 * 3 - (size && text.back() == '=') - (size > 1 && text[size - 2] == '='))
        std::abort();
    if (mirvella::codec::Base64Encode(*decoded) != text)
        std::abort();
    return 0;
}
