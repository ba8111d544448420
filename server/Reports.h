#pragma once
// The app's event reports ("download_error_11"): kept in the server's store with their time
// and nothing else, never more than a set number (the oldest go first), each a short text of
// letters, digits and "_". How many may come per address and in all is the route's limit.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Storage.h"

namespace mirvella::server {

class Reports {
public:
    static constexpr size_t kMaxLength = 64;

    Reports(Storage& storage, int64_t maxKept)
        : storage_(storage)
        , maxKept_(maxKept)
    {
    }

    // Whether `text` may be kept: 1 to kMaxLength letters, digits and "_".
    static bool IsValidText(std::string_view text);
    // Keeps a report, dropping the oldest beyond the limit; reports that come together are
    // written in one transaction. false when the text is not valid or on a database error.
    bool Add(std::string_view text, int64_t now);
    // Add in two steps: Queue puts a valid report in the next batch (in the order of the calls)
    // and returns its ticket; Wait writes or waits for that batch, false on a database error.
    std::shared_ptr<void> Queue(std::string_view text, int64_t now);
    bool Wait(const std::shared_ptr<void>& ticket);
    // The newest reports first, at most `limit`; std::nullopt on a database error.
    std::optional<std::vector<Report>> Newest(int64_t limit);

private:
    struct Batch {
        std::vector<Report> reports;
        bool isDone = false;
        bool isOk = false;
    };
    bool WriteBatch(const std::vector<Report>& batch);

    Storage& storage_;
    int64_t maxKept_;
    std::mutex batchMutex_;
    std::condition_variable batchDone_;
    std::shared_ptr<Batch> filling_; // reports waiting for the next write
    bool isWriting_ = false;
};

} // namespace mirvella::server
