// PLACEHOLDER until the menus work lands: the menu stack as one open id. Opening records the id
// in stateMenu; closing clears it and, below the section list, returns to setup as a closed menu
// does there; removing clears it. No panel is drawn. The menus work replaces this file.
#include "app/controller/Main.h"

namespace mirvella {

void Main::MenuOpen(int id, bool)
{
    stateMenu = id;
}

void Main::MenuClose()
{
    stateMenu = 0;
    if (state < states::kSectionStart)
        state = states::kSetup;
}

void Main::MenuRemove()
{
    stateMenu = 0;
}

} // namespace mirvella
