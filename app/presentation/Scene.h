#pragma once
// The app's fixed scene and its widget templates, built in code: the screen roots, the
// background, the blocking layer and the node "Main" that carries the controller for the
// behaviours; the templates the screens instantiate. Node names are the literal names the screens
// look up ("Canvas/List/ButtonsArea/Viewport/Content").

#include <string>
#include <string_view>

#include "platform/ui/Behaviour.h"

namespace mirvella {
class Main;
}
namespace mirvella::ui {
class Node;
class Scene;
} // namespace mirvella::ui

namespace mirvella::presentation {

// A picture for an image: an icon glyph of the icon font, or a texture file.
struct Sprite {
    char32_t glyph = 0;
    std::string texture;
};

inline constexpr char32_t kIconLoading = 0xF06A;   // the loading spinner ("autorenew")
inline constexpr char32_t kIconMenu = 0xF35C;      // the list head's menu button
inline constexpr char32_t kIconBack = 0xF04D;      // the list head's back arrow
inline constexpr char32_t kIconArrowLeft = 0xF141; // selector arrows
inline constexpr char32_t kIconArrowRight = 0xF142;

// The behaviour of the node "Main": it only holds the controller, which the animation behaviours
// look up through it.
class ControllerLink : public ui::BehaviourOf<ControllerLink> {
public:
    explicit ControllerLink(Main* main)
        : main(main)
    {
    }
    Main* main;
};

// The controller the node's scene carries on "Main", or nullptr when there is none.
Main* FindController(ui::Node& node);

// Builds the fixed nodes under the scene's root unless "Canvas/Intro" exists already, and links
// "Main" to `main`. Safe to call again: an existing scene is only relinked.
void BuildScene(ui::Scene& scene, Main& main);

// The node at `path` under `node`. A missing node is a fault of our own templates: it is logged
// and the program stops, as the screens cannot be drawn without it.
ui::Node& Child(ui::Node& node, std::string_view path);

// The widget templates.
enum class Template {
    PlayButton,  // button with an image and "Text"; GameButton and ActionMove
    Button,      // button with an image and "Text"; ActionMove
    ImageButton, // button (transparent image) with "Image"
    Text,        // a text
    Edit,        // input field with "Text", "Placeholder" and the underline "Bottom"
    Selector,    // "Left", "Title", "Right"
    Loading,     // "Button_load": full-screen image button whose "Image" spins
    Download,    // "Button_download": "Title", "Progress/Bar", "Progress/Background"
};

// A copy of the template appended to `parent`'s children.
ui::Node& Instantiate(Template kind, ui::Node& parent);

} // namespace mirvella::presentation
