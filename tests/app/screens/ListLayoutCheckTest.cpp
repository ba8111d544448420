// Every text of the four list screens fits its node, in both skins, both orientations, every
// language and at the default and largest scale. Items scrolled out of the viewport are checked
// for fit and for the screen's width only: the list reaches past the screen's bottom by design.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/presentation/Scene.h"
#include "tests/app/screens/ListFixture.h"
#include "tests/support/LayoutCheck.h"

namespace mirvella {
namespace {

struct ListLayoutCase {
    int entry; // 90, 100, 110, 120
    int skin;
    bool landscape;
    int language;
    int scale;
};

std::string CaseName(const ListLayoutCase& c)
{
    const char* screen = c.entry == 90 ? "Sections"
        : c.entry == 100               ? "Parts"
        : c.entry == 110               ? "Levels"
                                       : "Modes";
    return std::string(screen) + (c.skin ? "Dark" : "Light")
        + (c.landscape ? "Landscape" : "Portrait") + "Language" + std::to_string(c.language)
        + "Scale" + std::to_string(c.scale);
}

std::vector<ListLayoutCase> AllLists()
{
    std::vector<ListLayoutCase> cases;
    for (int entry : {90, 100, 110, 120})
        for (int skin : {0, 1})
            for (bool landscape : {false, true})
                for (int language = 0; language < 5; ++language)
                    for (int scale : {3, 5})
                        cases.push_back({entry, skin, landscape, language, scale});
    return cases;
}

bool Below(const std::string& problem)
{
    return problem.find("reaches past the screen") != std::string::npos;
}

class ListLayoutTest : public testing::ListTest,
                       public ::testing::WithParamInterface<ListLayoutCase> { };

TEST_P(ListLayoutTest, EveryTextFits)
{
    const ListLayoutCase& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Use(c.skin, c.language);
    M().gameScale = c.scale;
    M().gameHelp = 1;
    // The widest figures: a locked part, a completed and starred level, a three-digit total.
    std::vector<levelState> states(22, levelState{1.0f, 1.0f, 100, 102});
    states[10].state = 0;
    states[6] = {0.5f, 0.5f, 55, 201};
    Catalogue(c.language == 2 ? 1 : 0, 22, 350, states);
    M().gameLevel = 9;
    Enter(c.entry);
    Settle();
    const float w = static_cast<float>(scene.Width());
    const float h = static_cast<float>(scene.Height());
    for (const std::string& p :
        testing::CheckTextsFit(presentation::Child(*M().interfaceListObj, "Head"), scene))
        ADD_FAILURE() << p;
    for (const auto& item : M().listButtonsObj->Children()) {
        if (item->IsDestroyedSelf())
            continue;
        const ui::Rect r = item->WorldRect();
        const bool onScreen = r.Bottom() >= 0 && r.Top() <= h;
        for (const std::string& p : testing::CheckTextsFit(*item, scene))
            if (onScreen || !Below(p))
                ADD_FAILURE() << p;
        EXPECT_GE(r.Left(), -testing::kLayoutSlack) << item->Name();
        EXPECT_LE(r.Right(), w + testing::kLayoutSlack) << item->Name();
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ListLayoutTest, ::testing::ValuesIn(AllLists()),
    [](const auto& info) { return CaseName(info.param); });

} // namespace
} // namespace mirvella
