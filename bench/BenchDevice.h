#pragma once
// A device for benchmarks: a temporary data folder with a resources folder of N languages, the
// real stores and phrase service, and a Main on them, not yet started. The caller fills the
// store and then calls main->Start().

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestDevice.h"

namespace mirvella {

class BenchDevice : public testing::TestDevice {
public:
    explicit BenchDevice(int languages)
        : TestDevice(1)
    {
        dir = testing::MakeTempDir();
        for (int lang = 0; lang < languages; ++lang) {
            auto folder = dir / "resources/Languages" / std::to_string(lang);
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "interface") << "text\n";
        }
        std::string error;
        Reopen(error);
    }
};

} // namespace mirvella
