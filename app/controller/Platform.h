#pragma once
// Everything of the platform that the controller reaches, handed to Main in one struct. Tests
// fill it with real services on temporary folders; services that have not been wired yet (or a
// test does not need) stay null and Main leaves their work undone.

namespace mirvella::store {
class Preferences;
class Credentials;
} // namespace mirvella::store
namespace mirvella::device {
class Resources;
class PhraseService;
class SoundPlayer;
class LinkOpener;
} // namespace mirvella::device
namespace mirvella::host {
class Host;
}
namespace mirvella::ui {
class Scene;
}
namespace mirvella::net {
class Http;
}

namespace mirvella {

class Random;

struct Platform {
    store::Preferences& prefs;
    store::Credentials& credentials;
    const device::Resources& resources;
    device::PhraseService& phrases;
    Random& random;

    // Null where a program runs without them (tools, tests without a window or network).
    host::Host* host = nullptr;
    ui::Scene* scene = nullptr;
    net::Http* http = nullptr;
    device::SoundPlayer* sounds = nullptr;
    device::LinkOpener* links = nullptr;
};

} // namespace mirvella
