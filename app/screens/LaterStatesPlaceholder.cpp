// PLACEHOLDER until the lists and lessons work lands: the start handlers of the section, part,
// level, mode, lesson and result screens only move on to their running code, so the frame step
// does not run them again every frame; the lesson's running handlers do nothing. That work
// replaces this file with the real screens.
#include "app/controller/Main.h"

namespace mirvella {

void Main::GameSectionInit()
{
    state = states::kSection;
}

void Main::GamePartInit()
{
    state = states::kPart;
}

void Main::GameLevelInit()
{
    state = states::kLevel;
}

void Main::GameModeInit()
{
    state = states::kMode;
}

void Main::GameResultInit()
{
    state = states::kResult;
}

void Main::GameResultContinue() { }

} // namespace mirvella
