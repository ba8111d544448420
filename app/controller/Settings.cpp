// The profile's settings, the language count and the interface texts.
#include "app/controller/Main.h"

#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "platform/device/Resources.h"
#include "platform/store/Preferences.h"

namespace mirvella {

// A personal key is built from the current gameUser, so the same key name reads another entry once
// the profile changes.
int Main::SavesLoad(std::string_view key, int def, bool personal)
{
    if (personal)
        return platform.prefs.ReadInt(persistence::PersonalKey(gameUser, key), def);
    return platform.prefs.ReadInt(key, def);
}

void Main::SavesSave(std::string_view key, int val, bool personal)
{
    if (personal)
        platform.prefs.WriteInt(persistence::PersonalKey(gameUser, key), val);
    else
        platform.prefs.WriteInt(key, val);
}

// Needs gameUser set beforehand, as ReadProfile does; the number beside each key is the default
// handed to the store.
void Main::SavesLoadAll()
{
    gameLangSrc = SavesLoad("src", 0, true);
    gameLangDest = SavesLoad("dest", 0, true);
    gameSkin = SavesLoad("skin", 0, true);
    gameScale = SavesLoad("scale", 3, true);
    gameLessonSize = SavesLoad("lesson", 1, true);
    gameVoiceVolume = SavesLoad("voice", 5, true);
    gameSoundVolume = SavesLoad("sound", 2, true);
    gameIntroMode = SavesLoad("fmode", 0, true);
    gameIntroDelay = SavesLoad("delay", 2, true);
    gameReverseTask = SavesLoad("reverse", 2, true);
    gameBgRepeat = SavesLoad("repeat", 2, true);
    gameAnimation = SavesLoad("anim", 1, true);
    gameIter = SavesLoad("iter", 0, true);
    gameHelp = SavesLoad("help", 0, true);
}

// Languages are numbered from 0 without gaps, because the count ends at the first missing
// interface file: with 0, 1 and 3 present, only 0 and 1 count.
void Main::LanguagesCount()
{
    gameLangLevels.clear();
    gameLevelsMax.clear();
    for (int n = 0; n < kMaxLanguages; ++n) {
        if (!platform.resources.Exists("Languages/" + std::to_string(n) + "/interface"))
            break;
        gameLangLevels.push_back(0);
    }
    // Each language gets its own copy of sectionLevels, so both lists have one entry per language.
    for (size_t n = 0; n < gameLangLevels.size(); ++n)
        gameLevelsMax.emplace_back(sectionLevels.begin(), sectionLevels.end());
}

void Main::InterfaceLoad()
{
    phrasesInterface.clear();

    // Entry 0: the learned language's name in the native language; kept empty (so that the
    // numbering holds) when the name file or its line is missing.
    std::string name;
    if (auto names
        = platform.resources.ReadText("Languages/" + std::to_string(gameLangDest) + "/name")) {
        auto lines = learning::SplitLines(*names);
        // The native language's number picks the line: with gameLangSrc 2, the third line of the
        // learned language's name file is used.
        if (gameLangSrc >= 0 && static_cast<size_t>(gameLangSrc) < lines.size())
            name = lines[static_cast<size_t>(gameLangSrc)];
    }
    phrasesInterface.push_back(std::move(name));

    if (auto texts
        = platform.resources.ReadText("Languages/" + std::to_string(gameLangSrc) + "/interface")) {
        // Empty lines take no number: the lines "A", "" and "B" become entries 1 and 2.
        for (std::string& line : learning::SplitLines(*texts))
            if (!line.empty())
                phrasesInterface.push_back(std::move(line));
    }
}

// Returns a reference into phrasesInterface, which the next InterfaceLoad invalidates; a number
// out of range gets a static empty string, so that reference stays valid.
const std::string& Main::InterfaceText(int n) const
{
    static const std::string kEmpty;
    if (n < 0 || static_cast<size_t>(n) >= phrasesInterface.size())
        return kEmpty;
    return phrasesInterface[static_cast<size_t>(n)];
}

} // namespace mirvella
