// Hostile archives for Unzip: it must never crash, hang or allocate past its limits, and what it
// returns must survive a round trip through Zip.
#include "platform/codec/Zip.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirvella::codec::UnzipLimits limits;
    limits.maxEntries = 8;
    limits.maxBytes = 1 << 20;
    auto content = mirvella::codec::Unzip(std::span<const uint8_t>(data, size), limits);
    if (!content)
        return 0;
    if (content->size() > limits.maxBytes)
        std::abort();
    auto archive = mirvella::codec::Zip(*content);
    if (!archive)
        std::abort();
    auto again = mirvella::codec::Unzip(*archive, limits);
    if (!again || *again != *content)
        std::abort();
    return 0;
}
