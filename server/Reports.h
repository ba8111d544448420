#pragma once
// The app's event reports ("download_error_11"): kept in the server's database with their time
// and nothing else, never more than a set number (the oldest go first), each a short text of
// letters, digits and "_".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Database.h"

namespace mirvella::server {

struct Report {
    int64_t time = 0; // Unix seconds
    std::string text;
};

class Reports {
public:
    static constexpr size_t kMaxLength = 64;

    Reports(Database& db, int64_t maxKept)
        : db_(db)
        , maxKept_(maxKept)
    {
    }

    // Creates the table when missing. false on a database error.
    bool Init();
    // Whether `text` may be kept: 1 to kMaxLength letters, digits and "_".
    static bool IsValidText(std::string_view text);
    // Keeps a report, dropping the oldest beyond the limit. false when the text is not valid or
    // on a database error.
    bool Add(std::string_view text, int64_t now);
    // The newest reports first, at most `limit`; std::nullopt on a database error.
    std::optional<std::vector<Report>> Newest(int64_t limit);

private:
    Database& db_;
    int64_t maxKept_;
};

} // namespace mirvella::server
