/*
 * Draws a scene's draw list with SDL, turning the toolkit's bottom-left coordinates into SDL's
 * top-left pixels. Draw() resets the per-frame state and sends each item through DrawNode(), which
 * culls and clips it, then draws its image and its text on top; the shapes end in DrawQuad(),
 * DrawRounded() or DrawFan(). Over a software surface, plain fills can be written straight into
 * the pixels, so SDL's queue is flushed before such a write. The remembered clip and blend mode
 * must match what SDL was last told. DrawSignature() hashes what would be drawn, so an unchanged
 * picture can be recognised.
 */
#include "platform/ui/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/render/Shapes.h"

namespace mirvella::ui::render {

namespace {

// Above this many copies DrawImage() stretches the texture once instead of tiling it.
constexpr int kMaxTileCells = 4096;
constexpr int kRoundSegments = 8; // per quarter circle, for rotated rounded rectangles
const Rect kWholeTexture{0.0f, 0.0f, 1.0f, 1.0f};

// True when the map only scales (positively) and moves, so SDL's fast rectangle calls can draw.
bool IsAxisAligned(const Affine2& m)
{
    return std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f && m.a > 0.0f && m.d > 0.0f;
}

// Clamps before scaling, so a colour outside 0..1 cannot wrap around in the byte; 0.5 becomes
// 127.5 and rounds to 128.
Uint8 Channel(float value)
{
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// The small tolerance keeps a rectangle that misses 0..1 by float rounding from being sent through
// the tiling path.
bool IsWithinOneCopy(const Rect& uv)
{
    return uv.x >= -1e-4f && uv.y >= -1e-4f && uv.x + uv.width <= 1.0001f
        && uv.y + uv.height <= 1.0001f;
}

// The input field whose text `node` shows (drawn with the caret, selection and scrolling), or
// nullptr for any other node.
const InputField* EditingField(const Node& node)
{
    const Node* parent = node.Parent();
    const InputField* field = parent != nullptr ? parent->GetInputField() : nullptr;
    // A parent with a field may have other text children; those are drawn as ordinary text.
    return field != nullptr && field->TextNode() == &node ? field : nullptr;
}

} // namespace

SDL_Color ToSdl(Color color)
{
    return {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

Renderer::Renderer(SDL_Renderer* target, Fonts& fonts)
    : target(target)
    , textures(target, fonts)
{
}

// Direct writes treat a pixel as one Uint32 and never lock, hence the two conditions; any other
// surface leaves all drawing to SDL. The surface must be the one the target renderer draws into,
// and it is not owned here.
void Renderer::SetSoftwareSurface(SDL_Surface* pixels)
{
    surface = pixels != nullptr && pixels->format->BytesPerPixel == 4 && SDL_MUSTLOCK(pixels) == 0
        ? pixels
        : nullptr;
}

void Renderer::Clear(Color color)
{
    // Raised by Clear() and Draw() alike, so whoever remembers the value can tell that the pixels
    // have been touched since.
    ++generation;
    SDL_RenderSetClipRect(target, nullptr);
    clipSet = false;
    const SDL_Color c = ToSdl(color);
    if (surface != nullptr) {
        // Commands still queued would otherwise run later and land on top of the cleared pixels.
        SDL_RenderFlush(target);
        const Uint32 value = SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
        auto* base = static_cast<Uint8*>(surface->pixels);
        // Row by row, because the pitch may be wider than the pixels of a row.
        for (int y = 0; y < surface->h; ++y)
            std::fill_n(reinterpret_cast<Uint32*>(base + y * surface->pitch), surface->w, value);
        return;
    }
    SDL_SetRenderDrawColor(target, c.r, c.g, c.b, c.a);
    SDL_RenderClear(target);
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
    fillBlend = SDL_BLENDMODE_BLEND;
}

namespace {

// FNV-1a over the bytes of plain values.
class Digest {
public:
    // Hashes the raw bytes of the value, padding included, which is why Color and Rect have
    // overloads that add field by field.
    template <class T> void Add(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    void Add(const std::string& text)
    {
        // The length goes first so that neighbouring strings cannot run together: "ab", "c" and
        // "a", "bc" give different digests.
        Add(text.size());
        for (unsigned char c : text)
            hash = (hash ^ c) * 1099511628211ull;
    }
    void Add(const Color& c)
    {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(const Rect& r)
    {
        Add(r.x);
        Add(r.y);
        Add(r.width);
        Add(r.height);
    }
    // Each field of a component's DrawnFields().
    template <class... T> void AddAll(const std::tuple<T...>& fields)
    {
        std::apply([this](const auto&... field) { (Add(field), ...); }, fields);
    }
    uint64_t Value() const { return hash; }

private:
    uint64_t hash = 14695981039346656037ull;
};

} // namespace

// Hashes the items in drawing order, since the same nodes in another order may look different.
// Whatever changes the picture has to be added here or be part of a component's DrawnFields();
// otherwise HasChanged() and OffscreenCanvas::Render() would keep a stale picture.
uint64_t DrawSignature(const std::vector<DrawItem>& items, int screenWidth, int screenHeight)
{
    Digest d;
    d.Add(screenWidth);
    d.Add(screenHeight);
    for (const DrawItem& item : items) {
        const Node& node = *item.node;
        d.Add(reinterpret_cast<uintptr_t>(&node)); // the node itself, not its contents
        const Affine2& m = node.WorldTransform();
        d.Add(m.a);
        d.Add(m.b);
        d.Add(m.c);
        d.Add(m.d);
        d.Add(m.tx);
        d.Add(m.ty);
        d.Add(node.LocalRect());
        // The flag is hashed even when there is no clip, so an unclipped item differs from a
        // clipped one.
        d.Add(item.isClipped);
        if (item.isClipped)
            d.Add(item.clip);
        if (const Image* image = node.GetImage())
            d.AddAll(image->DrawnFields());
        if (const Text* text = node.GetText())
            d.AddAll(text->DrawnFields());
        if (const InputField* field = EditingField(node))
            d.AddAll(field->DrawnFields());
    }
    return d.Value();
}

// Compares with the signature of the previous call and then replaces it, so a change is reported
// once: asking twice in a row gives false the second time. The first call returns true.
bool Renderer::HasChanged(const Scene& scene)
{
    // Static so that the storage is reused from call to call.
    static thread_local std::vector<DrawItem> items;
    items.clear();
    scene.CollectDrawList(items);
    const uint64_t signature = DrawSignature(items, scene.Width(), scene.Height());
    const bool changed = !hasSignature || signature != lastSignature;
    lastSignature = signature;
    hasSignature = true;
    return changed;
}

void Renderer::Draw(const Scene& scene)
{
    static thread_local std::vector<DrawItem> items;
    items.clear();
    scene.CollectDrawList(items);
    Draw(items, scene.Height());
}

void Renderer::Draw(const std::vector<DrawItem>& items, int height)
{
    stats = {};
    ++generation;
    // The frame number marks the cache entries used in this pass; DropUnusedTexts() removes those
    // with an older mark.
    ++frame;
    textsThisFrame = 0;
    // ToScreen(), SetClip() and the shape methods flip y with this height, so it is set before the
    // first item.
    screenHeight = height;
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
    fillBlend = SDL_BLENDMODE_BLEND;
    // Other code may have used the same SDL renderer in between, so clip and blend mode are set
    // outright rather than assumed.
    SDL_RenderSetClipRect(target, nullptr);
    clipSet = false;
    for (const DrawItem& item : items)
        DrawNode(item);
    // Leaves no clip behind for whatever is drawn after the scene.
    SDL_RenderSetClipRect(target, nullptr);
    clipSet = false;
    DropUnusedTexts();
}

// With 10 texts drawn this frame the limit is 84 entries, so the sweep starts at 85 and keeps only
// the entries marked with this frame.
void Renderer::DropUnusedTexts()
{
    // Nodes come and go with screens; their entries go once they clearly outnumber the texts in
    // use, so the sweep is rare.
    if (textCache.size() <= 2 * static_cast<size_t>(textsThisFrame) + 64)
        return;
    std::erase_if(textCache, [this](const auto& entry) { return entry.second.frame != frame; });
}

// The toolkit's y grows upwards and SDL's downwards: at a screen height of 600, world y = 100 is
// screen y = 500.
SDL_FPoint Renderer::ToScreen(const Affine2& m, Vec2 p) const
{
    const Vec2 w = m.Apply(p);
    return {w.x, static_cast<float>(screenHeight) - w.y};
}

// Sets SDL's clip only when it differs from the current one. A fractional clip is widened to whole
// pixels: x from 10.4 to 30.6 becomes 10 to 31, so pixels covered in part are kept.
void Renderer::SetClip(bool isClipped, const Rect& clip)
{
    if (!isClipped) {
        if (clipSet) {
            SDL_RenderSetClipRect(target, nullptr);
            clipSet = false;
        }
        return;
    }
    const int left = static_cast<int>(std::floor(clip.x));
    const int right = static_cast<int>(std::ceil(clip.Right()));
    // The flip swaps the edges: at a height of 100, y from 10.5 to 30.5 gives top 69 and bottom
    // 90.
    const int top = screenHeight - static_cast<int>(std::ceil(clip.Top()));
    const int bottom = screenHeight - static_cast<int>(std::floor(clip.y));
    const SDL_Rect rect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    if (clipSet && rect.x == currentClip.x && rect.y == currentClip.y && rect.w == currentClip.w
        && rect.h == currentClip.h)
        return;
    SDL_RenderSetClipRect(target, &rect);
    currentClip = rect;
    clipSet = true;
}

// An invisible image does not hide the node's text; the node is left out early only when neither
// is there to draw. The count in stats.nodes includes the nodes left out.
void Renderer::DrawNode(const DrawItem& item)
{
    const Node& node = *item.node;
    ++stats.nodes;
    const Image* image = node.GetImage();
    const Text* text = node.GetText();
    if ((image == nullptr || !image->IsVisible()) && text == nullptr)
        return;
    if (item.isClipped) {
        if (item.clip.IsEmpty())
            return;
        // Nothing of the node shows when it lies wholly outside its clip (a list's items
        // scrolled out of view).
        if (node.WorldRect().Intersect(item.clip).IsEmpty())
            return;
    }
    SetClip(item.isClipped, item.clip);
    if (image != nullptr && image->IsVisible())
        DrawImage(node, *image);
    if (text == nullptr || text->text.empty() || text->color.a <= 0.0f)
        return;
    if (const InputField* field = EditingField(node))
        DrawInputText(node, *text, *field, item);
    else
        DrawText(node, *text, 0.0f);
}

// Draws a rectangle given in the node's own units. A map that only scales and moves takes SDL's
// rectangle calls; a rotated, skewed or mirrored one goes to DrawFan() as four corners.
void Renderer::DrawQuad(
    const Affine2& m, const Rect& local, SDL_Texture* texture, const Rect& uv, SDL_Color color)
{
    if (local.IsEmpty() || color.a == 0)
        return;
    ++stats.drawCalls;
    if (IsAxisAligned(m)) {
        const Vec2 bottomLeft = m.Apply({local.x, local.y});
        // SDL wants the top-left corner: at a screen height of 600, a quad 50 high whose bottom is
        // at y = 100 starts at 600 − 100 − 50 = 450.
        const SDL_FRect dst{bottomLeft.x,
            static_cast<float>(screenHeight) - bottomLeft.y - local.height * m.d, local.width * m.a,
            local.height * m.d};
        if (texture == nullptr) {
            // The edges are rounded, not the size: 10.4 to 20.8 covers pixels 10 up to 21, and a
            // neighbour starting at 20.8 starts at 21, with no gap or overlap.
            const int x0 = static_cast<int>(std::lround(dst.x));
            const int y0 = static_cast<int>(std::lround(dst.y));
            const SDL_Rect pixels{x0, y0, static_cast<int>(std::lround(dst.x + dst.w)) - x0,
                static_cast<int>(std::lround(dst.y + dst.h)) - y0};
            FillRect(pixels, color);
            return;
        }
        int texW = 0;
        int texH = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
        // uv counts from the bottom, texture rows from the top: the lowest quarter of a texture 64
        // high starts at row 48. At least one texel is kept, so a very thin part does not become
        // an empty source.
        const SDL_Rect src{static_cast<int>(std::lround(uv.x * texW)),
            static_cast<int>(std::lround((1.0f - uv.y - uv.height) * texH)),
            std::max(1, static_cast<int>(std::lround(uv.width * texW))),
            std::max(1, static_cast<int>(std::lround(uv.height * texH)))};
        // The modulation stays on the texture after a draw, so it is set anew each time rather
        // than inherited from the last user.
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        SDL_RenderCopyF(target, texture, &src, &dst);
        return;
    }
    const std::vector<Vec2> corners{{local.x, local.y}, {local.Right(), local.y},
        {local.Right(), local.Top()}, {local.x, local.Top()}};
    --stats.drawCalls; // DrawFan counts it
    DrawFan(m, corners, texture, local, uv, color);
}

// Takes screen pixels, already flipped. Writes directly when the surface allows it: opaque colours
// in any accepted format, translucent ones only in ARGB8888, the layout BlendFillArgb() handles.
void Renderer::FillRect(const SDL_Rect& rect, SDL_Color color)
{
    if (rect.w <= 0 || rect.h <= 0)
        return;
    const bool isBlendable
        = surface != nullptr && surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    if (surface == nullptr || (color.a != 255 && !isBlendable)) {
        SetFillColor(color);
        SDL_RenderFillRect(target, &rect);
        return;
    }
    // Fills straight into the surface: SDL's own fill is many times slower on the small
    // rectangles a screen is made of, and its blend on a full-screen cover takes most of a
    // frame. What SDL has queued is drawn first, to keep the order.
    SDL_Rect area = rect;
    // Direct writes bypass SDL's own limits, so the area is cut here to the surface, to stay
    // inside its memory, and then to the current clip.
    const SDL_Rect bounds{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&area, &bounds, &area))
        return;
    if (clipSet && !SDL_IntersectRect(&area, &currentClip, &area))
        return;
    SDL_RenderFlush(target);
    if (color.a != 255) {
        BlendFillArgb(surface, area, color);
        return;
    }
    const Uint32 value = SDL_MapRGBA(surface->format, color.r, color.g, color.b, 255);
    auto* base = static_cast<Uint8*>(surface->pixels);
    for (int y = area.y; y < area.y + area.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(base + y * surface->pitch) + area.x;
        std::fill_n(row, area.w, value);
    }
}

namespace {

// The blend of one pixel: every channel becomes c × (255 − a) / 255 + add's channel, the
// division rounded down. For t ≤ 255 × 255, (t + 1 + (t >> 8)) >> 8 is t / 255 exactly; two
// channels at a time in 16-bit lanes, none of which carries into the next.
inline Uint32 BlendPixel(Uint32 p, Uint32 inverse, Uint32 add)
{
    constexpr Uint32 kLanes = 0x00FF00FF;
    // Red and blue share one word, alpha and green the other; the gaps between them hold the
    // 16-bit products.
    Uint32 rb = (p & kLanes) * inverse;
    Uint32 ag = ((p >> 8) & kLanes) * inverse;
    rb = ((rb + 0x00010001u + ((rb >> 8) & kLanes)) >> 8) & kLanes;
    ag = ((ag + 0x00010001u + ((ag >> 8) & kLanes)) >> 8) & kLanes;
    // The sum cannot carry into the next channel: the scaled part is at most 255 − a and the added
    // part at most a.
    return (rb | (ag << 8)) + add;
}

// BlendPixel over a row, four pixels at a time where SSE2 is there.
void BlendRow(Uint32* row, int count, Uint32 inverse, Uint32 add)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i inv = _mm_set1_epi16(static_cast<short>(inverse));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i add4 = _mm_set1_epi32(static_cast<int>(add));
    for (; x + 4 <= count; x += 4) {
        // An unaligned load, because the area may start at any pixel of the row.
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), inv);
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), inv);
        // The largest sum, 65025 + 1 + 254 = 65280, still fits an unsigned 16-bit lane, and the
        // logical shift reads it as unsigned.
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, one), _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, one), _mm_srli_epi16(hi, 8)), 8);
        const __m128i out = _mm_add_epi8(_mm_packus_epi16(lo, hi), add4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
    }
