#pragma once
// A rectangle node of the 2D toolkit: a name, an ordered list of children, a rectangle transform
// in the manner of mainstream UI engines (anchors, pivot, anchored position, size delta, scale,
// rotation about z) and optional components. One convention throughout: pixels, y up, the screen's
// bottom-left corner at the origin; the renderer flips when it draws.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Geometry.h"

namespace mirvella::ui {

class Image;
class Text;
class Button;
class InputField;
class ScrollView;

class Node {
public:
    // A root that belongs to no scene (a template kept by code); scene roots come from Scene.
    static std::unique_ptr<Node> Create(std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ---- Tree ----
    const std::string& Name() const { return name; }
    void SetName(std::string newName) { name = std::move(newName); }
    Node* Parent() const { return parent; }
    Node& Root();
    // Appends a new child (last in draw order) and returns it.
    Node& AddChild(std::string childName);
    // Every child in order, including those marked by Destroy() and not yet swept; use
    // IsDestroyed() to skip them. Look-ups (Find, FindChild) never return destroyed nodes.
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }
    int ChildCount() const; // live children only
    // The first live child of that name, or nullptr.
    Node* FindChild(std::string_view childName) const;
    // A path of child names separated by "/" relative to this node ("Head/Title"); an empty path
    // is this node. Returns nullptr when any step is missing, empty or destroyed. Hidden nodes
    // are found.
    Node* Find(std::string_view path) const;
    // Moves this node (with its subtree) to the end of `newParent`'s children; the local
    // rectangle-transform values are kept. Returns false (and does nothing) for a root, when
    // `newParent` is this node or one of its descendants, or when either is destroyed.
    bool SetParent(Node& newParent);
    int SiblingIndex() const; // position among the parent's children (all of them); 0 for a root
    void SetSiblingIndex(int index); // clamped to the parent's child list
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A deep copy of this subtree (transform, components, behaviours, flags) appended as the last
    // child of `newParent`. Destroyed children are not copied. Returns the copy.
    Node& Clone(Node& newParent) const;
    // A deep copy as a new root of its own.
    std::unique_ptr<Node> CloneDetached() const;

    // ---- Removal ----
    // Marks this subtree for removal: from now on look-ups skip it, it is neither drawn nor
    // touched nor updated, and its behaviours get OnHidden() if they were shown. The owning scene
    // frees it at the end of the frame (Scene::EndFrame); until then the object stays valid.
    // Does nothing on a root, which its owner frees.
    void Destroy();
    bool IsDestroyed() const; // this node or an ancestor was destroyed
    // This node itself was destroyed. Enough for walks down from the root, which cannot be
    // destroyed and whose walk never enters a destroyed node's children.
    bool IsDestroyedSelf() const { return destroyed; }

    // ---- Shown and hidden ----
    void SetShown(bool shown);
    bool IsShownSelf() const { return shownSelf; }
    bool IsShownInHierarchy() const; // this node and every ancestor shown, none destroyed

    // ---- Rectangle transform (values relative to the parent's rectangle) ----
    Vec2 AnchorMin() const { return anchorMin; }
    Vec2 AnchorMax() const { return anchorMax; }
    Vec2 Pivot() const { return pivot; }                       // 0..1 within own rectangle
    Vec2 AnchoredPosition() const { return anchoredPosition; } // pivot relative to the anchors
    Vec2 SizeDelta() const { return sizeDelta; }               // size less the anchors' span
    Vec3 LocalScale() const { return localScale; }             // z is kept, not used
    float Rotation() const { return rotation; }                // degrees about z, anticlockwise
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetLocalScale(Vec3 v);
    void SetRotation(float degrees);
    // The rectangle's size. Setting it writes the size delta so that the size comes out as given
    // for the parent's current size (as the size-with-current-anchors setters of UI engines do).
    Vec2 Size() const;
    void SetSize(Vec2 size);
    // The pivot's position in the parent's local space (the parent's pivot is the origin), with z
    // kept alongside. Setting it moves the anchored position accordingly.
    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 p);

