// The vertical scroll view: clamping to [0, content − viewport], following content that changes
// size, the scroll bar's handle, scrolling to the top, and the viewport's clip of its content.

#include <gtest/gtest.h>

#include "UiFixtures.h"

namespace mirvella::ui {
namespace {

using testing::HangButton;
using testing::MakeScrollView;

// Builds a 400 × 400 scene holding a scroll view with a 300-high viewport and 1000-high content,
// so positions run from 0 to 700. The tests change the position or the content's height and read
// back the clamped position, the handle's geometry or the draw list. Setting a position clamps it
// at once; a changed content height and the handle are checked only after a scene update. World y
// grows upwards, so scrolling down raises the content.
class ScrollViewTest : public ::testing::Test {
protected:
    ScrollViewTest()
        : scene(400, 400)
    {
        node = &MakeScrollView(scene.Root(), {0, 50, 400, 300}, 1000);
        view = node->GetScrollView();
        content = view->Content();
    }
    // The pointers below are borrowed from the tree built under this scene's root.
    Scene scene;
    Node* node = nullptr;
    ScrollView* view = nullptr;
    Node* content = nullptr;
};

struct ClampCase {
    const char* name;
    float contentHeight;
    float requested;
    float expected;
};

void PrintTo(const ClampCase& c, std::ostream* os)
{
    *os << c.name;
}

// The end of the range is the content height less 300, and never below 0: 1000 gives 700, while
// 200 and 300 both give 0.
const ClampCase kClampCases[] = {
    {"NegativeStopsAtTheTop", 1000, -50, 0},
    {"PastTheEndStopsAtContentLessViewport", 1000, 5000, 700},
    {"ShortContentDoesNotScroll", 200, 100, 0},
    {"ContentAsTallAsTheViewportDoesNotScroll", 300, 1, 0},
    {"InsideTheRangeIsKept", 1000, 123.5f, 123.5f},
    {"ExactlyTheEnd", 1000, 700, 700},
};

class ScrollViewClampTest : public ScrollViewTest,
                            public ::testing::WithParamInterface<ClampCase> { };

// The viewport's top lies at 50 + 300 = 350, so a position of 700 puts the content's top at 1050.
TEST_P(ScrollViewClampTest, PositionIsClamped)
{
    const ClampCase& c = GetParam();
    content->SetSizeDelta({0, c.contentHeight});
    // No update runs after the resize, so the clamp has to use the new height straight away.
    view->SetScrollY(c.requested);
    EXPECT_FLOAT_EQ(view->ScrollY(), c.expected);
    // The content's top is that far above the viewport's top.
    EXPECT_FLOAT_EQ(content->WorldRect().Top(), 350 + c.expected);
}

INSTANTIATE_TEST_SUITE_P(ScrollView, ScrollViewClampTest, ::testing::ValuesIn(kClampCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollViewTest, ShrinkingContentPullsThePositionBackOnTheNextFrame)
{
    view->SetScrollY(650);
    content->SetSizeDelta({0, 500});
    // The update applies the new limit: 500 − 300 = 200 pulls 650 back to 200. Content of 100 is
    // shorter than the viewport, so the second update gives 0.
    scene.Update(0.016f);
    EXPECT_FLOAT_EQ(view->ScrollY(), 200);
    content->SetSizeDelta({0, 100});
    scene.Update(0.016f);
    EXPECT_FLOAT_EQ(view->ScrollY(), 0);
}

TEST_F(ScrollViewTest, TheHandleIsSizedByViewportOverContentAndFollowsThePosition)
{
    Node* handle = view->Handle();
    Node* bar = view->Scrollbar();
    scene.Update(0.016f);
    const float barHeight = bar->Size().y;
    // 300 / 1000 = 0.3 of the bar.
    EXPECT_FLOAT_EQ(handle->Size().y, barHeight * 0.3f);
    EXPECT_FLOAT_EQ(handle->WorldRect().Top(), bar->WorldRect().Top()); // at the top
    view->SetScrollY(700);
    scene.Update(0.016f);
    // `y` is the lower edge, so equal values mean the handle rests on the bar's bottom.
    EXPECT_FLOAT_EQ(handle->WorldRect().y, bar->WorldRect().y); // at the bottom
    // The normalized position runs the other way from ScrollY: 1 at the top, 0 at the end.
    EXPECT_FLOAT_EQ(view->NormalizedPosition(), 0.0f);
    content->SetSizeDelta({0, 100});
    scene.Update(0.016f);
    EXPECT_FLOAT_EQ(handle->Size().y, barHeight); // nothing to scroll: a full handle
}

TEST_F(ScrollViewTest, ScrollToTopReturnsToTheStart)
{
    view->SetScrollY(400);
    view->ScrollToTop();
    EXPECT_FLOAT_EQ(view->ScrollY(), 0);
    EXPECT_FLOAT_EQ(view->NormalizedPosition(), 1.0f);
}

TEST_F(ScrollViewTest, TheViewportClipsItsContentInTheDrawList)
{
    Node& item = HangButton(*content, "Item_0", 0, 0, 100, 40);
    // A sibling of the viewport, not a descendant, so the clip must not reach it.
    Node* outside = &node->AddChild("Outside");
    std::vector<DrawItem> draw;
    scene.CollectDrawList(draw);
    bool sawItem = false;
    for (const DrawItem& d : draw) {
        if (d.node == &item) {
            sawItem = true;
            EXPECT_TRUE(d.isClipped);
            EXPECT_EQ(d.clip, view->Viewport()->WorldRect());
        }
        if (d.node == outside || d.node == view->Viewport()) {
            EXPECT_FALSE(d.isClipped);
        }
    }
    // Without this the loop would also pass on a list that lacks the item.
    EXPECT_TRUE(sawItem);
    Rect clip;
    ASSERT_TRUE(item.ClipRect(clip));
    EXPECT_EQ(clip, (Rect{0, 50, 400, 300}));
}

TEST_F(ScrollViewTest, AClonedListScrollsOnItsOwn)
{
    Node& copy = node->Clone(scene.Root());
    ScrollView* other = copy.GetScrollView();
    ASSERT_NE(other, nullptr);
    // The copied component must refer to the copied node, not to the one it was cloned from.
    EXPECT_EQ(&other->GetNode(), &copy);
    other->SetScrollY(300);
    EXPECT_FLOAT_EQ(other->ScrollY(), 300);
    EXPECT_FLOAT_EQ(view->ScrollY(), 0);
}

} // namespace
} // namespace mirvella::ui
