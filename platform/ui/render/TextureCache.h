#pragma once
// The textures one SDL renderer draws with, made once and kept: PNG files loaded with SDL2_image,
// lines of text and icon glyphs rendered white with SDL2_ttf (the renderer tints them), and
// anti-aliased circles for rounded corners. Every texture belongs to the renderer it was made for.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/ui/Fonts.h"

namespace mirvella::ui::render {

class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, Fonts& fonts);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Relative texture paths are looked up under this folder (absolute ones are used as they are).
    void SetTextureRoot(std::filesystem::path root) { textureRoot = std::move(root); }

    // The texture of a PNG file; nullptr when it cannot be loaded (logged once per path).
    SDL_Texture* Image(const std::string& path);
    // One line of text in an opaque colour (texts are drawn in their own colour rather than
    // tinted, which the software renderer copies several times faster); nullptr for an empty
    // line or when the font is missing.
    SDL_Texture* TextLine(std::string_view utf8, FontStyle style, int pixelSize, SDL_Color color);
    // An icon glyph in white; nullptr when the icon font lacks it or is missing.
    SDL_Texture* Glyph(char32_t codePoint, int pixelSize);
    // A white disc of the given radius (pixels, 1..512) with soft edges on a transparent square.
    SDL_Texture* Circle(int radius);

    // Drops the text textures when they grow past this many, so edited and counted texts do not
    // pile up (they are rendered again on demand).
    int textLimit = 2048;

    void Clear();
    int TextureCount() const;
    int ImageLoadCount() const { return imageLoads; } // files loaded since creation
    // Goes up whenever text textures are destroyed, so whoever keeps their pointers knows to
    // ask again.
    uint64_t TextGeneration() const { return textGeneration; }

private:
    SDL_Texture* FromSurface(SDL_Surface* surface); // frees the surface

    SDL_Renderer* renderer;
    Fonts& fonts;
    std::filesystem::path textureRoot;
    std::map<std::string, SDL_Texture*> images;
    std::set<std::string> failedImages;
    std::map<std::tuple<std::string, int, int, Uint32>, SDL_Texture*>
        texts; // text, style, size, rgb
    std::map<std::pair<char32_t, int>, SDL_Texture*> glyphs;
    std::map<int, SDL_Texture*> circles;
    int imageLoads = 0;
    uint64_t textGeneration = 0;
};

} // namespace mirvella::ui::render
