// The desktop program: reads the command line and the settings file, takes the data
// directory's lock, and runs the app in a window or headless.
#include <cstdio>

#include "app/desktop/DataDirLock.h"
#include "app/desktop/DesktopArgs.h"
#include "app/desktop/HeadlessRun.h"
#include "platform/host/Host.h"

using namespace mirvella;

int main(int argc, char** argv)
{
    desktop::DesktopArgs args;
    std::string error;
    if (!desktop::ParseArguments(argc, argv, args, error)) {
        std::fprintf(stderr, "mirvella: %s\n", error.c_str());
        return desktop::kExitUsage;
    }
    if (args.help) {
        std::fputs(desktop::Usage().c_str(), stdout);
        return desktop::kExitOk;
    }
    if (args.version) {
        std::printf("mirvella %s\n", host::BuildVersion().c_str());
        return desktop::kExitOk;
    }
    desktop::DesktopConfig config;
    if (!desktop::ResolveConfig(args, desktop::ProcessEnvironment(), config, error)) {
        std::fprintf(stderr, "mirvella: %s\n", error.c_str());
        return desktop::kExitUsage;
    }
    // Held until the program ends; a second start on the same data never opens its store.
    std::unique_ptr<desktop::DataDirLock> lock
        = desktop::DataDirLock::Acquire(config.dataDir, error);
    if (!lock) {
        std::fprintf(stderr, "mirvella: %s\n", error.c_str());
        return desktop::kExitFailed;
    }
    return config.headless ? desktop::RunHeadless(config) : desktop::RunWindow(config);
}
