#pragma once
// The HTTPS transport: an event loop on a few threads that accepts connections, runs their TLS
// handshakes, reads each request within its deadlines and limits, hands it to the router (a
// blocking handler goes to the worker pool) and sends the answer in one write. A waiting
// connection holds no thread; a connection that is too slow, too large or one too many is
// answered or closed, and counted.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "server/ServerConfig.h"

namespace mirvella::server {

class AccessLog;
class Router;
class WorkerPool;

// What the transport has refused or cut off since it started.
struct TransportCounters {
    uint64_t refusedConnections = 0; // over the limit in all or per address: closed at accept
    uint64_t handshakeFailures = 0;  // handshake failed or ran out of time
    uint64_t plainHttp = 0;          // plain HTTP on the TLS port: answered 400
    uint64_t headTimeouts = 0;       // the head did not come in time: 408
    uint64_t bodyTimeouts = 0;       // the body stalled: 408
    uint64_t idleCloses = 0;         // keep-alive wait over
    uint64_t headTooLarge = 0;       // head over its size or line count: 431
    uint64_t bodyTooLarge = 0;       // body over its cap: 413
    uint64_t badRequests = 0;        // malformed: 400
    uint64_t writeTimeouts = 0;      // an answer was not taken in time
    uint64_t busy = 0;               // worker queue full: 503

    // -- balancer: a trusted balancer's connection that did not begin with a valid header
    uint64_t proxyHeaderFailures = 0;
};

class HttpsEngine {
public:
    HttpsEngine(
        const TransportLimits& limits, const Router& router, WorkerPool& pool, AccessLog& log);
    ~HttpsEngine();
    HttpsEngine(const HttpsEngine&) = delete;
    HttpsEngine& operator=(const HttpsEngine&) = delete;

    // Loads the PEM certificate chain and key and sets the protocol versions, suites and groups.
    // false with outError saying why (the system's or OpenSSL's reason).
    bool LoadCertificate(const std::filesystem::path& certFile,
        const std::filesystem::path& keyFile, std::string& outError);
    // Listens on `address`:`port` (0: a free port). false with outError saying why.
    bool Bind(const std::string& address, int port, std::string& outError);
    // The bound port; 0 before Bind.
    int Port() const;
    // Serves on this thread and the loop's other threads until Stop. Call after Bind.
    void Run();
    // Stops accepting, closes every connection and makes Run return. Safe from any thread, more
    // than once, and before Run has begun.
    void Stop();

    TransportCounters Counters() const;
    // Connections open now.
    int OpenConnections() const;
    // The heap bytes the open connections hold in their request and answer buffers, counted on
    // each loop between two of its steps (a step under way is seen finished). Call while Run
    // serves, from a thread that is not a loop's.
    size_t BufferedBytes() const;

    struct Core;

private:
    std::unique_ptr<Core> core_;
};

} // namespace mirvella::server
