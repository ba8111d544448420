// PLACEHOLDER until the lessons work lands: the start handlers of the lesson and result screens
// only move on to their running code, so the frame step does not run them again every frame; the
// lesson's running handlers do nothing. That work replaces this file with the real screens.
#include "app/controller/Main.h"

namespace mirvella {

void Main::GamePlayInit()
{
    state = states::kPlayLoad;
}

void Main::GamePlayLoad() { }

void Main::GamePlay() { }

} // namespace mirvella
