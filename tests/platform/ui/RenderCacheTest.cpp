// What the renderer keeps between frames must never show an old picture: the blend written
// straight into the surface gives SDL's own pixels, a text changed after its lines were kept is
// drawn anew, and a canvas keeps its pixels only while the scene would look the same.
#include "platform/ui/render/Capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Text.h"

#include "UiFixtures.h"

namespace mirvella::ui::render {
namespace {

const Color kBlack{0, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};

// Every pixel of two surfaces of the same size and format; the first difference is named.
::testing::AssertionResult SamePixels(SDL_Surface* actual, SDL_Surface* expected)
{
    if (actual->w != expected->w || actual->h != expected->h)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < actual->h; ++y) {
        const auto* a = static_cast<const Uint32*>(actual->pixels) + y * actual->pitch / 4;
        const auto* e = static_cast<const Uint32*>(expected->pixels) + y * expected->pitch / 4;
        for (int x = 0; x < actual->w; ++x)
            if (a[x] != e[x])
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                     << std::hex << a[x] << ", not " << e[x];
    }
    return ::testing::AssertionSuccess();
}

// A 256×256 ARGB surface in which every channel takes every value 0..255 somewhere.
SDL_Surface* AllValuesSurface()
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 256; ++y) {
        auto* row = static_cast<Uint32*>(s->pixels) + y * s->pitch / 4;
        for (int x = 0; x < 256; ++x)
            row[x] = (Uint32(y) << 24) | (Uint32(x) << 16) | (Uint32(255 - x) << 8)
                | Uint32((x * 7 + y * 13) & 255);
    }
    return s;
}

struct BlendCase {
    const char* name;
    SDL_Color color;
};
const BlendCase kBlendCases[] = {
    {"FaintestWhite", {255, 255, 255, 1}},
    {"HalfBlackCover", {0, 0, 0, 128}},
    {"NearlyOpaqueRed", {255, 0, 0, 254}},
    {"OddColourAndAlpha", {37, 200, 91, 77}},
    {"FullWhiteHalf", {255, 255, 255, 127}},
};

class BlendFillTest : public ::testing::TestWithParam<BlendCase> { };

// The fast blend must be pixel for pixel what SDL's software renderer draws, or every cover and
// shadow would change its look with the speed-up.
TEST_P(BlendFillTest, MatchesSdlsSoftwareBlendOnEveryChannelValue)
{
    const SDL_Color c = GetParam().color;
    SDL_Surface* bySdl = AllValuesSurface();
    SDL_Surface* ours = AllValuesSurface();
    SDL_Renderer* soft = SDL_CreateSoftwareRenderer(bySdl);
    ASSERT_NE(soft, nullptr) << SDL_GetError();
    SDL_SetRenderDrawBlendMode(soft, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(soft, c.r, c.g, c.b, c.a);
    const SDL_Rect area{3, 0, 250, 256}; // leaves columns untouched on both sides
    SDL_RenderFillRect(soft, &area);
    SDL_RenderFlush(soft);

    EXPECT_TRUE(BlendFillArgb(ours, area, c));
    EXPECT_TRUE(SamePixels(ours, bySdl));
    SDL_DestroyRenderer(soft);
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(ours);
}

INSTANTIATE_TEST_SUITE_P(Colours, BlendFillTest, ::testing::ValuesIn(kBlendCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlendFillArgbTest, RefusesOtherPixelFormatsAndLeavesThemAlone)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(s, nullptr, 0x11223344u);
    EXPECT_FALSE(BlendFillArgb(s, {0, 0, 4, 4}, {0, 0, 0, 128}));
    EXPECT_EQ(static_cast<const Uint32*>(s->pixels)[5], 0x11223344u);
    SDL_FreeSurface(s);
}

// A 120×60 screen with one text; renders are compared with a canvas that has never drawn.
class TextCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        canvas = OffscreenCanvas::Create(120, 60, error);
        ASSERT_NE(canvas, nullptr) << error;
        fresh = OffscreenCanvas::Create(120, 60, error);
        ASSERT_NE(fresh, nullptr) << error;
        label = &ui::testing::PlaceAt(scene.Root(), "Label", {5, 5, 110, 50});
        text = &label->AddText();
        text->text = "Cached";
        text->fontSize = 16;
        text->color = kWhite;
    }

    // What a renderer that never saw the scene before draws now.
    SDL_Surface* Reference()
    {
        std::string error;
        fresh = OffscreenCanvas::Create(120, 60, error);
        fresh->Render(scene, kBlack);
        return fresh->Surface();
    }

    Scene scene{120, 60};
    std::unique_ptr<OffscreenCanvas> canvas;
    std::unique_ptr<OffscreenCanvas> fresh;
    Node* label = nullptr;
    Text* text = nullptr;
};

