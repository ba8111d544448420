// The pieces the section, part, level and mode lists share: the item templates, the list head
// and the list body's layout pass with its two columns in landscape.
#include "app/screens/ListLayout.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "app/controller/Main.h"
#include "app/presentation/TimedActions.h"
#include "platform/device/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace screens {

namespace {

// A child hanging from its parent's top edge at anchor x `ax` (0 left, 0.5 centre), with its
// pivot (reference point) at `pivot`.
ui::Node& Hung(ui::Node& parent, std::string name, float ax, ui::Vec2 pivot)
{
    ui::Node& n = parent.AddChild(std::move(name));
    n.SetAnchors({ax, 1}, {ax, 1});
    n.SetPivot(pivot);
    n.SetSizeDelta({0, 0});
    return n;
}

// A child centred on its parent's centre.
ui::Node& Centre(ui::Node& parent, std::string name)
{
    ui::Node& n = parent.AddChild(std::move(name));
    n.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    n.SetPivot({0.5f, 0.5f});
    n.SetSizeDelta({0, 0});
    return n;
}

ui::Text& TextOn(ui::Node& node, ui::HAlign h)
{
    ui::Text& t = node.AddText();
    t.hAlign = h;
    t.vAlign = ui::VAlign::Middle;
    return t;
}

// The show routines find these children by name, so renaming one here means renaming it there as
// well. The same holds for the other templates.
void BuildSection(ui::Node& root)
{
    ui::Node& icon = Hung(root, "Icon", 0.5f, {0.5f, 0});
    icon.AddImage().color = {0.45f, 0.47f, 0.52f, 1}; // the badge of the other apps
    Centre(icon, "Image").AddImage();
    TextOn(Hung(root, "Title", 0.5f, {0.5f, 0}), ui::HAlign::Center);
}

// The ring picture goes to the background and the two segments; only the segments fill radially,
// so that they can show a part of the circle. Mask and Foreground get neither.
void BuildRing(ui::Node& progress, const std::string& ring)
{
    ui::Node& bar = Centre(progress, "Bar");
    for (const char* part : {"Background", "SegmentVoice", "Segment", "Mask", "Foreground"}) {
        ui::Image& image = Centre(bar, part).AddImage();
        // A std::string, because comparing the const char* with a literal would compare addresses,
        // not text.
        const std::string name = part;
        if (name == "Background" || name == "SegmentVoice" || name == "Segment")
            image.texture = ring;
        if (name == "SegmentVoice" || name == "Segment")
            image.fillMethod = ui::FillMethod::Radial;
    }
    ui::Node& total = Centre(progress, "Total");
    TextOn(Centre(total, "Digits"), ui::HAlign::Center);
    ui::Node& percent = total.AddChild("Percent");
    percent.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    percent.SetPivot({0, 0.5f}); // from its left edge, beside the digits
    percent.SetSizeDelta({0, 0});
    TextOn(percent, ui::HAlign::Left);
}

void BuildPart(ui::Node& root, const std::string& ring)
{
    TextOn(Hung(root, "Title", 0, {0, 0}), ui::HAlign::Left);
    TextOn(Hung(root, "Description", 0, {0, 0}), ui::HAlign::Left);
    Hung(root, "State", 0, {1, 0}).AddImage().glyph = kIconLock;
    BuildRing(Hung(root, "Progress", 0, {0, 0}), ring);
}

// The holder has no size and hangs at the item's top-left corner, so the positions LevelButtonShow
// gives the bar and its cover count from that corner.
void BuildBar(ui::Node& root, const char* name)
{
    ui::Node& holder = Hung(root, name, 0, {0, 0});
    ui::Node& bar = Hung(holder, "Bar", 0, {0, 0});
    bar.SetAnchors({0, 0}, {0, 0});
    bar.AddImage();
    ui::Node& cover = Hung(holder, "Background", 0, {1, 0}); // shrinks towards its right edge
    cover.SetAnchors({0, 0}, {0, 0});
    cover.AddImage();
}

// Pivots follow the side each child is placed from: the title by its bottom-left corner, the total
// and both icons by their bottom-right, so that these keep their right edge whatever their width.
void BuildLevel(ui::Node& root)
{
    TextOn(Hung(root, "Title", 0, {0, 0}), ui::HAlign::Left);
    TextOn(Hung(root, "Total", 0, {1, 0}), ui::HAlign::Right);
    Hung(root, "State", 0, {1, 0}).AddImage();
    Hung(root, "State2", 0, {1, 0}).AddImage();
    BuildBar(root, "Progress");
    BuildBar(root, "ProgressVoice");
}

void BuildMode(ui::Node& root)
{
    ui::Node& icon = Hung(root, "Icon", 0, {0, 0});
    icon.AddImage();
    Centre(icon, "Image").AddImage();
    TextOn(Hung(root, "Title", 0, {0, 0}), ui::HAlign::Left);
    TextOn(Hung(root, "Description", 0, {0, 0}), ui::HAlign::Left);
}

// Builds the full tree of one kind, to be cloned by AddItem. The button has no listener yet and
// the texts are empty; ring matters to the Part kind alone.
std::unique_ptr<ui::Node> MakeItem(ItemKind kind, const std::string& ring)
{
    auto root = ui::Node::Create("Item");
    root->SetAnchors({0, 1}, {0, 1}); // from the content's top-left
    // The bottom-left corner is the reference point, so the places ListBodyShow sets are those of
    // an item's bottom edge.
    root->SetPivot({0, 0});
    root->AddImage();
    root->AddButton();
    root->AddBehaviour<presentation::ActionMove>();
    switch (kind) {
    case ItemKind::Section:
        BuildSection(*root);
        break;
    case ItemKind::Part:
        BuildPart(*root, ring);
        break;
    case ItemKind::Level:
        BuildLevel(*root);
        break;
    case ItemKind::Mode:
        BuildMode(*root);
        break;
    case ItemKind::ListButton:
        TextOn(Hung(*root, "Text", 0, {0, 0}), ui::HAlign::Center);
        break;
    }
    return root;
}

} // namespace

