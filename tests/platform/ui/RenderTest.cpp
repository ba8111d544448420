// The renderer on small trees, drawn offscreen by the software renderer: what ends up in which
// pixel for plain, blended, rounded, filled, rotated, tiled and hidden images, texts, clipping,
// input fields, and the PNG written from it.
#include "platform/ui/render/Capture.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Text.h"
#include "tests/support/TempDir.h"

#include "UiFixtures.h"

namespace mirvella::ui::render {
namespace {

// Builds small scenes, has an OffscreenCanvas render them and compares single pixels, counts of
// pixels or a saved file with what the layout predicts. Most tests share a fixture whose scene and
// canvas have the same size, so one scene unit is one pixel, with y counted from the bottom.
// Pixels are read only after a render, because changing a node does not touch the canvas. The last
// tests draw nothing: they ask the renderer's HasChanged whether a scene differs from the one it
// was asked about before. For those, templates change each drawn field of a component in turn and
// put it back.
const Color kBlack{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kWhite{1, 1, 1, 1};

::testing::AssertionResult ColourNear(const Color& actual, const Color& expected, int tolerance = 3)
{
    // Rounds to the nearest step of 0..255 instead of cutting off: 0.5 × 255 = 127.5 becomes 128.
    auto channel = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    // The worst of the three colour channels decides. Alpha is not compared.
    const int d = std::max({std::abs(channel(actual.r) - channel(expected.r)),
        std::abs(channel(actual.g) - channel(expected.g)),
        std::abs(channel(actual.b) - channel(expected.b))});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    // Reports the rounded values that were compared, so a message can be read against the
    // tolerance.
    return ::testing::AssertionFailure()
        << "colour (" << channel(actual.r) << ", " << channel(actual.g) << ", " << channel(actual.b)
        << ") is not (" << channel(expected.r) << ", " << channel(expected.g) << ", "
        << channel(expected.b) << ")";
}

// A 100×100 screen drawn on black; nodes are placed by their rectangle from the bottom-left.
class RenderTest : public ::testing::Test {
protected:
    // Done here and not in a constructor, because a fatal assertion cannot be used there. If it
    // fails, GoogleTest skips the test body and no null canvas is used.
    void SetUp() override
    {
        std::string error;
        canvas = OffscreenCanvas::Create(100, 100, error);
        ASSERT_NE(canvas, nullptr) << error;
    }

    Node& Add(Node& parent, const char* name, Rect r)
    {
        return ui::testing::PlaceAt(parent, name, r);
    }

    // Returns the image so that a test can go on to set a radius, glyph or fill on it in the same
    // statement.
    Image& Solid(Node& n, Color c)
    {
        Image& image = n.AddImage();
        image.color = c;
        return image;
    }

    // Renders the scene first, so the pixel is always up to date. Tests that read many pixels call
    // Render once and then PixelAt.
    Color At(int x, int y)
    {
        canvas->Render(scene, kBlack);
        return canvas->PixelAt(x, y);
    }

    Scene scene{100, 100};
    std::unique_ptr<OffscreenCanvas> canvas;
};

TEST_F(RenderTest, SolidImageFillsExactlyItsRectangle)
{
    // The box covers x 20..59 and y 30..49: the far edges, 20 + 40 = 60 and 30 + 20 = 50, are the
    // first pixels outside. The checks sit right on these borders to catch a shift by one.
    Solid(Add(scene.Root(), "Box", {20, 30, 40, 20}), kRed);
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(20, 30), kRed));   // bottom-left pixel
    EXPECT_TRUE(ColourNear(canvas->PixelAt(59, 49), kRed));   // top-right pixel
    EXPECT_TRUE(ColourNear(canvas->PixelAt(60, 40), kBlack)); // just right of it
    EXPECT_TRUE(ColourNear(canvas->PixelAt(40, 50), kBlack)); // just above it
    EXPECT_TRUE(ColourNear(canvas->PixelAt(19, 30), kBlack));
}

TEST_F(RenderTest, LaterSiblingsAndChildrenDrawOverEarlierOnes)
{
    Node& back = Add(scene.Root(), "Back", {0, 0, 60, 60});
    Solid(back, kRed);
    Solid(Add(back, "Child", {10, 10, 20, 20}), kGreen);
    // The pixel (25, 25) lies in all three boxes. The front one wins there because a whole subtree
    // is drawn before the next sibling, so the child does not rise above it.
    Solid(Add(scene.Root(), "Front", {20, 20, 60, 60}), kBlue);
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(5, 5), kRed));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(15, 15), kGreen));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(25, 25), kBlue)); // over the child
}

