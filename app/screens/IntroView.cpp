// The intro's view: the maker's logo in the middle of the screen under a black cover that fades
// out, holds for two seconds and fades back in; the state steps around it live in Intro.cpp.
#include <string>

#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "platform/device/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"

namespace mirvella {

namespace {

constexpr float kRevealDelay = 0.5f; // seconds of black before the logo shows
constexpr float kRevealTime = 0.5f;
constexpr float kHoldTime = 2.0f; // the logo in full view
constexpr float kCoverTime = 1.0f;

presentation::ActionColor* Cover(Main& main)
{
    if (!main.interfaceIntroObj)
        return nullptr;
    return presentation::Child(*main.interfaceIntroObj, "TopLayer")
        .GetBehaviour<presentation::ActionColor>();
}

} // namespace

void Main::IntroCreate()
{
    if (!interfaceIntroObj)
        return;
    ui::Node& logo = presentation::Child(*interfaceIntroObj, "LogoCompany");
    ui::Node& image = presentation::Child(logo, "Image");
    // Opaque white shows the picture in its own colours.
    ui::Image& picture = image.AddImage();
    picture.color = {1, 1, 1, 1};
    picture.texture = (platform.resources.Root() / "ui" / "logo.png").string();
    logo.AddButton().RemoveAllListeners(); // the logo takes no action
}

void Main::IntroShow(bool first)
{
    if (!interfaceIntroObj || screenAreas.size() < 2)
        return;
    const presentation::Area& screen = screenAreas[0];
    const presentation::Area& box = screenAreas[1];
    ui::Node& logo = presentation::Child(*interfaceIntroObj, "LogoCompany");
    logo.SetSize({screen.z, screen.w});
    logo.SetLocalPosition({screen.x, screen.y, 0});
    ui::Node& image = presentation::Child(logo, "Image");
    image.SetSize({box.z, box.w});
    image.SetLocalPosition({box.x - screen.x, box.y - screen.y, 0}); // from the logo's corner
    ui::Node& top = presentation::Child(*interfaceIntroObj, "TopLayer");
    top.SetSize({screen.z, screen.w});
    top.SetLocalPosition({screen.x, screen.y, 0});
    if (!first)
        return;
    presentation::ActionColor* cover = Cover(*this);
    if (!cover)
        return;
    // With animations off the fades still end on later frames (at once, but not inside this
    // call), so the intro's end is seen after the intro's state has been entered.
    const bool animated = gameAnimation != 0;
    cover->alwaysAnimate = !animated;
    cover->Action(presentation::HexToColor("00000000"), false, animated ? kRevealDelay : 0.0f,
        animated ? kRevealTime : 0.0f, [this] { IntroActionReady(); });
}

void Main::IntroActionReady()
{
    presentation::ActionColor* cover = Cover(*this);
    if (!cover)
        return;
    const bool animated = gameAnimation != 0;
    cover->Action({0, 0, 0, 1}, false, animated ? kHoldTime : 0.0f, animated ? kCoverTime : 0.0f,
        [this] { IntroActionOk(); });
}

} // namespace mirvella
