// Hostile level packs as the account server hands them out: the strict parsers of both packed
// forms must never crash or read past the data, and whatever the current form accepts must pack
// back to exactly the same bytes.
#include "app/persistence/PackedForms.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    if (auto current = mirvella::persistence::ParseCurrentPack(bytes)) {
        auto again = mirvella::persistence::PackLevelBytes(current->levelState, current->records);
        if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin()))
            std::abort();
    }
    if (auto previous = mirvella::persistence::ParsePreviousPack(bytes)) {
        // The previous form is a run of int32 values: a level state and records.
        if (size % 4 != 0 || size < 4)
            std::abort();
    }
    return 0;
}
