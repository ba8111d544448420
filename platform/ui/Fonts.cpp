#include "platform/ui/Fonts.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/ui/Utf8.h"

namespace mirvella::ui {

namespace {

constexpr int kMinPixelSize = 1;
constexpr int kMaxPixelSize = 1000;   // larger requests are drawn at this size
constexpr size_t kCacheLimit = 20000; // entries; the caches start afresh beyond it

// Without a font file every code point is this many ems wide and a line this many ems high, so
// the layout still works (and stays deterministic) while the error is shown.
constexpr float kFallbackAdvance = 0.6f;
constexpr float kFallbackLineHeight = 1.2f;

int ClampSize(int pixelSize)
{
    return std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
}

// Written into `key`, whose storage is reused from call to call: a look-up that hits allocates
// nothing.
void CacheKey(std::string& key, std::string_view text, FontStyle style, int pixelSize, float width)
{
    key.clear();
    key.push_back(static_cast<char>('0' + static_cast<int>(style)));
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, pixelSize).ptr;
    key.append(buffer, end);
    key.push_back('/');
    end = std::to_chars(buffer, buffer + sizeof buffer, width).ptr;
    key.append(buffer, end);
    key.push_back('/');
    key.append(text);
}

// The byte length of the first `count` code points of a valid UTF-8 string.
size_t PrefixBytes(std::string_view s, size_t count)
{
    size_t i = 0;
    while (i < s.size() && count > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        --count;
    }
    return i;
}

} // namespace

FontStyle MakeFontStyle(bool bold, bool italic)
{
    if (bold && italic)
        return FontStyle::BoldItalic;
    if (bold)
        return FontStyle::Bold;
    if (italic)
        return FontStyle::Italic;
    return FontStyle::Normal;
}

Fonts::~Fonts()
{
    CloseAll();
    if (ownsTtf)
        TTF_Quit();
}

bool Fonts::Init(std::string& outError)
{
    if (ready)
        return true;
    // SDL2_ttf counts its starts, so every Fonts holds one and TTF_Quit in another part of
    // the program cannot close the library under this one's open fonts.
    if (TTF_Init() != 0) {
        outError = std::string("SDL2_ttf could not start: ") + TTF_GetError();
        SDL_Log("%s", outError.c_str());
        return false;
    }
    ownsTtf = true;
    ready = true;
    return true;
}

void Fonts::SetPaths(const FontPaths& newPaths)
{
    CloseAll();
    ClearCaches();
    reportedMissing.clear();
    lastError.clear();
    paths = newPaths;
}

void Fonts::CloseAll()
{
    for (auto& [path, sizes] : open)
        for (auto& [size, font] : sizes)
            if (font)
                TTF_CloseFont(font);
    open.clear();
}

void Fonts::ClearCaches()
{
    widthCache.clear();
    wrapCache.clear();
}

const std::string& Fonts::PathOf(FontStyle style) const
{
    switch (style) {
    case FontStyle::Bold:
        return paths.bold;
    case FontStyle::Italic:
        return paths.italic;
    case FontStyle::BoldItalic:
        return paths.boldItalic;
    case FontStyle::Normal:
        break;
    }
    return paths.regular;
}

TTF_Font* Fonts::Open(const std::string& path, int pixelSize)
{
    if (!ready)
        return nullptr;
    auto& sizes = open[path]; // a new entry only on a path's first open
    if (auto it = sizes.find(pixelSize); it != sizes.end())
        return it->second;
    // A failed open is remembered as nullptr, so a missing file is reported once, not per frame.
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    if (!font && !reportedMissing[path]) {
        reportedMissing[path] = true;
        lastError = "font file missing or unreadable: \"" + path + "\""
            + (path.empty() ? std::string() : std::string(" (") + TTF_GetError() + ")");
        SDL_Log("%s", lastError.c_str());
    }
    sizes.emplace(pixelSize, font);
    return font;
}

TTF_Font* Fonts::Get(FontStyle style, int pixelSize)
{
    const int size = ClampSize(pixelSize);
    if (TTF_Font* font = Open(PathOf(style), size))
        return font;
    // A missing bold or italic face falls back to the regular one before the fallback metrics.
    return style == FontStyle::Normal ? nullptr : Open(paths.regular, size);
}

TTF_Font* Fonts::Icons(int pixelSize)
{
    return Open(paths.icons, ClampSize(pixelSize));
}

bool Fonts::HasIcon(char32_t codePoint)
{
    TTF_Font* font = Icons(32);
    return font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(codePoint)) != 0;
}

float Fonts::LineWidth(std::string_view utf8, FontStyle style, int pixelSize)
{
    if (utf8.empty())
        return 0.0f;
    std::string& key = widthKey;
    CacheKey(key, utf8, style, pixelSize, 0.0f);
    if (auto it = widthCache.find(key); it != widthCache.end())
        return it->second;
    float width = 0.0f;
    TTF_Font* font = Get(style, pixelSize);
    int w = 0;
    int h = 0;
    const std::string clean = SanitizeUtf8(utf8);
    if (font && TTF_SizeUTF8(font, clean.c_str(), &w, &h) == 0)
        width = static_cast<float>(w);
    else
        width = std::ceil(CountCodePoints(clean) * kFallbackAdvance * ClampSize(pixelSize));
    if (widthCache.size() >= kCacheLimit)
        widthCache.clear();
    widthCache.emplace(key, width);
    return width;
}

