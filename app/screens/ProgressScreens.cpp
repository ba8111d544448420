// PLACEHOLDER until the presentation framework lands: the loading and download views build
// nothing, so the load, download and sync states can run already. The presentation work replaces
// this file.
#include "app/controller/Main.h"

namespace mirvella {

void Main::LoadCreate(int) { }
void Main::LoadShow(bool) { }
void Main::DownloadCreate() { }
void Main::DownloadShow(bool) { }

} // namespace mirvella
