// The hints and rating prompts: each shown once per profile, its bit kept in the profile's "help"
// setting, as a message with the hint's buttons.
#include "app/screens/Help.h"

#include <algorithm>

#include "app/controller/InterfaceTexts.h"
#include "app/controller/Main.h"

namespace mirvella {

namespace screens {

namespace {
// Ids 0 to 30: bit 31 is the int's sign bit and is left out, so marking a hint cannot turn the
// stored value negative.
constexpr int kHelpBits = 31; // the bits of the stored int that can mark a hint
} // namespace

const Hint* FindHint(int id)
{
    const auto* it = std::find_if(
        kHints.begin(), kHints.end(), [id](const Hint& hint) { return hint.id == id; });
    return it == kHints.end() ? nullptr : &*it;
}

bool HintShown(int gameHelp, int id)
{
    // Checked before the shift, which is undefined for a negative count or one as wide as the
    // type. With gameHelp 33 (bits 0 and 5), id 5 gives 33 >> 5 = 1, shown; id 1 gives 16, whose
    // low bit is 0, not shown.
    if (id < 0 || id >= kHelpBits)
        return false;
    return ((static_cast<unsigned>(gameHelp) >> static_cast<unsigned>(id)) & 1U) != 0;
}

std::span<const int> LessonHints(int mode)
{
    switch (mode) {
    case 0:
        return kIntroLessonHints;
    case 1:
    case 2:
    case 4:
        return kPracticeLessonHints;
    case 3:
        return kWritingLessonHints;
    default:
        return {};
    }
}

int RatingPromptDue(int gameIter, int gameHelp)
{
    if (!HintShown(gameHelp, 5))
        return gameIter >= 801 && gameIter <= 3199 ? 5 : -1;
    if (!HintShown(gameHelp, 7) && gameIter >= 3201)
        return 7;
    return -1;
}

} // namespace screens

bool Main::Help(int id, bool check)
{
    const screens::Hint* hint = screens::FindHint(id);
    if (!hint || screens::HintShown(gameHelp, id))
        return false;
    if (check)
        return true;
    // The bit is set and saved before the message opens, so a later call for the same id stops at
    // the check above.
    gameHelp
        = static_cast<int>(static_cast<unsigned>(gameHelp) | (1U << static_cast<unsigned>(id)));
    SavesSave("help", gameHelp, true);
    HelpMessage(*hint);
    return true;
}

void Main::HelpMessage(const screens::Hint& hint)
{
    const std::string& text = InterfaceText(gameSection == 1 ? hint.textSection1 : hint.text);
    const auto close = [this] { MessageOff(); };
    switch (hint.buttons) {
    case screens::HintButtons::Close:
        Message(text, InterfaceText(texts::kOk), close);
        return;
    case screens::HintButtons::Settings:
        Message(
            text, InterfaceText(texts::kSettings), [this] { MenuFromMessage(130); },
            InterfaceText(texts::kOk), close);
        return;
    case screens::HintButtons::Rate:
        Message(
            text, InterfaceText(texts::kRate), [this] { GameUpdateApp(); },
            InterfaceText(texts::kOk), close);
        return;
    case screens::HintButtons::Favourites:
        Message(text, InterfaceText(texts::kOk), [this] {
            MessageOff();
            PlayActionFavOk();
        });
        return;
    }
}

// Leaves helpMess alone; the caller sets it when this returns true.
bool Main::HelpVote()
{
    const int due = screens::RatingPromptDue(gameIter, gameHelp);
    return due >= 0 && Help(due, false);
}

// Shows at most one hint, the first of the mode's list not shown yet, and none while helpMess is
// set. In mode 0 with gameHelp 256 (bit 8), Help(8) returns false and Help(6) shows its message;
// the next lesson after helpMess is cleared gets 12.
bool Main::HelpLesson()
{
    if (helpMess)
        return false;
    for (int id : screens::LessonHints(gameMode))
        if (Help(id, false)) {
            helpMess = true;
            return true;
        }
    return false;
}

} // namespace mirvella
