// The widgets on real nodes with real text measurement, and their pure rules.
#include "app/presentation/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "tests/support/SceneDevice.h"

namespace mirvella {
namespace {

using presentation::Template;

// The forms are separated by a bar, and the number decides which one is returned.
struct SufCase {
    const char* name;
    int num;
    const char* forms;
    const char* want;
};

// With three forms, 1 takes the first, a last digit of 2 to 4 takes the third unless the last two
// digits are 12 to 14, and the rest take the second. So 22 gives C, while 112, ending in 12, gives
// B; 21 also gives B, since only 1 itself takes the first. With two forms, 1 takes the first and
// other numbers the second. An empty piece between bars still counts as a form.
const SufCase kSufCases[] = {
    {"ZeroTakesTheSecond", 0, "A|B|C", "B"},
    {"OneTakesTheFirst", 1, "A|B|C", "A"},
    {"TwoTakesTheThird", 2, "A|B|C", "C"},
    {"FourTakesTheThird", 4, "A|B|C", "C"},
    {"FiveTakesTheSecond", 5, "A|B|C", "B"},
    {"ElevenTakesTheSecond", 11, "A|B|C", "B"},
    {"TwelveIsNotPaucal", 12, "A|B|C", "B"},
    {"FourteenIsNotPaucal", 14, "A|B|C", "B"},
    {"TwentyOneTakesTheSecond", 21, "A|B|C", "B"},
    {"TwentyTwoTakesTheThird", 22, "A|B|C", "C"},
    {"HundredFourTakesTheThird", 104, "A|B|C", "C"},
    {"HundredTwelveIsNotPaucal", 112, "A|B|C", "B"},
    {"NegativeTwoTakesTheSecond", -2, "A|B|C", "B"}, // remainders keep the sign
    {"TwoFormsOneTakesTheFirst", 1, "A|B", "A"},
    {"TwoFormsTwoTakesTheSecond", 2, "A|B", "B"},
    {"TwoFormsTwentyOneTakesTheSecond", 21, "A|B", "B"},
    {"EmptyFormsAreKept", 3, "A||", ""},
    {"SingleFormIsTheOnlyAnswer", 5, "A", "A"},
};

class TextSufTest : public ::testing::TestWithParam<SufCase> { };

TEST_P(TextSufTest, PicksTheForm)
{
    const SufCase& c = GetParam();
    EXPECT_EQ(presentation::TextSuf(c.num, c.forms), c.want);
}

INSTANTIATE_TEST_SUITE_P(Widgets, TextSufTest, ::testing::ValuesIn(kSufCases),
    [](const auto& info) { return std::string(info.param.name); });

struct ValidateCase {
    const char* name;
    char32_t c;
    // The kind of field: 101 for a name, 103 for a login, 102 for a password and 0 for plain text.
    int type;
    bool taken;
};

// The name kind refuses punctuation but must accept letters beyond ASCII, digits and the blank.
// The login kind refuses the blank and the plus but accepts the four signs listed. The same
// underscore is therefore refused under 101 and taken under 103.
const ValidateCase kValidateCases[] = {
    {"NameRejectsUnderscore", U'_', 101, false},
    {"NameRejectsHyphen", U'-', 101, false},
    {"NameRejectsAt", U'@', 101, false},
    {"NameTakesLatin", U'a', 101, true},
    {"NameTakesCyrillic", U'ж', 101, true},
    {"NameTakesAccented", U'ñ', 101, true},
    {"NameTakesDigit", U'7', 101, true},
    {"NameTakesBlank", U' ', 101, true},
    {"LoginRejectsBlank", U' ', 103, false},
    {"LoginRejectsPlus", U'+', 103, false},
    {"LoginTakesUnderscore", U'_', 103, true},
    {"LoginTakesHyphen", U'-', 103, true},
    {"LoginTakesDot", U'.', 103, true},
    {"LoginTakesAt", U'@', 103, true},
    {"LoginTakesLetter", U'Z', 103, true},
    {"PasswordTakesAnything", U'+', 102, true},
    {"PlainTakesAnything", U'_', 0, true},
};

class EditValidateTest : public ::testing::TestWithParam<ValidateCase> { };

TEST_P(EditValidateTest, FiltersByKind)
{
    const ValidateCase& c = GetParam();
    // A taken character comes back unchanged and a refused one as the null character, which the
    // field must drop instead of inserting.
    EXPECT_EQ(presentation::UIEditValidate(c.c, c.type), c.taken ? c.c : U'\0');
}

INSTANTIATE_TEST_SUITE_P(Widgets, EditValidateTest, ::testing::ValuesIn(kValidateCases),
    [](const auto& info) { return std::string(info.param.name); });

// Deriving from SceneDevice makes scene, main and Open direct members of each test.
class WidgetsTest : public ::testing::Test, public testing::SceneDevice {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Open(false, error)) << error;
        main->ScreenInit(); // unit 32.4 at 540 × 960
        // The unit is read after ScreenInit, which works it out for the screen. It is a copy, so a
        // test that changes the screen size has to read it again.
        u = main->baseUnit;
        parent = main->listButtonsObj;
    }
    Main& M() { return *main; }
    float u = 0;
    ui::Node* parent = nullptr;
};

