// The loading and download views on the list screen: their nodes, colours and places, and the
// bar's cover as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/presentation/GameProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/render/Capture.h"
#include "tests/app/screens/ViewFixture.h"

namespace mirvella {
namespace {

using testing::ViewTest;

// Tests enter a progress state, mostly through EnterProgress, and check what it leaves in the
// shared scene: nodes found by name, world rectangles, or pixels of an offscreen rendering. The
// base unit scales the expected sizes, while positions are checked against half the screen, 270
// and 480 in portrait. World y grows upward, so a rectangle's top is its larger y. The two
// accessors look their nodes up on each call, because entering another state replaces the view
// under them.
class ProgressScreensTest : public ViewTest {
protected:
    ui::Node& Area() { return *M().interfaceListObj->Find("ButtonsArea"); }
    ui::Node& Download() { return *M().listButtonsObj->FindChild("Button_download"); }
};

TEST_F(ProgressScreensTest, LoadingViewFillsTheScreenWithItsIconInTheMiddle)
{
    EnterProgress(50);
    ui::Node* load = M().listButtonsObj->FindChild("Button_load");
    ASSERT_NE(load, nullptr);
    // The view's button spans the whole screen, so with a listener a tap anywhere would trigger
    // it.
    EXPECT_EQ(load->GetButton()->ListenerCount(), 0);
    EXPECT_EQ(Area().WorldRect(), (ui::Rect{0, 0, 540, 960}));
    EXPECT_EQ(load->WorldRect(), (ui::Rect{0, 0, 540, 960}));
    const ui::Node& icon = *load->Find("Image");
    EXPECT_EQ(icon.GetImage()->color, M().Skin().loadIconColor);
    const float side = 2 * M().baseUnit;
    const ui::Rect r = icon.WorldRect();
    EXPECT_NEAR(r.width, side, 1e-3f);
    EXPECT_NEAR(r.x + r.width / 2, 270, 1e-3f);
    EXPECT_NEAR(r.y + r.height / 2, 480, 1e-3f);
    EXPECT_NEAR(Area().Find("Scrollbar")->Size().x, 0.2f * M().baseUnit, 1e-4f);
}

TEST_F(ProgressScreensTest, LoadingIconIsDrawnInTheMiddle)
{
    EnterProgress(50);
    std::string error;
    auto canvas = ui::render::OffscreenCanvas::Create(540, 960, error);
    ASSERT_NE(canvas, nullptr) << error;
    const ui::Color background = M().Skin().gameBackgroundColor;
    canvas->Render(scene, background);
    // Some pixel of the icon's box has the icon's colour, and the corners of the screen do not.
    const ui::Color ink = M().Skin().loadIconColor;
    // The icon is two base units wide, so one unit each way from the centre covers its box.
    const float half = M().baseUnit;
    bool found = false;
    // One matching pixel is enough, which keeps the check independent of the icon's shape; finding
    // it ends both loops.
    for (int dy = -static_cast<int>(half); dy <= half && !found; ++dy)
        for (int dx = -static_cast<int>(half); dx <= half && !found; ++dx) {
            const ui::Color p = canvas->PixelAt(270 + dx, 480 + dy);
            found = std::abs(p.r - ink.r) < 0.05f && std::abs(p.g - ink.g) < 0.05f;
        }
    EXPECT_TRUE(found);
    // Without this, a frame filled with the icon's colour would pass the search above.
    EXPECT_NEAR(canvas->PixelAt(5, 5).r, background.r, 0.01f);
}

TEST_F(ProgressScreensTest, LoadingViewOfThePlayScreenGoesUnderItsButtons)
{
    M().state = 130;
    // LoadCreate is called directly with 1, where EnterProgress passes 0; no layout follows, since
    // only the parent is checked.
    M().LoadCreate(1);
    EXPECT_NE(M().gameButtonsObj->FindChild("Button_load"), nullptr);
    EXPECT_EQ(M().listButtonsObj->FindChild("Button_load"), nullptr);
}

TEST_F(ProgressScreensTest, DownloadAndSyncTitlesAndBarColours)
{
    EnterProgress(40);
    EXPECT_EQ(Download().Find("Title")->GetText()->text, M().InterfaceText(126));
    EXPECT_EQ(Download().Find("Progress/Bar")->GetImage()->color, M().Skin().downloadBarColor);
    const ui::Node& cover = *Download().Find("Progress/Background");
    EXPECT_EQ(cover.GetImage()->color, M().Skin().downloadBarBackground);
    // An unscaled cover hides the whole bar, which is how zero progress looks.
    EXPECT_EQ(cover.LocalScale().x, 1.0f);
    // SetVal is called through this pointer, so it must belong to the cover now in the tree.
    EXPECT_EQ(M().downloadprogressscript, cover.GetBehaviour<presentation::GameProgress>());

    EnterProgress(60); // the clear removed the download view of the state before
    EXPECT_EQ(M().listButtonsObj->ChildCount(), 1);
    EXPECT_EQ(Download().Find("Title")->GetText()->text, M().InterfaceText(159));
}

TEST_F(ProgressScreensTest, DownloadViewHangsFromTheMiddleWithTheBarUnderTheTitle)
{
    EnterProgress(40);
    const float u = M().baseUnit;
    const ui::Rect title = Download().Find("Title")->WorldRect();
    const ui::Rect bar = Download().Find("Progress/Bar")->WorldRect();
    const ui::Rect cover = Download().Find("Progress/Background")->WorldRect();
    EXPECT_NEAR(title.x + title.width / 2, 270, 1e-3f);
    EXPECT_NEAR(title.Top(), 480, 1e-3f); // the view's top edge is the screen's middle
    EXPECT_NEAR(bar.width, 10 * u, 1e-3f);
    EXPECT_NEAR(bar.height, 0.3f * u, 1e-3f);
    EXPECT_NEAR(bar.x + bar.width / 2, 270, 1e-3f);
    EXPECT_NEAR(title.Bottom() - bar.Top(), 0.6f * u, 1e-3f); // the style's vertical padding
    EXPECT_NEAR(cover.x, bar.x, 1e-3f);
    EXPECT_NEAR(cover.Right(), bar.Right(), 1e-3f);
    EXPECT_NEAR(cover.y, bar.y, 1e-3f);
}

TEST_F(ProgressScreensTest, RotationDuringADownloadOrALoadRelaysTheView)
{
    for (int entry : {40, 50, 60}) {
        SCOPED_TRACE(entry);
        // The round before ended in landscape, so portrait is restored to make the later Resize a
        // real rotation.
        Resize(540, 960);
        EnterProgress(entry);
        M().state = entry + 5; // running
        Resize(960, 540);
        // The view is not entered again: these two calls have to fit the existing nodes to the new
        // size.
        M().ScreenInit();
        M().ScreenUpdate(true);
        EXPECT_EQ(Area().WorldRect(), (ui::Rect{0, 0, 960, 540}));
        ui::Node& view = *M().listButtonsObj->Children().back();
        const ui::Rect r = view.WorldRect();
        EXPECT_NEAR(r.x + r.width / 2, 480, 1e-3f);
        // The loading view is centred on the middle, 540 / 2 = 270, while the download and sync
        // views have their top edge there.
        EXPECT_NEAR(entry == 50 ? r.y + r.height / 2 : r.Top(), 270, 1e-3f);
    }
}

TEST_F(ProgressScreensTest, BarCoverShrinksTowardsTheRightAsDrawn)
{
    EnterProgress(40);
    // At half progress the cover keeps the right half of the bar, so the samples at 0.25 and 0.75
    // of the width each lie a quarter of the bar away from its edge.
    M().downloadprogressscript->SetVal(0.5f);
    std::string error;
    auto canvas = ui::render::OffscreenCanvas::Create(540, 960, error);
    ASSERT_NE(canvas, nullptr) << error;
    canvas->Render(scene, M().Skin().gameBackgroundColor);
    const ui::Rect bar = Download().Find("Progress/Bar")->WorldRect();
    const int y = static_cast<int>(bar.y + bar.height / 2);
    const ui::Color left = canvas->PixelAt(static_cast<int>(bar.x + bar.width * 0.25f), y);
    const ui::Color right = canvas->PixelAt(static_cast<int>(bar.x + bar.width * 0.75f), y);
    const ui::Color done = M().Skin().downloadBarColor;
    const ui::Color todo = M().Skin().downloadBarBackground;
    EXPECT_NEAR(left.r, done.r, 0.01f);
    EXPECT_NEAR(left.g, done.g, 0.01f);
    EXPECT_NEAR(right.r, todo.r, 0.01f);
    EXPECT_NEAR(right.g, todo.g, 0.01f);
}

} // namespace
} // namespace mirvella
