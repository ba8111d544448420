#pragma once
// TLS on a connected socket the event loop owns: OpenSSL reads and writes the descriptor
// itself (non-blocking), and when it wants the socket readable or writable the step waits for
// that on the loop and is tried again. No copy passes through an in-memory pair, and with
// OpenSSL's buffers released when empty an idle connection keeps only its session state, a few
// kilobytes. Every call and its handler run on the connection's loop thread; closing the socket
// ends a pending wait with an error.

#include <openssl/ssl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <functional>
#include <string_view>

namespace mirvella::server {

class TlsSocket {
public:
    using Done = std::function<void(const boost::system::error_code&, size_t)>;

    // Takes the server context; the socket is made non-blocking and stays the caller's.
    TlsSocket(boost::asio::ip::tcp::socket& socket, SSL_CTX* ctx);
    ~TlsSocket();
    TlsSocket(const TlsSocket&) = delete;
    TlsSocket& operator=(const TlsSocket&) = delete;

    // Runs the server side of the handshake; `done` gets 0 bytes.
    void Handshake(Done done);
    // Reads what is there, at most `size` bytes (at least one); eof when the peer closed.
    void ReadSome(char* data, size_t size, Done done);
    // Whether OpenSSL holds received bytes not yet read (a read would not wait for the socket).
    bool HasPending() const { return ssl_ && SSL_has_pending(ssl_) == 1; }
    // Writes all of `bytes` (one record when it fits in one); the caller keeps them alive.
    void Write(std::string_view bytes, Done done);

private:
    enum class Op { Handshake, Read, Write };
    // Tries the operation once; waits for the socket and tries again while OpenSSL asks for it.
    void Attempt(Op op, char* data, size_t size, Done done);

    boost::asio::ip::tcp::socket& socket_;
    SSL* ssl_ = nullptr;
};

} // namespace mirvella::server
