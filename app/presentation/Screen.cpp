// The screen frame: the unit and areas for the window's size, the background and blocking layer,
// the roots shown for the state, the relayout after a change of size and the clearing of a
// screen's generated nodes.
#include <vector>

#include "app/controller/Main.h"
#include "app/presentation/Areas.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"

namespace mirvella {

using presentation::ScreenKind;
using presentation::ShowGroup;

// Caches pointers to the fixed nodes, which the scene owns. Without a scene it returns false and
// leaves the members as they were, which is why the other routines here test these pointers before
// use.
bool Main::ScreenRootsFind()
{
    if (!platform.scene)
        return false;
    ui::Scene& scene = *platform.scene;
    // Must come before the lookups, which otherwise find nothing in a new scene.
    presentation::BuildScene(scene, *this);
    const auto find = [&scene](const char* path) { return scene.Find(path); };
    interfaceIntroObj = find("Canvas/Intro");
    interfaceListObj = find("Canvas/List");
    interfaceGameObj = find("Canvas/Game");
    interfaceResultObj = find("Canvas/Result");
    interfaceMenuObj = find("Canvas/Menu");
    interfaceMessageObj = find("Canvas/Message");
    listButtonsObj = find("Canvas/List/ButtonsArea/Viewport/Content");
    gameButtonsObj = find("Canvas/Game/Buttons");
    screenBackgroundRtr = find("Canvas/Background");
    screenBlockRtr = find("Canvas/BlockingLayer");
    // Works only after screenBlockRtr is set, as ScreenBlock does nothing without the layer.
    ScreenBlock(false);
    return true;
}

// The intro is laid out from the window size alone; the other screens also need baseUnit, so
// ScreenInit works that out before it calls any of them.
void Main::ScreenAreaIntro()
{
    presentation::IntroAreas(screenSize.x, screenSize.y, screenAreas);
}

void Main::ScreenAreaList()
{
    // The four screen variants fill the same screenAreas, which therefore describes just the
    // screen of the current state.
    presentation::ListAreas(
        screenSize.x, screenSize.y, baseUnit, Skin().headIconButtonSize.x, screenAreas);
}

void Main::ScreenAreaPlay()
{
    presentation::PlayAreas(
        screenSize.x, screenSize.y, baseUnit, Skin().headIconButtonSize.x, screenAreas);
}

void Main::ScreenAreaResult()
{
    presentation::ResultAreas(screenSize.x, screenSize.y, baseUnit, screenAreas);
}

void Main::ScreenAreaMenu()
{
    // The menu and the message have area lists of their own, because they can be open while a
    // screen below still needs screenAreas.
    presentation::MenuAreas(
        screenSize.x, screenSize.y, baseUnit, Skin().headIconButtonSize.x, screenAreasMenu);
}

void Main::ScreenAreaMessage()
{
    presentation::MessageAreas(screenSize.x, screenSize.y, baseUnit, screenAreasMessage);
}

// Recomputes everything that depends on the window size, the scale, the state or the skin. The
// order matters: size, then unit, then areas and background. Without a scene the last known size
// stays in use.
void Main::ScreenInit()
{
    if (platform.scene)
        screenSize = {static_cast<float>(platform.scene->Width()),
            static_cast<float>(platform.scene->Height())};
    const float w = screenSize.x;
    const float h = screenSize.y;
    const float unit = presentation::BaseUnit(w, h, gameScale);
    // The adaptive unit is dropped only when the base unit changes. The exact comparison is
    // enough, since the same size and scale give the same result again.
    if (unit != baseUnit)
        baseUnitAdaptive = 0.0f;
    baseUnit = unit;

    switch (presentation::ScreenKindOf(state)) {
    case ScreenKind::Intro:
        ScreenAreaIntro();
        break;
    case ScreenKind::List:
        ScreenAreaList();
        break;
    case ScreenKind::Play:
        ScreenAreaPlay();
        break;
    case ScreenKind::Result:
        ScreenAreaResult();
        break;
    case ScreenKind::None:
        // Cleared so that no areas of an earlier screen linger in a state without one.
        screenAreas.clear();
        break;
    }
    // Independent of the screen kind: a state of 0 skips the work and leaves the old list in
    // place.
    if (stateMenu != 0)
        ScreenAreaMenu();
    if (stateMessage != 0)
        ScreenAreaMessage();

    const screenSkin& skin = Skin();
    if (screenBackgroundRtr) {
        ui::Image& image = screenBackgroundRtr->AddImage();
        image.color = skin.gameBackgroundColor;
        image.texture = skin.gameBackgroundTexture;
        // The skin's pixel size counts only when a texture is named; a plain colour background
        // passes a default size to the fit.
        const ui::Vec2 tex
            = skin.gameBackgroundTexture.empty() ? ui::Vec2{} : skin.gameBackgroundTexturePixels;
        const presentation::BackgroundFit fit = presentation::FitBackground(
            w, h, baseUnit, tex.x, tex.y, static_cast<int>(skin.gameBackgroundTextureMode));
        screenBackgroundRtr->SetSize({fit.width, fit.height});
        screenBackgroundRtr->SetLocalPosition({0, 0, 0});
        image.uvRect = {0, 0, fit.uvWidth, fit.uvHeight};
    }
    if (screenBlockRtr) {
        screenBlockRtr->SetSize({w, h});
        screenBlockRtr->SetLocalPosition({0, 0, 0});
    }
}

// Redraws from the top layer down: message, menu, screen. The flag first stays true only until an
// open layer has taken its turn. With a message open, the menu and the list below get false; with
// nothing open, the list gets true.
void Main::ScreenUpdate(bool full)
{
    // A swipe in progress is cancelled, because its offsets belong to the old layout. State 25
    // also moves the buttons back, while state 30 is only reset.
    if (swipeState > 0) {
        if (swipeState >= 21 && swipeState <= 29)
            ButtonsPos(0, 0); // a question being dragged goes back to its place
        swipeState = 0;
    }
    bool first = true;
    if (stateMessage != 0) {
        MessageUpdate(false);
        first = false;
    }
    if (stateMenu != 0) {
        // With the menu alone on top this passes true when full is false, and false when full is
        // true.
        MenuAreaUpdate(first && !full);
        ItemsAreaUpdate();
        first = false;
    }
    switch (presentation::ShowGroupOf(state)) {
    case ShowGroup::None:
        break;
    case ShowGroup::Intro:
        // The intro goes by full alone and ignores open layers; the loading and download screens
        // below take a constant false.
        IntroShow(!full);
        break;
    case ShowGroup::Download:
        DownloadShow(false);
        break;
    case ShowGroup::Load:
        LoadShow(false);
        break;
    case ShowGroup::SectionList:
        ListHeadShow(first);
        SectionListShow(first);
        break;
    case ShowGroup::PartList:
        ListHeadShow(first);
        PartListShow(first);
        break;
    case ShowGroup::LevelList:
        ListHeadShow(first);
        LevelListShow(first);
        break;
    case ShowGroup::ModeList:
        ListHeadShow(first);
        ModeListShow(first);
        break;
    case ShowGroup::PlayLoad:
        PlayLoadShow(false);
        break;
    case ShowGroup::Play:
        // The head's height and the next button's are known before the question is placed.
        PlayHeadShow(first);
        ButtonNextShow(first);
        ButtonQuestionAnswerStagesShow(first);
        break;
    case ShowGroup::Result:
        ResultHeadShow(first);
        ResultContinueShow(first);
        // One of three bodies is drawn between the continue button and the total: mode 20 gives
        // statistics, mode 10 the state, every other mode the details.
        if (gameMode == 20)
            ResultStatisticsShow(first);
        else if (gameMode == 10)
            ResultStateShow(first);
        else
            ResultDetailsShow(first);
        ResultTotalShow(first);
        break;
    }
}

namespace {

// Removes the generated children of `content` and lifts the root's head above the screen, from
// where its show routine slides it in.
void ClearGenerated(Main& main, ui::Node* root, ui::Node* content)
{
    // A hidden root is left untouched, its head included.
    if (!root || !root->IsShownSelf())
        return;
    if (content) {
        // The children are collected first, so that removing them cannot disturb the walk over the
        // list. Those already marked as destroyed are not removed twice.
        std::vector<ui::Node*> doomed;
        for (const auto& child : content->Children())
            if (!child->IsDestroyedSelf())
                doomed.push_back(child.get());
        for (ui::Node* child : doomed)
            main.ObjectRemove(*child);
    }
    if (ui::Node* head = root->FindChild("Head"))
        head->SetLocalPosition({0, main.screenSize.y, 0});
}

} // namespace

// Goes by the state at the time of the call, so it has to run while state still names the screen
// to be cleared.
void Main::ScreenClear()
{
    switch (presentation::ScreenKindOf(state)) {
    case ScreenKind::List:
        ClearGenerated(*this, interfaceListObj, listButtonsObj);
        break;
    case ScreenKind::Play:
        ClearGenerated(*this, interfaceGameObj, gameButtonsObj);
        break;
    default:
        break; // the intro and the result screen keep their nodes
    }
}

void Main::ScreenBlock(bool blocked)
{
    if (screenBlockRtr)
        screenBlockRtr->SetShown(blocked);
}

void Main::InterfaceSwitch()
{
    // Every root is set either on or off from the three states, so no root stays visible from an
    // earlier state. Roots not found yet are skipped.
    const presentation::ShownRoots shown = presentation::RootsShown(state, stateMenu, stateMessage);
    const auto show = [](ui::Node* root, bool on) {
        if (root)
            root->SetShown(on);
    };
    show(interfaceIntroObj, shown.intro);
    show(interfaceListObj, shown.list);
    show(interfaceGameObj, shown.game);
    show(interfaceResultObj, shown.result);
    show(interfaceMenuObj, shown.menu);
    show(interfaceMessageObj, shown.message);
}

} // namespace mirvella