// Needs listButtonsObj, which it dereferences unchecked; LevelListCreate tests it before adding
// items.
ui::Node& AddItem(Main& main, ItemKind kind, std::string name)
{
    // One template per kind and ring picture; the ring is read from the resources folder.
    const std::string ring = (main.platform.resources.Root() / "ui" / "ring.png").string();
    static std::map<std::pair<ItemKind, std::string>, std::unique_ptr<ui::Node>> made;
    // The first request for a pair builds the template; later ones only clone it. The map is
    // static, so templates last until the program ends, and a different resources folder gets
    // templates of its own.
    auto& slot = made[{kind, ring}];
    if (!slot)
        slot = MakeItem(kind, ring);
    ui::Node& item = slot->Clone(*main.listButtonsObj);
    item.SetName(std::move(name));
    return item;
}

// Replaces whatever the item did on touch. An empty function leaves it without any action.
void ItemTouch(ui::Node& item, std::function<void()> fun)
{
    ui::Button& button = item.AddButton();
    button.RemoveAllListeners();
    if (fun)
        button.AddListener(std::move(fun));
}

void ItemTextLook(ui::Text& text, int fontStyle, ui::Color color)
{
    // 1 is bold, 2 italic, any other value plain. Both flags are assigned, so an earlier look does
    // not linger.
    text.bold = fontStyle == 1;
    text.italic = fontStyle == 2;
    text.color = color;
}

// Depth counts downwards from the anchor while y points up: depth 30 becomes y −30. It is the
// depth of the child's pivot, the bottom edge for most template children.
void HangFrom(ui::Node& child, float x, float depth)
{
    child.SetAnchoredPosition({x, -depth});
}

void AdCardShow(ui::Node& item, float width, const itemStyle& style, float baseUnit)
{
    const float px = style.padding.x * baseUnit;
    const float py = style.padding.y * baseUnit;
    ui::Node& textNode = presentation::Child(item, "Text");
    ui::Text& text = textNode.AddText();
    text.fontSize = static_cast<int>(style.titleFontSize * baseUnit);
    // The width goes first, because the preferred height depends on where the text wraps at that
    // width.
    textNode.SetSize({width - 2 * px, textNode.Size().y});
    textNode.SetSize({width - 2 * px, text.PreferredHeight()});
    const float height = textNode.Size().y;
    // With py 10 and a text 40 high, the text's bottom hangs at 50 and the card is 60 high, which
    // leaves 10 on both sides.
    HangFrom(textNode, px, py + height);
    item.SetSize({width, 2 * py + height});
    item.AddImage().cornerRadius = 0.3f * baseUnit;
}

