#include "platform/ui/Button.h"

namespace mirvella::ui {

void Button::AddListener(Listener listener)
{
    if (listener)
        listeners.push_back(std::move(listener));
}

void Button::Click()
{
    if (!interactable)
        return;
    // A listener may clear or replace the list (or remove the button's node later in the
    // frame), so the click runs over a copy taken before the first call.
    const std::vector<Listener> toRun = listeners;
    for (const Listener& listener : toRun)
        listener();
}

} // namespace mirvella::ui
