// The rectangle transform against rectangles computed by hand: anchors, pivots, size deltas,
// nested parents and scale, inside a 400 × 300 parent whose bottom-left corner is the origin.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"

namespace mirvella::ui {
namespace {

// Feeds node settings to the layout code and compares the resulting rectangles, corners and
// positions with fixed numbers. A table drives the plain cases: Apply writes a NodeSpec onto a
// node, and one parameterised test builds root, optional middle and child from each row. The later
// tests use a fixture with the same 400 × 300 root for what a table row cannot show, such as
// resizing a parent afterwards, reading a position back or turning a node. The last test checks
// the same rules on the canvas that a Scene creates. Nodes below a root belong to it, so the tests
// hold plain references to them.
struct NodeSpec {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{};
    Vec3 scale{1, 1, 1};
};

struct RectCase {
    const char* name;
    bool nested; // `middle` sits between the parent and the child
    NodeSpec middle;
    NodeSpec child;
    Rect expected; // the child's world rectangle
};

// GoogleTest finds this by argument-dependent look-up and prints the row's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const RectCase& c, std::ostream* os)
{
    *os << c.name;
}

// Writes every field of the spec, so a row's result does not depend on the defaults of a new node.
void Apply(Node& n, const NodeSpec& s)
{
    n.SetAnchors(s.anchorMin, s.anchorMax);
    n.SetPivot(s.pivot);
    n.SetAnchoredPosition(s.anchoredPosition);
    n.SetSizeDelta(s.sizeDelta);
    n.SetLocalScale(s.scale);
}

// Per axis, size = parent size × (anchorMax − anchorMin) + sizeDelta, and the pivot lies at the
// anchor point plus anchoredPosition. HorizontalStretchAlongTheBottom: width 400 − 100 = 300,
// pivot at x = 200, so the left edge is 200 − 150 = 50. CornerAnchorInsideAScaledParent: the
// middle node reaches from 100 to 300 after scaling, the child's 10 becomes 20, so it starts at
// 280.
const RectCase kRectCases[] = {
    {"CentredAnchorsAndPivotCentreTheRect", false, {},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, {150, 125, 100, 50}},
    {"StretchedAnchorsFillTheParent", false, {}, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
        {0, 0, 400, 300}},
    {"NegativeSizeDeltaInsetsAStretchedRect", false, {},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}}, {10, 20, 380, 260}},
    {"TopLeftAnchorWithBottomLeftPivotHangsBelowTheTop", false, {},
        {{0, 1}, {0, 1}, {0, 0}, {10, -60}, {100, 50}}, {10, 240, 100, 50}},
    {"TopRightPivotPlacesTheCornerAtTheAnchor", false, {},
        {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 20}}, {345, 275, 50, 20}},
    {"HorizontalStretchAlongTheBottom", false, {}, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-100, 40}},
        {50, 10, 300, 40}},
    {"AnchorsSpanningPartOfTheParent", false, {},
        {{0.25f, 0}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {100, 0, 200, 150}},
    {"ScaleGrowsAwayFromABottomLeftPivot", false, {},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {2, 0.5f, 1}}, {200, 150, 200, 25}},
    {"ScaleGrowsAroundACentredPivot", false, {},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {2, 2, 1}},
        {100, 50, 200, 200}},
    {"StretchInsideAnOffsetParent", true, {{0, 0}, {0, 0}, {0, 0}, {50, 40}, {200, 100}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, {60, 50, 180, 80}},
    {"CornerAnchorInsideAScaledParent", true,
        {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100}, {2, 2, 1}},
        {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}}, {280, 280, 20, 20}},
    {"CentredChildOfAStretchedParentWithACornerPivot", true,
        {{0, 0}, {1, 1}, {1, 1}, {0, 0}, {-200, -100}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20}}, {300, 190, 20, 20}},
};

class RectTransformTableTest : public ::testing::TestWithParam<RectCase> { };

TEST_P(RectTransformTableTest, WorldRectMatchesHandComputedRect)
{
    const RectCase& c = GetParam();
    auto root = Node::Create("Root");
    // With anchors and pivot at zero and no parent, the root's bottom-left corner is the world
    // origin, which the expected rectangles take for granted.
    Apply(*root, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 300}});
    Node* parent = root.get();
    // In rows that are not nested, `middle` is ignored and the child hangs directly under the
    // root.
    if (c.nested) {
        parent = &root->AddChild("Middle");
        Apply(*parent, c.middle);
    }
    Node& child = parent->AddChild("Child");
    Apply(child, c.child);
    const Rect r = child.WorldRect();
    EXPECT_NEAR(r.x, c.expected.x, 1e-3);
    EXPECT_NEAR(r.y, c.expected.y, 1e-3);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(RectTransform, RectTransformTableTest, ::testing::ValuesIn(kRectCases),
    [](const auto& info) { return std::string(info.param.name); });

class RectTransformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = Node::Create("Root");
        root->SetAnchors({0, 0}, {0, 0});
        root->SetPivot({0, 0});
        root->SetSizeDelta({400, 300});
    }
    // Owns the whole tree of a test; the nodes added below it die with it.
    std::unique_ptr<Node> root;
};

TEST_F(RectTransformTest, SetSizeWithStretchedAnchorsGivesExactlyThatSize)
{
    Node& n = root->AddChild("N");
    n.SetAnchors({0, 0}, {1, 0.5f});
    // SetSize has to work back to the delta: the anchors span 400 × 150, so 120 − 400 = −280 and
    // 30 − 150 = −120.
    n.SetSize({120, 30});
    EXPECT_EQ(n.Size(), (Vec2{120, 30}));
    EXPECT_EQ(n.SizeDelta(), (Vec2{-280, -120}));
}

