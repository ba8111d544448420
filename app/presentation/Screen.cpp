// PLACEHOLDER until the presentation framework lands: the screen frame's routines do nothing, so
// the state machine can call them already. The presentation work replaces this file.
#include "app/controller/Main.h"

namespace mirvella {

void Main::ScreenInit() { }
void Main::ScreenUpdate(bool) { }
void Main::ScreenClear() { }
void Main::ScreenBlock(bool) { }
void Main::InterfaceSwitch() { }

} // namespace mirvella
