// Scripts for the headless host: what they may say, and what running them does to a real scene.
#include "platform/host/HostScript.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/UiInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Text.h"
#include "tests/support/TempDir.h"

namespace mirvella::host {
namespace {

struct BadScriptCase {
    const char* name;
    const char* script;
    const char* errorStart; // the start of the expected message
};

// GoogleTest finds this overload by the type of the argument and uses it to print a parameter.
// Without it the struct would be shown as raw bytes.
void PrintTo(const BadScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

const BadScriptCase kBadScripts[] = {
    {"UnknownCommand", "jump 3", "line 1: unknown command \"jump\""},
    {"FrameWithoutCount", "frame", "line 1: frame takes 1 argument"},
    {"ZeroFrames", "frame 0", "line 1: frame wants"},
    {"FrameCountNotANumber", "frame ten", "line 1: frame wants"},
    {"FrameWithTwoCounts", "frame 1 2", "line 1: frame takes 1 argument"},
    {"NegativeWait", "wait -1", "line 1: wait wants"},
    {"WaitNan", "wait nan", "line 1: wait wants"},
    {"WaitWithUnit", "wait 2s", "line 1: wait wants"},
    {"TapWithOneNumber", "tap 4", "line 1: tap takes 2 arguments"},
    {"TapWithWords", "tap left top", "line 1: tap wants two numbers"},
    {"ZeroSizedResize", "resize 0 10", "line 1: resize wants"},
    {"BackWithArgument", "back now", "line 1: back takes 0 arguments"},
    {"TypeWithoutText", "type", "line 1: type wants"},
    {"ScreenshotWithoutFile", "screenshot", "line 1: screenshot wants"},
    {"TapNodeWithoutPath", "tap-node", "line 1: tap-node takes 1 argument"},
    {"TapTextWithoutText", "tap-text  ", "line 1: tap-text wants the text"},
    {"ExpectStateWithoutNumber", "expect-state", "line 1: expect-state takes 1 argument"},
    {"ExpectStateWithAWord", "expect-state intro", "line 1: expect-state wants a whole number"},
    {"ExpectStateWithTwoNumbers", "expect-state 5 7", "line 1: expect-state takes 1 argument"},
    {"ExpectTextWithoutText", "expect-text", "line 1: expect-text wants the text"},
    {"ExpectNodeWithTwoPaths", "expect-node A B", "line 1: expect-node takes 1 argument"},
    {"ExpectNodeTextWithoutText", "expect-node-text Canvas/Go  ",
        "line 1: expect-node-text wants a node path and the text it shows"},
    {"ExpectNodeTextWithNothing", "expect-node-text", "line 1: expect-node-text wants"},
    {"ErrorOnLaterLineNamesThatLine", "# start\n\nframe 2\nframe -2", "line 4: frame wants"},
};

class BadScriptTest : public ::testing::TestWithParam<BadScriptCase> { };

TEST_P(BadScriptTest, IsRefusedWithItsLine)
{
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(ParseScript(GetParam().script, commands, error));
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // test. A message that has the text further in is not accepted.
    EXPECT_EQ(error.rfind(GetParam().errorStart, 0), 0u) << error;
}

// GoogleTest wants test names that are unique and made of letters, digits and underscores, so the
// name column has to keep to that.
INSTANTIATE_TEST_SUITE_P(Scripts, BadScriptTest, ::testing::ValuesIn(kBadScripts),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseScriptTest, ReadsEveryCommandAndSkipsCommentsAndBlankLines)
{
    // Mixes the forms a script file may take: a Windows line end after frame 3, blanks before
    // wait, and no line end after the last command. Of the 15 lines one is a comment and one is
    // empty, which leaves 13 commands.
    const char* script = "# a comment\n"
                         "frame 3\r\n"
                         "\n"
                         "   wait 0.5\n"
                         "tap 10 20.5\n"
                         "tap-node Canvas/Panel/Ok\n"
                         "press 1 2\nmove 3 4\nrelease\n"
                         "back\nresize 960 540\npause\nresume\n"
                         "type  two words\n"
                         "screenshot out/shot.png";
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseScript(script, commands, error)) << error;
    ASSERT_EQ(commands.size(), 13u);
    EXPECT_EQ(commands[0].verb, ScriptVerb::Frame);
    EXPECT_EQ(commands[0].count, 3);
    // Lines are counted from 1 in the script as written, with comments and blank lines included,
    // so a message points at the place an editor shows.
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[1].verb, ScriptVerb::Wait);
    EXPECT_FLOAT_EQ(commands[1].seconds, 0.5f);
    EXPECT_FLOAT_EQ(commands[2].y, 20.5f);
    EXPECT_EQ(commands[3].text, "Canvas/Panel/Ok");
    EXPECT_EQ(commands[6].verb, ScriptVerb::Release);
    EXPECT_EQ(commands[8].width, 960);
    EXPECT_EQ(commands[8].height, 540);
    EXPECT_EQ(commands[11].verb, ScriptVerb::Type);
    EXPECT_EQ(commands[11].text, " two words"); // everything after the first blank
    EXPECT_EQ(commands[12].text, "out/shot.png");
    EXPECT_EQ(commands[12].line, 15);
}

// A scene with a button in the middle of a 200×100 screen, an input field and a hidden node.
class ScriptRunnerTest : public ::testing::Test {
protected:
    // The host and the scene get the same size, so script coordinates mean the same point in both.
    ScriptRunnerTest()
        : host(200, 100)
        , scene(200, 100)
    {
        ui::Node& button = scene.Root().AddChild("Ok");
        button.SetSize({40, 20});
        button.AddImage().color = ui::Color{0.2f, 0.6f, 0.2f, 1.0f};
        button.AddButton().AddListener([this] { ++clicks; });

        ui::Node& field = scene.Root().AddChild("Field");
        field.SetSize({60, 20});
        // The two centres lie 30 apart and each node reaches 10 from its centre in height, so the
        // field and the button do not overlap.
        field.SetAnchoredPosition({0, 30});
        field.AddInputField();
        ui::Node& text = field.AddChild("Text");
        text.SetAnchors({0, 0}, {1, 1});
        text.SetSizeDelta({0, 0});
        text.AddText();

        scene.Root().AddChild("Hidden").SetShown(false);
    }

