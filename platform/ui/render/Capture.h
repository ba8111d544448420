#pragma once
// Drawing without a display: a software renderer over a surface in memory, so tests, the gallery
// and automation can render a scene and write it as PNG with no window and no GPU. Also saves
// what a window's renderer shows.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Scene.h"
#include "platform/ui/render/Renderer.h"

namespace mirvella::ui::render {

class OffscreenCanvas {
public:
    // A canvas of the given size in pixels (1..16384 each). Returns nullptr with the library's
    // message in `outError` when the surface or the renderer cannot be made. Initialises the
    // shared fonts when nobody has yet.
    static std::unique_ptr<OffscreenCanvas> Create(int width, int height, std::string& outError);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    int Width() const { return surface->w; }
    int Height() const { return surface->h; }
    // Replaces the surface by one of the new size (the textures are made again on demand).
    // Returns false, keeping the old canvas, when the new one cannot be made.
    bool Resize(int width, int height, std::string& outError);

    // Clears to `background` and draws the scene; the pixels are ready when this returns. When
    // the scene would look exactly as it did at the last Render() and nothing else has drawn
    // since, the pixels are already right and are left as they are.
    void Render(const Scene& scene, Color background);
    // Whether the last Render() kept the picture it had rather than drawing it again.
    bool LastRenderWasSkipped() const { return wasSkipped; }
    // Writes the pixels as PNG. Returns false with a message when the file cannot be written.
    bool SavePng(const std::filesystem::path& file, std::string& outError) const;
    // The colour of one pixel, counted from the bottom-left corner like the toolkit; opaque
    // black outside the canvas.
    Color PixelAt(int x, int y) const;

    // Either may be used to draw over the picture, so the next Render() draws in full.
    Renderer& Painter()
    {
        hasPicture = false;
        return *painter;
    }
    SDL_Surface* Surface() const
    {
        hasPicture = false;
        return surface;
    }

private:
    OffscreenCanvas() = default;
    bool Make(int width, int height, std::string& outError);

    SDL_Surface* surface = nullptr;
    SDL_Renderer* target = nullptr;
    std::unique_ptr<Renderer> painter;
    std::vector<DrawItem> items; // reused between renders
    // What the pixels show now: valid while hasPicture and the painter has not drawn since.
    mutable bool hasPicture = false;
    uint64_t pictureSignature = 0;
    uint64_t pictureGeneration = 0;
    Color pictureBackground;
    bool wasSkipped = false;
};

// Renders the scene at its own size and writes it to `file` as PNG. False with a message on
// failure.
bool RenderSceneToPng(
    const Scene& scene, Color background, const std::filesystem::path& file, std::string& outError);

// Writes what `renderer` (a window's, say) holds now as PNG. False with a message on failure.
bool SaveRendererPng(
    SDL_Renderer* renderer, const std::filesystem::path& file, std::string& outError);

} // namespace mirvella::ui::render
