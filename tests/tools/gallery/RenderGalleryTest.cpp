// The gallery screen rendered offscreen at 540×960: the colours at chosen places show that each
// kind of widget is drawn (plain and rounded images, the half-full progress ring, the clipped
// scroll view, texts), and its button counts clicks through the headless host.
#include "tools/gallery/GalleryScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/host/HeadlessHost.h"
#include "platform/host/UiInput.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/render/Capture.h"

namespace mirvella::gallery {
namespace {

using ui::Color;

bool Near(const Color& a, const Color& b, int tolerance = 4)
{
    auto c = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return std::abs(c(a.r) - c(b.r)) <= tolerance && std::abs(c(a.g) - c(b.g)) <= tolerance
        && std::abs(c(a.b) - c(b.b)) <= tolerance;
}

// Builds the gallery, lets it run for 60 * 1/30 = 2 seconds and draws it once. The tests read
// pixels from that one picture, so a later change to the scene does not show in At() without
// another Render.
class RenderGalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildGallery(scene, std::string(MIRVELLA_SOURCE_DIR) + "/resources");
        for (int i = 0; i < 60; ++i) { // two seconds: the ring is half full
            scene.Update(1.0f / 30.0f);
            scene.EndFrame();
        }
        std::string error;
        canvas = ui::render::OffscreenCanvas::Create(540, 960, error);
        ASSERT_NE(canvas, nullptr) << error;
        canvas->Render(scene, Color{0, 0, 0, 1});
    }

    const ui::Node& NodeAt(const char* path)
    {
        const ui::Node* node = scene.Find(path);
        EXPECT_NE(node, nullptr) << path;
        // A missing path is recorded as a failure, and the root stands in so that the caller still
        // gets a valid reference.
        return node != nullptr ? *node : scene.Root();
    }

    // World coordinates grow upwards: r.y is the bottom edge of a rectangle and Top() its upper
    // one. Fractions are cut off to reach a pixel.
    Color At(float x, float y) { return canvas->PixelAt(static_cast<int>(x), static_cast<int>(y)); }

    ui::Scene scene{540, 960};
    std::unique_ptr<ui::render::OffscreenCanvas> canvas;
};

TEST_F(RenderGalleryTest, SolidImageShowsItsColour)
{
    const ui::Rect r = NodeAt("Canvas/Gallery/Images/Solid").WorldRect();
    EXPECT_TRUE(Near(At(r.x + r.width / 2, r.y + r.height / 2), colors::kSolid));
    EXPECT_TRUE(Near(At(r.x + 1, r.y + 1), colors::kSolid)); // square corners
}

TEST_F(RenderGalleryTest, RoundedImageLeavesItsCornersToThePage)
{
    const ui::Rect r = NodeAt("Canvas/Gallery/Images/Rounded").WorldRect();
    // The corner radius is 18, so a point 1 in from both edges is 17 from the arc's centre on each
    // axis, about 24 away in all, and lies outside the rounded shape.
    EXPECT_TRUE(Near(At(r.x + 1, r.Top() - 1), colors::kPage));
    EXPECT_TRUE(Near(At(r.Right() - 1, r.y + 1), colors::kPage));
    EXPECT_TRUE(Near(At(r.x + r.width / 2, r.y + r.height / 2), colors::kRounded));
}

TEST_F(RenderGalleryTest, ProgressRingIsFilledOnTheRightHalfOnly)
{
    const ui::Node& segment = NodeAt("Canvas/Gallery/Fills/Ring/Segment");
    const ui::Rect r = segment.WorldRect();
    const float cx = r.x + r.width / 2;
    const float cy = r.y + r.height / 2;
    // For a ring 70 wide this is about 29 from the centre. The factor 0.7 below approximates the
    // cosine of 45 degrees and keeps the diagonal sample in the same band.
    const float band = r.width * 53.0f / 128.0f; // the middle of the ring's band
    EXPECT_TRUE(Near(At(cx + band, cy), colors::kAccent));
    EXPECT_TRUE(Near(At(cx, cy - band), colors::kAccent)); // bottom: half a turn
    EXPECT_TRUE(Near(At(cx - band, cy), colors::kTrack));
    EXPECT_TRUE(Near(At(cx - band * 0.7f, cy + band * 0.7f), colors::kTrack)); // top left
}

TEST_F(RenderGalleryTest, ScrollViewClipsTheItemScrolledPastItsTop)
{
    const ui::Rect viewport = NodeAt("Canvas/Gallery/List/Viewport").WorldRect();
    const ui::Rect item = NodeAt("Canvas/Gallery/List/Viewport/Content/Item_1").WorldRect();
    // These two checks make sure the item really crosses the upper edge; without them the colour
    // samples below would prove nothing about clipping.
    ASSERT_GT(item.Top(), viewport.Top() + 2); // the item reaches above the viewport
    ASSERT_LT(item.y, viewport.Top() - 2);
    const float x = item.x + item.width / 2;
    EXPECT_TRUE(Near(At(x, viewport.Top() - 2), colors::kListItem));  // its visible part
    EXPECT_FALSE(Near(At(x, viewport.Top() + 1), colors::kListItem)); // clipped above
}

TEST_F(RenderGalleryTest, TitleTextIsDrawnInWhiteOnTheBar)
{
    const ui::Rect r = NodeAt("Canvas/Gallery/Title/Text").WorldRect();
    // Counts nearly white pixels in the left 300 units of the title. Blended glyph edges fall
    // outside the tolerance, so the limit is about solid strokes.
    int white = 0;
    for (float y = r.y; y < r.Top(); y += 1.0f)
        for (float x = r.x; x < r.x + 300; x += 1.0f)
            white += Near(At(x, y), Color{1, 1, 1, 1}, 10) ? 1 : 0;
    EXPECT_GT(white, 500);
    EXPECT_TRUE(Near(At(r.Right() - 5, r.y + 5), colors::kTitleBar));
}

TEST_F(RenderGalleryTest, TheBehavioursHaveRun)
{
    // The spinner turns clockwise at 15 degrees per second: 2 seconds give 30, negative because
    // rotation counts anticlockwise.
    EXPECT_NEAR(NodeAt("Canvas/Gallery/Fills/Spinner").Rotation(), -30.0f, 0.01f);
}

TEST_F(RenderGalleryTest, TappingTheButtonCountsClicks)
{
    host::HeadlessHost device(540, 960);
    const ui::Rect r = NodeAt("Canvas/Gallery/Buttons/TapMe").WorldRect();
    for (int i = 0; i < 2; ++i) {
        device.TouchDown(r.x + r.width / 2, r.y + r.height / 2);
        // Press and release are dispatched in separate frames, so the scene sees a complete tap
        // each time round.
        host::DispatchInput(device.AdvanceFrame(), scene);
        device.TouchUp();
        host::DispatchInput(device.AdvanceFrame(), scene);
    }
    EXPECT_EQ(GalleryClicks(scene), 2);
}

TEST_F(RenderGalleryTest, FitsASmallerScreenWithoutChangingItsShape)
{
    scene.SetScreenSize(270, 480);
    // The new size takes effect on the page through this call, which works out the scale again;
    // WorldRect then includes that scale.
    FitGallery(scene);
    const ui::Rect page = NodeAt("Canvas/Gallery").WorldRect();
    EXPECT_NEAR(page.width, 270.0f, 0.01f);
    EXPECT_NEAR(page.height, 480.0f, 0.01f);
}

} // namespace
} // namespace mirvella::gallery
