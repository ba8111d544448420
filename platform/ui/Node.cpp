/*
 * Keeps a tree of rectangle nodes in which a parent owns its children through unique_ptr, while
 * parent pointers and the components' node pointers are raw and must be set on attaching. Setters
 * store a value and mark the subtree dirty; the getters of rectangles and transforms call
 * Resolve(), which brings stale ancestors up to date first and caches the result. SetParent(),
 * SetShown() and Destroy() tell behaviours only when visibility in the hierarchy flips. Destroyed
 * nodes and removed behaviours stay allocated until SweepDestroyed(), so code still running on
 * them keeps a valid object.
 */
#include "platform/ui/Node.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace mirvella::ui {

namespace {

Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t)
{
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

// edge = offset + anchor × parent extent: the point of the parent's rectangle `pr` that the
// pivot sits on before the anchored position is added (between the two anchors, by the pivot).
Vec2 AnchorReference(const Rect& pr, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot)
{
    // With a parent rectangle from x = -200, 400 wide, and anchors at 0.25 and 0.75, lo.x is -100
    // and hi.x is 100; a pivot of 0.5 then gives 0.
    const Vec2 lo{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
    const Vec2 hi{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
    return Lerp(lo, hi, pivot);
}

} // namespace

template <class T> T& Node::AddComponent(std::unique_ptr<T>& slot)
{
    if (!slot) {
        slot = std::make_unique<T>();
        slot->node = this;
    }
    return *slot;
}

template <class T>
std::unique_ptr<T> Node::CopyComponent(const std::unique_ptr<T>& from, Node& owner)
{
    if (!from)
        return nullptr;
    auto copy = std::make_unique<T>(*from);
    copy->node = &owner;
    return copy;
}

Node::Node(std::string name)
    : name(std::move(name))
{
}

// Defined here because unique_ptr needs the complete component types to delete them, and the
// header only declares them.
Node::~Node() = default;

std::unique_ptr<Node> Node::Create(std::string name)
{
    return std::unique_ptr<Node>(new Node(std::move(name)));
}

Node& Node::Root()
{
    Node* n = this;
    while (n->parent)
        n = n->parent;
    return *n;
}

Node& Node::AddChild(std::string childName)
{
    children.push_back(std::unique_ptr<Node>(new Node(std::move(childName))));
    Node& child = *children.back();
    child.parent = this;
    return child;
}

int Node::ChildCount() const
{
    int count = 0;
    for (const auto& c : children)
        count += c->destroyed ? 0 : 1;
    return count;
}

Node* Node::FindChild(std::string_view childName) const
{
    for (const auto& c : children)
        if (!c->destroyed && c->name == childName)
            return c.get();
    return nullptr;
}

Node* Node::Find(std::string_view path) const
{
    if (IsDestroyed())
        return nullptr;
    const Node* n = this;
    if (path.empty())
        return const_cast<Node*>(n);
    for (;;) {
        const size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        n = step.empty() ? nullptr : n->FindChild(step); // "A//B" and "A/" name no node
        if (!n)
            return nullptr;
        if (slash == std::string_view::npos)
            return const_cast<Node*>(n);
        path.remove_prefix(slash + 1);
    }
}

bool Node::SetParent(Node& newParent)
{
    if (!parent || IsDestroyed() || newParent.IsDestroyed())
        return false;
    // Moving a node under its own descendant would make the subtree own itself and cut it off from
    // the root.
    for (const Node* n = &newParent; n; n = n->parent)
        if (n == this)
            return false;
    // Must be read before the move, because the answer depends on the old ancestors.
    const bool wasShown = IsShownInHierarchy();
    auto& siblings = parent->children;
    auto it = std::find_if(
        siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // Ownership leaves the slot first; erasing it while it still held the pointer would delete
    // this node. If newParent is the current parent, the node just moves to the end.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    newParent.children.push_back(std::move(self));
    parent = &newParent;
    dirty = false; // force the walk below to reach the whole subtree
    MarkDirty();
    const bool nowShown = IsShownInHierarchy();
    if (wasShown && !nowShown)
        NotifyHidden();
    else if (!wasShown && nowShown)
        NotifyShown();
    return true;
}

int Node::SiblingIndex() const
{
    if (!parent)
        return 0;
    const auto& siblings = parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index)
{
    if (!parent)
        return;
    auto& siblings = parent->children;
    const int from = SiblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to)
        return;
    std::unique_ptr<Node> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    // The index counts positions after the removal: moving B from 1 to 3 in A B C D leaves A C D,
    // and inserting at 3 gives A C D B. Order does not enter the geometry, so nothing becomes
    // dirty.
    siblings.insert(siblings.begin() + to, std::move(self));
}

void Node::SetAsLastSibling()
{
    if (parent)
        SetSiblingIndex(static_cast<int>(parent->children.size()) - 1);
}

void Node::CopyInto(Node& copy) const
{
    // Fields are written directly, without the setters, because the target is a node just made and
    // still dirty.
    copy.anchorMin = anchorMin;
    copy.anchorMax = anchorMax;
    copy.pivot = pivot;
    copy.anchoredPosition = anchoredPosition;
    copy.sizeDelta = sizeDelta;
    copy.localScale = localScale;
    copy.rotation = rotation;
    copy.localZ = localZ;
    copy.shownSelf = shownSelf;
    copy.clipsChildren = clipsChildren;
    copy.blocksTouches = blocksTouches;
    copy.image = CopyComponent(image, copy);
    copy.text = CopyComponent(text, copy);
    copy.button = CopyComponent(button, copy);
    if (copy.button)
        copy.button->pressed = false; // the copy has no touch on it
    copy.inputField = CopyComponent(inputField, copy);
    if (copy.inputField)
        copy.inputField->focused = false; // nor keyboard focus
    copy.scrollView = CopyComponent(scrollView, copy);
    for (const auto& b : behaviours) {
        // A behaviour whose Clone() returns null is left out; the others are attached as not
        // started, so each copy gets its own Start().
        std::unique_ptr<Behaviour> cloned = b->Clone();
        if (cloned)
            copy.AttachBehaviour(std::move(cloned));
    }
    for (const auto& c : children) {
        if (c->destroyed)
            continue;
        Node& childCopy = copy.AddChild(c->name);
        c->CopyInto(childCopy);
    }
}

Node& Node::Clone(Node& newParent) const
{
    Node& copy = newParent.AddChild(name);
    CopyInto(copy);
    return copy;
}

std::unique_ptr<Node> Node::CloneDetached() const
{
    auto copy = Create(name);
    CopyInto(*copy);
    return copy;
}

void Node::Destroy()
{
    // A root has no parent to be swept from; it is freed by whoever owns it.
    if (destroyed || !parent)
        return;
    // Read before the flag is set, since a destroyed node no longer counts as shown. A node
    // already hidden therefore sends no second OnHidden().
    const bool wasShown = IsShownInHierarchy();
    destroyed = true;
    if (wasShown)
        NotifyHidden();
}

bool Node::IsDestroyed() const
{
    for (const Node* n = this; n; n = n->parent)
        if (n->destroyed)
            return true;
    return false;
}

void Node::SetShown(bool shown)
{
    if (shownSelf == shown)
        return;
    // Under a hidden ancestor both answers are false, so the flag changes without any
    // notification.
    const bool wasShown = IsShownInHierarchy();
    shownSelf = shown;
    const bool nowShown = IsShownInHierarchy();
    if (wasShown && !nowShown)
        NotifyHidden();
    else if (!wasShown && nowShown)
        NotifyShown();
}

bool Node::IsShownInHierarchy() const
{
    for (const Node* n = this; n; n = n->parent)
        if (!n->shownSelf || n->destroyed)
            return false;
    return true;
}

void Node::NotifyHidden()
{
    // Called on the node whose change hid the subtree; below it, only nodes that were shown.
    for (size_t i = 0; i < behaviours.size(); ++i)
        behaviours[i]->OnHidden();
    for (size_t i = 0; i < children.size(); ++i) {
        Node& c = *children[i];
        // A child hidden by its own flag was not visible before, so nothing changes for its
        // subtree.
        if (c.shownSelf && !c.destroyed)
            c.NotifyHidden();
    }
}

void Node::NotifyShown()
{
    for (size_t i = 0; i < behaviours.size(); ++i)
        behaviours[i]->OnShown();
    for (size_t i = 0; i < children.size(); ++i) {
        Node& c = *children[i];
        if (c.shownSelf && !c.destroyed)
            c.NotifyShown();
    }
}

// ---- Rectangle transform ----

void Node::MarkDirty()
{
    // A dirty node's descendants are dirty too, so the walk stops at the first dirty one.
    if (dirty)
        return;
    dirty = true;
    for (auto& c : children)
        c->MarkDirty();
}

void Node::SetAnchorMin(Vec2 v)
{
    // An unchanged value keeps the cached transforms of the whole subtree, which matters for
    // callers that write every frame, such as ScrollView::Refresh().
    if (anchorMin == v)
        return;
    anchorMin = v;
    MarkDirty();
}

void Node::SetAnchorMax(Vec2 v)
{
    if (anchorMax == v)
        return;
    anchorMax = v;
    MarkDirty();
}

void Node::SetAnchors(Vec2 min, Vec2 max)
{
    SetAnchorMin(min);
    SetAnchorMax(max);
}

void Node::SetPivot(Vec2 v)
{
    if (pivot == v)
        return;
    pivot = v;
    MarkDirty();
}

void Node::SetAnchoredPosition(Vec2 v)
{
    if (anchoredPosition == v)
        return;
    anchoredPosition = v;
    MarkDirty();
}

void Node::SetSizeDelta(Vec2 v)
{
    if (sizeDelta == v)
        return;
    sizeDelta = v;
    MarkDirty();
}

void Node::SetLocalScale(Vec3 v)
{
    if (localScale == v)
        return;
    localScale = v;
    MarkDirty();
}

void Node::SetRotation(float degrees)
{
    if (rotation == degrees)
        return;
    rotation = degrees;
    MarkDirty();
}

Rect Node::ParentRect() const
{
    if (!parent)
        return {};
    return parent->LocalRect();
}

Vec2 Node::ParentSize() const
{
    const Rect r = ParentRect();
    return {r.width, r.height};
}

Vec2 Node::Size() const
{
    const Rect r = LocalRect();
    return {r.width, r.height};
}

void Node::SetSize(Vec2 size)
{
    const Vec2 ps = ParentSize();
    // Inverts the size formula in Resolve(): with anchors 0 and 1 on a parent 400 wide, asking for
    // 300 stores -100. The delta then stays, so a parent grown to 500 makes the node 400 wide.
    SetSizeDelta(
        {size.x - (anchorMax.x - anchorMin.x) * ps.x, size.y - (anchorMax.y - anchorMin.y) * ps.y});
}

Vec3 Node::LocalPosition() const
{
    const Vec2 ref = AnchorReference(ParentRect(), anchorMin, anchorMax, pivot);
    return {ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, localZ};
}

void Node::SetLocalPosition(Vec3 p)
{
    const Vec3 now = LocalPosition();
    localZ = p.z;
    // Only the difference is added, as the anchor reference stays the same: at reference 50 and
    // offset 10, a request for 100 gives 10 + (100 - 60) = 50.
    SetAnchoredPosition({anchoredPosition.x + (p.x - now.x), anchoredPosition.y + (p.y - now.y)});
}

void Node::Resolve() const
{
    if (!dirty)
        return;
    Affine2 parentWorld{};
    Rect pr{};
    if (parent) {
        // Resolving the parent first means a clean node has only clean ancestors, the rule that
        // lets MarkDirty() stop at a dirty node.
        parent->Resolve();
        parentWorld = parent->world;
        // The parent's rectangle is unscaled; its scale reaches this node only through
        // parentWorld.
        pr = parent->localRect;
    }
    const Vec2 span{
        (anchorMax.x - anchorMin.x) * pr.width, (anchorMax.y - anchorMin.y) * pr.height};
    const Vec2 size{span.x + sizeDelta.x, span.y + sizeDelta.y};
    // Puts the pivot at the local origin: a size of 200 by 100 with pivot {0.5, 1} gives x = -100,
    // y = -100 and a top edge at 0.
    localRect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    const Vec2 pos = AnchorReference(pr, anchorMin, anchorMax, pivot) + anchoredPosition;
    // The right-hand factor acts first, so a point is scaled, then rotated, then moved; with the
    // pivot at the origin, scaling and rotation both happen about it.
    Affine2 local = Affine2::Translate(pos.x, pos.y);
    if (rotation != 0.0f)
        local = local * Affine2::RotateDegrees(rotation);
    if (localScale.x != 1.0f || localScale.y != 1.0f)
        local = local * Affine2::Scale(localScale.x, localScale.y);
    world = parentWorld * local;
    dirty = false;
}

Rect Node::LocalRect() const
{
    Resolve();
    return localRect;
}

const Affine2& Node::WorldTransform() const
{
    Resolve();
    return world;
}

std::array<Vec2, 4> Node::WorldCorners() const
{
    Resolve();
    const Rect r = localRect;
    return {world.Apply({r.x, r.y}), world.Apply({r.x, r.Top()}), world.Apply({r.Right(), r.Top()}),
        world.Apply({r.Right(), r.y})};
}

Rect Node::WorldRect() const
{
    const auto corners = WorldCorners();
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

float Node::WorldRotation() const
{
    float sum = 0.0f;
    for (const Node* n = this; n; n = n->parent)
        sum += n->rotation;
    return sum;
}

bool Node::ContainsWorldPoint(Vec2 p) const
{
    Affine2 inverse;
    if (!WorldTransform().Invert(inverse))
        return false;
    // localRect may be read directly because WorldTransform() has just resolved it.
    return localRect.Contains(inverse.Apply(p));
}

bool Node::ClipRect(Rect& outClip) const
{
    bool any = false;
    Rect clip{};
    for (const Node* n = parent; n; n = n->parent) {
        if (!n->clipsChildren)
            continue;
        // A rotated ancestor clips by its axis-aligned bounds, not by its turned outline.
        const Rect r = n->WorldRect();
        // The first clipping ancestor sets the rectangle, since the initial value stands for no
        // clip and must not be intersected.
        clip = any ? clip.Intersect(r) : r;
        any = true;
    }
    if (any)
        outClip = clip;
    return any;
}

bool Node::TakesTouches() const
{
    return blocksTouches || button || inputField || scrollView;
}

// ---- Components ----

Image& Node::AddImage()
{
    return AddComponent(image);
}

Text& Node::AddText()
{
    return AddComponent(text);
}

Button& Node::AddButton()
{
    return AddComponent(button);
}

InputField& Node::AddInputField()
{
    return AddComponent(inputField);
}

ScrollView& Node::AddScrollView()
{
    return AddComponent(scrollView);
}

void Node::RemoveImage()
{
    // Frees the component at once, unlike a removed behaviour, so pointers and references from
    // GetImage() or AddImage() must not be used afterwards. The same holds for the other component
    // kinds.
    image.reset();
}
void Node::RemoveText()
{
    text.reset();
}
void Node::RemoveButton()
{
    button.reset();
}
void Node::RemoveInputField()
{
    inputField.reset();
}
void Node::RemoveScrollView()
{
    scrollView.reset();
}

// ---- Behaviours ----

void Node::AttachBehaviour(std::unique_ptr<Behaviour> b)
{
    // The pointer must not be null. Clearing started makes Scene::UpdateWalk() call Start() before
    // the first Update() on this node.
    b->node = this;
    b->started = false;
    behaviours.push_back(std::move(b));
}

bool Node::RemoveBehaviour(const Behaviour& b)
{
    auto it = std::find_if(behaviours.begin(), behaviours.end(),
        [&b](const auto& owned) { return owned.get() == &b; });
    if (it == behaviours.end())
        return false;
    // Kept alive here because the behaviour may be the one whose method is running; erasing it
    // outright would delete it mid-call.
    removedBehaviours.push_back(std::move(*it));
    behaviours.erase(it);
    return true;
}

void Node::SweepDestroyed()
{
    removedBehaviours.clear();
    // Dropping the pointer frees a destroyed node with its whole subtree, so the recursion below
    // visits only survivors. Scene::EndFrame() validates the event system before this.
    std::erase_if(children, [](const auto& c) { return c->destroyed; });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SweepDestroyed();
}

} // namespace mirvella::ui
