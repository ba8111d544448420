// PLACEHOLDER for the show routines of later screens that the relayout already calls: the play
// screen and its quiz buttons and the result screen (lessons work); and the
// favourite hint's way back into the lesson, PlayActionFavOk (lessons work), which does nothing
// here. Each lays nothing out; the work that builds the screen replaces its routine here and
// deletes this file once it is empty.
#include "app/controller/Main.h"

namespace mirvella {

void Main::PlayLoadShow(bool) { }
void Main::PlayHeadShow(bool) { }
void Main::ButtonNextShow(bool) { }
void Main::ButtonQuestionAnswerStagesShow(bool) { }
void Main::ButtonsPos(float, float) { }
void Main::PlayActionCompleteState(int) { }
void Main::PlayActionFavOk() { }

} // namespace mirvella
