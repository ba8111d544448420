// The intro's view: the logo's place for both orientations, the fades on the controller's clock
// and the end of the animation in both orders of the intro's states.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/presentation/TimedActions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/render/Capture.h"
#include "tests/app/screens/ViewFixture.h"

namespace mirvella {
namespace {

using testing::ViewTest;

class IntroViewTest : public ViewTest {
protected:
    ui::Node& Logo() { return *M().interfaceIntroObj->Find("LogoCompany"); }
    ui::Node& Top() { return *M().interfaceIntroObj->Find("TopLayer"); }
    float CoverAlpha() { return Top().GetImage()->color.a; }
    // Runs frames of dt until the state changes or `seconds` have passed; returns the time run.
    float RunUntilStateChanges(float dt, float seconds)
    {
        const int from = M().state;
        float ran = 0;
        while (M().state == from && ran < seconds) {
            Frame(dt);
            ran += dt;
        }
        return ran;
    }
};

TEST_F(IntroViewTest, LogoIsOpaqueWhiteAndTakesNoAction)
{
    EnterIntro();
    const ui::Image& picture = *Logo().Find("Image")->GetImage();
    EXPECT_EQ(picture.color, (ui::Color{1, 1, 1, 1}));
    EXPECT_NE(picture.texture.find("logo.png"), std::string::npos);
    EXPECT_EQ(Logo().GetButton()->ListenerCount(), 0);
    EXPECT_TRUE(M().interfaceIntroObj->IsShownSelf());
    EXPECT_FALSE(M().interfaceListObj->IsShownSelf());
}

struct PlaceCase {
    const char* name;
    int w, h;
    ui::Rect box; // the logo's box in screen pixels
};

// Half the width in portrait, three tenths in landscape, half as high as wide, centred.
const PlaceCase kPlaceCases[] = {
    {"Portrait", 540, 960, {135, 412.5f, 270, 135}},
    {"Landscape", 960, 540, {336, 198, 288, 144}},
    {"SquareIsPortrait", 800, 800, {200, 300, 400, 200}},
};

class IntroPlaceTest : public IntroViewTest, public ::testing::WithParamInterface<PlaceCase> { };

TEST_P(IntroPlaceTest, LogoBoxIsCentredAndCoverFillsTheScreen)
{
    const PlaceCase& c = GetParam();
    Resize(c.w, c.h);
    EnterIntro();
    const ui::Rect screen{0, 0, static_cast<float>(c.w), static_cast<float>(c.h)};
    EXPECT_EQ(Logo().WorldRect(), screen);
    EXPECT_EQ(Top().WorldRect(), screen);
    const ui::Rect box = Logo().Find("Image")->WorldRect();
    EXPECT_NEAR(box.x, c.box.x, 1e-3f);
    EXPECT_NEAR(box.y, c.box.y, 1e-3f);
    EXPECT_NEAR(box.width, c.box.width, 1e-3f);
    EXPECT_NEAR(box.height, c.box.height, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(IntroView, IntroPlaceTest, ::testing::ValuesIn(kPlaceCases),
    [](const auto& info) { return std::string(info.param.name); });

// Frames of a quarter second; the first one (at 0.25) sees the fades' request, so the delays
// count from there.
TEST_F(IntroViewTest, CoverRevealsTheLogoHoldsAndCoversItAgain)
{
    EnterIntro();
    EXPECT_EQ(CoverAlpha(), 1.0f);
    Frame(0.25f);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(CoverAlpha(), 1.0f); // half a second of black
    Frame(0.25f);
    EXPECT_NEAR(CoverAlpha(), 0.5f, 1e-6f);
    EXPECT_GE(M().boostTime, M().gameTime); // the fade holds the high rate
    Frame(0.25f);
    EXPECT_EQ(CoverAlpha(), 0.0f); // revealed
    EXPECT_EQ(M().gameTime, 1.25f);
    EXPECT_EQ(M().state, 5);
    // The next frame sees the cover's second request: two seconds shown, one to cover.
    RunUntilStateChanges(0.25f, 10);
    EXPECT_EQ(M().gameTime, 4.5f);
    EXPECT_EQ(CoverAlpha(), 1.0f);
    EXPECT_EQ(M().state, 6); // the info request still runs
}

TEST_F(IntroViewTest, LogoShowsThroughOnlyOnceTheCoverHasFaded)
{
    EnterIntro();
    std::string error;
    auto canvas = ui::render::OffscreenCanvas::Create(540, 960, error);
    ASSERT_NE(canvas, nullptr) << error;
    const auto centre = [&] {
        canvas->Render(scene, M().Skin().gameBackgroundColor);
        return canvas->PixelAt(215, 480); // inside the mark's orange disc, left of its bubbles
    };
    EXPECT_EQ(centre(), (ui::Color{0, 0, 0, 1})); // black before the reveal
    for (int i = 0; i < 5; ++i)
        Frame(0.25f);
    const ui::Color shown = centre();
    EXPECT_NEAR(shown.r, 0xf5 / 255.0f, 0.02f); // the mark's orange
    EXPECT_NEAR(shown.g, 0x82 / 255.0f, 0.02f);
    EXPECT_NEAR(shown.b, 0x29 / 255.0f, 0.02f);
    EXPECT_NEAR(canvas->PixelAt(20, 20).r, M().Skin().gameBackgroundColor.r, 0.01f);
}

TEST_F(IntroViewTest, InfoFirstLeavesForSetupWhenTheCoverIsBlack)
{
    EnterIntro();
    M().state = 7; // the info request finished first
    RunUntilStateChanges(0.25f, 10);
    EXPECT_EQ(M().state, 30);
    EXPECT_EQ(M().gameTime, 4.5f);
}

TEST_F(IntroViewTest, RotationRelaysTheIntroWithoutRestartingTheFades)
{
    EnterIntro();
    Frame(0.25f);
    Frame(0.5f); // the reveal is half done
    const float alpha = CoverAlpha();
    Resize(960, 540);
    M().ScreenInit();
    M().ScreenUpdate(true);
    EXPECT_EQ(CoverAlpha(), alpha);
    EXPECT_EQ(Top().WorldRect(), (ui::Rect{0, 0, 960, 540}));
    // The animation keeps its timing: it ends when it would have without the turn.
    RunUntilStateChanges(0.25f, 10);
    EXPECT_EQ(M().gameTime, 4.5f);
    EXPECT_EQ(M().state, 6);
}

TEST_F(IntroViewTest, WithAnimationsOffTheFadesEndOnTheFirstFramesNotDuringTheEntry)
{
    M().gameAnimation = 0;
    EnterIntro();
    EXPECT_EQ(M().state, 5); // the entry's own state step is not overtaken
    Frame(0);
    Frame(0);
    EXPECT_EQ(M().state, 6);
    EXPECT_EQ(CoverAlpha(), 1.0f);
}

} // namespace
} // namespace mirvella
