#pragma once
// The transport's insides, shared by the engine and its connections (not for other code): the
// event loops, the TLS context, the open connections with their counts per address, and the
// counters.

#include <boost/asio/any_io_executor.hpp>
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
#include <vector>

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
        , loops(MakeLoops(limits.loopThreads))
        , acceptor(*loops.front())
        , flushTimer(*loops.front())
        , sweepTimer(*loops.front())
    {
    }

    // One loop per thread, each run by its thread alone: a connection lives on one loop, so its
    // steps need no strand, and the threads share no queue, lock or epoll set while they serve.
    static std::vector<std::unique_ptr<boost::asio::io_context>> MakeLoops(int count);
    // The loop the next accepted connection lives on: each in turn.
    boost::asio::io_context& NextLoop();

    // Counts a new connection from `address`; false (nothing counted) when it would pass the
    // limit in all or for that address. A balancer's connection (`isPerAddress` false) counts in
    // all only; the learner it names is counted by AdmitForwarded once its header is read.
    bool Admit(const std::string& address, bool isPerAddress = true);
    bool AdmitForwarded(const std::string& address);
    // Forgets a connection counted by Admit (and by AdmitForwarded when `isPerAddress`).
    void Release(const std::string& address, bool isPerAddress, HttpsConnection* connection);
    void Track(const std::shared_ptr<HttpsConnection>& connection);
    // On the loop `loop`: the buffered bytes of the connections that live on it.
    size_t BufferedBytesOn(const boost::asio::any_io_executor& loop);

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
            idleCloses, headTooLarge, bodyTooLarge, badRequests, writeTimeouts, busy,
            proxyHeaderFailures;
    } counters;
    std::atomic<bool> isStopping{false};
    std::atomic<int> port{0};
    boost::asio::ssl::context tls;
    // Every connection's handlers are queued on its own loop only, so each loop's queue drops
    // only its own connections when it is destroyed.
    std::vector<std::unique_ptr<boost::asio::io_context>> loops;
    size_t nextLoop = 0; // only the accepting loop's thread moves it
    // The first loop also accepts and keeps the timers.
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer flushTimer; // writes the access log's lines now and then
    boost::asio::steady_timer sweepTimer; // closes connections whose deadline has passed
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
};

} // namespace mirvella::server
