#include "server/AccessLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace mirvella::server {

namespace {

constexpr size_t kFlushBytes = 32 * 1024;

std::string UtcStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return stamp;
}

} // namespace

std::string LogSafe(std::string_view text)
{
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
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
    std::string line = UtcStamp() + " " + LogSafe(address) + " " + LogSafe(method) + " "
        + LogSafe(path) + " " + std::to_string(status) + " " + std::to_string(bytes) + " "
        + std::to_string(duration.count() / 1000) + "."
        + std::to_string(duration.count() % 1000 / 100) + "ms\n";
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ += line;
    if (pending_.size() >= kFlushBytes) {
        std::fwrite(pending_.data(), 1, pending_.size(), out_);
        std::fflush(out_);
        pending_.clear();
    }
}

void AccessLog::Flush()
{
    if (!out_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty())
        return;
    std::fwrite(pending_.data(), 1, pending_.size(), out_);
    std::fflush(out_);
    pending_.clear();
}

} // namespace mirvella::server
