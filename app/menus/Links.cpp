// The menu entries that leave the app: the store's pages of the maker's apps, the site's
// data-management and privacy pages, and a mail to the contact address. The link goes to the
// device's opener and the app does not wait; a link nothing can open (a store page on a desktop)
// is only logged, as there is nothing more the learner could do with it here.
#include <string>
#include <string_view>

#include "app/controller/Log.h"
#include "app/controller/Main.h"
#include "platform/device/LinkOpener.h"

namespace mirvella {

namespace {
constexpr std::string_view kPublisher = "Tamble Studios";
constexpr std::string_view kAlphabetApp = "market://details?id=com.TambleStudios.Selmoth2";
constexpr std::string_view kCountingApp = "market://details?id=com.TambleStudios.Corvith";
} // namespace

bool Main::MenuOpenLink(std::string_view url)
{
    if (url.empty())
        return false;
    if (platform.links != nullptr && platform.links->Open(url))
        return true;
    Log("link not opened: " + std::string(url));
    return false;
}

void Main::MenuMoreGames()
{
    std::string url = "market://search?q=pub:";
    url.push_back('"');
    url.append(kPublisher).push_back('"');
    MenuOpenLink(url);
}

void Main::MenuApp(int id)
{
    if (id == 1)
        MenuOpenLink(kAlphabetApp);
    else if (id == 2)
        MenuOpenLink(kCountingApp);
}

void Main::MenuDataManagement()
{
    MenuOpenLink(dataUrl);
}

void Main::MenuPrivacyPolicy()
{
    MenuOpenLink(privacyUrl);
}

void Main::MenuSendEmail()
{
    if (!contactEmail.empty())
        MenuOpenLink("mailto:" + contactEmail);
}

} // namespace mirvella
