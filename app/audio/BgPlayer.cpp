#include "app/audio/BgPlayer.h"

#include "app/controller/Platform.h"
#include "platform/device/PhraseService.h"
#include "platform/host/Host.h"

namespace mirvella {

BgPlayer::BgPlayer(const Platform& platform)
    : platform(&platform)
{
}

void BgPlayer::TaskToBack()
{
    if (platform->host != nullptr)
        platform->host->SendToBackground();
}

std::string BgPlayer::GetAppName() const
{
    return platform->phrases.GetAppName();
}

std::string BgPlayer::GetAppID() const
{
    return platform->phrases.GetAppID();
}

std::string BgPlayer::GetDataPath() const
{
    return platform->phrases.GetDataPath();
}

} // namespace mirvella
