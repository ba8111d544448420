// The play screen's head: the menu button and the lesson's progress bar beside it, and the
// loading view that covers the play screen while a lesson's phrases are prepared.
#include <algorithm>

#include "app/controller/Main.h"
#include "app/learning/LessonEnd.h"
#include "app/presentation/GameProgress.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"

namespace mirvella {

namespace {

// Prepares the head of the play screen for a lesson and fits it to the screen. PlayHeadCreate
// wires the menu button, makes or finds the bar, keeps a pointer to its GameProgress and resets
// the lesson's counters; PlayHeadShow places the button and then calls PlayProgressBarShow for the
// bar. The bar lies at full length under a cover whose scale reveals it. The layout methods read
// screenAreas, which must hold two areas by then, and can run again whenever the screen is laid
// out.
constexpr int kMenuMain = 100;

// The bar and its cover under "Head/Progress", made on the first lesson: the fixed scene's
// head is the list head's, which has no bar.
ui::Node& ProgressNodes(ui::Node& game)
{
    ui::Node& head = presentation::Child(game, "Head");
    if (ui::Node* progress = head.FindChild("Progress"))
        return *progress;
    if (!head.GetBehaviour<presentation::ActionMove>())
        head.AddBehaviour<presentation::ActionMove>(); // the head slides in at a lesson's start
    ui::Node& progress = head.AddChild("Progress");
    progress.SetAnchors({0, 1}, {0, 1});
    progress.SetPivot({0, 1});
    progress.SetSizeDelta({0, 0});
    ui::Node& bar = progress.AddChild("Bar");
    bar.SetPivot({0, 0});
    bar.AddImage();
    ui::Node& cover = progress.AddChild("Background");
    cover.SetPivot({1, 0}); // its right edge stays put while its scale shows 1 − progress
    cover.AddImage();
    cover.AddBehaviour<presentation::GameProgress>();
    return progress;
}

} // namespace

void Main::PlayHeadCreate()
{
    // Without the scene the nodes are skipped, but the counters below are still set, so the lesson
    // has its length either way.
    if (interfaceGameObj) {
        ui::Node& icon = presentation::Child(*interfaceGameObj, "Head/ButtonTitleIcon");
        const presentation::Sprite menu{presentation::kIconMenu, {}};
        UIButtonImageCreate(
            icon, Skin().headIconMenuColor, [this] { MenuOpen(kMenuMain, false); }, &menu);
        ui::Node& progress = ProgressNodes(*interfaceGameObj);
        progressscript = presentation::Child(progress, "Background")
                             .GetBehaviour<presentation::GameProgress>();
        if (ui::Node* title = interfaceGameObj->Find("Head/Title"))
            title->SetShown(false);
    }
    // Counts the phrases still to learn; records in other states are left out. Ten records with
    // four to learn give 4.
    const auto open = static_cast<int>(std::count_if(dictState.begin(), dictState.end(),
        [](const phraseState2& r) { return r.state == kPhraseToLearn; }));
    gameProgress = 0;
    gameProgressMax = learning::LessonLength(gameMode, gameSection, gameLessonSize, open);
    // The bar's nodes outlive a lesson, so the cover has to be put back to the start.
    if (progressscript)
        progressscript->SetVal(0.0f);
}

void Main::PlayHeadShow(bool first)
{
    if (!interfaceGameObj || screenAreas.size() < 2)
        return;
    const screenSkin& skin = Skin();
    presentation::Area& a0 = screenAreas[0];
    ui::Node& icon = presentation::Child(*interfaceGameObj, "Head/ButtonTitleIcon");
    UIButtonImageUpdate(icon,
        {skin.headIconButtonSize.x * baseUnit, skin.headIconButtonSize.y * baseUnit,
            skin.headIconSize.x * baseUnit, skin.headIconSize.y * baseUnit});
    // Read after the button update, so that it is the new height. With the pivot at the bottom
    // left, an area top of 400 and a height of 60 put the button at 340 and its top edge at 400.
    const float b = icon.Size().y;
    icon.SetPivot({0, 0});
    icon.SetLocalPosition({a0.x, a0.y - b, 0});
    // a0 is a reference, so this stores the button's height in screenAreas itself.
    a0.w = b;
    PlayProgressBarShow();
    ui::Node& head = presentation::Child(*interfaceGameObj, "Head");
    head.SetLocalPosition({0, 0, 0});
    // Slides in at the start of a lesson and not on a later layout or after progress: with
    // primaryIter 0, gameIter 0 or 1 slides and 2 does not. The head is set to its resting place
    // first.
    if (first && gameProgress == 0 && gameIter <= primaryIter + 1)
        if (auto* move = head.GetBehaviour<presentation::ActionMove>())
            move->Action({0, 1, 0}, true, 0.0f, 0.5f, 0.3f * screenSize.y, {});
}

void Main::PlayProgressBarShow()
{
    if (!interfaceGameObj || screenAreas.size() < 2)
        return;
    const screenSkin& skin = Skin();
    const presentation::Area& a1 = screenAreas[1];
    const float h = skin.gameProgressBarSize * baseUnit;
    const float b = skin.headIconButtonSize.y * baseUnit;
    // Centres the bar on the menu button's height: with a top of 400, a button of 60 and a bar of
    // 10, c is 365 and the bar's middle 370.
    const float c = a1.y - b / 2 - h / 2;
    ui::Node& progress = ProgressNodes(*interfaceGameObj);
    // Replaces the corner anchors given at creation, so the positions below count from the centre,
    // as the button's do.
    progress.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    progress.SetPivot({0.5f, 0.5f});
    progress.SetSize({0, 0});
    progress.SetLocalPosition({0, 0, 0});
    ui::Node& bar = presentation::Child(progress, "Bar");
    bar.AddImage().color = skin.gameProgressBarColor;
    bar.SetSize({a1.z, h});
    bar.SetLocalPosition({a1.x, c, 0});
    ui::Node& cover = presentation::Child(progress, "Background");
    cover.AddImage().color = skin.gameProgressBarBackground;
    cover.SetSize({a1.z, h});
    // The cover's pivot is its right edge, so it is placed at the bar's right end: x -200 and
    // width 500 put it at 300, and both span the same stretch.
    cover.SetLocalPosition({a1.x + a1.z, c, 0});
}

void Main::PlayLoadShow(bool)
{
    if (!gameButtonsObj)
        return;
    ui::Node* load = gameButtonsObj->FindChild("Button_load");
    if (!load)
        return;
    const ui::Vec2 icon = Skin().loadIconSize;
    // The button takes the whole screen and the icon alone follows baseUnit, so the view covers
    // everything at any scale.
    UIButtonImageUpdate(*load, {screenSize.x, screenSize.y, icon.x * baseUnit, icon.y * baseUnit});
    load->SetLocalPosition({0, 0, 0}); // the buttons' origin is the screen's centre
}

} // namespace mirvella