// Sizes the node to its text and returns that size; a maxWidth of 0 sets no limit. A preferred
// width of 120.3 gives 121 + 1 = 122; with maxWidth 100 it becomes 100 and the height grows with
// the wrapped lines.
ui::Vec2 FitText(ui::Node& node, int pixels, float maxWidth)
{
    ui::Text& t = node.AddText();
    t.fontSize = pixels;
    // A pixel to spare, so that rounding never breaks the last word onto a line of its own.
    float w = std::ceil(t.PreferredWidth()) + 1.0f;
    if (maxWidth > 0.0f && w > maxWidth)
        w = maxWidth; // wraps there
    node.SetSize({w, node.Size().y});
    node.SetSize({w, t.PreferredHeight()});
    return node.Size();
}

namespace {

// "ButtonsArea" between the bottom bar and the head; returns the item frame's width.
void PlaceButtonsArea(Main& main)
{
    const std::vector<presentation::Area>& a = main.screenAreas;
    ui::Node& area = presentation::Child(*main.interfaceListObj, "ButtonsArea");
    const float bottom = a[3].y + a[3].w;
    // From the head button's bottom down to the bar's top, less a gap of a[2].y: with a[0].y 800,
    // a[0].w 100, a[2].y 20 and bottom 90, the height is 590. a[0].w is the button height that
    // ListHeadShow stores, so the head must be laid out first.
    const float height = a[0].y - a[0].w - a[2].y - bottom;
    area.SetSize({a[2].z, height});
    area.SetLocalPosition({a[2].x, bottom, 0});
    main.screenAreas[2].w = height;
    if (ui::Node* bar = area.Find("Scrollbar")) {
        bar->SetSizeDelta({main.Skin().sliderSize * main.baseUnit, 0});
        if (ui::Node* handle = bar->FindChild("Handle")) {
            handle->AddImage().color = main.Skin().sliderColor;
            handle->SetSizeDelta({0, handle->SizeDelta().y}); // exactly the bar's width
        }
    }
}

} // namespace

// Lays out the shown items in two steps: showItem sizes each one for its width, then PlaceSlots
// turns the heights into places. Entrances start only on the first pass. It needs five screen
// areas, as it reads up to index 4.
void ListBodyShow(Main& main, const ListBody& body, bool first)
{
    if (!main.interfaceListObj || !main.listButtonsObj || main.screenAreas.size() < 5)
        return;
    PlaceButtonsArea(main);
    const presentation::Area frame = main.screenAreas[4];
    const bool landscape = presentation::IsLandscape(main.screenSize.x, main.screenSize.y);
    const float mx = body.margin.x * main.baseUnit;
    const float my = body.margin.y * main.baseUnit;
    const float column = ColumnWidth(frame.z, mx, landscape);

    // Per call: an entrance that ends at once may open a message, whose layout could lay this
    // list out again before the loop below is done.
    std::vector<ui::Node*> items;
    std::vector<ListSlot> slots;
    std::vector<SlotPlace> places;
    for (const auto& child : main.listButtonsObj->Children()) {
        // Removed or hidden items take no slot, so they leave no gap in the list.
        if (child->IsDestroyedSelf() || !child->IsShownSelf())
            continue;
        const bool full = body.fullWidth && body.fullWidth(child->Name());
        // Must come before the slot is recorded: showItem sets the height that is read two lines
        // below.
        body.showItem(*child, full ? frame.z : column);
        items.push_back(child.get());
        slots.push_back({full, child->Size().y});
    }
    const float height = PlaceSlots(slots, frame.x, column, mx, my, landscape, frame.y, places);
    ui::Node& content = *main.listButtonsObj;
    // The items are anchored to the content's top edge, so its height is settled before they get
    // their places.
    content.SetSize({content.Size().x, height});
    // items, slots and places share one index: places[k] belongs to items[k].
    for (size_t k = 0; k < items.size(); ++k)
        items[k]->SetLocalPosition({places[k].x, places[k].y, 0});
    // Done on every pass, so a relayout also brings the list back to its top.
    if (ui::ScrollView* view
        = presentation::Child(*main.interfaceListObj, "ButtonsArea").GetScrollView())
        view->ScrollToTop();
    if (!first || !body.animate)
        return;
    // A loop of its own, so that every item has its final place before the first entrance starts.
    for (size_t k = 0; k < items.size(); ++k)
        body.animate(*items[k], static_cast<int>(k), places[k].rightColumn);
}

void EnterListScreen(
    Main& main, int start, int running, void (Main::*head)(), void (Main::*list)(), bool clearHelp)
{
    // The state stays at start while the screen is built and becomes running only at the end.
    // LevelAction ignores touches in any state but running, so none is acted on half-way.
    main.state = start;
    main.AudioReset();
    main.ScreenInit();
    main.InterfaceSwitch();
    (main.*head)();
    (main.*list)();
    // Cleared before the screen is shown, since ListReadyFollowUp stays silent while helpMess is
    // set.
    if (clearHelp)
        main.helpMess = false;
    main.ScreenUpdate(false);
    main.state = running;
}

