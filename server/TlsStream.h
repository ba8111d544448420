#pragma once
// One TLS connection as the HTTP library's stream. Writes are gathered and leave in one SSL_write
// when the answer is complete (or before the next read), so a small answer is one TLS record and
// one segment instead of a record for its head and another for its body.

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <string>

namespace mirvella::server {

class TlsStream final : public httplib::Stream {
public:
    // Gathered bytes past this size leave at once, so a large answer is not held whole.
    static constexpr size_t kFlushBytes = 64 * 1024;

    TlsStream(SSL* ssl, int fd, std::chrono::milliseconds readTimeout);

    // True when a byte can be read within the read time-out.
    bool is_readable() const override;
    // True until a write has failed: writes are gathered, so there is nothing to wait for.
    bool is_writable() const override;
    // Sends what is gathered, then reads. -1 on a time-out (the socket's receive time-out, which
    // the owner sets to the read time-out) or a TLS or socket error, 0 at the peer's end of the
    // stream.
    ssize_t read(char* ptr, size_t size) override;
    // Gathers the bytes; -1 once a write has failed.
    ssize_t write(const char* ptr, size_t size) override;
    // The library asks for both addresses on every request; they are read once per connection.
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return fd_; }

    // Sends what is gathered in one write. false when the write failed (the socket's send
    // time-out bounds it); later writes then fail too.
    bool Flush();

private:
    SSL* ssl_;
    int fd_;
    std::chrono::milliseconds readTimeout_;
    std::string pending_; // answer bytes not yet sent
    bool hasFailed_ = false;
    std::string remoteIp_; // empty when the socket has no peer address
    int remotePort_ = 0;
    std::string localIp_;
    int localPort_ = 0;
};

} // namespace mirvella::server
