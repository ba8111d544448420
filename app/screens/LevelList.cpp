// The level list of a part: each level with its learning and listening bars, total and icons,
// and after every complete segment a check item that starts a check lesson.
#include <string>

#include "app/controller/InterfaceTexts.h"
#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "app/screens/ListLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace {

constexpr int kFirstLevelHint = 0;

// Picks the row of gamePartSizeArray and gameSegmentSizeArray. Any section other than 1 falls on
// row 0, so the index stays within 0 and 1.
size_t SectionRow(int section)
{
    return section == 1 ? 1 : 0;
}

// LevelListShow counts the levels by this prefix, so the two must change together.
std::string LevelItemName(int level)
{
    return "Button_level_" + std::to_string(level);
}

// Shows the icon on an image node, or hides the node when there is none.
void ShowIcon(ui::Node& node, screens::LevelIcon icon, const itemStyle& s)
{
    ui::Image& image = node.AddImage();
    switch (icon) {
    case screens::LevelIcon::None:
        node.SetShown(false);
        return;
    case screens::LevelIcon::Lock:
        image.glyph = screens::kIconLock;
        image.color = s.iconLockColor;
        break;
    case screens::LevelIcon::Complete:
        image.glyph = screens::kIconComplete;
        image.color = s.iconCompleteColor;
        break;
    case screens::LevelIcon::StarGold:
        image.glyph = screens::kIconStar;
        image.color = s.iconStarGoldColor;
        break;
    case screens::LevelIcon::StarSilver:
        image.glyph = screens::kIconStar;
        image.color = s.iconStarSilverColor;
        break;
    case screens::LevelIcon::StarPlain:
        image.glyph = screens::kIconStar;
        image.color = s.iconColor;
        break;
    }
    node.SetShown(true);
}

// A bar and its cover: the cover shrinks from its right edge to 1 − progress.
void ShowBar(ui::Node& item, const char* holder, ui::Color bar, ui::Color cover, float progress)
{
    ui::Node& h = presentation::Child(item, holder);
    ui::Node& b = presentation::Child(h, "Bar");
    b.AddImage().color = bar;
    b.SetLocalScale({1, 1, 1});
    ui::Node& c = presentation::Child(h, "Background");
    c.AddImage().color = cover;
    // The cover's pivot is on its right edge, so scaling it uncovers the bar from the left:
    // progress 0.25 scales the cover to 0.75 and the left quarter of the bar shows.
    c.SetLocalScale({1.0f - progress, 1, 1});
}

} // namespace

void Main::GameLevelInit()
{
    // EnterListScreen calls the two create routines in this order, head first. The final true
    // clears helpMess, so this visit may show a hint or prompt of its own.
    screens::EnterListScreen(*this, states::kLevelStart, states::kLevel, &Main::LevelHeadCreate,
        &Main::LevelListCreate, true);
}

void Main::LevelHeadCreate()
{
    // gamePart counts from 0 and the title from 1: part 0 is shown as 1.
    screens::ListHeadCreate(
        *this, presentation::kIconBack, [this] { GamePartInit(); },
        InterfaceText(texts::kPart) + " " + std::to_string(gamePart + 1));
}

void Main::LevelListCreate()
{
    screens::ListItemsClear(*this);
    if (!listButtonsObj)
        return;
    const size_t row = SectionRow(gameSection);
    // Items are added in the order of the entries, and ListBodyShow lays the children out in that
    // same order. For a check entry the index is a segment, for the others a level.
    for (const screens::LevelEntry& e : screens::LevelEntries(
             gamePartSizeArray[row], gameSegmentSizeArray[row], levelStates, gamePart)) {
        if (e.kind == screens::LevelEntry::Kind::Check)
            LevelButtonAdCreate(e.index, e.mode);
        else
            LevelButtonCreate(e.index);
    }
}

