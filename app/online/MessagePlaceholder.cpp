// PLACEHOLDER until the screens land: the message dialog and the download screen's bar as the
// online services use them. The message is only recorded (text and
// buttons) with stateMessage set, so that tests can read it and press its buttons; the bar keeps
// its value. The screens work replaces these with the real Message, MessageOff and bar.
#include "app/controller/Main.h"

namespace mirvella {

void Main::MessageShow(std::string text, std::vector<MessageButton> buttons)
{
    messageShown = MessageShown{std::move(text), std::move(buttons)};
    stateMessage = 1;
}

void Main::MessageClose()
{
    messageShown.reset();
    stateMessage = 0;
}

bool Main::MessagePress(size_t button)
{
    if (!messageShown || button >= messageShown->buttons.size())
        return false;
    // The action may close the message and with it the button it runs from.
    std::function<void()> action = messageShown->buttons[button].action;
    if (action)
        action();
    return true;
}

void Main::DownloadBarSet(float value)
{
    downloadBar = value;
}

} // namespace mirvella
