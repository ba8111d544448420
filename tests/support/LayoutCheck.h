#pragma once
// A layout check for screens: walks every shown text node under a root and reports each whose
// measured text does not fit its node (wider, or taller than the node allows), and each whose
// node reaches past the screen's edges, so a screen that clips or crowds a text in some language,
// skin or orientation is caught. Returns the problems as sentences naming the node's path; an
// empty list is a pass. No test framework, so benchmarks and tools can use it too.

#include <string>
#include <vector>

#include "platform/ui/Fonts.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Text.h"

namespace mirvella::testing {

inline constexpr float kLayoutSlack = 0.5f; // pixels: rounding of the measurement

inline std::string NodePath(const ui::Node& node)
{
    std::string path = node.Name();
    for (const ui::Node* p = node.Parent(); p; p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}

inline void CheckTextNode(const ui::Node& node, const ui::Text& text, const ui::Scene& scene,
    std::vector<std::string>& out)
{
    const ui::Rect box = node.LocalRect();
    const float wrapAt = text.wrap ? box.width : 0.0f;
    const ui::Vec2 need = ui::SharedFonts().Measure(text.text, text.Style(), text.fontSize, wrapAt);
    const std::string what
        = NodePath(node) + " \"" + text.text + "\" at " + std::to_string(text.fontSize) + " px";
    if (need.x > box.width + kLayoutSlack)
        out.push_back(what + " needs " + std::to_string(need.x) + " px of width, has "
            + std::to_string(box.width));
    if (need.y > box.height + kLayoutSlack)
        out.push_back(what + " needs " + std::to_string(need.y) + " px of height, has "
            + std::to_string(box.height));
    const ui::Rect world = node.WorldRect();
    const float w = static_cast<float>(scene.Width());
    const float h = static_cast<float>(scene.Height());
    if (world.Left() < -kLayoutSlack || world.Bottom() < -kLayoutSlack
        || world.Right() > w + kLayoutSlack || world.Top() > h + kLayoutSlack)
        out.push_back(what + " reaches past the screen: (" + std::to_string(world.x) + ", "
            + std::to_string(world.y) + ") " + std::to_string(world.width) + " x "
            + std::to_string(world.height));
}

inline void CheckTextsUnder(
    const ui::Node& node, const ui::Scene& scene, std::vector<std::string>& out)
{
    if (!node.IsShownSelf() || node.IsDestroyedSelf())
        return;
    if (const ui::Text* text = node.GetText(); text && !text->text.empty() && text->color.a > 0.0f)
        CheckTextNode(node, *text, scene, out);
    for (const auto& child : node.Children())
        CheckTextsUnder(*child, scene, out);
}

// Every problem of the shown texts under `root` (which must be shown in its hierarchy).
inline std::vector<std::string> CheckTextsFit(const ui::Node& root, const ui::Scene& scene)
{
    std::vector<std::string> problems;
    if (root.IsShownInHierarchy())
        CheckTextsUnder(root, scene, problems);
    return problems;
}

} // namespace mirvella::testing
