#pragma once
// The motions of the list views that need no request: the loading spinner (ActionRotate), the
// scroll bar that hides while its panel slides (ScrollbarHide) and the scroll view that holds
// the high frame rate while it scrolls (ScrollbarScroll). They ignore the animation setting.

#include "platform/ui/Behaviour.h"

namespace mirvella {
class Main;
}
namespace mirvella::ui {
class Node;
}

namespace mirvella::presentation {

class ActionMove;

class ActionRotate : public ui::BehaviourOf<ActionRotate> {
public:
    float speed = 180.0f; // degrees per second, clockwise
    float lastTime = 0.0f;
    Main* mainscript = nullptr;

    void Start() override;
    void Update(float dt) override;
};

class ScrollbarHide : public ui::BehaviourOf<ScrollbarHide> {
public:
    // The phases of `state`: whether the handle shows.
    static constexpr int kHidden = 0;
    static constexpr int kShown = 1;

    int state = kShown;
    ui::Node* rtr = nullptr;   // the scroll bar's handle
    ActionMove* act = nullptr; // the slide of the nearest ancestor that has one

    ScrollbarHide() = default;
    ScrollbarHide(const ScrollbarHide& other)
        : ui::BehaviourOf<ScrollbarHide>(other)
    {
    }
    void Start() override;
    void Update(float dt) override;
};

class ScrollbarScroll : public ui::BehaviourOf<ScrollbarScroll> {
public:
    float ypos = 0.0f; // the content's last vertical position
    Main* mainscript = nullptr;
    ui::Node* srcontent = nullptr;

    ScrollbarScroll() = default;
    ScrollbarScroll(const ScrollbarScroll& other)
        : ui::BehaviourOf<ScrollbarScroll>(other)
    {
    }
    void Start() override;
    void Update(float dt) override;
};

} // namespace mirvella::presentation
