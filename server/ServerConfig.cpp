#include "server/ServerConfig.h"

#include "platform/text/Fields.h"

namespace mirvella::server {

namespace {

// `value` of `flag` as a whole number from low to high; std::nullopt with outError set when it is
// not one.
std::optional<int64_t> ReadNumber(
    std::string_view flag, std::string_view value, int64_t low, int64_t high, std::string& outError)
{
    std::optional<int64_t> number = text::ParseDecimal<int64_t>(value);
    if (!number || *number < low || *number > high) {
        outError = std::string(flag) + " takes a number from " + std::to_string(low) + " to "
            + std::to_string(high);
        return std::nullopt;
    }
    return number;
}

// Hands each flag and its value, in order, to `read`, which sets outError when it refuses one.
// false when a flag has no value (outError set) or `read` refused.
template <typename Read>
bool ReadFlags(std::span<const std::string_view> args, std::string& outError, Read read)
{
    for (size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            outError = "missing value after " + std::string(args[i]);
            return false;
        }
        if (!read(args[i], args[i + 1]))
            return false;
    }
    return true;
}

// Always false, with outError naming the flag.
bool RefuseUnknown(std::string_view flag, std::string& outError)
{
    outError = "unknown flag " + std::string(flag);
    return false;
}

bool IsSafePathChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'
        || c == '-' || c == '_' || c == '.';
}

bool IsValidAppId(std::string_view id)
{
    if (id.empty() || id.size() > 128)
        return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool IsValidBasePath(std::string_view path)
{
    constexpr std::string_view kTail = "/mirvella/";
    if (path.size() < kTail.size() || path.substr(path.size() - kTail.size()) != kTail
        || path.front() != '/')
        return false;
    for (char c : path) {
        if (!IsSafePathChar(c))
            return false;
    }
    return path.find("//") == std::string_view::npos && path.find("/./") == std::string_view::npos
        && path.find("/../") == std::string_view::npos;
}

std::optional<ServerConfig> ParseServerArgs(
    std::span<const std::string_view> args, std::string& outError)
{
    ServerConfig config;
    bool isRead = ReadFlags(args, outError, [&](std::string_view flag, std::string_view value) {
        if (flag == "--listen") {
            config.listen = value;
        } else if (flag == "--port") {
            auto port = ReadNumber(flag, value, 0, 65535, outError);
            if (!port)
                return false;
            config.port = static_cast<int>(*port);
        } else if (flag == "--data-dir") {
            config.dataDir = value;
        } else if (flag == "--content") {
            config.contentDir = value;
        } else if (flag == "--cert") {
            config.certFile = value;
        } else if (flag == "--key") {
            config.keyFile = value;
        } else if (flag == "--secret-file") {
            config.secretFile = value;
        } else if (flag == "--base-path") {
            if (!IsValidBasePath(value)) {
                outError = "--base-path must start with / and end with /mirvella/";
                return false;
            }
            config.basePath = value;
        } else if (flag == "--app-id") {
            if (!IsValidAppId(value)) {
                outError = "--app-id takes letters, digits, '.', '_' and '-'";
                return false;
            }
            config.appId = value;
        } else if (flag == "--threads") {
            auto threads = ReadNumber(flag, value, 1, 1024, outError);
            if (!threads)
                return false;
            config.threads = static_cast<int>(*threads);
        } else if (flag == "--hash-cost") {
            auto cost = ParseHashCost(value);
            if (!cost) {
                outError = "--hash-cost takes interactive, moderate, sensitive or min";
                return false;
            }
            config.verifier.cost = *cost;
        } else if (flag == "--max-reports") {
            auto maxReports = ReadNumber(flag, value, 1, 100000000, outError);
            if (!maxReports)
                return false;
            config.maxReports = *maxReports;
        } else {
            return RefuseUnknown(flag, outError);
        }
        return true;
    });
    if (!isRead)
        return std::nullopt;
    const char* missing = config.dataDir.empty() ? "--data-dir"
        : config.contentDir.empty()              ? "--content"
        : config.certFile.empty()                ? "--cert"
        : config.keyFile.empty()                 ? "--key"
                                                 : nullptr;
    if (missing) {
        outError = std::string(missing) + " is required";
        return std::nullopt;
    }
    return config;
}

std::optional<CertRequest> ParseGenCertArgs(
    std::span<const std::string_view> args, std::string& outError)
{
    CertRequest request;
    bool isRead = ReadFlags(args, outError, [&](std::string_view flag, std::string_view value) {
        if (flag == "--out") {
            request.outDir = value;
        } else if (flag == "--host") {
            if (value.empty() || value.size() > 253) {
                outError = "--host takes an IP address or a host name";
                return false;
            }
            request.host = value;
        } else {
            return RefuseUnknown(flag, outError);
        }
        return true;
    });
    if (!isRead)
        return std::nullopt;
    if (request.outDir.empty()) {
        outError = "--out is required";
        return std::nullopt;
    }
    return request;
}

std::string ServerUsage()
{
    return "usage: mirvella-server [--listen ADDR] [--port N] --data-dir DIR --content DIR\n"
           "                       --cert FILE --key FILE [--base-path /mirvella/]\n"
           "                       [--app-id ID] [--threads N] [--hash-cost interactive]\n"
           "                       [--secret-file FILE] [--max-reports N]\n"
           "       mirvella-server gen-cert --out DIR [--host 127.0.0.1]\n"
           "       mirvella-server --help | --version\n"
           "\n"
           "Serves the app's info text (DATA/info.txt), level files (CONTENT/<level key>), event\n"
           "reports, the account service and its web pages over HTTPS only. The token secret\n"
           "lives in DATA/server.secret (mode 0600) unless --secret-file names another file.\n"
           "gen-cert writes ca.pem (point the app at it), cert.pem and key.pem into DIR.\n";
}

} // namespace mirvella::server
