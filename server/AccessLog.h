#pragma once
// The access log: one line per answered request with its time, client address, method, path
// (never the query), status, body bytes and duration. Logins, tokens and passwords travel in
// bodies and are never written. Lines are gathered and written in batches, so a busy server
// does not pay a write per request.

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace mirvella::server {

class AccessLog {
public:
    // Lines go to `out` (nullptr: the log is off); a file it is given to own is closed with it.
    explicit AccessLog(std::FILE* out, bool ownsFile = false)
        : out_(out)
        , ownsFile_(ownsFile)
    {
    }
    ~AccessLog();

    // The log `where` names: "-" for standard error, "off" for none, else a file appended to.
    // nullptr with outError set when the file cannot be opened.
    static std::unique_ptr<AccessLog> Open(const std::string& where, std::string& outError);

    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    bool IsOn() const { return out_ != nullptr; }
    void Record(std::string_view address, std::string_view method, std::string_view path,
        int status, size_t bytes, std::chrono::microseconds duration);
    // Writes the gathered lines.
    void Flush();

private:
    // Writes the gathered lines; takes them under `pendingLock` (held) and releases it.
    void WriteOut(std::unique_lock<std::mutex>& pendingLock);

    std::FILE* out_;
    bool ownsFile_;
    std::mutex mutex_;      // pending_
    std::mutex writeMutex_; // the file, so batches are written one at a time, in order
    std::string pending_;
};

// `text` with every byte outside printable ASCII (and the backslash) written as \xHH, so a
// request cannot forge or break a log line.
std::string LogSafe(std::string_view text);

} // namespace mirvella::server
