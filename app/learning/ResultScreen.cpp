// The result screen: its entry after a lesson, the head, the continue button and the total that
// counts up to the level's new percentage; the bodies below it are in ResultBodies.cpp. The
// screen's nodes are built once under "Canvas/Result" and reused by every later result.
#include "app/learning/ResultScreen.h"
#include "app/learning/LessonEnd.h"

#include <algorithm>
#include <string>

#include "app/controller/Constants.h"
#include "app/controller/InterfaceTexts.h"
#include "app/controller/Main.h"
#include "app/presentation/Areas.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace learning {

namespace {

// Clamps to [0, most]; a count outside it comes from a lesson that did not finish cleanly.
int Bounded(int v, int most)
{
    return std::clamp(v, 0, std::max(most, 0));
}

void FillStatistics(const ResultInput& in, ResultTotals& out)
{
    // For 20 questions with 17 right and resultVoice 5004, there are 5 listening questions with 4
    // right, which leaves 15 text questions with 13 right.
    const int max = in.gameProgressMax;
    const int voiceQuestions = in.resultVoice / 1000;
    const int voiceRight = in.resultVoice % 1000;
    out.textQuestions = Bounded(max - voiceQuestions, max);
    out.voiceQuestions = Bounded(voiceQuestions, max);
    const int textRight = in.primaryState.total - voiceRight;
    // Unlike the question counts, a count of right answers outside 0 to max becomes 0 and not the
    // nearest bound.
    out.textRight = textRight < 0 || textRight > max ? 0 : textRight;
    out.voiceRight = voiceRight < 0 || voiceRight > max ? 0 : voiceRight;
}

} // namespace

ResultTotals ComputeResultTotals(const ResultInput& in)
{
    ResultTotals out;
    if (IsCheckLesson(in.gameMode)) {
        out.body = in.gameMode == kStarCheckMode ? ResultBody::Statistics : ResultBody::State;
        // In a check primaryState.total holds right answers, so it is turned into a percentage
        // here and the count starts from 0.
        out.totalStart = 0;
        out.totalTarget = CheckPercent(in.primaryState.total, in.gameProgressMax);
        out.playsLevelOk = in.primaryState.state == kLevelOpen;
        out.continuesToLevels = true;
        if (out.body == ResultBody::Statistics)
            FillStatistics(in, out);
        return out;
    }
    out.body = ResultBody::Details;
    out.totalStart = in.primaryState.total;
    out.totalTarget = in.newTotal;
    // The sound marks the step to 100: from 95 to 100 it plays, from 100 to 100 it does not. This
    // needs primaryState to keep the numbers from before the lesson.
    out.playsLevelOk = in.newTotal == 100 && in.primaryState.total < 100;
    out.continuesToLevels = in.gameLevel != kFavouritesLevel && in.newTotal == 100;
    out.detailText = in.resultText;
    out.detailVoice = in.resultVoice;
    return out;
}

int UnlockedLevelCount(std::span<const int> partRow, std::span<const int> segmentRow, int segment)
{
    if (segment < 0 || segment >= static_cast<int>(segmentRow.size()))
        return 0;
    const int end = segmentRow[static_cast<size_t>(segment)];
    int partEnd = 0;
    // With parts ending at 10, 25 and 40, a segment ending at 18 gives 18 - 10 = 8. The comparison
    // is strict: for a segment that ends at 25 together with its part, 10 is still the one
    // subtracted, giving 15 and not 0.
    for (int e : partRow)
        if (e < end)
            partEnd = std::max(partEnd, e);
    return end - partEnd;
}

std::string LevelCountText(std::string_view text, int n)
{
    std::string_view form = text;
    if (const size_t bar = text.find('|'); bar != std::string_view::npos) {
        // The last two digits are tested as well as the last one: 3 and 23 take the second form,
        // 13 takes the first, and so do 1 and 5.
        const int tens = n % 100;
        const int ones = n % 10;
        const bool second = !(tens >= 12 && tens <= 14) && ones >= 2 && ones <= 4;
        form = second ? text.substr(bar + 1) : text.substr(0, bar);
        if (const size_t next = form.find('|'); next != std::string_view::npos)
            form = form.substr(0, next); // a third form has no use here
    }
    std::string out;
    const std::string number = std::to_string(n);
    for (char c : form) {
        if (c == '#')
            out += number;
        else
            out += c;
    }
    return out;
}

} // namespace learning

