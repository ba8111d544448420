// Menu items: the stacking of a panel's entries in columns and groups as pure arithmetic, the
// widths the width codes ask for, and the item routines on a real panel's content node.
#include "app/presentation/MenuItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "app/presentation/Areas.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "tests/support/SceneDevice.h"

namespace mirvella {
namespace {

using presentation::StackFrame;
using presentation::StackItems;

// u = 10: gaps of 1 × 0.5 units are 10 × 5 pixels.
StackFrame Frame(bool landscape, float areaHeight = 600)
{
    // Items start 10 from the left in a column 400 wide, whose centre is therefore x = 210. The
    // area is 600 high on a screen of 800, and the 15 of bottom space is added below the last
    // item.
    StackFrame f;
    f.left = 10;
    f.bottomSpace = 15;
    f.width = 400;
    f.areaHeight = areaHeight;
    f.screenHeight = 800;
    f.unit = 10;
    f.landscape = landscape;
    return f;
}

// Builds a record with the codes the stacking reads. The tests use type 0 for buttons, 1 for
// texts, 2 for selectors, 3 for pictures and 4 for edit fields; col 0 stands alone while 1 and 3
// form a pair; align 0 is left and 1 centred; pos 0, 1 and 2 are the top, middle and bottom
// groups.
menuItem Entry(int type, int col, int align, int pos)
{
    menuItem item;
    item.type = type;
    item.col = col;
    item.align = align;
    item.pos = pos;
    item.padding = {1.0f, 0.5f};
    return item;
}

struct StackCase {
    const char* name;
    std::vector<menuItem> items;
    // One size per item, in the same order; the stacking takes sizes as given and does no
    // measuring.
    std::vector<ui::Vec2> sizes;
    StackFrame frame;
    // The item's lower left corner, with y counted from the content's top and negative downwards:
    // a first item 40 high lies at y = -40.
    std::vector<ui::Vec2> positions; // of the placed items
    std::vector<bool> placed;
    // The lowest edge plus the bottom space: 40 + 5 + 30 + 15 = 90 for two stacked items.
    float contentHeight;
};

// The landscape pair is split around the centre, 210: the first ends at 205 and the second starts
// at 215, the 10 pixel gap lying between. In portrait the pair stacks with a gap of 5, while the
// next pair starts 15 lower: 75 + 15 + 40 = 130. The unknown type leaves a single gap between its
// neighbours, not two.
const StackCase kStackCases[] = {
    {"AnUnknownTypeTakesNoSpace", {Entry(0, 0, 0, 0), Entry(7, 0, 0, 0), Entry(0, 0, 0, 0)},
        {{100, 40}, {100, 40}, {100, 30}}, Frame(false), {{10, -40}, {0, 0}, {10, -75}},
        {true, false, true}, 90},
    {"TopGroupStacksDownWithTheGapBeforeEachLaterItem", {Entry(0, 0, 0, 0), Entry(1, 0, 0, 0)},
        {{100, 40}, {120, 30}}, Frame(false), {{10, -40}, {10, -75}}, {true, true}, 90},
    {"LandscapePairSharesARowAroundTheCentre", {Entry(1, 1, 1, 0), Entry(2, 3, 1, 0)},
        {{100, 40}, {80, 30}}, Frame(true), {{105, -40}, {215, -40}}, {true, true}, 55},
    {"PortraitPairsStackCentredAndTheNextPairStandsApart",
        {Entry(1, 1, 1, 0), Entry(2, 3, 1, 0), Entry(1, 1, 1, 0)}, {{100, 40}, {80, 30}, {100, 40}},
        Frame(false), {{160, -40}, {170, -75}, {160, -130}}, {true, true, true}, 145},
    {"LeftAlignedItemsKeepTheInset", {Entry(0, 1, 0, 0), Entry(0, 3, 0, 0)}, {{100, 40}, {100, 40}},
        Frame(true), {{10, -40}, {10, -40}}, {true, true}, 55},
    {"MiddleGroupAloneIsCentredOnTheScreen", {Entry(0, 0, 0, 1)}, {{100, 40}}, Frame(false),
        {{10, -220}}, {true}, 235},
    {"MiddleGroupUnderATopGroupIsCentredInTheRoomBelowIt", {Entry(0, 0, 0, 0), Entry(0, 0, 0, 1)},
        {{100, 40}, {100, 40}}, Frame(false), {{10, -40}, {10, -340}}, {true, true}, 355},
    {"BottomGroupSitsAtTheBottomOfTheArea", {Entry(0, 0, 0, 0), Entry(0, 0, 0, 2)},
        {{100, 40}, {100, 30}}, Frame(false), {{10, -40}, {10, -585}}, {true, true}, 600},
    {"BottomGroupIsPushedBelowTheItemsAboveInAShortArea", {Entry(0, 0, 0, 0), Entry(0, 0, 0, 2)},
        {{100, 40}, {100, 30}}, Frame(false, 60), {{10, -40}, {10, -75}}, {true, true}, 90},
};

// A lone middle item is centred on the screen, not on the area: with 600 of 800 below the area's
// top, the screen's middle is 200 down, so the bottom edge is at 200 + 20 = 220. Under a top group
// ending at 40, the middle of the room is (40 + 600) / 2 = 320 and the edge is at 340. A bottom
// group ends at 600 - 15 = 585, unless the area is too short; then it follows the items above it.
class StackTest : public ::testing::TestWithParam<StackCase> { };

TEST_P(StackTest, PlacesEachItemAndSizesTheContent)
{
    const StackCase& c = GetParam();
    const presentation::StackedItems s = StackItems(c.items, c.sizes, c.frame);
    ASSERT_EQ(s.positions.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
        // Checked before the position, because an item that was not placed has no meaningful
        // position.
        EXPECT_EQ(s.placed[i], c.placed[i]) << "item " << i;
        if (!c.placed[i])
            continue;
        EXPECT_NEAR(s.positions[i].x, c.positions[i].x, 1e-3f) << "item " << i;
        EXPECT_NEAR(s.positions[i].y, c.positions[i].y, 1e-3f) << "item " << i;
    }
    EXPECT_NEAR(s.contentHeight, c.contentHeight, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Stacking, StackTest, ::testing::ValuesIn(kStackCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemWidthTest, WidthCodesAskForTheirWidths)
{
    menuItem button = Entry(0, 0, 0, 0);
    button.width = 1;
    EXPECT_FLOAT_EQ(presentation::ItemWidth(button, 400, 10), 400);
    // Code 2 takes the smaller of 11 units and 0.8 of the width. At 137.5 the two meet, since 0.8
    // × 137.5 = 110.
    button.width = 2; // at most 11 units …
    EXPECT_FLOAT_EQ(presentation::ItemWidth(button, 400, 10), 110);
    EXPECT_FLOAT_EQ(presentation::ItemWidth(button, 137.5f, 10), 110); // … exactly at the bound
    EXPECT_FLOAT_EQ(presentation::ItemWidth(button, 100, 10), 80);     // … else 0.8 of the width
    // Zero means that no width is asked for and the item keeps its natural one. A code that the
    // type does not use gives the same answer.
    button.width = 0;
    EXPECT_FLOAT_EQ(presentation::ItemWidth(button, 400, 10), 0);
    menuItem edit = Entry(4, 0, 0, 0);
    edit.width = 2;
    EXPECT_FLOAT_EQ(presentation::ItemWidth(edit, 100, 10), 80);
    menuItem text = Entry(1, 0, 0, 0);
    text.width = 2; // not a code texts use
    EXPECT_FLOAT_EQ(presentation::ItemWidth(text, 400, 10), 0);
}

// The routines on a panel's content node, made by hand as the menu panels will make it.
class MenuItemsTest : public ::testing::Test, public testing::SceneDevice {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Open(false, error)) << error;
        // The panel below is named after stateMenu: ItemsAreaUpdate finds the open menu's panel by
        // that name, so the two numbers must agree.
        main->state = 95;
        main->stateMenu = 130;
        ui::Node& panel = main->interfaceMenuObj->AddChild("Menu_130");
        panel.SetAnchors({0, 0}, {1, 1});
        panel.SetSizeDelta({0, 0});
        ui::Node& viewport = panel.AddChild("Area").AddChild("ItemsArea").AddChild("Viewport");
        viewport.SetAnchors({0, 0}, {1, 1});
        viewport.SetSizeDelta({0, 0});
        content = &viewport.AddChild("Content");
        // Anchored along the viewport's top edge with the pivot at the top left, so a greater
        // height extends the content downwards and the items' negative y values count from its
        // top.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({0, 0});
        main->ScreenInit();
        // Must follow ScreenInit, which builds the areas anew and would wipe the value. Slot 4 of
        // the menu areas is slot 2 of the list areas.
        main->screenAreasMenu[4].w = 500; // the panel's layout writes the area's height
    }
    ui::Node* content = nullptr;
};

TEST_F(MenuItemsTest, ItemsAreCreatedNamedByIdAndStackedFromTheContentsTopLeft)
{
    const screenSkin& skin = main->Skin();
    // The records have to exist before the items are made: the create calls find theirs by index
    // and write style and width into it, and ItemsAreaUpdate reads them back.
    main->menuItems = {Entry(0, 0, 0, 0), Entry(1, 0, 0, 0)};
    int taps = 0;
    main->ItemButtonCreate(
        *content, "Go", skin.menuButtonStyle, 0, [&] { ++taps; }, 1, 0);
    main->ItemTextCreate(*content, "Label", skin.menuTextStyle, 1, 0, 0);
    EXPECT_EQ(main->menuItems[0].style, skin.menuButtonStyle);
    EXPECT_EQ(main->menuItems[0].width, 1);
    EXPECT_EQ(main->menuItems[1].style, skin.menuTextStyle);
    main->ItemsAreaUpdate();

    const float u = main->baseUnit;
    // Slot 6 is the item frame: x is the inset from the left, z the column's width and y the space
    // left under the last item.
    const presentation::Area& frame = main->screenAreasMenu[6];
    ui::Node& button = *content->FindChild("Item_0");
    ui::Node& label = *content->FindChild("Item_1");
    EXPECT_EQ(button.Find("Text")->GetText()->text, "Go");
    EXPECT_EQ(label.GetText()->text, "Label");
    const ui::Rect top = content->WorldRect();
    const ui::Rect b = button.WorldRect();
    const ui::Rect l = label.WorldRect();
    EXPECT_NEAR(b.width, frame.z, 1e-3f);
    EXPECT_NEAR(b.x, top.x + frame.x, 1e-3f);
    EXPECT_NEAR(b.Top(), top.Top(), 1e-3f);
    // World y points up, so the button's bottom minus the label's top is the gap: 0.5 units, the
    // padding that Entry sets.
    EXPECT_NEAR(b.Bottom() - l.Top(), 0.5f * u, 1e-3f);
    EXPECT_NEAR(content->Size().y, b.height + 0.5f * u + l.height + frame.y, 1e-3f);
    button.GetButton()->Click();
    EXPECT_EQ(taps, 1);
}

TEST_F(MenuItemsTest, AnItemWithoutARecordIsMadeButNothingIsStored)
{
    // There is one record, and the text asks for index 1. The node is still made and named after
    // the index, but the list must not grow, nor may record 0 take over the style.
    main->menuItems = {Entry(0, 0, 0, 0)};
    ui::Node& made = main->ItemTextCreate(*content, "Stray", main->Skin().menuTextStyle, 1, 0, 0);
    EXPECT_EQ(made.Name(), "Item_1");
    ASSERT_EQ(main->menuItems.size(), 1u);
    EXPECT_EQ(main->menuItems[0].style, 0);
}

TEST_F(MenuItemsTest, WithoutThePanelOfTheOpenMenuNothingMoves)
{
    main->menuItems = {Entry(0, 0, 0, 0)};
    ui::Node& made
        = main->ItemButtonCreate(*content, "Go", main->Skin().menuButtonStyle, 0, {}, 0, 0);
    const ui::Vec2 before = made.AnchoredPosition();
    // The lookup now finds no panel, so the update has to leave without touching the items of the
    // one that exists.
    main->stateMenu = 100; // no "Menu_100"
    main->ItemsAreaUpdate();
    EXPECT_EQ(made.AnchoredPosition(), before);
}

TEST_F(MenuItemsTest, PicturesAndEditFieldsTakeTheWidthsTheirCodesAskFor)
{
    const screenSkin& skin = main->Skin();
    // One record for each width code in use here: the first picture takes the full width, the edit
    // field the limited one, and the last picture its natural size.
    main->menuItems = {Entry(3, 0, 0, 0), Entry(4, 0, 0, 0), Entry(3, 0, 1, 0)};
    const presentation::Sprite arrow{presentation::kIconArrowRight, {}};
    main->ItemImageCreate(*content, arrow, skin.menuImageDownStyle, 0, {}, 1, 0);
    main->ItemEditCreate(*content, "", skin.menuEditStyle, 1, "name", 15, 101, 2, 0);
    main->ItemImageCreate(*content, arrow, skin.menuImageDownStyle, 2, {}, 0, 0);
    main->ItemsAreaUpdate();
    const float u = main->baseUnit;
    const float frame = main->screenAreasMenu[6].z;
    const buttonStyle picture = main->ButtonStyleAt(skin.menuImageDownStyle);
    // Full width: the picture scaled to the item width at its own aspect, the padding around it.
    const ui::Node& wide = *content->FindChild("Item_0");
    EXPECT_NEAR(wide.Find("Image")->Size().x, frame, 1e-3f);
    EXPECT_NEAR(wide.Find("Image")->Size().y, frame * picture.size.y / picture.size.x, 1e-3f);
    // The padding is added outside the picture, so this node is wider than the frame by padding.x
    // units.
    EXPECT_NEAR(wide.Size().x, frame + picture.padding.x * u, 1e-3f);
    EXPECT_EQ(wide.Find("Image")->GetImage()->color, picture.fontColor);
    EXPECT_EQ(wide.Find("Image")->GetImage()->glyph, presentation::kIconArrowRight);
    // The same rule as in the width test, the smaller of 0.8 of the frame and 11 units.
    EXPECT_NEAR(content->FindChild("Item_1")->Size().x, std::min(0.8f * frame, 11 * u), 1e-3f);
    const ui::Node& natural = *content->FindChild("Item_2");
    EXPECT_NEAR(natural.Find("Image")->Size().x, picture.size.x * u, 1e-3f);
    // Compares centre with centre: the item's left edge plus half its width against the middle of
    // the frame, both in world coordinates.
    EXPECT_NEAR(natural.WorldRect().x + natural.Size().x / 2,
        content->WorldRect().x + main->screenAreasMenu[6].x + frame / 2, 1e-3f); // centred
}

// A selector over three values whose handler follows the protocol: 0 reads, 1 wraps on, 2 and 3
// step and stop at the ends.
class SelectorTest : public MenuItemsTest {
protected:
    // Builds a panel with a single selector whose handler records each call and moves value within
    // the range. Tests that need the handler to return something else set value directly and then
    // ask for a read with action 0.
    void Make(std::vector<int> items, std::vector<std::string> names = {})
    {
        menuItem item = Entry(2, 0, 1, 0);
        item.items = std::move(items);
        item.names = std::move(names);
        // Read from item.items, since the parameter has been moved from. The handler keeps its own
        // copy of n because the record is gone when it is called later.
        const int n = static_cast<int>(item.items.size());
        item.fun = [this, n](int act) {
            acts.push_back(act);
            if (act == 1)
                value = (value + 1) % n;
            else if (act == 2)
                value = std::max(value - 1, 0);
            else if (act == 3)
                value = std::min(value + 1, n - 1);
            return value;
        };
        main->menuItems = {item};
        const screenSkin& skin = main->Skin();
        node = &main->ItemSelectCreate(
            *content, skin.menuSelectTitleStyle, skin.menuSelectArrowStyle, 0, 0, 0);
        main->ItemsAreaUpdate();
    }
    ui::Color ArrowColour(const char* side)
    {
        // Looked up on each call, so it reports the colour as it is now and not as it was when the
        // selector was made.
        return node->Find(std::string(side) + "/Image")->GetImage()->color;
    }
    std::string Caption() { return node->Find("Title/Text")->GetText()->text; }
    buttonStyle Arrow() { return main->ButtonStyleAt(main->Skin().menuSelectArrowStyle); }

