#include "server/HttpsEngine.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "server/AccessLog.h"
#include "server/HttpsConnection.h"

namespace mirvella::server {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::chrono::milliseconds kLogFlush{1000};
constexpr std::chrono::milliseconds kAcceptRetry{50};
// How often deadlines are looked at: one sweep over the open connections instead of a timer
// armed and cancelled per stage, so a request costs no timer work. Deadlines are met to within
// this much.
constexpr std::chrono::milliseconds kSweep{50};

// TLS 1.2 with forward secrecy and AEAD only; TLS 1.3's suites are all AEAD. AES-128-GCM first:
// as strong as the app needs and the cheapest for both ends per record.
constexpr const char* kTls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                      "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
                                      "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384";
constexpr const char* kTls13Suites
    = "TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256:TLS_AES_256_GCM_SHA384";
constexpr const char* kGroups = "X25519:P-256:P-384";
// Sessions kept for TLS 1.2 clients that resume by session id (TLS 1.3 and ticket resumption
// need none kept here). OpenSSL's default of 20,480 would hold about 20 MB.
constexpr long kSessionCacheSize = 2048;

// OpenSSL's reason for the last failure, or `fallback` when it gave none.
std::string OpenSslReason(std::string fallback)
{
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return fallback;
    const char* reason = ERR_reason_error_string(code);
    return reason ? reason : fallback;
}

// Why `file` cannot be read, or empty when it can.
std::string UnreadableReason(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (in)
        return {};
    return std::strerror(errno);
}

bool ConfigureTls(SSL_CTX* ctx, std::string& outError)
{
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(
        ctx, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Idle connections give their read and write buffers back.
    SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS);
    SSL_CTX_sess_set_cache_size(ctx, kSessionCacheSize);
    // A record's header and body in one read of the socket instead of two; what is read beyond
    // a record stays in OpenSSL's buffer, which the connection looks at before it waits.
    SSL_CTX_set_read_ahead(ctx, 1);
    if (SSL_CTX_set_cipher_list(ctx, kTls12Ciphers) != 1
        || SSL_CTX_set_ciphersuites(ctx, kTls13Suites) != 1
        || SSL_CTX_set1_groups_list(ctx, kGroups) != 1) {
        outError = "cannot set the TLS suites: " + OpenSslReason("unsupported");
        return false;
    }
    return true;
}

void Accept(HttpsEngine::Core& core);

// OpenSSL writes to the sockets itself: a peer that has gone makes a write raise SIGPIPE, which
// the loop's threads take as the error code instead.
void BlockBrokenPipeSignal()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void RunLoop(boost::asio::io_context& loop)
{
    BlockBrokenPipeSignal();
    loop.run();
}

// The peer's address as its text; an IPv4 peer on an IPv6 socket is named as IPv4.
std::string PeerAddress(const asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

bool IsTrustedProxy(const TransportLimits& limits, const std::string& address)
{
    const auto& trusted = limits.trustedProxies;
    return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
}

void OnAccepted(HttpsEngine::Core& core, const boost::system::error_code& ec, tcp::socket socket)
{
    if (core.isStopping)
        return;
    if (ec) {
        // Out of descriptors or memory: try again shortly instead of spinning.
        auto timer = std::make_shared<asio::steady_timer>(*core.loops.front(), kAcceptRetry);
        timer->async_wait([&core, timer](const boost::system::error_code&) { Accept(core); });
        return;
    }
    boost::system::error_code ignored;
    auto remote = socket.remote_endpoint(ignored);
    std::string address = ignored ? std::string() : PeerAddress(remote.address());
    // -- balancer: a trusted peer's connection is counted per address under the learner's
    // address from its header, not its own.
    const bool isFromProxy = !ignored && IsTrustedProxy(core.limits, address);
    if (!core.Admit(address, !isFromProxy)) {
        core.counters.refusedConnections.Add();
        socket.close(ignored);
    } else {
        auto connection
            = std::make_shared<HttpsConnection>(core, std::move(socket), address, isFromProxy);
        core.Track(connection);
        connection->Start();
    }
    Accept(core);
}

void Accept(HttpsEngine::Core& core)
{
    core.acceptor.async_accept(
        core.NextLoop(), [&core](const boost::system::error_code& ec, tcp::socket socket) {
            OnAccepted(core, ec, std::move(socket));
        });
}

void SweepLater(HttpsEngine::Core& core)
{
    core.sweepTimer.expires_after(kSweep);
    core.sweepTimer.async_wait([&core](const boost::system::error_code& ec) {
        if (ec || core.isStopping)
            return;
        auto now = HttpsConnection::Clock::now();
        std::vector<std::shared_ptr<HttpsConnection>> expired;
        {
            std::lock_guard<std::mutex> lock(core.connectionsMutex);
            for (auto& [key, weak] : core.connections) {
                if (key->IsPastDeadline(now)) {
                    if (auto connection = weak.lock())
                        expired.push_back(std::move(connection));
                }
            }
        }
        for (auto& connection : expired) {
            asio::post(connection->Executor(), [connection] { connection->ExpireIfPast(); });
        }
        SweepLater(core);
    });
}

void FlushLogLater(HttpsEngine::Core& core)
{
    core.flushTimer.expires_after(kLogFlush);
    core.flushTimer.async_wait([&core](const boost::system::error_code& ec) {
        core.log.Flush();
        if (!ec && !core.isStopping)
            FlushLogLater(core);
    });
}

} // namespace

std::vector<std::unique_ptr<asio::io_context>> HttpsEngine::Core::MakeLoops(int count)
{
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (int i = 0; i < std::max(1, count); ++i)
        loops.push_back(std::make_unique<asio::io_context>(1));
    return loops;
}

asio::io_context& HttpsEngine::Core::NextLoop()
{
    asio::io_context& loop = *loops[nextLoop];
    nextLoop = (nextLoop + 1) % loops.size();
    return loop;
}

bool HttpsEngine::Core::Admit(const std::string& address, bool isPerAddress)
{
    std::lock_guard<std::mutex> lock(connectionsMutex);
    if (openConnections >= limits.maxConnections)
        return false;
    if (!isPerAddress) {
        ++openConnections;
        return true;
    }
    int& fromAddress = perAddress[address];
    if (fromAddress >= limits.maxPerAddress) {
        if (fromAddress == 0)
            perAddress.erase(address);
        return false;
    }
    ++fromAddress;
    ++openConnections;
    return true;
}

bool HttpsEngine::Core::AdmitForwarded(const std::string& address)
{
    std::lock_guard<std::mutex> lock(connectionsMutex);
    int& fromAddress = perAddress[address];
    if (fromAddress >= limits.maxPerAddress) {
        if (fromAddress == 0)
            perAddress.erase(address);
        return false;
    }
    ++fromAddress;
    return true;
}

void HttpsEngine::Core::Track(const std::shared_ptr<HttpsConnection>& connection)
{
    std::lock_guard<std::mutex> lock(connectionsMutex);
    connections[connection.get()] = connection;
}

void HttpsEngine::Core::Release(
    const std::string& address, bool isPerAddress, HttpsConnection* connection)
{
    std::lock_guard<std::mutex> lock(connectionsMutex);
    connections.erase(connection);
    --openConnections;
    if (!isPerAddress)
        return;
    auto found = perAddress.find(address);
    if (found != perAddress.end() && --found->second <= 0)
        perAddress.erase(found);
}

size_t HttpsEngine::Core::BufferedBytesOn(const asio::any_io_executor& loop)
{
    std::vector<std::shared_ptr<HttpsConnection>> here;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        for (auto& [key, weak] : connections) {
            auto connection = weak.lock();
            if (connection && connection->Executor() == loop)
                here.push_back(std::move(connection));
        }
    }
    size_t bytes = 0;
    for (const auto& connection : here)
        bytes += connection->BufferedBytes();
    // The last owner of a connection may be this list: it is let go outside the lock.
    return bytes;
}

