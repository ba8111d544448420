/*
 * Builds the whole app in one pass and hands back a started Main. Open first checks the resources
 * folder, the fonts and the CA file, then opens the stores, creates the services and passes them
 * to Main through a Platform. The order matters, because later steps use what earlier ones made.
 * The first failure fills outError and returns null, and the partly built app is destroyed on the
 * way out.
 */
#include "app/desktop/DesktopApp.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include "app/controller/DataDirSession.h"
#include "platform/device/Speech.h"
#include "platform/ui/Fonts.h"

namespace mirvella::desktop {

namespace {

// The error_code overload turns a file system error into false instead of an exception, and a
// directory is refused even when it is readable.
bool IsReadableFile(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && access(file.c_str(), R_OK) == 0;
}

} // namespace

// Reports the first unusable file in table order, paired with the settings name the learner has to
// change.
std::optional<std::string> FontProblem(const ui::FontPaths& fonts)
{
    const std::array<std::pair<const char*, const std::string*>, 5> files{{
        {"font_regular", &fonts.regular},
        {"font_bold", &fonts.bold},
        {"font_italic", &fonts.italic},
        {"font_bold_italic", &fonts.boldItalic},
        {"font_icons", &fonts.icons},
    }};
    for (const auto& [setting, file] : files) {
        if (!IsReadableFile(*file))
            return "the font file " + *file + " is missing or unreadable; install the fonts ("
                + "scripts/setup-deps) or name another file as " + setting
                + " in the settings file";
    }
    return std::nullopt;
}

bool DesktopApp::OpenStores(const DesktopConfig& config, std::string& outError)
{
    const std::filesystem::path prefsFile = config.dataDir / "prefs.sqlite";
    std::string reason;
    prefs = store::Preferences::Open(prefsFile, reason);
    if (!prefs) {
        outError = "the preference store " + prefsFile.string() + " cannot be used (" + reason
            + "); it was left as it is. Move it away to start afresh, or start with another "
              "--data-dir";
        return false;
    }
    credentials = store::Credentials::Open(config.dataDir, reason);
    if (!credentials) {
        outError = "the credential store in " + config.dataDir.string() + " cannot be used ("
            + reason + "); it was left as it is";
        return false;
    }
    return true;
}

// Needs resources and phrases to be set, since both are used once a device opens.
void DesktopApp::OpenSound()
{
    const auto report
        = [](const std::string& line) { std::fprintf(stderr, "mirvella: %s\n", line.c_str()); };
    mixer = std::make_unique<device::Mixer>();
    std::string error;
    audio = device::AudioOutput::Open(*mixer, error);
    // The mixer stays allocated here, but sounds stays null and the phrase service gets no voice;
    // SoundMixer() returns null because it tests audio.
    if (!audio) {
        report("no sound device (" + error + "); the app stays silent");
        return;
    }
    sounds = std::make_unique<device::SoundPlayer>(5, *resources, *mixer, report);
    phrases->AttachVoice(*mixer, device::ReadVoiceNames(*resources), report);
}

std::unique_ptr<DesktopApp> DesktopApp::Open(
    const DesktopConfig& config, host::Host& host, device::LinkOpener& links, std::string& outError)
{
    const std::optional<std::filesystem::path> resourcesDir = DataDirSession::FindResources();
    if (!resourcesDir) {
        outError = "the app's resources folder was not found beside the program";
        return nullptr;
    }
    if (auto problem = FontProblem(config.settings.fonts)) {
        outError = *problem;
        return nullptr;
    }
    const std::string& caFile = config.settings.caFile;
    // An empty path means that no CA file was named, so there is nothing to check.
    if (!caFile.empty() && !IsReadableFile(caFile)) {
        outError = "the CA file " + caFile + " (ca_file, --ca-file) is missing or unreadable";
        return nullptr;
    }
    // The constructor is private, so make_unique could not call it.
    std::unique_ptr<DesktopApp> app(new DesktopApp());
    if (!app->OpenStores(config, outError))
        return nullptr;
    if (config.seed) // a fixed seed replays every draw of a scripted run
        app->random = Random(*config.seed);

    std::string fontError;
    ui::Fonts& fonts = ui::SharedFonts();
    // The fonts are shared beyond this app object, so Init is skipped when they are ready already;
    // the paths are set either way.
    if (!fonts.IsReady() && !fonts.Init(fontError)) {
        outError = "the fonts cannot be used: " + fontError;
        return nullptr;
    }
    fonts.SetPaths(config.settings.fonts);

    app->resources = std::make_unique<device::Resources>(*resourcesDir);
    app->phrases = std::make_unique<device::PhraseService>(config.dataDir / "data");
    // Headless runs move a virtual clock that a sound device would not follow: they stay silent.
    if (!config.headless)
        app->OpenSound();
    net::HttpSettings httpSettings;
    httpSettings.caFile = caFile;
    app->http = std::make_unique<net::Http>(httpSettings);
    const host::WindowSize size = config.settings.windowSize;
    app->scene = std::make_unique<ui::Scene>(size.width, size.height);
    app->scene->Events().SetClipboard(&host.GetClipboard());

    // Platform takes plain pointers to the services below and owns none of them; host and links
    // belong to the caller and must outlive the app.
    Platform platform{*app->prefs, *app->credentials, *app->resources, *app->phrases, app->random};
    platform.host = &host;
    platform.scene = app->scene.get();
    platform.http = app->http.get();
    platform.links = &links;
    // Null in a headless run or when no sound device opened.
    platform.sounds = app->sounds.get();
    app->main = std::make_unique<Main>(platform);
    Main& main = *app->main;
    // Page names are appended directly, so the site URL has to end in a slash: a base ending in
    // /mirvella/ gives /mirvella/data-management.
    main.siteUrl = config.settings.siteUrl;
    main.dataUrl = main.siteUrl + "data-management";
    main.privacyUrl = main.siteUrl + "privacy-policy.html";
    main.contactEmail = config.settings.contactEmail;
    main.bgplayerscript.SetAutorotate(config.settings.autorotate);
    // Must be set before Start, which derives globalTime from it.
    main.wallClockUtc = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                            .count();
    main.Start();
    return app;
}

DesktopApp::~DesktopApp()
{
    // Main's request tasks write into it: the network goes before it, and it before the stores.
    http.reset();
    // Either pointer may be null when Open gave up early, and reset then does nothing. The other
    // members follow in reverse order of declaration, so the scene and the sounds outlive Main.
    main.reset();
}

} // namespace mirvella::desktop
