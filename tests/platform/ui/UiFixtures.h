#pragma once
// Builders shared by the toolkit's tests: nodes placed by their screen rectangle, a scroll view
// with a viewport, content and scroll bar, and an input field with its text and placeholder.

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace mirvella::ui::testing {

// A child of `parent` covering `r`, measured from the parent's bottom-left corner.
inline Node& PlaceAt(Node& parent, const char* name, Rect r)
{
    Node& n = parent.AddChild(name);
    n.SetAnchors({0, 0}, {0, 0});
    n.SetPivot({0, 0});
    n.SetAnchoredPosition({r.x, r.y});
    n.SetSizeDelta({r.width, r.height});
    return n;
}

inline Node& StretchIn(Node& parent, const char* name)
{
    Node& n = parent.AddChild(name);
    n.SetAnchors({0, 0}, {1, 1});
    n.SetSizeDelta({0, 0});
    return n;
}

// A scroll view over `r` whose content, hung from the viewport's top, is `contentHeight` high,
// with a scroll bar along its right edge.
inline Node& MakeScrollView(Node& parent, Rect r, float contentHeight)
{
    Node& view = PlaceAt(parent, "List", r);
    view.AddScrollView();
    Node& viewport = StretchIn(view, "Viewport");
    Node& content = viewport.AddChild("Content");
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, contentHeight});
    Node& bar = view.AddChild("Scrollbar");
    bar.SetAnchors({1, 0}, {1, 1});
    bar.SetPivot({1, 0.5f});
    bar.SetSizeDelta({10, 0});
    StretchIn(bar, "Handle").AddImage();
    view.GetScrollView()->Refresh();
    return view;
}

// A button hung from the top-left corner of `parent` at (x, −top), `w` × `h`.
inline Node& HangButton(Node& parent, const char* name, float x, float top, float w, float h)
{
    Node& n = parent.AddChild(name);
    n.SetAnchors({0, 1}, {0, 1});
    n.SetPivot({0, 1});
    n.SetAnchoredPosition({x, -top});
    n.SetSizeDelta({w, h});
    n.AddButton();
    return n;
}

inline Node& MakeInputField(Node& parent, Rect r)
{
    Node& field = PlaceAt(parent, "Edit", r);
    field.AddInputField();
    Node& text = StretchIn(field, "Text");
    text.AddText().fontSize = 20;
    Node& placeholder = StretchIn(field, "Placeholder");
    placeholder.AddText().text = "Name";
    field.GetInputField()->Refresh();
    return field;
}

} // namespace mirvella::ui::testing
