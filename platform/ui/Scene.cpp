#include "platform/ui/Scene.h"

#include <algorithm>

#include "platform/ui/ScrollView.h"

namespace mirvella::ui {

namespace {

void RefreshWalk(Node& n)
{
    if (!n.IsShownSelf() || n.IsDestroyedSelf())
        return;
    if (ScrollView* view = n.GetScrollView())
        view->Refresh();
    for (const auto& c : n.Children())
        RefreshWalk(*c);
}

void DrawWalk(const Node& n, bool clipped, const Rect& clip, std::vector<DrawItem>& out)
{
    if (!n.IsShownSelf() || n.IsDestroyedSelf())
        return;
    out.push_back({&n, clipped, clip});
    if (n.Children().empty())
        return;
    bool childClipped = clipped;
    Rect childClip = clip;
    if (n.ClipsChildren()) {
        const Rect own = n.WorldRect();
        childClip = clipped ? clip.Intersect(own) : own;
        childClipped = true;
        if (childClip.IsEmpty())
            return; // nothing of the children can show
    }
    for (const auto& c : n.Children())
        DrawWalk(*c, childClipped, childClip, out);
}

} // namespace

void Scene::UpdateWalk(Node& n, float dt)
{
    if (!n.IsShownSelf() || n.IsDestroyedSelf())
        return;
    // Below, the whole chain is checked: a behaviour may destroy this node or an ancestor.
    const auto& behaviours = n.Behaviours();
    // By index: a behaviour may add behaviours or children while it runs.
    for (size_t i = 0; i < behaviours.size(); ++i) {
        Behaviour& b = *behaviours[i];
        if (!b.IsEnabled())
            continue;
        if (!n.IsShownSelf() || n.IsDestroyed())
            return; // an earlier behaviour hid or removed its node
        if (!b.started) {
            b.started = true;
            b.Start();
        }
        b.Update(dt);
    }
    const auto& children = n.Children();
    for (size_t i = 0; i < children.size(); ++i) {
        if (!n.IsShownSelf() || n.IsDestroyed())
            return;
        UpdateWalk(*children[i], dt);
    }
}

Scene::Scene(int width, int height)
    : root(Node::Create("Canvas"))
    , events(*this)
{
    root->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    root->SetPivot({0.5f, 0.5f});
    SetScreenSize(width, height);
}

Node* Scene::Find(std::string_view path) const
{
    const size_t slash = path.find('/');
    if (path.substr(0, slash) != root->Name())
        return nullptr;
    if (slash == std::string_view::npos)
        return root.get();
    return root->Find(path.substr(slash + 1));
}

void Scene::SetScreenSize(int newWidth, int newHeight)
{
    width = std::max(1, newWidth);
    height = std::max(1, newHeight);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The canvas covers the screen; its own origin (the pivot) is the screen centre.
    root->SetSizeDelta({w, h});
    root->SetAnchoredPosition({w * 0.5f, h * 0.5f});
}

void Scene::Update(float dt)
{
    UpdateWalk(*root, dt);
    RefreshWalk(*root);
    events.Validate();
}

void Scene::EndFrame()
{
    events.Validate();
    root->SweepDestroyed();
}

void Scene::CollectDrawList(std::vector<DrawItem>& out) const
{
    out.clear();
    DrawWalk(*root, false, {}, out);
}

} // namespace mirvella::ui