TEST_F(RenderTest, AlphaBlendsWithWhatIsBelow)
{
    Solid(Add(scene.Root(), "White", {0, 0, 100, 100}), kWhite);
    // Red at half strength over white keeps the red channel at 255 and halves the other two to
    // about 128.
    Solid(Add(scene.Root(), "Veil", {0, 0, 50, 100}), Color{1, 0, 0, 0.5f});
    Solid(Add(scene.Root(), "Clear", {50, 0, 50, 100}), Color{0, 0, 1, 0.0f});
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(25, 50), Color::Rgba(255, 128, 128)));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(75, 50), kWhite)); // alpha 0 draws nothing
}

TEST_F(RenderTest, RoundedCornersLeaveTheCornersTransparent)
{
    Solid(Add(scene.Root(), "Back", {0, 0, 100, 100}), kBlue);
    // The arc's centre lies 15 in from both edges, at (35, 35). The corner pixel (20, 20) is about
    // 20.5 away and stays blue, while (26, 26) is about 12 away, within the radius.
    Solid(Add(scene.Root(), "Card", {20, 20, 60, 60}), kGreen).cornerRadius = 15.0f;
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(20, 20), kBlue)); // each corner shows the back
    EXPECT_TRUE(ColourNear(canvas->PixelAt(79, 79), kBlue));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(20, 79), kBlue));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(79, 20), kBlue));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(50, 50), kGreen));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(20, 50), kGreen)); // the middle of an edge is full
    EXPECT_TRUE(ColourNear(canvas->PixelAt(50, 79), kGreen));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(26, 26), kGreen)); // inside the arc
}

TEST_F(RenderTest, HorizontalFillCoversOnlyItsShareFromTheLeft)
{
    Image& bar = Solid(Add(scene.Root(), "Bar", {10, 40, 80, 20}), kGreen);
    bar.fillMethod = FillMethod::Horizontal;
    // A quarter of 80 is 20, so the fill ends at x = 30. The pixels at 28 and 32 leave a small
    // margin on either side of that edge.
    bar.fillAmount = 0.25f;
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(15, 50), kGreen));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(28, 50), kGreen));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(32, 50), kBlack));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(80, 50), kBlack));
}

TEST_F(RenderTest, RadialFillOfAHalfFillsTheRightHalf)
{
    Image& ring = Solid(Add(scene.Root(), "Ring", {20, 20, 60, 60}), kRed);
    ring.fillMethod = FillMethod::Radial;
    // The sweep starts at the top and runs clockwise, so half a turn covers all to the right of
    // the centre, x = 50, and nothing to the left of it.
    ring.fillAmount = 0.5f;
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(70, 50), kRed));   // right
    EXPECT_TRUE(ColourNear(canvas->PixelAt(70, 25), kRed));   // bottom right
    EXPECT_TRUE(ColourNear(canvas->PixelAt(70, 75), kRed));   // top right
    EXPECT_TRUE(ColourNear(canvas->PixelAt(30, 50), kBlack)); // left
    EXPECT_TRUE(ColourNear(canvas->PixelAt(30, 75), kBlack)); // top left
}

TEST_F(RenderTest, RadialFillOfAQuarterRunsClockwiseFromTheTop)
{
    Image& ring = Solid(Add(scene.Root(), "Ring", {20, 20, 60, 60}), kRed);
    ring.fillMethod = FillMethod::Radial;
    // A quarter turn stops at three o'clock, leaving only x and y above 50 filled. The bottom
    // right pixel would be lit if the sweep went on, the top left one if it ran the other way.
    ring.fillAmount = 0.25f;
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(70, 70), kRed));   // top right quarter
    EXPECT_TRUE(ColourNear(canvas->PixelAt(70, 30), kBlack)); // bottom right is not reached
    EXPECT_TRUE(ColourNear(canvas->PixelAt(30, 70), kBlack)); // nor the top left
}

