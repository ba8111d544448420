#pragma once
// The program journeys compare the screenshots the program wrote: how much of one picture
// differs from another tells a repainted screen (a new skin) from a moved one (a new scale) and
// from the same screen drawn again.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <filesystem>

namespace mirvella::testing {

// The share of pixels that differ between two PNG files; -1 when one cannot be read or the
// sizes differ.
inline double DifferingShare(const std::filesystem::path& a, const std::filesystem::path& b)
{
    SDL_Surface* first = IMG_Load(a.c_str());
    SDL_Surface* second = IMG_Load(b.c_str());
    double share = -1;
    SDL_Surface* x = first ? SDL_ConvertSurfaceFormat(first, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_Surface* y = second ? SDL_ConvertSurfaceFormat(second, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (x && y && x->w == y->w && x->h == y->h) {
        long differing = 0;
        for (int row = 0; row < x->h; ++row) {
            const auto* p = static_cast<const uint32_t*>(x->pixels) + row * x->pitch / 4;
            const auto* q = static_cast<const uint32_t*>(y->pixels) + row * y->pitch / 4;
            for (int col = 0; col < x->w; ++col)
                differing += p[col] != q[col] ? 1 : 0;
        }
        share = static_cast<double>(differing) / (static_cast<double>(x->w) * x->h);
    }
    for (SDL_Surface* s : {first, second, x, y})
        if (s)
            SDL_FreeSurface(s);
    return share;
}

} // namespace mirvella::testing
