#pragma once
// A connection to the test server below the HTTP client: plain TCP from a chosen loopback
// address, then TLS with the client settings a test picks, raw bytes in and out, and reads that
// tell a closed connection from one that merely sent nothing (a receive time-out of 5 s, far
// past any deadline the tests give the server).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>

#include "tests/server/TestServer.h"

namespace mirvella::server::testing {

enum class ReadOutcome { Data, Closed, TimedOut };

struct TlsOptions {
    const char* ciphers = nullptr; // TLS 1.2 cipher list; nullptr: OpenSSL's default
    const char* groups = nullptr;  // key-exchange groups in the client's order
    int maxVersion = 0;            // 0: the newest
    int minVersion = 0;            // 0: OpenSSL's default
};

class RawConnection {
public:
    // Connects over TCP from `source` (any 127.x.y.z address) to the server's port.
    explicit RawConnection(const TestServer& server, const char* source = "127.0.0.1")
        : server_(server)
    {
        // A server that closes while a test still writes must fail the write, not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(server.Port()));
        isConnected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool IsConnected() const { return isConnected_; }
    // Ends the sending side, as a peer that has sent all it will.
    void CloseSending() { ::shutdown(fd_, SHUT_WR); }

    // Runs the TLS handshake, verifying the server against the test's CA.
    bool Handshake(const TlsOptions& options = {})
    {
        ctx_.reset(SSL_CTX_new(TLS_client_method()));
        SSL_CTX_load_verify_locations(ctx_.get(), server_.Certs().caFile.c_str(), nullptr);
        SSL_CTX_set_verify(ctx_.get(), SSL_VERIFY_PEER, nullptr);
        if (options.ciphers)
            SSL_CTX_set_cipher_list(ctx_.get(), options.ciphers);
        if (options.groups)
            SSL_CTX_set1_groups_list(ctx_.get(), options.groups);
        if (options.maxVersion)
            SSL_CTX_set_max_proto_version(ctx_.get(), options.maxVersion);
        // An old version must be offered for the server to refuse it.
        if (options.maxVersion && options.maxVersion < TLS1_2_VERSION)
            SSL_CTX_set_security_level(ctx_.get(), 0);
        if (options.minVersion)
            SSL_CTX_set_min_proto_version(ctx_.get(), options.minVersion);
        ssl_.reset(SSL_new(ctx_.get()));
        SSL_set_fd(ssl_.get(), fd_);
        return SSL_connect(ssl_.get()) == 1;
    }
    SSL* Ssl() const { return ssl_.get(); }

    // Sends over TLS after Handshake, else as plain bytes.
    bool Send(const std::string& bytes)
    {
        if (ssl_) {
            size_t written = 0;
            return SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &written) == 1;
        }
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
            == static_cast<ssize_t>(bytes.size());
    }

    // Reads what comes until the server closes or `until` appears; the outcome of the last read.
    ReadOutcome Read(std::string& out, const std::string& until = {})
    {
        for (;;) {
            ReadOutcome outcome = ReadOnce(out);
            if (outcome != ReadOutcome::Data
                || (!until.empty() && out.find(until) != std::string::npos))
                return outcome;
        }
    }

    // Reads until a whole answer (head and Content-Length body) is there; its text, or empty
    // when the connection closed or went silent first.
    std::string ReadAnswer()
    {
        std::string text;
        while (ReadOnce(text) == ReadOutcome::Data) {
            size_t end = text.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            size_t at = text.find("Content-Length: ");
            size_t length = at == std::string::npos ? 0 : std::stoul(text.substr(at + 16));
            if (text.size() >= end + 4 + length)
                return text;
        }
        return {};
    }

private:
    ReadOutcome ReadOnce(std::string& out)
    {
        char buffer[16 * 1024];
        if (ssl_) {
            size_t got = 0;
            if (SSL_read_ex(ssl_.get(), buffer, sizeof buffer, &got) == 1) {
                out.append(buffer, got);
                return ReadOutcome::Data;
            }
            int error = SSL_get_error(ssl_.get(), 0);
            bool isTimeout
                = error == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK);
            return isTimeout ? ReadOutcome::TimedOut : ReadOutcome::Closed;
        }
        ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got > 0) {
            out.append(buffer, static_cast<size_t>(got));
            return ReadOutcome::Data;
        }
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? ReadOutcome::TimedOut
                                                                    : ReadOutcome::Closed;
    }

    struct CtxFree {
        void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
    };
    struct SslFree {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };
    const TestServer& server_;
    std::unique_ptr<SSL_CTX, CtxFree> ctx_;
    std::unique_ptr<SSL, SslFree> ssl_;
    int fd_ = -1;
    bool isConnected_ = false;
};

} // namespace mirvella::server::testing
