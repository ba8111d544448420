// The intro and the first-run setup: states 0, 5–7 (the logo while the info request runs) and
// 30, 35 (the choice of the two languages, or the hand-over to the lists).
#include "app/controller/Main.h"
#include "platform/host/Host.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {
constexpr int kLanguageMenu = 120;
constexpr int kRussian = 1;
constexpr int kSpanish = 2;
} // namespace

void Main::GameIntroInit()
{
    state = states::kIntroStart;
    AudioReset();
    ScreenInit();
    InterfaceSwitch();
    IntroCreate();
    ScreenUpdate(false);
    infoData.state = online::info::kStart;
    state = states::kIntro;
    // A download that the app's end cut off left its journal behind.
    store::Preferences& prefs = platform.prefs;
    if (prefs.Exists("log")) {
        Report("download_stuck_" + std::to_string(prefs.ReadInt("log", 0)));
        prefs.Delete("log");
    }
}

void Main::GameIntro()
{
    gameTime += frameTime;
    if (state == states::kIntroWaitsForAnimation)
        return;
    if (GetInfo() == 0)
        return;
    state = state == states::kIntro ? states::kIntroWaitsForAnimation : states::kSetup;
}

void Main::IntroActionOk()
{
    state = state == states::kIntro ? states::kIntroWaitsForInfo : states::kSetup;
}

void Main::GameSetupInit()
{
    if (gameLangSrc != 0 || gameLangDest != 0) {
        ScreenClear();
        // The catalogue load returns to the level the background player was playing.
        state = serviceLevel >= 0 ? states::kLoadStart : states::kSectionStart;
        return;
    }
    state = states::kSetup;
    AudioReset();
    ScreenInit();
    InterfaceSwitch();
    const std::string language
        = platform.host != nullptr ? platform.host->SystemLanguage() : std::string("en");
    const int nativeBefore = gameLangSrc;
    if (language == "ru")
        gameLangSrc = kRussian;
    else if (language == "es")
        gameLangSrc = kSpanish;
    else
        gameLangDest = kSpanish;
    SavesSave("src", gameLangSrc, true);
    SavesSave("dest", gameLangDest, true);
    ScreenClear();
    if (gameLangSrc != nativeBefore)
        InterfaceLoad();
    MenuOpen(kLanguageMenu, false);
    state = states::kSetupLanguageMenu;
}

void Main::GameSetup()
{
    gameTime += frameTime;
}

} // namespace mirvella