void Main::LevelButtonCreate(int level)
{
    // level indexes levelStates; an index outside it adds no item.
    if (level < 0 || static_cast<size_t>(level) >= levelStates.size())
        return;
    const itemStyle s = ItemStyleAt(Skin().levelStyle);
    const levelState& ls = levelStates[static_cast<size_t>(level)];
    const bool locked = ls.state == kLevelLocked;
    ui::Node& item = screens::AddItem(*this, screens::ItemKind::Level, LevelItemName(level));
    item.AddImage().color = locked ? s.inactiveBgColor : s.bgColor;
    ui::Text& title = presentation::Child(item, "Title").AddText();
    title.text = InterfaceText(texts::kLevel) + " " + DictionaryLevelName(level);
    screens::ItemTextLook(title, s.titleFontStyle, s.titleFontColor);
    // A locked level hides its bars and total, and the block below then leaves their contents
    // unset.
    for (const char* name : {"Progress", "ProgressVoice", "Total"})
        presentation::Child(item, name).SetShown(!locked);
    if (!locked) {
        ShowBar(item, "Progress", s.progressBarColor, s.progressBarBackground, ls.progressX);
        ShowBar(
            item, "ProgressVoice", s.progressBarVoiceColor, s.progressBarBackground, ls.progressY);
        ui::Text& total = presentation::Child(item, "Total").AddText();
        total.text = std::to_string(ls.total) + "%";
        screens::ItemTextLook(total, s.fontStyle, s.fontColor);
    }
    const screens::LevelIcons icons = screens::LevelIconsOf(ls.state);
    ShowIcon(presentation::Child(item, "State"), icons.state, s);
    ShowIcon(presentation::Child(item, "State2"), icons.state2, s);
    // A locked level gets the touch too: LevelAction answers it with a message instead of opening
    // the level.
    screens::ItemTouch(item, [this, level] { LevelAction(level); });
}

void Main::LevelButtonAdCreate(int segment, int mode)
{
    const itemStyle s = ItemStyleAt(Skin().levelStyle);
    const size_t row = SectionRow(gameSection);
    const int count
        = screens::CheckCount(gamePartSizeArray[row], gameSegmentSizeArray[row], segment);
    // The "Button_ad_" prefix is what LevelListShow tests to give the item the full width and lay
    // it out as a card.
    ui::Node& item = screens::AddItem(
        *this, screens::ItemKind::ListButton, "Button_ad_" + std::to_string(segment));
    item.AddImage().color = mode == 1 ? s.bgTestColor : s.bgCheckColor;
    ui::Text& text = presentation::Child(item, "Text").AddText();
    text.text = screens::CheckCaption(InterfaceText(mode == 1 ? 78 : 72), count);
    screens::ItemTextLook(text, s.titleFontStyle, s.checkFontColor);
    screens::ItemTouch(item, [this, segment, mode] { LevelActionAd(segment, mode); });
}

// Lays the item out from the top down: title, learning bar, listening bar with the total beside
// it. Depths are measured to each child's bottom edge, where the template puts its pivot, which is
// why each one adds the child's own height.
void Main::LevelButtonShow(ui::Node& item, float width)
{
    const itemStyle s = ItemStyleAt(Skin().levelStyle);
    const float u = baseUnit;
    const float px = s.padding.x * u;
    const float py = s.padding.y * u;
    const float pz = s.padding.z * u;
    const float icon = s.iconSize.x * u;
    const float h = s.progressBarSize * u;

    ui::Node& totalNode = presentation::Child(item, "Total");
    ui::Text& total = totalNode.AddText();
    total.fontSize = static_cast<int>(s.fontSize * u);
    // The widest total, "100%", is measured in place of the real text, which is then put back. The
    // bars thus get the same length in items of equal width, whatever their totals. The font size
    // must be set before measuring.
    std::string kept = std::move(total.text);
    total.text = "100%";
    const float w100 = total.PreferredWidth();
    total.text = std::move(kept);

    ui::Node& titleNode = presentation::Child(item, "Title");
    // Room for both icons is kept even when they are hidden, so a long title wraps before it
    // reaches them.
    const ui::Vec2 title = screens::FitText(
        titleNode, static_cast<int>(s.titleFontSize * u), width - 2 * px - 2 * icon);
    screens::HangFrom(titleNode, px, 0.85f * py + title.y);

    // Leaves 0.8 px between the bar and a total of "100%", and the same to the item's edge. With
    // width 400, px 10 and w100 50, bw is 400 − 10 − 50 − 16 = 324: the bar ends at 334 and the
    // total's right edge is at 392.
    const float bw = width - px - w100 - 1.6f * px;
    const float a = 0.85f * py + title.y + pz + h;
    // The second bar's bottom is 1.9 h below the first one's, a gap of 0.9 h: with h 10, 19 lower
    // and 9 apart.
    const float b = a + 0.9f * h + h;
    const auto placeBar = [&](const char* holder, float depth) {
        ui::Node& bar = presentation::Child(item, std::string(holder) + "/Bar");
        ui::Node& cover = presentation::Child(item, std::string(holder) + "/Background");
        bar.SetSize({bw, h});
        cover.SetSize({bw, h});
        screens::HangFrom(bar, px, depth);
        // The cover hangs by its right edge, hence px + bw: unscaled, it spans exactly the bar.
        screens::HangFrom(cover, px + bw, depth);
    };
    placeBar("Progress", a);
    placeBar("ProgressVoice", b);

    const ui::Vec2 t = screens::FitText(totalNode, total.fontSize, 0.0f);
    screens::HangFrom(totalNode, width - 0.8f * px, b + 0.2f * t.y);
    ui::Node& state1 = presentation::Child(item, "State");
    ui::Node& state2 = presentation::Child(item, "State2");
    state1.SetSize({icon, icon});
    state2.SetSize({icon, icon});
    screens::HangFrom(state1, width - 0.8f * px, 0.85f * py + icon);
    screens::HangFrom(state2, width - 0.8f * px - icon - 0.4f * px, 0.85f * py + icon);
    // The height is known only now, because the title may have wrapped. ListBodyShow reads it
    // right after this call to stack the items.
    item.SetSize({width, b + py});
    item.AddImage().cornerRadius = 0.3f * u;
}

