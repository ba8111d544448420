// The edit field: the per-character filter, the character limit in code points, masking, caret
// movement and deletion over multi-byte characters, selection, and copy and paste.

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "UiFixtures.h"
#include "platform/ui/Utf8.h"

namespace mirvella::ui {
namespace {

using testing::MakeInputField;

// Letters, digits and the blank pass; everything else is dropped (a profile-name filter).
char32_t NameFilter(std::string_view, int, char32_t ch)
{
    // The letter test is four plain code point ranges, basic Latin and Cyrillic а to я in both
    // cases. A letter outside them, such as ё or é, is rejected.
    const bool letter = (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z')
        || (ch >= U'а' && ch <= U'я') || (ch >= U'А' && ch <= U'Я');
    const bool digit = ch >= U'0' && ch <= U'9';
    // The conditional binds more loosely than ||, so all three tests together choose between ch
    // and 0. Returning 0 is how a filter rejects a character.
    return letter || digit || ch == U' ' ? ch : 0;
}

// Shows that a filter may replace as well as reject. Small ASCII letters stand 32 above their
// capitals, so m (109) becomes M (77); other characters pass unchanged.
char32_t UpperAscii(std::string_view, int, char32_t ch)
{
    return ch >= U'a' && ch <= U'z' ? ch - 32 : ch;
}

// Names the validator a table row wants; the test body turns it into the function, and None leaves
// the field's validator unset.
enum class Filter { None, Name, Upper };

// One row of the typing table: the field's settings, the text typed in one call and the value it
// should leave. The number of code points in expected is also where the caret should end.
struct TypingCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // GoogleTest accepts there.
    const char* name;
    Filter filter;
    // Counted in code points; 0 means no limit.
    int limit;
    std::string typed;
    std::string expected;
};

// GoogleTest finds this overload by argument type and uses it in its messages; without it a
// failing row would be printed as raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os)
{
    *os << c.name;
}

// In the malformed row, \xff can't begin a character, \xc3 lacks its second byte because z
// follows, and \xe2\x82 is a three-byte character cut short; z itself must survive. In the row
// with both filter and limit, the filter has to come first: a__b_c_d under a limit of 3 gives abc,
// as the underscores use up no room.
const TypingCase kTypingCases[] = {
    {"FilterDropsRejectedCharacters", Filter::Name, 0, "a_b-c.d", "abcd"},
    {"LimitDropsWhatDoesNotFit", Filter::None, 5, "abcdefgh", "abcde"},
    {"LimitCountsCodePointsNotBytes", Filter::None, 3, "жжжж", "жжж"},
    {"ControlCharactersAndLineBreaksAreDropped", Filter::None, 0, "a\tb\nc\rd\x7f", "abcd"},
    {"MalformedBytesAreDropped", Filter::None, 0, "a\xff\xc3z\xe2\x82", "az"},
    {"RejectedCharactersTakeNoPlaceUnderTheLimit", Filter::Name, 3, "a__b_c_d", "abc"},
    {"FilterMayReplaceTheCharacter", Filter::Upper, 0, "mix3d", "MIX3D"},
    {"LettersOfAnyScriptAndBlanksPass", Filter::Name, 0, "Ivan Иван 2", "Ivan Иван 2"},
    {"FourByteCharactersAreTaken", Filter::None, 2, "😀😀😀", "😀😀"},
};

class InputFieldTypingTest : public ::testing::TestWithParam<TypingCase> { };

TEST_P(InputFieldTypingTest, TypedTextEndsAsExpected)
{
    const TypingCase& c = GetParam();
    Scene scene(400, 400);
    InputField& f = *MakeInputField(scene.Root(), {0, 0, 300, 40}).GetInputField();
    // The limit and validator are applied while text comes in, so both are set before typing.
    f.characterLimit = c.limit;
    if (c.filter == Filter::Name)
        f.validator = NameFilter;
    else if (c.filter == Filter::Upper)
        f.validator = UpperAscii;
    f.TypeText(c.typed);
    EXPECT_EQ(f.Value(), c.expected);
    // The caret counts code points, not bytes: after жжж it is 3, although the text takes 6 bytes.
    EXPECT_EQ(f.Caret(), CountCodePoints(c.expected));
}

INSTANTIATE_TEST_SUITE_P(InputField, InputFieldTypingTest, ::testing::ValuesIn(kTypingCases),
    [](const auto& info) { return std::string(info.param.name); });

class InputFieldTest : public ::testing::Test {
protected:
    InputFieldTest()
        : scene(400, 400)
    {
        node = &MakeInputField(scene.Root(), {0, 0, 300, 40});
        field = node->GetInputField();
    }
    // Goes straight to the field with the fixture's clipboard, so these tests need neither focus
    // nor the event system's routing.
    void Press(Key k, bool shift = false) { field->PressKey({k, shift}, &clipboard); }
    Scene scene;
    Node* node = nullptr;
    InputField* field = nullptr;
    MemoryClipboard clipboard;
};

TEST_F(InputFieldTest, TheFilterSeesTheTextAndCaretBeforeEachCharacter)
{
    struct Call {
        std::string text;
        int caret;
        char32_t ch;
    };
    std::vector<Call> calls;
    field->validator = [&calls](std::string_view text, int caret, char32_t ch) {
        calls.push_back({std::string(text), caret, ch});
        return ch == U'x' ? 0 : ch;
    };
    field->SetValue("ая");
    field->SetCaret(1);
    field->TypeText("бxв");
    EXPECT_EQ(field->Value(), "абвя");
    // Three calls for the three characters of бxв. SetValue ran with the validator already in
    // place and added none, so values set by code bypass it.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "ая");
    EXPECT_EQ(calls[0].caret, 1);
    EXPECT_EQ(calls[0].ch, U'б');
    EXPECT_EQ(calls[1].text, "абя");
    // The accepted б has moved the caret from 1 to 2 before x is offered.
    EXPECT_EQ(calls[1].caret, 2);
    EXPECT_EQ(calls[2].ch, U'в');
}

TEST_F(InputFieldTest, PasswordInputShowsOneMaskPerCodePointAndKeepsTheText)
{
    field->kind = InputKind::Password;
    field->TypeText("pä😀");
    EXPECT_EQ(field->Value(), "pä😀");
    // The text is 1 + 2 + 4 = 7 bytes long but three code points, hence three marks.
    EXPECT_EQ(field->DisplayText(), "***");
    EXPECT_EQ(node->Find("Text")->GetText()->text, "***");
}

TEST_F(InputFieldTest, APasswordNeverReachesTheClipboard)
{
    field->kind = InputKind::Password;
    field->TypeText("secret");
    clipboard.SetText("before");
    Press(Key::SelectAll);
    Press(Key::Copy);
    Press(Key::Cut);
    EXPECT_EQ(clipboard.GetText(), "before");
    // Cut is refused as a whole: if it removed the text without copying it, the password would be
    // lost.
    EXPECT_EQ(field->Value(), "secret");
}

TEST_F(InputFieldTest, ThePlaceholderShowsOnlyWhileTheTextIsEmpty)
{
    Node* placeholder = node->Find("Placeholder");
    EXPECT_TRUE(placeholder->IsShownSelf());
    field->TypeText("a");
    EXPECT_FALSE(placeholder->IsShownSelf());
    Press(Key::Backspace);
    EXPECT_TRUE(placeholder->IsShownSelf());
}

TEST_F(InputFieldTest, BackspaceAndDeleteRemoveWholeMultiByteCharacters)
{
    field->SetValue("aж€😀b"); // 1-, 2-, 3- and 4-byte characters
    EXPECT_EQ(field->Length(), 5);
    // Between the emoji and b, so Backspace takes the four bytes before the caret as one
    // character.
    field->SetCaret(4);
    Press(Key::Backspace); // the emoji
    EXPECT_EQ(field->Value(), "aж€b");
    EXPECT_EQ(field->Caret(), 3);
    field->SetCaret(1);
    Press(Key::Delete); // ж
    EXPECT_EQ(field->Value(), "a€b");
    // Delete takes what follows the caret and leaves the caret at 1, so a second press removes the
    // next character without moving.
    Press(Key::Delete); // €
    EXPECT_EQ(field->Value(), "ab");
    EXPECT_EQ(field->Caret(), 1);
}

TEST_F(InputFieldTest, BackspaceAtTheStartAndDeleteAtTheEndChangeNothing)
{
    int changes = 0;
    field->onValueChanged = [&changes](const std::string&) { ++changes; };
    field->SetValue("ab");
    // Discards notices from setting the value, so only the two keys are counted.
    changes = 0;
    field->SetCaret(0);
    Press(Key::Backspace);
    field->SetCaret(2);
    Press(Key::Delete);
    EXPECT_EQ(field->Value(), "ab");
    EXPECT_EQ(changes, 0);
}

TEST_F(InputFieldTest, ArrowsHomeAndEndMoveByCodePointAndStayInRange)
{
    field->SetValue("жук");
    // SetValue leaves the caret behind the last character.
    EXPECT_EQ(field->Caret(), 3);
    Press(Key::Right);
    EXPECT_EQ(field->Caret(), 3);
    Press(Key::Left);
    EXPECT_EQ(field->Caret(), 2);
    Press(Key::Home);
    Press(Key::Left);
    EXPECT_EQ(field->Caret(), 0);
    field->TypeText("б");
    EXPECT_EQ(field->Value(), "бжук");
    Press(Key::End);
    EXPECT_EQ(field->Caret(), 4);
}

TEST_F(InputFieldTest, ShiftedArrowsSelectAndTypingReplacesTheSelection)
{
    field->SetValue("hello");
    Press(Key::Home);
    // With shift the caret moves while the anchor stays at 0, so two presses select the first two
    // characters.
    Press(Key::Right, true);
    Press(Key::Right, true);
    EXPECT_TRUE(field->HasSelection());
    Press(Key::Copy);
    EXPECT_EQ(clipboard.GetText(), "he");
    field->TypeText("J");
    EXPECT_EQ(field->Value(), "Jllo");
    EXPECT_FALSE(field->HasSelection());
    Press(Key::End, true); // select "llo"
    Press(Key::Left);      // collapses to the selection's start
    // The caret was at 4 and the anchor at 1. Left without shift goes to the lower end of the
    // selection, not one step back to 3.
    EXPECT_EQ(field->Caret(), 1);
    EXPECT_FALSE(field->HasSelection());
}

TEST_F(InputFieldTest, BackspaceRemovesTheSelection)
{
    field->SetValue("abcdef");
    field->SetCaret(1);
    // The second argument keeps the anchor at 1 and moves the caret to 4, selecting bcd.
    field->SetCaret(4, true);
    Press(Key::Backspace);
    EXPECT_EQ(field->Value(), "aef");
    EXPECT_EQ(field->Caret(), 1);
}

TEST_F(InputFieldTest, PasteIsClippedToTheLimitAndFiltered)
{
    field->characterLimit = 5;
    field->validator = NameFilter;
    field->SetValue("ab");
    clipboard.SetText("c_d\ne-fgh");
    Press(Key::Paste);
    // The filter drops the underscore, the line break and the hyphen, leaving cdefgh. With ab in
    // place and a limit of 5 there is room for three more: cde.
    EXPECT_EQ(field->Value(), "abcde");
    EXPECT_EQ(field->Caret(), 5);
}

TEST_F(InputFieldTest, PasteOverASelectionMayUseTheRoomItFrees)
{
    field->characterLimit = 4;
    field->SetValue("abcd");
    field->SetCaret(1);
    field->SetCaret(3, true); // "bc"
    clipboard.SetText("XYZ");
    Press(Key::Paste);
    // Removing bc first leaves two free places, so X and Y fit. Z is what gets dropped, not the d
    // behind the selection.
    EXPECT_EQ(field->Value(), "aXYd");
}

TEST_F(InputFieldTest, ValuesSetByCodeAreCutToTheLimitAndCleaned)
{
    field->characterLimit = 3;
    field->SetValue("пароль");
    // The cut falls after three whole characters, 6 bytes, and never inside one.
    EXPECT_EQ(field->Value(), "пар");
    field->characterLimit = 0;
    field->SetValue("a\xffz");
    EXPECT_EQ(field->Value(), "az");
}

TEST_F(InputFieldTest, TheCaretStaysInsideTheBoxWhenTheTextIsLonger)
{
    // Focus comes first because the field's caret and selection are asked for as they are drawn
    // during editing.
    scene.Events().SetFocus(node);
    Rect caret;
    ASSERT_TRUE(field->CaretRect(caret));
    const float startX = caret.x;
    field->TypeText("ab");
    ASSERT_TRUE(field->CaretRect(caret));
    EXPECT_GT(caret.x, startX);
    field->TypeText(std::string(80, 'W')); // far wider than the 300-pixel field
    ASSERT_TRUE(field->CaretRect(caret));
    const Rect box = node->Find("Text")->LocalRect();
    EXPECT_GT(field->ScrollOffset(), 0.0f);
    // The small margin allows for rounding in the summed widths when the caret rests on the box's
    // right edge.
    EXPECT_LE(caret.Right(), box.Right() + 0.01f);
    EXPECT_GE(caret.x, box.x);
    Press(Key::Home);
    EXPECT_FLOAT_EQ(field->ScrollOffset(), 0.0f);
}

TEST_F(InputFieldTest, SelectionRectSpansTheSelectedCharacters)
{
    scene.Events().SetFocus(node);
    field->SetValue("abcd");
    field->SetCaret(1);
    field->SetCaret(3, true);
    Rect sel;
    ASSERT_TRUE(field->SelectionRect(sel));
    Rect caret;
    ASSERT_TRUE(field->CaretRect(caret));
    EXPECT_GT(sel.width, 0.0f);
    EXPECT_FLOAT_EQ(sel.Right(), caret.x); // the caret sits at the selection's end
    scene.Events().ClearFocus();
    // The selection was not changed, but without focus there is no rectangle to draw.
    EXPECT_FALSE(field->SelectionRect(sel));
}

TEST_F(InputFieldTest, LongRandomEditingKeepsTheFieldConsistent)
{
    // Typing, keys and pastes in a fixed pseudo-random order; after every step the text is valid
    // UTF-8 within the limit and the caret and selection lie inside it.
    field->characterLimit = 12;
    // Besides characters of one to four bytes, the list holds pieces that must add nothing: a line
    // break, a malformed byte and the empty string.
    const char* const pieces[] = {"a", "ж", "€", "😀", "xy", "\n", "\xff", "Zoë ", ""};
    const Key keys[] = {Key::Backspace, Key::Delete, Key::Left, Key::Right, Key::Home, Key::End,
        Key::SelectAll, Key::Copy, Key::Cut, Key::Paste};
    // The fixed seed makes a failing step come back when the same build is run again.
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        const unsigned pick = random() % 3;
        // About a third of the steps type; the rest press a key, with shift held half the time.
        // Copy and Cut fill the clipboard from which Paste later takes its text.
        if (pick == 0)
            field->TypeText(pieces[random() % std::size(pieces)]);
        else
            Press(keys[random() % std::size(keys)], random() % 2 == 0);
        const std::string& v = field->Value();
        // Cleaning must find nothing to remove, which shows that no edit has split a multi-byte
        // character.
        ASSERT_EQ(SanitizeUtf8(v), v) << "step " << step;
        ASSERT_LE(CountCodePoints(v), 12) << "step " << step;
        ASSERT_EQ(field->Length(), CountCodePoints(v));
        ASSERT_GE(field->Caret(), 0);
        ASSERT_LE(field->Caret(), field->Length());
        ASSERT_GE(field->SelectionAnchor(), 0);
        // The anchor needs its own check: an edit that shortens the text could leave it beyond the
        // end while the caret is right.
        ASSERT_LE(field->SelectionAnchor(), field->Length());
    }
}

TEST(Utf8Test, EncodingAndDecodingRoundTrip)
{
    // One character of each UTF-8 length: 1 + 2 + 3 + 4 = 10 bytes for four code points.
    const std::string text = "aж€😀";
    EXPECT_EQ(DecodeUtf8(text), U"aж€😀");
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
    EXPECT_EQ(CountCodePoints(text), 4);
}

TEST(Utf8Test, OverlongAndSurrogateSequencesAreDropped)
{
    // The two bytes would give 0x2F, which fits in one byte; UTF-8 allows only the shortest form.
    EXPECT_EQ(DecodeUtf8("\xc0\xaf"), U"");         // overlong "/"
    // The bytes would give 0xD800. The x after them must survive, so decoding goes on behind a
    // rejected sequence.
    EXPECT_EQ(DecodeUtf8("\xed\xa0\x80x"), U"x");   // a UTF-16 surrogate
    EXPECT_EQ(DecodeUtf8("\xf4\x90\x80\x80"), U""); // above U+10FFFF
    // The encoder refuses surrogates as well, so it can't produce text that the decoder would
    // drop.
    EXPECT_EQ(EncodeUtf8(static_cast<char32_t>(0xD800)), "");
}

} // namespace
} // namespace mirvella::ui
