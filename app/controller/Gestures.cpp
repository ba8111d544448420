// The frame step's gesture hook. The menu-opening, menu-closing and question swipes are filled
// in by the lessons work; until then only the rule that no gesture survives a message holds.
#include "app/controller/Main.h"

namespace mirvella {

void Main::GestureStep()
{
    if (stateMessage != 0) {
        swipeState = 0;
        return;
    }
}

} // namespace mirvella
