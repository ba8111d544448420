#pragma once
// The info text the server sends every few days: the newest level-data version with the levels
// it changed ("base|version|ids") and an advert in every language ("advert|id|text…").

#include <string>
#include <string_view>
#include <vector>

namespace mirvella::online {

struct InfoText {
    int baseVersion = 0;                 // 0 when the text names none
    std::string baseIds;                 // level keys joined by ","
    int advertId = 0;                    // 0 when the text has no advert
    std::vector<std::string> advertMess; // one per language, empty without an advert
};

// Reads `text` for `languages` languages. Carriage returns are dropped; lines of another kind,
// with the wrong number of "|" fields or a number that is not a whole decimal int are ignored;
// of several valid lines of one kind the last wins.
InfoText ParseInfoText(std::string_view text, int languages);

} // namespace mirvella::online
