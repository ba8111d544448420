// The rating prompt's button: the app's own page in the app store.
#include "app/controller/Main.h"
#include "platform/device/LinkOpener.h"

namespace mirvella {

namespace {
constexpr std::string_view kStorePage = "market://details?id=com.TambleStudios.Mirvella";
constexpr int kButtonOk = 54;
} // namespace

void Main::GameUpdateApp()
{
    if (platform.links != nullptr && platform.links->Open(kStorePage))
        return;
    // Nothing here opens store links: show it, so the learner can look the app up by hand.
    Message(std::string(kStorePage), InterfaceText(kButtonOk), [this] { MessageOff(); });
}

} // namespace mirvella