// Computed afresh from the members on each call, so building, counting and continuing agree as
// long as gameMode, gameLevel, primaryState and the result numbers stay unchanged while the screen
// is up. For a level outside levelStates newTotal stays 0.
learning::ResultTotals Main::ResultTotalsNow() const
{
    learning::ResultInput in;
    in.gameMode = gameMode;
    in.gameLevel = gameLevel;
    in.gameProgressMax = gameProgressMax;
    in.primaryState = primaryState;
    in.resultText = resultText;
    in.resultVoice = resultVoice;
    if (gameLevel == kFavouritesLevel)
        in.newTotal = favState.total;
    else if (gameLevel >= 0 && gameLevel < static_cast<int>(levelStates.size()))
        in.newTotal = levelStates[static_cast<size_t>(gameLevel)].total;
    return learning::ComputeResultTotals(in);
}

// The nodes are built and filled before ScreenUpdate runs, and the sound comes last, after
// AudioReset. Without an interface the state still changes and the sound can still play.
void Main::GameResultInit()
{
    AudioReset();
    ScreenInit();
    InterfaceSwitch();
    const learning::ResultTotals totals = ResultTotalsNow();
    if (interfaceResultObj)
        ResultScreenBuild(totals.body);
    state = states::kResult;
    if (interfaceResultObj)
        ScreenUpdate(false);
    if (totals.playsLevelOk)
        AudioPlaySound(2);
}

void Main::ResultScreenBuild(learning::ResultBody body)
{
    // The nodes must exist first, as the Create methods find them by name. Bodies not chosen keep
    // the text of an earlier result until they are filled again; ShowOnly hides them.
    learning::BuildResultNodes(*interfaceResultObj);
    ResultHeadCreate();
    ResultContinueCreate();
    switch (body) {
    case learning::ResultBody::Statistics:
        ResultStatisticsCreate();
        break;
    case learning::ResultBody::State:
        ResultStateCreate();
        break;
    case learning::ResultBody::Details:
        ResultDetailsCreate();
        break;
    }
    ResultTotalCreate();
}

void Main::GameResultContinue()
{
    // A press is ignored unless the state is kResult and stateMessage is 0; since the first press
    // changes the state, a second one has no effect.
    if (state != states::kResult || stateMessage != 0)
        return;
    state = ResultTotalsNow().continuesToLevels ? states::kLevelStart : states::kModeStart;
}

void Main::ResultHeadCreate()
{
    std::string title;
    // The check comes first because in an unlock check gameLevel is a segment's index, for which a
    // level name would be wrong.
    if (learning::IsCheckLesson(gameMode))
        title = InterfaceText(texts::kTest);
    else if (gameLevel == kFavouritesLevel)
        title = InterfaceText(texts::kFavourites);
    else
        title = InterfaceText(texts::kLevel) + " " + DictionaryLevelName(gameLevel);
    UITextCreate(
        presentation::Child(*interfaceResultObj, "Head/Title"), title, Skin().headButtonTitleStyle);
}

void Main::ResultHeadShow(bool first)
{
    if (!interfaceResultObj || screenAreas.size() < 3)
        return;
    presentation::Area& a = screenAreas[0];
    ui::Node& head = presentation::Child(*interfaceResultObj, "Head");
    ui::Node& title
        = UITextUpdate(presentation::Child(head, "Title"), Skin().headButtonTitleStyle, a.z);
    // The title's pivot is its bottom left, so its height is taken off to put its top edge at a.y.
    // The height kept in a.w is what BandOf and ResultTotalShow subtract to find the room below,
    // so this has to run before them.
    title.SetLocalPosition({a.x, a.y - title.Size().y, 0});
    a.w = title.Size().y;
    if (!first)
        return;
    head.SetLocalPosition({0, 0, 0});
    head.GetBehaviour<presentation::ActionMove>()->Action(
        {0, 1, 0}, true, 0, 0.5f, 0.3f * screenSize.y, {});
}

void Main::ResultContinueCreate()
{
    UIButtonCreate(presentation::Child(*interfaceResultObj, "Continue"),
        InterfaceText(texts::kContinue), Skin().resultButtonContinueStyle,
        [this] { GameResultContinue(); });
}

