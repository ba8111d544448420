// The stacking of menu items and the selector's position, worked out by hand.
#include "app/presentation/MenuItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvella::presentation {
namespace {

const Area kFrame{10, 15, 200, 0}; // left inset 10, bottom space 15, item width 200

StackItem Item(float w, float h, int col, int align, int pos, ui::Vec2 gaps)
{
    StackItem item;
    item.width = w;
    item.height = h;
    item.col = col;
    item.align = align;
    item.pos = pos;
    item.padding = gaps;
    return item;
}

struct StackCase {
    const char* name;
    std::vector<StackItem> items;
    bool landscape;
    float areaHeight;
    std::vector<ui::Vec2> positions;
    float contentHeight;
};

const StackCase kStackCases[] = {
    {"NothingToStack", {}, false, 300, {}, 0},
    {"TopGroupOnlyEndsWithTheBottomSpace",
        {Item(100, 40, 0, 1, 0, {10, 5}), Item(50, 30, 0, 0, 0, {10, 5})}, false, 300,
        {{60, -40}, {10, -75}}, 90},
    {"UnknownTypeTakesNoSpace",
        {Item(100, 40, 0, 1, 0, {10, 5}),
            [] {
                StackItem skipped = Item(70, 99, 0, 1, 0, {10, 50});
                skipped.placed = false;
                return skipped;
            }(),
            Item(50, 30, 0, 0, 0, {10, 5})},
        false, 300, {{60, -40}, {0, 0}, {10, -75}}, 90},
    {"LandscapePairSharesARow",
        {Item(80, 40, 1, 1, 0, {10, 5}), Item(60, 40, 3, 1, 0, {10, 5}),
            Item(100, 30, 1, 1, 0, {10, 5})},
        true, 300, {{25, -40}, {115, -40}, {5, -75}}, 90},
    {"PortraitPairStacksCentredAndKeepsApartFromTheNext",
        {Item(80, 40, 1, 1, 0, {10, 5}), Item(60, 40, 3, 1, 0, {10, 5}),
            Item(100, 30, 1, 1, 0, {10, 5})},
        false, 300, {{70, -40}, {80, -85}, {60, -130}}, 145},
    {"BottomGroupSitsAtTheEndOfTheArea",
        {Item(100, 40, 0, 0, 0, {0, 5}), Item(100, 50, 0, 0, 2, {0, 8})}, false, 300,
        {{10, -40}, {10, -285}}, 300},
    {"BottomGroupPushedDownByTheTopOneScrolls",
        {Item(100, 40, 0, 0, 0, {0, 5}), Item(100, 50, 0, 0, 2, {0, 8})}, false, 100,
        {{10, -40}, {10, -98}}, 113},
    {"MiddleGroupCentredUnderTheTopOne",
        {Item(100, 40, 0, 0, 0, {0, 5}), Item(100, 60, 0, 0, 1, {0, 6})}, false, 300,
        {{10, -40}, {10, -200}}, 215},
    {"GroupOutOfRangeCountsAsTop", {Item(100, 40, 0, 0, 7, {0, 5})}, false, 300, {{10, -40}}, 55},
};

class StackItemsTest : public ::testing::TestWithParam<StackCase> { };

TEST_P(StackItemsTest, PlacesEveryItem)
{
    const StackCase& c = GetParam();
    const StackLayout got = StackItems(c.items, kFrame, c.areaHeight, 400, c.landscape);
    ASSERT_EQ(got.positions.size(), c.positions.size());
    for (size_t i = 0; i < c.positions.size(); ++i) {
        EXPECT_NEAR(got.positions[i].x, c.positions[i].x, 1e-3f) << i;
        EXPECT_NEAR(got.positions[i].y, c.positions[i].y, 1e-3f) << i;
    }
    EXPECT_NEAR(got.contentHeight, c.contentHeight, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(MenuItems, StackItemsTest, ::testing::ValuesIn(kStackCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuItemsTest, SelectorShowsTheValuesPosition)
{
    const std::vector<int> items{5, 10, 15};
    EXPECT_EQ(SelectorPosition(items, true, 10), 1);
    EXPECT_EQ(SelectorPosition(items, true, 7), 0);  // not among the values
    EXPECT_EQ(SelectorPosition(items, false, 2), 2); // without captions the value is a position
    EXPECT_EQ(SelectorPosition(items, false, 3), 2); // kept within the list
    EXPECT_EQ(SelectorPosition(items, false, -1), 0);
    EXPECT_EQ(SelectorPosition({}, false, 4), 0);
}

TEST(MenuItemsTest, SelectorDimsTheArrowAtEachEnd)
{
    EXPECT_TRUE(SelectorEndsAt(0, 3).left);
    EXPECT_FALSE(SelectorEndsAt(0, 3).right);
    EXPECT_FALSE(SelectorEndsAt(1, 3).left);
    EXPECT_FALSE(SelectorEndsAt(1, 3).right);
    EXPECT_TRUE(SelectorEndsAt(2, 3).right);
    EXPECT_TRUE(SelectorEndsAt(0, 1).left); // a single value: both ends
    EXPECT_TRUE(SelectorEndsAt(0, 1).right);
}

} // namespace
} // namespace mirvella::presentation
