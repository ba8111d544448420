#pragma once
// What the open message shows, read from the controller's message records, and its buttons
// pressed as a tap would press them. For tests that run the app without a scene; with a scene,
// tap the button's node instead. No test framework, so benchmarks and tools can use it too.

#include <optional>
#include <string>
#include <vector>

#include "app/controller/Main.h"

namespace mirvella::testing {

// The message's text, or none when no message is open.
inline std::optional<std::string> MessageText(const Main& main)
{
    if (main.stateMessage == 0 || main.messageTexts.empty())
        return std::nullopt;
    return main.messageTexts.front();
}

// The texts of the open message's buttons in order; empty when none is open.
inline std::vector<std::string> MessageButtons(const Main& main)
{
    std::vector<std::string> texts;
    if (main.stateMessage == 0)
        return texts;
    for (size_t i = 0; i < main.messageItems.size() && i < main.messageTexts.size(); ++i)
        if (main.messageItems[i].type == 0)
            texts.push_back(main.messageTexts[i]);
    return texts;
}

// Runs the action of the open message's button `button` (counted from 0). False when no message
// is open or it has no such button.
inline bool PressMessageButton(Main& main, size_t button)
{
    if (main.stateMessage == 0)
        return false;
    size_t seen = 0;
    for (size_t i = 0; i < main.messageItems.size() && i < main.messageActions.size(); ++i) {
        if (main.messageItems[i].type != 0)
            continue;
        if (seen++ != button)
            continue;
        // A copy: the action may replace the message and with it the list it comes from.
        Main::MessageAction action = main.messageActions[i];
        if (action)
            action();
        return true;
    }
    return false;
}

} // namespace mirvella::testing
