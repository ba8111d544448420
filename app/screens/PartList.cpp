// The part list of a section: the favourites, the parts with their progress rings and, while the
// device lacks levels both languages have, the item that downloads them.
#include <numeric>
#include <string>

#include "app/controller/InterfaceTexts.h"
#include "app/controller/Main.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "app/presentation/Widgets.h"
#include "app/screens/ListLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace {

// Builds the cards of the part screen, lays them out, slides them in and turns taps into the next
// state. GamePartInit hands the head and list builders to the shared list code; PartListCreate
// then makes the nodes with their colours, texts and touch actions, and PartListShow supplies the
// callbacks that size and move them. The two passes meet through node names, so "Button_fav",
// "Button_ad" and the "Button_part_" prefix must match on both sides. A card's action works while
// state is states::kPart, and choosing a card leaves that state with gamePart or gameLevel set for
// what follows.
constexpr int kFavourites = 991; // the favourites pseudo-level

// Section 1 takes the second row; any other value falls back to the first. The span is a view of
// the table and owns nothing.
std::span<const int> PartEnds(int section)
{
    return gamePartSizeArray[section == 1 ? 1 : 0];
}

// The count, a blank and the noun's form for it (texts 168 and 169 hold the forms).
std::string CountedPhrases(const Main& main, int count)
{
    return std::to_string(count) + " "
        + presentation::TextSuf(count, main.InterfaceText(main.gameSection == 1 ? 169 : 168));
}

// An index outside the vector, negative ones included, counts as 0 levels, so a table not yet
// filled reads as nothing downloaded.
int LevelsOf(const std::vector<int>& perLanguage, int lang)
{
    return lang >= 0 && static_cast<size_t>(lang) < perLanguage.size()
        ? perLanguage[static_cast<size_t>(lang)]
        : 0;
}

// The lookup goes by language first, then by section. A missing row or column gives 0; a negative
// section turns into a huge unsigned index and ends up there too.
int LevelsMax(const Main& main, int lang)
{
    if (lang < 0 || static_cast<size_t>(lang) >= main.gameLevelsMax.size())
        return 0;
    const std::vector<int>& row = main.gameLevelsMax[static_cast<size_t>(lang)];
    const auto s = static_cast<size_t>(main.gameSection);
    return s < row.size() ? row[s] : 0;
}

// The ring and total of a part or the favourites: learning fills "Segment" to half the ring,
// listening the rest of "SegmentVoice".
void ShowRing(ui::Node& item, const itemStyle& s, float x, float y, int total)
{
    ui::Node& bar = presentation::Child(item, "Progress/Bar");
    ui::Image& segment = presentation::Child(bar, "Segment").AddImage();
    // With x = 0.6 and y = 0.4 this fill is 0.3 and the voice fill 0.5: the voice fill counts from
    // zero as well, so listening shows as the 0.2 beyond the learning arc. For x and y between 0
    // and 1 neither passes a full ring.
    segment.fillAmount = 0.5f * x;
    segment.color = s.progressBarColor;
    ui::Image& voice = presentation::Child(bar, "SegmentVoice").AddImage();
    voice.fillAmount = 0.5f * x + 0.5f * y;
    voice.color = s.progressBarVoiceColor;
    presentation::Child(bar, "Background").AddImage().color = s.progressBarBackground;
    // The ring picture already cuts the fills to a ring, so the mask stays clear.
    ui::Color clear = s.bgColor;
    clear.a = 0.0f;
    presentation::Child(bar, "Mask").AddImage().color = clear;
    presentation::Child(bar, "Foreground").AddImage().color = s.bgColor;
    for (const char* name : {"Progress/Total/Digits", "Progress/Total/Percent"}) {
        ui::Text& text = presentation::Child(item, name).AddText();
        screens::ItemTextLook(text, s.fontStyle, s.fontColor);
    }
    presentation::Child(item, "Progress/Total/Digits").AddText().text = std::to_string(total);
    presentation::Child(item, "Progress/Total/Percent").AddText().text = "%";
}

