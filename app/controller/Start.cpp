// The controller's creation and start step.
#include "app/controller/Main.h"

#include "app/controller/Log.h"
#include "app/learning/Ratings.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {

constexpr int64_t kAppEpochUnix = 1420070400; // 2015-01-01 00:00:00 UTC in Unix seconds

// The app clock when the app started: now less the whole seconds it has run.
int StartClock(const Main& main)
{
    return static_cast<int>(main.wallClockUtc - kAppEpochUnix)
        - static_cast<int>(main.realTimeSinceStart);
}

// The current profile, its settings and the interface texts in its native language.
void ReadProfile(Main& main)
{
    main.gameUser = main.platform.prefs.ReadInt("user", 0);
    main.SavesLoadAll();
    main.InterfaceLoad();
}

} // namespace

// The creation step: bgplayerscript is fetched by its member initialiser.
Main::Main(const Platform& platform)
    : platform(platform)
{
}

void Main::StartReading()
{
    dictTimeIntervals = learning::MakeTimeGrid();
    globalTime = StartClock(*this);
    LanguagesCount();
    ReadProfile(*this);
}

void Main::Start()
{
    store::Preferences& prefs = platform.prefs;

    // 1. The download list, the sync form values and both sync level lists start empty.
    downloadData.levels.clear();
    syncData.postVals.clear();
    for (auto& list : syncData.levels)
        list.clear();
    syncData.answerData.clear();
    syncData.answerText.clear();

    // 2. The time grid.
    dictTimeIntervals = learning::MakeTimeGrid();

    // 3. A background player that outlived the app's last run is stopped; its section is kept.
    serviceLevel = prefs.ReadInt("service", -1);
    if (serviceLevel >= 0) {
        gameSection = serviceLevel / 1000;
        GameServiceStop();
    }

    // 4. The app clock at the moment the app started.
    globalTime = StartClock(*this);

    // 5. The screen roots and fixed nodes; the blocking layer starts hidden.
    ScreenRootsFind();
    ScreenBlock(false);

    // 6. The three sound effects.
    AudioLoad();

    // 7. The languages and their tables.
    LanguagesCount();

    // 8. The style tables.
    StylesLoad();

    // 9. The current profile, its settings and its interface texts.
    ReadProfile(*this);

    // 10. The first info request falls due one period after the first start.
    if (prefs.ReadInt("info_time", 0) == 0)
        prefs.WriteInt("info_time", globalTime);

    // 11. The state machine starts at the intro with nothing running.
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

    // 12. Progress stored in the old record form is converted once.
    if (prefs.ReadInt("ver", 0) == 0) {
        ConvertStoredProgress();
        prefs.WriteInt("ver", 2);
    }

    // 13. The roots that belong to the state.
    InterfaceSwitch();

    if (!prefs.Flush())
        Log("start: the store could not be written: " + prefs.LastError());
}

} // namespace mirvella