float Fonts::LineHeight(FontStyle style, int pixelSize)
{
    if (TTF_Font* font = Get(style, pixelSize))
        return static_cast<float>(TTF_FontLineSkip(font));
    return std::ceil(kFallbackLineHeight * ClampSize(pixelSize));
}

std::string_view Fonts::BreakWord(std::string_view word, FontStyle style, int pixelSize,
    float maxWidth, std::vector<std::string>& outLines)
{
    while (!word.empty() && LineWidth(word, style, pixelSize) > maxWidth) {
        const int count = CountCodePoints(word);
        int fit = 1;
        while (fit < count
            && LineWidth(word.substr(0, PrefixBytes(word, fit + 1)), style, pixelSize) <= maxWidth)
            ++fit;
        const size_t bytes = PrefixBytes(word, fit);
        outLines.emplace_back(word.substr(0, bytes));
        word.remove_prefix(bytes);
    }
    return word;
}

void Fonts::WrapParagraph(std::string_view paragraph, FontStyle style, int pixelSize,
    float maxWidth, std::vector<std::string>& outLines)
{
    // Greedy: each token is a run of blanks and the word after it; a line grows by whole tokens
    // while it fits; the blanks at a break are dropped.
    std::string line;
    size_t i = 0;
    while (i < paragraph.size()) {
        const size_t wordStart = std::min(paragraph.find_first_not_of(' ', i), paragraph.size());
        const size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
        const std::string_view blanks = paragraph.substr(i, wordStart - i);
        const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
        i = wordEnd;
        std::string candidate = line;
        candidate.append(blanks);
        candidate.append(word);
        if (LineWidth(candidate, style, pixelSize) <= maxWidth) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty())
            outLines.push_back(std::exchange(line, std::string()));
        line = std::string(BreakWord(word, style, pixelSize, maxWidth, outLines));
    }
    if (!line.empty() || outLines.empty())
        outLines.push_back(line);
}

const std::vector<std::string>& Fonts::Wrap(
    std::string_view utf8, FontStyle style, int pixelSize, float maxWidth)
{
    if (maxWidth < 0.0f)
        maxWidth = 0.0f;
    std::string& key = wrapKey;
    CacheKey(key, utf8, style, pixelSize, maxWidth);
    if (auto it = wrapCache.find(key); it != wrapCache.end())
        return it->second;

    std::vector<std::string> lines;
    const std::string clean = SanitizeUtf8(utf8);
    const std::string_view all = clean;
    size_t start = 0;
    while (!all.empty() && start <= all.size()) {
        const size_t newline = all.find('\n', start);
        std::string_view paragraph = all.substr(
            start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        if (maxWidth <= 0.0f || LineWidth(paragraph, style, pixelSize) <= maxWidth)
            lines.emplace_back(paragraph);
        else
            WrapParagraph(paragraph, style, pixelSize, maxWidth, lines);
        if (newline == std::string_view::npos)
            break;
        start = newline + 1;
    }
    if (wrapCache.size() >= kCacheLimit)
        wrapCache.clear();
    return wrapCache.emplace(key, std::move(lines)).first->second;
}

Vec2 Fonts::Measure(std::string_view utf8, FontStyle style, int pixelSize, float maxWidth)
{
    const std::vector<std::string>& lines = Wrap(utf8, style, pixelSize, maxWidth);
    float width = 0.0f;
    for (const std::string& line : lines)
        width = std::max(width, LineWidth(line, style, pixelSize));
    return {width, static_cast<float>(lines.size()) * LineHeight(style, pixelSize)};
}

TextLayout Fonts::Layout(std::string_view utf8, FontStyle style, int pixelSize, const Rect& box,
    HAlign h, VAlign v, bool wrap)
{
    TextLayout layout;
    layout.style = style;
    layout.pixelSize = ClampSize(pixelSize);
    layout.lineHeight = LineHeight(style, pixelSize);
    // Held by reference: only a later Wrap can start its cache afresh, and none runs below.
    const std::vector<std::string>& lines = Wrap(utf8, style, pixelSize, wrap ? box.width : 0.0f);
    const float total = static_cast<float>(lines.size()) * layout.lineHeight;
    float top = box.Top();
    if (v == VAlign::Middle)
        top = box.y + (box.height + total) * 0.5f;
    else if (v == VAlign::Bottom)
        top = box.y + total;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float w = LineWidth(lines[i], style, pixelSize);
        float x = box.x;
        if (h == HAlign::Center)
            x = box.x + (box.width - w) * 0.5f;
        else if (h == HAlign::Right)
            x = box.Right() - w;
        const float lineTop = top - static_cast<float>(i) * layout.lineHeight;
        layout.lines.push_back({lines[i], {x, lineTop - layout.lineHeight, w, layout.lineHeight}});
        layout.size.x = std::max(layout.size.x, w);
    }
    layout.size.y = total;
    return layout;
}

Fonts& SharedFonts()
{
    static Fonts fonts;
    static const bool started = [] {
        std::string error;
        return fonts.Init(error);
    }();
    (void)started;
    return fonts;
}

} // namespace mirvella::ui