void StyleTitleAndDescription(
    ui::Node& item, const itemStyle& s, const std::string& title, const std::string& description)
{
    ui::Text& t = presentation::Child(item, "Title").AddText();
    t.text = title;
    screens::ItemTextLook(t, s.titleFontStyle, s.titleFontColor);
    ui::Text& d = presentation::Child(item, "Description").AddText();
    d.text = description;
    screens::ItemTextLook(d, s.descFontStyle, s.descFontColor);
}

} // namespace

void Main::GamePartInit()
{
    screens::EnterListScreen(*this, states::kPartStart, states::kPart, &Main::PartHeadCreate,
        &Main::PartListCreate, true);
}

void Main::PartHeadCreate()
{
    // Texts 144 and 145 are also the titles of the two section cards, so the head repeats the name
    // of the card that was tapped.
    screens::ListHeadCreate(
        *this, presentation::kIconBack, [this] { GameSectionInit(); },
        InterfaceText(gameSection == 1 ? 145 : 144));
}

void Main::PartListCreate()
{
    // The old items go first, otherwise creating the list again would add a second set below them.
    screens::ListItemsClear(*this);
    if (!listButtonsObj)
        return;
    // Without level states there is neither a favourites card nor a part, but the download item
    // below is still considered.
    if (!levelStates.empty()) {
        PartButtonFavCreate();
        // PartListShow calls PartsListed with the same arguments to find the item that ends the
        // entry; change both together.
        const int parts
            = screens::PartsListed(PartEnds(gameSection), static_cast<int>(levelStates.size()));
        for (int p = 0; p < parts; ++p)
            PartButtonCreate(p);
    }
    // The smaller maximum is what both languages can offer. With maxima 40 and 30 the target is
    // 30: holding 30 and 20 levels shows the download item, holding 30 and 30 does not. An unknown
    // maximum makes the target 0, which no level count falls below, so the item stays away.
    const int most = std::min(LevelsMax(*this, gameLangSrc), LevelsMax(*this, gameLangDest));
    if (LevelsOf(gameLangLevels, gameLangSrc) < most
        || LevelsOf(gameLangLevels, gameLangDest) < most)
        PartButtonAdCreate();
}

void Main::PartButtonCreate(int part)
{
    const itemStyle s = ItemStyleAt(Skin().partStyle);
    const screens::PartProgress progress
        = screens::PartProgressOf(levelStates, levelAmount, PartEnds(gameSection), part);
    // The name counts from 0 and the title from 1: part 0 is "Button_part_0" and is titled with a
    // 1. PartListShow tests the prefix to tell these cards from the others.
    ui::Node& item
        = screens::AddItem(*this, screens::ItemKind::Part, "Button_part_" + std::to_string(part));
    item.AddImage().color = progress.locked ? s.inactiveBgColor : s.bgColor;
    StyleTitleAndDescription(item, s, InterfaceText(texts::kPart) + " " + std::to_string(part + 1),
        CountedPhrases(*this, progress.phrases));
    // The lock takes the place of the description and the ring. The nodes are hidden, not removed,
    // because PartButtonShow still looks them up and measures the description for the card's
    // height.
    presentation::Child(item, "Description").SetShown(!progress.locked);
    ui::Node& lock = presentation::Child(item, "State");
    lock.SetShown(progress.locked);
    lock.AddImage().color = s.iconLockColor;
    presentation::Child(item, "Progress").SetShown(!progress.locked);
    ShowRing(item, s, progress.progressX, progress.progressY, progress.total);
    screens::ItemTouch(item, [this, part] { PartAction(part); });
}

void Main::PartButtonFavCreate()
{
    FavProgress();
    const itemStyle s = ItemStyleAt(Skin().partStyle);
    // Adds up the sizes of the per-level lists: lists of 2, 0 and 1 entries give 3. With no
    // favourites the card is still made and shows a count of 0.
    const int count = std::accumulate(
        favLevels.begin(), favLevels.end(), 0, [](int sum, const std::vector<int>& level) {
            return sum + static_cast<int>(level.size());
        });
    ui::Node& item = screens::AddItem(*this, screens::ItemKind::Part, "Button_fav");
    item.AddImage().color = s.bgColor;
    StyleTitleAndDescription(
        item, s, InterfaceText(texts::kFavourites), CountedPhrases(*this, count));
    presentation::Child(item, "State").SetShown(false);
    ShowRing(item, s, favState.progressX, favState.progressY, favState.total);
    screens::ItemTouch(item, [this] { PartActionFav(); });
}

