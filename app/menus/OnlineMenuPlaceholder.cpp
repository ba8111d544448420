// PLACEHOLDER until the menus land: the menu stack as the online services and the hints use it,
// and the store page of the rating prompts. Opening a menu only sets stateMenu and removing the
// menus clears it; the store page is only logged. The menus work replaces these with MenuOpen,
// MenuRemove, MenuFromMessage and GameUpdateApp, and deletes this file.
#include <string>

#include "app/controller/Log.h"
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

void Main::GameUpdateApp()
{
    Log("store page: no link opener yet");
}

} // namespace mirvella
