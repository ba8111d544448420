// The stored record-list reader on arbitrary bytes. Beyond not crashing: whatever reads as a
// list must survive our writer and read back to the same values.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <variant>

#include "platform/codec/Nrbf.h"
#include "platform/codec/NrbfLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace mirvella::codec;
    const std::span<const uint8_t> input(data, size);
    NrbfReadError error;
    auto read = NrbfRead(input, &error);
    if (!read) {
        if (error.reason.empty() || error.offset > size)
            std::abort();
    } else {
        std::visit(
            [](const auto& records) {
                auto again = NrbfRead(NrbfWrite(records));
                using List = std::decay_t<decltype(records)>;
                // An empty list reads back as the current form; every other list as its own.
                if (!again || (!records.empty() && std::get<List>(*again) != records))
                    std::abort();
            },
            *read);
    }
    (void)NrbfLayout(input);
    // The same bytes as stored text: mostly refused by Base64, which is the point.
    (void)StringToObject(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