void Main::LevelButtonAdShow(ui::Node& item, float width)
{
    screens::AdCardShow(item, width, ItemStyleAt(Skin().levelStyle), baseUnit);
}

void Main::LevelListShow(bool first)
{
    int levels = 0;
    // Checks and items already marked destroyed do not count as levels.
    if (listButtonsObj)
        for (const auto& child : listButtonsObj->Children())
            if (!child->IsDestroyedSelf() && child->Name().starts_with("Button_level_"))
                ++levels;
    const int ready = screens::LevelReadyItem(levels);
    screens::ListBody body;
    body.margin = Skin().levelButtonMargin;
    body.fullWidth = [](const std::string& name) { return name.starts_with("Button_ad_"); };
    body.showItem = [this](ui::Node& item, float width) {
        if (item.Name().starts_with("Button_ad_"))
            LevelButtonAdShow(item, width);
        else
            LevelButtonShow(item, width);
    };
    // Runs only on the first layout, not on a relayout. The start value grows by 0.1 per item
    // (item 5 gets 0.5), so the items come in one after another. Only item `ready` carries the
    // callback, so LevelActionReady runs once per entrance; k counts the checks as well as the
    // levels.
    body.animate = [this, ready](ui::Node& item, int k, bool) {
        auto* move = item.GetBehaviour<presentation::ActionMove>();
        if (!move)
            return;
        presentation::Callback then;
        if (k == ready)
            then = [this] { LevelActionReady(); };
        move->Action(
            {0, -1, 0}, true, static_cast<float>(k) * 0.1f, 0.5f, screenSize.y, std::move(then));
    };
    screens::ListBodyShow(*this, body, first);
}

void Main::LevelAction(int level)
{
    // Touches count only while the list is running. The first accepted one changes the state, so a
    // second touch in the same moment is dropped.
    if (state != states::kLevel)
        return;
    if (level < 0 || static_cast<size_t>(level) >= levelStates.size())
        return;
    if (levelStates[static_cast<size_t>(level)].state == kLevelLocked) {
        Message(InterfaceText(texts::kLevelsOpenOneByOne), InterfaceText(texts::kOk),
            [this] { MessageOff(); });
        return;
    }
    gameLevel = level;
    state = states::kModeStart;
}

void Main::LevelActionAd(int segment, int mode)
{
    if (state != states::kLevel)
        return;
    // For a check, gameLevel holds the segment, not a level; gameMode 10 or 20 tells the two
    // apart. LessonHints has no hints for these modes.
    gameLevel = segment;
    gameMode = mode == 1 ? 20 : 10;
    state = states::kPlayStart;
}

void Main::LevelActionReady()
{
    // The size test guards the reads of levels 0 and 1. Help stands last because it marks the hint
    // as shown: the conditions before it must hold first, or the hint would be used up without
    // need. A first level at 20 or more, or an open second one, goes on to the follow-up below.
    if (stateMenu == 0 && !helpMess && levelStates.size() >= 2 && levelStates[0].total < 20
        && levelStates[1].state == kLevelLocked && Help(kFirstLevelHint, false)) {
        helpMess = true;
        return;
    }
    screens::ListReadyFollowUp(*this);
}

} // namespace mirvella