    // Stands in for one frame of a program. The runner calls it with the input the host produced;
    // true means carry on, and false would end the script. It counts the back and pause events it
    // sees and keeps the input for the tests to look at.
    bool Frame(const FrameInput& input)
    {
        // Input goes in before the update, so a click or a typed letter takes effect in the same
        // frame.
        DispatchInput(input, scene);
        scene.Update(input.frameTime);
        scene.EndFrame();
        if (input.backDown)
            ++backs;
        if (input.paused)
            ++pauses;
        lastInput = input;
        return true;
    }

    // Parses and then runs. A parse error returns before any frame, and false from either step
    // leaves the reason in error.
    bool Run(const char* script, std::string& error)
    {
        std::vector<ScriptCommand> commands;
        if (!ParseScript(script, commands, error))
            return false;
        return runner.Run(commands, error);
    }

    HeadlessHost host;
    ui::Scene scene;
    int clicks = 0;
    int backs = 0;
    int pauses = 0;
    FrameInput lastInput;
    // The runner works on the host and scene declared above, and its callback changes the counters
    // of this fixture, so it is declared after all of them.
    ScriptRunner runner{host, scene, [this](const FrameInput& input) { return Frame(input); }};
};

TEST_F(ScriptRunnerTest, TapNodeOfAMissingNodeFailsWithItsLine)
{
    std::string error;
    // The path is well formed, so parsing accepts it; the node is looked up only when the command
    // runs, after frame 1 has passed.
    EXPECT_FALSE(Run("frame 1\ntap-node Canvas/Nothing", error));
    EXPECT_EQ(error, "line 2: no node at Canvas/Nothing");
}

TEST_F(ScriptRunnerTest, TapNodeOfAHiddenNodeFails)
{
    std::string error;
    EXPECT_FALSE(Run("tap-node Canvas/Hidden", error));
    EXPECT_NE(error.find("hidden"), std::string::npos);
    // The node is checked before any touch is injected, so a refused tap takes no frame.
    EXPECT_EQ(runner.FramesRun(), 0);
}

TEST_F(ScriptRunnerTest, TapNodeClicksTheButtonOnce)
{
    std::string error;
    ASSERT_TRUE(Run("tap-node Canvas/Ok", error)) << error;
    EXPECT_EQ(clicks, 1);
    // The press and the release each need a frame of their own, so one tap makes two.
    EXPECT_EQ(runner.FramesRun(), 2);
}

TEST_F(ScriptRunnerTest, TapAtACoordinateClicksWhatIsThereAndMissesElsewhere)
{
    std::string error;
    // The button is 40 by 20 around (100, 50), so it covers x from 80 to 120 and y from 40 to 60.
    // The first tap hits its centre, and (5, 5) lies well outside.
    ASSERT_TRUE(Run("tap 100 50\ntap 5 5", error)) << error;
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScriptRunnerTest, DragFromTheButtonPastTheThresholdDoesNotClick)
{
    std::string error;
    // The move to y 80 is 30 away from the press and turns it into a drag. Coming back to y 51
    // puts the finger over the button again, yet the release must not count as a click.
    ASSERT_TRUE(Run("press 100 50\nmove 100 80\nmove 100 51\nrelease", error)) << error;
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptRunnerTest, WaitRunsFramesAtTheTargetRateForExactlyThatLong)
{
    host.SetTargetFrameRate(30);
    std::string error;
    ASSERT_TRUE(Run("wait 1.01", error)) << error;
    // At 30 frames a second, 30 frames cover 1 s. The 0.01 s left is shorter than a full frame of
    // about 0.033 s, so frame 31 lasts only that long.
    EXPECT_EQ(runner.FramesRun(), 31); // 30 whole frames and a short one
    EXPECT_NEAR(host.RealTime(), 1.01, 1e-5);
}

TEST_F(ScriptRunnerTest, BackPauseAndResizeReachTheFrames)
{
    std::string error;
    ASSERT_TRUE(Run("back\nframe 2\npause\nresume\nresize 100 300", error)) << error;
    // The two frames after the back command do not raise the count, because the event is delivered
    // once.
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(pauses, 1);
    // The resize has to reach the scene as well as the frame input, since layout and hit testing
    // work on the size of the scene.
    EXPECT_EQ(scene.Width(), 100);
    EXPECT_EQ(scene.Height(), 300);
    EXPECT_EQ(lastInput.screenHeight, 300);
}

TEST_F(ScriptRunnerTest, TypedTextGoesIntoTheTappedField)
{
    std::string error;
    // The tap gives the field the focus, and the typed text then goes to whatever has it. The é
    // takes two bytes in UTF-8 and must arrive unbroken.
    ASSERT_TRUE(Run("tap-node Canvas/Field\ntype héllo", error)) << error;
    EXPECT_EQ(scene.Find("Canvas/Field")->GetInputField()->Value(), "héllo");
}

TEST_F(ScriptRunnerTest, AFrameThatAsksToStopEndsTheScriptEarly)
{
    int frames = 0;
    // The callback returns true for frames 1 and 2 and false for frame 3, so the script ends
    // within the ten frames it asked for.
    ScriptRunner stopping(host, scene, [&frames](const FrameInput&) { return ++frames < 3; });
    std::vector<ScriptCommand> commands;
    std::string error;
    // The second command would fail if it were reached, so success below also shows that it was
    // skipped.
    ASSERT_TRUE(ParseScript("frame 10\ntap-node Canvas/Nothing", commands, error));
    // Being stopped by the program is no error: Run returns true, and Stopped tells this end apart
    // from a completed script.
    EXPECT_TRUE(stopping.Run(commands, error));
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(stopping.Stopped());
}

TEST_F(ScriptRunnerTest, ScreenshotWritesAPngOfTheScreen)
{
    const mirvella::testing::TempDir dir; // its own folder: runs of other users or in parallel
    const auto file = dir.path / "script-shot.png";
    const std::string script = "frame 1\nscreenshot " + file.string();
    std::string error;
    ASSERT_TRUE(Run(script.c_str(), error)) << error;
    // Loading the file again shows that it is a readable image, not only that something was
    // written.
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 200);
    EXPECT_EQ(png->h, 100);
    // IMG_Load hands the surface to the caller, who has to free it.
    SDL_FreeSurface(png);
}

