// The account exchange: the server's level stamps are compared with the device's, what is newer
// on the server is fetched and unpacked, what is newer here is packed and sent. One request at
// a time, one state per frame, every failure a negative code that the error message shows.
#include "app/controller/Main.h"

#include <array>
#include <cstdlib>

#include "app/controller/InterfaceTexts.h"
#include "app/learning/CatalogueRules.h"
#include "app/online/OnlineCodes.h"
#include "app/online/SyncLists.h"
#include "app/persistence/Keys.h"
#include "platform/device/PhraseService.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"
#include "platform/text/Fields.h"

namespace mirvella {

namespace {

namespace sync = online::sync;

constexpr int kAccountMenuId = 112; // the menu panel of the profile's login and password

// Favourites lists travel in the same key lists as levels. This test picks the Fav functions or
// the DictionaryLevel ones for a key.
bool IsFavouritesKey(int lid)
{
    return learning::LevelKeyLevel(lid) == kFavouritesLevel;
}

// A step of the exchange: acts on the state it is called for and returns the next state (the
// same state to wait another frame, a negative code to fail).
using SyncStep = int (*)(Main& main, float now);

// Starts a form request whose answer the next step awaits.
void Ask(Main& main, float now, const std::string& path, const std::vector<std::string>& vals,
    int answerMode, int timeout, std::optional<std::span<const uint8_t>> data = std::nullopt)
{
    syncItem& s = main.syncData;
    s.answerMode = answerMode;
    if (answerMode == online::form::kAnswerBytes)
        s.answerData.clear();
    // Each request gets its own deadline, so a long exchange is limited per request and not as a
    // whole.
    s.mtime = now + static_cast<float>(timeout);
    // SyncReq sets reqState back to running, so the awaiting step cannot take the previous
    // request's kDone for its own.
    main.SyncReq(s.url + path, vals, data);
}

// None once the answer is in; otherwise the state to be in: `waiting` while the request runs,
// kFailedRequest when it failed or passed its deadline.
std::optional<int> Unanswered(const syncItem& s, float now, int waiting)
{
    // The answer is tested before the deadline, so one that is already in counts even if this
    // frame comes late.
    if (s.reqState == online::form::kDone)
        return std::nullopt;
    if (s.reqState < 0 || now > s.mtime)
        return sync::kFailedRequest;
    return waiting;
}

// The form values with the level (and its stamp, when given) appended.
std::vector<std::string> LevelVals(const syncItem& s, int lid, std::optional<int> iter)
{
    // Works on a copy: postVals must keep just the login and token for the requests that follow.
    std::vector<std::string> vals = s.postVals;
    vals.insert(vals.end(), {"level", std::to_string(lid)});
    if (iter)
        vals.insert(vals.end(), {"iter", std::to_string(*iter)});
    return vals;
}

// Fetches and sends share one bar: with 3 levels to fetch and 2 to send, the first send gives 4 /
// 5 = 0.8. Call it only after a level was handled; with both lists empty the divisor would be
// zero.
void SetBar(Main& main, size_t done)
{
    const syncItem& s = main.syncData;
    main.DownloadBarSet(
        static_cast<float>(done) / static_cast<float>(s.levels[0].size() + s.levels[1].size()));
}

int AfterFetches(const syncItem& s)
{
    return s.levels[1].empty() ? sync::kComplete : sync::kSend;
}

// Fills url and postVals, which every later request of the exchange reuses. The login comes from
// the preferences and the password from the credential store; the form carries the password's MD5
// as the token.
int ReadLogin(Main& main, float /*now*/)
{
    syncItem& s = main.syncData;
    const std::string login
        = main.platform.prefs.ReadString(persistence::PersonalKey(main.gameUser, "login"), "");
    const std::string password
        = main.platform.credentials.Read(persistence::PersonalKey(main.gameUser, "pass"))
              .value_or(std::string());
    if (login.empty() || password.empty())
        return sync::kNoLogin;
    s.url = main.siteUrl + "user";
    s.postVals = {"login", login, "token", Main::Md5(password)};
    return sync::kAskState;
}

int AskState(Main& main, float now)
{
    Ask(main, now, "/state", main.syncData.postVals, online::form::kAnswerText, syncReqTimeout);
    return sync::kAwaitState;
}

// Takes the first line of the answer, where the word before the first "|" decides. "none" and
// "denied" get their own codes because the learner can act on them; "ok" must bring the level list
// that SyncLevels compares.
int ReadState(Main& main, float now)
{
    syncItem& s = main.syncData;
    if (std::optional<int> wait = Unanswered(s, now, sync::kAwaitState))
        return *wait;
    const std::string line = online::FirstLine(s.answerText);
    const std::vector<std::string_view> fields = text::SplitAt(line, '|');
    if (fields[0] == "none")
        return sync::kNoAccount;
    if (fields[0] == "denied")
        return sync::kDenied;
    if (fields[0] != "ok")
        return sync::kBadStateAnswer;
    // An "ok" without a level list is a list of another form.
    return fields.size() >= 2 && main.SyncLevels(fields[1]) ? sync::kPlan : sync::kBadLevelList;
}

// No step leads here. GameSyncAdd enters this state once the learner agrees to create an account,
// relying on the url and postVals that ReadLogin left.
int AskCreate(Main& main, float now)
{
    Ask(main, now, "/add/" + main.platform.phrases.GetAppID(), main.syncData.postVals,
        online::form::kAnswerText, syncReqTimeout);
    return sync::kAwaitCreate;
}

int ReadCreate(Main& main, float now)
{
    const syncItem& s = main.syncData;
    if (std::optional<int> wait = Unanswered(s, now, sync::kAwaitCreate))
        return *wait;
    // A new account goes through the same comparison as an existing one, so both routes meet at
    // kPlan with the two lists filled.
    if (s.answerText == "0")
        return main.SyncLevels("") ? sync::kPlan : sync::kBadLevelList;
    return s.answerText == "1" ? sync::kCreateRefused : sync::kBadCreateAnswer;
}

// reqNum is the index into the list being worked through. An empty fetch list is skipped here, so
// AskFetch can index without a check.
int Plan(Main& main, float /*now*/)
{
    syncItem& s = main.syncData;
    s.reqNum = 0;
    return s.levels[0].empty() ? AfterFetches(s) : sync::kFetch;
}

int AskFetch(Main& main, float now)
{
    const syncItem& s = main.syncData;
    const int lid = s.levels[0][static_cast<size_t>(s.reqNum)];
    Ask(main, now, "/load", LevelVals(s, lid, std::nullopt), online::form::kAnswerBytes,
        syncDownloadTimeout);
    return sync::kAwaitFetch;
}

int StoreFetched(Main& main, float now)
{
    syncItem& s = main.syncData;
    if (std::optional<int> wait = Unanswered(s, now, sync::kAwaitFetch))
        return *wait;
    const int lid = s.levels[0][static_cast<size_t>(s.reqNum)];
    // A level that cannot be stored ends the exchange before reqNum moves, so the bar never counts
    // it.
    const bool stored = IsFavouritesKey(lid) ? main.FavUnpack(lid, s.answerData)
                                             : main.DictionaryLevelUnpack(lid, s.answerData);
    if (!stored)
        return sync::kNotStored;
    s.reqNum += 1;
    SetBar(main, static_cast<size_t>(s.reqNum));
    if (static_cast<size_t>(s.reqNum) < s.levels[0].size())
        return sync::kFetch;
    // The sends use the same index. Without this reset, 3 fetched levels would make SendLevel
    // start at entry 3 of the other list.
    s.reqNum = 0;
    return AfterFetches(s);
}

// Reads the stamp and builds the pack at the moment of sending. A level without a pack fails the
// exchange before any request starts.
int SendLevel(Main& main, float now)
{
    const syncItem& s = main.syncData;
    const int lid = s.levels[1][static_cast<size_t>(s.reqNum)];
    const bool favourites = IsFavouritesKey(lid);
    const int iter = favourites ? main.FavIter(lid) : main.DictionaryLevelIter(lid);
    const std::optional<std::vector<uint8_t>> pack
        = favourites ? main.FavPack(lid) : main.DictionaryLevelPack(lid);
    if (!pack)
        return sync::kNoPack;
    Ask(main, now, "/save", LevelVals(s, lid, iter), online::form::kAnswerText, syncDownloadTimeout,
        std::span<const uint8_t>(*pack));
    return sync::kAwaitSend;
}

// Moves on only after an exact "0" from the server. When the send list is used up, the bar has
// reached 1.
int ReadSendAnswer(Main& main, float now)
{
    syncItem& s = main.syncData;
    if (std::optional<int> wait = Unanswered(s, now, sync::kAwaitSend))
        return *wait;
    if (s.answerText == "1")
        return sync::kSendRefused;
    if (s.answerText != "0")
        return sync::kBadSendAnswer;
    s.reqNum += 1;
    SetBar(main, s.levels[0].size() + static_cast<size_t>(s.reqNum));
    return static_cast<size_t>(s.reqNum) < s.levels[1].size() ? sync::kSend : sync::kComplete;
}

int Complete(Main& main, float /*now*/)
{
    const syncItem& s = main.syncData;
    // With nothing to fetch or send, SetBar never ran, so the bar is filled here. Otherwise the
    // last level has already filled it.
    if (s.levels[0].empty() && s.levels[1].empty())
        main.DownloadBarSet(1.0f);
    return sync::kFinished;
}

// Indexed by the state each step handles.
constexpr std::array<SyncStep, sync::kComplete + 1> kSyncSteps{ReadLogin, AskState, ReadState,
    AskCreate, ReadCreate, Plan, AskFetch, StoreFetched, SendLevel, ReadSendAnswer, Complete};
// The table is positional, so renumbering a state without moving its step would run the wrong
// function. A new state needs its number, its table entry and its check here changed together.
static_assert(sync::kStart == 0 && sync::kAskState == 1 && sync::kAwaitState == 2
    && sync::kCreate == 3 && sync::kAwaitCreate == 4 && sync::kPlan == 5 && sync::kFetch == 6
    && sync::kAwaitFetch == 7 && sync::kSend == 8 && sync::kAwaitSend == 9);

} // namespace

// Collects the device's stamps for each language and section, compares them with the server's list
// and leaves the keys to fetch and to send in syncData. Returns false, with the old lists
// untouched, when the server's list cannot be read.
bool Main::SyncLevels(std::string_view ldata)
{
    // Thousands of small reads: one read transaction for all of them.
    store::Preferences::ReadBatch batch(platform.prefs);
    std::vector<online::LanguageStamps> device(gameLangLevels.size());
    for (size_t lang = 0; lang < device.size(); ++lang) {
        for (int section = 0; section < kSections; ++section) {
            // A missing count reads as 0 and gives no level stamps; the favourites stamp below is
            // still taken.
            int n = platform.prefs.ReadInt(
                persistence::LevelCountKey(static_cast<int>(lang), section), 0);
            auto& stamps = device[lang].levels[static_cast<size_t>(section)];
            // A stamp's position in the vector is its level number, so none may be left out.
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

// Runs at most one step per call. The state a step returns, finished or failed, is reported by the
// next call.
int Main::Sync()
{
    syncItem& s = syncData;
    if (s.state == sync::kFinished)
        return online::step::kFinished;
    if (s.state < 0)
        return s.state;
    // Keeps the table lookup in range: states 11 to 14, for example, have no step. The failure
    // comes back on the next call.
    if (static_cast<size_t>(s.state) >= kSyncSteps.size()) {
        s.state = sync::kBadStateAnswer; // a state no step writes
        return online::step::kRunning;
    }
    s.state
        = kSyncSteps[static_cast<size_t>(s.state)](*this, static_cast<float>(realTimeSinceStart));
    return online::step::kRunning;
}

void Main::GameSyncInit()
{
    state = states::kSyncStart;
    // The screen steps of the start handler (controller): sound off, the download view.
    AudioReset();
    ScreenInit();
    InterfaceSwitch();
    ScreenClear();
    DownloadCreate();
    DownloadBarSet(0.0f);
    ScreenUpdate(false);
    // A finished or failed state from an earlier exchange would otherwise end this one on its
    // first frame.
    syncData.state = sync::kStart;
    // Set last, because GameSync steps the exchange only in this state and the screen has to be
    // ready first.
    state = states::kSync;
}

void Main::GameSync()
{
    gameTime += frameTime;
    if (state == states::kSyncWaitsForMenu) {
        // The exchange resumes on the frame after the menu closes, starting again from the state
        // GameSyncProfile set.
        if (stateMenu == 0)
            state = states::kSync;
        return;
    }
    if (state != states::kSync)
        return;
    int r = Sync();
    if (r == online::step::kFinished) {
        state = states::kSectionStart;
    } else if (r < 0) {
        // Leaving kSync first stops the polling, so the message is raised once and not on every
        // frame.
        state = states::kSyncError;
        GameSyncError(r);
    }
}

// Offers a way on where the learner can help: the account menu for a missing login or a denied
// password, account creation for an unknown account. Other codes lead back to the sections.
void Main::GameSyncError(int code)
{
    auto toSections = [this] { GameSyncErrorOk(); };
    auto toAccount = [this] { GameSyncProfile(); };
    switch (code) {
    case sync::kFailedRequest:
        Message(InterfaceText(texts::kSyncNoConnection), InterfaceText(texts::kOk), toSections);
        return;
    case sync::kCreateRefused:
        Message(InterfaceText(texts::kSyncCreateFailed), InterfaceText(texts::kOk), toSections);
        return;
    case sync::kNoLogin:
        Message(InterfaceText(texts::kSyncNeedsAccount), InterfaceText(texts::kAccount), toAccount,
            InterfaceText(texts::kCancel), toSections);
        return;
    case sync::kNoAccount:
        Message(
            InterfaceText(texts::kSyncNoAccount), InterfaceText(texts::kCreateAccount),
            [this] { GameSyncAdd(); }, InterfaceText(texts::kCancel), toSections);
        return;
    case sync::kDenied:
        Message(InterfaceText(texts::kSyncWrongPassword), InterfaceText(texts::kAccount), toAccount,
            InterfaceText(texts::kCancel), toSections);
        return;
    default:
        // Shows the code without its sign, so kBadLevelList (-5) reads as 5.
        Message(InterfaceText(texts::kSomethingWentWrong) + " " + std::to_string(std::abs(code)),
            InterfaceText(texts::kOk), toSections);
        return;
    }
}

void Main::GameSyncErrorOk()
{
    MessageOff();
    state = states::kSectionStart;
}

// Starts over from kStart, since the login or password may change in the menu and ReadLogin must
// read them again.
void Main::GameSyncProfile()
{
    MessageOff();
    syncData.state = sync::kStart;
    state = states::kSyncWaitsForMenu;
    MenuOpen(kAccountMenuId, false);
}

void Main::GameSyncAdd()
{
    MessageOff();
    state = states::kSync;
    // Enters at kCreate, skipping ReadLogin. This works because the run that ended in kNoAccount
    // already filled url and postVals.
    syncData.state = sync::kCreate;
}

// Only requests an exchange: GameSync does nothing in kSyncStart, and GameSyncInit is what moves
// on to kSync.
void Main::GameSyncUser()
{
    state = states::kSyncStart;
    MenuRemove();
}

} // namespace mirvella
