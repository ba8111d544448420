// PLACEHOLDER until the sound player lands: the effects' routines play nothing, so the screens
// can call them already. The sound work replaces this file.
#include "app/controller/Main.h"

namespace mirvella {

void Main::AudioPlaySound(int) { }
void Main::AudioReset() { }
void Main::AudioPause() { }
void Main::AudioResume() { }

} // namespace mirvella
