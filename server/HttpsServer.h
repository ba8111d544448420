#pragma once
// The HTTP library's TLS server with our own connection loop: each connection keeps one gathering
// stream (see TlsStream), so every answer leaves in a single write, and an idle keep-alive wait
// ends within a tenth of a second once the server stops.

#include <httplib.h>

#include <chrono>

namespace mirvella::server {

class HttpsServer final : public httplib::SSLServer {
public:
    using httplib::SSLServer::SSLServer;

private:
    // Runs the TLS handshake and then answers requests until the peer closes, the keep-alive
    // wait or count runs out, a request fails or the server stops. Always closes the socket.
    bool process_and_close_socket(socket_t sock) override;
    // True when a request's bytes are there, or arrive within the keep-alive time-out.
    bool WaitForRequest(SSL* ssl, int fd) const;
};

} // namespace mirvella::server
