/*
 * Turns the screen size and the layout unit into tables of rectangles, and state codes into what
 * is shown. BaseUnit comes first, since the tables other than the intro's measure in its result.
 * Slots are pushed in a fixed order and read by number: ItemsAreaUpdate takes menu slots 0, 4 and
 * 6, so inserting or moving a slot changes what it reads.
 */
#include "app/presentation/Areas.h"

#include <algorithm>
#include <cmath>

#include "app/controller/StateCodes.h"

namespace mirvella::presentation {

bool IsLandscape(float w, float h)
{
    return w > h;
}

float BaseUnit(float w, float h, int gameScale)
{
    if (w <= 0.0f || h <= 0.0f)
        return 0.0f; // a window not yet sized has no unit
    // Long narrow screens take 6 % of the short side; squarer ones (tablets) less, in proportion.
    const float r = std::abs(w - h) / w + 0.6f;
    // At gameScale 3, 1920 × 1080 gives r = 1.04 and 0.06 · 1080 = 64.8 pixels; 1024 × 768 gives r
    // = 0.85 and 0.051 · 768 = 39.2. As r divides by the width, 768 × 1024 gets r = 0.93 and a
    // larger unit, 43.
    const float c = r > 1.0f ? 0.06f : 0.06f * r;
    return c * std::min(w, h) * (0.7f + 0.1f * static_cast<float>(gameScale));
}

// The tests climb through adjoining ranges, so each needs only its upper bound and their order
// matters.
ScreenKind ScreenKindOf(int state)
{
    if (state < states::kIntroRootFirst || state > states::kResultRootLast)
        return ScreenKind::None;
    if (state <= states::kIntroRootLast)
        return ScreenKind::Intro;
    if (state <= states::kListRootLast)
        return ScreenKind::List;
    if (state <= states::kPlayRootLast)
        return ScreenKind::Play;
    return ScreenKind::Result;
}

void IntroAreas(float w, float h, std::vector<Area>& out)
{
    out.clear();
    out.push_back({-w / 2, -h / 2, w, h});
    const float a = (IsLandscape(w, h) ? 0.3f : 0.5f) * w;
    out.push_back({-a / 2, -a / 4, a, a / 2});
}

namespace {

// The head row and its title, shared by the lists, the play screen and the menus.
void HeadAreas(float w, float h, float u, float headIconWidth, std::vector<Area>& out)
{
    const float t = IsLandscape(w, h) ? 0.5f : 1.0f;
    const Area head{u / 2 - w / 2, h / 2 - t * u, headIconWidth * u, 0.0f};
    out.push_back(head);
    // The title starts half a unit after the icon and ends one unit before the right edge: with w
    // = 1920, u = 60 and an icon 2 units wide it runs from -780 to 900.
    const float titleX = head.x + head.z + u / 2;
    out.push_back({titleX, head.y, w / 2 - titleX - u, 0.0f});
}

// A scrolled body under a head, its bottom bar and the item frame inside it.
void BodyAreas(float w, float h, float u, std::vector<Area>& out)
{
    const bool landscape = IsLandscape(w, h);
    const float t = landscape ? 0.5f : 1.0f;
    const float s = landscape ? 1.0f : 1.5f;
    out.push_back({-w / 2, t * u, w, 0.0f});
    out.push_back({-w / 2, -h / 2, w, 0.0f});
    // Here x and y are margins, not centred coordinates: ItemsAreaUpdate uses them as the left
    // inset and the bottom space of the stacked items.
    out.push_back({u, s * u, w - 2 * u, 0.0f});
}

} // namespace

void ListAreas(float w, float h, float u, float headIconWidth, std::vector<Area>& out)
{
    out.clear();
    HeadAreas(w, h, u, headIconWidth, out);
    BodyAreas(w, h, u, out);
}

void PlayAreas(float w, float h, float u, float headIconWidth, std::vector<Area>& out)
{
    out.clear();
    HeadAreas(w, h, u, headIconWidth, out);
    const bool landscape = IsLandscape(w, h);
    const float s = landscape ? 1.0f : 1.5f;
    const float p = landscape ? 1.0f : 2.5f;
    const float q = landscape ? 0.75f : 1.0f;
    const float left = u - w / 2;
    const float width = w - 2 * u;
    out.push_back({left, s * u - h / 2, width, 0.0f});
    out.push_back({left, p * u, width, 0.0f});
    out.push_back({left, s * u, width, 0.0f});
    out.push_back({left, q * u, width, 0.0f});
}

void ResultAreas(float w, float h, float u, std::vector<Area>& out)
{
    out.clear();
    const bool landscape = IsLandscape(w, h);
    const float r = landscape ? 0.8f : 1.3f;
    const float s = landscape ? 1.0f : 1.5f;
    const float left = u - w / 2;
    const float width = w - 2 * u;
    out.push_back({left, h / 2 - r * u, width, 0.0f});
    out.push_back({left, s * u - h / 2, width, 0.0f});
    out.push_back({left, 0.0f, width, 0.0f});
}

void MenuAreas(float w, float h, float u, float headIconWidth, std::vector<Area>& out)
{
    out.clear();
    out.push_back({-w / 2, -h / 2, w, h});
    out.push_back({-w / 2, -h / 2, 11 * u, h});
    // The screen and the panel hold slots 0 and 1, so the head pair lands in 2 and 3 and the body
    // in 4 to 6.
    HeadAreas(w, h, u, headIconWidth, out);
    BodyAreas(w, h, u, out);
}

void MessageAreas(float w, float h, float u, std::vector<Area>& out)
{
    out.clear();
    out.push_back({-w / 2, -h / 2, w, h});
    // The box's side margin in units, 0 in portrait. For 1920 × 1080 at u = 60 it is ((32 - 18) ·
    // 0.5 - 3) · 0.8 + 3 = 6.2, so the box starts 372 pixels in and is 1176 wide.
    float k = 0.0f;
    if (IsLandscape(w, h) && u > 0.0f) // wide screens keep the box to the middle
        k = ((w / u - h / u) * 0.5f - 3.0f) * 0.8f + 3.0f;
    const Area box{k * u - w / 2, 0.0f, w - 2 * k * u, 0.0f};
    out.push_back(box);
    out.push_back({u, u, box.z - 2 * u, 0.0f});
}

ShownRoots RootsShown(int state, int stateMenu, int stateMessage)
{
    const ScreenKind kind = ScreenKindOf(state);
    ShownRoots roots;
    roots.intro = kind == ScreenKind::Intro;
    roots.list = kind == ScreenKind::List;
    roots.game = kind == ScreenKind::Play;
    roots.result = kind == ScreenKind::Result;
    roots.menu = stateMenu != 0;
    roots.message = stateMessage != 0;
    return roots;
}

BackgroundFit FitBackground(float w, float h, float u, float texW, float texH, int mode)
{
    BackgroundFit fit{w, h, 1.0f, 1.0f};
    if (texW <= 0.0f || texH <= 0.0f)
        return fit;
    if (mode == 0) {
        // Cover: the texture keeps its aspect and overflows the screen on one axis.
        const float rx = w / texW;
        // The larger ratio sets the scale: a 1000 × 1000 texture on 1920 × 1080 has ratios 1.92
        // and 1.08, so the node becomes 1920 × 1920.
        const float ry = h / texH;
        if (rx >= ry)
            fit.height = rx * texH;
        else
            fit.width = ry * texW;
    } else if (mode == 1 && u > 0.0f) {
        // At u = 60 a tile is 240 pixels, so 1920 × 1080 shows 8 across and 4.5 up.
        fit.uvWidth = w / (4 * u);
        fit.uvHeight = h / (4 * u);
    }
    return fit;
}

// Finer than ScreenKindOf: state 45 is List there but Download here, and play splits at 134. The
// ranges do not overlap, so their order in the table has no effect.
ShowGroup ShowGroupOf(int state)
{
    struct Range {
        int first;
        int last;
        ShowGroup group;
    };
    // States not listed (below 0, 10–39, 70–89, from 150) have nothing to lay out.
    static constexpr Range kRanges[] = {
        {0, 9, ShowGroup::Intro},
        {40, 49, ShowGroup::Download},
        {50, 59, ShowGroup::Load},
        {60, 69, ShowGroup::Download},
        {90, 99, ShowGroup::SectionList},
        {100, 109, ShowGroup::PartList},
        {110, 119, ShowGroup::LevelList},
        {120, 129, ShowGroup::ModeList},
        {130, 133, ShowGroup::PlayLoad},
        {134, 139, ShowGroup::Play},
        {140, 149, ShowGroup::Result},
    };
    for (const Range& r : kRanges)
        if (state >= r.first && state <= r.last)
            return r.group;
    return ShowGroup::None;
}

} // namespace mirvella::presentation
