// PLACEHOLDER until the menus land: the menu stack as the online services and the hints use it.
// Opening a menu only sets stateMenu and removing the menus clears it. The menus work replaces
// these with MenuOpen, MenuRemove and MenuFromMessage, and deletes this file.
#include "app/controller/Main.h"

namespace mirvella {

void Main::OnlineMenuRemove()
{
    stateMenu = 0;
}

void Main::OnlineMenuOpen(int id)
{
    stateMenu = id;
}

void Main::MenuFromMessage(int id)
{
    MessageOff();
    OnlineMenuOpen(id);
}

} // namespace mirvella
