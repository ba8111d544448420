#pragma once
// The menus over the section list of a scene-backed Main on the app's own resources: frames
// advance the controller's clock and the scene, so the slides run as they do in the app.

#include <memory>
#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "app/menus/MenuTables.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/render/Capture.h"
#include "tests/app/screens/ViewFixture.h"

namespace mirvella::testing {

class MenuTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Use(0, 0);
        M().gameLangDest = 2;
        M().UsersLoad();
        M().GameSectionInit();
    }

    // Frames of a tenth of a second until `seconds` have passed (slides last 0.3 s).
    void Run(float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f)
            Frame(0.1f);
    }

    ui::Node& Top() { return *M().menuLayers.back(); }
    ui::Node& Part(ui::Node& panel, const char* path) { return *panel.Find(path); }
    float AreaX(ui::Node& panel) { return Part(panel, "Area").LocalPosition().x; }
    float MaskAlpha(ui::Node& panel) { return Part(panel, "Bg").GetImage()->color.a; }
    bool Blocked() { return M().screenBlockRtr->IsShownSelf(); }

    // The rendered screen sampled on a 24 × 24 grid; empty when it cannot be drawn.
    std::vector<ui::Color> Pixels()
    {
        std::string error;
        auto canvas = ui::render::OffscreenCanvas::Create(scene.Width(), scene.Height(), error);
        if (!canvas)
            return {};
        canvas->Render(scene, M().Skin().gameBackgroundColor);
        std::vector<ui::Color> out;
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j)
                out.push_back(canvas->PixelAt(
                    (2 * i + 1) * scene.Width() / 48, (2 * j + 1) * scene.Height() / 48));
        return out;
    }
    // How many samples differ between two renderings of the same size.
    static int Differing(const std::vector<ui::Color>& a, const std::vector<ui::Color>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] == b[i] ? 0 : 1;
        return n;
    }
};

} // namespace mirvella::testing