void Main::ResultContinueShow(bool first)
{
    if (!interfaceResultObj || screenAreas.size() < 3)
        return;
    presentation::Area& a = screenAreas[1];
    ui::Node& button = UIButtonUpdate(presentation::Child(*interfaceResultObj, "Continue"),
        Skin().resultButtonContinueStyle, a.z);
    button.SetLocalPosition({a.x, a.y, 0});
    a.w = button.Size().y;
    if (first) // rises from 0.3 screen heights below
        button.GetBehaviour<presentation::ActionMove>()->Action(
            {0, -1, 0}, true, 0, 0.5f, 0.3f * screenSize.y, {});
}

void Main::ResultTotalCreate()
{
    const screenSkin& skin = Skin();
    const learning::ResultTotals totals = ResultTotalsNow();
    ui::Node& total = presentation::Child(*interfaceResultObj, "Total");
    UITextCreate(presentation::Child(total, "Digits"), std::to_string(totals.totalStart),
        skin.resultTotalStyle);
    UITextCreate(presentation::Child(total, "Percent"), "%", skin.resultTotalPercentStyle);
}

void Main::ResultTotalShow(bool first)
{
    if (!interfaceResultObj || screenAreas.size() < 3)
        return;
    const screenSkin& skin = Skin();
    ui::Node& total = presentation::Child(*interfaceResultObj, "Total");
    ui::Node& digits = UITextUpdate(presentation::Child(total, "Digits"), skin.resultTotalStyle, 0);
    ui::Node& percent
        = UITextUpdate(presentation::Child(total, "Percent"), skin.resultTotalPercentStyle, 0);
    const float w = screenSize.x;
    const ui::Vec2 d = digits.Size();
    const float t = screenAreas[0].y - screenAreas[0].w; // below the title
    const float b = screenAreas[1].y + screenAreas[1].w; // above the button
    const presentation::Area& body = screenAreas[2];
    ui::Vec3 at{};
    if (presentation::IsLandscape(screenSize.x, screenSize.y)) {
        at = {-w / 4 - d.x / 2, b + (t - b) / 2 - d.y / 2, 0};
    } else {
        const float y2 = body.y + body.w; // the body's top
        // The digits are centred between the body's top and the title, so the body has to be laid
        // out first. A body top of 50, t = 250 and digits 80 high give y = 110, with 60 free on
        // both sides.
        at = {-d.x / 2, y2 + (t - y2) / 2 - d.y / 2, 0};
    }
    digits.SetLocalPosition(at);
    // The sign shares the digits' top edge: digits 80 high and a sign 40 high put it 40 above the
    // digits' lower edge.
    percent.SetLocalPosition({at.x + d.x, at.y + d.y - percent.Size().y, 0});
    if (!first)
        return;
    total.SetLocalPosition({0, 0, 0});
    total.GetBehaviour<presentation::ActionMove>()->Action(
        {-1, 0, 0}, true, 0, 0.5f, ResultSlideDistance(), [this] { ResultActionCount(0); });
}

void Main::ResultActionTotalUpdate()
{
    // The digits' width changes while counting, as from 9 to 10, so the total is centred again;
    // `false` keeps it from starting the slide and the count over.
    ResultTotalShow(false);
}

float Main::ResultSlideDistance() const
{
    return presentation::IsLandscape(screenSize.x, screenSize.y) ? screenSize.x / 2 : screenSize.x;
}

// Runs when a slide has called back. 0 is the total, 1 and 2 the detail rows, 3 and 4 the
// counters; another id does nothing.
void Main::ResultActionCount(int id)
{
    if (!interfaceResultObj)
        return;
    const learning::ResultTotals totals = ResultTotalsNow();
    const char* path = nullptr;
    int target = 0;
    bool sign = false;
    switch (id) {
    case 0:
        path = "Total/Digits";
        target = totals.totalTarget;
        break;
    case 1:
    case 2:
        path = id == 1 ? "Details/Area/State" : "Details/AreaVoice/State";
        target = id == 1 ? totals.detailText : totals.detailVoice;
        sign = true;
        break;
    case 3:
    case 4:
        path = id == 3 ? "Statistics/Area/State" : "Statistics/AreaVoice/State";
        target = id == 3 ? totals.textRight : totals.voiceRight;
        break;
    default:
        return;
    }
    ui::Node& node = presentation::Child(*interfaceResultObj, path);
    presentation::Callback update;
    if (id == 0)
        update = [this] { ResultActionTotalUpdate(); };
    node.GetBehaviour<presentation::ActionCount>()->Action(target, 0, 1.0f, sign, {}, update);
}

} // namespace mirvella
