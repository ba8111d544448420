#pragma once
// Judging a choice: the flash action an answer earns, and the writing mode's piece line as it
// grows. Pure rules over the texts involved.

#include <string>
#include <string_view>

namespace mirvella::learning {

// Flash actions of a play button.
inline constexpr int kActNormal = 0;
inline constexpr int kActRight = 1;
inline constexpr int kActRightPiece = 2;
inline constexpr int kActLastPiece = 3;
inline constexpr int kActWrong = 11;
inline constexpr int kActWrongCheck = 12;
inline constexpr int kActWrongPiece = 13;

struct JudgeInput {
    int gameMode = 0;
    int section = 0;
    bool reveal = false;           // a reveal without credit rather than the learner's choice
    int id = -1;                   // the chosen button's id; −1 a reveal with no button
    std::string_view chosen;       // writing: the chosen piece
    std::string_view piece;        // writing: the next right piece (empty when none is left)
    bool morePieces = false;       // writing: right pieces follow the next one
    std::string_view chosenLine;   // the chosen phrase's learned line
    std::string_view questionLine; // the question's learned line
};

// The action the choice earns: 1 right, 2 a right piece with more to come, 11 wrong (12 in a
// check lesson), 13 a wrong piece.
int JudgeAnswer(const JudgeInput& in);

// The piece line after `piece` was found: `line` up to and including the first occurrence of
// the piece, ignoring case, at or after byte `from`; empty when there is none.
std::string PieceLine(std::string_view line, std::string_view piece, size_t from);

} // namespace mirvella::learning
