// The level download: builds the list of level files, fetches them one after another into the
// phrase service's data folder, counts the new levels of the section, and keeps the journal
// "log" so that a download cut off by the app's end is reported at the next start.
#include "app/controller/Main.h"

#include <algorithm>
#include <cstdlib>

#include "app/controller/InterfaceTexts.h"
#include "app/learning/CatalogueRules.h"
#include "app/online/DownloadList.h"
#include "app/online/OnlineCodes.h"
#include "app/persistence/Keys.h"
#include "app/presentation/GameProgress.h"
#include "platform/device/PhraseService.h"
#include "platform/net/Http.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Node.h"

namespace mirvella {

namespace {

namespace download = online::download;
namespace journal = online::journal;

int SectionLimit(const std::vector<std::vector<int>>& levelsMax, int lang, int section)
{
    if (lang < 0 || static_cast<size_t>(lang) >= levelsMax.size())
        return 0;
    const std::vector<int>& row = levelsMax[static_cast<size_t>(lang)];
    if (section < 0 || static_cast<size_t>(section) >= row.size())
        return 0;
    return row[static_cast<size_t>(section)];
}

int CountOf(const std::vector<int>& counts, int lang)
{
    if (lang < 0 || static_cast<size_t>(lang) >= counts.size())
        return 0;
    return counts[static_cast<size_t>(lang)];
}

// A more-levels download raises the level count of the file's language when the file is that
// language's next level of the section: the levels stay gapless.
void CountArrivedLevel(Main& main, int key)
{
    const int lang = learning::LevelKeyLanguage(key);
    if (main.downloadData.mode != 0 || static_cast<size_t>(lang) >= main.gameLangLevels.size())
        return;
    int& count = main.gameLangLevels[static_cast<size_t>(lang)];
    if (key != learning::LevelKey(main.gameSection, count, lang))
        return;
    count += 1;
    main.platform.prefs.WriteInt(persistence::LevelCountKey(lang, main.gameSection), count);
}

// A more-levels download whose next file the server does not have, after at least one file of
// it arrived. A missing first file stays a failure: nothing new came, or the address is wrong.
bool ServerHasNoMoreLevels(const downloadItem& d)
{
    return d.mode == 0 && d.reqNum > 0 && d.reqState == net::kHttpProtocol && d.reqStatus == 404;
}

} // namespace

void Main::PartActionDownload(int mode)
{
    store::Preferences& prefs = platform.prefs;
    prefs.WriteInt("log", journal::kRequested);
    downloadData.mode = mode;
    downloadData.levels.clear();
    if (mode == 0) {
        int limit = std::min(SectionLimit(gameLevelsMax, gameLangDest, gameSection),
            SectionLimit(gameLevelsMax, gameLangSrc, gameSection));
        downloadData.levels = online::MoreLevelsList(gameSection,
            {gameLangSrc, CountOf(gameLangLevels, gameLangSrc)},
            {gameLangDest, CountOf(gameLangLevels, gameLangDest)}, limit);
        // Learning the native language itself names each level twice, side by side; one
        // download of it is enough.
        std::vector<int>& levels = downloadData.levels;
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    } else {
        std::vector<std::array<int, 2>> counts(gameLangLevels.size());
        for (size_t lang = 0; lang < counts.size(); ++lang)
            for (int section = 0; section < kSections; ++section)
                counts[lang][static_cast<size_t>(section)]
                    = prefs.ReadInt(persistence::LevelCountKey(static_cast<int>(lang), section), 0);
        downloadData.levels = online::UpdateLevelsList(infoData.siteBaseIds, counts);
    }
    prefs.WriteInt("log", journal::kRequested | journal::kListBuilt);
    state = states::kDownloadStart;
}

void Main::DownloadBarSet(float value)
{
    downloadBar = value;
    // Looked up afresh: a view removed with its screen must not be moved through an old pointer.
    downloadprogressscript = nullptr;
    if (ui::Node* view = listButtonsObj ? listButtonsObj->FindChild("Button_download") : nullptr)
        if (ui::Node* cover = view->Find("Progress/Background"))
            downloadprogressscript = cover->GetBehaviour<presentation::GameProgress>();
    if (downloadprogressscript)
        downloadprogressscript->MoveVal(value);
}

void Main::GameDownloadInit()
{
    state = states::kDownloadStart;
    // The screen steps of the start handler (controller): sound off, the download view.
    AudioReset();
    ScreenInit();
    InterfaceSwitch();
    ScreenClear();
    DownloadCreate();
    DownloadBarSet(0.0f);
    ScreenUpdate(false);
    downloadData.state = download::kStart;
    state = states::kDownload;
}

int Main::Download()
{
    store::Preferences& prefs = platform.prefs;
    downloadItem& d = downloadData;
    if (d.state == download::kFinished)
        return online::step::kFinished;
    if (d.state < 0)
        return d.state;

    const float now = static_cast<float>(realTimeSinceStart);
    int a = prefs.ReadInt("log", 0);
    prefs.WriteInt("log", a | journal::kStepRan);

    if (d.state == download::kStart) {
        d.reqNum = 0;
        if (d.levels.empty()) {
            d.state = download::kAllDone;
            return online::step::kRunning;
        }
        d.url = siteUrl + "base/" + platform.phrases.GetAppID();
        d.state = download::kNextFile;
        a |= journal::kStepRan | journal::kUrlSet;
    } else if (d.state == download::kNextFile) {
        int key = d.levels[static_cast<size_t>(d.reqNum)];
        prefs.WriteInt("log", a | journal::kStepRan | journal::kFileStarting);
        d.mtime = now + static_cast<float>(levelDownloadTimeout);
        DownloadFile(d.url + "/" + std::to_string(key),
            platform.phrases.GetDataPath()
                + device::PhraseService::LevelFileName(
                    learning::LevelKeyId(key), learning::LevelKeyLanguage(key)));
        d.state = download::kWaiting;
        a |= journal::kStepRan | journal::kFileStarting | journal::kFileStarted;
    } else if (d.state == download::kWaiting) {
        if (d.reqState == net::kHttpOk) {
            CountArrivedLevel(*this, d.levels[static_cast<size_t>(d.reqNum)]);
            d.reqNum += 1;
            DownloadBarSet(static_cast<float>(d.reqNum) / static_cast<float>(d.levels.size()));
            d.state = static_cast<size_t>(d.reqNum) < d.levels.size() ? download::kNextFile
                                                                      : download::kAllDone;
            a |= journal::kStepRan | journal::kFileArrived;
        } else if (ServerHasNoMoreLevels(d)) {
            // The server has published fewer levels than the section holds: what it has is on
            // the device now, so the download ends as done rather than as failed.
            DownloadBarSet(1.0f);
            d.state = download::kAllDone;
            return online::step::kRunning;
        } else if (d.reqState < 0) {
            d.state = d.reqState;
            return online::step::kRunning;
        } else if (now > d.mtime) {
            d.state = download::kTimedOut;
            return online::step::kRunning;
        } else {
            return online::step::kRunning;
        }
    } else if (d.state == download::kAllDone) {
        if (d.levels.empty())
            DownloadBarSet(1.0f);
        if (d.mode == 1) {
            prefs.WriteInt("base_ver", infoData.siteBaseVersionNew);
            infoData.siteBaseVersion = infoData.siteBaseVersionNew;
            d.state = download::kFinished;
            return online::step::kRunning;
        }
        d.state = download::kFinished;
        a |= journal::kStepRan | journal::kAllArrived;
    }
    prefs.WriteInt("log", a);
    return online::step::kRunning;
}

void Main::GameDownload()
{
    gameTime += frameTime;
    int r = Download();
    if (r == online::step::kFinished) {
        state = downloadData.mode == 1 ? states::kSectionStart : states::kLoadStart;
        platform.prefs.Delete("log");
    } else if (r < 0) {
        state = states::kDownloadError;
        GameDownloadError(r);
    }
}

void Main::GameDownloadError(int code)
{
    std::string number = std::to_string(std::abs(code));
    Message("[" + number + "] " + InterfaceText(texts::kDownloadFailed), InterfaceText(texts::kOk),
        [this] { GameDownloadErrorOk(); });
    Report("download_error_" + number);
}

void Main::GameDownloadErrorOk()
{
    MessageOff();
    state = downloadData.mode == 1 ? states::kSectionStart : states::kLoadStart;
}

} // namespace mirvella
