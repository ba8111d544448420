#pragma once
// One running mirvella-server: opens the data folder (database, secret, info text), builds the
// services and serves them over HTTPS with keep-alive, a thread pool, TCP_NODELAY and one write
// per answer. Tests run it in-process on a free port; main() runs it until a signal stops it.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/ServerConfig.h"

namespace mirvella::server {

class HttpsServer;
struct Services;
class WebPages;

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
    // Stops serving and joins the thread Start made. Safe to call more than once.
    void Stop();

private:
    Server() = default;

    std::unique_ptr<Services> services_;
    std::unique_ptr<WebPages> pages_;
    std::unique_ptr<HttpsServer> http_;
    std::thread thread_;
    std::atomic<bool> finished_{false}; // the thread Start made has left Run
    int port_ = 0;
    int listenFd_ = -1; // the listening socket, owned by the library
};

} // namespace mirvella::server
