#include "server/TlsStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace mirvella::server {

namespace {

// Waits up to timeout for the socket to become readable; false on a time-out or an error.
bool WaitReadable(int fd, std::chrono::milliseconds timeout)
{
    pollfd entry{fd, POLLIN, 0};
    for (;;) {
        int ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return false;
    }
}

// The numeric address and port that `name` (getpeername or getsockname) gives for the socket; an
// empty address when it has none.
void Describe(int fd, int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (name(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        address.ss_family = AF_UNSPEC;
    char text[INET6_ADDRSTRLEN] = {};
    ip.clear();
    port = 0;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        if (::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text))
            ip = text;
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text))
            ip = text;
        port = ntohs(v6.sin6_port);
    }
}

} // namespace

TlsStream::TlsStream(SSL* ssl, int fd, std::chrono::milliseconds readTimeout)
    : ssl_(ssl)
    , fd_(fd)
    , readTimeout_(readTimeout)
{
    Describe(fd_, ::getpeername, remoteIp_, remotePort_);
    Describe(fd_, ::getsockname, localIp_, localPort_);
}

bool TlsStream::is_readable() const
{
    return SSL_pending(ssl_) > 0 || WaitReadable(fd_, readTimeout_);
}

bool TlsStream::is_writable() const
{
    return !hasFailed_;
}

ssize_t TlsStream::read(char* ptr, size_t size)
{
    // A reply the peer waits for (such as "100 Continue") must leave before we wait for it.
    if (!Flush())
        return -1;
    // No poll first: the socket's receive time-out bounds the wait as well, and the connection
    // loop has just seen the request's bytes arrive, so a poll would only repeat that call.
    int got = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (got > 0)
        return got;
    return SSL_get_error(ssl_, got) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

ssize_t TlsStream::write(const char* ptr, size_t size)
{
    if (hasFailed_)
        return -1;
    pending_.append(ptr, size);
    if (pending_.size() >= kFlushBytes && !Flush())
        return -1;
    return static_cast<ssize_t>(size);
}

bool TlsStream::Flush()
{
    if (hasFailed_)
        return false;
    if (pending_.empty())
        return true;
    // One call: OpenSSL cuts it into records of at most 16 KiB, so a small answer is one record.
    // The socket is blocking with a send time-out, and partial writes are off, so it is all or
    // an error.
    size_t written = 0;
    int result = SSL_write_ex(ssl_, pending_.data(), pending_.size(), &written);
    pending_.clear();
    if (result != 1) {
        hasFailed_ = true;
        return false;
    }
    return true;
}

void TlsStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    ip = remoteIp_;
    port = remotePort_;
}

void TlsStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    ip = localIp_;
    port = localPort_;
}

} // namespace mirvella::server
