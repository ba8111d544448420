#pragma once
// The common base of the data a node can carry (image, text, button, input field, scroll view):
// it knows the node it is attached to. A node owns its components; they die with it.

namespace mirvella::ui {

class Node;

class Component {
public:
    virtual ~Component() = default;
    Node& GetNode() const { return *node; }

protected:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = default;

private:
    friend class Node;
    Node* node = nullptr; // set when attached; never null afterwards
};

} // namespace mirvella::ui
