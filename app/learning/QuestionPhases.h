#pragma once
// The lesson hints a question may offer before it is spoken: pure tables of the learning core.

#include <span>

namespace mirvella::learning {

// The hints a lesson of `mode` offers, in the order it tries them (none for other modes).
std::span<const int> LessonHints(int mode);

// The interface text of lesson hint `id` in `section`; 0 for an id that is no lesson hint.
int LessonHintText(int id, int section);

// Whether hint `id` offers the settings menu beside its close button.
bool LessonHintOpensSettings(int id);

} // namespace mirvella::learning
