/*
 * Drives three animations from one small state machine timed by the controller's gameTime. Each
 * Action captures its start and end values and calls Request; Update then moves the state on and
 * calls the derived type's Frame with the elapsed time, or Complete once the time is up. Complete
 * sets the exact end value before Finish runs the callback. The base reaches Frame and Complete by
 * a static cast, so they need not be virtual.
 */
#include "app/presentation/TimedActions.h"

#include <algorithm>
#include <utility>

#include "app/controller/Main.h"
#include "app/presentation/Motion.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella {

void Main::BoostUntil(float until)
{
    // Taking the later time lets overlapping animations extend the boost but never cut it short.
    boostTime = std::max(boostTime, until);
}

namespace presentation {

template <class Derived> Main* TimedAction<Derived>::Controller()
{
    // Only a successful lookup is kept; after a null result the next call searches again.
    if (!mainscript)
        mainscript = FindController(this->GetNode());
    return mainscript;
}

template <class Derived> bool TimedAction<Derived>::Animates()
{
    Main* m = Controller();
    // Without a controller there is no clock to time against: the request ends at once.
    return m && (m->gameAnimation != 0 || alwaysAnimate);
}

template <class Derived> void TimedAction<Derived>::Request(float delay, float time, Callback fun)
{
    timeDelay = delay;
    timeTotal = time;
    uAction = std::move(fun);
    state = kRequested;
    // The fields above must be set before this, because Complete reads them. On this path the
    // callback runs before Request returns.
    if (!Animates())
        static_cast<Derived*>(this)->Complete();
}

template <class Derived> void TimedAction<Derived>::Finish()
{
    // Going idle after the callback instead would cancel a new request made inside it.
    state = kIdle;
    // The callback may start a new animation here or remove the node: take it out first.
    Callback done = std::move(uAction);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    uAction = nullptr;
    if (done)
        done();
}

template <class Derived> void TimedAction<Derived>::Update(float)
{
    Main* m = Controller();
    if (state == kIdle || !m)
        return;
    if (state == kRequested) {
        // The delay counts from the first update after the request: at gameTime 10 with delay 0.5
        // and time 0.2, the start is 10.5 and the boost lasts until 10.7.
        startTime = m->gameTime + timeDelay;
        state = kWaiting;
    }
    // The states fall through, so with no delay one update goes from requested to its first frame.
    if (state == kWaiting) {
        if (startTime > m->gameTime)
            return;
        m->BoostUntil(startTime + timeTotal);
        state = kRunning;
    }
    const float t = m->gameTime - startTime;
    if (t >= timeTotal)
        static_cast<Derived*>(this)->Complete();
    else
        static_cast<Derived*>(this)->Frame(t);
}

// The template's bodies live in this file, so every derived type needs an instantiation here to
// link.
template class TimedAction<ActionColor>;
template class TimedAction<ActionCount>;
template class TimedAction<ActionMove>;

// ---- ActionColor ----

void ActionColor::Action(ui::Color destColor, bool isReverse, float delay, float time, Callback fun)
{
    image = GetNode().GetImage();
    if (!image)
        return;
    src = image->color;
    dest = destColor;
    if (isReverse) {
        // After the swap dest holds the colour the image had, so the fade ends there.
        std::swap(src, dest);
        image->color = destColor;
    }
    Request(delay, time, std::move(fun));
}

void ActionColor::Frame(float t)
{
    image->color = MixColor(src, dest, timeTotal > 0.0f ? t / timeTotal : 1.0f);
}

void ActionColor::Complete()
{
    if (image)
        image->color = dest;
    Finish();
}

// ---- ActionCount ----

void ActionCount::Action(
    int val, float delay, float time, bool withSign, Callback fun, Callback upd)
{
    text = GetNode().GetText();
    if (!text)
        return;
    CountedText shown = SplitCountedText(text->text);
    if (val == shown.value)
        return;
    startVal = shown.value;
    ads = std::move(shown.rest);
    finalVal = val;
    sign = withSign;
    updAction = std::move(upd);
    // The difference is signed: counting from 120 to 100 passes -20.
    speed = EasedSpeed(static_cast<float>(finalVal - startVal), time);
    Request(delay, time, std::move(fun));
}

void ActionCount::Show(int v)
{
    std::string next = CountedValueText(v, sign, ads);
    // Several frames can round to the same number; skipping them keeps updAction to real changes.
    if (next == text->text)
        return;
    text->text = std::move(next);
    if (updAction)
        updAction();
}

void ActionCount::Frame(float t)
{
    Show(CountAt(finalVal, speed, timeTotal, t));
}

void ActionCount::Complete()
{
    if (text)
        Show(finalVal);
    Finish();
}

// ---- ActionMove ----

void ActionMove::Action(
    ui::Vec3 direction, bool isReverse, float delay, float time, float distance, Callback fun)
{
    moveDir = direction;
    reverse = isReverse;
    // The current position is taken as the rest position, so the node must be at rest when this is
    // called.
    startPos = GetNode().LocalPosition();
    finalPos = {startPos.x + moveDir.x * distance, startPos.y + moveDir.y * distance,
        startPos.z + moveDir.z * distance};
    speed = EasedSpeed(distance, time);
    if (reverse)
        GetNode().SetLocalPosition(finalPos);
    Request(delay, time, std::move(fun));
}

void ActionMove::Place(float offset)
{
    GetNode().SetLocalPosition({startPos.x + moveDir.x * offset, startPos.y + moveDir.y * offset,
        startPos.z + moveDir.z * offset});
}

// With timeTotal 0.4 and t 0.1, a reverse move is placed as a forward one would be at 0.3.
void ActionMove::Frame(float t)
{
    // A forward move accelerates away from rest; a reverse one decelerates into it.
    Place(EasedDistance(speed, reverse ? timeTotal - t : t));
}

void ActionMove::Complete()
{
    GetNode().SetLocalPosition(reverse ? startPos : finalPos);
    Finish();
}

} // namespace presentation
} // namespace mirvella
