#pragma once
// A progress bar's cover: progress p shows as a cover of horizontal scale 1 − p over the filled
// bar. A move takes 0.5 s whatever its length, at constant speed, on the controller's clock.

#include "platform/ui/Behaviour.h"

namespace mirvella {
class Main;
}
namespace mirvella::ui {
class Node;
}

namespace mirvella::presentation {

class GameProgress : public ui::BehaviourOf<GameProgress> {
public:
    bool alwaysAnimate = false;
    // The phases of `state`.
    static constexpr int kIdle = 0;
    static constexpr int kMoving = 1;

    float speed = 2.0f; // moves per second
    int state = kIdle;
    float startTime = 0.0f;
    float startVal = 0.0f; // horizontal scale at the start
    float val = 0.0f;      // target horizontal scale
    Main* mainscript = nullptr;

    GameProgress() = default;
    GameProgress(const GameProgress& other);

    void SetVal(float progress); // shows progress (0..1) at once
    void MoveVal(float progress);
    void Update(float dt) override;
    void OnHidden() override { state = kIdle; }

private:
    ui::Node& Rtr() { return GetNode(); }
    void SetScaleX(float x);
};

} // namespace mirvella::presentation
