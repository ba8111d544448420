/*
 * Edits a line of text as code points and keeps its UTF-8 copy, its text node and its scrolling in
 * step. An edit changes `points`, `caret` and `anchor` first; Changed() then re-encodes `value`,
 * calls Refresh() and reports a real difference to the owner. Moves of the caret alone go straight
 * to Refresh(). Caret, selection and hit testing all rest on CaretX(), which measures the
 * displayed prefix with the shared fonts, so they agree with each other.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

#include "platform/ui/Fonts.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

namespace mirvella::ui {

namespace {

// Characters a single-line field never takes: C0 and C1 controls (line breaks, tabs, escapes),
// DEL, the line and paragraph separators, and values that are not Unicode scalar values.
bool IsTypeable(char32_t cp)
{
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return false;
    if (cp == 0x2028 || cp == 0x2029)
        return false;
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

} // namespace

void InputField::SetValue(std::string_view utf8)
{
    std::u32string next = DecodeUtf8(utf8);
    if (characterLimit > 0 && static_cast<int>(next.size()) > characterLimit)
        next.resize(static_cast<size_t>(characterLimit));
    points = std::move(next);
    // The caret must be inside the new text before Changed(), whose Refresh() scrolls to it.
    caret = anchor = Length();
    Changed();
}

std::string InputField::Masked(int count) const
{
    const std::string mask = EncodeUtf8(maskChar);
    std::string shown;
    shown.reserve(mask.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        shown += mask;
    return shown;
}

std::string InputField::DisplayText() const
{
    return kind == InputKind::Password ? Masked(Length()) : value;
}

void InputField::SetCaret(int index, bool extendSelection)
{
    caret = std::clamp(index, 0, Length());
    if (!extendSelection)
        anchor = caret;
    Refresh();
}

void InputField::SelectAll()
{
    anchor = 0;
    caret = Length();
    Refresh();
}

// Leaves `value` and the text node stale, so the caller must run Changed() afterwards. Without a
// selection it inserts at the caret; with empty input it just deletes the selection.
void InputField::ReplaceSelection(std::u32string_view inserted)
{
    const int start = SelectionStart();
    const int end = SelectionEnd();
    points.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted);
    caret = anchor = start + static_cast<int>(inserted.size());
}

// The callback comes last, when value, display and scrolling already match the new text. Replacing
// a selected "a" by "a" refreshes but reports nothing.
void InputField::Changed()
{
    std::string next = EncodeUtf8(points);
    const bool differs = next != value;
    value = std::move(next);
    Refresh();
    if (differs && onValueChanged)
        onValueChanged(value);
}

bool InputField::TypeText(std::string_view utf8)
{
    const std::u32string typed = DecodeUtf8(utf8);
    bool changed = false;
    // Kept apart from `value`, which stays at the old text until Changed() runs after the loop; a
    // paste of many characters thus gives at most one callback.
    std::string current; // the text typed so far, as the validator sees it
    if (validator)
        current = value;
    for (char32_t ch : typed) {
        if (!IsTypeable(ch))
            continue;
        // With limit 5, five characters and two selected, 5 - 2 = 3 lets the first character in.
        // It replaces the selection, leaving four; a second makes five, and a third stops the
        // loop.
        const int selected = SelectionEnd() - SelectionStart();
        // A full field takes nothing more (the selection would make room).
        if (characterLimit > 0 && Length() - selected >= characterLimit)
            break;
        if (validator) {
            // The validator still sees the selected text, as the selection is replaced after a
            // character is accepted. If it drops them all, the selection stays.
            ch = validator(current, caret, ch);
            // Checked again because the validator may return a different character, such as a line
            // break.
            if (ch == 0 || !IsTypeable(ch))
                continue;
        }
        const char32_t one[1] = {ch};
        ReplaceSelection(std::u32string_view(one, 1));
        changed = true;
        if (validator)
            current = EncodeUtf8(points);
    }
    if (changed)
        Changed();
    return changed;
}

// A known key counts as used even when it has nothing to do, such as Backspace at the start; Enter
// is the one left to the caller.
bool InputField::PressKey(const KeyEvent& key, Clipboard* clipboard)
{
    const int len = Length();
    switch (key.key) {
    case Key::Backspace:
        if (HasSelection())
            ReplaceSelection({});
        else if (caret > 0) {
            points.erase(static_cast<size_t>(caret - 1), 1);
            caret = anchor = caret - 1;
        } else
            return true;
        Changed();
        return true;
    case Key::Delete:
        if (HasSelection())
            ReplaceSelection({});
        else if (caret < len)
            points.erase(static_cast<size_t>(caret), 1);
        else
            return true;
        Changed();
        return true;
    case Key::Left:
        // Without shift, an arrow first collapses the selection to its edge on that side instead
        // of moving one step from the caret.
        if (!key.shift && HasSelection())
            SetCaret(SelectionStart());
        else
            SetCaret(caret - 1, key.shift);
        return true;
    case Key::Right:
        if (!key.shift && HasSelection())
            SetCaret(SelectionEnd());
        else
            SetCaret(caret + 1, key.shift);
        return true;
    case Key::Home:
        SetCaret(0, key.shift);
        return true;
    case Key::End:
        SetCaret(len, key.shift);
        return true;
    case Key::SelectAll:
        SelectAll();
        return true;
    case Key::Copy:
    case Key::Cut: {
        // Returns before touching the clipboard, so an empty selection doesn't overwrite what it
        // holds.
        if (kind == InputKind::Password || !HasSelection() || !clipboard)
            return true;
        const auto start = static_cast<size_t>(SelectionStart());
        const auto count = static_cast<size_t>(SelectionEnd()) - start;
        clipboard->SetText(EncodeUtf8(std::u32string_view(points).substr(start, count)));
        if (key.key == Key::Cut) {
            ReplaceSelection({});
            Changed();
        }
        return true;
    }
    case Key::Paste:
        if (clipboard)
            TypeText(clipboard->GetText());
        return true;
    case Key::Enter:
        return false;
    }
    return false;
}

Node* InputField::TextNode() const
{
    return textPath.empty() ? nullptr : GetNode().Find(textPath);
}

Node* InputField::PlaceholderNode() const
{
    return placeholderPath.empty() ? nullptr : GetNode().Find(placeholderPath);
}

float InputField::CaretX(int index) const
{
    const Node* n = TextNode();
    const Text* t = n ? n->GetText() : nullptr;
    if (!t)
        return 0.0f;
    const Rect box = n->LocalRect();
    const std::string shown = DisplayText();
    Fonts& fonts = SharedFonts();
    const float full = fonts.LineWidth(shown, t->Style(), t->fontSize);
    // Aligned text starts inside the box: 60 pixels centred in 100 start 20 from its left edge.
    float start = box.x;
    // Text wider than the box runs from its left edge and scrolls.
    if (full <= box.width) {
        if (t->hAlign == HAlign::Center)
            start = box.x + (box.width - full) * 0.5f;
        else if (t->hAlign == HAlign::Right)
            start = box.Right() - full;
    }
    const int clamped = std::clamp(index, 0, Length());
    // Measures the mask characters for a password, since the real ones have other widths.
    const std::string prefix = kind == InputKind::Password
        ? Masked(clamped)
        : EncodeUtf8(std::u32string_view(points).substr(0, static_cast<size_t>(clamped)));
    return start + fonts.LineWidth(prefix, t->Style(), t->fontSize);
}

int InputField::IndexAtPoint(Vec2 screen) const
{
    const Node* n = TextNode();
    if (!n)
        return Length();
    Affine2 inverse;
    if (!n->WorldTransform().Invert(inverse))
        return Length();
    // CaretX() is unscrolled, so the scroll is added back to the point before comparing. Height
    // plays no part.
    const float x = inverse.Apply(screen).x + scrollOffset;
    int best = 0;
    float bestDistance = std::abs(CaretX(0) - x);
    for (int i = 1; i <= Length(); ++i) {
        const float d = std::abs(CaretX(i) - x);
        // The strict comparison gives a tie to the lower index.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool InputField::CaretRect(Rect& outRect) const
{
    const Node* n = TextNode();
    const Text* t = n ? n->GetText() : nullptr;
    if (!t || !focused)
        return false;
    const Rect box = n->LocalRect();
    const float lineHeight = SharedFonts().LineHeight(t->Style(), t->fontSize);
    float top = box.Top();
    // With y up, a 20 pixel line in a 30 pixel box has its top at 25 and its bottom at 5.
    if (t->vAlign == VAlign::Middle)
        top = box.y + (box.height + lineHeight) * 0.5f;
    else if (t->vAlign == VAlign::Bottom)
        top = box.y + lineHeight;
    outRect = {CaretX(caret) - scrollOffset, top - lineHeight, caretWidth, lineHeight};
    return true;
}

bool InputField::SelectionRect(Rect& outRect) const
{
    // CaretRect() supplies the vertical extent and also the refusal when the field is unfocused or
    // has no text.
    Rect caretBox;
    if (!HasSelection() || !CaretRect(caretBox))
        return false;
    const float x0 = CaretX(SelectionStart()) - scrollOffset;
    const float x1 = CaretX(SelectionEnd()) - scrollOffset;
    outRect = {x0, caretBox.y, x1 - x0, caretBox.height};
    return true;
}

void InputField::Refresh()
{
    if (Node* placeholder = PlaceholderNode())
        placeholder->SetShown(points.empty());
    Node* n = TextNode();
    Text* t = n ? n->GetText() : nullptr;
    if (!t) {
        scrollOffset = 0.0f;
        return;
    }
    // The text goes in before measuring, so that width and scrolling belong to what is shown.
    t->text = DisplayText();
    t->wrap = false; // one line
    const Rect box = n->LocalRect();
    const float full = SharedFonts().LineWidth(t->text, t->Style(), t->fontSize);
    if (full <= box.width) {
        scrollOffset = 0.0f;
        return;
    }
    // Scrolls no further than needed. In a 100 pixel box with a 1 pixel caret, room is 99: a caret
    // at 150 gives offset 51, and moving it back to 30 gives offset 30.
    const float at = CaretX(caret) - box.x;
    const float room = std::max(0.0f, box.width - caretWidth);
    if (at - scrollOffset > room)
        scrollOffset = at - room;
    if (at - scrollOffset < 0.0f)
        scrollOffset = at;
    // Takes up the slack after a deletion: if the text shrinks to 120 pixels, offset 51 drops to
    // 120 + 1 - 100 = 21.
    scrollOffset = std::clamp(scrollOffset, 0.0f, std::max(0.0f, full + caretWidth - box.width));
}

void InputField::SetFocused(bool on)
{
    // Setting the same state twice must not call onEndEdit again.
    if (focused == on)
        return;
    focused = on;
    if (!on) {
        // Losing focus drops the selection but keeps the caret where it was.
        anchor = caret;
        Refresh();
        if (onEndEdit)
            onEndEdit(value);
    } else {
        Refresh();
    }
}

} // namespace mirvella::ui
