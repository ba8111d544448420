#pragma once
// Fonts and text measurement through SDL2_ttf: the DejaVu faces by style and the icon font, opened
// per pixel size on demand, and the one word-wrap routine that both measurement and drawing use,
// so that a text is drawn exactly as it was measured. Measurements are cached and deterministic.

#include <SDL_ttf.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/ui/Geometry.h"

namespace mirvella::ui {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

FontStyle MakeFontStyle(bool bold, bool italic);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Where the font files are. The defaults are the installed Debian fonts; a setting may override
// each path.
struct FontPaths {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string italic = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
    std::string boldItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
    std::string icons
        = "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf";
};

// One line of a laid-out text: its UTF-8 string and its box in the owner's local space
// (y up; the box's top is where SDL_ttf's rendered line starts).
struct TextLine {
    std::string text;
    Rect box;
};

// A text broken into lines and placed inside a rectangle by the alignment.
struct TextLayout {
    std::vector<TextLine> lines;
    FontStyle style = FontStyle::Normal;
    int pixelSize = 0;
    float lineHeight = 0.0f; // distance between the tops of two lines, pixels
    Vec2 size;               // the widest line and the height of all lines
};

class Fonts {
public:
    Fonts() = default;
    ~Fonts(); // closes every font and releases its start of SDL2_ttf
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Initialises SDL2_ttf (needs no display). Returns false with the library's message in
    // `outError` when it cannot; measurement then uses the fallback metrics.
    bool Init(std::string& outError);
    bool IsReady() const { return ready; }
    // Replaces the font paths; open fonts are closed and caches cleared.
    void SetPaths(const FontPaths& newPaths);
    const FontPaths& Paths() const { return paths; }

    // The font of a style at a pixel size, opened on first use; nullptr when the file is missing
    // or unreadable (logged once per path, the text then measures with the fallback metrics).
    TTF_Font* Get(FontStyle style, int pixelSize);
    TTF_Font* Icons(int pixelSize);
    // Whether the icon font has a glyph for the code point.
    bool HasIcon(char32_t codePoint);
    // The last error opening a font ("" when none): for a clear message in the app's log.
    const std::string& LastError() const { return lastError; }

    // Width of one line of text (no line breaks considered), pixels. Cached.
    float LineWidth(std::string_view utf8, FontStyle style, int pixelSize);
    // Distance between the tops of two lines; the height of one line.
    float LineHeight(FontStyle style, int pixelSize);
    // Breaks a text into lines: at every "\n", and, when maxWidth > 0, between words so that no
    // line is wider than maxWidth; a single word wider than maxWidth is broken between
    // characters. Cached by (style, size, text, width).
    const std::vector<std::string>& Wrap(
        std::string_view utf8, FontStyle style, int pixelSize, float maxWidth);
    // The size of the text: the widest line and lines × line height. maxWidth <= 0: unwrapped.
    Vec2 Measure(std::string_view utf8, FontStyle style, int pixelSize, float maxWidth);
    // Lines placed inside `box` (local space, y up) by the alignment; with `wrap` the lines are
    // broken at the box's width.
    TextLayout Layout(std::string_view utf8, FontStyle style, int pixelSize, const Rect& box,
        HAlign h, VAlign v, bool wrap);

private:
    const std::string& PathOf(FontStyle style) const;
    TTF_Font* Open(const std::string& path, int pixelSize);
    void CloseAll();
    void ClearCaches();
    // Wrap's steps. WrapParagraph appends the lines of one paragraph wider than maxWidth;
    // BreakWord appends the pieces of a word wider than a line (at least one code point each)
    // and returns the rest, which fits.
    void WrapParagraph(std::string_view paragraph, FontStyle style, int pixelSize, float maxWidth,
        std::vector<std::string>& outLines);
    std::string_view BreakWord(std::string_view word, FontStyle style, int pixelSize,
        float maxWidth, std::vector<std::string>& outLines);

    FontPaths paths;
    bool ready = false;
    bool ownsTtf = false;
    std::string lastError;
    std::map<std::string, std::map<int, TTF_Font*>> open; // by path, then pixel size
    std::map<std::string, bool> reportedMissing;
    std::unordered_map<std::string, float> widthCache; // key: style, size, text
    std::unordered_map<std::string, std::vector<std::string>> wrapCache;
    std::string widthKey; // look-up keys, reused so that a cache hit allocates nothing
    std::string wrapKey;
};

// The process's fonts, used by every Text. The host calls Init() (and SetPaths() from the
// settings) once at start; tests may call Init() on it too.
Fonts& SharedFonts();

} // namespace mirvella::ui