TEST_F(WidgetsTest, ButtonCreateStylesTheTextAndReplacesTheHandlers)
{
    ui::Node& b = presentation::Instantiate(Template::Button, *parent);
    // The first handler adds 100 and the second 1, so the total after one click tells which ran: 1
    // means only the new one, 101 would mean both.
    int calls = 0;
    M().UIButtonCreate(b, "old", 4, [&calls] { calls += 100; });
    M().UIButtonCreate(b, "Retry", 23, [&calls] { ++calls; });
    const ui::Text& t = *b.Find("Text")->GetText();
    EXPECT_EQ(t.text, "Retry");
    EXPECT_TRUE(t.bold);
    EXPECT_EQ(t.color, M().ButtonStyleAt(23).fontColor);
    EXPECT_EQ(b.GetImage()->color, M().ButtonStyleAt(23).bgColor);
    b.GetButton()->Click();
    EXPECT_EQ(calls, 1);
    // Creating again on the same node without a handler must also clear the previous one, or a
    // reused button would still perform its old action.
    M().UIButtonCreate(b, "None", 4); // no handler: none is left
    EXPECT_EQ(b.GetButton()->ListenerCount(), 0);
}

TEST_F(WidgetsTest, ButtonOfGivenWidthKeepsItAndPadsItsText)
{
    ui::Node& b = presentation::Instantiate(Template::Button, *parent);
    M().UIButtonCreate(b, "A fairly long answer that must wrap onto a second line", 1);
    // The third argument is the outer width in pixels, 324 here. Row 1 has a horizontal padding of
    // 1.2 units for both sides together, which leaves 8.8 units, or 285.12 pixels, for the text.
    ui::Node& sized = M().UIButtonUpdate(b, 1, 10 * u);
    const ui::Node& text = *b.Find("Text");
    EXPECT_EQ(&sized, &b);
    EXPECT_NEAR(b.Size().x, 10 * u, 1e-3f);
    EXPECT_NEAR(text.Size().x, 8.8f * u, 1e-3f);
    EXPECT_EQ(text.GetText()->fontSize, 32);
    const float line = ui::SharedFonts().LineHeight(ui::FontStyle::Normal, 32);
    // One and a half lines separates wrapped from unwrapped text without depending on the exact
    // number of lines or their spacing.
    EXPECT_GT(text.Size().y, 1.5f * line); // wrapped at the final width
    EXPECT_NEAR(b.Size().y, 0.7f * u + text.Size().y, 1e-3f);
}

TEST_F(WidgetsTest, ButtonOfNaturalWidthIsItsTextPlusPadding)
{
    ui::Node& b = presentation::Instantiate(Template::Button, *parent);
    M().UIButtonCreate(b, "Yes", 1);
    // A width of 0 asks for the natural width: the text on one line plus 1.2 units, that is 38.88
    // pixels.
    M().UIButtonUpdate(b, 1, 0);
    const ui::Text& t = *b.Find("Text")->GetText();
    EXPECT_NEAR(b.Size().x, t.PreferredWidth() + 1.2f * u, 1e-3f);
    EXPECT_NEAR(b.Find("Text")->Size().y, ui::SharedFonts().LineHeight(ui::FontStyle::Normal, 32),
        1e-3f); // one line
}

TEST_F(WidgetsTest, FontSizeIsTheWholePartOfUnitTimesSize)
{
    ui::Node& b = presentation::Instantiate(Template::Button, *parent);
    M().UIButtonCreate(b, "x", 0); // 1.5 units: 48.6 px
    M().UIButtonUpdate(b, 0, 0);
    // The fraction is cut off, not rounded; rounding 48.6 would give 49.
    EXPECT_EQ(b.Find("Text")->GetText()->fontSize, 48);
}

TEST_F(WidgetsTest, TextOfGivenWidthIsThatWidthLessPadding)
{
    ui::Node& t = presentation::Instantiate(Template::Text, *parent);
    M().UITextCreate(t, "Profile", 14); // padding (0.5, 0.5)
    M().UITextUpdate(t, 14, 10 * u);
    // A text node has no outer box, so its own width is the given one less the padding: 10 minus
    // 0.5 units, or 307.8 pixels.
    EXPECT_NEAR(t.Size().x, 9.5f * u, 1e-3f);
    EXPECT_NEAR(t.Size().y, 0.5f * u + t.GetText()->PreferredHeight(), 1e-3f);
    M().UITextUpdate(t, 14, 0);
    // With width 0 the padding is added to the measured text instead of being taken away from a
    // given width.
    EXPECT_NEAR(t.Size().x, t.GetText()->PreferredWidth() + 0.5f * u, 1e-3f);
}

