// PLACEHOLDER until the presentation and sound work lands: three steps of the start that belong
// to them. The screen roots are not looked up, no style table is loaded and no sound effect is
// loaded (soundIds keep -1). Those works replace these bodies.
#include "app/controller/Main.h"

namespace mirvella {

void Main::ScreenRootsFind() { }
void Main::StylesLoad() { }
void Main::AudioLoadSounds() { }

} // namespace mirvella
