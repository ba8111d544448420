// The quiz buttons' layout: the answers broken into centred lines above the next button, the
// question (and in the writing mode the piece line) in the band up to the head, and a smaller
// unit searched for when the block does not fit, kept for the rest of the question.
#include "app/presentation/QuizLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/controller/Main.h"
#include "app/learning/WritingPieces.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella::presentation {

namespace {

// A line that fits: button indices in ascending order, and their widths summed with one gap
// between neighbours.
struct Candidate {
    std::vector<int> ids;
    float width = 0.0f;
};

// Adds to out every line that continues base with buttons from index from onwards, depth first.
// Together with the singles from BtList this yields every combination that fits, up to 2^n - 1 of
// them for n buttons, so it suits short answer lists only.
void Extend(std::span<const ButtonSize> sizes, size_t from, const Candidate& base, float width,
    float gap, std::vector<Candidate>& out)
{
    for (size_t j = from; j < sizes.size(); ++j) {
        const float w = base.width + sizes[j][0] + gap;
        // A line must stay strictly narrower than the area. The loop goes on after a misfit
        // because a later button may be narrower.
        if (!(w < width))
            continue;
        Candidate next = base;
        next.ids.push_back(static_cast<int>(j));
        next.width = w;
        out.push_back(next);
        Extend(sizes, j + 1, next, width, gap, out);
    }
}

bool Disjoint(const std::vector<int>& ids, const std::vector<bool>& used)
{
    return std::none_of(
        ids.begin(), ids.end(), [&used](int i) { return used[static_cast<size_t>(i)]; });
}

// One arrangement: the widest free candidate line after line, the first line not among `firsts`.
AnswerLines Arrange(const std::vector<Candidate>& cands, size_t count, std::vector<size_t>& firsts)
{
    AnswerLines lines;
    std::vector<bool> used(count, false);
    size_t left = count;
    while (left > 0) {
        int best = -1;
        for (size_t c = 0; c < cands.size(); ++c) {
            if (!Disjoint(cands[c].ids, used))
                continue;
            // Only the opening line is barred from earlier choices; further down, the same
            // candidate may be used again. This is what makes each attempt of BtList differ.
            if (lines.empty() && std::find(firsts.begin(), firsts.end(), c) != firsts.end())
                continue;
            // The strict comparison keeps the earlier candidate when two are equally wide, so the
            // result is repeatable.
            if (best < 0 || cands[c].width > cands[static_cast<size_t>(best)].width)
                best = static_cast<int>(c);
        }
        // Each button also has a candidate of its own, so nothing is found only when a first line
        // is wanted and all candidates have already served as one. A single button reaches this on
        // the second attempt.
        if (best < 0)
            break;
        if (lines.empty())
            firsts.push_back(static_cast<size_t>(best));
        for (int i : cands[static_cast<size_t>(best)].ids)
            used[static_cast<size_t>(i)] = true;
        left -= cands[static_cast<size_t>(best)].ids.size();
        lines.push_back(cands[static_cast<size_t>(best)].ids);
    }
    return left == 0 ? lines : AnswerLines{};
}

// Sums the button widths, without gaps, of all lines but the last. BtList uses it to prefer full
// upper lines and a short last one.
float UpperWidth(const AnswerLines& lines, std::span<const ButtonSize> sizes)
{
    float total = 0.0f;
    for (size_t l = 0; l + 1 < lines.size(); ++l)
        for (int i : lines[l])
            total += sizes[static_cast<size_t>(i)][0];
    return total;
}

} // namespace

// Makes up to three greedy arrangements, each opening with a different line, and keeps the one
// with the fewest lines, then the widest upper lines. Widths 40, 30, 50 in 100 with gap 10: the
// first attempt gives {1,2},{0} with upper width 80, the second {0,1},{2} with 70, the third
// {2},{0,1} with 50, so the first wins.
AnswerLines BtList(std::span<const ButtonSize> sizes, float width, float gap)
{
    std::vector<Candidate> cands;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // A single is entered whatever its width, so a button wider than the area still gets a
        // line.
        Candidate single{{static_cast<int>(i)}, sizes[i][0]};
        cands.push_back(single);
        Extend(sizes, i + 1, single, width, gap, cands);
    }
    AnswerLines best;
    float bestUpper = -1.0f;
    std::vector<size_t> firsts;
    for (int attempt = 0; attempt < 3; ++attempt) {
        AnswerLines lines = Arrange(cands, sizes.size(), firsts);
        if (lines.empty())
            break;
        const float upper = UpperWidth(lines, sizes);
        const bool fewer = best.empty() || lines.size() < best.size();
        if (fewer || (lines.size() == best.size() && upper > bestUpper)) {
            best = std::move(lines);
            bestUpper = upper;
        }
    }
    return best;
}

