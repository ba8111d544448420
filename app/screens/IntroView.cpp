// PLACEHOLDER until the presentation framework lands: the intro's view routines build and move
// nothing, so the intro's state steps can run already. The presentation work replaces this file.
#include "app/controller/Main.h"

namespace mirvella {

void Main::IntroCreate() { }
void Main::IntroShow(bool) { }
void Main::IntroActionReady() { }

} // namespace mirvella
