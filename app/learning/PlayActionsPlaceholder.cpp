// PLACEHOLDER until the lesson play lands: the four lesson steps that the question swipes and the
// arrow keys call. Each does nothing; the lesson play defines them and this file is deleted.
#include "app/controller/Main.h"

namespace mirvella {

void Main::PlayActionPrev() { }
void Main::PlayActionSkip() { }
void Main::PlayActionFav() { }
void Main::PlayActionNext() { }

} // namespace mirvella
