/*
 * Paints a button by the outcome of an answer and acts once the controller's clock passes the end
 * of the flash. Action sets the colours, the end time and the callback; Update waits for that time
 * and then restores the button, runs the callback or removes the node. The state field links the
 * two and blocks a second answer meanwhile.
 */
#include "app/presentation/GameButton.h"

#include <utility>

#include "app/controller/Main.h"
#include "app/presentation/Motion.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella::presentation {

namespace {

ui::Text* FirstText(ui::Node& node)
{
    for (const auto& child : node.Children()) {
        if (child->IsDestroyedSelf())
            continue;
        if (ui::Text* t = child->GetText())
            return t;
        if (ui::Text* t = FirstText(*child))
            return t;
    }
    return nullptr;
}

} // namespace

// Only the durations are copied. The pointers start null, so a copy binds to its own node, and it
// starts idle without a callback.
GameButton::GameButton(const GameButton& other)
    : ui::BehaviourOf<GameButton>(other)
    , lifeTimeOk(other.lifeTimeOk)
    , lifeTimeOkShort(other.lifeTimeOkShort)
    , lifeTimeFail(other.lifeTimeFail)
{
}

// Fills only what is still null, so Action can call it each time and also works before Start has
// run.
void GameButton::Bind()
{
    if (!mainscript)
        mainscript = FindController(GetNode());
    if (!img)
        img = GetNode().GetImage();
    if (!txt)
        txt = FirstText(GetNode());
}

void GameButton::Start()
{
    Bind();
}

bool GameButton::Action(int action, std::function<void()> fun)
{
    Bind();
    // Action 0 passes in any phase; it is the way back to idle, also from kFlashOver, where a
    // callback leaves the button.
    if (action != 0 && state != kIdle)
        return false;
    if (!mainscript)
        return false; // no skin and no clock to flash by
    const float ok = mainscript->gameAnimation != 0 ? lifeTimeOk : lifeTimeOkShort;
    const Flash flash = FlashOf(action, ok, lifeTimeFail);
    act = action;
    const buttonStyle s = mainscript->ButtonStyleAt(mainscript->Skin().gameButtonAnswerStyle);
    const auto paint = [this](ui::Color bg, ui::Color fg) {
        if (img)
            img->color = bg;
        if (txt)
            txt->color = fg;
    };
    switch (flash.look) {
    case FlashLook::Normal:
        paint(s.bgColor, s.fontColor);
        state = kIdle;
        break;
    case FlashLook::Right:
        paint(s.bgColorOk, s.fontColorOk);
        break;
    case FlashLook::Wrong:
        paint(s.bgColorFail, s.fontColorFail);
        break;
    case FlashLook::Unchanged:
        break;
    }
    if (flash.seconds >= 0.0f) {
        actTime = mainscript->gameTime + flash.seconds;
        state = kFlashing;
    }
    uAction = std::move(fun);
    return true;
}

void GameButton::Update(float)
{
    if (state != kFlashing || !mainscript || !(mainscript->gameTime > actTime))
        return;
    // Leaving kFlashing first makes the ending run once, whatever the calls below do.
    state = kFlashOver;
    if (act == 13) { // a wrong piece goes back to normal and stays
        state = kIdle;
        Action(0, nullptr);
        return;
    }
    if (uAction) {
        // The callback runs from a copy because it may call Action(0, ...), which replaces uAction
        // while it is still executing.
        std::function<void()> done = uAction;
        done();
        return;
    }
    mainscript->PlayActionCompleteState(act);
    GetNode().SetName("Button_for_remove");
    GetNode().Destroy();
}

} // namespace mirvella::presentation
