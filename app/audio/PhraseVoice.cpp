// Speaking one lesson entry through the phrase service: every spoken phrase first silences
// whatever sound or phrase still plays.
#include "app/controller/Main.h"

#include "app/learning/CatalogueRules.h"
#include "platform/device/PhraseService.h"

namespace mirvella {

namespace {
constexpr float kVolumeStep = 0.2f; // a volume setting of 0–5 as 0–1
}

void Main::AudioPlayPhrase(int id, bool src)
{
    AudioReset();
    if (id < 0 || static_cast<size_t>(id) >= phrasesLoc.size())
        return;
    int locator = phrasesLoc[static_cast<size_t>(id)];
    platform.phrases.LanguagesPlay(src ? gameLangSrc : gameLangDest,
        learning::LocatorLevelId(locator), learning::LocatorPhrase(locator),
        static_cast<float>(gameVoiceVolume) * kVolumeStep);
}

} // namespace mirvella