TEST_F(RenderTest, EmptyFillDrawsNothing)
{
    Image& bar = Solid(Add(scene.Root(), "Bar", {10, 10, 80, 80}), kRed);
    bar.fillMethod = FillMethod::Radial;
    bar.fillAmount = 0.0f;
    EXPECT_TRUE(ColourNear(At(50, 50), kBlack));
    // This point lies just clockwise of where the sweep starts, so even a thin leftover wedge
    // could show here.
    EXPECT_TRUE(ColourNear(At(60, 80), kBlack));
}

TEST_F(RenderTest, RotationTurnsTheRectangleAboutItsPivot)
{
    Node& bar = scene.Root().AddChild("Bar"); // centred on the screen
    // Before the turn the bar covers x 20..80 and y 45..55, after it x 45..55 and y 20..80. The
    // four pixels are chosen so that each one changes its colour if the rotation is ignored.
    bar.SetSizeDelta({60, 10});
    bar.SetRotation(90.0f);
    Solid(bar, kGreen);
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(50, 75), kGreen)); // now upright
    EXPECT_TRUE(ColourNear(canvas->PixelAt(50, 25), kGreen));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(75, 50), kBlack)); // no longer across
    EXPECT_TRUE(ColourNear(canvas->PixelAt(25, 50), kBlack));
}

TEST_F(RenderTest, HiddenNodesAndTheirChildrenAreNotDrawn)
{
    Node& hidden = Add(scene.Root(), "Hidden", {0, 0, 50, 50});
    Solid(hidden, kRed);
    Solid(Add(hidden, "Child", {0, 0, 20, 20}), kGreen);
    // Only the parent is hidden. The child keeps its own shown flag, and its pixel at (10, 10)
    // must stay black all the same.
    hidden.SetShown(false);
    Node& removed = Add(scene.Root(), "Removed", {50, 50, 50, 50});
    Solid(removed, kBlue);
    // The frame is not ended, so the node is still in the tree and the renderer has to leave it
    // out.
    removed.Destroy();
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(10, 10), kBlack));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(30, 30), kBlack));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(75, 75), kBlack));
}

TEST_F(RenderTest, ClippingNodeShowsItsChildrenOnlyInsideItself)
{
    Node& viewport = Add(scene.Root(), "Viewport", {20, 20, 60, 40});
    // The content is larger than the viewport on every side, so without clipping both outside
    // pixels below would be red.
    viewport.SetClipsChildren(true);
    Solid(Add(viewport, "Content", {-10, -10, 80, 80}), kRed);
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(50, 40), kRed));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(50, 65), kBlack)); // content above the viewport
    EXPECT_TRUE(ColourNear(canvas->PixelAt(15, 40), kBlack)); // content left of it
}

TEST_F(RenderTest, TextPixelsAppearInsideTheTextsRectangleOnly)
{
    Node& label = Add(scene.Root(), "Label", {5, 40, 90, 30});
    Text& text = label.AddText();
    text.text = "Hello";
    text.fontSize = 20;
    text.color = kWhite;
    canvas->Render(scene, kBlack);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // White text on black makes one channel enough. The threshold of a half leaves out the
            // faint pixels of smoothed glyph edges.
            const bool lit = canvas->PixelAt(x, y).r > 0.5f;
            const bool isInside = x >= 5 && x < 95 && y >= 40 && y < 70;
            (isInside ? inside : outside) += lit ? 1 : 0;
        }
    }
    // The lower bound shows that text was drawn without tying the test to the exact shapes of a
    // font; outside the rectangle not a single lit pixel is allowed.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, TextTakesItsColour)
{
    Node& label = Add(scene.Root(), "Label", {0, 0, 100, 100});
    Text& text = label.AddText();
    // Full blocks leave no gaps between strokes, so the pixel in the centre is sure to belong to a
    // glyph and can be checked for its colour.
    text.text = "████";
    text.fontSize = 40;
    text.color = kGreen;
    text.hAlign = HAlign::Center;
    text.vAlign = VAlign::Middle;
    EXPECT_TRUE(ColourNear(At(50, 50), kGreen));
}

