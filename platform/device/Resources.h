#pragma once
// Read-only resource texts and files of the app, addressed by path without extension:
// "Languages/0/interface" is resources/Languages/0/interface (or .txt), and
// "Resources/Sounds/questionok" is resources/Sounds/questionok.wav.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mirvella::device {

class Resources {
public:
    explicit Resources(std::filesystem::path root); // the resources/ folder

    bool Exists(std::string_view path) const;
    std::optional<std::string> ReadText(std::string_view path) const; // std::nullopt when missing
    std::optional<std::filesystem::path> FilePath(std::string_view path) const;
    const std::filesystem::path& Root() const { return root; }

private:
    std::filesystem::path root;
};

} // namespace mirvella::device