    int value = 0;
    std::vector<int> acts;
    ui::Node* node = nullptr;
};

TEST_F(SelectorTest, ArrowsAreDimmedAtTheEndsOfTheRange)
{
    // Without names the numbers are interface text numbers, and the handler's 0 to 2 select among
    // them by position.
    Make({10, 11, 12}); // interface texts
    // Creating the selector asks the handler once, with 0, to learn what to show.
    EXPECT_EQ(acts, (std::vector<int>{0}));
    EXPECT_EQ(Caption(), main->InterfaceText(10));
    EXPECT_EQ(ArrowColour("Left"), Arrow().fontColorFail);
    EXPECT_EQ(ArrowColour("Right"), Arrow().fontColor);
    node->Find("Right")->GetButton()->Click();
    EXPECT_EQ(Caption(), main->InterfaceText(11));
    EXPECT_EQ(ArrowColour("Left"), Arrow().fontColor);
    EXPECT_EQ(ArrowColour("Right"), Arrow().fontColor);
    node->Find("Right")->GetButton()->Click();
    EXPECT_EQ(Caption(), main->InterfaceText(12));
    EXPECT_EQ(ArrowColour("Right"), Arrow().fontColorFail);
    node->Find("Title")->GetButton()->Click(); // the caption wraps round
    EXPECT_EQ(Caption(), main->InterfaceText(10));
    node->Find("Left")->GetButton()->Click();
    // A dimmed arrow still reports its tap: the last click at position 0 reaches the handler as 2,
    // which stays at max(0 - 1, 0) = 0. Each tap makes a single call, whose result is used
    // directly without a further read.
    EXPECT_EQ(acts, (std::vector<int>{0, 3, 3, 1, 2}));
}

TEST_F(SelectorTest, ASingleValueDimsBothArrows)
{
    // The one position is both the first and the last, so both end rules apply.
    Make({10});
    EXPECT_EQ(ArrowColour("Left"), Arrow().fontColorFail);
    EXPECT_EQ(ArrowColour("Right"), Arrow().fontColorFail);
}

TEST_F(SelectorTest, NamesBelongToTheValuesListed)
{
    Make({7, 3, 5}, {"seven", "three", "five"});
    // 5 is the third entry of {7, 3, 5}, so the third name is shown and the right arrow is dimmed.
    // Taken as a position, 5 would be outside the list.
    value = 5; // the handler returns a value, not a position
    main->ItemSelectAction(0, 0);
    EXPECT_EQ(Caption(), "five");
    EXPECT_EQ(ArrowColour("Right"), Arrow().fontColorFail);
    value = 4; // not listed: the first caption
    main->ItemSelectAction(0, 0);
    EXPECT_EQ(Caption(), "seven");
}

TEST_F(SelectorTest, KeepsTheWidestCaptionsWidthWhateverIsShown)
{
    Make({0, 1}, {"a", "a much longer caption"});
    // Measured while "a" is shown, although the width already has to suit the longer caption.
    // Otherwise the arrows would shift under the finger from tap to tap.
    const float narrow = node->Size().x;
    value = 1;
    main->ItemSelectAction(0, 0);
    EXPECT_FLOAT_EQ(node->Size().x, narrow);
    const ui::Rect title = node->Find("Title")->WorldRect();
    const ui::Rect left = node->Find("Left")->WorldRect();
    const ui::Rect right = node->Find("Right")->WorldRect();
    EXPECT_NEAR(left.Right(), title.x, 1e-3f);
    EXPECT_NEAR(right.x, title.Right(), 1e-3f);
    // The three parts touch one another, so the node is exactly the title plus two arrows of equal
    // width.
    EXPECT_NEAR(node->Size().x, title.width + 2 * right.width, 1e-3f);
    EXPECT_NEAR(left.x, node->WorldRect().x, 1e-3f);
}

// --- Selectors held to the item frame ---
// A caption 10 px wide per pixel of font size: sizes 20 (full) to 15 (floor).
struct FitCase {
    const char* name;
    float room;
    int fontSize;
    bool wraps;
};
// At size 15 the caption needs 150 pixels, so 149 must wrap. A room of 199 is one short of the 200
// that size 20 needs and gives 19; 175 lies between 170 and 180 and gives 17. An exact fit counts
// as fitting.
const FitCase kFitCases[] = {
    {"OnePixelShortOfTheFloorWraps", 149.0f, 15, true},
    {"FarTooNarrowStaysAtTheFloorAndWraps", 20.0f, 15, true},
    {"ExactlyTheFloorsWidthFitsThere", 150.0f, 15, false},
    {"OnePixelShortOfFullShrinksByOne", 199.0f, 19, false},
    {"InBetweenTakesTheLargestThatFits", 175.0f, 17, false},
    {"ExactlyTheFullWidthKeepsTheSize", 200.0f, 20, false},
    {"MoreRoomKeepsTheSize", 900.0f, 20, false},
};
class CaptionFitTest : public ::testing::TestWithParam<FitCase> { };
TEST_P(CaptionFitTest, TakesTheLargestSizeThatFitsDownToTheFloor)
{
    const FitCase& c = GetParam();
    // The arguments are the measuring function, the full size, the floor and the room.
    const presentation::CaptionFit fit = presentation::FitCaptions(
        [](int px) { return 10.0f * static_cast<float>(px); }, 20, 15, c.room);
    EXPECT_EQ(fit.fontSize, c.fontSize);
    EXPECT_EQ(fit.wraps, c.wraps);
}
INSTANTIATE_TEST_SUITE_P(Selectors, CaptionFitTest, ::testing::ValuesIn(kFitCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionFitTest, AMeasureThatIsNotInStepWithTheSizeStillSettlesOnTheLargestFit)
{
    // Wider than in step below 18 px (hinting can do this): the first guess is too large.
    const auto measure = [](int px) { return px >= 18 ? 10.0f * px : 12.0f * px; };
    // At 18 the caption is 180 wide and fits, while 19 needs 190.
    EXPECT_EQ(presentation::FitCaptions(measure, 20, 10, 185.0f).fontSize, 18);
    // Size 18 needs 180 and just misses, 17 needs 204, 16 needs 192 and 15 needs 180, so 14 with
    // 168 is the first to fit. A proportional guess, 20 × 179 / 200, gives 17 and has to be
    // stepped down.
    EXPECT_EQ(presentation::FitCaptions(measure, 20, 10, 179.0f).fontSize, 14);
}

TEST(SelectorRoomTest, OnlyPairedCellsInLandscapeShareTheFrame)
{
    menuItem second = Entry(2, 3, 1, 0);
    second.padding = {2, 1};
    // Two cells share the width less the gap between them: (400 - 2 × 10) / 2 = 190. In portrait
    // the pair is stacked, so each has the full 400.
    EXPECT_FLOAT_EQ(presentation::SelectorRoom(second, 400, 10, true), 190);
    EXPECT_FLOAT_EQ(presentation::SelectorRoom(second, 400, 10, false), 400);
    menuItem first = second;
    first.col = 1;
    EXPECT_FLOAT_EQ(presentation::SelectorRoom(first, 400, 10, true), 190);
    menuItem alone = second;
    alone.col = 0;
    EXPECT_FLOAT_EQ(presentation::SelectorRoom(alone, 400, 10, true), 400);
}

TEST_F(SelectorTest, ACaptionWiderThanTheFrameShrinksThenWrapsInsideIt)
{
    const float frame = main->screenAreasMenu[6].z;
    // The short caption is the one shown, so the checks that follow prove that the longest one
    // sets the size.
    Make({0, 1}, {"short", "a caption long enough to run well past the edge of any phone"});
    const ui::Node& text = *node->Find("Title/Text");
    const int full = static_cast<int>(
        main->baseUnit * main->ButtonStyleAt(main->Skin().menuSelectTitleStyle).fontSize);
    EXPECT_LE(node->Size().x, frame + 0.5f);
    // The floor is three quarters of the style's size, cut to a whole pixel, as the full size is.
    EXPECT_EQ(text.GetText()->fontSize, static_cast<int>(full * 0.75f)); // the floor
    EXPECT_GT(text.Size().y, 1.5f * text.GetText()->fontSize) << "two lines or more";
    // Measures the shown caption again at the width of its box, to prove that it stays inside. The
    // half pixel allows for rounding.
    const ui::Vec2 need = ui::SharedFonts().Measure(
        text.GetText()->text, text.GetText()->Style(), text.GetText()->fontSize, text.Size().x);
    EXPECT_LE(need.x, text.Size().x + 0.5f);
    EXPECT_LE(need.y, text.Size().y + 0.5f);
    value = 1; // the long caption shown: the selector keeps its size
    const ui::Vec2 before = node->Size();
    main->ItemSelectAction(0, 0);
    EXPECT_EQ(Caption(), "a caption long enough to run well past the edge of any phone");
    EXPECT_FLOAT_EQ(node->Size().x, before.x);
    // The height must hold as well as the width, or the items below would move when the value
    // changes.
    EXPECT_FLOAT_EQ(node->Size().y, before.y);
}

TEST_F(SelectorTest, CaptionsThatFitKeepTheirStylesSize)
{
    Make({0, 1}, {"a", "b"});
    const int full = static_cast<int>(
        main->baseUnit * main->ButtonStyleAt(main->Skin().menuSelectTitleStyle).fontSize);
    // The counterpart of the test above: shrinking is for captions that do not fit, so short ones
    // must keep exactly the style's size.
    EXPECT_EQ(node->Find("Title/Text")->GetText()->fontSize, full);
}

} // namespace
} // namespace mirvella