TEST_F(RenderTest, IconGlyphIsDrawnInTheMiddleOfItsRectangle)
{
    Image& icon = Solid(Add(scene.Root(), "Icon", {20, 20, 60, 60}), kRed);
    icon.glyph = 0xF12C; // a check mark
    canvas->Render(scene, kBlack);
    int lit = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 80; ++x)
            lit += canvas->PixelAt(x, y).r > 0.5f ? 1 : 0;
    // The two bounds frame a drawn sign: more than 200 lit pixels rule out an empty picture, fewer
    // than 1800 of the 3600 rule out a plain rectangle.
    EXPECT_GT(lit, 200);
    EXPECT_LT(lit, 60 * 60 / 2); // a glyph, not a filled box
    // A pixel just inside the top-left corner: red here would mean the rectangle was filled behind
    // the glyph.
    EXPECT_TRUE(ColourNear(canvas->PixelAt(21, 78), kBlack));
}

TEST_F(RenderTest, IconTheFontLacksDrawsNothing)
{
    Solid(Add(scene.Root(), "Icon", {20, 20, 60, 60}), kRed).glyph = 0x10FFFD;
    // An image with a glyph must not fall back to its plain filled rectangle when the glyph cannot
    // be drawn.
    EXPECT_TRUE(ColourNear(At(50, 50), kBlack));
}

class TextureRenderTest : public RenderTest {
protected:
    std::string checker = std::string(MIRVELLA_SOURCE_DIR) + "/resources/ui/checker.png";
    // The colours of the checker's two kinds of squares. Tests on them allow a difference of 6
    // instead of the usual 3.
    const Color light = Color::Rgba(0xF4, 0xEB, 0xD6);
    const Color dark = Color::Rgba(0x2A, 0x9D, 0x8F);
};

TEST_F(TextureRenderTest, TextureIsStretchedOverTheRectangle)
{
    // The checker's top-left square is light and its bottom-left dark.
    Image& image = Solid(Add(scene.Root(), "Tex", {0, 0, 100, 100}), kWhite);
    // The image's own colour is white, which leaves the texture's colours as they are when the two
    // are multiplied.
    image.texture = checker;
    canvas->Render(scene, kBlack);
    // Pixel rows count from the bottom, so y = 75 is in the upper half. A texture drawn upside
    // down would swap light and dark here.
    EXPECT_TRUE(ColourNear(canvas->PixelAt(25, 75), light, 6));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(25, 25), dark, 6));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(75, 25), light, 6));
}

TEST_F(TextureRenderTest, TextureCoordinatesAboveOneRepeatTheTexture)
{
    Image& image = Solid(Add(scene.Root(), "Tex", {0, 0, 100, 100}), kWhite);
    image.texture = checker;
    // Each copy's squares are 25 pixels wide, and the pixels checked lie near the middle of a
    // square, at 12, 37, 62 or 87.
    image.uvRect = {0, 0, 2, 2}; // four copies, each 50 pixels
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(ColourNear(canvas->PixelAt(12, 62), dark, 6)); // bottom-left of the top-left copy
    EXPECT_TRUE(ColourNear(canvas->PixelAt(12, 87), light, 6));
    EXPECT_TRUE(ColourNear(canvas->PixelAt(62, 12), dark, 6)); // the same place, another copy
    EXPECT_TRUE(ColourNear(canvas->PixelAt(62, 37), light, 6));
}

TEST_F(TextureRenderTest, TintMultipliesTheTexture)
{
    Image& image = Solid(Add(scene.Root(), "Tex", {0, 0, 100, 100}), kRed);
    image.texture = checker;
    // The light square (F4, EB, D6) times red (1, 0, 0) keeps only its red channel.
    EXPECT_TRUE(ColourNear(At(25, 75), Color::Rgba(0xF4, 0, 0), 6));
}

