/*
 * Builds the node tree the screens draw into and hands out copies of ready-made widgets.
 * BuildScene creates the fixed roots once per scene and stores the controller on the node "Main",
 * where FindController reads it back from any node of the same tree. Instantiate clones a
 * prototype that TemplateOf builds on first request and keeps for the rest of the run. Later code
 * reaches these nodes by name, so the names and the nesting are a contract. Many nodes start with
 * zero size or clear colour and stay unseen until other code sizes and paints them.
 */
#include "app/presentation/Scene.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/controller/Log.h"
#include "app/presentation/GameButton.h"
#include "app/presentation/GameProgress.h"
#include "app/presentation/ListMotion.h"
#include "app/presentation/TimedActions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace mirvella::presentation {

namespace {

const ui::Color kClear{0, 0, 0, 0};
const ui::Color kBlack{0, 0, 0, 1};
const ui::Color kWhite{1, 1, 1, 1};

// A node that covers its parent exactly.
ui::Node& Stretched(ui::Node& parent, std::string name)
{
    // The anchors are the parent's opposite corners, so the size delta is added to the parent's
    // size; with {0, 0} a 1080 x 1920 parent gives a 1080 x 1920 node that follows later resizes.
    ui::Node& n = parent.AddChild(std::move(name));
    n.SetAnchors({0, 0}, {1, 1});
    n.SetPivot({0.5f, 0.5f});
    n.SetSizeDelta({0, 0});
    n.SetAnchoredPosition({0, 0});
    return n;
}

// A node centred on its parent's centre with its pivot at `pivot`; the show routines size it.
ui::Node& Centred(ui::Node& parent, std::string name, ui::Vec2 pivot)
{
    // Both anchors are the same point, so here the size delta is the size itself, zero at first.
    // The pivot decides which way the node grows once sized: {0, 0} right and up, {0, 1} right and
    // down.
    ui::Node& n = parent.AddChild(std::move(name));
    n.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    n.SetPivot(pivot);
    n.SetSizeDelta({0, 0});
    return n;
}

ui::Text& CentredText(ui::Node& node)
{
    ui::Text& t = node.AddText();
    t.hAlign = ui::HAlign::Center;
    t.vAlign = ui::VAlign::Middle;
    return t;
}

void BuildIntro(ui::Node& canvas)
{
    ui::Node& intro = Stretched(canvas, "Intro");
    ui::Node& logo = Centred(intro, "LogoCompany", {0, 0});
    logo.AddImage().color = kClear;
    logo.AddButton();
    ui::Node& image = Centred(logo, "Image", {0, 0});
    image.AddImage().color = kWhite;
    ui::Node& top = Centred(intro, "TopLayer", {0, 0});
    top.AddImage().color = kBlack; // the fades start from black
    top.AddBehaviour<ActionColor>();
}

// A vertical scroll view with a viewport, its content hanging from the top and a bar at the right.
void BuildScrollArea(ui::Node& parent, std::string name)
{
    // Content sits inside the clipping viewport, while the bar is a sibling of the viewport and so
    // is not clipped with it.
    ui::Node& area = Centred(parent, std::move(name), {0, 0});
    area.AddScrollView();
    area.AddBehaviour<ScrollbarScroll>();
    ui::Node& viewport = Stretched(area, "Viewport");
    viewport.SetClipsChildren(true);
    ui::Node& content = viewport.AddChild("Content");
    // Anchored along the viewport's top edge: the width follows the viewport and the size delta's
    // y is the height. With the pivot at the top, a height of 500 reaches 500 below that edge.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0, 1});
    content.SetSizeDelta({0, 0});
    ui::Node& bar = area.AddChild("Scrollbar");
    // The bar spans the full height of the right edge, and its pivot at x = 1 makes a wider bar
    // grow inwards.
    bar.SetAnchors({1, 0}, {1, 1});
    bar.SetPivot({1, 0.5f});
    bar.SetSizeDelta({0, 0});
    bar.AddBehaviour<ScrollbarHide>();
    ui::Node& handle = bar.AddChild("Handle");
    handle.SetAnchors({0, 1}, {1, 1});
    handle.SetPivot({0.5f, 1});
    handle.AddImage().color = kClear;
}

void BuildHead(ui::Node& parent)
{
    // The list and the game each get their own head under the same name; ClearGenerated in
    // Screen.cpp looks for "Head" in either root.
    ui::Node& head = Centred(parent, "Head", {0, 1});
    ui::Node& icon = Centred(head, "ButtonTitleIcon", {0, 1});
    icon.AddImage().color = kClear;
    icon.AddButton();
    Centred(icon, "Image", {0.5f, 0.5f}).AddImage();
    ui::Node& title = Centred(head, "Title", {0, 1});
    title.AddText().vAlign = ui::VAlign::Middle;
}

void BuildFixed(ui::Node& canvas)
{
    // BuildScene takes "Intro" as proof that this whole set exists, so every fixed node has to be
    // made in this one pass.
    Stretched(canvas, "Main");
    ui::Node& background = Centred(canvas, "Background", {0.5f, 0.5f});
    background.AddImage();
    BuildIntro(canvas);
    ui::Node& list = Stretched(canvas, "List");
    BuildScrollArea(list, "ButtonsArea");
    BuildHead(list);
    ui::Node& game = Stretched(canvas, "Game");
    Stretched(game, "Buttons");
    BuildHead(game);
    Stretched(canvas, "Result");
    Stretched(canvas, "Menu");
    Stretched(canvas, "Message");
    // Made without a size: ScreenInit fits it to the window, and ScreenRootsFind switches it off
    // right after the build.
    ui::Node& block = Centred(canvas, "BlockingLayer", {0.5f, 0.5f});
    block.SetBlocksTouches(true);
}

// ---- Templates ----

ui::Node& ButtonWithText(ui::Node& root)
{
    // The image and the button sit on the node itself and only the text is a child. The selector
    // uses this for its middle part too, which puts that label at "Title/Text".
    root.AddImage().color = kClear;
    root.AddButton();
    ui::Node& text = Centred(root, "Text", {0.5f, 0.5f});
    CentredText(text);
    return root;
}

std::unique_ptr<ui::Node> MakeTemplate(Template kind)
{
    // The name "Template" is a marker: Instantiate renames such copies, while kinds that set their
    // own name below keep it.
    auto root = ui::Node::Create("Template");
    root->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    switch (kind) {
    case Template::PlayButton:
        ButtonWithText(*root);
        root->AddBehaviour<GameButton>();
        root->AddBehaviour<ActionMove>();
        break;
    case Template::Button:
        ButtonWithText(*root);
        root->AddBehaviour<ActionMove>();
        break;
    case Template::ImageButton:
        root->AddImage().color = kClear;
        root->AddButton();
        Centred(*root, "Image", {0.5f, 0.5f}).AddImage();
        break;
    case Template::Text:
        CentredText(*root);
        break;
    case Template::Edit: {
        root->SetPivot({0, 0});
        ui::InputField& field = root->AddInputField();
        // These paths must match the names of the two children made in the loop below.
        field.textPath = "Text";
        field.placeholderPath = "Placeholder";
        for (const char* part : {"Text", "Placeholder"}) {
            ui::Node& t = Stretched(*root, part);
            t.AddText().vAlign = ui::VAlign::Middle;
            t.GetText()->wrap = false;
        }
        ui::Node& bottom = root->AddChild("Bottom");
        // A line along the lower edge, as wide as the field and 1 high, growing upwards from its
        // pivot.
        bottom.SetAnchors({0, 0}, {1, 0});
        bottom.SetPivot({0.5f, 0});
        bottom.SetSizeDelta({0, 1});
        bottom.AddImage();
        break;
    }
    case Template::Selector:
        for (const char* part : {"Left", "Title", "Right"}) {
            ui::Node& p = Centred(*root, part, {0.5f, 0.5f});
            if (std::string(part) == "Title") {
                ButtonWithText(p);
            } else {
                p.AddImage().color = kClear;
                p.AddButton();
                Centred(p, "Image", {0.5f, 0.5f}).AddImage().glyph
                    = std::string(part) == "Left" ? kIconArrowLeft : kIconArrowRight;
            }
        }
        break;
    case Template::Loading: {
        root->SetName("Button_load");
        // Hung from the parent's top-left corner instead of its centre, unlike the templates
        // above.
        root->SetAnchors({0, 1}, {0, 1});
        root->AddImage().color = kClear;
        root->AddButton(); // takes the touches while loading
        ui::Node& icon = Centred(*root, "Image", {0.5f, 0.5f});
        icon.AddImage().glyph = kIconLoading;
        icon.AddBehaviour<ActionRotate>();
        break;
    }
    case Template::Download: {
        root->SetName("Button_download");
        root->SetAnchors({0, 1}, {0, 1});
        root->SetPivot({0.5f, 1});
        ui::Node& title = root->AddChild("Title");
        title.SetAnchors({0.5f, 1}, {0.5f, 1}); // from the view's top centre, its pivot
        title.SetPivot({0.5f, 0});
        title.AddText().hAlign = ui::HAlign::Center;
        // The bar's parts are placed from the view's top centre, where Progress sits.
        ui::Node& progress = root->AddChild("Progress");
        progress.SetAnchors({0.5f, 1}, {0.5f, 1});
        progress.SetPivot({0.5f, 1});
        progress.SetSizeDelta({0, 0});
        // Bar extends to the right of its position and the cover to the left of its own, so
        // narrowing the cover keeps its right edge still and uncovers the bar from the left.
        Centred(progress, "Bar", {0, 0}).AddImage();
        ui::Node& cover = Centred(progress, "Background", {1, 0});
        cover.AddImage();
        cover.AddBehaviour<GameProgress>();
        break;
    }
    }
    return root;
}

const ui::Node& TemplateOf(Template kind)
{
    // The map owns the prototypes through pointers, so a returned reference stays valid when other
    // kinds are added. It is const because a change to a prototype would show up in every later
    // copy.
    static std::map<Template, std::unique_ptr<ui::Node>> made;
    // Indexing inserts a null pointer for a new kind, which is how an unbuilt prototype is
    // recognised.
    auto& slot = made[kind];
    if (!slot)
        slot = MakeTemplate(kind);
    return *slot;
}

} // namespace

