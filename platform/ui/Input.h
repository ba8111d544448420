#pragma once
// The toolkit's own input types: what a host hands the event system (pointer, wheel, editing keys,
// typed UTF-8 text) and the clipboard hook of copy and paste. No SDL types, so the headless host
// can feed the same events as the window.

#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace mirvella::ui {

// Editing keys an input field understands; typed characters come as UTF-8 text instead.
enum class Key {
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Enter,
    SelectAll,
    Copy,
    Cut,
    Paste,
};

struct KeyEvent {
    Key key = Key::Enter;
    bool shift = false; // extends the selection for the arrows, Home and End
};

// The system clipboard as the toolkit sees it. The window host backs it with SDL's clipboard;
// MemoryClipboard keeps the text in memory for the headless host and tests.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string GetText() = 0; // "" when empty or unreadable
    virtual void SetText(std::string_view utf8) = 0;
};

class MemoryClipboard final : public Clipboard {
public:
    std::string GetText() override { return text; }
    void SetText(std::string_view utf8) override { text = std::string(utf8); }

private:
    std::string text;
};

} // namespace mirvella::ui
