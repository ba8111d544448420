#pragma once
// The small behaviours that make the gallery move: a spinner, a progress ring that fills and
// starts over, and a button that darkens while it is pressed. They show that behaviours run once
// per frame on shown nodes.

#include <string>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Geometry.h"

namespace mirvella::gallery {

// Turns its node clockwise at a steady speed.
class Spinner : public ui::BehaviourOf<Spinner> {
public:
    explicit Spinner(float degreesPerSecond)
        : speed(degreesPerSecond)
    {
    }
    void Update(float dt) override;

private:
    float speed; // degrees per second, clockwise
};

// Fills the radial image of its node from 0 to 1 over `period` seconds, again and again, and
// writes the percentage into the text at `labelPath` (relative to the node's parent).
class RingCycle : public ui::BehaviourOf<RingCycle> {
public:
    RingCycle(float period, std::string labelPath)
        : period(period)
        , labelPath(std::move(labelPath))
    {
    }
    void Update(float dt) override;
    float Time() const { return time; }

private:
    float period; // seconds for one full ring
    std::string labelPath;
    float time = 0.0f;
};

// Shows its button's press: the image takes `pressedColor` while a touch holds the button down.
class PressTint : public ui::BehaviourOf<PressTint> {
public:
    PressTint(ui::Color normal, ui::Color pressed)
        : normalColor(normal)
        , pressedColor(pressed)
    {
    }
    void Update(float dt) override;

private:
    ui::Color normalColor;
    ui::Color pressedColor;
};

} // namespace mirvella::gallery
