// Hostile favourites texts as they arrive from the account server or a damaged store: reading
// must never crash, every phrase number it yields must lie inside the level, and a text written
// from what was read must read back to the same lists.
#include "app/learning/FavouritesText.h"
#include "app/persistence/PackedForms.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)mirvella::persistence::FavouritesStamp(text);
    constexpr int kLevels = 40;
    constexpr int kPhrases = 30;
    auto lists = mirvella::learning::ReadFavourites(text, kLevels, kPhrases);
    if (!lists)
        return 0;
    if (lists->size() != kLevels)
        std::abort();
    for (const auto& level : *lists)
        for (int phrase : level)
            if (phrase < 0 || phrase >= kPhrases)
                std::abort();
    auto written = mirvella::learning::FormatFavourites(7, *lists);
    auto again = mirvella::learning::ReadFavourites(written, kLevels, kPhrases);
    if (!again || *again != *lists)
        std::abort();
    return 0;
}
