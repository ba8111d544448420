#pragma once
// The info text the app fetches every few days: an operator-edited file in the data folder
// ("info.txt") with "base|version|ids" and "advert|id|text per language" lines. It is read
// again on every request, so an edit takes effect at once without a restart.

#include <filesystem>
#include <optional>
#include <string>

namespace mirvella::server {

class InfoService {
public:
    static constexpr size_t kMaxBytes = 64 * 1024;

    explicit InfoService(std::filesystem::path file)
        : file_(std::move(file))
    {
    }

    // Writes a starter file, whose only line the app ignores, when there is none. false when it
    // cannot be written.
    bool CreateDefault() const;
    // The current text; std::nullopt when the file is missing, unreadable or over kMaxBytes.
    std::optional<std::string> Text() const;

private:
    std::filesystem::path file_;
};

} // namespace mirvella::server
