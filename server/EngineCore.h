#pragma once
// The transport's insides, shared by the engine and its connections (not for other code): the
// event loop, the TLS context, the open connections with their counts per address, and the
// counters.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/HttpsEngine.h"

namespace mirvella::server {

class HttpsConnection;

struct Counter {
    std::atomic<uint64_t> value{0};
    void Add() { value.fetch_add(1, std::memory_order_relaxed); }
    uint64_t Get() const { return value.load(std::memory_order_relaxed); }
};

struct HttpsEngine::Core {
    Core(const TransportLimits& limits, const Router& router, WorkerPool& pool, AccessLog& log)
        : limits(limits)
        , router(router)
        , pool(pool)
        , log(log)
        , tls(boost::asio::ssl::context::tls_server)
        , acceptor(loop)
        , flushTimer(loop)
        , sweepTimer(loop)
    {
    }

    // Counts a new connection from `address`; false (nothing counted) when it would pass the
    // limit in all or for that address.
    bool Admit(const std::string& address);
    // Forgets a connection counted by Admit.
    void Release(const std::string& address, HttpsConnection* connection);
    void Track(const std::shared_ptr<HttpsConnection>& connection);

    // Connections outlive the loop's threads (their handlers are dropped with the loop), so what
    // they use is declared before the loop and destroyed after it.
    const TransportLimits limits;
    const Router& router;
    WorkerPool& pool;
    AccessLog& log;
    std::mutex connectionsMutex;
    int openConnections = 0;
    std::unordered_map<std::string, int> perAddress;
    std::unordered_map<HttpsConnection*, std::weak_ptr<HttpsConnection>> connections;
    struct {
        Counter refusedConnections, handshakeFailures, plainHttp, headTimeouts, bodyTimeouts,
            idleCloses, headTooLarge, bodyTooLarge, badRequests, writeTimeouts, busy;
    } counters;
    std::atomic<bool> isStopping{false};
    std::atomic<int> port{0};
    boost::asio::ssl::context tls;
    boost::asio::io_context loop;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer flushTimer; // writes the access log's lines now and then
    boost::asio::steady_timer sweepTimer; // closes connections whose deadline has passed
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
};

} // namespace mirvella::server
