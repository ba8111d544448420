// The play buttons of a question: the question, its answers or pieces, the piece line and the
// next button, made from the play button template with their texts and touch handlers.
#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "app/learning/WritingPieces.h"
#include "app/presentation/Scene.h"
#include "platform/text/Fields.h"
#include "platform/ui/Node.h"

namespace mirvella {

namespace {

// Codes for the type argument of ButtonCreate; they select the node's name, its pivot and its
// touch handler.
constexpr int kTypeQuestion = 1;
constexpr int kTypeAnswer = 2;
constexpr int kTypeNext = 3;
constexpr int kTypeStages = 4;

// Splits entry id at '|' and returns part k: for "cat|tomcat", k = 1 gives "tomcat". An id or k
// out of range gives an empty text, so the callers still make the button, without a caption.
std::string Variant(const std::vector<std::string>& lines, int id, int k)
{
    if (id < 0 || static_cast<size_t>(id) >= lines.size())
        return {};
    const std::vector<std::string_view> variants
        = text::SplitAt(lines[static_cast<size_t>(id)], '|');
    if (k < 0 || static_cast<size_t>(k) >= variants.size())
        return {};
    return std::string(variants[static_cast<size_t>(k)]);
}

// Where this holds, the entries of gameAnswerList are variant numbers within the question's own
// phrase; otherwise they are phrase numbers.
bool HasVariantAnswers(int mode, int section)
{
    return section == 1 && (mode == 1 || mode == 2 || mode == 4 || mode == 10 || mode == 20);
}

} // namespace

// The node names tie this to the layout, which looks up the question, next and stages buttons by
// exact name and gathers the answers by the prefix "Button_answer_". Rename them in both places.
// Returns null when there is no parent node for the buttons.
ui::Node* Main::ButtonCreate(std::string_view text, int style, int type, int id)
{
    if (!gameButtonsObj)
        return nullptr;
    ui::Node& button
        = presentation::Instantiate(presentation::Template::PlayButton, *gameButtonsObj);
    std::function<void()> fun;
    switch (type) {
    case kTypeQuestion:
        button.SetName("Button_question");
        button.SetPivot({0, 0});
        fun = [this] { PlayActionQuestion(); };
        break;
    case kTypeAnswer:
        button.SetName("Button_answer_" + std::to_string(id));
        // Answers hang from their top-left corner because PlaceLines returns the tops of lines;
        // the other buttons are placed by their bottom-left corner.
        button.SetPivot({0, 1});
        fun = [this, id] { PlayActionAnswer(id); };
        break;
    case kTypeNext:
        button.SetName("Button_next");
        button.SetPivot({0, 0});
        fun = [this] { PlayActionNext(); };
        break;
    case kTypeStages:
        button.SetName("Button_stages");
        button.SetPivot({0, 0});
        break;
    default:
        return &button; // not a play button: no name, no styling
    }
    UIButtonCreate(button, text, style, std::move(fun));
    return &button;
}

void Main::ButtonQuestionCreate()
{
    std::string text;
    if (gameQuestionMode == 1)
        text = "*****";
    else if (gameMode == 3 || (gameMode == 0 && gameIntroMode == 1) || gameQuestionModeReverse)
        text = Variant(phrasesSrc, gameQuestion, 0);
    else
        text = Variant(phrasesDest, gameQuestion, 0);
    ButtonCreate(text, Skin().gameButtonQuestionStyle, kTypeQuestion, 0);
}

void Main::ButtonAnswerCreate()
{
    const int style = Skin().gameButtonAnswerStyle;
    // In this mode the entries index gameAnswerStages, and one out of range makes no button at
    // all.
    if (gameMode == 3) {
        for (int entry : gameAnswerList)
            if (entry >= 0 && static_cast<size_t>(entry) < gameAnswerStages.size())
                ButtonCreate(
                    gameAnswerStages[static_cast<size_t>(entry)], style, kTypeAnswer, entry);
        return;
    }
    // Outside mode 3 the answers come from the phrase list the question does not use, under the
    // same conditions as in ButtonQuestionCreate.
    const bool learned = (gameMode == 0 && gameIntroMode == 1) || gameQuestionModeReverse;
    const std::vector<std::string>& lines = learned ? phrasesDest : phrasesSrc;
    if (HasVariantAnswers(gameMode, gameSection)) {
        const std::vector<std::string>& own = gameQuestionModeReverse ? phrasesDest : phrasesSrc;
        for (int k : gameAnswerList)
            ButtonCreate(Variant(own, gameQuestion, k), style, kTypeAnswer, k);
        return;
    }
    for (int a : gameAnswerList)
        ButtonCreate(Variant(lines, a, 0), style, kTypeAnswer, a);
}

void Main::ButtonStagesCreate()
{
    // Starts empty and without a handler; ButtonQuestionAnswerStagesShow lends it a text while it
    // measures.
    ButtonCreate("", Skin().gameButtonStagesStyle, kTypeStages, 0);
}

void Main::ButtonNextCreate()
{
    ButtonCreate(InterfaceText(gameMode == 0 ? 67 : 5), Skin().gameButtonNextStyle, kTypeNext, 0);
}

void Main::ButtonsPos(float x, float y)
{
    if (gameButtonsObj)
        gameButtonsObj->SetLocalPosition({x, y, 0});
}

} // namespace mirvella
