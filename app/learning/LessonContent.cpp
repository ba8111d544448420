// A lesson's content: the phrase list of the level, the favourites or a check segment, and
// their texts in both languages, prepared by the phrase service while the loading view shows.
#include "app/controller/Main.h"

#include "app/controller/InterfaceTexts.h"
#include "app/learning/CatalogueRules.h"
#include "platform/device/PhraseService.h"

namespace mirvella {

namespace {
bool IsCheckMode(int mode)
{
    return mode == 10 || mode == 20;
}

LessonLoadStep EndWith(int text, std::string_view suffix = {})
{
    return {LessonLoadStep::Kind::Failed, text, suffix};
}

// A check lesson's content: the levels of segment gameLevel.
void AssembleCheck(Main& main)
{
    const int section = main.gameSection == 1 ? 1 : 0;
    std::span<const int> segments = gameSegmentSizeArray[static_cast<size_t>(section)];
    main.phrasesLoc.clear();
    const int level = main.gameLevel;
    if (level >= 0 && static_cast<size_t>(level) < segments.size()) {
        int first = level < 1 ? 0 : segments[static_cast<size_t>(level) - 1];
        int last = segments[static_cast<size_t>(level)] - 1;
        main.DictionaryCreateLevel(first, last);
    }
    main.primaryState.total = 0;
}

// A level's phrases; the background intro leaves out those marked known.
void AssembleLevel(Main& main)
{
    int num = 0;
    main.DictionaryLoadLevelState(main.gameLevel, main.gameLangDest, num);
    main.phrasesLoc.clear();
    for (size_t i = 0; i < main.dictState.size(); ++i)
        if (main.gameMode != 8 || main.dictState[i].state != kPhraseKnown)
            main.phrasesLoc.push_back(
                learning::PhraseLocator(main.gameSection, main.gameLevel, static_cast<int>(i)));
}

// The lesson's phrase list in phrasesLoc: a check segment's, the favourites' or the level's (in
// the background intro without its known phrases). The failure when nothing is left to play.
std::optional<LessonLoadStep> AssembleLessonList(Main& main)
{
    const bool phrases = main.gameSection == 1;
    if (IsCheckMode(main.gameMode)) {
        AssembleCheck(main);
        if (main.phrasesLoc.empty())
            return EndWith(phrases ? texts::kNothingToTestPhrases : texts::kNothingToTestWords);
        return std::nullopt;
    }
    if (main.gameLevel == kFavouritesLevel)
        main.DictionaryLoadFavState();
    else
        AssembleLevel(main);
    if (main.phrasesLoc.empty())
        return EndWith(phrases ? texts::kNothingToLearnPhrases : texts::kNothingToLearnWords);
    return std::nullopt;
}
} // namespace

LessonLoadStep Main::LessonContentStart()
{
    if (std::optional<LessonLoadStep> failed = AssembleLessonList(*this))
        return *failed;
    if (gameMode == 8)
        return {LessonLoadStep::Kind::ListBuilt, 0, {}}; // the background player takes the list

    std::vector<int> codes{gameLangSrc + (gameMode == 0 ? kLanguageCodeVoice : kLanguageCodeText),
        gameLangDest + kLanguageCodeVoice};

    float timeout = levelLoadingTimeout;
    if (gameLevel == kFavouritesLevel && !IsCheckMode(gameMode))
        timeout *= 20.0f;
    else if (IsCheckMode(gameMode))
        timeout *= 2.0f;
    loadingTime = static_cast<float>(realTimeSinceStart) + timeout;
    if (platform.phrases.LanguagesInit(codes, phrasesLoc) == -1)
        return EndWith(texts::kSomethingWentWrong, " 11");
    return {};
}

LessonLoadStep Main::LessonContentPoll()
{
    switch (platform.phrases.LanguagesLoadNext()) {
    case 0:
        LessonFetchTexts();
        return {LessonLoadStep::Kind::Ready, 0, {}};
    case 1:
        if (realTimeSinceStart > loadingTime)
            return EndWith(texts::kSomethingWentWrong, " 13");
        return {};
    case -1:
        return EndWith(texts::kLevelDataUnreadable);
    default:
        return {};
    }
}

void Main::LessonFetchTexts()
{
    // Runs of consecutive entries of one level: a level that comes back later is fetched again.
    struct Run {
        int levelId;
        std::vector<int> phrases;
    };
    std::vector<Run> runs;
    for (int locator : phrasesLoc) {
        int levelId = learning::LocatorLevelId(locator);
        if (runs.empty() || runs.back().levelId != levelId)
            runs.push_back({levelId, {}});
        runs.back().phrases.push_back(learning::LocatorPhrase(locator));
    }

    phrasesSrc.clear();
    phrasesDest.clear();
    for (int pass = 0; pass < 2; ++pass) {
        int lang = pass == 0 ? gameLangSrc : gameLangDest;
        std::vector<std::string>& out = pass == 0 ? phrasesSrc : phrasesDest;
        for (const Run& run : runs) {
            std::vector<std::string> lines
                = learning::SplitLines(platform.phrases.LanguagesPhrases(lang, run.levelId));
            for (int phrase : run.phrases)
                out.push_back(static_cast<size_t>(phrase) < lines.size()
                        ? lines[static_cast<size_t>(phrase)]
                        : std::string());
        }
    }
}

} // namespace mirvella