TEST_F(ScriptRunnerTest, ScreenshotIntoAMissingFolderFails)
{
    std::string error;
    EXPECT_FALSE(Run("screenshot /nonexistent-folder/x/shot.png", error));
    // Failures while running carry the line number just as parse errors do; the rest of the text
    // is left open.
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
}

TEST_F(ScriptRunnerTest, RunFileReportsAMissingFile)
{
    std::string error;
    EXPECT_FALSE(runner.RunFile("/nonexistent-folder/script.txt", error));
    EXPECT_NE(error.find("could not read"), std::string::npos);
}

TEST_F(ScriptRunnerTest, RunFileNamesTheFileAndLineOfABadCommand)
{
    const mirvella::testing::TempDir dir;
    const auto file = dir.path / "bad-script.txt";
    // The unknown command is on the second line. The message names the file as well, which a
    // script given as plain text cannot do.
    std::ofstream(file) << "frame 1\nfly\n";
    std::string error;
    EXPECT_FALSE(runner.RunFile(file, error));
    EXPECT_NE(error.find("bad-script.txt, line 2"), std::string::npos) << error;
}

TEST(ParseScriptTest, ReadsTheChecksAndTapText)
{
    // Blanks around the text of tap-text are cut off at both ends, unlike those of type, where
    // blanks may be part of what is typed.
    const char* script = "tap-text  Start over \n"
                         "expect-state 135\n"
                         "expect-text Leave the lesson?\n"
                         "expect-node Canvas/Message\n"
                         "expect-state -1\n";
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseScript(script, commands, error)) << error;
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].verb, ScriptVerb::TapText);
    EXPECT_EQ(commands[0].text, "Start over");
    EXPECT_EQ(commands[1].verb, ScriptVerb::ExpectState);
    EXPECT_EQ(commands[1].count, 135);
    EXPECT_EQ(commands[2].verb, ScriptVerb::ExpectText);
    EXPECT_EQ(commands[2].text, "Leave the lesson?");
    EXPECT_EQ(commands[3].verb, ScriptVerb::ExpectNode);
    EXPECT_EQ(commands[3].text, "Canvas/Message");
    // A state may be negative, although the counts for frame may not.
    EXPECT_EQ(commands[4].count, -1);
}

