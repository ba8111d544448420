// Fonts and text measurement: SDL2_ttf starts without a display, preferred sizes are positive
// and stable, wrapping keeps every line inside the given width, drawing lays out what was
// measured, and a missing font file gives a clear error and fallback metrics instead of a crash.

#include <gtest/gtest.h>

#include <string>

#include "UiFixtures.h"
#include "platform/ui/Fonts.h"

namespace mirvella::ui {
namespace {

using testing::PlaceAt;

// Checks fonts and text in two groups. The FontsTest cases start their own Fonts, optionally
// replace its paths, and then ask for faces, icons or measurements. The TextTest cases put a Text
// on a node, vary its string, style or the node's width, and compare the preferred size with the
// lines of the layout. Both sides must agree, because a node sized from the preferred width is
// later wrapped at that same width.
const char* const kSentence = "The quick brown fox jumps over the lazy dog near the river bank";

class TextTest : public ::testing::Test {
protected:
    TextTest()
        : scene(800, 600)
    {
        // The width of 100 is only a start: tests that depend on wrapping set their own.
        node = &PlaceAt(scene.Root(), "Text", {0, 0, 100, 100});
        text = &node->AddText();
        text->fontSize = 24;
        text->text = kSentence;
    }
    Scene scene;
    Node* node = nullptr;
    Text* text = nullptr;
};

TEST(FontsTest, AMissingFontFileGivesAClearErrorAndFallbackMetrics)
{
    Fonts fonts;
    std::string error;
    // Starting succeeds before any path is set; a bad path shows up only when a face is requested.
    ASSERT_TRUE(fonts.Init(error)) << error;
    FontPaths paths;
    paths.regular = "/nonexistent/Regular.ttf";
    paths.bold = "/nonexistent/Bold.ttf";
    fonts.SetPaths(paths);
    EXPECT_EQ(fonts.Get(FontStyle::Normal, 20), nullptr);
    EXPECT_NE(fonts.LastError().find("/nonexistent/Regular.ttf"), std::string::npos);
    // A width of 0 means no wrapping here. The measured width of these four characters then serves
    // as the limit for an eight-character text, which has to take more than one line and so be
    // higher.
    const Vec2 size = fonts.Measure("abcd", FontStyle::Normal, 20, 0);
    EXPECT_GT(size.x, 0.0f);
    EXPECT_GT(size.y, 0.0f);
    EXPECT_EQ(fonts.Measure("abcd", FontStyle::Normal, 20, 0), size);
    // Wrapping still works on the fallback metrics.
    EXPECT_GT(fonts.Measure("ab cd ef", FontStyle::Normal, 20, size.x).y, size.y);
}

TEST(FontsTest, AMissingStyleFallsBackToTheRegularFace)
{
    Fonts fonts;
    std::string error;
    ASSERT_TRUE(fonts.Init(error)) << error;
    FontPaths paths;
    // Only the italic path is replaced; the regular one keeps its default and must open for this
    // test to pass.
    paths.italic = "/nonexistent/Italic.ttf";
    fonts.SetPaths(paths);
    // Comparing pointers shows that both styles share one face. Two null results would be equal as
    // well, so the next check rules that out.
    EXPECT_EQ(fonts.Get(FontStyle::Italic, 20), fonts.Get(FontStyle::Normal, 20));
    EXPECT_NE(fonts.Get(FontStyle::Italic, 20), nullptr);
}

TEST(FontsTest, TheInstalledFontsOpenWithoutADisplay)
{
    Fonts fonts;
    std::string error;
    ASSERT_TRUE(fonts.Init(error)) << error;
    for (FontStyle s :
        {FontStyle::Normal, FontStyle::Bold, FontStyle::Italic, FontStyle::BoldItalic})
        EXPECT_NE(fonts.Get(s, 18), nullptr) << fonts.LastError();
    EXPECT_NE(fonts.Icons(32), nullptr) << fonts.LastError();
    // LastError must still be empty after all five requests, so no fallback was reported along the
    // way.
    EXPECT_TRUE(fonts.LastError().empty());
}

TEST(FontsTest, TheIconFontHasTheOldCodePointRange)
{
    Fonts fonts;
    std::string error;
    ASSERT_TRUE(fonts.Init(error)) << error;
    EXPECT_TRUE(fonts.HasIcon(0xF001)); // the first icon of the installed version
    EXPECT_TRUE(fonts.HasIcon(0xF12C));
    EXPECT_FALSE(fonts.HasIcon(0xF0001)); // the newer five-digit range is absent
    EXPECT_FALSE(fonts.HasIcon(U'A'));
}

TEST(FontsTest, MeasurementIsTheSameInASecondInstance)
{
    Fonts a;
    Fonts b;
    std::string error;
    // `&&` stops at the first failure, so `error` holds the message of the instance that failed.
    ASSERT_TRUE(a.Init(error) && b.Init(error)) << error;
    const Vec2 first = a.Measure(kSentence, FontStyle::Bold, 17, 200);
    // `b` has measured nothing yet, so it works out the size without help from the results of `a`.
    EXPECT_EQ(b.Measure(kSentence, FontStyle::Bold, 17, 200), first);
    EXPECT_EQ(a.Measure(kSentence, FontStyle::Bold, 17, 200), first); // from the cache
}

TEST_F(TextTest, EmptyTextMeasuresNothing)
{
    text->text = "";
    EXPECT_EQ(text->PreferredWidth(), 0.0f);
    EXPECT_EQ(text->PreferredHeight(), 0.0f);
}

TEST_F(TextTest, PreferredSizesArePositiveAndStable)
{
    const float w = text->PreferredWidth();
    const float h = text->PreferredHeight();
    EXPECT_GT(w, 0.0f);
    EXPECT_GT(h, 0.0f);
    EXPECT_EQ(text->PreferredWidth(), w);
    EXPECT_EQ(text->PreferredHeight(), h);
}

TEST_F(TextTest, LargerBoldAndLongerTextsMeasureWider)
{
    const float regular = text->PreferredWidth();
    // Each change is undone before the next one, so every comparison with `regular` varies a
    // single property.
    text->bold = true;
    EXPECT_GT(text->PreferredWidth(), regular);
    text->bold = false;
    text->fontSize = 48;
    // Twice the size should give about twice the width; 1.8 leaves room for glyph widths that do
    // not scale exactly.
    EXPECT_GT(text->PreferredWidth(), regular * 1.8f);
    text->fontSize = 24;
    text->text = std::string(kSentence) + " again";
    EXPECT_GT(text->PreferredWidth(), regular);
}

TEST_F(TextTest, WrappingKeepsEveryLineInsideTheNodeWidth)
{
    // The preferred width ignores the node's present width of 100, so it can serve as the one-line
    // width below.
    const float unwrapped = text->PreferredWidth();
    node->SetSize({unwrapped, 100});
    const float oneLine = text->PreferredHeight();
    node->SetSize({unwrapped / 3, 100});
    const float wrapped = text->PreferredHeight();
    // A third of the width needs at least three lines, and more when words leave space unused at
    // the line ends.
    EXPECT_GE(wrapped, 3 * oneLine);
    const TextLayout layout = text->Layout();
    ASSERT_GE(layout.lines.size(), 3u);
    std::string joined;
    for (const TextLine& line : layout.lines) {
        EXPECT_LE(line.box.width, unwrapped / 3);
        EXPECT_FALSE(line.text.empty());
        EXPECT_NE(line.text.front(), ' '); // blanks at a break are dropped
        // One blank goes back in for each break, so the comparison below finds any lost, repeated
        // or reordered word.
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, kSentence);
    // The layout's height must equal the preferred height at the same node width.
    EXPECT_FLOAT_EQ(layout.size.y, wrapped);
}

TEST_F(TextTest, ANodeAsWideAsItsPreferredWidthStaysOnOneLine)
{
    // The button sizing sets the width to the preferred width and then measures the height
    // there: measurement and wrapping must agree to the pixel.
    for (const char* s : {"Continue", "Настройки профиля", "Lección 12 de 40", "a  b  "}) {
        // The last string has double and trailing blanks: if measuring and wrapping counted them
        // differently, it would break.
        text->text = s;
        node->SetSize({text->PreferredWidth(), 10});
        EXPECT_EQ(text->Layout().lines.size(), 1u) << s;
    }
}

TEST_F(TextTest, WrappingOffKeepsOneLinePerLineBreak)
{
    text->wrap = false;
    // 20 is too narrow for either text, so any wrapping would add lines.
    node->SetSize({20, 100});
    text->text = "first line\nsecond line";
    EXPECT_EQ(text->Layout().lines.size(), 2u);
    text->text = "one long line that does not fit";
    EXPECT_EQ(text->Layout().lines.size(), 1u);
    EXPECT_GT(text->PreferredWidth(), 20.0f);
}

TEST_F(TextTest, AWordWiderThanTheNodeBreaksBetweenCharacters)
{
    text->text = "Donaudampfschifffahrtsgesellschaft";
    // The width is 1 / 2.5 = 0.4 of the word, so two lines hold at most 0.8 of it and a third is
    // needed.
    node->SetSize({text->PreferredWidth() / 2.5f, 100});
    const TextLayout layout = text->Layout();
    ASSERT_GE(layout.lines.size(), 3u);
    std::string joined;
    for (const TextLine& line : layout.lines) {
        EXPECT_LE(line.box.width, node->Size().x);
        // Joined without a blank, unlike the sentence above: a break inside a word drops nothing.
        joined += line.text;
    }
    EXPECT_EQ(joined, text->text);
}

TEST_F(TextTest, AlignmentPlacesTheLinesInsideTheRectangle)
{
    text->text = "Hi";
    node->SetSize({300, 200});
    const Rect r = node->LocalRect();
    text->hAlign = HAlign::Left;
    text->vAlign = VAlign::Top;
    // `at` throws on an empty layout instead of reading past its end.
    TextLine line = text->Layout().lines.at(0);
    EXPECT_FLOAT_EQ(line.box.x, r.x);
    EXPECT_FLOAT_EQ(line.box.Top(), r.Top());
    text->hAlign = HAlign::Center;
    text->vAlign = VAlign::Middle;
    line = text->Layout().lines.at(0);
    EXPECT_FLOAT_EQ(line.box.x + line.box.width / 2, r.x + r.width / 2);
    EXPECT_FLOAT_EQ(line.box.y + line.box.height / 2, r.y + r.height / 2);
    text->hAlign = HAlign::Right;
    text->vAlign = VAlign::Bottom;
    line = text->Layout().lines.at(0);
    EXPECT_FLOAT_EQ(line.box.Right(), r.Right());
    // The bottom edge is `y` itself, since y grows upwards.
    EXPECT_FLOAT_EQ(line.box.y, r.y);
}

} // namespace
} // namespace mirvella::ui
