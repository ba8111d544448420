#pragma once
// Keyboard play in the desktop window: keys stand in for the taps and swipes of a lesson. The
// number keys 1–9 pick an answer button in display order, Enter or Space is the next button, and
// the arrow keys are the four question swipes (← previous, → skip, ↑ favourite, ↓ next). Touch
// and mouse stay as they are; a key acts only where the tap or swipe it stands for would.

#include <cstdint>
#include <string>
#include <vector>

namespace mirvella {
class Main;
}

namespace mirvella::desktop {

enum class KeyCommand : uint8_t { None, Answer, Next, SwipePrev, SwipeSkip, SwipeFav, SwipeNext };

struct KeyPlay {
    KeyCommand command = KeyCommand::None;
    int answer = 0; // Answer: the button's place in display order, from 0

    bool operator==(const KeyPlay&) const = default;
};

// The command of a key (an SDL key code) pressed with the given SDL modifier bits. Keys held with
// Ctrl, Alt or the system key are no command, so the window's shortcuts stay free.
KeyPlay KeyToPlay(int32_t keycode, uint16_t modifiers);

// Carries a command out in a running lesson as the tap or swipe it stands for: an answer or the
// next button is clicked when it is shown, a swipe's lesson step runs where question swipes are
// live. Returns false, doing nothing, outside a running lesson, with a menu or message open,
// while the screen is blocked or a swipe is under way, or when there is no such button.
bool ApplyKeyPlay(Main& main, const KeyPlay& key);

// The lines of --help that list the keys.
std::string KeyboardHelp();

// Collects the commands of the keys pressed in the window (not their repeats) from SDL's event
// queue as the window host reads it, for the frame loop to apply before its next frame.
class KeyboardWatch {
public:
    KeyboardWatch();
    ~KeyboardWatch();
    KeyboardWatch(const KeyboardWatch&) = delete;
    KeyboardWatch& operator=(const KeyboardWatch&) = delete;

    std::vector<KeyPlay> Take();  // the commands since the last call, in order
    void Add(const KeyPlay& key); // called from SDL's event watch

private:
    std::vector<KeyPlay> pending;
};

} // namespace mirvella::desktop
