#pragma once
// A scripted HTTPS peer on 127.0.0.1 for tests of the network code: the test adds its handlers
// to `server`, then Serve() binds a free port and serves it from a thread until the peer goes.

#include <httplib.h>

#include <chrono>
#include <thread>

#include "server/Certificates.h"

namespace mirvella::testing {

class HttpsPeer {
public:
    // `certs`: the test's own, from server::GenerateCertificates.
    explicit HttpsPeer(const server::CertFiles& certs)
        : server(certs.certFile.c_str(), certs.keyFile.c_str())
    {
    }
    ~HttpsPeer()
    {
        server.stop();
        if (serving.joinable())
            serving.join();
    }
    HttpsPeer(const HttpsPeer&) = delete;
    HttpsPeer& operator=(const HttpsPeer&) = delete;

    // Binds a free loopback port and serves it from a thread, waiting up to 10 s for the listen
    // loop to run (check server.is_running()); the port, or -1 when it cannot bind.
    int Serve()
    {
        int port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return port;
        serving = std::thread([this] { server.listen_after_bind(); });
        // A stop() that comes before the listen loop runs is missed and the join would hang.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server.is_running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port;
    }

    httplib::SSLServer server;

private:
    std::thread serving;
};

} // namespace mirvella::testing