struct TextChange {
    const char* name;
    std::function<void(Node&, Text&)> apply;
};
const TextChange kTextChanges[] = {
    {"SameLengthText", [](Node&, Text& t) { t.text = "Cachet"; }},
    {"LongerTextThatWraps", [](Node&, Text& t) { t.text = "Cached lines are drawn again"; }},
    {"Colour",
        [](Node&, Text& t) {
            t.color = {0, 1, 0, 1};
        }},
    {"AlphaOnly", [](Node&, Text& t) { t.color.a = 0.5f; }},
    {"FontSize", [](Node&, Text& t) { t.fontSize = 20; }},
    {"Bold", [](Node&, Text& t) { t.bold = true; }},
    {"Italic", [](Node&, Text& t) { t.italic = true; }},
    {"HorizontalAlignment", [](Node&, Text& t) { t.hAlign = HAlign::Right; }},
    {"VerticalAlignment", [](Node&, Text& t) { t.vAlign = VAlign::Bottom; }},
    {"WrapOff",
        [](Node&, Text& t) {
            t.text = "Cached lines are drawn again";
            t.wrap = false;
        }},
    {"NodeResized",
        [](Node& n, Text&) {
            n.SetSizeDelta({60, 50});
        }},
    {"NodeMoved",
        [](Node& n, Text&) {
            n.SetAnchoredPosition({9, 2});
        }},
};

class TextChangeTest : public TextCacheTest, public ::testing::WithParamInterface<TextChange> { };

TEST_P(TextChangeTest, TextChangedAfterBeingKeptIsDrawnAnew)
{
    canvas->Render(scene, kBlack);
    canvas->Painter(); // the next render draws, its text from what was kept
    canvas->Render(scene, kBlack);
    GetParam().apply(*label, *text);
    canvas->Render(scene, kBlack);
    EXPECT_FALSE(canvas->LastRenderWasSkipped());
    EXPECT_TRUE(SamePixels(canvas->Surface(), Reference()));
}

INSTANTIATE_TEST_SUITE_P(Changes, TextChangeTest, ::testing::ValuesIn(kTextChanges),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextCacheTest, TextChangedAndChangedBackShowsTheFirstTextAgain)
{
    canvas->Render(scene, kBlack);
    text->text = "Other";
    canvas->Render(scene, kBlack);
    text->text = "Cached";
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(SamePixels(canvas->Surface(), Reference()));
}

// With room for a single text texture every line drops the others, those of its own text too:
// the picture must still be whole and right.
TEST_F(TextCacheTest, LinesStayRightWhenTheTextTexturesAreDroppedWhileDrawing)
{
    text->text = "First line\nSecond line";
    Node& other = ui::testing::PlaceAt(scene.Root(), "Other", {5, 40, 110, 18});
    Text& second = other.AddText();
    second.text = "More";
    second.color = kWhite;
    canvas->Painter().Textures().textLimit = 1;
    for (int frame = 0; frame < 3; ++frame) {
        canvas->Painter(); // draw in full each time
        canvas->Render(scene, kBlack);
        EXPECT_TRUE(SamePixels(canvas->Surface(), Reference())) << "frame " << frame;
    }
}

