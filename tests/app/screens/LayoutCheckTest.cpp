// Every text of the intro, loading, download and sync views fits its node and the screen, in
// both skins, both orientations, every language and at the default and largest scale; and the check
// itself catches what it should.
#include "tests/support/LayoutCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "tests/app/screens/ViewFixture.h"

namespace mirvella {
namespace {

using testing::CheckTextsFit;

// Runs one test for each combination of view, skin, orientation, language and scale, then turns
// the checker on labels whose verdict is known beforehand. AllViews supplies the combinations and
// CaseName labels them. Size, skin, language and scale are set before the view is entered, so it
// is built with them in place. The checker's own tests use a bare scene without the controller.
struct ViewCase {
    int entry; // 0 intro, 40 download, 50 load, 60 sync
    int skin;
    bool landscape;
    int language;
    int scale;
};

// Every field goes into the name because GoogleTest wants unique names: {40, 1, true, 2, 5} gives
// DownloadDarkLandscapeLanguage2Scale5.
std::string CaseName(const ViewCase& c)
{
    const char* view = c.entry == 0 ? "Intro"
        : c.entry == 40             ? "Download"
        : c.entry == 50             ? "Load"
                                    : "Sync";
    return std::string(view) + (c.skin ? "Dark" : "Light")
        + (c.landscape ? "Landscape" : "Portrait") + "Language" + std::to_string(c.language)
        + "Scale" + std::to_string(c.scale);
}

// 4 entries × 2 skins × 2 orientations × 5 languages × 2 scales make 160 cases.
std::vector<ViewCase> AllViews()
{
    std::vector<ViewCase> cases;
    for (int entry : {0, 40, 50, 60})
        for (int skin : {0, 1})
            for (bool landscape : {false, true})
                for (int language = 0; language < 5; ++language)
                    for (int scale : {3, 5}) // the default and the largest
                        cases.push_back({entry, skin, landscape, language, scale});
    return cases;
}

class ViewLayoutTest : public testing::ViewTest, public ::testing::WithParamInterface<ViewCase> { };

TEST_P(ViewLayoutTest, EveryTextFits)
{
    const ViewCase& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Use(c.skin, c.language);
    M().gameScale = c.scale;
    if (c.entry == 0) {
        EnterIntro();
        Frame(0.25f);
    } else {
        EnterProgress(c.entry);
    }
    const std::vector<std::string> problems = CheckTextsFit(scene.Root(), scene);
    // One failure per problem, so a single run names every text that does not fit.
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
}

INSTANTIATE_TEST_SUITE_P(Views, ViewLayoutTest, ::testing::ValuesIn(AllViews()),
    [](const auto& info) { return CaseName(info.param); });

class LayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // The fonts are shared by the whole process: whichever test comes first loads them, later
        // ones find them ready.
        ASSERT_TRUE(ui::SharedFonts().IsReady() || ui::SharedFonts().Init(error)) << error;
    }
    ui::Node& Label(const char* text, ui::Vec2 size, ui::Vec2 at)
    {
        ui::Node& n = scene.Root().AddChild("Label");
        n.SetSize(size);
        n.SetLocalPosition({at.x, at.y, 0});
        ui::Text& t = n.AddText();
        t.text = text;
        t.fontSize = 20;
        // Without wrapping a long caption stays on one line, so it overflows in width; the height
        // test turns wrapping on.
        t.wrap = false;
        return n;
    }
    ui::Scene scene{400, 300};
};

TEST_F(LayoutCheckTest, TooNarrowANodeIsReported)
{
    Label("A caption that is far too long for its node", {60, 40}, {0, 0});
    const auto problems = CheckTextsFit(scene.Root(), scene);
    // Exactly one problem: the height and the place on the screen must not be reported as well.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Canvas/Label"), std::string::npos);
    EXPECT_NE(problems[0].find("width"), std::string::npos);
}

TEST_F(LayoutCheckTest, WrappedTextTallerThanItsNodeIsReported)
{
    ui::Node& n = Label("one two three four five six seven eight", {80, 30}, {0, 0});
    n.GetText()->wrap = true;
    const auto problems = CheckTextsFit(scene.Root(), scene);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("height"), std::string::npos);
}

TEST_F(LayoutCheckTest, ANodePastTheEdgeIsReported)
{
    // The text itself fits; the node's right edge lies at 360 + 50 = 410.
    Label("Hi", {100, 40}, {160, 0}); // centred at 360 on a 400-pixel screen: 50 px too far
    const auto problems = CheckTextsFit(scene.Root(), scene);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("past the screen"), std::string::npos);
}

TEST_F(LayoutCheckTest, FittingHiddenAndEmptyTextsPass)
{
    Label("Hi", {100, 40}, {0, 0});
    // The same caption and size as in the narrow-node test, so only being hidden keeps it from
    // being reported.
    Label("A caption that is far too long for its node", {60, 40}, {0, 0}).SetShown(false);
    Label("", {0, 0}, {0, 0});
    EXPECT_TRUE(CheckTextsFit(scene.Root(), scene).empty());
}

} // namespace
} // namespace mirvella