    // ---- Computed geometry ----
    // The rectangle in this node's own local space (the pivot is the origin).
    Rect LocalRect() const;
    // Local space to screen pixels, through every ancestor.
    const Affine2& WorldTransform() const;
    // World corners in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> WorldCorners() const;
    // The axis-aligned bounds of the world corners.
    Rect WorldRect() const;
    float WorldRotation() const; // the sum of the rotations up to the root, degrees
    // Whether the screen point lies inside this node's (possibly rotated) rectangle.
    bool ContainsWorldPoint(Vec2 p) const;

    // ---- Clipping and touches ----
    // A node that clips shows its descendants only inside its own world rectangle (a scroll
    // view's viewport). ClipRect() is the intersection of the clipping ancestors' world rectangles,
    // or false when no ancestor clips. This node's own flag clips its children, not itself.
    void SetClipsChildren(bool clips) { clipsChildren = clips; }
    bool ClipsChildren() const { return clipsChildren; }
    bool ClipRect(Rect& outClip) const;
    // A touch blocker takes touches and does nothing with them (the full-screen blocking layer).
    void SetBlocksTouches(bool blocks) { blocksTouches = blocks; }
    bool BlocksTouches() const { return blocksTouches; }
    // Whether the event system sends touches here: a blocker, or a node with a button, an input
    // field or a scroll view.
    bool TakesTouches() const;

    // ---- Components (at most one of each kind) ----
    Image* GetImage() const { return image.get(); }
    Text* GetText() const { return text.get(); }
    Button* GetButton() const { return button.get(); }
    InputField* GetInputField() const { return inputField.get(); }
    ScrollView* GetScrollView() const { return scrollView.get(); }
    Image& AddImage(); // the existing one when there is one already
    Text& AddText();
    Button& AddButton();
    InputField& AddInputField();
    ScrollView& AddScrollView();
    void RemoveImage();
    void RemoveText();
    void RemoveButton();
    void RemoveInputField();
    void RemoveScrollView();

    // ---- Behaviours ----
    // Attaches a behaviour; it starts before its first Update and is removed with the node.
    template <class T, class... Args> T& AddBehaviour(Args&&... args)
    {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        AttachBehaviour(std::move(owned));
        return ref;
    }
    // The first behaviour of type T (or derived from it), or nullptr.
    template <class T> T* GetBehaviour() const
    {
        for (const auto& b : behaviours)
            if (auto* found = dynamic_cast<T*>(b.get()))
                return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return behaviours; }
    // Detaches a behaviour: it gets no more calls and is freed at the end of the frame, so a
    // behaviour may remove itself from its own Update. False when not attached here.
    bool RemoveBehaviour(const Behaviour& b);

    // Frees the destroyed nodes of this subtree and the removed behaviours. The scene calls it
    // at the end of each frame; a detached root's owner may call it too.
    void SweepDestroyed();

private:
    explicit Node(std::string name);
    void AttachBehaviour(std::unique_ptr<Behaviour> b);
    // The component in `slot`, made and attached to this node when there is none.
    template <class T> T& AddComponent(std::unique_ptr<T>& slot);
    // A copy of the component attached to `owner`; nullptr when there is nothing to copy.
    template <class T>
    static std::unique_ptr<T> CopyComponent(const std::unique_ptr<T>& from, Node& owner);
    void MarkDirty();     // this subtree's world transforms are stale
    void Resolve() const; // recomputes the rectangle and world transform
    void NotifyHidden();  // OnHidden() to the behaviours of this subtree
    void NotifyShown();
    void CopyInto(Node& copy) const;
    Vec2 ParentSize() const;
    Rect ParentRect() const;

    std::string name;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec3 localScale{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;
    float localZ = 0.0f;

    bool shownSelf = true;
    bool destroyed = false;
    bool clipsChildren = false;
    bool blocksTouches = false;

    mutable bool dirty = true;
    mutable Affine2 world{};

    std::unique_ptr<Image> image;
    std::unique_ptr<Text> text;
    std::unique_ptr<Button> button;
    std::unique_ptr<InputField> inputField;
    std::unique_ptr<ScrollView> scrollView;
    std::vector<std::unique_ptr<Behaviour>> behaviours;
    std::vector<std::unique_ptr<Behaviour>> removedBehaviours; // freed by the sweep
    mutable Rect localRect{};
};

} // namespace mirvella::ui
