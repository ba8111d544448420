// The plane geometry under the renderer's images: fill polygons, rounded outlines, tile cells.
#include "platform/ui/render/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace mirvella::ui::render {
namespace {

// Area of a polygon given as a fan around its first point.
float FanArea(const std::vector<Vec2>& p)
{
    float area = 0.0f;
    // Written as i + 1 < size rather than i < size − 1, which would wrap around for an empty
    // polygon. Fewer than three points give an area of 0.
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const Vec2 a = p[i] - p[0];
        const Vec2 b = p[i + 1] - p[0];
        // The absolute value makes the winding direction irrelevant. The sum is the true area only
        // if the triangles do not overlap, so a polygon folding back over itself comes out too
        // large.
        area += 0.5f * std::fabs(a.x * b.y - a.y * b.x);
    }
    return area;
}

struct FillCase {
    const char* name;
    FillMethod method;
    float amount;
    // Zero has a special meaning: the polygon must then be empty, not merely flat.
    float expectedArea; // of a 100×50 rectangle
};

// Makes failure messages show the row's name instead of the bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

// For the eighth, the sweep starts at the top centre and its 45 degree edge leaves the middle of
// the rectangle, meeting the top edge 25 to the right, since half the height is 25. That triangle
// has area 0.5 × 25 × 25 = 312.5. The quarter is the 50 × 25 quadrant, 1250.
const FillCase kFillCases[] = {
    {"NanFillsNothing", FillMethod::Radial, std::nanf(""), 0.0f},
    {"NegativeFillsNothing", FillMethod::Horizontal, -0.5f, 0.0f},
    {"ZeroRadialFillsNothing", FillMethod::Radial, 0.0f, 0.0f},
    {"NoFillMethodIsTheWholeRectangle", FillMethod::None, 0.1f, 5000.0f},
    {"HorizontalQuarter", FillMethod::Horizontal, 0.25f, 1250.0f},
    {"HorizontalAboveOneIsWhole", FillMethod::Horizontal, 3.0f, 5000.0f},
    {"RadialQuarterIsTheTopRightQuadrant", FillMethod::Radial, 0.25f, 1250.0f},
    {"RadialHalfIsTheRightHalf", FillMethod::Radial, 0.5f, 2500.0f},
    {"RadialThreeQuarters", FillMethod::Radial, 0.75f, 3750.0f},
    {"RadialEighthSweepsFortyFiveDegrees", FillMethod::Radial, 0.125f, 0.5f * 25.0f * 25.0f},
    {"RadialWholeIsTheRectangle", FillMethod::Radial, 1.0f, 5000.0f},
};

class FillPolygonTest : public ::testing::TestWithParam<FillCase> { };

