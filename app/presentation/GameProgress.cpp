/*
 * Slides the cover's horizontal scale from its present value to the target. MoveVal records the
 * start and the target, and Update derives each frame from the elapsed clock time, so frame rate
 * does not change the pace. SetVal jumps there and ends a running move.
 */
#include "app/presentation/GameProgress.h"

#include "app/controller/Main.h"
#include "app/presentation/Motion.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Node.h"

namespace mirvella::presentation {

GameProgress::GameProgress(const GameProgress& other)
    : ui::BehaviourOf<GameProgress>(other)
    , alwaysAnimate(other.alwaysAnimate)
    , speed(other.speed)
{
}

void GameProgress::SetScaleX(float x)
{
    ui::Vec3 s = Rtr().LocalScale();
    s.x = x;
    Rtr().SetLocalScale(s);
}

void GameProgress::SetVal(float progress)
{
    SetScaleX(1.0f - progress);
    state = kIdle;
}

void GameProgress::MoveVal(float progress)
{
    if (!mainscript)
        mainscript = FindController(GetNode());
    if (!mainscript || (mainscript->gameAnimation == 0 && !alwaysAnimate)) {
        SetVal(progress);
        return;
    }
    startTime = mainscript->gameTime;
    // Starting from the scale now on screen lets a new move take over a running one without a
    // jump.
    startVal = Rtr().LocalScale().x;
    val = 1.0f - progress;
    state = kMoving;
    // The boost ends with the move: 1 / 2.0 = 0.5 s at the default speed.
    mainscript->BoostUntil(startTime + 1.0f / speed);
}

void GameProgress::Update(float)
{
    if (state != kMoving || !mainscript)
        return;
    bool arrived = false;
    const float a = BarScaleAt(startVal, val, speed, mainscript->gameTime - startTime, arrived);
    if (arrived)
        state = kIdle;
    SetScaleX(a);
}

} // namespace mirvella::presentation
