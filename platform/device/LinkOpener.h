#pragma once
// Opens the links the app hands to the phone: web pages and "mailto:" links through the
// desktop's opener (xdg-open, started without a shell and not waited for). Links of any other
// kind, such as an app-store page, have nothing to open them on the desktop. A recording opener
// stands in for headless runs and keeps the links instead.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace mirvella::device {

// Whether the desktop can open a link: "http://", "https://" or "mailto:" followed by something.
bool IsOpenableLink(std::string_view url);

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Returns false when nothing can open the link (or the opener could not be started).
    virtual bool Open(std::string_view url) = 0;
};

class DesktopLinkOpener final : public LinkOpener {
public:
    explicit DesktopLinkOpener(std::string program = "xdg-open");
    ~DesktopLinkOpener() override; // collects the openers that have ended; never waits
    bool Open(std::string_view url) override;

private:
    void Reap();
    std::string program;
    std::vector<pid_t> children;
};

class RecordingLinkOpener final : public LinkOpener {
public:
    // Keeps every link; answers as the desktop would.
    bool Open(std::string_view url) override;
    const std::vector<std::string>& Links() const { return links; }

private:
    std::vector<std::string> links;
};

} // namespace mirvella::device
