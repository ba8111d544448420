#pragma once
// Sockets on 127.0.0.1 that tests of the network code need: a peer that takes connections and
// never answers (for time-outs), and a port that is free at the time of asking.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace mirvella::testing {

// A listening socket on a free loopback port; connections wait in its backlog unanswered.
class SilentPeer {
public:
    SilentPeer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPeer() { ::close(fd_); }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    int Port() const { return port_; }
    std::string SiteUrl() const
    {
        return "https://127.0.0.1:" + std::to_string(port_) + "/mirvella/";
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port nothing listens on once this returns.
inline int FreePort()
{
    return SilentPeer().Port();
}

} // namespace mirvella::testing
