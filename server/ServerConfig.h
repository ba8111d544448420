#pragma once
// The settings of one server run, read from the command line: where it listens, its data and
// content folders, its certificate, the base path and app id of its URLs, and the limits that
// guard the account service.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/ProxyHeader.h"
#include "server/RateLimiter.h"
#include "server/TokenVerifier.h"

namespace mirvella::server {

// A shared address (a household, an office) gets a few more free failures than one login.
inline RateLimitPolicy AddressLimits()
{
    RateLimitPolicy policy;
    policy.freeFailures = 10;
    return policy;
}

// A login's failures from every address: waits stay short (the owner signing in from a new
// place waits seconds, not minutes) and the hourly cap of 100 bounds the guessing in all.
inline RateLimitPolicy LoginLimits()
{
    RateLimitPolicy policy;
    policy.freeFailures = 10;
    policy.maxDelay = std::chrono::milliseconds(2000);
    return policy;
}

// Event reports per client address: a few a minute is more than a failing download sends.
inline RateLimitPolicy ReportLimitsPerAddress()
{
    RateLimitPolicy policy;
    policy.maxFailures = 10;
    policy.freeFailures = 10;
    policy.window = std::chrono::seconds(60);
    return policy;
}

// Event reports from all addresses together, so the kept reports cannot be replaced in minutes.
inline RateLimitPolicy ReportLimitsInAll()
{
    RateLimitPolicy policy = ReportLimitsPerAddress();
    policy.maxFailures = 120;
    policy.freeFailures = 120;
    return policy;
}

// Account creation is counted like a failure, without waits: at most 30 an hour per address.
inline RateLimitPolicy CreateLimits()
{
    RateLimitPolicy policy;
    policy.maxFailures = 30;
    policy.freeFailures = 30;
    return policy;
}

// Event-loop threads: half the cores, at least 2 and at most 8. One loop serves some 60,000
// small requests a second; more loops spread few busy connections thinly, so a request more
// often wakes a sleeping thread, and the rest of the cores are left to the kernel's network
// work and the workers.
inline int DefaultLoopThreads()
{
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency() / 2), 2, 8);
}

// What one connection may take from the server, and how long each stage of it may last. Past a
// limit the connection is answered (408, 413, 429, 431, 503) or closed, and counted.
struct TransportLimits {
    int loopThreads = DefaultLoopThreads();        // event-loop threads (connections, TLS)
    size_t maxQueuedJobs = 1024;                   // requests waiting for a worker, then "busy"
    int maxConnections = 20000;                    // open connections in all
    int maxPerAddress = 256;                       // open connections from one client address
    size_t maxHeadBytes = 8 * 1024;                // request line and header lines together
    int maxHeadLines = 100;                        // header lines of one request
    size_t maxBodyBytes = 80 * 1024;               // one archive and a few short fields
    std::chrono::milliseconds handshake{10000};    // from accept to the end of the handshake
    std::chrono::milliseconds head{10000};         // from a request's first byte to its head's end
    std::chrono::milliseconds bodyProgress{10000}; // longest wait for more of a body
    std::chrono::milliseconds idle{5000};          // keep-alive wait for the next request
    std::chrono::milliseconds write{10000};        // to send one answer
    std::chrono::milliseconds linger{2000};        // reading what a refused client still sends
    // -- balancer: peers whose connections begin with the learner's address (IP text, as
    // boost::asio writes it); any other peer's first bytes are never read as such a header.
    std::vector<std::string> trustedProxies;
    size_t maxProxyHeaderBytes = kDefaultMaxProxyHeaderBytes; // under the handshake's deadline
};

struct ServerConfig {
    std::string listen = "127.0.0.1";
    int port = 8443;               // 0: any free port (tests)
    std::filesystem::path dataDir; // database, secret file, info text
    std::string database; // "sqlite:PATH" or "postgresql://…"; empty: sqlite:DATA/server.sqlite
    std::filesystem::path contentDir;    // level files, one per level key
    std::filesystem::path certFile;      // PEM certificate chain
    std::filesystem::path keyFile;       // PEM private key
    std::filesystem::path secretFile;    // empty: dataDir / "server.secret"
    std::string basePath = "/mirvella/"; // starts with "/", ends with "/mirvella/"
    std::string appId = "com.TambleStudios.Mirvella";
    int threads = 32;                                // worker threads for blocking requests
    int64_t maxReports = 10000;                      // event reports kept
    VerifierSettings verifier;                       // token hashing and remembering
    RateLimitPolicy accountLimits;                   // failed sign-ins per login and address
    RateLimitPolicy loginLimits = LoginLimits();     // failed sign-ins per login from anywhere
    RateLimitPolicy addressLimits = AddressLimits(); // failed sign-ins per client address
    RateLimitPolicy createLimits = CreateLimits();   // accounts created per client address
    RateLimitPolicy reportLimits = ReportLimitsPerAddress(); // event reports per address
    RateLimitPolicy allReportLimits = ReportLimitsInAll();   // event reports from everyone
    std::chrono::seconds sessionLife{900};                   // data-management sign-in
    std::chrono::milliseconds levelRecheck{1000}; // a rebuilt level file is served after this
    TransportLimits transport;                    // connections, deadlines, sizes
    bool init = false;                 // --init: a new database in place of an empty file
    std::string accessLog = "-";       // "-": standard error, "off", or a file
    int64_t (*limitClock)() = nullptr; // Unix ms of the shared limits; nullptr: the system's
};

// The database the server opens: `config.database`, or the SQLite file in the data folder.
std::string DatabaseUrl(const ServerConfig& config);

// Whether `path` is a usable base path: "/" + safe segments + "mirvella/".
bool IsValidBasePath(std::string_view path);

// Parses the flags after the program name, from a table that also writes the help. std::nullopt
// with outError set on an unknown flag, a missing value, a value out of range, or a missing
// required flag (--data-dir, --content, --cert, --key).
std::optional<ServerConfig> ParseServerArgs(
    std::span<const std::string_view> args, std::string& outError);

struct CertRequest {
    std::filesystem::path outDir;
    std::string host = "127.0.0.1";
    bool force = false; // --force: replace files already there
};

// Parses the flags after "gen-cert" (--out DIR, --host NAME, --force). std::nullopt with
// outError set when --out is missing or a flag is unknown.
std::optional<CertRequest> ParseGenCertArgs(
    std::span<const std::string_view> args, std::string& outError);

// The line a started server prints: where it serves, its threads and caps, and its database
// (never a password).
std::string StartLine(const ServerConfig& config, int port);

// The command-line help: every flag with its default, and the fixed limits.
std::string ServerUsage();

} // namespace mirvella::server