void Main::PartButtonAdCreate()
{
    const itemStyle s = ItemStyleAt(Skin().partStyle);
    // A different item kind from the parts: its text sits in one "Text" node, so it needs a layout
    // of its own and must not reach PartButtonShow.
    ui::Node& item = screens::AddItem(*this, screens::ItemKind::ListButton, "Button_ad");
    item.AddImage().color = s.bgCheckColor;
    ui::Text& text = presentation::Child(item, "Text").AddText();
    text.text = InterfaceText(texts::kDownloadMoreLevels);
    screens::ItemTextLook(text, s.titleFontStyle, s.checkFontColor);
    screens::ItemTouch(item, [this] {
        // Checked at the moment of the tap, since the item can still be on screen when the state
        // has already moved on.
        if (state == states::kPart)
            PartActionDownload(0);
    });
}

// Works down from the card's top edge: title, description, then the card height, from which the
// ring's size follows. The texts must therefore be set and measured before anything about the ring
// is placed.
void Main::PartButtonShow(ui::Node& item, float width)
{
    const itemStyle s = ItemStyleAt(Skin().partStyle);
    const float u = baseUnit;
    const float px = s.padding.x * u;
    const float py = s.padding.y * u;
    const float pz = s.padding.z * u;
    ui::Node& titleNode = presentation::Child(item, "Title");
    ui::Node& descNode = presentation::Child(item, "Description");
    // The texts keep left of the ring, whose size follows their heights: measure them at most
    // across the item less a ring of two lines.
    const float room = width - 2 * px - 3 * s.titleFontSize * u;
    const ui::Vec2 title = screens::FitText(titleNode, static_cast<int>(s.titleFontSize * u), room);
    const float t = 0.85f * py + title.y;
    screens::HangFrom(titleNode, px, t);
    const ui::Vec2 desc = screens::FitText(descNode, static_cast<int>(s.descFontSize * u), room);
    const float g = t + pz + desc.y;
    screens::HangFrom(descNode, px, g);

    // With py 20, pz 5, a title 40 high and a description 25 high, t is 57, g is 87, the card 107
    // and the ring 90. The ring then has 8.5 free above and below, as it is centred on half the
    // height.
    const float l = py + g;
    const float ring = l - 0.85f * py;
    // The ring's right edge lies 0.8 px inside the card: for width 600, px 20 and ring 90 the
    // centre is 539 and the edge 584.
    const float cx = width - 0.8f * px - ring / 2;
    ui::Node& bar = presentation::Child(item, "Progress/Bar");
    bar.SetSize({ring, ring});
    bar.SetAnchoredPosition({cx, -l / 2});
    for (const char* name : {"Background", "SegmentVoice", "Segment"})
        presentation::Child(bar, name).SetSize({ring, ring});
    presentation::Child(bar, "Mask").SetSize({1.1f * ring, 1.1f * ring});
    // The foreground disc covers the middle and leaves a band as wide as the bar size: a ring of
    // 90 with a scaled bar size of 6 leaves 78, and a corner radius of 39 makes it round.
    const float inner = ring - 2 * s.progressBarSize * u;
    ui::Node& foreground = presentation::Child(bar, "Foreground");
    foreground.SetSize({inner, inner});
    foreground.AddImage().cornerRadius = inner / 2;

    ui::Node& digits = presentation::Child(item, "Progress/Total/Digits");
    ui::Node& percent = presentation::Child(item, "Progress/Total/Percent");
    const int big = static_cast<int>(s.fontSize * u);
    const ui::Vec2 dsize = screens::FitText(digits, big, 0.0f);
    const ui::Vec2 psize
        = screens::FitText(percent, static_cast<int>(static_cast<float>(big) * 0.5f), 0.0f);
    // The number moves left to make room for the percent sign, by an amount that depends on its
    // text, so ShowRing must have written the total before this runs.
    const float dx = cx - psize.x * screens::DigitShift(digits.AddText().text);
    digits.SetAnchoredPosition({dx, -l / 2});
    percent.SetAnchoredPosition({dx + dsize.x * 0.5f + psize.x * 0.1f, -l / 2 - psize.y * 0.2f});

    // The lock is optional here: a card without a "State" node is laid out all the same. Its x is
    // the ring's right edge, as the one stands where the other would be.
    if (ui::Node* lock = item.FindChild("State")) {
        const ui::Vec2 icon{s.iconSize.x * u, s.iconSize.y * u};
        lock->SetSize(icon);
        screens::HangFrom(*lock, width - 0.8f * px, 0.85f * py + icon.y);
    }
    item.SetSize({width, l});
    item.AddImage().cornerRadius = 0.3f * u;
}

