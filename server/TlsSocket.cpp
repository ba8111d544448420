/*
 * Runs the server side of TLS over an Asio TCP socket without blocking. Handshake, ReadSome and
 * Write all go through Attempt, which tries the OpenSSL call and, when OpenSSL must wait for the
 * socket, waits and tries again. The caller keeps this object, the socket and the buffer alive
 * until done runs, which may happen before the call returns.
 */
#include "server/TlsSocket.h"

#include <openssl/err.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>

#include <climits>

namespace mirvella::server {

namespace asio = boost::asio;
using boost::system::error_code;

TlsSocket::TlsSocket(asio::ip::tcp::socket& socket, SSL_CTX* ctx)
    : socket_(socket)
{
    error_code ignored;
    // On a blocking socket OpenSSL would hold up the thread instead of asking for a wait.
    socket_.non_blocking(true, ignored);
    ssl_ = SSL_new(ctx);
    if (ssl_)
        SSL_set_fd(ssl_, socket_.native_handle());
}

TlsSocket::~TlsSocket()
{
    SSL_free(ssl_);
}

void TlsSocket::Handshake(Done done)
{
    Attempt(Op::Handshake, nullptr, 0, std::move(done));
}

void TlsSocket::ReadSome(char* data, size_t size, Done done)
{
    Attempt(Op::Read, data, size, std::move(done));
}

void TlsSocket::Write(std::string_view bytes, Done done)
{
    Attempt(Op::Write, const_cast<char*>(bytes.data()), bytes.size(), std::move(done));
}

void TlsSocket::Attempt(Op op, char* data, size_t size, Done done)
{
    if (!ssl_ || !socket_.is_open()) {
        done(asio::error::bad_descriptor, 0);
        return;
    }
    // SSL_get_error also looks at the thread's error queue, so an old entry could distort the
    // verdict on this call.
    ERR_clear_error();
    size_t moved = 0;
    int result = 0;
    int capped = static_cast<int>(std::min<size_t>(size, INT_MAX));
    switch (op) {
    case Op::Handshake:
        result = SSL_accept(ssl_);
        break;
    case Op::Read:
        result = SSL_read_ex(ssl_, data, static_cast<size_t>(capped), &moved);
        break;
    case Op::Write:
        // Without partial writes a retry must pass the same bytes, which it does.
        result = SSL_write_ex(ssl_, data, size, &moved);
        break;
    }
    if (result == 1) {
        done(error_code(), moved);
        return;
    }
    int error = SSL_get_error(ssl_, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        // The direction comes from OpenSSL, not from op: a read may first have to send protocol
        // data, and a write may have to receive some.
        auto wait = error == SSL_ERROR_WANT_READ ? asio::ip::tcp::socket::wait_read
                                                 : asio::ip::tcp::socket::wait_write;
        socket_.async_wait(
            wait, [this, op, data, size, done = std::move(done)](const error_code& ec) mutable {
                if (ec) {
                    done(ec, 0);
                    return;
                }
                Attempt(op, data, size, std::move(done));
            });
        return;
    }
    ERR_clear_error();
    // Only a close announced by the peer's TLS counts as the end of the stream; other failures, a
    // bare disconnect included, are reported as a reset.
    done(error == SSL_ERROR_ZERO_RETURN ? error_code(asio::error::eof)
                                        : error_code(asio::error::connection_reset),
        0);
}

} // namespace mirvella::server
