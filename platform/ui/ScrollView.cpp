#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/ui/Node.h"

namespace mirvella::ui {

namespace {

Node* FindPath(const Node& from, const std::string& path, bool emptyIsSelf)
{
    if (path.empty())
        return emptyIsSelf ? const_cast<Node*>(&from) : nullptr;
    return from.Find(path);
}

// The top edge of `n` in its parent's local space.
float TopInParent(const Node& n)
{
    return n.LocalPosition().y + n.LocalRect().Top() * n.LocalScale().y;
}

} // namespace

Node* ScrollView::Viewport() const
{
    return FindPath(GetNode(), viewportPath, true);
}
Node* ScrollView::Content() const
{
    return FindPath(GetNode(), contentPath, false);
}
Node* ScrollView::Scrollbar() const
{
    return FindPath(GetNode(), scrollbarPath, false);
}
Node* ScrollView::Handle() const
{
    return FindPath(GetNode(), handlePath, false);
}

float ScrollView::ViewportHeight() const
{
    const Node* viewport = Viewport();
    return viewport ? viewport->Size().y : 0.0f;
}

float ScrollView::ContentHeight() const
{
    const Node* content = Content();
    return content ? std::max(0.0f, content->Size().y * content->LocalScale().y) : 0.0f;
}

float ScrollView::MaxScroll() const
{
    return std::max(0.0f, ContentHeight() - ViewportHeight());
}

float ScrollView::ScrollY() const
{
    const Node* viewport = Viewport();
    const Node* content = Content();
    if (!viewport || !content)
        return 0.0f;
    if (content->Parent() == viewport)
        return TopInParent(*content) - viewport->LocalRect().Top();
    // Content elsewhere in the tree: compare the two top edges on the screen.
    return content->WorldRect().Top() - viewport->WorldRect().Top();
}

void ScrollView::SetScrollY(float y)
{
    Node* content = Content();
    if (!content || !Viewport())
        return;
    const float target = std::clamp(y, 0.0f, MaxScroll());
    const float delta = target - ScrollY();
    if (delta == 0.0f)
        return;
    const Vec2 at = content->AnchoredPosition();
    content->SetAnchoredPosition({at.x, at.y + delta});
}

float ScrollView::NormalizedPosition() const
{
    const float range = MaxScroll();
    if (range <= 0.0f)
        return 1.0f;
    return 1.0f - std::clamp(ScrollY() / range, 0.0f, 1.0f);
}

void ScrollView::Refresh()
{
    if (Node* viewport = Viewport())
        viewport->SetClipsChildren(true);
    SetScrollY(ScrollY());
    Node* handle = Handle();
    if (!handle)
        return;
    const float content = ContentHeight();
    const float view = ViewportHeight();
    const float share = content > 0.0f ? std::clamp(view / content, 0.0f, 1.0f) : 1.0f;
    const float low = (1.0f - share) * NormalizedPosition();
    handle->SetAnchors({0.0f, low}, {1.0f, low + share});
    const Vec2 sd = handle->SizeDelta();
    handle->SetSizeDelta({sd.x, 0.0f});
    const Vec2 ap = handle->AnchoredPosition();
    handle->SetAnchoredPosition({ap.x, 0.0f});
}

} // namespace mirvella::ui
