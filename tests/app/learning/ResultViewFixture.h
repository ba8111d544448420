#pragma once
// The result screen entered as a lesson's end enters it: the fields the lesson leaves behind
// (its answers, the check's result, the level's new total) set directly, then state 140's start
// handler. On the app's own resources, so checks and pictures show what a user sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/controller/Main.h"
#include "app/controller/StateCodes.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "tests/support/SceneDevice.h"

namespace mirvella::testing {

// What a lesson left behind, as a row of a table.
struct LessonEnd {
    int gameMode = 1;
    int gameLevel = 3;
    int questions = 8;   // gameProgressMax
    int startTotal = 0;  // primaryState.total: the level's percentage before, or right answers
    int checkResult = 0; // primaryState.state
    int resultText = 0;
    int resultVoice = 0;
    int newTotal = 0; // the level's (or the favourites') total now
};

class ResultViewTest : public ::testing::Test, public SceneDevice {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Open(true, error)) << error;
    }
    Main& M() { return *main; }

    void Use(int skin, int language)
    {
        M().gameSkin = skin;
        M().gameLangSrc = language;
        M().gameLangDest = language == 2 ? 0 : 2;
        M().InterfaceLoad();
    }

    void Enter(const LessonEnd& end)
    {
        Main& m = M();
        m.gameSection = 0;
        m.gameMode = end.gameMode;
        m.gameLevel = end.gameLevel;
        m.gameProgressMax = end.questions;
        m.primaryState = {0.5f, 0.5f, end.startTotal, end.checkResult};
        m.resultText = end.resultText;
        m.resultVoice = end.resultVoice;
        m.levelStates.assign(
            static_cast<size_t>(std::max(20, end.gameLevel + 1)), levelState{0, 0, 0, 1});
        if (end.gameLevel == kFavouritesLevel)
            m.favState.total = end.newTotal;
        else if (end.gameLevel >= 0)
            m.levelStates[static_cast<size_t>(end.gameLevel)].total = end.newTotal;
        m.state = states::kResultStart;
        m.GameResultInit();
    }

    // Frames of 1/30 s until every entrance and count-up is over.
    void Settle(float seconds = 2.0f)
    {
        for (float t = 0; t < seconds; t += 1.0f / 30)
            Frame(1.0f / 30);
    }

    ui::Node& Node(const char* path) { return *scene.Root().Find(std::string("Result/") + path); }
    std::string TextOf(const char* path) { return Node(path).GetText()->text; }
    bool Shown(const char* path) { return Node(path).IsShownInHierarchy(); }
};

} // namespace mirvella::testing
