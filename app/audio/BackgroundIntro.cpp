// The background intro (lesson mode 8): the lesson's phrase list goes to the phrase service's
// background player, the app waits for it to get ready, steps aside to the mode list and lets the
// player speak the level while the window is away. Coming back, or a later start that finds the
// "service" preference, ends it.
#include <array>
#include <string>
#include <vector>

#include "app/controller/Constants.h"
#include "app/controller/Main.h"
#include "app/learning/CatalogueRules.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {

constexpr float kVolumeStep = 0.2f; // a volume setting of 0–5 as 0–1

template <typename T, size_t N> T SettingAt(const std::array<T, N>& values, int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? values[static_cast<size_t>(index)]
                                                        : values[0];
}

} // namespace

std::array<int, 3> Main::BackgroundIntroLevel() const
{
    const int levelId = learning::LevelId(gameSection, gameLevel);
    if (gameLevel == kFavouritesLevel)
        return {levelId, 0, 0};
    // The level's number within its part counts from 1; the player wants it from 0.
    return {
        levelId, DictionaryPartId(gameLevel) + 1, std::stoi(DictionaryLevelName(gameLevel)) - 1};
}

std::vector<std::string> Main::BackgroundIntroTexts() const
{
    const bool section1 = gameSection == 1;
    std::vector<std::string> texts{
        InterfaceText(gameLevel == kFavouritesLevel ? 167 : 1), InterfaceText(83)};
    for (int n = 99; n <= 104; ++n)
        texts.push_back(InterfaceText(n));
    texts.push_back(InterfaceText(section1 ? 154 : 105));
    return texts;
}

void Main::BackgroundIntroStart()
{
    const std::array<int, 3> level = BackgroundIntroLevel();
    const std::vector<std::string> texts = BackgroundIntroTexts();
    serviceState = 1;
    platform.prefs.WriteInt("service", level[0]);
    float timeout = serviceLoadingTimeout;
    if (gameLevel == kFavouritesLevel)
        timeout *= 20.0f; // the favourites gather phrases from many levels
    loadingTime = static_cast<float>(realTimeSinceStart) + timeout;
    const std::array<int, 2> langs{
        gameLangSrc + kLanguageCodeVoice, gameLangDest + kLanguageCodeVoice};
    bgplayerscript.ServiceStart(langs, phrasesLoc, level,
        static_cast<float>(gameVoiceVolume) * kVolumeStep,
        SettingAt(gameIntroDelayArray, gameIntroDelay), SettingAt(gameBgRepeatArray, gameBgRepeat),
        texts, gameIntroMode);
}

void Main::BackgroundIntroWait()
{
    // A player that is not ready in time is left to get ready on its own.
    if (bgplayerscript.ServiceLoadingProgress() != 100 && realTimeSinceStart <= loadingTime)
        return;
    state = states::kModeStart;
    bgplayerscript.TaskToBack();
}

void Main::GameServiceStop()
{
    serviceState = 0;
    platform.prefs.Delete("service");
    bgplayerscript.ServiceStop();
}

} // namespace mirvella
