/*
 * Renders a scene into an SDL surface in memory and writes pixels out as PNG. Make() holds the
 * order in which surface, software renderer and painter are made and replaced; Render() fills the
 * surface, and SavePng() and PixelAt() read it. The draw list's signature, the painter's
 * generation and the background together decide whether Render() may keep the pixels.
 * SaveRendererPng() copies another renderer's pixels through a surface of its own.
 */
#include "platform/ui/render/Capture.h"

#include <SDL_image.h>

#include "platform/ui/Fonts.h"

namespace mirvella::ui::render {

namespace {

// The message in Make() spells this number out, so the two change together.
constexpr int kMaxSide = 16384;

bool WritePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& outError)
{
    if (IMG_SavePNG(surface, file.string().c_str()) != 0) {
        outError = "could not write " + file.string() + ": " + IMG_GetError();
        return false;
    }
    return true;
}

// A surface in the software renderer's own layout (ARGB8888, so its blits take the fast paths);
// nullptr with SDL's message in `outError` when it cannot be made.
SDL_Surface* NewArgbSurface(int width, int height, std::string& outError)
{
    SDL_Surface* surface
        = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        outError = std::string("could not make a surface: ") + SDL_GetError();
    return surface;
}

} // namespace

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::Create(
    int width, int height, std::string& outError)
{
    Fonts& fonts = SharedFonts();
    if (!fonts.IsReady()) {
        std::string fontError;
        // Missing fonts do not fail the canvas: the scene is still drawn, without its texts.
        if (!fonts.Init(fontError))
            SDL_Log("render: fonts not ready, texts are not drawn: %s", fontError.c_str());
    }
    // make_unique cannot reach the private constructor.
    std::unique_ptr<OffscreenCanvas> canvas(new OffscreenCanvas());
    if (!canvas->Make(width, height, outError))
        return nullptr;
    return canvas;
}

bool OffscreenCanvas::Make(int width, int height, std::string& outError)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        outError = "a canvas needs a size from 1x1 to 16384x16384";
        return false;
    }
    // The new surface and renderer are both made before the old ones are touched, so a failure
    // leaves the canvas as it was.
    SDL_Surface* newSurface = NewArgbSurface(width, height, outError);
    if (newSurface == nullptr)
        return false;
    SDL_Renderer* newTarget = SDL_CreateSoftwareRenderer(newSurface);
    if (newTarget == nullptr) {
        outError = std::string("could not make a software renderer: ") + SDL_GetError();
        SDL_FreeSurface(newSurface);
        return false;
    }
    painter.reset(); // its textures belong to the old renderer
    // The renderer draws into the surface without owning it, so it is destroyed first.
    if (target != nullptr)
        SDL_DestroyRenderer(target);
    if (surface != nullptr)
        SDL_FreeSurface(surface);
    surface = newSurface;
    target = newTarget;
    painter = std::make_unique<Renderer>(target);
    painter->SetSoftwareSurface(surface);
    // The new surface shows nothing yet, so the next Render() draws even when the scene is
    // unchanged.
    hasPicture = false;
    return true;
}

OffscreenCanvas::~OffscreenCanvas()
{
    painter.reset();
    if (target != nullptr)
        SDL_DestroyRenderer(target);
    if (surface != nullptr)
        SDL_FreeSurface(surface);
}

bool OffscreenCanvas::Resize(int width, int height, std::string& outError)
{
    if (width == surface->w && height == surface->h)
        return true;
    return Make(width, height, outError);
}

void OffscreenCanvas::Render(const Scene& scene, Color background)
{
    items.clear();
    scene.CollectDrawList(items);
    const uint64_t signature = DrawSignature(items, scene.Width(), scene.Height());
    // The generation catches drawing done through the painter since the last Render(), which the
    // signature cannot see.
    wasSkipped = hasPicture && signature == pictureSignature
        && painter->Generation() == pictureGeneration && background == pictureBackground;
    if (wasSkipped)
        return;
    painter->Clear(background);
    painter->Draw(items, scene.Height());
    // SDL queues its drawing; without the flush the surface could lack the last commands when
    // SavePng() or PixelAt() reads it.
    SDL_RenderFlush(target);
    hasPicture = true;
    pictureSignature = signature;
    // Read after drawing, because Clear() and Draw() each raise it: from 4 it becomes 6, and 6 is
    // what the next call must find.
    pictureGeneration = painter->Generation();
    pictureBackground = background;
}

bool OffscreenCanvas::SavePng(const std::filesystem::path& file, std::string& outError) const
{
    return WritePng(surface, file, outError);
}

Color OffscreenCanvas::PixelAt(int x, int y) const
{
    // Rows are stored from the top: in a height of 100, y = 0 is row 99.
    const int row = surface->h - 1 - y;
    if (x < 0 || x >= surface->w || row < 0 || row >= surface->h)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    const auto* pixels = static_cast<const Uint8*>(surface->pixels);
    Uint32 value = 0;
    // Rows lie pitch bytes apart, which may be more than width × 4.
    SDL_memcpy(&value, pixels + row * surface->pitch + x * 4, sizeof value);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    return Color::Rgba(r, g, b, a);
}

bool RenderSceneToPng(
    const Scene& scene, Color background, const std::filesystem::path& file, std::string& outError)
{
    auto canvas = OffscreenCanvas::Create(scene.Width(), scene.Height(), outError);
    if (!canvas)
        return false;
    canvas->Render(scene, background);
    return canvas->SavePng(file, outError);
}

bool SaveRendererPng(
    SDL_Renderer* renderer, const std::filesystem::path& file, std::string& outError)
{
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
        outError = std::string("could not read the renderer's size: ") + SDL_GetError();
        return false;
    }
    SDL_Surface* surface = NewArgbSurface(width, height, outError);
    if (surface == nullptr)
        return false;
    // What a window's back buffer holds after SDL_RenderPresent is undefined, so a capture belongs
    // before the present.
    if (SDL_RenderReadPixels(
            renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch)
        != 0) {
        outError = std::string("could not read the pixels: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return false;
    }
    const bool isWritten = WritePng(surface, file, outError);
    SDL_FreeSurface(surface);
    return isWritten;
}

} // namespace mirvella::ui::render
