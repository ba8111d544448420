/*
 * Turns image files, text lines, icon glyphs and computed discs into SDL textures and keeps them
 * for later draws. Each request checks its own map first; on a miss it builds a surface, hands it
 * to one shared conversion step and stores the result. Failures are mostly remembered too, so a
 * bad request is not repeated every frame. Returned pointers stay owned by the cache, and text
 * textures can vanish during a later text request, which a generation counter makes visible to
 * holders.
 */
#include "platform/ui/render/TextureCache.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mirvella::ui::render {

namespace {

// Bounds a disc to 1024 pixels a side, since its cost grows with the square of the radius.
constexpr int kMaxCircleRadius = 512;

template <class Map> void DestroyAll(Map& map)
{
    // Texts and glyphs store null for what could not be rendered, hence the check.
    for (auto& entry : map)
        if (entry.second != nullptr)
            SDL_DestroyTexture(entry.second);
    map.clear();
}

} // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, Fonts& fonts)
    : renderer(renderer)
    , fonts(fonts)
{
}

TextureCache::~TextureCache()
{
    // Must run while the SDL renderer still exists, because destroying a renderer frees its
    // textures as well.
    Clear();
}

void TextureCache::Clear()
{
    DestroyAll(images);
    DestroyAll(texts);
    ++textGeneration;
    DestroyAll(glyphs);
    DestroyAll(circles);
    // Forgetting failures lets files that were missing earlier be tried again.
    failedImages.clear();
}

int TextureCache::TextureCount() const
{
    return static_cast<int>(images.size() + texts.size() + glyphs.size() + circles.size());
}

// Takes ownership of the surface and frees it whether or not the conversion works. Null is
// accepted, so a failed SDL_ttf render can be passed straight in.
SDL_Texture* TextureCache::FromSurface(SDL_Surface* surface)
{
    if (surface == nullptr)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        SDL_Log("render: could not make a texture: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Scaled nodes (a screen fitted to a smaller window) stay smooth; unscaled copies are exact.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_Texture* TextureCache::Image(const std::string& path)
{
    if (auto found = images.find(path); found != images.end())
        return found->second;
    if (failedImages.contains(path))
        return nullptr;
    // Entries are keyed by the path as given, not the resolved one, so a new texture root does not
    // affect paths already loaded or failed until Clear().
    std::filesystem::path file(path);
    if (file.is_relative() && !textureRoot.empty())
        file = textureRoot / file;
    SDL_Surface* surface = IMG_Load(file.string().c_str());
    ++imageLoads;
    if (surface == nullptr) {
        SDL_Log("render: could not load the texture %s: %s", file.string().c_str(), IMG_GetError());
        failedImages.insert(path);
        return nullptr;
    }
    SDL_Texture* texture = FromSurface(surface);
    if (texture == nullptr) {
        failedImages.insert(path);
        return nullptr;
    }
    images.emplace(path, texture);
    return texture;
}

SDL_Texture* TextureCache::TextLine(
    std::string_view utf8, FontStyle style, int pixelSize, SDL_Color color)
{
    if (utf8.empty() || pixelSize <= 0)
        return nullptr;
    // Alpha stays out of the key, so a fading text keeps using one texture: 255, 128, 0 packs to
    // 0xFF8000 at any opacity.
    const Uint32 rgb = (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | Uint32{color.b};
    auto key = std::make_tuple(std::string(utf8), static_cast<int>(style), pixelSize, rgb);
    if (auto found = texts.find(key); found != texts.end())
        return found->second;
    // Reached only on a miss, so a kept line never triggers the purge. At a limit of 2048, the
    // 2049th distinct line empties the map and becomes its sole entry; earlier pointers are then
    // dangling.
    if (static_cast<int>(texts.size()) >= textLimit) {
        DestroyAll(texts);
        ++textGeneration;
    }
    TTF_Font* font = fonts.Get(style, pixelSize);
    // Not stored, so the line is tried again once the font is available.
    if (font == nullptr)
        return nullptr;
    const SDL_Color opaque{color.r, color.g, color.b, 255};
    // Renders from the key's copy because SDL_ttf needs a terminated string, which a string_view
    // does not promise. The key may be moved only afterwards.
    SDL_Texture* texture
        = FromSurface(TTF_RenderUTF8_Blended(font, std::get<0>(key).c_str(), opaque));
    texts.emplace(std::move(key), texture); // a line that failed is not tried again each frame
    return texture;
}

SDL_Texture* TextureCache::Glyph(char32_t codePoint, int pixelSize)
{
    if (codePoint == 0 || pixelSize <= 0)
        return nullptr;
    auto key = std::make_pair(codePoint, pixelSize);
    if (auto found = glyphs.find(key); found != glyphs.end())
        return found->second;
    SDL_Texture* texture = nullptr;
    TTF_Font* font = fonts.Icons(pixelSize);
    // Without this check SDL_ttf would draw the font's missing-glyph box.
    if (font != nullptr && TTF_GlyphIsProvided32(font, static_cast<Uint32>(codePoint)) != 0) {
        const SDL_Color white{255, 255, 255, 255};
        texture
            = FromSurface(TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(codePoint), white));
    }
    glyphs.emplace(key, texture);
    return texture;
}

SDL_Texture* TextureCache::Circle(int radius)
{
    // Clamped before the lookup, so 0 and 1 share an entry, as do 512 and 600.
    radius = std::clamp(radius, 1, kMaxCircleRadius);
    if (auto found = circles.find(radius); found != circles.end())
        return found->second;
    const int side = radius * 2;
    SDL_Surface* surface
        = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return nullptr;
    // Coverage of each pixel by the disc, sampled 4×4 times, for edges without steps.
    constexpr int kSamples = 4;
    auto* pixels = static_cast<Uint8*>(surface->pixels);
    const float r = static_cast<float>(radius);
    for (int y = 0; y < side; ++y) {
        // Steps by pitch, as a surface row may be padded beyond its pixels.
        Uint8* row = pixels + y * surface->pitch;
        for (int x = 0; x < side; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float px = x + (sx + 0.5f) / kSamples - r;
                    const float py = y + (sy + 0.5f) / kSamples - r;
                    inside += (px * px + py * py <= r * r) ? 1 : 0;
                }
            }
            // Colour is white even where alpha is 0, so linear scaling does not blend dark fringes
            // into the edge.
            row[x * 4 + 0] = 255;
            row[x * 4 + 1] = 255;
            row[x * 4 + 2] = 255;
            // For radius 1, each pixel has 13 of 16 samples inside, giving 13 * 255 / 16 = 207.
            row[x * 4 + 3] = static_cast<Uint8>(inside * 255 / (kSamples * kSamples));
        }
    }
    SDL_Texture* texture = FromSurface(surface);
    circles.emplace(radius, texture);
    return texture;
}

} // namespace mirvella::ui::render
