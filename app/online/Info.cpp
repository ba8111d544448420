// The info service: at most once every three days the intro fetches the info text; it is stored,
// so the app always works from the last text it received, and it drives the data-update offer
// and the advert.
#include "app/controller/Main.h"

#include "app/controller/InterfaceTexts.h"
#include "app/online/InfoText.h"
#include "app/online/OnlineCodes.h"
#include "platform/net/Http.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace info = online::info;

// Takes one step per call. A step that ends the request still returns kRunning; the next call
// reports kFinished or the negative code.
int Main::Info()
{
    store::Preferences& prefs = platform.prefs;
    const float now = static_cast<float>(realTimeSinceStart);
    if (infoData.state == info::kDone)
        return online::step::kFinished;
    if (infoData.state < 0)
        return infoData.state;
    if (infoData.state == info::kStart) {
        // Set once, so this one deadline covers both the decision and the wait for the answer.
        infoData.mtime = now + static_cast<float>(infoReqTimeout);
        infoData.state = info::kDeciding;
        return online::step::kRunning;
    }
    // Tested before the answer is looked at, so an answer first seen after the deadline is not
    // stored.
    if (now > infoData.mtime) {
        infoData.state = info::kTimedOut;
        return online::step::kRunning;
    }
    if (infoData.state == info::kDeciding) {
        // A device with no info_time reads 0. With info_time 1000 and a period of 500, a fetch is
        // due from 1500 on.
        if (globalTime >= prefs.ReadInt("info_time", 0) + infoReqPeriod) {
            GetFile(siteUrl + "info/" + std::to_string(prefs.ReadInt("base_ver", 0)) + "/"
                + std::to_string(prefs.ReadInt("adv", 0)));
            // GetFile has already reset siteState, so the waiting state cannot mistake an older
            // result for this one.
            infoData.state = info::kWaiting;
        } else {
            infoData.state = info::kDone; // not due: the stored text serves
        }
        return online::step::kRunning;
    }
    if (infoData.state == info::kWaiting) {
        if (infoData.siteState == net::kHttpOk) {
            if (infoData.siteData.empty()) {
                infoData.state = info::kEmptyAnswer;
            } else {
                // The time moves only together with a stored text. A failed or empty answer leaves
                // it alone, so the next run asks again instead of waiting out the period.
                prefs.WriteInt("info_time", globalTime);
                prefs.WriteString("info_data", infoData.siteData);
                infoData.state = info::kDone;
            }
        } else if (infoData.siteState < 0) {
            infoData.state = infoData.siteState;
        }
    }
    return online::step::kRunning;
}

// Polls Info() and, once it has ended, fills infoData from the stored text. This happens after a
// failure too, so the fields are usable even when the returned code is negative.
int Main::GetInfo()
{
    int result = Info();
    if (result == online::step::kRunning)
        return result;

    store::Preferences& prefs = platform.prefs;
    online::InfoText text = online::ParseInfoText(
        prefs.ReadString("info_data", ""), static_cast<int>(gameLangLevels.size()));
    infoData.siteBaseVersionNew = text.baseVersion;
    infoData.siteBaseIds = std::move(text.baseIds);
    infoData.siteAdvertIdNew = text.advertId;
    infoData.siteAdvertMess = std::move(text.advertMess);
    infoData.siteBaseVersion = prefs.ReadInt("base_ver", 0);
    infoData.siteBaseVersionReq = prefs.ReadInt("base_ver_req", 0);
    // First info text on this device: the levels it has count as current.
    if (infoData.siteBaseVersion == 0 && infoData.siteBaseVersionNew > 0) {
        // Both keys and both fields move together. With nothing stored and version 7 in the text,
        // all become 7, and GameUpdateBase then reports the data as up to date.
        prefs.WriteInt("base_ver", infoData.siteBaseVersionNew);
        prefs.WriteInt("base_ver_req", infoData.siteBaseVersionNew);
        infoData.siteBaseVersion = infoData.siteBaseVersionNew;
        infoData.siteBaseVersionReq = infoData.siteBaseVersionNew;
    }
    infoData.siteAdvertId = prefs.ReadInt("adv", 0);
    return result;
}

// Returns true only when a message was really put up, so the caller can tell whether the screen is
// taken.
bool Main::MessAdvert()
{
    if (infoData.siteAdvertId >= infoData.siteAdvertIdNew)
        return false;
    // Recorded before the text is looked up, so an advert without a text in this language is also
    // used up and not tried again.
    platform.prefs.WriteInt("adv", infoData.siteAdvertIdNew);
    infoData.siteAdvertId = infoData.siteAdvertIdNew;
    if (gameLangSrc < 0 || static_cast<size_t>(gameLangSrc) >= infoData.siteAdvertMess.size())
        return false;
    const std::string& text = infoData.siteAdvertMess[static_cast<size_t>(gameLangSrc)];
    if (text.empty())
        return false;
    Message(text, InterfaceText(texts::kOk), [this] { MessageOff(); });
    return true;
}

void Main::GameUpdateBase()
{
    if (infoData.siteBaseVersion >= infoData.siteBaseVersionNew) {
        Message(InterfaceText(texts::kDataUpToDate), InterfaceText(texts::kOk),
            [this] { MessageOff(); });
        return;
    }
    Message(
        InterfaceText(texts::kDataUpdateOffer), InterfaceText(texts::kUpdate),
        [this] { GameUpdateBaseOk(); }, InterfaceText(texts::kOk), [this] { MessageOff(); });
    // Notes that this version was offered, whichever button is pressed. base_ver stays as it was,
    // so calling this again repeats the offer until that key catches up.
    platform.prefs.WriteInt("base_ver_req", infoData.siteBaseVersionNew);
    infoData.siteBaseVersionReq = infoData.siteBaseVersionNew;
}

void Main::GameUpdateBaseOk()
{
    MessageOff();
    MenuRemove();
    PartActionDownload(1);
}

} // namespace mirvella
