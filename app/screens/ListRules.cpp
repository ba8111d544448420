/*
 * Works on running end indices: a part or segment begins where the one before it ended, so one
 * number per entry describes the whole row. PartLevels turns those ends into a half-open range,
 * and both the progress averages and the level entries start from it, cut to the levels that are
 * loaded. PlaceSlots then stacks measured items into one or two columns, and the small functions
 * after it give the timing and direction of the slide-in. Nothing is kept between calls, so each
 * result depends on the arguments alone.
 */
#include "app/screens/ListRules.h"

#include <algorithm>

#include "app/learning/ResultScreen.h"

namespace mirvella::screens {

LevelRange PartLevels(std::span<const int> partEnds, int part)
{
    if (partEnds.empty())
        return {};
    if (part < 0 || static_cast<size_t>(part) >= partEnds.size())
        return {partEnds.back(), partEnds.back()};
    const auto p = static_cast<size_t>(part);
    // With ends {10, 25}, part 0 is 0 to 10 and part 1 is 10 to 25, end excluded; part 2 would
    // give the empty 25 to 25.
    return {p == 0 ? 0 : partEnds[p - 1], partEnds[p]};
}

int PartsListed(std::span<const int> partEnds, int loaded)
{
    if (loaded <= 0)
        return 0;
    int count = 0;
    for (int end : partEnds) {
        ++count;
        // With ends {10, 25, 40} and 12 levels loaded, 10 falls short and 25 reaches, so two parts
        // are listed. With exactly 10 loaded, only one is.
        if (end >= loaded)
            break;
    }
    return count;
}

PartProgress PartProgressOf(std::span<const levelState> levels, std::span<const int> levelAmount,
    std::span<const int> partEnds, int part)
{
    PartProgress out;
    const LevelRange range = PartLevels(partEnds, part);
    const int loaded = static_cast<int>(levels.size());
    const int n = std::min(loaded, range.end);
    // The bounds test must stay first: it keeps the index inside `levels` when the part's first
    // level is not loaded.
    out.locked
        = range.first >= loaded || levels[static_cast<size_t>(range.first)].state == kLevelLocked;
    // Also keeps the divisions below from dividing by zero.
    if (n <= range.first)
        return out;
    float sumX = 0.0f;
    float sumY = 0.0f;
    int sumTotal = 0;
    for (int i = range.first; i < n; ++i) {
        const levelState& level = levels[static_cast<size_t>(i)];
        if (level.state != kLevelLocked) {
            sumX += level.progressX;
            sumY += level.progressY;
            sumTotal += level.total;
        }
        // Outside the lock test on purpose of the count: locked levels add their phrases too.
        if (static_cast<size_t>(i) < levelAmount.size())
            out.phrases += levelAmount[static_cast<size_t>(i)];
    }
    // Three loaded levels, one locked, the others with totals 90 and 61: 151 / 3 gives 50, the
    // fraction dropped.
    const int count = n - range.first;
    out.progressX = sumX / static_cast<float>(count);
    out.progressY = sumY / static_cast<float>(count);
    out.total = sumTotal / count;
    return out;
}

std::vector<LevelEntry> LevelEntries(std::span<const int> partEnds,
    std::span<const int> segmentEnds, std::span<const levelState> levels, int part)
{
    std::vector<LevelEntry> out;
    const LevelRange range = PartLevels(partEnds, part);
    const int n = std::min(static_cast<int>(levels.size()), range.end);
    if (n < range.first)
        return out;
    const int segments = static_cast<int>(segmentEnds.size());
    // Segments that end at or before the part's start have their check items in earlier parts, so
    // they are passed over.
    int j = 0;
    while (j < segments && segmentEnds[static_cast<size_t>(j)] <= range.first)
        ++j;
    if (j == segments)
        j = segments - 1; // the last segment when none ends past the part's start
    bool lockedSeen = false;
    // Runs one step past the last level, so that a segment ending exactly at n still gets its
    // check item. With part end 6 and segment ends {3, 6}, the order is levels 0–2, check 0,
    // levels 3–5, check 1; with only 5 levels loaded, check 1 is left out because i never reaches
    // 6.
    for (int i = range.first; i <= n; ++i) {
        const bool valid = j >= 0 && j < segments;
        if (valid && i == segmentEnds[static_cast<size_t>(j)]) {
            out.push_back({LevelEntry::Kind::Check, j, lockedSeen ? 0 : 1});
            ++j;
            // The flag covers the levels since the previous check item, so one locked segment does
            // not affect the next.
            lockedSeen = false;
        }
        if (i < n) {
            if (j >= 0 && j < segments && levels[static_cast<size_t>(i)].state == kLevelLocked)
                lockedSeen = true;
            out.push_back({LevelEntry::Kind::Level, i, 0});
        }
    }
    return out;
}

int CheckCount(std::span<const int> partEnds, std::span<const int> segmentEnds, int segment)
{
    return learning::UnlockedLevelCount(partEnds, segmentEnds, segment);
}

std::string CheckCaption(std::string_view text, int n)
{
    return learning::LevelCountText(text, n);
}

LevelIcons LevelIconsOf(int state)
{
    LevelIcons out;
    if (state == kLevelLocked) {
        out.state = LevelIcon::Lock;
        return out;
    }
    // The remainder tells completion apart from the star band, so a level can have both. The tick
    // then takes the first place and the star moves to the second; a star without a tick takes the
    // first.
    if (state % kLevelStar == kLevelCompleted)
        out.state = LevelIcon::Complete;
    if (state >= kLevelStar) {
        const LevelIcon star = state < 2 * kLevelStar ? LevelIcon::StarGold
            : state < 3 * kLevelStar                  ? LevelIcon::StarSilver
                                                      : LevelIcon::StarPlain;
        if (out.state == LevelIcon::Complete)
            out.state2 = star;
        else
            out.state = star;
    }
    return out;
}

float DigitShift(std::string_view digits)
{
    return digits.size() < 3 ? 0.3f : 0.5f;
}

float ColumnWidth(float itemWidth, float marginX, bool landscape)
{
    return landscape ? (itemWidth - marginX) / 2.0f : itemWidth;
}

float PlaceSlots(std::span<const ListSlot> slots, float left, float columnWidth, float marginX,
    float marginY, bool landscape, float bottomMargin, std::vector<SlotPlace>& out)
{
    out.clear();
    float sum = 0.0f;
    bool right = false;
    for (const ListSlot& slot : slots) {
        SlotPlace place;
        // A row starts with every full-width slot and with a half slot that has no open row to
        // join. A full-width slot after a lone left item therefore leaves the right column empty
        // there.
        const bool startsRow = slot.fullWidth || !right;
        if (startsRow) {
            if (sum != 0.0f)
                sum += marginY;
            // Only the item that starts a row adds depth; its right neighbour shares the same
            // bottom edge. In landscape with marginY 10, a full slot of 50 and two halves of 30
            // get y = −50, −90 and −90, and a bottomMargin of 20 makes the height 110.
            sum += slot.height;
            place.x = left;
        } else {
            place.x = left + columnWidth + marginX;
            place.rightColumn = true;
        }
        place.y = -sum;
        out.push_back(place);
        right = landscape && startsRow && !slot.fullWidth;
    }
    return sum + bottomMargin;
}

float SectionSlideDelay(int k, bool landscape, bool rightColumn)
{
    // In landscape the right item of a pair starts before the left: k = 0 on the left waits 0.1 s,
    // k = 1 on the right 0 s.
    const int a = !landscape ? 0 : rightColumn ? -1 : 1;
    return static_cast<float>(k + a) * 0.1f;
}

float PartSlideDelay(int k)
{
    const int pair = k / 2; // whole pairs
    return 0.1f * static_cast<float>(pair);
}

float PartSlideSide(int k)
{
    return k % 2 == 1 ? 1.0f : -1.0f;
}

int PartReadyItem(int partsListed)
{
    // No −1 here, unlike LevelReadyItem, because the favourites item holds position 0: three parts
    // give 3, fourteen give 10.
    return partsListed <= 0 ? -1 : std::min(10, partsListed);
}

int LevelReadyItem(int levelItems)
{
    // Level items count from 0, so eight of them give 7.
    return levelItems <= 0 ? -1 : std::min(10, levelItems - 1);
}

} // namespace mirvella::screens