// Breaks lines without changing the order of the buttons. Widths 40, 30, 50 in 100 with gap 10
// give {0,1},{2}, since 80 + 10 + 50 is too wide. Unlike in BtList, a line exactly as wide as the
// area is accepted.
AnswerLines WrapInOrder(std::span<const ButtonSize> sizes, float width, float gap)
{
    AnswerLines lines;
    float line = 0.0f;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const float w = lines.empty() ? sizes[i][0] : line + gap + sizes[i][0];
        if (lines.empty() || w > width) {
            lines.push_back({static_cast<int>(i)});
            line = sizes[i][0];
        } else {
            lines.back().push_back(static_cast<int>(i));
            line = w;
        }
    }
    return lines;
}

float LinesHeight(const AnswerLines& lines, std::span<const ButtonSize> sizes, float gap)
{
    // Without this return the unsigned size() - 1 below would wrap round to a huge count of gaps.
    if (lines.empty())
        return 0.0f;
    float h = gap * static_cast<float>(lines.size() - 1);
    for (const auto& line : lines) {
        float tallest = 0.0f;
        for (int i : line)
            tallest = std::max(tallest, sizes[static_cast<size_t>(i)][1]);
        h += tallest;
    }
    return h;
}

// Returns top-left corners indexed like sizes, not in line order. Lines go downwards from top,
// each as tall as its tallest button, and a button that is in no line keeps {left, top}. No line
// may be empty, as the gap count is size() - 1.
std::vector<std::array<float, 2>> PlaceLines(const AnswerLines& lines,
    std::span<const ButtonSize> sizes, float left, float width, float top, float gapX, float gapY)
{
    std::vector<std::array<float, 2>> at(sizes.size(), {left, top});
    float y = top;
    for (const auto& line : lines) {
        float lineWidth = 0.0f;
        float tallest = 0.0f;
        for (int i : line) {
            lineWidth += sizes[static_cast<size_t>(i)][0];
            tallest = std::max(tallest, sizes[static_cast<size_t>(i)][1]);
        }
        lineWidth += gapX * static_cast<float>(line.size() - 1);
        // Centres the line: widths 40 and 30 with gap 10 take 80 of 100, so from left 0 the
        // buttons start at 10 and 60.
        float x = left + (width - lineWidth) / 2;
        for (int i : line) {
            at[static_cast<size_t>(i)] = {x, y};
            x += sizes[static_cast<size_t>(i)][0] + gapX;
        }
        y -= tallest + gapY;
    }
    return at;
}

} // namespace mirvella::presentation

