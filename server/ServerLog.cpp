/*
 * Writes a message to standard error behind a UTC stamp, holding one mutex shared by the whole
 * process.
 */
#include "server/ServerLog.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace mirvella::server {

void ServerLog(std::string_view message)
{
    static std::mutex mutex;
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard<std::mutex> lock(mutex);
    // The length is passed along because a string_view need not end in a null.
    std::fprintf(stderr, "%s mirvella-server: %.*s\n", stamp, static_cast<int>(message.size()),
        message.data());
}

} // namespace mirvella::server
