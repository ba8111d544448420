#pragma once
// What the four list screens share beyond their pure rules: the item templates built in code,
// the icons of the list items, the text look of an item style and the list body's layout pass.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/presentation/Scene.h"
#include "app/presentation/Styles.h"
#include "app/screens/ListRules.h"
#include "platform/ui/Geometry.h"

namespace mirvella {
class Main;
}
namespace mirvella::ui {
class Node;
class Text;
} // namespace mirvella::ui

namespace mirvella::screens {

// Icons of the icon font used by the list items.
inline constexpr char32_t kIconWords = 0xF638;    // cards
inline constexpr char32_t kIconPhrases = 0xF369;  // a speech bubble with lines
inline constexpr char32_t kIconSelmoth = 0xF02C;  // the alphabet app
inline constexpr char32_t kIconCorvith = 0xF3A0;  // the counting app
inline constexpr char32_t kIconLock = 0xF33E;     // padlock
inline constexpr char32_t kIconComplete = 0xF5E0; // a tick in a circle
inline constexpr char32_t kIconStar = 0xF4CE;     // star
inline constexpr char32_t kIconIntro = 0xF208;    // eye
inline constexpr char32_t kIconBgIntro = 0xF2CB;  // headphones
inline constexpr char32_t kIconLearn = 0xF474;    // school cap
inline constexpr char32_t kIconReading = 0xF0BE;  // open book
inline constexpr char32_t kIconListen = 0xF57E;   // speaker
inline constexpr char32_t kIconWriting = 0xF3EB;  // pencil

// The item templates of the lists.
enum class ItemKind {
    Section,    // "Icon" (with "Image"), "Title"; children hang from the item's top centre
    Part,       // "Title", "Description", "State", "Progress" (ring and total)
    Level,      // "Title", "Total", "State", "State2", "Progress", "ProgressVoice"
    Mode,       // "Icon" (with "Image"), "Title", "Description"
    ListButton, // "Text": the download item and the check items
};

// A copy of the template appended to `parent` (the list's content) under `name`. Every item is a
// button with the move behaviour, its bottom-left corner as reference point, placed from the
// content's top-left; its children hang from its top edge with their bottom edge as reference.
// The parent is the list's content, which must exist.
ui::Node& AddItem(Main& main, ItemKind kind, std::string name);

// Gives an item its one touch action (none for an empty function).
void ItemTouch(ui::Node& item, std::function<void()> fun);

// The text look of an item-style field: 1 bold, 2 italic, anything else normal.
void ItemTextLook(ui::Text& text, int fontStyle, ui::Color color);

// Places a child hanging from the item's top edge: its reference point (x, −depth) from the
// anchor (top-left or top-centre, as the template has it).
void HangFrom(ui::Node& child, float x, float depth);

// An advert's card in a list: its text in the title's font, wrapped to the card with the
// style's padding around it.
void AdCardShow(ui::Node& item, float width, const itemStyle& style, float baseUnit);

// Sizes a text node to its preferred size at `pixels`, the width first so that the height
// follows it; a text wider than maxWidth (when positive) wraps there. Returns the size.
ui::Vec2 FitText(ui::Node& node, int pixels, float maxWidth);

// The list screen's body: a kind's margin (units), which item names take the full width, how
// one item is sized for a width, and the entry animation of the k-th shown item.
struct ListBody {
    ui::Vec2 margin;
    std::function<bool(const std::string&)> fullWidth;
    std::function<void(ui::Node&, float)> showItem;
    std::function<void(ui::Node&, int, bool)> animate; // item, k, in the right column
};

// Places "ButtonsArea" under the head, sizes and places every shown item of the content, sets the
// content's height and, when first, runs the entry animation of each item. Nothing without the
// list screen or its areas.
void ListBodyShow(Main& main, const ListBody& body, bool first);

// A list screen's start handler: state `start`, sound off, geometry and roots, the head and items,
// the layout with the entry animation, then state `running`. `clearHelp` clears helpMess before
// the layout, so that a follow-up run at once (animations off) keeps what it set.
void EnterListScreen(
    Main& main, int start, int running, void (Main::*head)(), void (Main::*list)(), bool clearHelp);

// The head of a list screen: its button's icon and touch, and its title.
void ListHeadCreate(
    Main& main, char32_t icon, std::function<void()> onTouch, const std::string& title);

// Removes the old items and colours the scroll bar's handle.
void ListItemsClear(Main& main);

// What every list offers once its entry animation ends, at most one per visit: nothing with a
// menu open or helpMess set; else a newer level-data version, else the server's advert.
void ListReadyFollowUp(Main& main);

} // namespace mirvella::screens
