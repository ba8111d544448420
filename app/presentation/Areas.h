#pragma once
// Screen geometry: the layout unit and the area tables that every screen, menu and message reads
// to place its nodes. Pure functions of the screen size, the unit and the skin's head button; the
// controller keeps their results in screenAreas, screenAreasMenu and screenAreasMessage.
//
// Coordinates are pixels with the origin at the screen centre, y up. An area's meaning is per
// slot: as a rule x a left edge, y a vertical reference, z a width and w a height that the
// screen's show routine writes back once it knows it.

#include <vector>

namespace mirvella::presentation {

struct Area {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// Landscape is strictly wider than tall; a square screen is portrait.
bool IsLandscape(float w, float h);

// The layout unit in pixels for a w × h screen at scale setting gameScale (0–5, 3 = 1.0).
float BaseUnit(float w, float h, int gameScale);

// Which area table a state code lays out: intro 0–9, lists 10–129, play 130–139, result
// 140–149, none below 0 or from 150.
enum class ScreenKind { None, Intro, List, Play, Result };
ScreenKind ScreenKindOf(int state);

// Each fills `out` afresh (its old slots are dropped) in slot order. u is the layout unit and
// headIconWidth the skin's head icon button width in units.
void IntroAreas(float w, float h, std::vector<Area>& out);
void ListAreas(float w, float h, float u, float headIconWidth, std::vector<Area>& out);
void PlayAreas(float w, float h, float u, float headIconWidth, std::vector<Area>& out);
void ResultAreas(float w, float h, float u, std::vector<Area>& out);
void MenuAreas(float w, float h, float u, float headIconWidth, std::vector<Area>& out);
void MessageAreas(float w, float h, float u, std::vector<Area>& out);

// The screen roots shown for a state, an open menu and an open message.
struct ShownRoots {
    bool intro = false;
    bool list = false;
    bool game = false;
    bool result = false;
    bool menu = false;
    bool message = false;
    friend bool operator==(const ShownRoots&, const ShownRoots&) = default;
};
ShownRoots RootsShown(int state, int stateMenu, int stateMessage);

// The screen background: node size and texture-coordinate size for a texture of texW × texH
// pixels in mode 0 (cover), 1 (tile every 4 units) or any other (stretched). Without a texture
// (texW or texH not positive) the node covers the screen with the plain tint.
struct BackgroundFit {
    float width = 0.0f;
    float height = 0.0f;
    float uvWidth = 1.0f;
    float uvHeight = 1.0f;
};
BackgroundFit FitBackground(float w, float h, float u, float texW, float texH, int mode);

// The show routines a relayout runs for a state, in the order the screen needs them.
enum class ShowGroup {
    None,
    Intro,
    Download, // download and sync views
    Load,
    SectionList,
    PartList,
    LevelList,
    ModeList,
    PlayLoad,
    Play,
    Result,
};
ShowGroup ShowGroupOf(int state);

} // namespace mirvella::presentation