HttpsEngine::HttpsEngine(
    const TransportLimits& limits, const Router& router, WorkerPool& pool, AccessLog& log)
    : core_(std::make_unique<Core>(limits, router, pool, log))
{
    for (auto& loop : core_->loops)
        core_->work.push_back(asio::make_work_guard(*loop));
}

HttpsEngine::~HttpsEngine()
{
    Stop();
}

bool HttpsEngine::LoadCertificate(const std::filesystem::path& certFile,
    const std::filesystem::path& keyFile, std::string& outError)
{
    for (const auto& file : {certFile, keyFile}) {
        std::string reason = UnreadableReason(file);
        if (!reason.empty()) {
            outError = "cannot read " + file.string() + ": " + reason;
            return false;
        }
    }
    SSL_CTX* ctx = core_->tls.native_handle();
    ERR_clear_error();
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1) {
        outError = "cannot load the certificate " + certFile.string() + ": "
            + OpenSslReason("not a PEM certificate");
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        outError
            = "cannot load the key " + keyFile.string() + ": " + OpenSslReason("not a PEM key");
        return false;
    }
    if (SSL_CTX_check_private_key(ctx) != 1) {
        outError = "the key " + keyFile.string() + " does not belong to the certificate "
            + certFile.string() + ": " + OpenSslReason("mismatch");
        return false;
    }
    return ConfigureTls(ctx, outError);
}