// Entries of nodes that are gone do not pile up as screens come and go.
TEST_F(TextCacheTest, EntriesOfRemovedNodesAreDropped)
{
    std::vector<Node*> labels;
    for (int i = 0; i < 200; ++i) {
        Node& n = ui::testing::PlaceAt(scene.Root(), "Many", {0, 0, 50, 20});
        n.AddText().text = std::to_string(i);
        labels.push_back(&n);
    }
    canvas->Render(scene, kBlack);
    EXPECT_EQ(canvas->Painter().CachedTextCount(), 201u);
    for (Node* n : labels)
        n->Destroy();
    scene.Update(0.0f);
    canvas->Render(scene, kBlack);
    EXPECT_EQ(canvas->Painter().CachedTextCount(), 1u);
    EXPECT_TRUE(SamePixels(canvas->Surface(), Reference()));
}

// A 40×40 screen with one half-transparent box.
class CanvasSkipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        canvas = OffscreenCanvas::Create(40, 40, error);
        ASSERT_NE(canvas, nullptr) << error;
        box = &ui::testing::PlaceAt(scene.Root(), "Box", {10, 10, 20, 20});
        image = &box->AddImage();
        image->color = {1, 0, 0, 0.5f};
    }

    Scene scene{40, 40};
    std::unique_ptr<OffscreenCanvas> canvas;
    Node* box = nullptr;
    Image* image = nullptr;
};

TEST_F(CanvasSkipTest, UnchangedSceneKeepsItsPixelsWithoutDrawing)
{
    canvas->Render(scene, kBlack);
    EXPECT_FALSE(canvas->LastRenderWasSkipped()); // the first render always draws
    const Color before = canvas->PixelAt(20, 20);
    scene.Update(0.5f);
    canvas->Render(scene, kBlack);
    EXPECT_TRUE(canvas->LastRenderWasSkipped());
    EXPECT_EQ(canvas->PixelAt(20, 20), before);
    EXPECT_EQ(canvas->PixelAt(20, 20).r, Color::Rgba(128, 0, 0).r);
}

struct SkipBreaker {
    const char* name;
    std::function<void(OffscreenCanvas&, Image&, Color&)> apply;
};
const SkipBreaker kSkipBreakers[] = {
    {"ImageColour", [](OffscreenCanvas&, Image& i, Color&) { i.color.a = 0.75f; }},
    {"Background",
        [](OffscreenCanvas&, Image&, Color& bg) {
            bg = {0, 0, 1, 1};
        }},
    {"PainterDrewOverThePicture",
        [](OffscreenCanvas& c, Image&, Color&) {
            c.Painter().Clear({0, 1, 0, 1});
        }},
    {"PainterHandedOut", [](OffscreenCanvas& c, Image&, Color&) { c.Painter(); }},
    {"SurfaceHandedOut",
        [](OffscreenCanvas& c, Image&, Color&) { SDL_FillRect(c.Surface(), nullptr, 0); }},
};

class CanvasSkipBreakerTest : public CanvasSkipTest,
                              public ::testing::WithParamInterface<SkipBreaker> { };

TEST_P(CanvasSkipBreakerTest, DrawsInFullAgain)
{
    Color background = kBlack;
    canvas->Render(scene, background);
    GetParam().apply(*canvas, *image, background);
    canvas->Render(scene, background);
    EXPECT_FALSE(canvas->LastRenderWasSkipped());
    std::string error;
    auto fresh = OffscreenCanvas::Create(40, 40, error);
    fresh->Render(scene, background);
    EXPECT_TRUE(SamePixels(canvas->Surface(), fresh->Surface()));
}

INSTANTIATE_TEST_SUITE_P(Breakers, CanvasSkipBreakerTest, ::testing::ValuesIn(kSkipBreakers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::ui::render
