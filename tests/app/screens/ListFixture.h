#pragma once
// The list screens entered as the frame step enters them, over a catalogue set up in memory: a
// section with a chosen number of loaded levels and their progress, so that a test can reach
// any list without a catalogue load.

#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "tests/app/screens/ViewFixture.h"

namespace mirvella::testing {

class ListTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Use(0, 0); // English learning Spanish
    }

    // `loaded` levels of section `section` on the device (both languages), `most` in the
    // section's catalogue. Every level open with some progress unless `states` says otherwise.
    void Catalogue(int section, int loaded, int most, const std::vector<levelState>& states = {})
    {
        Main& m = M();
        m.gameSection = section;
        m.levelStates.assign(static_cast<size_t>(loaded), levelState{0.5f, 0.25f, 40, 1});
        for (size_t i = 0; i < states.size() && i < m.levelStates.size(); ++i)
            m.levelStates[i] = states[i];
        m.levelAmount.assign(static_cast<size_t>(loaded), 30);
        m.favLevels.assign(static_cast<size_t>(loaded), {});
        m.favStates.assign(static_cast<size_t>(loaded), {});
        for (auto& row : m.gameLevelsMax)
            for (int& n : row)
                n = most;
        for (int& n : m.gameLangLevels)
            n = loaded;
    }

    // The start code's handler, as the frame step runs it.
    void Enter(int start)
    {
        M().state = start;
        switch (start) {
        case 90:
            M().GameSectionInit();
            break;
        case 100:
            M().GamePartInit();
            break;
        case 110:
            M().GameLevelInit();
            break;
        default:
            M().GameModeInit();
            break;
        }
    }

    // Lets every entry animation end.
    void Settle()
    {
        for (int i = 0; i < 40; ++i)
            Frame(0.1f);
    }

    // The names of the list's live items, in order.
    std::vector<std::string> ItemNames()
    {
        std::vector<std::string> names;
        for (const auto& child : M().listButtonsObj->Children())
            if (!child->IsDestroyedSelf())
                names.push_back(child->Name());
        return names;
    }

    ui::Node& Item(const std::string& name) { return *M().listButtonsObj->FindChild(name); }

    std::string TextOf(const std::string& item, const std::string& child)
    {
        ui::Node* node = M().listButtonsObj->Find(item + "/" + child);
        return node && node->GetText() ? node->GetText()->text : "<none>";
    }
};

} // namespace mirvella::testing
