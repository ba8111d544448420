#pragma once
// A single-line edit field: UTF-8 text edited at a caret counted in code points, with a character
// limit, standard or masked (password) display, a per-character filter, a selection, and copy and
// paste through the host's clipboard. It shows its text in a child text node and a placeholder in
// another while empty; the caret and selection are drawn by the renderer from the rectangles here.

#include <functional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/ui/Component.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Input.h"

namespace mirvella::ui {

class Node;

enum class InputKind { Standard, Password };

class InputField : public Component {
public:
    // Gets the current text, the caret (code points) and the typed character; returns the
    // character to insert, or 0 to drop it.
    using Validator = std::function<char32_t(std::string_view text, int caret, char32_t ch)>;

    // ---- Settings ----
    int characterLimit = 0; // code points; 0: no limit
    InputKind kind = InputKind::Standard;
    char32_t maskChar = U'*'; // shown once per code point in password input
    Validator validator;      // none: every printable character is taken
    Color caretColor{0, 0, 0, 1};
    float caretWidth = 1.0f; // pixels
    Color selectionColor{0.65f, 0.8f, 1.0f, 0.75f};
    std::string textPath = "Text";               // child (path from this node) that shows the text
    std::string placeholderPath = "Placeholder"; // child shown while the text is empty
    std::function<void(const std::string&)> onValueChanged; // after every change of the text
    std::function<void(const std::string&)> onEndEdit;      // when focus leaves the field

    // ---- Content ----
    const std::string& Value() const { return value; }
    // Replaces the text (not filtered, but cut to the limit and made valid UTF-8), puts the caret
    // at its end and clears the selection.
    void SetValue(std::string_view utf8);
    int Length() const { return static_cast<int>(points.size()); } // code points
    // What the text node shows: the text, or one mask character per code point.
    std::string DisplayText() const;

    // ---- Caret and selection (code points, 0..Length()) ----
    int Caret() const { return caret; }
    int SelectionAnchor() const { return anchor; } // equals Caret() when nothing is selected
    bool HasSelection() const { return anchor != caret; }
    void SetCaret(int index, bool extendSelection = false); // clamped
    void SelectAll();

    // ---- Editing (the event system calls these for the focused field) ----
    // Types UTF-8 text: each code point passes the validator (0 drops it), control characters are
    // dropped, the selection is replaced, and input beyond the limit is dropped. Returns whether
    // the text changed.
    bool TypeText(std::string_view utf8);
    // Backspace, Delete, arrows, Home, End, select all, copy, cut, paste. Returns whether the key
    // was used. Copy and cut of password input do nothing, so a password never leaves the field.
    // `clipboard` may be null: copy, cut and paste then do nothing.
    bool PressKey(const KeyEvent& key, Clipboard* clipboard);

    bool IsFocused() const { return focused; }
    // The code-point index nearest to a screen point (where a touch puts the caret).
    int IndexAtPoint(Vec2 screen) const;

    // ---- For the renderer (all in the text node's local space; false without a text node) ----
    Node* TextNode() const;
    Node* PlaceholderNode() const;
    // The caret's rectangle, shown while focused.
    bool CaretRect(Rect& outRect) const;
    // The selection's rectangle; false when nothing is selected or not focused.
    bool SelectionRect(Rect& outRect) const;
    // How far the text is moved left so that the caret stays inside the text box when the text
    // is wider; the renderer draws the text shifted by it and clipped to the text node's rect.
    float ScrollOffset() const { return scrollOffset; }
    // What the renderer draws of the field over its text node (the text itself is the node's
    // Text): focus, caret, selection, scrolling and their colours.
    auto DrawnFields() const
    {
        return std::tie(
            focused, caret, anchor, scrollOffset, caretColor, caretWidth, selectionColor);
    }

    // Writes the display text into the text node, shows the placeholder while empty, and keeps
    // the caret in view. Called after every change; call it after changing the settings above.
    void Refresh();

private:
    friend class EventSystem;
    friend class Node;
    void SetFocused(bool on);
    void ReplaceSelection(std::u32string_view inserted);
    void Changed();
    int SelectionStart() const { return caret < anchor ? caret : anchor; }
    int SelectionEnd() const { return caret < anchor ? anchor : caret; }
    float CaretX(int index) const;       // x of a code-point index inside the text node, unscrolled
    std::string Masked(int count) const; // `count` mask characters

    std::string value;     // UTF-8 of `points`
    std::u32string points; // the text as code points, what editing works on
    int caret = 0;
    int anchor = 0;
    bool focused = false;
    float scrollOffset = 0.0f;
};

} // namespace mirvella::ui
