#pragma once
// The numbers of the online services: the form request's result codes, the steps and failure codes
// of the info request, the level download and the account exchange, and the download journal's
// bits. The failure codes are shown to the learner and reported to the server, so their values
// stay.

namespace mirvella::online {

// What the form POST writes into syncItem::reqState; the GETs write net::HttpResult codes.
namespace form {
inline constexpr int kRunning = 0;
inline constexpr int kDone = 1;
inline constexpr int kFailed = -1; // every failure
// syncItem::answerMode: how the answer is kept.
inline constexpr int kAnswerText = 0;  // in answerText
inline constexpr int kAnswerBytes = 1; // in answerData
} // namespace form

// What the step routines (Info, Download, Sync) return besides a negative failure code.
namespace step {
inline constexpr int kRunning = 0;
inline constexpr int kFinished = 1;
} // namespace step

// infoItem::state. A negative state is the failure: a request code, or one of these.
namespace info {
inline constexpr int kStart = 0;
inline constexpr int kDeciding = 1; // is a new text due?
inline constexpr int kWaiting = 2;  // the GET is running
inline constexpr int kDone = 10;
inline constexpr int kTimedOut = -11;
inline constexpr int kEmptyAnswer = -13;
} // namespace info

// downloadItem::state. A negative state is the failure: a file's request code, or kTimedOut.
namespace download {
inline constexpr int kStart = 0;
inline constexpr int kNextFile = 1;
inline constexpr int kWaiting = 2;
inline constexpr int kAllDone = 3;
inline constexpr int kFinished = 10;
inline constexpr int kTimedOut = -11; // a file took longer than levelDownloadTimeout
} // namespace download

// The bits of the global key "log": the stages a level download has reached. The key is deleted
// when the download finishes, so its presence at the next start means one was cut off.
namespace journal {
inline constexpr int kRequested = 1;
inline constexpr int kListBuilt = 2;
inline constexpr int kStepRan = 4;
inline constexpr int kUrlSet = 8; // the list was not empty
inline constexpr int kFileStarting = 16;
inline constexpr int kFileStarted = 32;
inline constexpr int kFileArrived = 64;
inline constexpr int kAllArrived = 128; // every file of a more-levels download
} // namespace journal

// syncItem::state: one request at a time, each sent in one step and awaited in the next.
namespace sync {
inline constexpr int kStart = 0;       // read the profile's login and password
inline constexpr int kAskState = 1;    // send the account-state request
inline constexpr int kAwaitState = 2;  // its answer: the server's level list
inline constexpr int kCreate = 3;      // send the create-account request
inline constexpr int kAwaitCreate = 4; // its answer
inline constexpr int kPlan = 5;        // choose the first list to work through
inline constexpr int kFetch = 6;       // ask for the next level to fetch
inline constexpr int kAwaitFetch = 7;  // store it
inline constexpr int kSend = 8;        // pack and send the next level to send
inline constexpr int kAwaitSend = 9;   // its answer
inline constexpr int kComplete = 10;   // fill the bar
inline constexpr int kFinished = 15;

// Failure codes, as GameSyncError shows them.
inline constexpr int kFailedRequest = -1;   // a request failed or passed its deadline
inline constexpr int kCreateRefused = -2;   // the server refused to create the account
inline constexpr int kSendRefused = -3;     // the server refused a sent level
inline constexpr int kBadStateAnswer = -4;  // account-state answer of another form
inline constexpr int kBadLevelList = -5;    // server level list of another form
inline constexpr int kBadCreateAnswer = -6; // create-account answer other than "0" and "1"
inline constexpr int kNotStored = -7;       // a fetched level or favourites list was not stored
inline constexpr int kNoPack = -8;          // a level to send had no pack
inline constexpr int kBadSendAnswer = -9;   // send answer other than "0" and "1"
inline constexpr int kNoLogin = -10;        // the profile has no login or no password
inline constexpr int kNoAccount = -11;      // the server has no such account
inline constexpr int kDenied = -12;         // the server denied the password
} // namespace sync

} // namespace mirvella::online
