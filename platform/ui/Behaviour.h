#pragma once
// Behaviours: small objects attached to a node and advanced by the scene once per frame, in tree
// order, while the node is shown in the hierarchy (the animations of the app). They are told
// when their node becomes hidden and are removed with it.

#include <memory>

namespace mirvella::ui {

class Node;

class Behaviour {
public:
    virtual ~Behaviour() = default;

    // A copy for a cloned node (a template instantiated by code). The copy starts afresh.
    virtual std::unique_ptr<Behaviour> Clone() const = 0;
    // Once, in the frame of its first Update, before that Update.
    virtual void Start() { }
    // Once per frame while the node is shown in the hierarchy and the behaviour is enabled;
    // dt is the frame's duration in seconds.
    virtual void Update(float dt) { (void)dt; }
    // The node went from shown to hidden in the hierarchy (itself or an ancestor hidden, or
    // the node destroyed).
    virtual void OnHidden() { }
    // The node went from hidden to shown in the hierarchy.
    virtual void OnShown() { }

    Node& GetNode() const { return *node; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& other)
        : enabled(other.enabled)
    {
    }
    Behaviour& operator=(const Behaviour&) = delete;

private:
    friend class Node;
    friend class Scene;
    Node* node = nullptr; // set when attached
    bool enabled = true;
    bool started = false;
};

// Implements Clone() through the copy constructor of the derived behaviour:
// `class Spinner : public BehaviourOf<Spinner> { ... };`
template <class Derived> class BehaviourOf : public Behaviour {
public:
    std::unique_ptr<Behaviour> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace mirvella::ui