#endif
    for (; x < count; ++x)
        row[x] = BlendPixel(row[x], inverse, add);
}

} // namespace

// Does no clipping: the area must lie inside the surface, as FillRect() ensures. Any other pixel
// format returns false with nothing drawn.
bool BlendFillArgb(SDL_Surface* pixels, const SDL_Rect& area, SDL_Color color)
{
    if (pixels == nullptr || pixels->format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    // Each channel becomes dst × (255 − a) / 255 + src × a / 255, both rounded down, as SDL
    // does (its alpha channel included).
    const Uint32 a = color.a;
    // Constant for the whole area, so it is worked out once. Red 255 at alpha 128 adds 128; over a
    // red of 100, which scales to 49, the result is 177.
    const Uint32 add = (a << 24) | ((color.r * a / 255) << 16) | ((color.g * a / 255) << 8)
        | (color.b * a / 255);
    auto* base = static_cast<Uint8*>(pixels->pixels);
    for (int y = area.y; y < area.y + area.h; ++y)
        BlendRow(
            reinterpret_cast<Uint32*>(base + y * pixels->pitch) + area.x, area.w, 255 - a, add);
    return true;
}

// fillBlend remembers SDL's draw blend mode to save repeated calls; code that changes the mode
// elsewhere has to update it too.
void Renderer::SetFillColor(SDL_Color color)
{
    // An opaque fill needs no blending, and the software renderer fills far faster without it.
    const SDL_BlendMode mode = color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (mode != fillBlend) {
        SDL_SetRenderDrawBlendMode(target, mode);
        fillBlend = mode;
    }
    SDL_SetRenderDrawColor(target, color.r, color.g, color.b, color.a);
}

// Draws a polygon as triangles that all share its first point: four points give 0-1-2 and 0-2-3.
// That covers the shape properly only if every point can be seen from the first, as in a convex
// outline.
void Renderer::DrawFan(const Affine2& m, const std::vector<Vec2>& points, SDL_Texture* texture,
    const Rect& local, const Rect& uv, SDL_Color color)
{
    if (points.size() < 3 || color.a == 0)
        return;
    ++stats.drawCalls;
    vertices.clear();
    indices.clear();
    for (const Vec2& p : points) {
        const Vec2 t = UvAt(local, uv, p);
        // The tint travels in the vertices, and the texture's v is flipped because uv counts from
        // the bottom.
        vertices.push_back({ToScreen(m, p), color, {t.x, 1.0f - t.y}});
    }
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i + 1);
    }
    // With a texture, its own blend mode applies; without one the draw blend mode counts, and an
    // opaque fill may have switched that off.
    if (texture != nullptr) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    } else if (fillBlend != SDL_BLENDMODE_BLEND) {
        SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND); // soft edges stay blended
        fillBlend = SDL_BLENDMODE_BLEND;
    }
    SDL_RenderGeometry(target, texture, vertices.data(), static_cast<int>(vertices.size()),
        indices.data(), static_cast<int>(indices.size()));
}

