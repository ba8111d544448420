// The account exchange: the server's level stamps are compared with the device's, what is newer
// on the server is fetched and unpacked, what is newer here is packed and sent. One request at
// a time, one state per frame, every failure a negative code that the error message shows.
#include "app/controller/Main.h"

#include <cstdlib>

#include "app/learning/CatalogueRules.h"
#include "app/online/SyncLists.h"
#include "app/persistence/Keys.h"
#include "platform/device/PhraseService.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"
#include "platform/text/Fields.h"

namespace mirvella {

namespace {

bool IsFavouritesKey(int lid)
{
    return learning::LevelKeyLevel(lid) == kFavouritesLevel;
}

} // namespace

// Device stamps of every counted language's levels and favourites, then the comparison. False,
// with the lists as they were, when the server's list is malformed.
bool Main::SyncLevels(std::string_view ldata)
{
    // Thousands of small reads: one read transaction for all of them.
    store::Preferences::ReadBatch batch(platform.prefs);
    std::vector<online::LanguageStamps> device(gameLangLevels.size());
    for (size_t lang = 0; lang < device.size(); ++lang) {
        for (int section = 0; section < kSections; ++section) {
            int n = platform.prefs.ReadInt(
                persistence::LevelCountKey(static_cast<int>(lang), section), 0);
            auto& stamps = device[lang].levels[static_cast<size_t>(section)];
            for (int level = 0; level < n; ++level)
                stamps.push_back(DictionaryLevelIter(
                    learning::LevelKey(section, level, static_cast<int>(lang))));
            device[lang].favourites[static_cast<size_t>(section)]
                = FavIter(learning::LevelKey(section, kFavouritesLevel, static_cast<int>(lang)));
        }
    }
    std::optional<online::SyncLists> lists = online::CompareSyncLevels(ldata, device);
    if (!lists)
        return false;
    syncData.levels[0] = std::move(lists->fetch);
    syncData.levels[1] = std::move(lists->send);
    return true;
}

// One step of the exchange: 0 while running, 1 when finished, or the failure (the codes of
// GameSyncError). A failure is written in this step and returned from the next.
int Main::Sync()
{
    syncItem& s = syncData;
    if (s.state == 15)
        return 1;
    if (s.state < 0)
        return s.state;

    const float now = static_cast<float>(realTimeSinceStart);
    // True once the answer is in; a failed or overdue request moves the exchange to -1.
    auto answered = [&]() {
        if (s.reqState == 1)
            return true;
        if (s.reqState < 0 || now > s.mtime)
            s.state = -1;
        return false;
    };
    const size_t fetchCount = s.levels[0].size();
    const size_t sendCount = s.levels[1].size();

    switch (s.state) {
    case 0: {
        std::string login
            = platform.prefs.ReadString(persistence::PersonalKey(gameUser, "login"), "");
        std::string password = platform.credentials.Read(persistence::PersonalKey(gameUser, "pass"))
                                   .value_or(std::string());
        if (login.empty() || password.empty()) {
            s.state = -10;
            break;
        }
        s.url = siteUrl + "user";
        s.postVals = {"login", login, "token", Md5(password)};
        s.state = 1;
        break;
    }
    case 1:
        s.answerMode = 0;
        s.mtime = now + static_cast<float>(syncReqTimeout);
        SyncReq(s.url + "/state", s.postVals, std::nullopt);
        s.state = 2;
        break;
    case 2: {
        if (!answered())
            break;
        std::string line = online::FirstLine(s.answerText);
        std::vector<std::string_view> fields = text::SplitAt(line, '|');
        if (fields[0] == "none")
            s.state = -11;
        else if (fields[0] == "denied")
            s.state = -12;
        else if (fields[0] == "ok")
            // An "ok" without a level list is a list of another form.
            s.state = fields.size() >= 2 && SyncLevels(fields[1]) ? 5 : -5;
        else
            s.state = -4;
        break;
    }
    case 3:
        s.answerMode = 0;
        s.mtime = now + static_cast<float>(syncReqTimeout);
        SyncReq(s.url + "/add/" + platform.phrases.GetAppID(), s.postVals, std::nullopt);
        s.state = 4;
        break;
    case 4: {
        if (!answered())
            break;
        if (s.answerText == "0")
            s.state = SyncLevels("") ? 5 : -5;
        else if (s.answerText == "1")
            s.state = -2;
        else
            s.state = -6;
        break;
    }
    case 5:
        s.reqNum = 0;
        s.state = fetchCount > 0 ? 6 : (sendCount > 0 ? 8 : 10);
        break;
    case 6: {
        int lid = s.levels[0][static_cast<size_t>(s.reqNum)];
        std::vector<std::string> vals = s.postVals;
        vals.insert(vals.end(), {"level", std::to_string(lid)});
        s.answerMode = 1;
        s.answerData.clear();
        s.mtime = now + static_cast<float>(syncDownloadTimeout);
        SyncReq(s.url + "/load", vals, std::nullopt);
        s.state = 7;
        break;
    }
    case 7: {
        if (!answered())
            break;
        int lid = s.levels[0][static_cast<size_t>(s.reqNum)];
        bool stored = IsFavouritesKey(lid) ? FavUnpack(lid, s.answerData)
                                           : DictionaryLevelUnpack(lid, s.answerData);
        if (!stored) {
            s.state = -7;
            break;
        }
        s.reqNum += 1;
        DownloadBarSet(static_cast<float>(s.reqNum) / static_cast<float>(fetchCount + sendCount));
        if (static_cast<size_t>(s.reqNum) >= fetchCount) {
            s.reqNum = 0;
            s.state = sendCount > 0 ? 8 : 10;
        } else {
            s.state = 6;
        }
        break;
    }
    case 8: {
        int lid = s.levels[1][static_cast<size_t>(s.reqNum)];
        bool favourites = IsFavouritesKey(lid);
        int iter = favourites ? FavIter(lid) : DictionaryLevelIter(lid);
        std::optional<std::vector<uint8_t>> pack
            = favourites ? FavPack(lid) : DictionaryLevelPack(lid);
        if (!pack) {
            s.state = -8;
            break;
        }
        std::vector<std::string> vals = s.postVals;
        vals.insert(vals.end(), {"level", std::to_string(lid), "iter", std::to_string(iter)});
        s.answerMode = 0;
        s.mtime = now + static_cast<float>(syncDownloadTimeout);
        SyncReq(s.url + "/save", vals, std::span<const uint8_t>(*pack));
        s.state = 9;
        break;
    }
    case 9: {
        if (!answered())
            break;
        if (s.answerText == "0") {
            s.reqNum += 1;
            DownloadBarSet(static_cast<float>(fetchCount + static_cast<size_t>(s.reqNum))
                / static_cast<float>(fetchCount + sendCount));
            s.state = static_cast<size_t>(s.reqNum) < sendCount ? 8 : 10;
        } else if (s.answerText == "1") {
            s.state = -3;
        } else {
            s.state = -9;
        }
        break;
    }
    case 10:
        if (fetchCount == 0 && sendCount == 0)
            DownloadBarSet(1.0f);
        s.state = 15;
        break;
    default:
        s.state = -4; // a state no step writes
        break;
    }
    return 0;
}

// Start handler of state 60. Stopping sound and building the download screen come with the
// audio and screens work; here the bar and the exchange start over.
void Main::GameSyncInit()
{
    state = 60;
    DownloadBarSet(0.0f);
    syncData.state = 0;
    state = 65;
}

// Running handler of states 65 and 66.
void Main::GameSync()
{
    gameTime += frameTime;
    if (state == 66) {
        if (stateMenu == 0)
            state = 65;
        return;
    }
    if (state != 65)
        return;
    int r = Sync();
    if (r == 1) {
        state = 90;
    } else if (r < 0) {
        state = 69;
        GameSyncError(r);
    }
}

void Main::GameSyncError(int code)
{
    auto toSections = [this] { GameSyncErrorOk(); };
    switch (code) {
    case -1:
        Message(InterfaceText(165), InterfaceText(54), toSections);
        return;
    case -2:
        Message(InterfaceText(163), InterfaceText(54), toSections);
        return;
    case -10:
        Message(
            InterfaceText(160), InterfaceText(93), [this] { GameSyncProfile(); }, InterfaceText(51),
            toSections);
        return;
    case -11:
        Message(
            InterfaceText(161), InterfaceText(162), [this] { GameSyncAdd(); }, InterfaceText(51),
            toSections);
        return;
    case -12:
        Message(
            InterfaceText(164), InterfaceText(93), [this] { GameSyncProfile(); }, InterfaceText(51),
            toSections);
        return;
    default:
        Message(InterfaceText(106) + " " + std::to_string(std::abs(code)), InterfaceText(54),
            toSections);
        return;
    }
}

void Main::GameSyncErrorOk()
{
    MessageOff();
    state = 90;
}

void Main::GameSyncProfile()
{
    MessageOff();
    syncData.state = 0;
    state = 66;
    OnlineMenuOpen(112);
}

void Main::GameSyncAdd()
{
    MessageOff();
    state = 65;
    syncData.state = 3;
}

void Main::GameSyncUser()
{
    state = 60;
    OnlineMenuRemove();
}

} // namespace mirvella