TEST_F(TextureRenderTest, MissingTextureFileLeavesThePlainColour)
{
    Image& image = Solid(Add(scene.Root(), "Tex", {0, 0, 100, 100}), kGreen);
    image.texture = "/nonexistent/texture.png";
    EXPECT_TRUE(ColourNear(At(50, 50), kGreen));
    // The count includes attempts that failed. Asking for the painter also makes the canvas draw
    // the next frame in full, so the second render really reaches the image again and would show a
    // repeated load.
    EXPECT_EQ(canvas->Painter().Textures().ImageLoadCount(), 1);
    canvas->Render(scene, kBlack); // a file that failed is not tried every frame
    EXPECT_EQ(canvas->Painter().Textures().ImageLoadCount(), 1);
}

// A focused field with "Hello" and "llo" selected: the selection and caret show in their colours.
TEST_F(RenderTest, InputFieldShowsItsSelectionAndCaret)
{
    Node& field = Add(scene.Root(), "Field", {0, 30, 100, 40});
    InputField& input = field.AddInputField();
    input.caretColor = kGreen;
    input.caretWidth = 3.0f;
    input.selectionColor = kBlue;
    Node& textNode = field.AddChild("Text");
    // Stretched anchors with a zero delta give the text the field's full rectangle.
    textNode.SetAnchors({0, 0}, {1, 1});
    textNode.SetSizeDelta({0, 0});
    Text& text = textNode.AddText();
    text.fontSize = 20;
    text.color = kWhite;
    text.vAlign = VAlign::Middle;
    input.SetValue("Hello");
    scene.Events().SetFocus(&field);
    input.SetCaret(2);
    // The second argument extends the selection instead of moving its start, so it runs from 2 to
    // 5 with the caret at its end.
    input.SetCaret(5, true);
    input.Refresh();

    Rect selection;
    Rect caret;
    // Both rectangles are filled in by the calls and are used only after a true answer. They are
    // in the text node's local space.
    ASSERT_TRUE(input.SelectionRect(selection));
    ASSERT_TRUE(input.CaretRect(caret));
    canvas->Render(scene, kBlack);
    const Rect world = textNode.WorldRect();
    // Reads the pixel at the fractions fx and fy of a local rectangle. Taking off the local origin
    // and adding the world one is enough only because the node is neither turned nor scaled.
    auto pixel = [&](const Rect& r, float fx, float fy) {
        return canvas->PixelAt(
            static_cast<int>(world.x + r.x - textNode.LocalRect().x + r.width * fx),
            static_cast<int>(world.y + r.y - textNode.LocalRect().y + r.height * fy));
    };
    // The middle of a caret 3 units wide, well away from its edges, where the colour could be
    // mixed.
    EXPECT_TRUE(ColourNear(pixel(caret, 0.5f, 0.5f), kGreen));
    // Between the letters the selection's colour shows.
    int blue = 0;
    // Takes about 19 samples along the selection at a tenth of its height. Letters may cover some
    // of them, so more than five blue ones are enough.
    for (float fx = 0.05f; fx < 1.0f; fx += 0.05f)
        blue += ColourNear(pixel(selection, fx, 0.1f), kBlue) ? 1 : 0;
    EXPECT_GT(blue, 5);
}

TEST_F(RenderTest, PngHoldsThePixelsOfTheCanvas)
{
    Solid(Add(scene.Root(), "Left", {0, 0, 50, 100}), kRed);
    canvas->Render(scene, kBlack);
    const mirvella::testing::TempDir dir; // its own folder: runs of other users or in parallel
    const auto file = dir.path / "render-test.png";
    std::string error;
    ASSERT_TRUE(canvas->SavePng(file, error)) << error;
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    // This format has its bytes in the order red, green, blue, alpha on every machine, so the
    // offsets 0 to 3 below hold whatever layout the loader chose.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 100);
    EXPECT_EQ(rgba->h, 100);
    // The pitch is the length of a row in bytes and may include padding, so rows are stepped by it
    // and not by width × 4.
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + 50 * rgba->pitch;
    EXPECT_EQ(row[10 * 4 + 0], 255); // red on the left
    EXPECT_EQ(row[10 * 4 + 1], 0);
    EXPECT_EQ(row[90 * 4 + 0], 0); // black on the right
    // The black background must be saved as opaque, not as see-through.
    EXPECT_EQ(row[90 * 4 + 3], 255);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
}

