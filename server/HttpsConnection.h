#pragma once
// One client connection of the transport, driven by the event loop through its stages: the
// first byte, peeked (plain HTTP is answered 400), the TLS handshake, then requests one after
// another (keep-alive wait, head, body, handling, answer), each stage with its own deadline. Every
// step runs on the connection's loop thread; blocking handlers run on the worker pool and post
// their answer back.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/EngineCore.h"
#include "server/HttpMessage.h"
#include "server/Router.h"
#include "server/TlsSocket.h"

namespace mirvella::server {

// Parses one request into a Request: the method, target and header lines (counted against the
// line limit), and the body (Beast checks the head's size and the body's cap).
class RequestReader final : public boost::beast::http::basic_parser<true> {
public:
    RequestReader(const TransportLimits& limits, Request& request);

private:
    void on_request_impl(boost::beast::http::verb, boost::beast::string_view method,
        boost::beast::string_view target, int version, boost::beast::error_code& ec) override;
    void on_response_impl(
        int, boost::beast::string_view, int, boost::beast::error_code& ec) override;
    void on_field_impl(boost::beast::http::field, boost::beast::string_view name,
        boost::beast::string_view value, boost::beast::error_code& ec) override;
    void on_header_impl(boost::beast::error_code&) override { }
    void on_body_init_impl(
        const boost::optional<std::uint64_t>& length, boost::beast::error_code&) override;
    std::size_t on_body_impl(boost::beast::string_view body, boost::beast::error_code&) override;
    void on_chunk_header_impl(
        std::uint64_t, boost::beast::string_view, boost::beast::error_code&) override
    {
    }
    std::size_t on_chunk_body_impl(
        std::uint64_t, boost::beast::string_view body, boost::beast::error_code&) override;
    void on_finish_impl(boost::beast::error_code&) override { }

    int maxLines_;
    int lines_ = 0;
    Request& request_;
};

class HttpsConnection : public std::enable_shared_from_this<HttpsConnection> {
public:
    using Clock = std::chrono::steady_clock;

    // `isFromProxy`: the peer is a trusted balancer, whose connection begins with a header
    // naming the learner.
    HttpsConnection(HttpsEngine::Core& core, boost::asio::ip::tcp::socket socket,
        std::string address, bool isFromProxy = false);
    ~HttpsConnection();
    HttpsConnection(const HttpsConnection&) = delete;
    HttpsConnection& operator=(const HttpsConnection&) = delete;

    // Begins with the balancer's header or the first bytes, under the handshake deadline.
    void Start();
    // Closes the socket; only once the loop's threads have stopped.
    void CloseNow();
    // Whether the current stage's deadline has passed; safe from any thread (the engine's sweep).
    bool IsPastDeadline(Clock::time_point now) const;
    // On the connection's loop: closes it, counted, when its deadline has passed.
    void ExpireIfPast();
    const boost::asio::any_io_executor& Executor() const { return executor_; }
    // On the connection's loop: the heap bytes its request and answer buffers hold now.
    size_t BufferedBytes() const;

private:
    enum class Stage { ProxyHeader, Handshake, Idle, Head, Body, Handling, Writing, Closing };

    // -- balancer: reads the header exactly, so the TLS bytes after it stay in the socket.
    void ReadProxyHeader();
    void OnProxyBytes(const boost::beast::error_code& ec, size_t at, size_t bytes);
    void RefuseProxyHeader();
    void AwaitFirstBytes();
    void OnFirstBytes(const boost::beast::error_code& ec);
    void AnswerPlainHttp();
    void OnHandshake(const boost::beast::error_code& ec);
    void AwaitRequest();
    void ReadMore();
    void ReadSome();
    void OnRead(const boost::beast::error_code& ec, size_t bytes);
    // Sets the deadline of the stage now begun; once it has passed, the engine's sweep has the
    // stage counted and the socket closed, which ends the pending step.
    void Arm(Clock::time_point deadline);
    void Disarm();
    void OnDeadline();
    // Feeds what is buffered to the parser; then dispatches, refuses or reads more.
    void Parse();
    enum class Step {
        Next,     // parsed a piece; go on
        NeedMore, // the buffer is used up
        Stop,     // refused, or "100 Continue" is on its way (its write parses on)
    };
    Step ParseStep();
    void RefuseParse(const boost::beast::error_code& ec);
    void RefuseHead();
    bool OnHeadDone();
    void SendContinue();
    void Dispatch();
    bool ReadForm();
    void RunBlocking(const Route& route);
    void Send(Response response, bool isClosing);
    void OnWritten(const boost::beast::error_code& ec, bool isClosing);
    void Refuse(int status, std::string_view message);
    void Linger();
    void OnLingerRead(const boost::beast::error_code& ec, size_t bytes);
    boost::asio::ip::tcp::socket& Socket();

    HttpsEngine::Core& core_;
    std::string address_; // the learner's: the peer's, or the one a trusted balancer named
    bool isFromProxy_ = false;
    bool isPerAddress_ = true; // counted against the per-address cap under address_
    std::vector<uint8_t> proxyBytes_;
    boost::asio::ip::tcp::socket socket_;
    const boost::asio::any_io_executor executor_; // the connection's loop
    std::atomic<int64_t> deadline_{0};            // steady-clock nanoseconds; 0: none
    std::optional<TlsSocket> tls_;                // from the handshake on
    Stage stage_ = Stage::Handshake;
    Clock::time_point headDeadline_{};
    Clock::time_point started_{}; // the current request's first byte
    boost::beast::flat_buffer buffer_;
    std::optional<Request> request_;
    std::optional<RequestReader> reader_;
    bool isContinueSent_ = false;
    bool isKeepAlive_ = false;
    std::string outWire_; // the answer being written: head and body in one piece
    Response outResponse_;
    std::string lingerBuffer_;
    size_t lingered_ = 0;
};

} // namespace mirvella::server