TEST_F(RectTransformTest, ParentResizeReachesStretchedGrandchildren)
{
    Node& mid = root->AddChild("Mid");
    mid.SetAnchors({0, 0}, {1, 1});
    mid.SetSizeDelta({0, 0});
    Node& leaf = mid.AddChild("Leaf");
    leaf.SetAnchors({0, 0}, {1, 1});
    leaf.SetSizeDelta({-10, -10});
    EXPECT_EQ(leaf.WorldRect(), (Rect{5, 5, 390, 290}));
    // Only the root changes, yet the leaf two levels down must follow: 200 − 10 = 190 wide and 100
    // − 10 = 90 high.
    root->SetSizeDelta({200, 100});
    EXPECT_EQ(leaf.WorldRect(), (Rect{5, 5, 190, 90}));
}

TEST_F(RectTransformTest, LocalPositionIsThePivotRelativeToTheParentPivot)
{
    root->SetPivot({0.5f, 0.5f}); // the parent's local origin is now its centre (200, 150)
    Node& n = root->AddChild("N");
    n.SetAnchors({0, 1}, {0, 1}); // top-left of the parent: (−200, 150) in its local space
    n.SetPivot({0, 0});
    n.SetSizeDelta({10, 10});
    n.SetAnchoredPosition({30, -40});
    // Anchor (−200, 150) plus the anchored position (30, −40) gives (−170, 110).
    EXPECT_EQ(n.LocalPosition(), (Vec3{-170, 110, 0}));
    // The way back: 0 − (−200) = 200 and 300 − 150 = 150 become the anchored position, while z has
    // no part in the anchors and is kept as given.
    n.SetLocalPosition({0, 300, 5});
    EXPECT_EQ(n.AnchoredPosition(), (Vec2{200, 150}));
    EXPECT_EQ(n.LocalPosition(), (Vec3{0, 300, 5}));
}

TEST_F(RectTransformTest, RotationTurnsCornersAboutThePivotAnticlockwise)
{
    Node& n = root->AddChild("N");
    n.SetPivot({0, 0});
    n.SetSizeDelta({100, 20}); // pivot at the parent's centre (200, 150)
    // A quarter turn takes an offset (x, y) from the pivot to (−y, x). The top-right corner at
    // (100, 20) moves to (−20, 100), in the world (180, 250).
    n.SetRotation(90);
    const auto c = n.WorldCorners(); // bottom-left, top-left, top-right, bottom-right
    EXPECT_EQ(c[0], (Vec2{200, 150}));
    EXPECT_EQ(c[1], (Vec2{180, 150}));
    EXPECT_EQ(c[2], (Vec2{180, 250}));
    EXPECT_EQ(c[3], (Vec2{200, 250}));
    // Turned back, this point is the offset (90, 10), inside the 100 × 20 rectangle.
    EXPECT_TRUE(n.ContainsWorldPoint({190, 240}));
    EXPECT_FALSE(n.ContainsWorldPoint({250, 155})); // inside the unturned rectangle only
}

TEST_F(RectTransformTest, ChildOfARotatedParentFollowsIt)
{
    Node& arm = root->AddChild("Arm");
    arm.SetPivot({0, 0.5f});
    arm.SetSizeDelta({100, 10});
    arm.SetRotation(90);
    Node& tip = arm.AddChild("Tip");
    // Anchored at the middle of the arm's far end, 100 from its pivot, so after the turn the tip
    // is 100 above (200, 150).
    tip.SetAnchors({1, 0.5f}, {1, 0.5f});
    tip.SetSizeDelta({4, 4});
    const Rect r = tip.WorldRect(); // the arm points up from (200, 150)
    EXPECT_NEAR(r.x + r.width / 2, 200, 1e-3);
    EXPECT_NEAR(r.y + r.height / 2, 250, 1e-3);
    // The tip has no rotation of its own; the 90 degrees come from its parent.
    EXPECT_FLOAT_EQ(tip.WorldRotation(), 90);
}

TEST(SceneCanvasTest, CanvasCoversTheScreenWithItsOriginAtTheCentre)
{
    Scene scene(540, 960);
    EXPECT_EQ(scene.Root().WorldRect(), (Rect{0, 0, 540, 960}));
    Node& list = scene.Root().AddChild("List");
    // With no size and centred anchors the node is a bare point at the canvas centre, so its local
    // origin shows where that centre lies in the world.
    list.SetSizeDelta({0, 0});
    EXPECT_EQ(list.LocalPosition(), (Vec3{0, 0, 0}));
    const auto origin = list.WorldTransform().Apply({0, 0});
    EXPECT_EQ(origin, (Vec2{270, 480}));
    Node& full = scene.Root().AddChild("Background");
    full.SetAnchors({0, 0}, {1, 1});
    full.SetSizeDelta({0, 0});
    // Nothing is set on the two nodes again: the stretched one must fill the new size and the
    // point must move to the new centre.
    scene.SetScreenSize(960, 540); // a turn to landscape
    EXPECT_EQ(full.WorldRect(), (Rect{0, 0, 960, 540}));
    EXPECT_EQ(list.WorldTransform().Apply({0, 0}), (Vec2{480, 270}));
}

} // namespace
} // namespace mirvella::ui
