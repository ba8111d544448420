// Every message the app shows fits: its texts wrap inside the box between words and the box
// stays on the screen, in both skins, both orientations, every language and at the default and
// largest scale.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/screens/HintTables.h"
#include "platform/text/Fields.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Text.h"
#include "tests/app/screens/ViewFixture.h"
#include "tests/support/LayoutCheck.h"

namespace mirvella {
namespace {

struct LookCase {
    int skin;
    bool landscape;
    int language;
    int scale;
};

std::vector<LookCase> AllLooks()
{
    std::vector<LookCase> cases;
    for (int skin : {0, 1})
        for (bool landscape : {false, true})
            for (int language = 0; language < 5; ++language)
                for (int scale : {3, 5})
                    cases.push_back({skin, landscape, language, scale});
    return cases;
}

// A message as the app opens it: its text and the interface texts of its buttons.
struct Shown {
    std::string text;
    std::vector<int> buttons;
};

class MessageLayoutTest : public testing::ViewTest, public ::testing::WithParamInterface<LookCase> {
protected:
    std::vector<Shown> AppMessages()
    {
        std::vector<Shown> all;
        for (const screens::Hint& h : screens::kHints)
            for (int text : {h.text, h.textSection1}) {
                switch (h.buttons) {
                case screens::HintButtons::Settings:
                    all.push_back({M().InterfaceText(text), {8, 54}});
                    break;
                case screens::HintButtons::Rate:
                    all.push_back({M().InterfaceText(text), {66, 54}});
                    break;
                default:
                    all.push_back({M().InterfaceText(text), {54}});
                    break;
                }
            }
        // The download, data update, sync and list messages.
        all.push_back({"[11] " + M().InterfaceText(127), {54}});
        all.push_back({M().InterfaceText(129), {59, 54}});
        all.push_back({M().InterfaceText(130), {54}});
        all.push_back({M().InterfaceText(160), {93, 51}});
        all.push_back({M().InterfaceText(161), {162, 51}});
        all.push_back({M().InterfaceText(164), {93, 51}});
        all.push_back({M().InterfaceText(106) + " 13", {54}});
        all.push_back({M().InterfaceText(85), {54}});
        return all;
    }

    void Open(const Shown& m)
    {
        const std::string b1 = M().InterfaceText(m.buttons[0]);
        const std::string b2 = m.buttons.size() > 1 ? M().InterfaceText(m.buttons[1]) : "";
        M().Message(
            m.text, b1, [] {}, b2, [] {});
    }

    // Each word of the message's texts and labels that is wider than its node, which the wrap
    // would break inside the word.
    std::vector<std::string> BrokenWords()
    {
        std::vector<std::string> broken;
        const ui::Node& box = *M().interfaceMessageObj->Find("Area/Items");
        for (const auto& item : box.Children()) {
            if (item->IsDestroyedSelf())
                continue;
            const ui::Node* node = item->GetText() ? item.get() : item->FindChild("Text");
            const ui::Text& t = *node->GetText();
            for (std::string_view word : text::SplitAt(t.text, ' '))
                if (ui::SharedFonts().Measure(word, t.Style(), t.fontSize, 0).x
                    > node->Size().x + testing::kLayoutSlack)
                    broken.emplace_back(word);
        }
        return broken;
    }

    // Whether the message's text takes more than one line.
    bool TextWraps()
    {
        const ui::Node& node = *M().interfaceMessageObj->Find("Area/Items/Item_0");
        const ui::Text& t = *node.GetText();
        const float oneLine = ui::SharedFonts().Measure(t.text, t.Style(), t.fontSize, 0).y;
        return node.Size().y > oneLine + 1.0f;
    }
};

TEST_P(MessageLayoutTest, EveryMessageFitsTheScreen)
{
    const LookCase& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    Use(c.skin, c.language);
    M().gameScale = c.scale;
    EnterProgress(40);
    M().state = 45;
    int wrapped = 0;
    for (const Shown& m : AppMessages()) {
        ASSERT_FALSE(m.text.empty());
        Open(m);
        for (const std::string& p : testing::CheckTextsFit(*M().interfaceMessageObj, scene))
            ADD_FAILURE() << p;
        const ui::Rect box = M().interfaceMessageObj->Find("Area/Items")->WorldRect();
        EXPECT_GE(box.y, -0.5f) << m.text;
        EXPECT_LE(box.Top(), static_cast<float>(scene.Height()) + 0.5f) << m.text;
        for (const std::string& word : BrokenWords())
            ADD_FAILURE() << "\"" << word << "\" is broken inside in: " << m.text;
        wrapped += TextWraps() ? 1 : 0;
        Frame(0.0f); // frees the replaced items
    }
    EXPECT_GT(wrapped, 0) << "no message text was long enough to wrap";
}

INSTANTIATE_TEST_SUITE_P(
    Looks, MessageLayoutTest, ::testing::ValuesIn(AllLooks()), [](const auto& info) {
        const LookCase& c = info.param;
        return std::string(c.skin ? "Dark" : "Light") + (c.landscape ? "Landscape" : "Portrait")
            + "Language" + std::to_string(c.language) + "Scale" + std::to_string(c.scale);
    });

} // namespace
} // namespace mirvella
