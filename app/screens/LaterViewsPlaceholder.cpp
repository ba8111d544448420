// PLACEHOLDER for the menu panel's show routine that the relayout already calls: it lays nothing
// out. The menus work replaces it and deletes this file.
#include "app/controller/Main.h"

namespace mirvella {

void Main::MenuAreaUpdate(bool) { }

} // namespace mirvella
