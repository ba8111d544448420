#pragma once
// A started Main driven through whole frames on the headless host's virtual clock: what the
// state machine, the back key, focus and pause see in the app.

#include "app/controller/FrameLoop.h"
#include "platform/host/HeadlessHost.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {

class ControllerTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        Attach();
    }

    // Wires the host into the current Main (Open() makes a new one).
    void Attach() { main->platform.host = &host; }

    // Reopens as a new run of the app and starts it.
    Main& Restarted()
    {
        Open();
        Attach();
        return Started();
    }

    void Frame(float seconds = 0.1f) { controller::RunFrame(*main, host.AdvanceFrame(seconds)); }

    // Runs frames until the state is `target`; false after `limit` frames without it.
    bool RunUntil(int target, int limit = 20)
    {
        for (int i = 0; i < limit && main->state != target; ++i)
            Frame();
        return main->state == target;
    }

    void StoreLanguages(int src, int dest)
    {
        prefs->WriteInt("0_src", src);
        prefs->WriteInt("0_dest", dest);
    }

    host::HeadlessHost host;
};

} // namespace mirvella::testing