// Sets only the content and look of the head's button and title; ListHeadShow gives them their
// size and place.
void ListHeadCreate(
    Main& main, char32_t icon, std::function<void()> onTouch, const std::string& title)
{
    if (!main.interfaceListObj)
        return;
    const screenSkin& skin = main.Skin();
    ui::Node& head = presentation::Child(*main.interfaceListObj, "Head");
    const presentation::Sprite sprite{icon, {}};
    main.UIButtonImageCreate(presentation::Child(head, "ButtonTitleIcon"), skin.headIconMenuColor,
        std::move(onTouch), &sprite);
    main.UITextCreate(presentation::Child(head, "Title"), title, skin.headButtonTitleStyle);
}

void ListItemsClear(Main& main)
{
    if (!main.interfaceListObj || !main.listButtonsObj)
        return;
    // Recoloured here as well, so that the handle follows the current skin whenever the list is
    // rebuilt.
    if (ui::Node* handle = main.interfaceListObj->Find("ButtonsArea/Scrollbar/Handle"))
        handle->AddImage().color = main.Skin().sliderColor;
    // Collected first and removed afterwards, because a removal may change the child list while it
    // is being walked.
    std::vector<ui::Node*> doomed;
    for (const auto& child : main.listButtonsObj->Children())
        if (!child->IsDestroyedSelf())
            doomed.push_back(child.get());
    for (ui::Node* child : doomed)
        main.ObjectRemove(*child);
}

// Offers at most one message per visit, in a fixed order: the rating prompt, the base update, then
// the advert. An open menu or an earlier message holds back all three.
void ListReadyFollowUp(Main& main)
{
    if (main.stateMenu != 0 || main.helpMess)
        return;
    if (main.HelpVote()) {
        main.helpMess = true;
        return;
    }
    const infoItem& info = main.infoData;
    // The new version must exceed both others: with siteBaseVersion 5 and siteBaseVersionNew 7, a
    // siteBaseVersionReq of 6 leads to the offer and one of 7 does not.
    if (info.siteBaseVersionNew > info.siteBaseVersion
        && info.siteBaseVersionNew > info.siteBaseVersionReq) {
        main.GameUpdateBase();
        main.helpMess = true;
        return;
    }
    // Takes the result as it is, so false leaves helpMess clear for a later hint.
    main.helpMess = main.MessAdvert();
}

} // namespace screens

// Places the head's button and title, and stores the button's height in screenAreas[0].w, from
// which PlaceButtonsArea works out the room left for the list.
void Main::ListHeadShow(bool first)
{
    if (!interfaceListObj || screenAreas.size() < 2)
        return;
    const float u = baseUnit;
    const screenSkin& skin = Skin();
    ui::Node& head = presentation::Child(*interfaceListObj, "Head");
    head.SetLocalPosition({0, 0, 0});
    ui::Node& button = UIButtonImageUpdate(presentation::Child(head, "ButtonTitleIcon"),
        {skin.headIconButtonSize.x * u, skin.headIconButtonSize.y * u, skin.headIconSize.x * u,
            skin.headIconSize.y * u});
    const float b = button.Size().y;
    // The template hangs the button from its top-left: its top goes where its bottom is asked.
    button.SetLocalPosition({screenAreas[0].x, screenAreas[0].y, 0});
    screenAreas[0].w = b;
    // Measured without a width limit first; only a title wider than its slot is laid out again
    // with the slot's width.
    ui::Node& title
        = UITextUpdate(presentation::Child(head, "Title"), skin.headButtonTitleStyle, 0);
    if (title.Size().x > screenAreas[1].z) // a long title wraps inside its slot
        UITextUpdate(title, skin.headButtonTitleStyle, screenAreas[1].z);
    const float th = title.Size().y;
    // Centres the title on the button: with the top at 800, b 100 and th 40, the title's top goes
    // to 770 and it reaches down to 730, around the button's middle at 750.
    title.SetLocalPosition({screenAreas[1].x, screenAreas[0].y - b / 2 + th / 2, 0});
    if (!first)
        return;
    // The behaviour is added once and reused when the head is shown first again.
    auto* move = head.GetBehaviour<presentation::ActionMove>();
    if (!move)
        move = &head.AddBehaviour<presentation::ActionMove>();
    move->Action({0, 1, 0}, true, 0, 0.5f, 0.3f * screenSize.y, {});
}

} // namespace mirvella
