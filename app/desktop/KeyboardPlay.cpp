/*
 * Key presses become lesson actions in two stages. SDL's event watch translates each fresh key
 * press with KeyToPlay, which looks only at the key and its modifiers, and queues the result in a
 * KeyboardWatch. The frame loop then empties the queue with Take and passes the entries to
 * ApplyKeyPlay. The lesson's state is checked only at that second stage, so a key is judged by
 * what is on screen when it is applied, not when it was pressed.
 */
#include "app/desktop/KeyboardPlay.h"

#include <SDL.h>

#include <string_view>

#include "app/controller/Gestures.h"
#include "app/controller/Main.h"
#include "platform/ui/Button.h"
#include "platform/ui/Node.h"

namespace mirvella::desktop {

namespace {

struct KeyRow {
    SDL_Keycode code;
    KeyCommand command;
    int answer;
};

// Digits are absent because KeyToPlay tries DigitOf first. The answer column is 0 throughout, as
// these commands do not use it.
constexpr KeyRow kKeyRows[] = {
    {SDLK_RETURN, KeyCommand::Next, 0},
    {SDLK_KP_ENTER, KeyCommand::Next, 0},
    {SDLK_SPACE, KeyCommand::Next, 0},
    {SDLK_LEFT, KeyCommand::SwipePrev, 0},
    {SDLK_RIGHT, KeyCommand::SwipeSkip, 0},
    {SDLK_UP, KeyCommand::SwipeFav, 0},
    {SDLK_DOWN, KeyCommand::SwipeNext, 0},
};

// The keypad's digits are not in one run of SDL's key codes: KP_1 … KP_9 are, KP_0 follows.
int DigitOf(SDL_Keycode code)
{
    if (code >= SDLK_1 && code <= SDLK_9)
        return static_cast<int>(code - SDLK_1) + 1;
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9)
        return static_cast<int>(code - SDLK_KP_1) + 1;
    // 0 means "not an answer digit". The 0 keys end here too, since answers count from 1.
    return 0;
}

bool IsRunningLesson(const Main& main)
{
    return main.state == states::kPlay || main.state == states::kPlayAnswered;
}

bool IsShownButton(const ui::Node& node)
{
    return node.IsShownSelf() && !node.IsDestroyedSelf() && node.GetButton() != nullptr
        && node.GetButton()->interactable;
}

// The answer buttons in display order are the shown "Button_answer_" children in child order:
// the quiz layout places them in that order, line by line.
ui::Node* AnswerButton(const Main& main, int place)
{
    // Hidden and destroyed children take no place: with the first and third of three buttons
    // shown, place 1 is the third. A shown button that is not interactable still counts, so the
    // other numbers do not shift; Click then refuses it.
    if (!main.gameButtonsObj || place < 0)
        return nullptr;
    constexpr std::string_view kPrefix = "Button_answer_";
    int seen = 0;
    for (const auto& child : main.gameButtonsObj->Children()) {
        if (!child->IsShownSelf() || child->IsDestroyedSelf()
            || !std::string_view(child->Name()).starts_with(kPrefix))
            continue;
        if (seen++ == place)
            return child.get();
    }
    return nullptr;
}

bool Click(ui::Node* node)
{
    // Accepts null, so callers can pass a failed lookup straight in.
    if (!node || !IsShownButton(*node))
        return false;
    node->GetButton()->Click();
    return true;
}

controller::SwipeAction SwipeOf(KeyCommand command)
{
    switch (command) {
    case KeyCommand::SwipePrev:
        return controller::SwipeAction::Prev;
    case KeyCommand::SwipeSkip:
        return controller::SwipeAction::Skip;
    case KeyCommand::SwipeFav:
        return controller::SwipeAction::Fav;
    case KeyCommand::SwipeNext:
        return controller::SwipeAction::Next;
    default:
        return controller::SwipeAction::None;
    }
}

// A question swipe's step runs only where the swipe itself could: an intro lesson, no drag under
// way, and no favourite mark in the favourites (the upward swipe is given up there).
bool Swipe(Main& main, KeyCommand command)
{
    const controller::LiveSwipes live
        = controller::LiveSwipesIn(main.state, main.stateMenu, main.stateMessage, main.gameMode);
    if (live != controller::LiveSwipes::MenuOpeningAndQuestion
        || main.swipeState != controller::kSwipeNone)
        return false;
    if (command == KeyCommand::SwipeFav && main.gameLevel == kFavouritesLevel)
        return false;
    main.SwipeActionRun(SwipeOf(command));
    return true;
}

} // namespace

KeyPlay KeyToPlay(int32_t keycode, uint16_t modifiers)
{
    // Shift, Caps Lock and Num Lock are not in the mask, so keypad digits work with Num Lock on.
    if ((modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0)
        return {};
    // Keys count from 1 and places from 0: the 3 key gives answer 2.
    if (const int digit = DigitOf(keycode); digit > 0)
        return {KeyCommand::Answer, digit - 1};
    for (const KeyRow& row : kKeyRows)
        if (row.code == keycode)
            return {row.command, row.answer};
    return {};
}

bool ApplyKeyPlay(Main& main, const KeyPlay& key)
{
    if (key.command == KeyCommand::None || !IsRunningLesson(main) || main.stateMenu != 0
        || main.stateMessage != 0)
        return false;
    // A missing block object counts as an unblocked screen.
    if (main.screenBlockRtr && main.screenBlockRtr->IsShownSelf())
        return false;
    switch (key.command) {
    case KeyCommand::Answer:
        return Click(AnswerButton(main, key.answer));
    case KeyCommand::Next:
        return main.gameButtonsObj && Click(main.gameButtonsObj->FindChild("Button_next"));
    default:
        return Swipe(main, key.command);
    }
}

std::string KeyboardHelp()
{
    return "keys in a lesson (touch and mouse work as on the phone):\n"
           "  1-9                     the answer buttons in the order shown\n"
           "  Enter, Space            the next button\n"
           "  Left, Right, Up, Down   intro lessons: previous question, skip, favourite, next\n"
           "  Esc, Backspace          the phone's back key\n";
}

namespace {

int WatchEvent(void* self, SDL_Event* event)
{
    // SDL ignores an event watch's return value, so returning 1 neither keeps nor drops the event.
    // Skipping repeats makes a held key count once.
    if (event->type != SDL_KEYDOWN || event->key.repeat != 0)
        return 1;
    const KeyPlay key = KeyToPlay(event->key.keysym.sym, event->key.keysym.mod);
    if (key.command != KeyCommand::None)
        static_cast<KeyboardWatch*>(self)->Add(key);
    return 1;
}

} // namespace

KeyboardWatch::KeyboardWatch()
{
    // SDL keeps this pointer, so the object must stay at its address while registered. The
    // destructor has to pass the same function and pointer, or SDL would go on calling into a dead
    // object.
    SDL_AddEventWatch(&WatchEvent, this);
}

KeyboardWatch::~KeyboardWatch()
{
    SDL_DelEventWatch(&WatchEvent, this);
}

std::vector<KeyPlay> KeyboardWatch::Take()
{
    std::vector<KeyPlay> out;
    // The swap leaves pending empty, so a command is handed out only once, even if ApplyKeyPlay
    // then turns it down.
    out.swap(pending);
    return out;
}

void KeyboardWatch::Add(const KeyPlay& key)
{
    pending.push_back(key);
}

} // namespace mirvella::desktop
