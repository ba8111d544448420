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
    std::vector<ui::Color> Pixels() { return PixelsOf(scene, M()); }
    static std::vector<ui::Color> PixelsOf(const ui::Scene& scene, const Main& main)
    {
        std::string error;
        auto canvas = ui::render::OffscreenCanvas::Create(scene.Width(), scene.Height(), error);
        if (!canvas)
            return {};
        canvas->Render(scene, main.Skin().gameBackgroundColor);
        std::vector<ui::Color> out;
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j)
                out.push_back(canvas->PixelAt(
                    (2 * i + 1) * scene.Width() / 48, (2 * j + 1) * scene.Height() / 48));
        return out;
    }
    // A second start of the app on this device's store, in a scene of its own: the behaviours of
    // the first scene keep pointers to the first controller. The folder stays with this device.
    struct Restarted : SceneDevice {
        Restarted(int w, int h)
            : SceneDevice(w, h)
        {
        }
        ~Restarted()
        {
            Close();
            dir.clear();
        }
    };
    std::unique_ptr<Restarted> Restart(std::string& outError)
    {
        M().platform.prefs.Flush();
        auto next = std::make_unique<Restarted>(scene.Width(), scene.Height());
        next->dir = dir;
        if (!next->Reopen(outError))
            return nullptr;
        Main& m = *next->main;
        m.platform.scene = &next->scene;
        m.StartReading();
        m.StylesLoad();
        m.ScreenRootsFind();
        return next;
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
