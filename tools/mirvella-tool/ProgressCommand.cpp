// mirvella-tool progress: a learner's progress at a glance. Runs the app's own catalogue load on
// a data directory and prints every level's record and the favourites as JSON.
#include "tools/mirvella-tool/Commands.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/controller/DataDirSession.h"
#include "app/controller/StateCodes.h"
#include "tools/mirvella-tool/CommandLine.h"
#include "tools/mirvella-tool/SessionArgs.h"

namespace mirvella::tool {

namespace {

using Json = nlohmann::ordered_json;

// Sets profile, language and section on a session's Main, then drives its load loop to the end
// without a user interface. What the load changed is flushed when the store is writable, and only
// then is the JSON built from Main's level and favourite lists. The JSON is written in one piece
// at the end, so a failure on the way leaves stdout empty.
constexpr std::string_view kUsage
    = "usage: mirvella-tool progress --data-dir DIR [--profile P] [--lang L] [--section S]\n"
      "                              [--resources DIR]\n"
      "  Runs the app's catalogue load on DIR/prefs.sqlite for profile P (default: the current\n"
      "  one), learned language L (default: the profile's) and section S (default 0), and prints\n"
      "  JSON: every level's state, stars, status, total, progressX, progressY and levelAmount,\n"
      "  the favourites per level and favState. Like the app, the load opens a level behind an\n"
      "  open level at 20 % and stores that, unless the store is read-only for this user.\n"
      "  --resources names the app's resources folder (for\n"
      "  the language count); by default it is looked for above the program.\n";

} // namespace

int ProgressCommand(std::span<const std::string_view> words, Io& io)
{
    static constexpr std::string_view kFlags[] = {"--help"};
    static constexpr std::string_view kValued[]
        = {"--data-dir", "--profile", "--lang", "--section", "--resources"};
    ParsedArgs args;
    if (auto exit = ParseGroupArgs(words, kFlags, kValued, kUsage, args, io))
        return *exit;
    if (!args.words.empty()) {
        io.err << "mirvella-tool: progress takes no arguments\n" << kUsage;
        return kExitUsage;
    }
    // Zero is a valid language and a valid section, so optionals are needed to tell "not given"
    // from 0.
    std::optional<int> lang;
    std::optional<int> section;
    if (!IntOption(args, "--lang", 0, 99, lang, io.err)
        || !IntOption(args, "--section", 0, 1, section, io.err)) {
        io.err << kUsage;
        return kExitUsage;
    }
    int exit = kExitOk;
    std::unique_ptr<DataDirSession> tool
        = OpenSession(args, "progress", kUsage, StoreUse::Reads, io, exit);
    if (!tool)
        return exit;
    Main& main = *tool->main;
    // The override comes before the range check, so the check covers a language from the command
    // line as well as the profile's own.
    if (lang)
        main.gameLangDest = *lang;
    // Languages index gameLangLevels from 0, so with 10 entries the highest accepted number is 9.
    if (main.gameLangDest >= static_cast<int>(main.gameLangLevels.size())) {
        io.err << "mirvella-tool: language " << main.gameLangDest << " is not one of the app's "
               << main.gameLangLevels.size() << " languages\n";
        return kExitFailed;
    }
    main.gameSection = section.value_or(0);

    main.GameLoadInit();
    // The load advances in steps, one per GameLoad call, and is finished when the state leaves
    // kLoad. No frame loop runs here to supply a frame time, so each step is given that of the
    // lowest frame rate.
    while (main.state == states::kLoad) {
        main.frameTime = 1.0f / minFrameRate;
        main.GameLoad();
    }
    main.FavProgress();
    // A read-only store is no failure: the note goes to err and the JSON still follows, showing
    // levels as the load left them in memory.
    if (tool->prefs->IsReadOnly()) {
        io.err << "mirvella-tool: note: \"" << tool->prefs->File().string()
               << "\" is read-only for this user; levels the load opened were not stored\n";
    } else if (!tool->prefs->Flush()) {
        io.err << "mirvella-tool: the levels opened by the load could not be stored: "
               << tool->prefs->LastError() << "\n";
        return kExitFailed;
    }

    // Json is the ordered variant, so fields appear in the order they are assigned here, not
    // alphabetically.
    Json out;
    out["profile"] = main.gameUser;
    out["lang"] = main.gameLangDest;
    out["nativeLang"] = main.gameLangSrc;
    out["section"] = main.gameSection;
    Json levels = Json::array();
    for (size_t i = 0; i < main.levelStates.size(); ++i) {
        const levelState& level = main.levelStates[i];
        Json j;
        j["level"] = i;
        j["state"] = level.state;
        // state holds two numbers, the stars in the hundreds and the status in the last two
        // digits: 320 gives 3 stars and status 20.
        j["stars"] = level.state / 100;
        j["status"] = level.state % 100;
        j["total"] = level.total;
        j["progressX"] = level.progressX;
        j["progressY"] = level.progressY;
        // levelAmount may be shorter than levelStates; levels beyond its end are shown with 0.
        j["levelAmount"] = i < main.levelAmount.size() ? main.levelAmount[i] : 0;
        levels.push_back(std::move(j));
    }
    out["levels"] = std::move(levels);
    Json favourites = Json::array();
    // Levels without favourites are left out, so a reader must go by the "level" field and not by
    // the position in the array.
    for (size_t i = 0; i < main.favLevels.size(); ++i) {
        if (main.favLevels[i].empty())
            continue;
        Json j;
        j["level"] = i;
        j["phrases"] = main.favLevels[i];
        Json ratings = Json::array();
        // Each rating is an [x, y] pair at the same index as its phrase. Both the outer and the
        // inner list are bounds-checked, so ratings can be shorter than phrases: 3 phrases with 2
        // stored states give 2 pairs.
        for (size_t k = 0; k < main.favLevels[i].size() && i < main.favStates.size()
             && k < main.favStates[i].size();
             ++k)
            ratings.push_back({main.favStates[i][k].x, main.favStates[i][k].y});
        j["ratings"] = std::move(ratings);
        favourites.push_back(std::move(j));
    }
    out["favourites"] = std::move(favourites);
    out["favState"] = {{"progressX", main.favState.progressX},
        {"progressY", main.favState.progressY}, {"total", main.favState.total}};
    io.out << out.dump(2) << "\n";
    return kExitOk;
}

} // namespace mirvella::tool