void Main::PartButtonFavShow(ui::Node& item, float width)
{
    PartButtonShow(item, width); // the same card; its lock stays hidden
}

void Main::PartButtonAdShow(ui::Node& item, float width)
{
    screens::AdCardShow(item, width, ItemStyleAt(Skin().partStyle), baseUnit);
}

void Main::PartListShow(bool first)
{
    const bool landscape = presentation::IsLandscape(screenSize.x, screenSize.y);
    // The index of the item whose slide carries the follow-up; it is compared with k below.
    const int ready = screens::PartReadyItem(
        screens::PartsListed(PartEnds(gameSection), static_cast<int>(levelStates.size())));
    screens::ListBody body;
    body.margin = Skin().partButtonMargin;
    body.fullWidth = [](const std::string& name) { return name == "Button_ad"; };
    body.showItem = [this](ui::Node& item, float width) {
        if (item.Name() == "Button_ad")
            PartButtonAdShow(item, width);
        else if (item.Name() == "Button_fav")
            PartButtonFavShow(item, width);
        else
            PartButtonShow(item, width);
    };
    // Orientation and ready index are copied in, so the callback does not depend on this
    // function's locals. The unnamed flag is unused because the slide side comes from k alone.
    body.animate = [this, landscape, ready](ui::Node& item, int k, bool) {
        auto* move = item.GetBehaviour<presentation::ActionMove>();
        // An item without a mover stays put, and if it is the ready item, PartActionReady is not
        // called from here.
        if (!move)
            return;
        // In landscape a part card travels half the screen, the favourites and download cards all
        // of it: at width 1200 that is 600 against 1200. In portrait they all travel 1200.
        const bool half = landscape && item.Name().starts_with("Button_part_");
        const int w = static_cast<int>(screenSize.x);
        presentation::Callback then;
        if (k == ready)
            then = [this] { PartActionReady(); };
        move->Action({screens::PartSlideSide(k), 0, 0}, true, screens::PartSlideDelay(k), 0.5f,
            static_cast<float>(half ? w / 2 : w), std::move(then));
    };
    screens::ListBodyShow(*this, body, first);
}

void Main::PartAction(int part)
{
    // An accepted tap changes the state, so a second tap on any card is ignored.
    if (state != states::kPart)
        return;
    // The lock is worked out again from the current level states, not taken from the card's look.
    // A locked part leaves gamePart and state untouched, so the list stays usable behind the
    // message.
    if (screens::PartProgressOf(levelStates, levelAmount, PartEnds(gameSection), part).locked) {
        Message(
            InterfaceText(texts::kPartLocked), InterfaceText(texts::kOk), [this] { MessageOff(); });
        return;
    }
    gamePart = part;
    state = states::kLevelStart;
}

void Main::PartActionFav()
{
    if (state != states::kPart)
        return;
    // The favourites have no level list, so this goes straight to the mode choice with the
    // pseudo-level in place of a real one; gamePart keeps its old value.
    gameLevel = kFavourites;
    state = states::kModeStart;
}

void Main::PartActionReady()
{
    screens::ListReadyFollowUp(*this);
}

} // namespace mirvella