namespace mirvella {

namespace {

constexpr float kSlideSeconds = 0.3f;
constexpr int kUnitTries = 5;

// Returns the answers in child order. The measured sizes and the stored arrangement refer to nodes
// by this index, so children must not be reordered, hidden or removed between measuring and
// placing.
std::vector<ui::Node*> AnswerNodes(ui::Node* buttons)
{
    std::vector<ui::Node*> nodes;
    if (!buttons)
        return nodes;
    for (const auto& child : buttons->Children())
        if (!child->IsDestroyedSelf() && child->IsShownSelf()
            && child->Name().rfind("Button_answer_", 0) == 0)
            nodes.push_back(child.get());
    return nodes;
}

ui::Text* TextOf(ui::Node* button)
{
    if (!button)
        return nullptr;
    ui::Node* t = button->FindChild("Text");
    return t ? t->GetText() : nullptr;
}

void Slide(ui::Node& node, ui::Vec3 dir, float delay, float distance, std::function<void()> fun)
{
    // A node without the move behaviour runs its handler at once, so the steps waiting for the end
    // of the slide still follow.
    if (auto* move = node.GetBehaviour<presentation::ActionMove>())
        move->Action(dir, true, delay, kSlideSeconds, distance, std::move(fun));
    else if (fun)
        fun();
}

} // namespace

// Has to run before ButtonQuestionAnswerStagesShow, which stacks everything on the height stored
// here in screenAreas[2].
void Main::ButtonNextShow(bool first)
{
    if (screenAreas.size() < 6)
        return;
    presentation::Area& bar = screenAreas[2];
    ui::Node* next = gameButtonsObj ? gameButtonsObj->FindChild("Button_next") : nullptr;
    if (!next) {
        // The strip keeps the height the button had, so the block stays where it was.
        bar.w = buttonNextUnits * baseUnit;
        return;
    }
    UIButtonUpdate(*next, Skin().gameButtonNextStyle, bar.z);
    next->SetLocalPosition({bar.x, bar.y, 0});
    bar.w = next->Size().y;
    // Kept in units, not pixels, so that the strip above still scales when baseUnit has changed by
    // the time the button is gone.
    if (baseUnit > 0.0f)
        buttonNextUnits = bar.w / baseUnit;
    if (first)
        Slide(*next, {0, -1, 0}, 0.0f, 0.3f * screenSize.y, {});
}

// Works in two passes. With check set it measures, stores sizes and line breaks, and returns the
// block's height; without it, it places the nodes from what was stored and returns 0. The placing
// pass therefore needs a measuring pass at the same baseUnit before it.
float Main::ButtonAnswerShow(bool check, std::array<float, 4> gaps, bool first)
{
    presentation::Area& s3 = screenAreas[3];
    const ui::Vec2 margin = Skin().gameButtonAnswerMargin;
    const float mx = margin.x * baseUnit;
    const float my = margin.y * baseUnit;
    const std::vector<ui::Node*> nodes = AnswerNodes(gameButtonsObj);
    const int style = Skin().gameButtonAnswerStyle;
    if (check) {
        buttonSizes.clear();
        for (ui::Node* node : nodes) {
            // Laid out with no width given first; only a button that comes out wider than the area
            // is redone at the area's width.
            UIButtonUpdate(*node, style, 0);
            if (node->Size().x > s3.z)
                UIButtonUpdate(*node, style, s3.z);
            buttonSizes.push_back({node->Size().x, node->Size().y});
        }
        const presentation::AnswerLines lines = gameMode == 3
            ? presentation::WrapInOrder(buttonSizes, s3.z, mx)
            : presentation::BtList(buttonSizes, s3.z, mx);
        // The arrangement is stored flat: {1,2},{0} becomes the list 1, 2, 0 with the line counts
        // 2, 1. The placing pass cuts it up again.
        buttonVariantList.clear();
        buttonVariantLines.clear();
        for (const auto& line : lines) {
            buttonVariantList.insert(buttonVariantList.end(), line.begin(), line.end());
            buttonVariantLines.push_back(static_cast<int>(line.size()));
        }
        s3.w = presentation::LinesHeight(lines, buttonSizes, my);
        return s3.w;
    }
    presentation::AnswerLines lines;
    size_t k = 0;
    for (int count : buttonVariantLines) {
        lines.emplace_back(buttonVariantList.begin() + static_cast<std::ptrdiff_t>(k),
            buttonVariantList.begin()
                + static_cast<std::ptrdiff_t>(k + static_cast<size_t>(count)));
        k += static_cast<size_t>(count);
    }
    const presentation::Area& s2 = screenAreas[2];
    const float e0 = s2.y + s2.w + gaps[3];
    float bottom = e0;
    const float edge = s2.y + screenSize.y / 2; // the bottom bar's distance from the lower edge
    // Positions count from the middle of the screen, so the first test asks whether the block
    // reaches into the upper half. If so, the gap below it shrinks to the bar's own distance from
    // the lower edge: gap 60 and edge 20 move the block down by 40.
    if (e0 + s3.w > 0.0f && gaps[3] > edge)
        bottom -= gaps[3] - edge;
    const auto at = presentation::PlaceLines(lines, buttonSizes, s3.x, s3.z, bottom + s3.w, mx, my);
    for (size_t pos = 0; pos < buttonVariantList.size(); ++pos) {
        const auto i = static_cast<size_t>(buttonVariantList[pos]);
        if (i >= nodes.size() || i >= at.size())
            continue;
        nodes[i]->SetLocalPosition({at[i][0], at[i][1], 0});
        if (first) {
            // Slides start 0.05 seconds apart in reading order, so the last button ends last and
            // carries the ready handler.
            const bool last = pos + 1 == buttonVariantList.size();
            Slide(*nodes[i], {1, 0, 0}, 0.05f * static_cast<float>(pos), screenSize.x,
                last ? std::function<void()>([this] { PlayActionAnswerReady(); }) : nullptr);
        }
    }
    return 0.0f;
}

float Main::ButtonQuestionShow(bool check, std::array<float, 4> gaps, bool first)
{
    ui::Node* question = gameButtonsObj ? gameButtonsObj->FindChild("Button_question") : nullptr;
    if (!question)
        return 0.0f;
    presentation::Area& s4 = screenAreas[4];
    const int style = Skin().gameButtonQuestionStyle;
    if (check) {
        UIButtonUpdate(*question, style, s4.z);
        s4.w = question->Size().y;
        return s4.w;
    }
    UIButtonUpdate(*question, style, s4.z);
    const presentation::Area& s0 = screenAreas[0];
    const presentation::Area& s2 = screenAreas[2];
    const float q = s4.w;
    const float p = gameMode == 3 ? screenAreas[5].w : 0.0f;
    // The free band runs from low, above the answers and their gap, to top, below the head and its
    // gap. ButtonStagesShow computes the same two bounds; change them together.
    const float low = s2.y + s2.w + gaps[3] + screenAreas[3].w + gaps[2];
    const float top = s0.y - s0.w - gaps[0];
    const float c = low + (top - low) / 2;
    float y = 0.0f;
    if (gameMode == 3) {
        // Question, gap and piece line are centred as one block with the question on top. For a
        // band from 0 to 200, q 40, p 30 and gap 10, the question stands at 100 and
        // ButtonStagesShow puts the piece line at 60.
        y = c + (gaps[1] + q + p) / 2 - q;
        if (y + q > top)
            y = top - q;
    } else if (q < top - low) {
        // A question lower than the band is stretched to fill it.
        question->SetSize({question->Size().x, top - low});
        y = low;
    } else {
        // Here q is at least the band's height, so y comes out as low and any excess goes upwards.
        y = std::max(low, c - q / 2);
    }
    question->SetLocalPosition({s4.x, y, 0});
    const ui::Vec2 size = question->Size();
    // Moves the rectangle's origin from the screen's middle to its lower-left corner, as left,
    // bottom, right, top. The size is read after the stretching above, so the area covers the
    // whole button.
    swipeQuestionArea = {screenSize.x / 2 + s4.x, screenSize.y / 2 + y,
        screenSize.x / 2 + s4.x + size.x, screenSize.y / 2 + y + size.y};
    if (first)
        Slide(*question, {-1, 0, 0}, 0.0f, screenSize.x, [this] { PlayActionQuestionReady(); });
    return 0.0f;
}

float Main::ButtonStagesShow(bool check, std::array<float, 4> gaps, bool first)
{
    ui::Node* stages = gameButtonsObj ? gameButtonsObj->FindChild("Button_stages") : nullptr;
    if (!stages)
        return 0.0f;
    presentation::Area& s5 = screenAreas[5];
    const int style = Skin().gameButtonStagesStyle;
    UIButtonUpdate(*stages, style, screenAreas[4].z);
    if (check) {
        s5.w = stages->Size().y;
        return s5.w;
    }
    const presentation::Area& s0 = screenAreas[0];
    const presentation::Area& s2 = screenAreas[2];
    const float low = s2.y + s2.w + gaps[3] + screenAreas[3].w + gaps[2];
    const float top = s0.y - s0.w - gaps[0];
    // The lower part of the block described in ButtonQuestionShow; it needs the question's height
    // from the measuring pass and never goes below low.
    const float y = std::max(low, low + (top - low) / 2 - (gaps[1] + screenAreas[4].w + s5.w) / 2);
    stages->SetLocalPosition({s5.x, y, 0});
    if (first)
        Slide(*stages, {-1, 0, 0}, 0.1f, screenSize.x, [this] { PlayActionQuestionReady(); });
    return 0.0f;
}

// Finds a unit at which the block fits, then places the buttons with it. baseUnit is changed along
// the way and put back at the end, because the measuring and placing methods read it as a member.
void Main::ButtonQuestionAnswerStagesShow(bool first)
{
    if (screenAreas.size() < 6 || !gameButtonsObj)
        return;
    ui::Text* stagesText = TextOf(gameButtonsObj->FindChild("Button_stages"));
    std::string kept;
    if (stagesText) {
        kept = stagesText->text;
        // Measured with the phrase's first variant in it, the piece line gets room for that text
        // however little it shows now.
        stagesText->text = std::string(learning::FirstVariant(
            gameQuestion >= 0 && static_cast<size_t>(gameQuestion) < phrasesDest.size()
                ? std::string_view(phrasesDest[static_cast<size_t>(gameQuestion)])
                : std::string_view()));
    }
    // Gaps in pixels at the full unit: below the head, between question and piece line, between
    // answers and question, and between the next button and the answers.
    const std::array<float, 4> base{
        screenAreas[4].y * 0.5f, screenAreas[5].y, screenAreas[4].y, screenAreas[3].y};
    const float available
        = (screenAreas[0].y - screenAreas[0].w) - (screenAreas[2].y + screenAreas[2].w);
    const float u0 = baseUnit;
    const auto scaled = [&base, u0](float u) {
        std::array<float, 4> g = base;
        for (float& v : g)
            v *= u0 > 0.0f ? u / u0 : 1.0f;
        return g;
    };
    // Besides returning the height needed, this leaves the areas' heights, the button sizes and
    // the line breaks set for unit u, and the placing calls read them. The last call before
    // placing must therefore use the chosen unit.
    const auto measure = [this, &scaled](float u) {
        baseUnit = u;
        const std::array<float, 4> g = scaled(u);
        const float a = ButtonAnswerShow(true, g, false);
        const float p = ButtonStagesShow(true, g, false);
        const float q = ButtonQuestionShow(true, g, false);
        return g[3] + a + g[2] + g[0] + q + (p > 0.0f ? g[1] + p : 0.0f);
    };
    float unit = baseUnitAdaptive;
    if (unit != 0.0f) {
        // The unit is already known for this question; the call is made for the stored sizes, and
        // its result is not needed.
        measure(unit);
    } else {
        unit = PlayUnitSearch(u0, available, measure);
    }
    baseUnit = unit;
    const std::array<float, 4> g = scaled(unit);
    ButtonAnswerShow(false, g, first);
    // The real text goes back before the placing call, which updates the button with it; the
    // height measured for the longer text stays in use.
    if (stagesText) {
        stagesText->text = kept;
        ButtonStagesShow(false, g, first);
    }
    ButtonQuestionShow(false, g, first);
    baseUnit = u0;
}

// Tries the full unit first and stops there if it fits; otherwise it narrows the range between the
// last unit that fitted and the last that did not, five tries in all. The result stays in
// baseUnitAdaptive, where 0 means that no unit has been found yet.
float Main::PlayUnitSearch(float u0, float available, const std::function<float(float)>& measure)
{
    float lo = 0.0f;
    float hi = u0;
    float u = u0;
    float measured = -1.0f;
    baseUnitAdaptive = 0.0f;
    for (int tries = 0; tries < kUnitTries; ++tries) {
        const float needed = measure(u);
        measured = u;
        if (needed > available) {
            hi = u;
        } else {
            lo = u;
            baseUnitAdaptive = u;
            if (tries == 0)
                break;
        }
        u = presentation::NextUnit(lo, hi);
    }
    if (baseUnitAdaptive == 0.0f)
        baseUnitAdaptive = u0; // nothing fits: the full unit, and the buttons overflow
    // The last try may have been one that did not fit, which leaves its sizes behind; measuring
    // again restores those of the chosen unit.
    if (measured != baseUnitAdaptive)
        measure(baseUnitAdaptive);
    return baseUnitAdaptive;
}

} // namespace mirvella
