/*
 * Drives three small behaviours that look up their nodes in Start and poll in Update. Each does
 * nothing while a node or controller it needs is missing. The spinner and the scroll watcher use
 * the controller's clock, while the scroll bar follows the state of a panel's ActionMove.
 */
#include "app/presentation/ListMotion.h"

#include <cmath>

#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollView.h"

namespace mirvella::presentation {

void ActionRotate::Start()
{
    mainscript = FindController(GetNode());
    // Without this the first Update would turn by the whole clock reading instead of one frame's
    // share.
    if (mainscript)
        lastTime = mainscript->gameTime;
}

void ActionRotate::Update(float)
{
    if (!mainscript)
        return;
    const float turn = (mainscript->gameTime - lastTime) * speed;
    lastTime = mainscript->gameTime;
    // Clockwise on screen is negative in the toolkit; kept within one turn so it never loses
    // precision however long it spins.
    GetNode().SetRotation(std::fmod(GetNode().Rotation() - turn, 360.0f));
}

void ScrollbarHide::Start()
{
    rtr = GetNode().FindChild("Handle");
    // The search begins at the parent and stops at the first ancestor with an ActionMove.
    for (ui::Node* n = GetNode().Parent(); n && !act; n = n->Parent())
        act = n->GetBehaviour<ActionMove>();
    state = kShown;
}

void ScrollbarHide::Update(float)
{
    if (!act || !rtr)
        return;
    // Comparing with state means SetShown is called only when the slide starts or stops, not every
    // frame.
    const bool moving = act->state != ActionMove::kIdle;
    if (moving && state == kShown) {
        rtr->SetShown(false);
        state = kHidden;
    } else if (!moving && state == kHidden) {
        rtr->SetShown(true);
        state = kShown;
    }
}

void ScrollbarScroll::Start()
{
    mainscript = FindController(GetNode());
    if (const ui::ScrollView* view = GetNode().GetScrollView())
        srcontent = view->Content();
    if (srcontent)
        ypos = srcontent->LocalPosition().y;
}

void ScrollbarScroll::Update(float)
{
    if (!srcontent || !mainscript)
        return;
    const float y = srcontent->LocalPosition().y;
    // ypos moves on only past the threshold, so a very slow scroll adds up until it counts. Each
    // counted move renews the boost for 3 seconds.
    if (std::abs(y - ypos) > 0.001f) {
        mainscript->BoostUntil(mainscript->gameTime + 3.0f);
        ypos = y;
    }
}

} // namespace mirvella::presentation
