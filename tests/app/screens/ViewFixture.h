#pragma once
// The intro, loading and download views entered as the state steps enter them, on the app's own
// resources (every language's texts, the logo), so checks and pictures show what a user sees.

#include <gtest/gtest.h>

#include <string>

#include "app/controller/Main.h"
#include "platform/ui/Node.h"
#include "tests/support/SceneDevice.h"

namespace mirvella::testing {

class ViewTest : public ::testing::Test, public SceneDevice {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Open(true, error)) << error;
    }
    Main& M() { return *main; }

    // The intro's entry: geometry, roots, the logo, the first layout, then state 5.
    void EnterIntro()
    {
        M().state = 0;
        M().ScreenInit();
        M().InterfaceSwitch();
        M().IntroCreate();
        M().ScreenUpdate(false);
        M().state = 5;
    }
    // The entry of the load (50), download (40) or sync (60) state.
    void EnterProgress(int entry)
    {
        M().state = entry;
        M().ScreenInit();
        M().InterfaceSwitch();
        M().ScreenClear();
        if (entry == 50)
            M().LoadCreate(0);
        else
            M().DownloadCreate();
        M().ScreenUpdate(false);
    }
    // Settings that change the look: skin and native language (its texts are reloaded).
    void Use(int skin, int language)
    {
        M().gameSkin = skin;
        M().gameLangSrc = language;
        M().gameLangDest = language == 2 ? 0 : 2;
        M().InterfaceLoad();
    }
};

} // namespace mirvella::testing
