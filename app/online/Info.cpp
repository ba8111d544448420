// The info service: at most once every three days the intro fetches the info text; it is stored,
// so the app always works from the last text it received, and it drives the data-update offer
// and the advert.
#include "app/controller/Main.h"

#include "app/online/InfoText.h"
#include "platform/store/Preferences.h"

namespace mirvella {

// 0 while under way, 1 when done, or the failure: -1 … -4 the request's code, -11 time-out,
// -13 empty answer. A failure is kept for the rest of the run.
int Main::Info()
{
    store::Preferences& prefs = platform.prefs;
    const float now = static_cast<float>(realTimeSinceStart);
    if (infoData.state == 10)
        return 1;
    if (infoData.state < 0)
        return infoData.state;
    if (infoData.state == 0) {
        infoData.mtime = now + static_cast<float>(infoReqTimeout);
        infoData.state = 1;
        return 0;
    }
    if (now > infoData.mtime) {
        infoData.state = -11;
        return 0;
    }
    if (infoData.state == 1) {
        if (globalTime >= prefs.ReadInt("info_time", 0) + infoReqPeriod) {
            GetFile(siteUrl + "info/" + std::to_string(prefs.ReadInt("base_ver", 0)) + "/"
                + std::to_string(prefs.ReadInt("adv", 0)));
            infoData.state = 2;
        } else {
            infoData.state = 10; // not due: the stored text serves
        }
        return 0;
    }
    if (infoData.state == 2) {
        if (infoData.siteState == 1) {
            if (infoData.siteData.empty()) {
                infoData.state = -13;
            } else {
                prefs.WriteInt("info_time", globalTime);
                prefs.WriteString("info_data", infoData.siteData);
                infoData.state = 10;
            }
        } else if (infoData.siteState < 0) {
            infoData.state = infoData.siteState;
        }
    }
    return 0;
}

// Info's value; once it has finished or failed, the stored text has been read into infoData.
int Main::GetInfo()
{
    int result = Info();
    if (result == 0)
        return 0;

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
        prefs.WriteInt("base_ver", infoData.siteBaseVersionNew);
        prefs.WriteInt("base_ver_req", infoData.siteBaseVersionNew);
        infoData.siteBaseVersion = infoData.siteBaseVersionNew;
        infoData.siteBaseVersionReq = infoData.siteBaseVersionNew;
    }
    infoData.siteAdvertId = prefs.ReadInt("adv", 0);
    return result;
}

// True when the advert was new and a message shows it. A new advert counts as shown even when
// it has no text in the native language.
bool Main::MessAdvert()
{
    if (infoData.siteAdvertId >= infoData.siteAdvertIdNew)
        return false;
    platform.prefs.WriteInt("adv", infoData.siteAdvertIdNew);
    infoData.siteAdvertId = infoData.siteAdvertIdNew;
    if (gameLangSrc < 0 || static_cast<size_t>(gameLangSrc) >= infoData.siteAdvertMess.size())
        return false;
    const std::string& text = infoData.siteAdvertMess[static_cast<size_t>(gameLangSrc)];
    if (text.empty())
        return false;
    Message(text, InterfaceText(54), [this] { MessageOff(); });
    return true;
}

void Main::GameUpdateBase()
{
    if (infoData.siteBaseVersion >= infoData.siteBaseVersionNew) {
        Message(InterfaceText(130), InterfaceText(54), [this] { MessageOff(); });
        return;
    }
    Message(
        InterfaceText(129), InterfaceText(59), [this] { GameUpdateBaseOk(); }, InterfaceText(54),
        [this] { MessageOff(); });
    platform.prefs.WriteInt("base_ver_req", infoData.siteBaseVersionNew);
    infoData.siteBaseVersionReq = infoData.siteBaseVersionNew;
}

void Main::GameUpdateBaseOk()
{
    MessageOff();
    OnlineMenuRemove();
    PartActionDownload(1);
}

} // namespace mirvella
