#pragma once
// A device for benchmarks: a temporary data folder with a resources folder of N languages, the
// real stores and phrase service, and a Main on them, not yet started. The caller fills the
// store and then calls main->Start().

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/controller/Main.h"
#include "app/controller/Random.h"
#include "platform/device/PhraseService.h"
#include "platform/device/Resources.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"

namespace mirvella {

class BenchDevice {
public:
    BenchDevice(const std::string& name, int languages)
    {
        dir = std::filesystem::temp_directory_path()
            / ("mirvella-bench-" + name + "-" + std::to_string(::getpid()));
        for (int lang = 0; lang < languages; ++lang) {
            auto folder = dir / "resources/Languages" / std::to_string(lang);
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "interface") << "text\n";
        }
        std::string error;
        prefs = store::Preferences::Open(dir / "prefs.sqlite", error);
        credentials = store::Credentials::Open(dir, error);
        resources = std::make_unique<device::Resources>(dir / "resources");
        phrases = std::make_unique<device::PhraseService>(dir / "data");
        main = std::make_unique<Main>(Platform{*prefs, *credentials, *resources, *phrases, random});
        main->wallClockUtc = 1420070400 + 300000000; // about 2024
    }
    ~BenchDevice()
    {
        main.reset();
        phrases.reset();
        prefs.reset();
        credentials.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    std::filesystem::path dir;
    Random random{1};
    std::optional<store::Preferences> prefs;
    std::optional<store::Credentials> credentials;
    std::unique_ptr<device::Resources> resources;
    std::unique_ptr<device::PhraseService> phrases;
    std::unique_ptr<Main> main;
};

} // namespace mirvella
