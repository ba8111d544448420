// The controller's creation and start step.
#include "app/controller/Main.h"

#include "app/controller/Log.h"
#include "app/learning/Ratings.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {
constexpr int64_t kAppEpochUnix = 1420070400; // 2015-01-01 00:00:00 UTC in Unix seconds
}

Main::Main(const Platform& platform)
    : platform(platform)
{
}

void Main::StartReading()
{
    dictTimeIntervals = learning::MakeTimeGrid();
    globalTime
        = static_cast<int>(wallClockUtc - kAppEpochUnix) - static_cast<int>(realTimeSinceStart);
    LanguagesCount();
    gameUser = platform.prefs.ReadInt("user", 0);
    SavesLoadAll();
    InterfaceLoad();
}

void Main::Start()
{
    store::Preferences& prefs = platform.prefs;

    // The download list, the sync form values and both sync level lists start empty.
    downloadData.levels.clear();
    syncData.postVals.clear();
    for (auto& list : syncData.levels)
        list.clear();
    syncData.answerData.clear();
    syncData.answerText.clear();

    serviceLevel = prefs.ReadInt("service", -1);
    if (serviceLevel >= 0) {
        gameSection = serviceLevel / 1000;
        GameServiceStop();
    }

    // PLACEHOLDER: builds no screen roots, blocking layer or sound effects and loads no style
    // tables.

    // The time grid and clock, the languages, the user, their progress and the interface texts.
    StartReading();

    if (prefs.ReadInt("info_time", 0) == 0)
        prefs.WriteInt("info_time", globalTime);

    gameTime = 0.0f;
    boostTime = 0.0f;
    loadingTime = 0.0f;
    helpMess = false;
    serviceState = 0;
    swipeState = 0;
    state = states::kIntroStart;
    stateMenu = 0;
    stateMessage = 0;
    statePause = 0;
    questionId = -1;

    if (prefs.ReadInt("ver", 0) == 0) {
        ConvertStoredProgress();
        prefs.WriteInt("ver", 2);
    }

    // PLACEHOLDER: shows no screen roots for the state.

    if (!prefs.Flush())
        Log("start: the store could not be written: " + prefs.LastError());
}

void Main::GameServiceStop()
{
    serviceState = 0;
    platform.prefs.Delete("service");
    // Stopping the background player itself comes with the background intro (BgPlayer.ServiceStop).
}

} // namespace mirvella
