#pragma once
// One running mirvella-server: opens the data folder (database, secret, info text), builds the
// services and routes and serves them over the HTTPS transport, with blocking requests on a
// worker pool. Tests run it in-process on a free port; main() runs it until a signal stops it.

#include <memory>
#include <string>
#include <thread>

#include "server/HttpsEngine.h"
#include "server/ServerConfig.h"

namespace mirvella::server {

class AccessLog;
class Router;
struct Services;
class WebPages;
class WorkerPool;

class Server {
public:
    // Opens the data folder (created when missing) and loads the certificate. nullptr with
    // outError set when a folder, the secret, the database or the certificate is unusable.
    static std::unique_ptr<Server> Create(const ServerConfig& config, std::string& outError);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the address and port (port 0: a free one). false with outError set when it cannot.
    bool Bind(std::string& outError);
    // The bound port; 0 before Bind.
    int Port() const { return port_; }
    // Serves until Stop; false when serving failed. Call after Bind.
    bool Run();
    // Binds and serves on a thread of its own; false with outError set when binding fails.
    bool Start(std::string& outError);
    // Stops serving, joins the thread Start made and waits for the requests being handled.
    // Safe to call more than once, from any thread.
    void Stop();

    // What the transport has refused or cut off so far.
    TransportCounters Counters() const;
    // Connections open now.
    int OpenConnections() const;
    // The bytes open connections hold in request and answer buffers (HttpsEngine::BufferedBytes).
    size_t BufferedBytes() const;

private:
    Server() = default;

    // Destroyed from the bottom up, after Stop has emptied the pool (its jobs hold connections
    // of the engine): the engine, the pool, then what the handlers use.
    std::unique_ptr<Services> services_;
    std::unique_ptr<AccessLog> log_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<WebPages> pages_;
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<HttpsEngine> engine_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace mirvella::server
