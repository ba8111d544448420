#pragma once
// The timed animations the screens start: a colour fade (ActionColor), a number counting to a
// new value (ActionCount) and a slide (ActionMove). Each waits for its delay, runs on the
// controller's clock gameTime, holds the high frame rate while it moves, and runs its callback
// at the end. With animations off (and alwaysAnimate not set) a request ends at once. Hiding the
// node stops the animation where it is and its callback never runs.

#include <functional>
#include <string>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Geometry.h"

namespace mirvella {
class Main;
}
namespace mirvella::ui {
class Image;
class Text;
} // namespace mirvella::ui

namespace mirvella::presentation {

using Callback = std::function<void()>;

// The states and timing every timed animation shares.
template <class Derived> class TimedAction : public ui::BehaviourOf<Derived> {
public:
    // The phases of `state`.
    static constexpr int kIdle = 0;
    static constexpr int kRequested = 1;
    static constexpr int kWaiting = 2; // for the delay
    static constexpr int kRunning = 3;

    bool alwaysAnimate = false; // animate even with animations off (set by the template)
    int state = kIdle;
    float timeDelay = 0.0f; // seconds
    float timeTotal = 0.0f; // seconds
    float startTime = 0.0f; // gameTime at which the animation starts
    Main* mainscript = nullptr;
    Callback uAction;

    void Update(float dt) override;
    void OnHidden() override { state = kIdle; }

protected:
    TimedAction() = default;
    TimedAction(const TimedAction& other)
        : ui::BehaviourOf<Derived>(other)
        , alwaysAnimate(other.alwaysAnimate)
    {
    }
    // The controller, looked up on first use; nullptr when the scene carries none.
    Main* Controller();
    // Whether a request animates (animations on, or alwaysAnimate), as opposed to ending at once.
    bool Animates();
    // Stores the timing and callback and enters kRequested, or completes at once.
    void Request(float delay, float time, Callback fun);
    // Runs the end: the derived type sets the final value first.
    void Finish();
};

class ActionColor : public TimedAction<ActionColor> {
public:
    ui::Color src{};
    ui::Color dest{};
    ui::Image* image = nullptr; // the node's image

    // Fades the image to destColor; with reverse, shows destColor now and fades back to the
    // colour it has. Nothing happens on a node without an image.
    void Action(ui::Color destColor, bool reverse, float delay, float time, Callback fun);

private:
    friend class TimedAction<ActionColor>;
    void Frame(float t);
    void Complete();
};

class ActionCount : public TimedAction<ActionCount> {
public:
    int startVal = 0;
    int finalVal = 0;
    float speed = 0.0f;
    bool sign = false;
    std::string ads;          // what followed the number when the count began
    ui::Text* text = nullptr; // the node's text
    Callback updAction;       // after every change of the shown text

    // Counts the number at the start of the text to val. Counting to the value already shown
    // does nothing and runs no callback.
    void Action(int val, float delay, float time, bool sign, Callback fun, Callback upd);

private:
    friend class TimedAction<ActionCount>;
    void Show(int v);
    void Frame(float t);
    void Complete();
};

class ActionMove : public TimedAction<ActionMove> {
public:
    ui::Vec3 moveDir{};
    bool reverse = false;
    ui::Vec3 startPos{}; // the rest position
    ui::Vec3 finalPos{};
    float speed = 0.0f;

    // Slides the node: forward from its rest position by direction × distance (exits); with
    // reverse it jumps out there now and slides back to rest (entrances).
    void Action(
        ui::Vec3 direction, bool reverse, float delay, float time, float distance, Callback fun);

private:
    friend class TimedAction<ActionMove>;
    void Place(float offset);
    void Frame(float t);
    void Complete();
};

} // namespace mirvella::presentation
