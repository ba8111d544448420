// Messages on their own root: the box with one or two buttons as laid out and as tapped, closing
// and replacing, the mask, a rotation, and the sound rule over a menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device/Mixer.h"
#include "platform/device/Resources.h"
#include "platform/device/SoundPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/render/Capture.h"
#include "tests/app/screens/ViewFixture.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/MessageProbe.h"

namespace mirvella {
namespace {

// Opens messages through Message or MessageExt over a progress view, then checks the node tree
// they build: positions in base units, texts, colours, drawn pixels and what a tap runs. Item_0 is
// the text and the buttons follow from Item_1. The helpers look the nodes up again on each call,
// so they follow a message that has replaced another. Taps go through the scene's event system, so
// a button's action runs as it would for a touch. The derived sound fixture adds a mixer and a
// playing sound, to follow pausing through opening and closing.
class MessagesTest : public testing::ViewTest {
protected:
    // The base fixture goes first, since the later steps work on the view it prepares. The list
    // view entered here is what a closing message must leave shown.
    void SetUp() override
    {
        ViewTest::SetUp();
        EnterProgress(40); // something under the message
        M().state = 45;
    }
    // Both lookups are dereferenced unchecked, so a message must have built its items before Box,
    // Item or At is used.
    ui::Node& Box() { return *M().interfaceMessageObj->Find("Area/Items"); }
    ui::Node& Item(int i) { return *Box().FindChild("Item_" + std::to_string(i)); }
    ui::Rect At(int i) { return Item(i).WorldRect(); }
    float U() { return M().baseUnit; }
    // A touch down and up on the middle of a node, through the scene's event system.
    void Tap(const ui::Node& node)
    {
        // The rectangle is in scene coordinates, and down and up share one point, so the touch is
        // a tap and not a drag. Whatever lies on top at that point receives it.
        const ui::Rect r = node.WorldRect();
        const ui::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
        scene.Events().PointerDown(p);
        scene.Events().PointerUp(p);
    }
    // Items of a replaced message are not counted here even before the frame that frees them,
    // whereas Children().size() is checked after that frame.
    int LiveItems() { return Box().ChildCount(); }
};

TEST_F(MessagesTest, OneButtonTakesTheFullWidthUnderTheText)
{
    M().Message("Saved.", "OK", [] {});
    ASSERT_EQ(M().stateMessage, 1);
    EXPECT_TRUE(M().interfaceMessageObj->IsShownInHierarchy());
    ASSERT_EQ(LiveItems(), 2);
    // Lengths are compared in base units, so the test holds for whatever unit the screen size
    // gives. Y grows upwards: an item's Top is its larger y, and the text sits one unit below the
    // box's Top.
    const float u = U();
    const ui::Rect box = Box().WorldRect();
    const ui::Rect text = At(0);
    const ui::Rect button = At(1);
    EXPECT_EQ(Item(0).GetText()->text, "Saved.");
    EXPECT_EQ(Item(1).Find("Text")->GetText()->text, "OK");
    EXPECT_NEAR(box.x, 0, 1e-3f); // a portrait box is the screen's width
    EXPECT_NEAR(box.width, 540, 1e-3f);
    EXPECT_NEAR(box.y + box.height / 2, 480, 1e-3f); // centred
    EXPECT_NEAR(text.Top(), box.Top() - u, 1e-3f);
    EXPECT_NEAR(text.width, 540 - 2 * u, 1e-3f);
    EXPECT_NEAR(button.x, box.x + u, 1e-3f);
    EXPECT_NEAR(button.width, 540 - 2 * u, 1e-3f);
    EXPECT_NEAR(Item(1).Find("Text")->WorldRect().width, button.width - u, 1e-3f); // off the edges
    EXPECT_NEAR(text.Bottom() - button.Top(), 1.0f * u, 1e-3f); // the margin's row gap
    EXPECT_NEAR(button.Bottom() - box.Bottom(), u, 1e-3f);      // the same inset below
    EXPECT_NEAR(M().screenAreasMessage[1].w, box.height, 1e-3f);
    EXPECT_EQ(Box().GetImage()->color, M().Skin().messageColorBg);
    EXPECT_EQ(Item(1).GetImage()->color, M().ButtonStyleAt(M().Skin().messageButtonStyle).bgColor);
}

// With a unit of 20 the row is 540 - 40 = 500 wide and gx is 10, so each button is 250 - 10 = 240
// wide and the gap is 20: 240 + 20 + 240 fills the row again.
TEST_F(MessagesTest, TwoButtonsShareOneRowHalfTheWidthEachAndAGapApart)
{
    M().Message(
        "Leave the lesson?", "Yes", [] {}, "No", [] {});
    ASSERT_EQ(LiveItems(), 3);
    const float u = U();
    const float gx = 0.5f * u;
    const float a = 540 - 2 * u;
    const ui::Rect left = At(1);
    const ui::Rect right = At(2);
    EXPECT_NEAR(left.width, a / 2 - gx, 1e-3f);
    EXPECT_NEAR(right.width, a / 2 - gx, 1e-3f);
    EXPECT_NEAR(right.x - left.Right(), 2 * gx, 1e-3f);
    EXPECT_NEAR(left.x, u, 1e-3f);
    EXPECT_NEAR(right.Right(), 540 - u, 1e-3f);
    EXPECT_NEAR(left.Top(), right.Top(), 1e-3f);
    EXPECT_NEAR(right.Bottom() - Box().WorldRect().Bottom(), u, 1e-3f);
    // Columns 1 and 3 are the two halves of one shared row. Column 2, used in the prepared records
    // below, is a right half that starts a row of its own.
    EXPECT_EQ(M().messageItems[1].col, 1);
    EXPECT_EQ(M().messageItems[2].col, 3);
}

TEST_F(MessagesTest, ButtonsOfOneRowAreEquallyHighWhenOneLabelWraps)
{
    const std::string longLabel = "a label long enough to wrap in half the width of the box";
    M().Message(
        "Choose", longLabel, [] {}, "No", [] {});
    const ui::Rect left = At(1);
    const ui::Rect right = At(2);
    // The short label stays on one line and so serves as the ruler: 1.5 times its height lies
    // between one line and two.
    const float line = Item(2).Find("Text")->Size().y;
    EXPECT_GT(Item(1).Find("Text")->Size().y, 1.5f * line); // it did wrap
    EXPECT_NEAR(left.height, right.height, 1e-3f);
    EXPECT_NEAR(left.Top(), right.Top(), 1e-3f);
}

// The word has no space to wrap at, so the label's font size has to give way until the whole word
// fits on one line.
TEST_F(MessagesTest, AWordTooWideForItsButtonShrinksRatherThanBreaks)
{
    const std::string word = "Einstellungsmöglichkeiten";
    M().Message(
        "Choose", word, [] {}, "OK", [] {});
    const ui::Node& label = *Item(1).Find("Text");
    const ui::Text& t = *label.GetText();
    // The style's size is in base units. The product is cut to a whole number, as the label's own
    // size is an int, so the two can be compared exactly.
    const int styleSize = static_cast<int>(
        M().ButtonStyleAt(M().Skin().messageButtonStyle).fontSize * M().baseUnit);
    EXPECT_LT(t.fontSize, styleSize);
    EXPECT_LE(ui::SharedFonts().Measure(word, t.Style(), t.fontSize, 0).x, label.Size().x);
    EXPECT_EQ(t.Layout().lines.size(), 1u);
    EXPECT_EQ(Item(2).Find("Text")->GetText()->fontSize, styleSize); // a short label keeps it
}

TEST_F(MessagesTest, TappingAButtonRunsItsActionAndMessageOffCloses)
{
    int yes = 0;
    int no = 0;
    // The first action leaves the message open on purpose, so the second button can still be
    // tapped. The second closes the message from inside its own tap.
    M().Message(
        "Leave?", "Yes", [&] { ++yes; }, "No",
        [&] {
            ++no;
            M().MessageOff();
        });
    Tap(Item(1));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(M().stateMessage, 1); // an action that does not close leaves the message open
    Tap(Item(2));
    EXPECT_EQ(no, 1);
    EXPECT_EQ(M().stateMessage, 0);
    EXPECT_FALSE(M().interfaceMessageObj->IsShownSelf());
    EXPECT_TRUE(M().interfaceListObj->IsShownSelf()); // the screen under it stays
}

// MessageExt lays out records already placed in messageItems. Its texts and actions run parallel
// to them by index, so the second action belongs to Item_1, and the text's own slot is left empty.
TEST_F(MessagesTest, PreparedRecordsPlaceRightHalvesAndRightAlignedItems)
{
    const screenSkin& skin = M().Skin();
    menuItem text;
    text.type = 1;
    text.style = skin.messageTextStyle;
    text.width = 1;
    text.padding = skin.messageMargin;
    // Each record is copied from the one before, so the margin padding carries over, and so does
    // the full width until atRight sets it to 0 for a natural width. A column set earlier must be
    // reset the same way.
    menuItem rightHalf = text; // a button alone in the right half of its own row
    rightHalf.type = 0;
    rightHalf.col = 2;
    rightHalf.style = skin.messageButtonStyle;
    menuItem atRight = rightHalf; // a button of natural width against the right edge
    atRight.col = 0;
    atRight.width = 0;
    atRight.align = 2;
    M().messageItems = {text, rightHalf, atRight};
    int taps = 0;
    M().MessageExt({"Prepared", "Half", "Edge"}, {{}, [&] { ++taps; }, {}});
    const float u = U();
    const float a = 540 - 2 * u;
    const float gx = 0.5f * u;
    const float gy = 1.0f * u;
    // With a unit of 20 this is 20 + 250 + 10 = 280. The width of 240 then ends at 520, one unit
    // from the screen's edge.
    EXPECT_NEAR(At(1).x, u + a / 2 + gx, 1e-3f);
    EXPECT_NEAR(At(1).width, a / 2 - gx, 1e-3f);
    EXPECT_NEAR(At(1).Top(), At(0).Bottom() - gy, 1e-3f); // a row of its own
    EXPECT_NEAR(At(2).Right(), 540 - u, 1e-3f);
    const ui::Text& edge = *Item(2).Find("Text")->GetText();
    EXPECT_NEAR(At(2).width, edge.PreferredWidth() + u, 1e-3f); // its label and half a unit aside
    EXPECT_NEAR(At(2).Top(), At(1).Bottom() - gy, 1e-3f);
    Tap(Item(1));
    EXPECT_EQ(taps, 1);
}

// An empty first label drops the second button too, although that one has a label and an action.
// The box shrinks to the text plus one unit above and below.
TEST_F(MessagesTest, AnEmptyFirstButtonLeavesTheTextAlone)
{
    M().Message(
        "Text only", "", [] {}, "Second", [] {});
    EXPECT_EQ(M().messageItems.size(), 1u);
    EXPECT_EQ(LiveItems(), 1);
    EXPECT_TRUE(testing::MessageButtons(M()).empty());
    EXPECT_NEAR(Box().WorldRect().height, At(0).height + 2 * U(), 1e-3f);
}

// An empty text takes the closing path instead of opening an empty box, and a further MessageOff
// on a closed message changes nothing.
TEST_F(MessagesTest, AnEmptyTextClosesAndClosingTwiceOnlyHides)
{
    M().Message("Open", "OK", [] {});
    M().Message("");
    EXPECT_EQ(M().stateMessage, 0);
    EXPECT_FALSE(M().interfaceMessageObj->IsShownSelf());
    M().MessageOff();
    EXPECT_EQ(M().stateMessage, 0);
    EXPECT_FALSE(M().interfaceMessageObj->IsShownSelf());
}

TEST_F(MessagesTest, ANewMessageReplacesTheOpenOne)
{
    int first = 0;
    int second = 0;
    M().Message(
        "First", "A", [&] { ++first; }, "B", [&] { ++first; });
    M().Message("Second", "C", [&] { ++second; });
    // Checked before any frame has run: the new items must already be the ones found by name while
    // the old ones still wait to be freed.
    ASSERT_EQ(LiveItems(), 2);
    EXPECT_EQ(Item(0).GetText()->text, "Second");
    Frame(0.0f); // the old items are freed at the frame's end
    Tap(Item(1));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(Box().Children().size(), 2u);
}

TEST_F(MessagesTest, TheMaskTakesTouchesThatMissTheBox)
{
    M().Message("Masked", "OK", [] {});
    const ui::Node& bg = *M().interfaceMessageObj->FindChild("Bg");
    EXPECT_EQ(bg.GetImage()->color, M().Skin().messageColorMask);
    EXPECT_EQ(bg.WorldRect(), (ui::Rect{0, 0, 540, 960}));
    // The portrait box spans the full width but is centred in height, so a point near the bottom
    // corner misses it. The hit must be the mask node itself, which keeps the touch from the
    // screen below.
    EXPECT_EQ(scene.Events().HitTest({5, 5}), &bg);
}

TEST_F(MessagesTest, TheScreenIsDimmedAroundTheBoxAsDrawn)
{
    for (int skin : {0, 1}) {
        // The skin is set before the message opens, and the expected colours are read from that
        // same skin. On the second pass the new message replaces the first.
        Use(skin, 0);
        M().Message("Drawn", "OK", [] {});
        std::string error;
        auto canvas = ui::render::OffscreenCanvas::Create(540, 960, error);
        ASSERT_NE(canvas, nullptr) << error;
        const screenSkin& s = M().Skin();
        canvas->Render(scene, s.gameBackgroundColor);
        const ui::Color mask = s.messageColorMask;
        const ui::Color under = s.gameBackgroundColor;
        const ui::Color corner = canvas->PixelAt(5, 5);
        // Plain alpha blending of the mask over the background: an alpha of 0.5 would give the
        // mean of the two colours. The tolerance leaves room for rounding to pixel values.
        EXPECT_NEAR(corner.r, under.r * (1 - mask.a) + mask.r * mask.a, 0.02f) << "skin " << skin;
        EXPECT_NEAR(corner.g, under.g * (1 - mask.a) + mask.g * mask.a, 0.02f) << "skin " << skin;
        const ui::Rect box = Box().WorldRect();
        const ui::Color inside
            = canvas->PixelAt(static_cast<int>(box.x + 3), static_cast<int>(box.Top() - 3));
        EXPECT_NEAR(inside.r, s.messageColorBg.r, 0.02f) << "skin " << skin;
        EXPECT_NEAR(inside.g, s.messageColorBg.g, 0.02f) << "skin " << skin;
    }
}

TEST_F(MessagesTest, ARotationLaysTheOpenMessageOutForTheNewSize)
{
    M().Message(
        "Turn", "OK", [] {}, "Cancel", [] {});
    Resize(960, 540);
    M().ScreenInit();
    M().ScreenUpdate(true);
    const float u = U();
    // k is the side margin in units. With a unit of 20, half the difference of the sides is (48 -
    // 27) / 2 = 10.5, and (10.5 - 3) * 0.8 + 3 = 9, so the box is 960 - 360 = 600 wide. The unit
    // is read after the rotation, as it may change with the size.
    const float k = ((960 / u - 540 / u) * 0.5f - 3) * 0.8f + 3;
    const ui::Rect box = Box().WorldRect();
    EXPECT_NEAR(box.width, 960 - 2 * k * u, 1e-2f);
    EXPECT_NEAR(box.x + box.width / 2, 480, 1e-2f);
    EXPECT_NEAR(box.y + box.height / 2, 270, 1e-2f);
    EXPECT_NEAR(At(2).Right(), box.Right() - u, 1e-2f);
    EXPECT_EQ(M().interfaceMessageObj->FindChild("Bg")->WorldRect(), (ui::Rect{0, 0, 960, 540}));
}

TEST_F(MessagesTest, ATextTooLongForTheScreenShrinksSoItsButtonsStayOnIt)
{
    Resize(960, 540);
    std::string advert;
    for (int i = 0; i < 40; ++i)
        advert += "A long advert that goes on and on. ";
    int closed = 0;
    M().Message(advert, "OK", [&] {
        ++closed;
        M().MessageOff();
    });
    const ui::Rect box = Box().WorldRect();
    // The box must keep one unit clear at the bottom and the top, with half a pixel of slack.
    EXPECT_GE(box.y, U() - 0.5f);
    EXPECT_LE(box.Top(), 540 - U() + 0.5f);
    const int styleSize
        = static_cast<int>(M().ButtonStyleAt(M().Skin().messageTextStyle).fontSize * M().baseUnit);
    EXPECT_LT(Item(0).GetText()->fontSize, styleSize);
    for (const std::string& p : testing::CheckTextsFit(*M().interfaceMessageObj, scene))
        ADD_FAILURE() << p;
    // Being on the screen is not enough: the button must still take a touch and close the message.
    Tap(Item(1));
    EXPECT_EQ(closed, 1);

    M().Message("Short again", "OK", [] {}); // a short text keeps its style's size
    EXPECT_EQ(Item(0).GetText()->fontSize, styleSize);
}

// The sound rule: a message pauses what plays unless a menu paused it already, and closing it
// resumes only while no menu is open.
class MessageSoundTest : public MessagesTest {
protected:
    // The player must be in place before AudioLoad, and the sounds loaded before one is played.
    // The final check makes sure something is playing, or the pause tests would prove nothing.
    void SetUp() override
    {
        MessagesTest::SetUp();
        player = std::make_unique<device::SoundPlayer>(5, *resources, mixer);
        M().platform.sounds = player.get();
        M().AudioLoad();
        M().AudioPlaySound(2);
        ASSERT_TRUE(mixer.IsPlaying(device::AudioGroup::Effects));
    }
    // The platform holds a bare pointer to the player, so it is cleared before the player is
    // destroyed.
    void TearDown() override
    {
        M().platform.sounds = nullptr;
        player.reset();
    }
    bool Paused() const { return mixer.IsPaused(device::AudioGroup::Effects); }
    // Declared before the player, which is built on it, so that it is destroyed after it.
    device::Mixer mixer;
    std::unique_ptr<device::SoundPlayer> player;
};

TEST_F(MessageSoundTest, AMessageAloneResumesWhenItCloses)
{
    M().Message("Pause", "OK", [this] { M().MessageOff(); });
    EXPECT_TRUE(Paused());
    Tap(Item(1));
    EXPECT_FALSE(Paused());
}

TEST_F(MessageSoundTest, AMessageOverAMenuLeavesTheSoundPausedWhenItCloses)
{
    M().stateMenu = 100; // a panel opened, as the menus do
    M().AudioMenuOpened(true);
    ASSERT_TRUE(Paused());
    M().Message("Over the menu", "OK", [this] { M().MessageOff(); });
    EXPECT_TRUE(M().interfaceMenuObj->IsShownSelf());
    EXPECT_TRUE(M().interfaceMessageObj->IsShownSelf());
    // The message is drawn over the menu's root.
    EXPECT_GT(M().interfaceMessageObj->SiblingIndex(), M().interfaceMenuObj->SiblingIndex());
    Tap(Item(1));
    EXPECT_EQ(M().stateMessage, 0);
    // stateMenu is still 100 here, so closing the message must not resume the sound. It resumes
    // once the state is cleared and AudioMenuClosed runs, in that order.
    EXPECT_TRUE(Paused());
    M().stateMenu = 0;
    M().AudioMenuClosed();
    EXPECT_FALSE(Paused());
}

} // namespace
} // namespace mirvella
