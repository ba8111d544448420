/*
 * Starts a desktop program as a separate process for web and mail links, and offers a double that
 * only stores the links it is given. Each desktop Open first collects the helpers that have ended,
 * then starts a new one and keeps its pid for a later Reap.
 */
#include "platform/device/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace mirvella::device {

bool IsOpenableLink(std::string_view url)
{
    for (std::string_view scheme : {"http://", "https://", "mailto:"})
        if (url.size() > scheme.size() && url.starts_with(scheme))
            return true;
    return false;
}

DesktopLinkOpener::DesktopLinkOpener(std::string program)
    : program(std::move(program))
{
}

DesktopLinkOpener::~DesktopLinkOpener()
{
    Reap();
}

void DesktopLinkOpener::Reap()
{
    // WNOHANG makes waitpid return 0 at once for a child still running, which stays listed; an
    // ended child or an error drops the entry.
    std::erase_if(children, [](pid_t child) {
        int status = 0;
        return waitpid(child, &status, WNOHANG) != 0;
    });
}

bool DesktopLinkOpener::Open(std::string_view url)
{
    Reap();
    if (!IsOpenableLink(url))
        return false;
    // The link is one argument of the opener: no shell ever sees it.
    std::string link(url);
    char* argv[] = {program.data(), link.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    children.push_back(child);
    return true;
}

bool RecordingLinkOpener::Open(std::string_view url)
{
    links.emplace_back(url);
    return IsOpenableLink(url);
}

} // namespace mirvella::device