TEST_F(RenderTest, PngIntoAMissingFolderFailsWithAMessage)
{
    std::string error;
    EXPECT_FALSE(canvas->SavePng("/nonexistent-folder/out.png", error));
    // The message has to name the file, so that whoever reads it knows which path failed.
    EXPECT_NE(error.find("/nonexistent-folder/out.png"), std::string::npos);
}

TEST(OffscreenCanvasTest, RefusesSizesOutsideTheRange)
{
    std::string error;
    // A refused size gives a null canvas and a message, both for a width of zero and for one that
    // is too large.
    EXPECT_EQ(OffscreenCanvas::Create(0, 10, error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(OffscreenCanvas::Create(10, 20000, error), nullptr);
}

TEST(OffscreenCanvasTest, ResizeKeepsDrawing)
{
    std::string error;
    auto canvas = OffscreenCanvas::Create(10, 10, error);
    ASSERT_NE(canvas, nullptr) << error;
    ASSERT_TRUE(canvas->Resize(40, 30, error)) << error;
    EXPECT_EQ(canvas->Width(), 40);
    Scene scene(40, 30);
    Node& box = scene.Root().AddChild("Box");
    box.SetSizeDelta({40, 30});
    box.AddImage().color = kRed;
    canvas->Render(scene, kBlack);
    // This pixel lies outside the first 10 × 10 canvas, so it can only be red if the surface
    // really grew.
    EXPECT_TRUE(ColourNear(canvas->PixelAt(35, 25), kRed));
    // A size that is refused must leave the canvas as it was and usable.
    EXPECT_FALSE(canvas->Resize(0, 0, error));
    EXPECT_EQ(canvas->Width(), 40); // the old canvas stays
}

} // namespace
} // namespace mirvella::ui::render

namespace mirvella::ui::render {
namespace {

// The change check an idle window relies on: the same picture gives the same answer, and any
// visible change is seen.
TEST_F(RenderTest, ChangeCheckSeesEveryVisibleChangeAndNothingElse)
{
    Node& box = Add(scene.Root(), "Box", {10, 10, 20, 20});
    Image& image = Solid(box, kRed);
    Node& label = Add(scene.Root(), "Label", {40, 40, 50, 20});
    Text& text = label.AddText();
    text.text = "1";
    Renderer& painter = canvas->Painter();
    EXPECT_TRUE(painter.HasChanged(scene)); // never drawn
    // Each call also remembers the scene it has just looked at, so a second call without a change
    // in between answers no. The changes below are therefore checked one at a time, each against
    // the state before it.
    EXPECT_FALSE(painter.HasChanged(scene));
    scene.Update(0.1f);
    EXPECT_FALSE(painter.HasChanged(scene)); // time alone changes nothing

    image.color = kGreen;
    EXPECT_TRUE(painter.HasChanged(scene));
    box.SetAnchoredPosition({11, 10});
    EXPECT_TRUE(painter.HasChanged(scene));
    text.text = "2";
    EXPECT_TRUE(painter.HasChanged(scene));
    image.fillAmount = 0.5f;
    EXPECT_TRUE(painter.HasChanged(scene));
    label.SetShown(false);
    EXPECT_TRUE(painter.HasChanged(scene));
    // The nodes stay as they are; a different screen size alone counts as a change.
    scene.SetScreenSize(100, 120);
    EXPECT_TRUE(painter.HasChanged(scene));
    EXPECT_FALSE(painter.HasChanged(scene));
}

} // namespace
} // namespace mirvella::ui::render

