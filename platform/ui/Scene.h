#pragma once
// One screen of the toolkit: the root canvas "Canvas" covering the screen at one unit per pixel
// (its origin at the screen centre), the event system, the once-per-frame update of behaviours
// and scroll views, the end-of-frame removal of destroyed nodes, and the draw list for the
// renderer.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/EventSystem.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Node.h"

namespace mirvella::ui {

// One node to draw, in order: parents before children, children in order.
struct DrawItem {
    const Node* node = nullptr;
    bool isClipped = false; // draw only inside `clip`
    Rect clip;              // screen pixels, y up
};

class Scene {
public:
    Scene(int width, int height);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Node& Root() { return *root; }
    const Node& Root() const { return *root; }
    // A path from the root that begins with its name: "Canvas/List/ButtonsArea/Viewport/Content".
    // nullptr when a step is missing or destroyed.
    Node* Find(std::string_view path) const;

    // Resizes the canvas to the screen (pixels); sizes below 1 count as 1.
    void SetScreenSize(int width, int height);
    int Width() const { return width; }
    int Height() const { return height; }

    EventSystem& Events() { return events; }

    // The frame's update, in this order: behaviours (Start before the first Update) in tree order
    // for every node shown in the hierarchy; then every shown scroll view refreshes; then the
    // event system drops references to hidden nodes. dt is in seconds.
    void Update(float dt);
    // Frees the nodes destroyed during the frame. Call once at the end of each frame.
    void EndFrame();

    // The nodes to draw this frame: shown in the hierarchy, not destroyed, with their clip.
    void CollectDrawList(std::vector<DrawItem>& out) const;

private:
    static void UpdateWalk(Node& n, float dt);

    std::unique_ptr<Node> root;
    EventSystem events;
    int width = 1;
    int height = 1;
};

} // namespace mirvella::ui