bool HttpsEngine::Bind(const std::string& address, int port, std::string& outError)
{
    boost::system::error_code ec;
    auto ip = asio::ip::make_address(address, ec);
    std::string where = address + ":" + std::to_string(port);
    if (ec) {
        outError = "cannot listen on " + where + ": not an IP address";
        return false;
    }
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    auto& acceptor = core_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // Not SO_REUSEPORT: a second server on the same port must fail, not share it.
    if (!ec)
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(4096, ec);
    if (ec) {
        outError = "cannot listen on " + where + ": " + ec.message();
        boost::system::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    core_->port = acceptor.local_endpoint(ec).port();
    return true;
}

int HttpsEngine::Port() const
{
    return core_->port;
}

void HttpsEngine::Run()
{
    Core* core = core_.get();
    asio::post(*core->loops.front(), [core] {
        if (core->acceptor.is_open())
            Accept(*core);
        FlushLogLater(*core);
        SweepLater(*core);
    });
    std::vector<std::thread> others;
    for (size_t i = 1; i < core->loops.size(); ++i)
        others.emplace_back([loop = core->loops[i].get()] { RunLoop(*loop); });
    if (!core->isStopping)
        RunLoop(*core->loops.front());
    for (auto& thread : others)
        thread.join();
    // No loop thread runs now: the sockets can be closed from here. Handlers still queued for
    // them are dropped with the loop.
    boost::system::error_code ignored;
    core->acceptor.close(ignored);
    std::vector<std::shared_ptr<HttpsConnection>> open;
    {
        std::lock_guard<std::mutex> lock(core->connectionsMutex);
        for (auto& [key, weak] : core->connections) {
            if (auto connection = weak.lock())
                open.push_back(std::move(connection));
        }
    }
    for (auto& connection : open)
        connection->CloseNow();
    open.clear();
    core->log.Flush();
}

void HttpsEngine::Stop()
{
    core_->isStopping = true;
    core_->work.clear();
    for (auto& loop : core_->loops)
        loop->stop();
}

TransportCounters HttpsEngine::Counters() const
{
    const auto& c = core_->counters;
    TransportCounters out;
    out.refusedConnections = c.refusedConnections.Get();
    out.handshakeFailures = c.handshakeFailures.Get();
    out.plainHttp = c.plainHttp.Get();
    out.headTimeouts = c.headTimeouts.Get();
    out.bodyTimeouts = c.bodyTimeouts.Get();
    out.idleCloses = c.idleCloses.Get();
    out.headTooLarge = c.headTooLarge.Get();
    out.bodyTooLarge = c.bodyTooLarge.Get();
    out.badRequests = c.badRequests.Get();
    out.writeTimeouts = c.writeTimeouts.Get();
    out.busy = c.busy.Get();
    out.proxyHeaderFailures = c.proxyHeaderFailures.Get();
    return out;
}

size_t HttpsEngine::BufferedBytes() const
{
    Core* core = core_.get();
    size_t total = 0;
    for (auto& loop : core->loops) {
        std::promise<size_t> counted;
        asio::post(*loop, [core, &counted, executor = loop->get_executor()] {
            counted.set_value(core->BufferedBytesOn(executor));
        });
        total += counted.get_future().get();
    }
    return total;
}

int HttpsEngine::OpenConnections() const
{
    std::lock_guard<std::mutex> lock(core_->connectionsMutex);
    return core_->openConnections;
}

} // namespace mirvella::server