// Buttons and texts by what they show: a labelled button, a hidden button with the same label
// and a hidden caption.
class ScriptChecksTest : public ScriptRunnerTest {
protected:
    // Runs after the base constructor, so the nodes of ScriptRunnerTest, Hidden among them, are
    // already in the scene.
    ScriptChecksTest()
    {
        ui::Node& go = scene.Root().AddChild("Go");
        go.SetSize({40, 20});
        go.SetAnchoredPosition({-60, -30});
        go.AddButton().AddListener([this] { ++goClicks; });
        // The text sits on a child of the button, so a search by label has to look below the
        // button's own node.
        go.AddChild("Label").AddText().text = "Go on";

        // Dereferenced without a check because the base constructor always adds this child.
        ui::Node& hidden = *scene.Root().FindChild("Hidden");
        // Ghost is not hidden itself; only its parent is. A check of a node's own flag alone would
        // take it for visible.
        ui::Node& ghost = hidden.AddChild("Ghost");
        ghost.SetSize({40, 20});
        ghost.AddButton().AddListener([this] { ++ghostClicks; });
        // Here the text is on the same node as the button, the other place where a label can be.
        ghost.AddText().text = "Secret";
        hidden.AddChild("Caption").AddText().text = "Not shown";

        scene.Root().AddChild("Title").AddText().text = "Welcome";
    }

    int goClicks = 0;
    int ghostClicks = 0;
};

TEST_F(ScriptChecksTest, TapTextClicksTheVisibleButtonShowingIt)
{
    std::string error;
    ASSERT_TRUE(Run("tap-text Go on", error)) << error;
    EXPECT_EQ(goClicks, 1);
    // The Ok button is visible too but shows no text, so it must stay untouched.
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptChecksTest, TapTextOfAHiddenOrMissingButtonFailsNamingWhatIsShown)
{
    std::string error;
    EXPECT_FALSE(Run("frame 1\ntap-text Secret", error));
    // The list of choices leaves out the hidden button and also Ok, which has no text to show.
    EXPECT_EQ(error, "line 2: no visible button shows \"Secret\"; the buttons show \"Go on\"");
    EXPECT_EQ(ghostClicks, 0);
    EXPECT_EQ(runner.FramesRun(), 1);
}