TEST_F(WidgetsTest, ImageButtonSizesButtonAndImage)
{
    ui::Node& b = presentation::Instantiate(Template::ImageButton, *parent);
    const presentation::Sprite star{0xF4CE, ""};
    bool clicked = false;
    M().UIButtonImageCreate(
        b, {1, 0, 0, 1}, [&clicked] { clicked = true; }, &star);
    // The first two numbers size the button and the last two the image inside it. They are pixels
    // and are not multiplied by the base unit.
    M().UIButtonImageUpdate(b, {80, 60, 40, 30});
    const ui::Node& image = *b.Find("Image");
    EXPECT_EQ(image.GetImage()->glyph, 0xF4CEu);
    EXPECT_EQ(image.GetImage()->color, (ui::Color{1, 0, 0, 1}));
    EXPECT_EQ(image.Size(), (ui::Vec2{40, 30}));
    EXPECT_EQ(b.Size(), (ui::Vec2{80, 60}));
    b.GetButton()->Click();
    EXPECT_TRUE(clicked);
}

TEST_F(WidgetsTest, EditFieldTakesItsKindLimitAndColours)
{
    ui::Node& e = presentation::Instantiate(Template::Edit, *parent);
    M().UIEditCreate(e, "Ann", 24, "Name", 15, 101);
    // The reference is used again after the second UIEditCreate, so that call must set up the
    // existing field and not replace it.
    ui::InputField& field = *e.GetInputField();
    // An edit field gives the style's slots other uses: fontColorOk colours the caret, bgColorOk
    // the selection, fontColorFail the placeholder and bgColor the underline.
    const buttonStyle s = M().ButtonStyleAt(24);
    EXPECT_EQ(field.Value(), "Ann");
    EXPECT_EQ(field.characterLimit, 15);
    EXPECT_EQ(field.caretColor, s.fontColorOk);
    EXPECT_EQ(field.selectionColor, s.bgColorOk);
    EXPECT_EQ(e.Find("Placeholder")->GetText()->text, "Name");
    EXPECT_EQ(e.Find("Placeholder")->GetText()->color, s.fontColorFail);
    EXPECT_EQ(e.Find("Bottom")->GetImage()->color, s.bgColor);
    // Kind 101 drops the underscore and the hyphen, so only b and c are added after Ann.
    field.TypeText("_b-c");
    EXPECT_EQ(field.Value(), "Annbc");

    // Reusing the node with kind 102 must replace the value, the kind and the filter together; a
    // leftover name filter would swallow the underscore typed next.
    M().UIEditCreate(e, "", 24, "Password", 15, 102);
    EXPECT_EQ(field.kind, ui::InputKind::Password);
    field.TypeText("_x");
    EXPECT_EQ(field.Value(), "_x"); // the name filter is gone
}

TEST_F(WidgetsTest, EditFieldIsOneLineHighWithAThinUnderline)
{
    ui::Node& e = presentation::Instantiate(Template::Edit, *parent);
    M().UIEditCreate(e, "", 24, "Login", 50, 103);
    M().UIEditUpdate(e, 24, 10 * u);
    const float h = ui::SharedFonts().LineHeight(ui::FontStyle::Normal, 32);
    EXPECT_NEAR(e.Size().x, 10 * u, 1e-3f);
    EXPECT_NEAR(e.Size().y, 0.5f * u + h, 1e-3f); // empty, yet as high as a line of text
    // The underline is 5% of the line height, rounded up to whole pixels, so it cannot vanish at
    // small sizes: a line of 37 pixels gives 1.85 and thus 2.
    const float t = std::ceil(h * 0.05f);
    EXPECT_EQ(e.Find("Bottom")->Size().y, t);
    EXPECT_EQ(e.GetInputField()->caretWidth, t);
    // The text sits inside the padding: inset by half the vertical padding at both sides.
    EXPECT_NEAR(e.Find("Text")->Size().x, 10 * u - 0.5f * u, 1e-3f);
    // The height loses less than the width: 0.15 units in total, 4.86 pixels, against 0.5 units
    // across.
    EXPECT_NEAR(e.Find("Text")->Size().y, e.Size().y - 0.15f * u, 1e-3f);
}

TEST_F(WidgetsTest, ObjectRemoveHidesRenamesAndFreesAtFrameEnd)
{
    ui::Node& b = presentation::Instantiate(Template::Button, *parent);
    b.SetName("Button_part_3");
    M().ObjectRemove(b);
    // The node is hidden and renamed at once but stays in memory until the frame ends, so b may
    // still be read here.
    EXPECT_FALSE(b.IsShownSelf());
    EXPECT_EQ(b.Name(), "Object_for_remove");
    EXPECT_EQ(parent->Find("Button_part_3"), nullptr);
    EXPECT_EQ(parent->Find("Object_for_remove"), nullptr); // destroyed nodes are never found
    // This frees the node, and b must not be used after it.
    scene.EndFrame();
    EXPECT_TRUE(parent->Children().empty());
}

} // namespace
} // namespace mirvella
