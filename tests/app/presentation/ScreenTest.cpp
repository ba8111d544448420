// The screen frame on a real scene: unit and areas from the window, the roots shown for the
// state, the clearing of generated nodes, the blocking layer and the relayout's swipe reset.
#include <gtest/gtest.h>

#include <string>

#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "tests/support/SceneDevice.h"

namespace mirvella {
namespace {

// Runs the controller's screen code on a scene opened afresh for each test and reads the results
// back from its fields and nodes. The tests steer it through three shared numbers, state,
// stateMenu and stateMessage, which the calls then act on. ScreenInit measures the window and
// fills the areas, InterfaceSwitch shows the roots, and ScreenClear empties the roots that are
// shown. A changed number takes effect on the nodes at the next such call, so the order of
// assignments and calls matters.
class ScreenTest : public ::testing::Test, public testing::SceneDevice {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no test runs on a scene that did
        // not open.
        ASSERT_TRUE(Open(false, error)) << error;
    }
    Main& M() { return *main; }
};

TEST_F(ScreenTest, RootsAndFixedNodesAreFoundByName)
{
    EXPECT_EQ(M().interfaceIntroObj, scene.Find("Canvas/Intro"));
    EXPECT_EQ(M().interfaceListObj, scene.Find("Canvas/List"));
    EXPECT_EQ(M().interfaceGameObj, scene.Find("Canvas/Game"));
    EXPECT_EQ(M().interfaceResultObj, scene.Find("Canvas/Result"));
    EXPECT_EQ(M().interfaceMenuObj, scene.Find("Canvas/Menu"));
    EXPECT_EQ(M().interfaceMessageObj, scene.Find("Canvas/Message"));
    // Without this check the comparison below would also pass if both sides were null.
    ASSERT_NE(M().listButtonsObj, nullptr);
    EXPECT_EQ(M().listButtonsObj, scene.Find("Canvas/List/ButtonsArea/Viewport/Content"));
    ASSERT_NE(M().gameButtonsObj, nullptr);
    ASSERT_NE(M().screenBackgroundRtr, nullptr);
    ASSERT_NE(M().screenBlockRtr, nullptr);
    EXPECT_FALSE(M().screenBlockRtr->IsShownSelf()); // hidden at start
    EXPECT_EQ(presentation::FindController(*M().interfaceIntroObj), &M());
}

TEST_F(ScreenTest, EveryIconOfTheTemplatesIsInTheIconFont)
{
    for (char32_t icon : {presentation::kIconLoading, presentation::kIconMenu,
             presentation::kIconBack, presentation::kIconArrowLeft, presentation::kIconArrowRight})
        EXPECT_TRUE(ui::SharedFonts().HasIcon(icon)) << std::hex << static_cast<unsigned>(icon);
}

TEST_F(ScreenTest, FindingTheRootsAgainKeepsTheSceneAndItsNodes)
{
    // Taken before the second search, so that a root built anew would show up as a different
    // pointer.
    ui::Node* intro = M().interfaceIntroObj;
    ASSERT_TRUE(M().ScreenRootsFind());
    EXPECT_EQ(M().interfaceIntroObj, intro);
    // Main, Background, the six roots and BlockingLayer, built once.
    EXPECT_EQ(scene.Root().ChildCount(), 9);
}

TEST_F(ScreenTest, WithoutASceneNothingIsFound)
{
    M().platform.scene = nullptr;
    // Opening the scene had already set this pointer. Cleared first, it can be non-null afterwards
    // only if the search wrote it.
    M().interfaceIntroObj = nullptr;
    EXPECT_FALSE(M().ScreenRootsFind());
    EXPECT_EQ(M().interfaceIntroObj, nullptr);
}

TEST_F(ScreenTest, InitMeasuresTheWindowAndFillsTheAreasOfTheState)
{
    M().state = 95;
    M().ScreenInit();
    EXPECT_EQ(M().screenSize, (ui::Vec2{540, 960}));
    // 32.4 is 540 × 0.06, from the narrow side of the window.
    EXPECT_NEAR(M().baseUnit, 32.4f, 1e-4f);
    ASSERT_EQ(M().screenAreas.size(), 5u);
    EXPECT_TRUE(M().screenAreasMenu.empty());
    EXPECT_TRUE(M().screenAreasMessage.empty());
    // The background and blocking layer cover the screen in the skin's colour.
    EXPECT_EQ(M().screenBackgroundRtr->Size(), (ui::Vec2{540, 960}));
    EXPECT_EQ(M().screenBackgroundRtr->GetImage()->color, M().Skin().gameBackgroundColor);
    EXPECT_EQ(M().screenBlockRtr->Size(), (ui::Vec2{540, 960}));

    // The menu and message areas follow their own states and were empty while those were 0. The
    // main areas are replaced, not added to: 5 for state 95, 2 for state 5, and none for 150.
    M().stateMenu = 100;
    M().stateMessage = 1;
    M().state = 5;
    Resize(960, 540);
    M().ScreenInit();
    EXPECT_EQ(M().screenAreas.size(), 2u);
    EXPECT_EQ(M().screenAreasMenu.size(), 7u);
    EXPECT_EQ(M().screenAreasMessage.size(), 3u);

    M().state = 150;
    M().ScreenInit();
    EXPECT_TRUE(M().screenAreas.empty());
}

TEST_F(ScreenTest, AChangedUnitDropsTheAdaptiveUnitAndAnUnchangedOneKeepsIt)
{
    M().state = 135;
    M().ScreenInit();
    // 20 is just a marker: it survives while the unit stays the same and becomes 0 once the unit
    // changes, here from 32.4 to 35.64 at scale 4.
    M().baseUnitAdaptive = 20.0f;
    M().ScreenInit(); // same window, same scale
    EXPECT_EQ(M().baseUnitAdaptive, 20.0f);
    M().gameScale = 4;
    M().ScreenInit();
    EXPECT_EQ(M().baseUnitAdaptive, 0.0f);
    EXPECT_NEAR(M().baseUnit, 32.4f * 1.1f, 1e-4f);
    // A turn of the same phone keeps the unit, and with it the adaptive one.
    M().baseUnitAdaptive = 20.0f;
    Resize(960, 540);
    M().ScreenInit();
    EXPECT_EQ(M().baseUnitAdaptive, 20.0f);
}

TEST_F(ScreenTest, DarkSkinWithoutTextureShowsThePlainColour)
{
    M().gameSkin = 1;
    M().state = 5;
    M().ScreenInit();
    const ui::Image* image = M().screenBackgroundRtr->GetImage();
    EXPECT_EQ(image->color, (ui::Color{0, 0, 0, 1}));
    EXPECT_TRUE(image->texture.empty());
    EXPECT_EQ(M().screenBackgroundRtr->Size(), (ui::Vec2{540, 960}));
}

struct SwitchCase {
    const char* name;
    int state, stateMenu, stateMessage;
    bool intro, list, game, result, menu, message;
};

// The rows sit on the edges of the ranges: intro up to 9, list 10 to 129, play 130 to 139, result
// 140 to 149, and no screen below 0 or from 150 on. Menu and message depend only on their own
// state being non-zero, so the message still shows at 150.
const SwitchCase kSwitchCases[] = {
    {"NegativeHidesEveryScreen", -1, 0, 0, false, false, false, false, false, false},
    {"IntroLastState", 9, 0, 0, true, false, false, false, false, false},
    {"ListFirstState", 10, 0, 0, false, true, false, false, false, false},
    {"FirstRunMenuOverTheList", 35, 120, 0, false, true, false, false, true, false},
    {"ListLastState", 129, 0, 0, false, true, false, false, false, false},
    {"PlayWithMessage", 130, 0, 1, false, false, true, false, false, true},
    {"PlayLastState", 139, 0, 0, false, false, true, false, false, false},
    {"ResultWithMenu", 140, 100, 0, false, false, false, true, true, false},
    {"ResultLastState", 149, 0, 0, false, false, false, true, false, false},
    {"OneFiftyHidesEveryScreen", 150, 0, 1, false, false, false, false, false, true},
};

// ScreenTest already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class InterfaceSwitchTest : public ScreenTest, public ::testing::WithParamInterface<SwitchCase> { };

TEST_P(InterfaceSwitchTest, ShowsExactlyTheRootsOfTheState)
{
    const SwitchCase& c = GetParam();
    // Start from the opposite of what is wanted, so every root must be set.
    M().state = c.intro ? 95 : 5;
    M().stateMenu = c.menu ? 0 : 100;
    M().stateMessage = c.message ? 0 : 1;
    // This first call puts the opposite on the nodes. For PlayWithMessage it shows the intro and
    // the menu and hides the message, so the second call has to turn all three around and show the
    // play root.
    M().InterfaceSwitch();
    M().state = c.state;
    M().stateMenu = c.stateMenu;
    M().stateMessage = c.stateMessage;
    M().InterfaceSwitch();
    EXPECT_EQ(M().interfaceIntroObj->IsShownSelf(), c.intro);
    EXPECT_EQ(M().interfaceListObj->IsShownSelf(), c.list);
    EXPECT_EQ(M().interfaceGameObj->IsShownSelf(), c.game);
    EXPECT_EQ(M().interfaceResultObj->IsShownSelf(), c.result);
    EXPECT_EQ(M().interfaceMenuObj->IsShownSelf(), c.menu);
    EXPECT_EQ(M().interfaceMessageObj->IsShownSelf(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Screen, InterfaceSwitchTest, ::testing::ValuesIn(kSwitchCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, ClearRemovesTheListItemsAndLiftsTheHead)
{
    M().state = 90;
    M().ScreenInit();
    // The list root must be shown first, because ScreenClear passes over a hidden one.
    M().InterfaceSwitch();
    ui::Node& first = M().listButtonsObj->AddChild("Button_section_0");
    M().listButtonsObj->AddChild("Button_section_1");
    M().ScreenClear();
    // Removal has two steps. ScreenClear renames and hides the items and they no longer count as
    // children, but they live on until EndFrame, so the reference to the first is valid only up to
    // there.
    EXPECT_EQ(M().listButtonsObj->ChildCount(), 0);
    EXPECT_EQ(first.Name(), "Object_for_remove");
    EXPECT_FALSE(first.IsShownSelf());
    EXPECT_EQ(M().interfaceListObj->Find("Head")->LocalPosition().y, 960.0f);
    scene.EndFrame(); // the scene frees them
    EXPECT_TRUE(M().listButtonsObj->Children().empty());
}

TEST_F(ScreenTest, ClearLeavesAHiddenRootAndOtherScreensAlone)
{
    M().state = 130;
    M().InterfaceSwitch();
    M().listButtonsObj->AddChild("Button_part_0");
    M().gameButtonsObj->AddChild("Button_question");
    // InterfaceSwitch is deliberately not called again: the play root stays shown and the list
    // root hidden while the state alone changes. The list item is kept because its root is hidden,
    // and the question because 140 is not a play state; at 135 it goes.
    M().state = 95; // the list root is still hidden
    M().ScreenClear();
    EXPECT_EQ(M().listButtonsObj->ChildCount(), 1);
    M().state = 140; // the result screen keeps its nodes
    M().ScreenClear();
    EXPECT_EQ(M().gameButtonsObj->ChildCount(), 1);
    M().state = 135;
    M().ScreenClear();
    EXPECT_EQ(M().gameButtonsObj->ChildCount(), 0);
}

TEST_F(ScreenTest, BlockingLayerSwallowsTouchesOnlyWhileShown)
{
    M().state = 95;
    M().ScreenInit();
    M().InterfaceSwitch();
    bool clicked = false;
    ui::Node& button = M().interfaceListObj->AddChild("Button_section_0");
    // The button covers the whole window, so the touch at its centre can miss it only because of
    // the layer above.
    button.SetSize({540, 960});
    button.AddButton().AddListener([&clicked] { clicked = true; });
    M().ScreenBlock(true);
    scene.Events().PointerDown({270, 480});
    EXPECT_FALSE(scene.Events().PointerUp({270, 480}));
    M().ScreenBlock(false);
    ASSERT_EQ(scene.Events().PointerDown({270, 480}), &button);
    EXPECT_TRUE(scene.Events().PointerUp({270, 480}));
    EXPECT_TRUE(clicked);
}

TEST_F(ScreenTest, RelayoutCancelsASwipe)
{
    for (int swipe : {1, 20, 21, 29, 30}) {
        M().state = 135;
        // Set again on each pass, since the relayout before has just put it back to 0.
        M().swipeState = swipe;
        M().ScreenUpdate(true);
        EXPECT_EQ(M().swipeState, 0) << swipe;
    }
}

} // namespace
} // namespace mirvella
