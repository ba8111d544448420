#pragma once
// The pure rules of the four list screens: which parts and levels are listed and in what order,
// the progress a part shows, the captions of check items, the icons of a level, where the list
// body places its items and how each item slides in. Plain inputs, no Main.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/learning/Records.h"

namespace mirvella::screens {

// The levels of part p: from `first` up to, not including, `end`. A part outside the row is
// empty (first = end = the row's last end, or 0 for an empty row).
struct LevelRange {
    int first = 0;
    int end = 0;
};
LevelRange PartLevels(std::span<const int> partEnds, int part);

// How many parts the part list shows for `loaded` catalogue levels: every part up to and
// including the first whose end reaches `loaded`; none without loaded levels.
int PartsListed(std::span<const int> partEnds, int loaded);

// What a part item shows: averages over its loaded levels and the phrase count.
struct PartProgress {
    bool locked = false;    // the part's first level is locked (or not loaded)
    float progressX = 0.0f; // learning, 0..1
    float progressY = 0.0f; // listening, 0..1
    int total = 0;          // per cent, whole-number average
    int phrases = 0;        // the levelAmount sum over every loaded level of the part
};
// Locked levels count as 0 but are divided by: the averages are over all loaded levels of the
// part (first … min(loaded, end) − 1). A level without a levelAmount entry adds no phrases.
PartProgress PartProgressOf(std::span<const levelState> levels, std::span<const int> levelAmount,
    std::span<const int> partEnds, int part);

// One entry of the level list: a level item or the check item after a segment.
struct LevelEntry {
    enum class Kind { Level, Check };
    Kind kind = Kind::Level;
    int index = 0; // level index, or segment index for a check item
    int mode = 0;  // check items: 1 every level of the segment open, 0 some locked
    bool operator==(const LevelEntry&) const = default;
};
// The entries of part `part` in order: its loaded levels, and after the last level of every
// complete segment a check item. A segment cut short by missing levels gets none.
std::vector<LevelEntry> LevelEntries(std::span<const int> partEnds,
    std::span<const int> segmentEnds, std::span<const levelState> levels, int part);

// The number a check item counts: segment j's end less the end of the last part that ends
// before it (0 when none). 0 for a segment outside the row. The result screen's count
// (learning::UnlockedLevelCount), so the list and the result always name the same number.
int CheckCount(std::span<const int> partEnds, std::span<const int> segmentEnds, int segment);

// A caption with an optional second form after "|", taken when n mod 10 is 2–4 and n mod 100 is
// not 12–14; "#" is replaced by n everywhere in the chosen form (learning::LevelCountText).
std::string CheckCaption(std::string_view text, int n);

// The icons of a level item.
enum class LevelIcon { None, Lock, Complete, StarGold, StarSilver, StarPlain };
struct LevelIcons {
    LevelIcon state = LevelIcon::None;  // "State"
    LevelIcon state2 = LevelIcon::None; // "State2": only ever a star
    bool operator==(const LevelIcons&) const = default;
};
LevelIcons LevelIconsOf(int state);

// How far the per-cent sign of a part ring moves the digits left, in sign widths: less for
// one- or two-digit totals than for "100".
float DigitShift(std::string_view digits);

// ---- The list body ----

// One shown item as the layout pass sees it.
struct ListSlot {
    bool fullWidth = false;
    float height = 0.0f;
};
// Where an item goes: its bottom-left corner at (x, y) from the content's top-left (y ≤ 0).
struct SlotPlace {
    float x = 0.0f;
    float y = 0.0f;
    bool rightColumn = false;
};
// Column width: two columns in landscape with a gap of marginX, one in portrait.
float ColumnWidth(float itemWidth, float marginX, bool landscape);
// Places the slots row by row (margins in pixels); returns the content's height: the rows'
// depth plus bottomMargin. `out` is refilled, one place per slot.
float PlaceSlots(std::span<const ListSlot> slots, float left, float columnWidth, float marginX,
    float marginY, bool landscape, float bottomMargin, std::vector<SlotPlace>& out);

// ---- Entry animations ----

// Delay in seconds of the k-th shown section item.
float SectionSlideDelay(int k, bool landscape, bool rightColumn);
// Delay in seconds of the k-th shown part-list item: pairwise, (k div 2) × 0.1 s.
float PartSlideDelay(int k);
// Direction of the k-th part-list item along x: +1 from the right for odd k, −1 for even.
float PartSlideSide(int k);
// The item that carries the part list's ready follow-up: the last part's position, at most 10;
// -1 when no part is listed. Positions count the favourites item as 0.
int PartReadyItem(int partsListed);
// The item that carries the level list's ready follow-up; -1 without level items.
int LevelReadyItem(int levelItems);

} // namespace mirvella::screens
