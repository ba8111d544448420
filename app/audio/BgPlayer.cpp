/*
 * Passes the controller's background-player and app-information calls on unchanged to the phrase
 * service, and the single task call to the host. The class keeps no copy of the Platform, only a
 * pointer to it, so that Platform has to outlive the object.
 */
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
    // The host may be null, unlike the phrase service, which the calls below use without a check.
    if (platform->host != nullptr)
        platform->host->SendToBackground();
}

void BgPlayer::ServiceStart(std::span<const int> langs, std::span<const int> ids,
    std::span<const int> level, float volume, float delay, int repeat,
    std::span<const std::string> phrasesInterface, int reverse) const
{
    platform->phrases.ServiceStart(
        langs, ids, level, volume, delay, repeat, phrasesInterface, reverse);
}

int BgPlayer::ServiceLoadingProgress() const
{
    return platform->phrases.ServiceLoadingProgress();
}

void BgPlayer::ServiceTaskRemoved() const
{
    platform->phrases.ServiceTaskRemoved();
}

void BgPlayer::ServiceStop() const
{
    platform->phrases.ServiceStop();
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