// Builds the shape from three rectangles and the four quarters of a circle texture. At 100 × 40
// with radius 10 these are a middle of 80 × 40, two sides of 10 × 20 and four corners of 10 × 10.
// The pieces do not overlap, so a translucent colour is blended once per pixel.
void Renderer::DrawRounded(const Affine2& m, const Rect& local, float radius, SDL_Color color)
{
    if (!IsAxisAligned(m)) {
        DrawFan(m, RoundedRectOutline(local, radius, kRoundSegments), nullptr, local, kWholeTexture,
            color);
        return;
    }
    // Whole pixels, so the corners and the straight parts meet without seams.
    const Vec2 bl = m.Apply({local.x, local.y});
    const Vec2 tr = m.Apply({local.Right(), local.Top()});
    const int x0 = static_cast<int>(std::lround(bl.x));
    const int x1 = static_cast<int>(std::lround(tr.x));
    const int y0 = screenHeight - static_cast<int>(std::lround(tr.y));
    const int y1 = screenHeight - static_cast<int>(std::lround(bl.y));
    const int w = x1 - x0;
    const int h = y1 - y0;
    if (w <= 0 || h <= 0)
        return;
    // Half the shorter side is the limit; beyond it the corners would overlap. The radius follows
    // the horizontal scale alone.
    const int r = std::clamp(static_cast<int>(std::lround(radius * m.a)), 0, std::min(w, h) / 2);
    SDL_Texture* circle = r > 0 ? textures.Circle(r) : nullptr;
    // A radius that rounds to 0, or a circle that cannot be had, leaves a plain rectangle.
    if (circle == nullptr) {
        FillRect({x0, y0, w, h}, color);
        ++stats.drawCalls;
        return;
    }
    FillRect({x0 + r, y0, w - 2 * r, h}, color);
    FillRect({x0, y0 + r, r, h - 2 * r}, color);
    FillRect({x1 - r, y0 + r, r, h - 2 * r}, color);
    SDL_SetTextureColorMod(circle, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(circle, color.a);
    // Each pair is a quarter of the circle, 2r wide and high, and the place it goes to.
    const SDL_Rect corners[4][2] = {
        {{0, 0, r, r}, {x0, y0, r, r}},
        {{r, 0, r, r}, {x1 - r, y0, r, r}},
        {{0, r, r, r}, {x0, y1 - r, r, r}},
        {{r, r, r, r}, {x1 - r, y1 - r, r, r}},
    };
    for (const auto& corner : corners)
        SDL_RenderCopy(target, circle, &corner[0], &corner[1]);
    stats.drawCalls += 7;
}

// A named texture wins over a glyph, and with neither the image is a plain colour. A partial fill
// is decided next and so passes over rounded corners and tiling; corner radii apply only where
// there is no texture.
void Renderer::DrawImage(const Node& node, const Image& image)
{
    const Affine2& m = node.WorldTransform();
    const Rect local = node.LocalRect();
    if (local.IsEmpty())
        return;
    const SDL_Color color = ToSdl(image.color);
    const bool isFilled = image.fillMethod != FillMethod::None && image.fillAmount < 1.0f;

    SDL_Texture* texture = nullptr;
    Rect drawRect = local;
    Rect uv = image.uvRect;
    if (!image.texture.empty()) {
        texture = textures.Image(image.texture); // a missing file leaves the plain colour
    } else if (image.glyph != 0) {
        // The glyph is requested at its size on screen, so it is not a small bitmap enlarged: a
        // 24-unit square at scale 2 asks for 48 pixels. Taking the length of (a, b) keeps a
        // rotation from shrinking it.
        const float scale = std::hypot(m.a, m.b);
        const int pixelSize = std::max(
            1, static_cast<int>(std::lround(std::min(local.width, local.height) * scale)));
        texture = textures.Glyph(image.glyph, pixelSize);
        if (texture == nullptr)
            return; // an icon the font lacks draws nothing rather than a coloured box
        int texW = 0;
        int texH = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
        // The glyph keeps its shape and sits in the middle of the rectangle.
        const float k = std::min(local.width / texW, local.height / texH);
        const float gw = texW * k;
        const float gh = texH * k;
        drawRect
            = {local.x + (local.width - gw) * 0.5f, local.y + (local.height - gh) * 0.5f, gw, gh};
        // The image's uvRect is meant for its texture and is not applied to a glyph.
        uv = kWholeTexture;
    }

    if (isFilled) {
        const std::vector<Vec2> polygon = FillPolygon(drawRect, image.fillMethod, image.fillAmount);
        if (!polygon.empty())
            DrawFan(m, polygon, texture, drawRect, texture != nullptr ? uv : kWholeTexture, color);
        return;
    }
    if (texture == nullptr) {
        if (image.cornerRadius > 0.0f)
            DrawRounded(m, drawRect, image.cornerRadius, color);
        else
            DrawQuad(m, drawRect, nullptr, kWholeTexture, color);
        return;
    }
    if (IsWithinOneCopy(uv)) {
        DrawQuad(m, drawRect, texture, uv, color);
        return;
    }
    static thread_local std::vector<TileCell> cells;
    if (!TileCells(drawRect, uv, kMaxTileCells, cells)) {
        DrawQuad(m, drawRect, texture, kWholeTexture, color); // too many copies: stretch once
        return;
    }
    for (const TileCell& cell : cells)
        DrawQuad(m, cell.local, texture, cell.uv, color);
}

// Draws the lines from the cache, moved left by shiftX in the node's own units; the shift stays
// out of the cache, so scrolling an input field does not lay its text out again.
void Renderer::DrawText(const Node& node, const Text& text, float shiftX)
{
    const Affine2& m = node.WorldTransform();
    const SDL_Color alphaOnly{255, 255, 255, ToSdl(text.color).a}; // the colour is in the texture
    // Read before TextEntry(), which may make textures and thereby raise it.
    const uint64_t before = textures.TextGeneration();
    CachedText& cached = TextEntry(node, text);
    if (textures.TextGeneration() != before) {
        // Rendering these lines dropped text textures, maybe some of its own: each line is drawn
        // as soon as it is made instead, and the entry is made again next time.
        DrawLinesNow(m, text, shiftX, alphaOnly);
        return;
    }
    for (const TextLineDraw& line : cached.lines) {
        Rect dst = line.dst;
        dst.x -= shiftX;
        DrawQuad(m, dst, line.texture, kWholeTexture, alphaOnly);
    }
}

// Returns the laid-out lines of a text, rebuilding them when the look, the rectangle or the
// texture generation has changed. The world transform is not part of the key, since the lines are
// kept in local units: a text that only moves is reused.
Renderer::CachedText& Renderer::TextEntry(const Node& node, const Text& text)
{
    ++textsThisFrame;
    Digest d;
    d.AddAll(text.DrawnFields());
    d.Add(node.LocalRect());
    const uint64_t key = d.Value();
    // The key is the node's address, which a later node may take over; comparing the digest and
    // the text below catches a different text there.
    CachedText& cached = textCache[&node];
    cached.frame = frame;
    if (cached.isLaidOut && cached.key == key && cached.textGeneration == textures.TextGeneration()
        && cached.text == text.text)
        return cached;
    // Stored before the lines are made. If making them drops textures, the stored value is already
    // out of date and the next lookup rebuilds the entry instead of using dead pointers.
    cached.textGeneration = textures.TextGeneration();
    const TextLayout layout = text.Layout();
    const SDL_Color color = ToSdl(text.color);
    cached.lines.clear();
    for (const TextLine& line : layout.lines) {
        SDL_Texture* texture = textures.TextLine(line.text, layout.style, layout.pixelSize, color);
        if (texture != nullptr)
            cached.lines.push_back({texture, LineRect(line, texture)});
    }
    cached.key = key;
    cached.text = text.text;
    cached.isLaidOut = true;
    return cached;
}

// Takes the texture's own size rather than the box's, so the glyphs are not stretched, and aligns
// the tops: a box top of 100 and a texture 18 high give y = 82.
Rect Renderer::LineRect(const TextLine& line, SDL_Texture* texture)
{
    int texW = 0;
    int texH = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
    return {line.box.x, line.box.Top() - static_cast<float>(texH), static_cast<float>(texW),
        static_cast<float>(texH)};
}

// Uses each texture before asking for the next, as that request may drop it; nothing is kept in
// the cache.
void Renderer::DrawLinesNow(const Affine2& m, const Text& text, float shiftX, SDL_Color alphaOnly)
{
    const TextLayout layout = text.Layout();
    const SDL_Color color = ToSdl(text.color);
    for (const TextLine& line : layout.lines) {
        SDL_Texture* texture = textures.TextLine(line.text, layout.style, layout.pixelSize, color);
        if (texture == nullptr)
            continue;
        Rect dst = LineRect(line, texture);
        dst.x -= shiftX;
        DrawQuad(m, dst, texture, kWholeTexture, alphaOnly);
    }
}

void Renderer::DrawInputText(
    const Node& node, const Text& text, const InputField& field, const DrawItem& item)
{
    // The text may be wider than its box: it is shifted to keep the caret in view and shown
    // only inside the box.
    Rect clip = node.WorldRect();
    if (item.isClipped)
        clip = clip.Intersect(item.clip);
    if (clip.IsEmpty())
        return;
    SetClip(true, clip);
    const Affine2& m = node.WorldTransform();
    Rect selection;
    // The order is the stacking: selection below the text, caret above it. Both rectangles are
    // drawn as the field gives them; only the text is shifted here.
    if (field.SelectionRect(selection))
        DrawQuad(m, selection, nullptr, kWholeTexture, ToSdl(field.selectionColor));
    DrawText(node, text, field.ScrollOffset());
    Rect caret;
    if (field.CaretRect(caret))
        DrawQuad(m, caret, nullptr, kWholeTexture, ToSdl(field.caretColor));
    // Puts the item's own clip back, so the narrower one of the text box ends with this text.
    SetClip(item.isClipped, item.clip);
}

} // namespace mirvella::ui::render
