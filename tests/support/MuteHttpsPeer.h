#pragma once
// An HTTPS peer on 127.0.0.1 that completes the TLS handshake, reads every request and never
// answers while it lives: the connection is up and quiet, so no connect time-out ends the wait
// and only the caller's own deadline (or a stall limit) can.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "server/Certificates.h"
#include "tests/support/HttpsPeer.h"

namespace mirvella::testing {

class MuteHttpsPeer {
public:
    // `certs`: the test's own, from server::GenerateCertificates. Port() is -1 when no loopback
    // port could be bound.
    explicit MuteHttpsPeer(const server::CertFiles& certs)
        : peer(certs)
    {
        auto hold = [this](const httplib::Request&, httplib::Response& res) {
            requests.fetch_add(1);
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return released; });
            res.status = 503; // the peer is going; whoever still listens gets a failure
        };
        peer.server.Get(".*", hold);
        peer.server.Post(".*", hold);
        port = peer.Serve();
    }
    // Lets the held requests go, then the peer stops.
    ~MuteHttpsPeer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        wake.notify_all();
    }
    MuteHttpsPeer(const MuteHttpsPeer&) = delete;
    MuteHttpsPeer& operator=(const MuteHttpsPeer&) = delete;

    int Port() const { return port; }
    std::string SiteUrl() const
    {
        return "https://127.0.0.1:" + std::to_string(port) + "/mirvella/";
    }
    // Requests that came through the handshake whole and are being held.
    int Requests() const { return requests.load(); }

private:
    // Declared before the server so that they outlive its request threads.
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::atomic<int> requests{0};
    HttpsPeer peer;
    int port = -1;
};

} // namespace mirvella::testing