TEST_P(FillPolygonTest, CoversTheExpectedArea)
{
    const auto& c = GetParam();
    // The rectangle starts away from the origin, so a result that forgets to add its position
    // falls outside the bounds checked below.
    const std::vector<Vec2> polygon = FillPolygon({10, 20, 100, 50}, c.method, c.amount);
    if (c.expectedArea == 0.0f) {
        EXPECT_TRUE(polygon.empty());
        return;
    }
    EXPECT_NEAR(FanArea(polygon), c.expectedArea, 0.5f);
    for (const Vec2& p : polygon) { // never outside the rectangle
        EXPECT_GE(p.x, 10.0f - 1e-3f);
        EXPECT_LE(p.x, 110.0f + 1e-3f);
        EXPECT_GE(p.y, 20.0f - 1e-3f);
        EXPECT_LE(p.y, 70.0f + 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Fills, FillPolygonTest, ::testing::ValuesIn(kFillCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillPolygonTest, EmptyRectangleGivesNothing)
{
    // Even without a fill method, a rectangle of no width must give no points at all.
    EXPECT_TRUE(FillPolygon({0, 0, 0, 10}, FillMethod::None, 1.0f).empty());
}

TEST(RoundedRectOutlineTest, RadiusIsCutToHalfTheShorterSide)
{
    // Half the shorter side is 10, so the asked radius of 50 becomes 10. The tolerance of 4 leaves
    // room for the straight pieces that stand in for the arcs.
    const auto outline = RoundedRectOutline({0, 0, 40, 20}, 50.0f, 16);
    // With radius 10 the two ends are half discs: area 20×20 + π·10².
    EXPECT_NEAR(FanArea(outline), 400.0f + 3.14159265f * 100.0f, 4.0f);
}

TEST(RoundedRectOutlineTest, ZeroRadiusIsTheRectangle)
{
    const auto outline = RoundedRectOutline({0, 0, 40, 20}, 0.0f, 8);
    // Each corner must shrink to a single point; repeated points would keep the area right but
    // fail this count.
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_NEAR(FanArea(outline), 800.0f, 1e-3f);
}

struct TileCase {
    const char* name;
    Rect uv;
    int maxCells;
    bool isAccepted;
    // Refused rows expect 0 as well: a refusal must leave the output empty.
    size_t cells;
};

void PrintTo(const TileCase& c, std::ostream* os)
{
    *os << c.name;
}

// A cell ends wherever the coordinates cross a whole number, so 0.5 to 1.5 gives two cells and 0
// to 2.5 gives three. 100 × 100 copies are 10000, over the limit of 4096. The row far from zero
// asks for only 100 copies, but floats near 1e8 are 8 apart, so the edges between copies cannot be
// told from each other.
const TileCase kTileCases[] = {
    {"EmptyUvIsRefused", {0, 0, 0, 1}, 100, false, 0},
    {"TooManyCopiesAreRefused", {0, 0, 100, 100}, 4096, false, 0},
    {"FarFromZeroIsRefused", {1e8f, 0, 100, 1}, 4096, false, 0},
    {"OneCopyIsOneCell", {0, 0, 1, 1}, 100, true, 1},
    {"TwoByTwo", {0, 0, 2, 2}, 100, true, 4},
    {"OffsetHalfCopySplitsInTwo", {0.5f, 0, 1, 1}, 100, true, 2},
    {"TwoAndAHalfAcross", {0, 0, 2.5f, 1}, 100, true, 3},
};

class TileCellsTest : public ::testing::TestWithParam<TileCase> { };

TEST_P(TileCellsTest, SplitsAtEveryCopy)
{
    const auto& c = GetParam();
    std::vector<TileCell> cells;
    // Must hold before the cells are looked at, since the count and the area mean something only
    // if the answer was the expected one.
    ASSERT_EQ(TileCells({0, 0, 100, 100}, c.uv, c.maxCells, cells), c.isAccepted);
    ASSERT_EQ(cells.size(), c.cells);
    float area = 0.0f;
    for (const TileCell& cell : cells) {
        area += cell.local.width * cell.local.height;
        EXPECT_GE(cell.uv.x, -1e-5f); // each cell shows one copy: inside 0..1
        EXPECT_LE(cell.uv.x + cell.uv.width, 1.0f + 1e-5f);
        EXPECT_GE(cell.uv.y, -1e-5f);
        EXPECT_LE(cell.uv.y + cell.uv.height, 1.0f + 1e-5f);
    }
    if (c.isAccepted) {
        EXPECT_NEAR(area, 10000.0f, 0.5f); // the cells cover the rectangle exactly
    }
}

INSTANTIATE_TEST_SUITE_P(Tiles, TileCellsTest, ::testing::ValuesIn(kTileCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TileCellsTest, CellsFollowTheCopiesInOrder)
{
    std::vector<TileCell> cells;
    // The coordinates run from 0.5 to 1.5 and cross 1 halfway, so the rectangle is cut at x = 50.
    ASSERT_TRUE(TileCells({0, 0, 100, 50}, {0.5f, 0, 1, 1}, 16, cells));
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_FLOAT_EQ(cells[0].local.width, 50.0f);
    EXPECT_FLOAT_EQ(cells[0].uv.x, 0.5f); // the right half of the first copy
    EXPECT_FLOAT_EQ(cells[1].local.x, 50.0f);
    EXPECT_FLOAT_EQ(cells[1].uv.x, 0.0f); // the left half of the next
}

} // namespace
} // namespace mirvella::ui::render