namespace mirvella::ui::render {
namespace {

// A value that differs from `v`, of the same type.
template <class T> void Perturb(T& v)
{
    // The order of the branches matters: a bool has to be caught before the last one, where adding
    // 1 to true would leave it true. An enum value may end up without a name, which does no harm
    // as it is only compared and never drawn. A colour's red jumps to the other side of 0.5, so it
    // always differs and stays within 0..1.
    if constexpr (std::is_same_v<T, bool>)
        v = !v;
    else if constexpr (std::is_enum_v<T>)
        v = static_cast<T>(static_cast<std::underlying_type_t<T>>(v) + 1);
    else if constexpr (std::is_same_v<T, std::string>)
        v += "x";
    else if constexpr (std::is_same_v<T, Color>)
        v.r = v.r > 0.5f ? 0.25f : 0.75f;
    else if constexpr (std::is_same_v<T, Rect>)
        v.x += 0.25f;
    else
        v += static_cast<T>(1);
}

// Changes field `index` of the look, checks that the picture counts as changed, and puts the
// field back; returns the indices that went unseen.
template <class Look, size_t... I>
std::vector<size_t> UnseenFields(
    Renderer& painter, const Scene& scene, Look& look, std::index_sequence<I...>)
{
    std::vector<size_t> unseen;
    // Takes the field by reference, so the change reaches the component in the scene and not a
    // copy.
    auto check = [&](auto& field, size_t index) {
        const auto before = field;
        Perturb(field);
        if (!painter.HasChanged(scene))
            unseen.push_back(index);
        field = before;
        // Makes the restored state the one to compare with next. Without this call the following
        // field would be reported as seen merely because this one had gone back.
        painter.HasChanged(scene);
    };
    // The tuple must refer to the fields of the look. With copies in it the scene would never
    // change and every index would come back as unseen. The fold over the comma then checks the
    // fields strictly from first to last.
    auto fields = Look::Fields(look);
    (check(std::get<I>(fields), I), ...);
    return unseen;
}

template <class Look>
std::vector<size_t> UnseenFields(Renderer& painter, const Scene& scene, Look& look)
{
    // The call inside decltype is never run; only its type is needed to count the fields. A field
    // added to the tuple is thus covered without a change here.
    constexpr size_t kCount = std::tuple_size_v<decltype(Look::Fields(look))>;
    return UnseenFields(painter, scene, look, std::make_index_sequence<kCount>());
}

// Every field a component says it draws is part of the change check: changing any one of them
// alone asks for a redraw.
TEST_F(RenderTest, ChangeCheckSeesEveryFieldAnImageOrTextDraws)
{
    Node& box = Add(scene.Root(), "Box", {10, 10, 20, 20});
    Image& image = Solid(box, kRed);
    image.texture = "missing.png";
    Node& label = Add(scene.Root(), "Label", {40, 40, 50, 20});
    Text& text = label.AddText();
    text.text = "1";
    Renderer& painter = canvas->Painter();
    // Takes the first look at the scene. Otherwise the first field would pass only because nothing
    // had been compared before.
    painter.HasChanged(scene);

    // The cast makes the template work on the look type, whose Fields lists what is drawn.
    // Comparing with an empty list prints the indices of the missed fields on a failure.
    EXPECT_EQ(UnseenFields(painter, scene, static_cast<ImageLook&>(image)), std::vector<size_t>{});
    EXPECT_EQ(UnseenFields(painter, scene, static_cast<TextLook&>(text)), std::vector<size_t>{});
    EXPECT_FALSE(painter.HasChanged(scene)); // every field went back
}

TEST_F(RenderTest, ChangeCheckSeesTheEditingFieldsCaretSelectionAndColours)
{
    Node& edit = ui::testing::MakeInputField(scene.Root(), {10, 10, 80, 30});
    InputField& field = *edit.GetInputField();
    field.SetValue("abc");
    Renderer& painter = canvas->Painter();
    // Sets the state to compare with, so that the first check below answers for the caret alone.
    painter.HasChanged(scene);

    field.SetCaret(1);
    EXPECT_TRUE(painter.HasChanged(scene));
    field.SetCaret(2, true); // a selection from 1 to 2
    EXPECT_TRUE(painter.HasChanged(scene));
    field.caretColor = kRed;
    EXPECT_TRUE(painter.HasChanged(scene));
    field.caretWidth = 3.0f;
    EXPECT_TRUE(painter.HasChanged(scene));
    field.selectionColor = kGreen;
    EXPECT_TRUE(painter.HasChanged(scene));
    // With nothing changed since the last answer, a field with a selection must not go on asking
    // for a redraw.
    EXPECT_FALSE(painter.HasChanged(scene));
}

} // namespace
} // namespace mirvella::ui::render
