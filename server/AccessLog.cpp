#include "server/AccessLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace mirvella::server {

namespace {

constexpr size_t kFlushBytes = 32 * 1024;

// The time stamp of this second. Formatted once a second by each thread: gmtime takes a lock
// of the whole process, which the loop threads would otherwise queue on for every request.
const std::string& UtcStamp()
{
    thread_local std::time_t second = -1;
    thread_local std::string stamp;
    std::time_t now = std::time(nullptr);
    if (now == second)
        return stamp;
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    stamp = text;
    second = now;
    return stamp;
}

// Appends `text` to `out` as LogSafe writes it.
void AppendSafe(std::string& out, std::string_view text)
{
    static const char* kDigits = "0123456789abcdef";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7e || c == '\\') {
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        } else {
            out += c;
        }
    }
}

} // namespace

std::string LogSafe(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendSafe(out, text);
    return out;
}

AccessLog::~AccessLog()
{
    Flush();
    if (ownsFile_ && out_)
        std::fclose(out_);
}

std::unique_ptr<AccessLog> AccessLog::Open(const std::string& where, std::string& outError)
{
    if (where == "off")
        return std::make_unique<AccessLog>(nullptr);
    if (where == "-")
        return std::make_unique<AccessLog>(stderr);
    std::FILE* file = std::fopen(where.c_str(), "a");
    if (!file) {
        outError = "cannot open the access log " + where + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<AccessLog>(file, true);
}

void AccessLog::Record(std::string_view address, std::string_view method, std::string_view path,
    int status, size_t bytes, std::chrono::microseconds duration)
{
    if (!out_)
        return;
    std::string line;
    line.reserve(96 + path.size());
    line += UtcStamp();
    line += ' ';
    AppendSafe(line, address);
    line += ' ';
    AppendSafe(line, method);
    line += ' ';
    AppendSafe(line, path);
    line += ' ' + std::to_string(status) + ' ' + std::to_string(bytes) + ' '
        + std::to_string(duration.count() / 1000) + '.'
        + std::to_string(duration.count() % 1000 / 100) + "ms\n";
    std::unique_lock<std::mutex> lock(mutex_);
    pending_ += line;
    if (pending_.size() >= kFlushBytes)
        WriteOut(lock);
}

void AccessLog::WriteOut(std::unique_lock<std::mutex>& pendingLock)
{
    // The batch is written outside the lock that requests append under, so they do not wait for
    // the disk; the write lock is taken first, so batches reach the file in the order they were
    // gathered.
    std::string batch;
    batch.swap(pending_);
    std::lock_guard<std::mutex> writing(writeMutex_);
    pendingLock.unlock();
    std::fwrite(batch.data(), 1, batch.size(), out_);
    std::fflush(out_);
}

void AccessLog::Flush()
{
    if (!out_)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!pending_.empty())
        WriteOut(lock);
}

} // namespace mirvella::server
