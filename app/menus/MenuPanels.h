#pragma once
// The pure rules of the menu stack: the id a panel's name carries, the head title of a menu id,
// and what closing a menu does once the profile, the languages, the skin or the scale changed
// while it was open. The stack itself is a set of routines of Main (MenuPanels.cpp).

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace mirvella::menus {

// The menu panel's node name is this prefix and the id.
inline constexpr std::string_view kPanelPrefix = "Menu_";

// The id in a panel's name ("Menu_130" → 130); none when the rest is not a whole number.
std::optional<int> PanelId(std::string_view name);

// The head title (an interface text) of menu id in state; none for a panel without a head.
std::optional<int> MenuTitle(int id, int state);

// The settings a close compares with those seen when the menu opened, in this order.
struct Snapshot {
    int user = 0;
    int langSrc = 0;
    int langDest = 0;
    int skin = 0;
    int scale = 0;
};

enum class CloseKind {
    Plain,            // not a menu whose changes matter: only the slide
    BackToSetup,      // before the lists: back to the setup step, every panel at once
    ProfileChanged,   // the new profile's settings and texts, then setup, every panel at once
    LanguagesChanged, // texts, geometry and the section list again; the slide follows
    LeaveToSections,  // opened from elsewhere: every panel at once, then the section list
    SkinChanged,      // geometry and the section list again; the slide follows
    ScaleChanged,     // geometry and the layout again; the slide follows
    Unchanged,        // the section list with nothing changed: only the slide
};

// What closing menu top in state does, given the snapshot taken when it opened. A snapshot
// missing (a menu opened by a route that took none) counts as nothing changed.
CloseKind CloseEffect(
    int top, int state, const std::optional<Snapshot>& before, const Snapshot& now);

// Whether the close stops after removing every panel (no slide, no rebuilt panel below).
bool CloseRemovesAll(CloseKind kind);

} // namespace mirvella::menus
