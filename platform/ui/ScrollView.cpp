/*
 * Derives a vertical scroll view's state from the geometry of nodes found by path on each call,
 * with no stored scroll value. The position is how far the content's top edge lies above the
 * viewport's, so with y up it is 0 at the start and grows as the content rises. Scene::Update()
 * runs Refresh() after the behaviours, so it corrects what they changed in the same frame.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/ui/Node.h"

namespace mirvella::ui {

namespace {

Node* FindPath(const Node& from, const std::string& path, bool emptyIsSelf)
{
    // Node::Find() reads an empty path as the node itself, so that case is settled here: it is
    // accepted for the viewport but means no content, scrollbar or handle.
    if (path.empty())
        return emptyIsSelf ? const_cast<Node*>(&from) : nullptr;
    return from.Find(path);
}

// The top edge of `n` in its parent's local space.
float TopInParent(const Node& n)
{
    return n.LocalPosition().y + n.LocalRect().Top() * n.LocalScale().y;
}

// The measures below take the viewport and content nodes once found, so that the once-a-frame
// Refresh looks each path up only once; either node may be missing.

float ViewportHeightOf(const Node* viewport)
{
    return viewport ? viewport->Size().y : 0.0f;
}

float ContentHeightOf(const Node* content)
{
    return content ? std::max(0.0f, content->Size().y * content->LocalScale().y) : 0.0f;
}

float MaxScrollOf(const Node* viewport, const Node* content)
{
    return std::max(0.0f, ContentHeightOf(content) - ViewportHeightOf(viewport));
}

float ScrollOf(const Node* viewport, const Node* content)
{
    if (!viewport || !content)
        return 0.0f;
    if (content->Parent() == viewport)
        return TopInParent(*content) - viewport->LocalRect().Top();
    // Content elsewhere in the tree: compare the two top edges on the screen.
    return content->WorldRect().Top() - viewport->WorldRect().Top();
}

void ScrollTo(const Node* viewport, Node* content, float y)
{
    if (!content || !viewport)
        return;
    // MaxScrollOf() is never negative, so the clamp bounds stay in order. With scroll 30, a
    // maximum of 100 and y = 150, target is 100 and the content rises by 70.
    const float target = std::clamp(y, 0.0f, MaxScrollOf(viewport, content));
    const float delta = target - ScrollOf(viewport, content);
    if (delta == 0.0f)
        return;
    const Vec2 at = content->AnchoredPosition();
    content->SetAnchoredPosition({at.x, at.y + delta});
}

float NormalizedOf(const Node* viewport, const Node* content)
{
    const float range = MaxScrollOf(viewport, content);
    // Content that fits counts as being at the top, and the division below never sees zero.
    if (range <= 0.0f)
        return 1.0f;
    return 1.0f - std::clamp(ScrollOf(viewport, content) / range, 0.0f, 1.0f);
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
    return ViewportHeightOf(Viewport());
}

float ScrollView::ContentHeight() const
{
    return ContentHeightOf(Content());
}

float ScrollView::MaxScroll() const
{
    return MaxScrollOf(Viewport(), Content());
}

float ScrollView::ScrollY() const
{
    return ScrollOf(Viewport(), Content());
}

void ScrollView::SetScrollY(float y)
{
    ScrollTo(Viewport(), Content(), y);
}

float ScrollView::NormalizedPosition() const
{
    return NormalizedOf(Viewport(), Content());
}

void ScrollView::Refresh()
{
    Node* viewport = Viewport();
    Node* content = Content();
    if (viewport)
        viewport->SetClipsChildren(true);
    // Scrolling to the current position only clamps it: if the maximum falls from 100 to 40, a
    // scroll of 100 drops to 40. The handle below must be measured after this.
    ScrollTo(viewport, content, ScrollOf(viewport, content));
    Node* handle = Handle();
    if (!handle)
        return;
    const float contentHeight = ContentHeightOf(content);
    const float view = ViewportHeightOf(viewport);
    const float share = contentHeight > 0.0f ? std::clamp(view / contentHeight, 0.0f, 1.0f) : 1.0f;
    // A view of 200 over content of 800 gives a share of 0.25; the handle then spans 0.75 to 1 at
    // the top and 0 to 0.25 at the bottom.
    const float low = (1.0f - share) * NormalizedOf(viewport, content);
    handle->SetAnchors({0.0f, low}, {1.0f, low + share});
    const Vec2 sd = handle->SizeDelta();
    // With zero height delta and offset the handle fills exactly its anchor span; the x values are
    // kept.
    handle->SetSizeDelta({sd.x, 0.0f});
    const Vec2 ap = handle->AnchoredPosition();
    handle->SetAnchoredPosition({ap.x, 0.0f});
}

} // namespace mirvella::ui
