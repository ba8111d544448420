#pragma once
// The right/wrong flash of a play button: colours from the skin's answer style, held for a time
// on the controller's clock; then the lesson is told (PlayActionCompleteState) and the button
// goes, unless a callback or a wrong piece keeps it.

#include <functional>

#include "platform/ui/Behaviour.h"

namespace mirvella {
class Main;
}
namespace mirvella::ui {
class Image;
class Text;
} // namespace mirvella::ui

namespace mirvella::presentation {

class GameButton : public ui::BehaviourOf<GameButton> {
public:
    float lifeTimeOk = 1.5f;      // seconds a right answer shows with animations on
    float lifeTimeOkShort = 0.5f; // the same with animations off
    float lifeTimeFail = 0.5f;    // a wrong answer or a piece
    // The phases of `state`.
    static constexpr int kIdle = 0;
    static constexpr int kFlashing = 1;
    static constexpr int kFlashOver = 2;

    int state = kIdle;
    float actTime = 0.0f; // gameTime at which the flash ends
    int act = 0;
    Main* mainscript = nullptr;
    ui::Image* img = nullptr; // the button's background
    ui::Text* txt = nullptr;  // the first text among the children
    std::function<void()> uAction;

    GameButton() = default;
    GameButton(const GameButton& other);

    void Start() override;
    void Update(float dt) override;
    // Shows an action's outcome (0 normal, 1 right, 2/3 right piece, 11/13 wrong, 12 wrong in a
    // check lesson). False, changing nothing, when a flash is still running and action is not 0.
    bool Action(int action, std::function<void()> fun);

private:
    void Bind(); // finds the controller, image and text
};

} // namespace mirvella::presentation
