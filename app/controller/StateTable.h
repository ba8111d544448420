#pragma once
// The state machine's two tables: the start handler of every start code, run once by the next
// frame step, and the running handler of every state that has one, run every frame while the
// state is current. States in neither table (49, 69, 133, 134) wait for a message's button.

#include <array>

#include "app/controller/Main.h"

namespace mirvella::controller {

using StateHandler = void (Main::*)();

struct StartRow {
    int code;
    StateHandler handler;
};

struct RunningRow {
    int first; // states [first, last]
    int last;
    StateHandler handler;
};

inline constexpr std::array<StartRow, 11> kStartHandlers{{
    {states::kIntroStart, &Main::GameIntroInit},
    {states::kSetup, &Main::GameSetupInit},
    {states::kDownloadStart, &Main::GameDownloadInit},
    {states::kLoadStart, &Main::GameLoadInit},
    {states::kSyncStart, &Main::GameSyncInit},
    {states::kSectionStart, &Main::GameSectionInit},
    {states::kPartStart, &Main::GamePartInit},
    {states::kLevelStart, &Main::GameLevelInit},
    {states::kModeStart, &Main::GameModeInit},
    {states::kPlayStart, &Main::GamePlayInit},
    {states::kResultStart, &Main::GameResultInit},
}};

inline constexpr std::array<RunningRow, 12> kRunningHandlers{{
    {states::kIntro, states::kIntroWaitsForAnimation, &Main::GameIntro},
    {states::kSetupLanguageMenu, states::kSetupLanguageMenu, &Main::GameSetup},
    {states::kDownload, states::kDownload, &Main::GameDownload},
    {states::kLoad, states::kLoad, &Main::GameLoad},
    {states::kSync, states::kSyncWaitsForMenu, &Main::GameSync},
    {states::kSection, states::kSection, &Main::GameTimeAdvance},
    {states::kPart, states::kPart, &Main::GameTimeAdvance},
    {states::kLevel, states::kLevel, &Main::GameTimeAdvance},
    {states::kMode, states::kMode, &Main::GameTimeAdvance},
    {states::kPlayLoad, states::kPlayLoad, &Main::GamePlayLoad},
    {states::kPlay, states::kPlayAnswered, &Main::GamePlay},
    {states::kResult, states::kResult, &Main::GameTimeAdvance},
}};

// The start handler of a start code; nullptr for any other code.
constexpr StateHandler StartHandler(int code)
{
    for (const StartRow& row : kStartHandlers)
        if (row.code == code)
            return row.handler;
    return nullptr;
}

// The running handler of a state; nullptr when it has none.
constexpr StateHandler RunningHandler(int state)
{
    for (const RunningRow& row : kRunningHandlers)
        if (state >= row.first && state <= row.last)
            return row.handler;
    return nullptr;
}

} // namespace mirvella::controller
