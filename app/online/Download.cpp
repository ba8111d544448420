// The level download: builds the list of level files, fetches them one after another into the
// phrase service's data folder, counts the new levels of the section, and keeps the journal
// "log" so that a download cut off by the app's end is reported at the next start.
#include "app/controller/Main.h"

#include <algorithm>
#include <cstdlib>

#include "app/learning/CatalogueRules.h"
#include "app/online/DownloadList.h"
#include "app/persistence/Keys.h"
#include "platform/device/PhraseService.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {

// Journal bits of "log".
constexpr int kLogRequested = 1;
constexpr int kLogListBuilt = 2;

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

} // namespace

// Mode 0: more levels of the current section; mode 1: the levels the new data version changed.
void Main::PartActionDownload(int mode)
{
    store::Preferences& prefs = platform.prefs;
    prefs.WriteInt("log", kLogRequested);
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
    prefs.WriteInt("log", kLogRequested | kLogListBuilt);
    state = 40;
}

// Start handler of state 40. Stopping sound and building the download screen come with the
// audio and screens work; here the bar and the download record start over.
void Main::GameDownloadInit()
{
    state = 40;
    DownloadBarSet(0.0f);
    downloadData.state = 0;
    state = 45;
}

// 0 while running, 1 when finished, or the failure: -1 … -4 a file's result code, -11 a file
// took longer than its 180 s.
int Main::Download()
{
    store::Preferences& prefs = platform.prefs;
    downloadItem& d = downloadData;
    if (d.state == 10)
        return 1;
    if (d.state < 0)
        return d.state;

    const float now = static_cast<float>(realTimeSinceStart);
    int a = prefs.ReadInt("log", 0);
    prefs.WriteInt("log", a | 4);

    if (d.state == 0) {
        d.reqNum = 0;
        if (d.levels.empty()) {
            d.state = 3;
            return 0;
        }
        d.url = siteUrl + "base/" + platform.phrases.GetAppID();
        d.state = 1;
        a |= 12;
    } else if (d.state == 1) {
        int key = d.levels[static_cast<size_t>(d.reqNum)];
        prefs.WriteInt("log", a | 20);
        d.mtime = now + static_cast<float>(levelDownloadTimeout);
        DownloadFile(d.url + "/" + std::to_string(key),
            platform.phrases.GetDataPath()
                + device::PhraseService::LevelFileName(key / 100, learning::LevelKeyLanguage(key)));
        d.state = 2;
        a |= 52;
    } else if (d.state == 2) {
        if (d.reqState == 1) {
            int key = d.levels[static_cast<size_t>(d.reqNum)];
            int lang = learning::LevelKeyLanguage(key);
            // Only the next level of its language raises the count: the levels stay gapless.
            if (d.mode == 0 && static_cast<size_t>(lang) < gameLangLevels.size()) {
                int& count = gameLangLevels[static_cast<size_t>(lang)];
                if (key == learning::LevelKey(gameSection, count, lang)) {
                    count += 1;
                    prefs.WriteInt(persistence::LevelCountKey(lang, gameSection), count);
                }
            }
            d.reqNum += 1;
            DownloadBarSet(static_cast<float>(d.reqNum) / static_cast<float>(d.levels.size()));
            d.state = static_cast<size_t>(d.reqNum) < d.levels.size() ? 1 : 3;
            a |= 68;
        } else if (d.reqState < 0) {
            d.state = d.reqState;
            return 0;
        } else if (now > d.mtime) {
            d.state = -11;
            return 0;
        } else {
            return 0;
        }
    } else if (d.state == 3) {
        if (d.levels.empty())
            DownloadBarSet(1.0f);
        if (d.mode == 1) {
            prefs.WriteInt("base_ver", infoData.siteBaseVersionNew);
            infoData.siteBaseVersion = infoData.siteBaseVersionNew;
            d.state = 10;
            return 0;
        }
        d.state = 10;
        a |= 132;
    }
    prefs.WriteInt("log", a);
    return 0;
}

// Running handler of state 45.
void Main::GameDownload()
{
    gameTime += frameTime;
    int r = Download();
    if (r == 1) {
        state = downloadData.mode == 1 ? 90 : 50;
        platform.prefs.Delete("log");
    } else if (r < 0) {
        state = 49;
        GameDownloadError(r);
    }
}

void Main::GameDownloadError(int code)
{
    std::string number = std::to_string(std::abs(code));
    MessageShow("[" + number + "] " + InterfaceText(127),
        {{InterfaceText(54), [this] { GameDownloadErrorOk(); }}});
    Report("download_error_" + number);
}

void Main::GameDownloadErrorOk()
{
    MessageClose();
    state = downloadData.mode == 1 ? 90 : 50;
}

} // namespace mirvella
