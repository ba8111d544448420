#pragma once
// A button: a node that takes touches and runs its listeners when clicked (touch down and up on
// it without dragging past the event system's threshold). Its look is the node's image and text.

#include <functional>
#include <vector>

#include "platform/ui/Component.h"

namespace mirvella::ui {

class Button : public Component {
public:
    using Listener = std::function<void()>;

    void AddListener(Listener listener);
    void RemoveAllListeners() { listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners.size()); }
    // Runs every listener in the order added (the event system calls this on a click). A
    // listener may replace the listeners or destroy the node; the click still completes.
    void Click();

    bool interactable = true;                  // false: takes touches but never clicks
    bool IsPressed() const { return pressed; } // a touch went down here and may still click

private:
    friend class EventSystem;
    friend class Node;
    std::vector<Listener> listeners;
    bool pressed = false;
};

} // namespace mirvella::ui
