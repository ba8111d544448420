#include "server/HttpsServer.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "server/TlsStream.h"

namespace mirvella::server {

namespace {

// How often an idle connection looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheck{100};

std::chrono::milliseconds Milliseconds(time_t seconds, time_t microseconds)
{
    return std::chrono::milliseconds(seconds * 1000 + microseconds / 1000);
}

// Bounds every blocking read and write of the socket, the handshake's too.
void SetSocketTimeouts(int fd, std::chrono::milliseconds read, std::chrono::milliseconds write)
{
    auto toTimeval = [](std::chrono::milliseconds value) {
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(value.count() / 1000);
        tv.tv_usec = static_cast<suseconds_t>(value.count() % 1000 * 1000);
        return tv;
    };
    timeval readTv = toTimeval(read);
    timeval writeTv = toTimeval(write);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &readTv, sizeof readTv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &writeTv, sizeof writeTv);
}

// A peer that has gone makes a write raise SIGPIPE; this thread takes the error code instead.
void BlockBrokenPipeSignal()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

} // namespace

bool HttpsServer::WaitForRequest(SSL* ssl, int fd) const
{
    if (SSL_pending(ssl) > 0)
        return true;
    auto deadline
        = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    pollfd entry{fd, POLLIN, 0};
    while (svr_sock_ != INVALID_SOCKET) {
        int ready = ::poll(&entry, 1, static_cast<int>(kStopCheck.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    return false;
}

bool HttpsServer::process_and_close_socket(socket_t sock)
{
    BlockBrokenPipeSignal();
    auto readTimeout = Milliseconds(read_timeout_sec_, read_timeout_usec_);
    SetSocketTimeouts(sock, readTimeout, Milliseconds(write_timeout_sec_, write_timeout_usec_));
    bool isAnswered = false;
    bool isClean = false; // the last exchange ended without a TLS or socket error
    SSL* ssl = SSL_new(ssl_context());
    if (ssl && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1) {
        TlsStream stream(ssl, sock, readTimeout);
        isClean = true;
        for (size_t left = keep_alive_max_count_; left > 0 && WaitForRequest(ssl, sock); --left) {
            bool isClosed = false;
            isAnswered = process_request(
                stream, left == 1, isClosed, [ssl](httplib::Request& req) { req.ssl = ssl; });
            isClean = stream.Flush();
            if (!isAnswered || !isClean || isClosed)
                break;
        }
    }
    if (ssl) {
        // close_notify only on a connection still in good order; a broken one is just dropped.
        if (isClean)
            SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return isAnswered;
}

} // namespace mirvella::server
