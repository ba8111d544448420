#include "server/ServerConfig.h"

#include <charconv>

namespace mirvella::server {

namespace {

bool ParseInt(std::string_view text, int64_t low, int64_t high, int64_t& out)
{
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low
        || value > high)
        return false;
    out = value;
    return true;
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
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view flag = args[i];
        if (i + 1 >= args.size()) {
            outError = "missing value after " + std::string(flag);
            return std::nullopt;
        }
        std::string_view value = args[++i];
        int64_t number = 0;
        if (flag == "--listen") {
            config.listen = value;
        } else if (flag == "--port") {
            if (!ParseInt(value, 0, 65535, number)) {
                outError = "--port takes a number from 0 to 65535";
                return std::nullopt;
            }
            config.port = static_cast<int>(number);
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
                return std::nullopt;
            }
            config.basePath = value;
        } else if (flag == "--app-id") {
            if (!IsValidAppId(value)) {
                outError = "--app-id takes letters, digits, '.', '_' and '-'";
                return std::nullopt;
            }
            config.appId = value;
        } else if (flag == "--threads") {
            if (!ParseInt(value, 1, 1024, number)) {
                outError = "--threads takes a number from 1 to 1024";
                return std::nullopt;
            }
            config.threads = static_cast<int>(number);
        } else if (flag == "--hash-cost") {
            auto cost = ParseHashCost(value);
            if (!cost) {
                outError = "--hash-cost takes interactive, moderate, sensitive or min";
                return std::nullopt;
            }
            config.verifier.cost = *cost;
        } else if (flag == "--max-reports") {
            if (!ParseInt(value, 1, 100000000, number)) {
                outError = "--max-reports takes a number from 1 to 100000000";
                return std::nullopt;
            }
            config.maxReports = number;
        } else {
            outError = "unknown flag " + std::string(flag);
            return std::nullopt;
        }
    }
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
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view flag = args[i];
        if (i + 1 >= args.size()) {
            outError = "missing value after " + std::string(flag);
            return std::nullopt;
        }
        std::string_view value = args[++i];
        if (flag == "--out") {
            request.outDir = value;
        } else if (flag == "--host") {
            if (value.empty() || value.size() > 253) {
                outError = "--host takes an IP address or a host name";
                return std::nullopt;
            }
            request.host = value;
        } else {
            outError = "unknown flag " + std::string(flag);
            return std::nullopt;
        }
    }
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
           "\n"
           "Serves the app's info text (DATA/info.txt), level files (CONTENT/<level key>), event\n"
           "reports, the account service and its web pages over HTTPS only. The token secret\n"
           "lives in DATA/server.secret (mode 0600) unless --secret-file names another file.\n"
           "gen-cert writes ca.pem (point the app at it), cert.pem and key.pem into DIR.\n";
}

} // namespace mirvella::server
