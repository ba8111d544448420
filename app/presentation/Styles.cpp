// The style lookups of Main and the colour literal reader.
#include "app/presentation/Styles.h"

#include <cstdint>

#include "app/controller/Main.h"

namespace mirvella {

namespace presentation {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Builds one 32-bit number and cuts it into four bytes: FF8000 becomes 0xFF8000, then 0xFF8000FF
// with its alpha, giving about 1, 0.5, 0 and 1.
ui::Color HexToColor(std::string_view hex)
{
    const ui::Color white{1, 1, 1, 1};
    if (hex.size() != 6 && hex.size() != 8)
        return white;
    uint32_t v = 0;
    for (char c : hex) {
        const int d = HexDigit(c);
        if (d < 0)
            return white;
        // The length check above allows at most eight digits of four bits, so no digit is shifted
        // out of v.
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    if (hex.size() == 6)
        v = (v << 8) | 0xffu; // RRGGBB is opaque
    const auto channel
        = [v](int shift) { return static_cast<float>((v >> shift) & 0xffu) / 255.0f; };
    return {channel(24), channel(16), channel(8), channel(0)};
}

} // namespace presentation

void Main::StylesLoad()
{
    // These calls append and nothing clears the lists first, so a second run would leave duplicate
    // rows after the first set.
    presentation::AppendItemStyles(itemStyles);
    presentation::AppendButtonStyles(buttonStyles);
    presentation::AppendScreenSkins(screenSkins);
}

buttonStyle Main::ButtonStyleAt(int index) const
{
    // An index outside the table gives a default style, with clear colours and zero sizes.
    if (index < 0 || index >= static_cast<int>(buttonStyles.size()))
        return {};
    return buttonStyles[static_cast<size_t>(index)];
}

itemStyle Main::ItemStyleAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(itemStyles.size()))
        return {};
    return itemStyles[static_cast<size_t>(index)];
}

const screenSkin& Main::Skin() const
{
    static const screenSkin kNone{};
    if (screenSkins.empty())
        return kNone; // StylesLoad has not run: every colour clear, every size 0
    // An unknown skin number falls back to the first row. The reference points into screenSkins,
    // so appending rows later can invalidate it.
    if (gameSkin < 0 || gameSkin >= static_cast<int>(screenSkins.size()))
        return screenSkins.front();
    return screenSkins[static_cast<size_t>(gameSkin)];
}

} // namespace mirvella