TEST_F(ScriptChecksTest, ExpectTextSeesOnlyShownTexts)
{
    std::string error;
    EXPECT_TRUE(Run("expect-text Welcome\nexpect-text Go on", error)) << error;
    // The caption exists with exactly this text, so the failure comes from its hidden parent.
    EXPECT_FALSE(Run("expect-text Not shown", error));
    EXPECT_EQ(error,
        "line 1: no visible text shows \"Not shown\"; the texts shown are \"Go on\", \"Welcome\"");
}

TEST_F(ScriptChecksTest, ExpectNodeWantsAShownNode)
{
    std::string error;
    EXPECT_TRUE(Run("expect-node Canvas/Go/Label", error)) << error;
    EXPECT_FALSE(Run("expect-node Canvas/Hidden/Caption", error));
    // A hidden node and a missing one get different messages, so the writer of a script can tell a
    // wrong path from a node that is not shown yet.
    EXPECT_EQ(error, "line 1: the node Canvas/Hidden/Caption is hidden");
    EXPECT_FALSE(Run("expect-node Canvas/Nowhere", error));
    EXPECT_EQ(error, "line 1: no node at Canvas/Nowhere");
}

TEST_F(ScriptChecksTest, ExpectNodeTextReadsTheNodeOrItsFirstShownDescendant)
{
    std::string error;
    // Canvas/Go has no text of its own, so the text of its Label child is used. The extra blanks
    // before and after the expected text are ignored.
    EXPECT_TRUE(Run("expect-node-text Canvas/Go   Go on  ", error)) << error;
    EXPECT_TRUE(Run("expect-node-text Canvas/Go/Label Go on", error)) << error;
    // The whole text has to match. "Go" is only the beginning of "Go on", and the check on the
    // title further down tries the reverse, where the expected text is the longer one.
    EXPECT_FALSE(Run("expect-node-text Canvas/Go Go", error));
    EXPECT_EQ(error, "line 1: the node Canvas/Go shows \"Go on\", not \"Go\"");
    EXPECT_FALSE(Run("expect-node-text Canvas/Title Welcome back", error));
    EXPECT_EQ(error, "line 1: the node Canvas/Title shows \"Welcome\", not \"Welcome back\"");
    EXPECT_FALSE(Run("expect-node-text Canvas/Hidden/Caption Not shown", error));
    EXPECT_EQ(error, "line 1: the node Canvas/Hidden/Caption is hidden");
    EXPECT_FALSE(Run("expect-node-text Canvas/Nowhere Go on", error));
    EXPECT_EQ(error, "line 1: no node at Canvas/Nowhere");
    // All the checks above read the scene as it stands, without moving the clock.
    EXPECT_EQ(runner.FramesRun(), 0);
}

TEST_F(ScriptChecksTest, ExpectStateComparesWithTheProbeAndTakesNoFrame)
{
    int state = 5;
    // The probe captures state by reference and is asked when the command runs, so the change to
    // 30 below is seen without setting it again.
    runner.SetStateProbe([&state] { return state; });
    std::string error;
    EXPECT_TRUE(Run("expect-state 5", error)) << error;
    state = 30;
    EXPECT_FALSE(Run("# first\nexpect-state 7", error));
    EXPECT_EQ(error, "line 2: expected state 7, saw 30");
    EXPECT_EQ(runner.FramesRun(), 0);
}

TEST_F(ScriptChecksTest, ExpectStateWithoutAProbeFails)
{
    std::string error;
    // Expecting 0 shows that a missing probe is not treated as a state of zero.
    EXPECT_FALSE(Run("expect-state 0", error));
    EXPECT_EQ(error, "line 1: this program has no state to compare");
}

TEST_F(ScriptChecksTest, ScreenshotNamesGoIntoTheScreenshotFolderAsPng)
{
    mirvella::testing::TempDir dir;
    runner.SetScreenshotDir(dir.path);
    std::string error;
    // The name has neither folder nor ending; the runner puts it into the folder set above and
    // adds .png.
    ASSERT_TRUE(Run("screenshot intro-portrait", error)) << error;
    EXPECT_TRUE(std::filesystem::exists(dir.path / "intro-portrait.png"));
}

} // namespace
} // namespace mirvella::host
