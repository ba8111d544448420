#pragma once
// Draws a scene's node tree with an SDL2 renderer, parents before children: images (plain,
// rounded, icon glyphs, textures with tiling, horizontal and radial fills), texts laid out exactly
// as they were measured, input fields with their caret and selection, the clipping of scroll
// views, and any rotation or scale of the nodes. Works on a window's renderer and on a software
// renderer over a surface alike (see Capture.h). A text's lines are laid out once and kept until
// what it draws changes, so a frame that shows the same texts allocates nothing.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Fonts.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Scene.h"
#include "platform/ui/render/TextureCache.h"

namespace mirvella::ui {
class Image;
class Text;
class InputField;
} // namespace mirvella::ui

namespace mirvella::ui::render {

class Renderer {
public:
    explicit Renderer(SDL_Renderer* target, Fonts& fonts = SharedFonts());

    // The surface under a software renderer (`target` must draw into it): opaque rectangles
    // are then filled directly, which is much faster. nullptr (the default) goes through SDL.
    void SetSoftwareSurface(SDL_Surface* pixels);

    // Fills the whole target with a colour (clip removed).
    void Clear(Color color);
    // Draws every shown node of the scene over what is there; neither clears nor presents.
    void Draw(const Scene& scene);
    // Draws a prepared draw list for a screen `screenHeight` pixels high (y is flipped there).
    void Draw(const std::vector<DrawItem>& items, int screenHeight);

    // Whether drawing the scene now would give a different picture from the last time this was
    // asked (true the first time). A window that is not exposed can skip an unchanged frame.
    bool HasChanged(const Scene& scene);

    TextureCache& Textures() { return textures; }
    SDL_Renderer* Target() const { return target; }

    struct Stats {
        int nodes = 0;     // nodes looked at
        int drawCalls = 0; // SDL draw calls issued
    };
    const Stats& LastFrame() const { return stats; }
    // Goes up with every Clear() and Draw(): a caller that keeps a picture knows whether this
    // renderer has drawn over it since.
    uint64_t Generation() const { return generation; }
    // Texts whose lines are kept laid out (one per text node drawn lately).
    size_t CachedTextCount() const { return textCache.size(); }

private:
    void DrawNode(const DrawItem& item);
    void DrawImage(const Node& node, const Image& image);
    void DrawText(const Node& node, const Text& text, float shiftX);
    // A text's lines, laid out and rendered once and kept until a drawn field of the text, its
    // node's rectangle or the set of text textures changes.
    struct TextLineDraw {
        SDL_Texture* texture = nullptr;
        Rect dst; // local space, before any scrolling of an input field
    };
    struct CachedText {
        uint64_t key = 0;            // digest of the drawn fields and the node's rectangle
        uint64_t textGeneration = 0; // the text textures the lines point into
        uint64_t frame = 0;          // the Draw() that last used it
        bool isLaidOut = false;
        std::string text; // compared as well as digested: a digest clash cannot show stale text
        std::vector<TextLineDraw> lines;
    };
    // The node's entry, laid out again first when anything it depends on changed.
    CachedText& TextEntry(const Node& node, const Text& text);
    static Rect LineRect(const TextLine& line, SDL_Texture* texture);
    void DrawLinesNow(const Affine2& m, const Text& text, float shiftX, SDL_Color alphaOnly);
    void DropUnusedTexts();
    void DrawInputText(
        const Node& node, const Text& text, const InputField& field, const DrawItem& item);
    void DrawRounded(const Affine2& m, const Rect& local, float radius, SDL_Color color);
    // A rectangle of the node's local space, textured with the `uv` part of `texture` (v up) or
    // plain when `texture` is null.
    void DrawQuad(
        const Affine2& m, const Rect& local, SDL_Texture* texture, const Rect& uv, SDL_Color color);
    // A polygon that is a fan around its first point; its texture coordinates map `local` onto
    // `uv`.
    void DrawFan(const Affine2& m, const std::vector<Vec2>& points, SDL_Texture* texture,
        const Rect& local, const Rect& uv, SDL_Color color);
    void SetClip(bool isClipped, const Rect& clip);
    void SetFillColor(SDL_Color color);
    void FillRect(const SDL_Rect& rect, SDL_Color color); // pixels of the target
    SDL_FPoint ToScreen(const Affine2& m, Vec2 p) const;

    SDL_Renderer* target;
    SDL_Surface* surface = nullptr; // see SetSoftwareSurface
    TextureCache textures;
    int screenHeight = 0;
    SDL_BlendMode fillBlend = SDL_BLENDMODE_BLEND; // the target's draw blend mode now
    bool clipSet = false;
    SDL_Rect currentClip{};
    std::vector<SDL_Vertex> vertices; // reused between draws
    std::vector<int> indices;
    Stats stats;
    uint64_t lastSignature = 0;
    bool hasSignature = false;
    uint64_t generation = 0;
    uint64_t frame = 0;     // Draw() calls of draw lists
    int textsThisFrame = 0; // texts drawn in this Draw()
    std::unordered_map<const Node*, CachedText> textCache;
};

// A digest of everything that decides what a draw list looks like: the nodes, their geometry
// and clip, and what each image, text and editing input field says it draws (DrawnFields()).
uint64_t DrawSignature(const std::vector<DrawItem>& items, int screenWidth, int screenHeight);

// Blends `color` (straight alpha 1..254) over `area` of a 32-bit ARGB surface exactly as SDL's
// software renderer does with SDL_BLENDMODE_BLEND, several times faster. `area` must lie inside
// the surface. Returns false, touching nothing, for any other pixel format.
bool BlendFillArgb(SDL_Surface* pixels, const SDL_Rect& area, SDL_Color color);

// The colour as 8-bit channels, rounded.
SDL_Color ToSdl(Color color);

} // namespace mirvella::ui::render