Main* FindController(ui::Node& node)
{
    ui::Node* link = node.Root().FindChild("Main");
    if (!link)
        return nullptr;
    const ControllerLink* c = link->GetBehaviour<ControllerLink>();
    return c ? c->main : nullptr;
}

void BuildScene(ui::Scene& scene, Main& main)
{
    ui::Node& canvas = scene.Root();
    if (!canvas.FindChild("Intro"))
        BuildFixed(canvas);
    // Dereferenced without a check, since BuildFixed makes "Main" together with "Intro".
    ui::Node& link = *canvas.FindChild("Main");
    // An existing link is overwritten, so repeated calls leave one link that points to the latest
    // controller.
    if (ControllerLink* c = link.GetBehaviour<ControllerLink>())
        c->main = &main;
    else
        link.AddBehaviour<ControllerLink>(&main);
}

ui::Node& Child(ui::Node& node, std::string_view path)
{
    ui::Node* found = node.Find(path);
    if (!found) {
        // Logged before the abort, so the path and the starting node are on record.
        Log("scene: no node \"" + std::string(path) + "\" under \"" + node.Name() + "\"");
        std::abort();
    }
    return *found;
}

ui::Node& Instantiate(Template kind, ui::Node& parent)
{
    ui::Node& made = TemplateOf(kind).Clone(parent);
    // A copied button becomes "Object", while a copied loading layer stays "Button_load" and can
    // be found by that name.
    if (made.Name() == "Template")
        made.SetName("Object");
    return made;
}

} // namespace mirvella::presentation
