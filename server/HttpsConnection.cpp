/*
 * Carries one accepted socket through its life: an optional proxy header, the TLS handshake, then
 * requests that are read, parsed, dispatched and answered in turn until the connection closes.
 * Each asynchronous step ends in a handler that starts the next one and holds a shared pointer to
 * the connection, so a connection with no step pending is destroyed and gives back its place in
 * the counts. `stage_` says what is being waited for, and the single deadline belongs to that
 * stage. Request bytes pass from `buffer_` through RequestReader into `request_`; answers leave
 * through `outWire_`, which must stay untouched while a write runs.
 */
#include "server/HttpsConnection.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <sys/socket.h>

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <cerrno>

#include "server/AccessLog.h"
#include "server/ProxyHeader.h"
#include "server/Router.h"
#include "server/WorkerPool.h"

namespace mirvella::server {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace asio = boost::asio;

namespace {

constexpr size_t kReadChunk = 16 * 1024;
constexpr unsigned char kTlsHandshakeRecord = 0x16;
// With reads of at most 16 KiB, reaching this limit takes at least 64 reads.
constexpr size_t kMaxLingerBytes = 1024 * 1024;

std::string_view View(beast::string_view text)
{
    return {text.data(), text.size()};
}

// Marked no-store so that a passing refusal such as "busy" is not kept by a cache.
Response TextAnswer(int status, std::string_view message)
{
    Response response;
    response.status = status;
    response.SetHeader("Cache-Control", "no-store");
    response.SetContent(std::string(message) + "\n", "text/plain; charset=utf-8");
    return response;
}

// Headers every answer carries: pages are never sniffed as another type, and a browser that has
// been here once comes back over HTTPS only.
void AddCommonHeaders(Response& response)
{
    response.SetHeader("X-Content-Type-Options", "nosniff");
    response.SetHeader("Strict-Transport-Security", "max-age=31536000");
}

// The heap bytes `text` holds: none while it fits in the string itself.
size_t HeapBytes(const std::string& text)
{
    return text.capacity() > std::string().capacity() ? text.capacity() : 0;
}

// Gives back what `value` holds on the heap. Assigning an empty string would keep the old
// capacity (a short string is copied into it), so the storage is moved out and dropped.
template <typename T> void FreeStorage(T& value)
{
    T dropped = std::move(value);
    value = T();
}

// Searches for `token` anywhere in the header, not just as a whole word. Only the header is
// lowered, so `token` must be given in lower case: "multipart/form-data" is found in
// "Multipart/Form-Data; boundary=x".
bool HasToken(std::string_view header, std::string_view token)
{
    if (header.size() < token.size())
        return false;
    for (size_t i = 0; i + token.size() <= header.size(); ++i) {
        bool same = true;
        for (size_t j = 0; j < token.size() && same; ++j) {
            char c = header[i + j];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            same = c == token[j];
        }
        if (same)
            return true;
    }
    return false;
}

} // namespace

// Keeps a reference to `request` and fills it while parsing, so the request must outlive the
// reader.
RequestReader::RequestReader(const TransportLimits& limits, Request& request)
    : maxLines_(limits.maxHeadLines)
    , request_(request)
{
    header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
    body_limit(limits.maxBodyBytes);
}

void RequestReader::on_request_impl(
    http::verb, beast::string_view method, beast::string_view target, int, beast::error_code&)
{
    request_.method = std::string(View(method));
    std::string_view whole = View(target);
    // Cut at the first question mark: `/a?b?c` gives the path `/a` and the query `b?c`.
    size_t question = whole.find('?');
    request_.path = std::string(whole.substr(0, question));
    if (question != std::string_view::npos)
        request_.query = std::string(whole.substr(question + 1));
}

void RequestReader::on_response_impl(int, beast::string_view, int, beast::error_code& ec)
{
    ec = http::error::bad_version; // a request parser is never given a status line
}

void RequestReader::on_field_impl(
    http::field, beast::string_view name, beast::string_view value, beast::error_code& ec)
{
    // Bounds the number of header lines apart from their bytes: with a limit of 100, the 101st
    // line stops the parse, and RefuseParse answers 431 as for a head that is too long.
    if (++lines_ > maxLines_) {
        ec = http::error::header_limit;
        return;
    }
    request_.headers.emplace_back(std::string(View(name)), std::string(View(value)));
}

void RequestReader::on_body_init_impl(
    const boost::optional<std::uint64_t>& length, beast::error_code&)
{
    // A length is known only when the client declared one; a chunked body grows as its pieces
    // arrive.
    if (length)
        request_.body.reserve(static_cast<size_t>(*length));
}

std::size_t RequestReader::on_body_impl(beast::string_view body, beast::error_code&)
{
    request_.body.append(body.data(), body.size());
    return body.size();
}

std::size_t RequestReader::on_chunk_body_impl(
    std::uint64_t, beast::string_view body, beast::error_code&)
{
    // The chunk framing is already taken off, so the body reads the same as one sent with a
    // length.
    request_.body.append(body.data(), body.size());
    return body.size();
}

// `isPerAddress_` records how the connection was counted, because the destructor hands it back to
// Release. Behind a balancer it stays false until the forwarded address has been admitted.
HttpsConnection::HttpsConnection(
    HttpsEngine::Core& core, asio::ip::tcp::socket socket, std::string address, bool isFromProxy)
    : core_(core)
    , address_(std::move(address))
    , isFromProxy_(isFromProxy)
    , isPerAddress_(!isFromProxy)
    , socket_(std::move(socket))
    , executor_(socket_.get_executor())
{
}

HttpsConnection::~HttpsConnection()
{
    core_.Release(address_, isPerAddress_, this);
}

asio::ip::tcp::socket& HttpsConnection::Socket()
{
    return socket_;
}

// Shutting the socket ends the steps still pending on it with an error, and so lets go of their
// shared pointers. The stage is set first, so that handlers that still run see Closing, and the
// deadline is cleared so that it cannot fire again.
void HttpsConnection::CloseNow()
{
    stage_ = Stage::Closing;
    Disarm();
    beast::error_code ignored;
    Socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    Socket().close(ignored);
}

// Needs the connection to be owned by a shared_ptr already, since the first step takes
// shared_from_this.
void HttpsConnection::Start()
{
    beast::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    // Set once for the proxy header, the wait for the first byte and the handshake together; none
    // of them renews it.
    Arm(Clock::now() + core_.limits.handshake);
    if (isFromProxy_) {
        stage_ = Stage::ProxyHeader;
        ReadProxyHeader();
        return;
    }
    AwaitFirstBytes();
}

// Scans what has come so far and, when that is too little, reads more and is called again by
// OnProxyBytes. The bytes are dropped once the header is complete and TLS reads from the socket
// itself, so a read must not take in anything beyond the header.
void HttpsConnection::ReadProxyHeader()
{
    ProxyScan scan = ScanProxyHeader(proxyBytes_, core_.limits.maxProxyHeaderBytes);
    switch (scan.status) {
    case ProxyScanStatus::NeedMore: {
        const size_t at = proxyBytes_.size();
        // The buffer grows by what is asked for and OnProxyBytes cuts it to what came: with 16
        // bytes held, 12 asked for and 5 received, it goes to 28 and then to 21.
        proxyBytes_.resize(at + scan.more);
        socket_.async_read_some(asio::buffer(proxyBytes_.data() + at, scan.more),
            [self = shared_from_this(), at](
                const beast::error_code& ec, size_t bytes) { self->OnProxyBytes(ec, at, bytes); });
        return;
    }
    case ProxyScanStatus::Bad:
        RefuseProxyHeader();
        return;
    case ProxyScanStatus::Proxied:
        // The learner's connections count against the per-address cap, the balancer's not.
        if (!core_.AdmitForwarded(scan.source)) {
            core_.counters.refusedConnections.Add();
            CloseNow();
            return;
        }
        // Address and flag change together, and only after AdmitForwarded agreed; a refused
        // connection keeps the balancer's address and gives back its place in the total alone.
        address_ = std::move(scan.source);
        isPerAddress_ = true;
        break;
    case ProxyScanStatus::Local: // the balancer's own check: its address stays
        break;
    }
    FreeStorage(proxyBytes_);
    stage_ = Stage::Handshake;
    AwaitFirstBytes();
}

void HttpsConnection::OnProxyBytes(const beast::error_code& ec, size_t at, size_t bytes)
{
    if (stage_ != Stage::ProxyHeader)
        return; // the deadline closed it, counted
    if (ec) {
        RefuseProxyHeader(); // the balancer went away mid-header
        return;
    }
    proxyBytes_.resize(at + bytes);
    ReadProxyHeader();
}

void HttpsConnection::RefuseProxyHeader()
{
    core_.counters.proxyHeaderFailures.Add();
    CloseNow();
}

// Waits for readability without taking a byte, so the first one can be looked at before TLS
// begins.
void HttpsConnection::AwaitFirstBytes()
{
    socket_.async_wait(asio::ip::tcp::socket::wait_read,
        [self = shared_from_this()](const beast::error_code& ec) { self->OnFirstBytes(ec); });
}

void HttpsConnection::OnFirstBytes(const beast::error_code& ec)
{
    if (ec)
        return;
    // Peeked, not read: OpenSSL reads the handshake from the socket itself.
    unsigned char first = 0;
    ssize_t got = ::recv(socket_.native_handle(), &first, 1, MSG_PEEK | MSG_DONTWAIT);
    // A wake-up with nothing to read, or an interrupted call, is no failure: wait again.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        AwaitFirstBytes(); // the deadline set at the start still runs
        return;
    }
    // The client closed or the socket failed. Returning drops the last hold on the connection, and
    // its destruction closes the socket.
    if (got <= 0)
        return;
    if (first != kTlsHandshakeRecord) {
        AnswerPlainHttp();
        return;
    }
    // The deadline set at accept still runs: it bounds the whole handshake.
    tls_.emplace(socket_, core_.tls.native_handle());
    tls_->Handshake([self = shared_from_this()](
                        const beast::error_code& error, size_t) { self->OnHandshake(error); });
}

// Writes straight to the socket, without Send, because there is neither a TLS session nor a
// request yet.
void HttpsConnection::AnswerPlainHttp()
{
    core_.counters.plainHttp.Add();
    Response response = TextAnswer(400, "This port speaks HTTPS only: use an https:// address.");
    outWire_ = ResponseHead(response, true) + response.body;
    stage_ = Stage::Writing;
    Arm(Clock::now() + core_.limits.write);
    asio::async_write(socket_, asio::buffer(outWire_),
        [self = shared_from_this()](const beast::error_code& error, size_t) {
            if (!error)
                self->Linger();
        });
}

void HttpsConnection::OnHandshake(const beast::error_code& ec)
{
    if (ec) {
        // A handshake that ran out of time was counted when its deadline closed the socket.
        if (stage_ == Stage::Handshake)
            core_.counters.handshakeFailures.Add();
        stage_ = Stage::Closing;
        return;
    }
    AwaitRequest();
}

// Starts each request with a fresh Request and parser; the parser is made second because it refers
// to the request. Bytes left in `buffer_` belong to a request the client sent early, so they are
// parsed at once: waiting for the socket could wait for bytes that have already come.
void HttpsConnection::AwaitRequest()
{
    request_.emplace();
    request_->remoteAddr = address_;
    reader_.emplace(core_.limits, *request_);
    isContinueSent_ = false;
    if (buffer_.size() == 0) {
        stage_ = Stage::Idle;
        // A waiting connection keeps no buffer.
        buffer_.shrink_to_fit();
        ReadMore();
        return;
    }
    stage_ = Stage::Head;
    started_ = Clock::now();
    headDeadline_ = started_ + core_.limits.head;
    Parse();
}

// Sets the deadline by stage. An idle wait and each body read get a new one, but the head keeps
// the deadline fixed at its first byte, so sending it byte by byte gains no time.
void HttpsConnection::ReadMore()
{
    if (stage_ == Stage::Idle)
        Arm(Clock::now() + core_.limits.idle);
    else if (stage_ == Stage::Head)
        Arm(headDeadline_);
    else
        Arm(Clock::now() + core_.limits.bodyProgress);
    // Bytes already taken from the socket would not make it readable again, so they are asked
    // about first and read directly.
    if (stage_ == Stage::Idle && !tls_->HasPending()) {
        // Between requests no buffer is held, ours or OpenSSL's: the read begins once bytes came.
        socket_.async_wait(asio::ip::tcp::socket::wait_read,
            [self = shared_from_this()](const beast::error_code& ec) {
                if (ec)
                    return;
                self->ReadSome();
            });
        return;
    }
    ReadSome();
}

void HttpsConnection::ReadSome()
{
    // The read writes into this space, so `buffer_` must not change until OnRead commits what
    // came.
    auto space = buffer_.prepare(kReadChunk);
    tls_->ReadSome(static_cast<char*>(space.data()), space.size(),
        [self = shared_from_this()](
            const beast::error_code& ec, size_t bytes) { self->OnRead(ec, bytes); });
}

void HttpsConnection::OnRead(const beast::error_code& ec, size_t bytes)
{
    if (ec || stage_ == Stage::Closing)
        return;
    buffer_.commit(bytes);
    // The clock starts with the request's first bytes, so the idle wait before them is not part of
    // the logged duration.
    if (stage_ == Stage::Idle) {
        stage_ = Stage::Head;
        started_ = Clock::now();
        headDeadline_ = started_ + core_.limits.head;
    }
    Parse();
}

void HttpsConnection::Arm(Clock::time_point deadline)
{
    // Relaxed order is enough: the value stands alone and announces no other data.
    deadline_.store(deadline.time_since_epoch().count(), std::memory_order_relaxed);
}

void HttpsConnection::Disarm()
{
    // Zero stands for no deadline, which IsPastDeadline tests before it compares.
    deadline_.store(0, std::memory_order_relaxed);
}

bool HttpsConnection::IsPastDeadline(Clock::time_point now) const
{
    int64_t deadline = deadline_.load(std::memory_order_relaxed);
    return deadline != 0 && deadline <= now.time_since_epoch().count();
}

void HttpsConnection::ExpireIfPast()
{
    // Checked again on the connection's loop: the stage may have moved on since the sweep looked.
    if (IsPastDeadline(Clock::now()))
        OnDeadline();
}

void HttpsConnection::OnDeadline()
{
    // Counted before the socket closes, so whoever sees it closed sees it counted.
    auto& counters = core_.counters;
    switch (stage_) {
    case Stage::ProxyHeader:
        counters.proxyHeaderFailures.Add();
        break;
    case Stage::Handshake:
        counters.handshakeFailures.Add();
        break;
    case Stage::Idle:
        counters.idleCloses.Add();
        break;
    case Stage::Head:
        counters.headTimeouts.Add();
        break;
    case Stage::Body:
        counters.bodyTimeouts.Add();
        break;
    case Stage::Writing:
        counters.writeTimeouts.Add();
        break;
    // Dispatch clears the deadline before a route runs, and the one Linger sets merely ends the
    // wait for leftover bytes, so neither stage has a counter.
    case Stage::Handling:
    case Stage::Closing:
        break;
    }
    CloseNow();
}

// Adds up capacities, not sizes, since that is the memory held. A shared body is left out, as it
// is not this connection's own.
size_t HttpsConnection::BufferedBytes() const
{
    size_t bytes = buffer_.capacity() + proxyBytes_.capacity() + HeapBytes(outWire_)
        + HeapBytes(outResponse_.body) + HeapBytes(lingerBuffer_);
    if (request_)
        bytes += HeapBytes(request_->body);
    return bytes;
}

void HttpsConnection::RefuseHead()
{
    core_.counters.headTooLarge.Add();
    Refuse(431, "the request head is too large");
}

void HttpsConnection::RefuseParse(const beast::error_code& ec)
{
    if (ec == http::error::header_limit) {
        RefuseHead();
    } else if (ec == http::error::body_limit) {
        core_.counters.bodyTooLarge.Add();
        Refuse(413, "the request body is too large");
    } else {
        core_.counters.badRequests.Add();
        Refuse(400, "malformed request");
    }
}

// Gives the parser one turn and removes what it used from `buffer_`. Stop means that an answer or
// a 100 Continue is being written, and the caller must start nothing more.
HttpsConnection::Step HttpsConnection::ParseStep()
{
    beast::error_code ec;
    size_t used = reader_->put(buffer_.data(), ec);
    buffer_.consume(used);
    // A turn that uses nothing and reports no error also counts as needing more; otherwise Parse
    // would loop forever on the same bytes.
    if (ec == http::error::need_more || (!ec && used == 0))
        return Step::NeedMore;
    if (ec) {
        RefuseParse(ec);
        return Step::Stop;
    }
    if (stage_ != Stage::Head || !reader_->is_header_done())
        return Step::Next;
    // The step that completes the head takes the head alone: its size is `used`.
    if (used > core_.limits.maxHeadBytes) {
        RefuseHead();
        return Step::Stop;
    }
    // When OnHeadDone returns false, the handler of the 100 Continue write resumes the parsing.
    return OnHeadDone() ? Step::Next : Step::Stop;
}

// Runs the parser until the request is complete, more bytes are needed or a step has taken over.
// Bytes after a complete request stay in `buffer_` for AwaitRequest.
void HttpsConnection::Parse()
{
    while (buffer_.size() > 0 && !reader_->is_done()) {
        Step step = ParseStep();
        if (step == Step::Stop)
            return;
        if (step == Step::NeedMore)
            break;
    }
    if (reader_->is_done()) {
        Dispatch();
        return;
    }
    // An unfinished head waits in `buffer_`, so its size is checked here too: with a limit of
    // 8192, 9000 bytes without the closing empty line are refused rather than read further.
    if (stage_ == Stage::Head && buffer_.size() > core_.limits.maxHeadBytes) {
        RefuseHead();
        return;
    }
    ReadMore();
}

bool HttpsConnection::OnHeadDone()
{
    stage_ = Stage::Body;
    // A request without a body is complete already and needs no go-ahead.
    if (reader_->is_done() || isContinueSent_)
        return true;
    if (HasToken(request_->Header("Expect"), "100-continue")) {
        SendContinue();
        return false;
    }
    return true;
}

// The stage stays Body during this write, so running out of time here counts as a body timeout.
// Parse goes on from the handler, because bytes of the body may already be in `buffer_`.
void HttpsConnection::SendContinue()
{
    isContinueSent_ = true;
    outWire_ = "HTTP/1.1 100 Continue\r\n\r\n";
    Arm(Clock::now() + core_.limits.write);
    tls_->Write(outWire_, [self = shared_from_this()](const beast::error_code& ec, size_t) {
        if (!ec)
            self->Parse();
    });
}

bool HttpsConnection::ReadForm()
{
    if (request_->method != "POST")
        return true;
    std::string type = request_->Header("Content-Type");
    std::optional<std::vector<FormPart>> form;
    // Any other type, or none, is read as URL-encoded, so a body with a stray `%` fails as a
    // malformed form.
    if (HasToken(type, "multipart/form-data"))
        form = ParseMultipart(type, request_->body);
    else
        form = ParseUrlEncoded(request_->body);
    if (!form)
        return false;
    request_->form = std::move(*form);
    return true;
}

// Runs on the connection's loop once the whole request is in. The deadline is off while a route
// works and is set again by Send.
void HttpsConnection::Dispatch()
{
    stage_ = Stage::Handling;
    isKeepAlive_ = reader_->keep_alive();
    Disarm();
    if (!ReadForm()) {
        core_.counters.badRequests.Add();
        // The body was read to its end, so the next request's start is known and the connection
        // may stay open, unlike after a parse error.
        Send(TextAnswer(400, "malformed form"), !isKeepAlive_);
        return;
    }
    int status = 404;
    const Route* route = core_.router.Find(*request_, status);
    if (!route) {
        Send(TextAnswer(status, status == 404 ? "not found" : "method not allowed"), !isKeepAlive_);
        return;
    }
    Response response;
    // A blocking route may offer a quick try on the loop: if it returns true, its response is sent
    // at once; if false, that response is dropped and a worker starts with a new one.
    if (route->work == Work::Blocking && !(route->quick && route->quick(*request_, response))) {
        RunBlocking(*route);
        return;
    }
    if (route->work == Work::Quick)
        route->handler(*request_, response);
    Send(std::move(response), !isKeepAlive_);
}

// The job holds the connection, and with it the request the handler reads. It refers to the route
// without copying it, so the router's routes must outlive the job.
void HttpsConnection::RunBlocking(const Route& route)
{
    auto job = [self = shared_from_this(), &route] {
        auto response = std::make_shared<Response>();
        route.handler(*self->request_, *response);
        // The answer goes back to the connection's own loop, since Send changes state that belongs
        // to that loop. A connection closed meanwhile drops it.
        asio::post(self->Socket().get_executor(), [self, response] {
            if (self->stage_ != Stage::Closing)
                self->Send(std::move(*response), !self->isKeepAlive_);
        });
    };
    if (!core_.pool.TryPost(std::move(job))) {
        core_.counters.busy.Add();
        Send(TextAnswer(503, "busy"), !isKeepAlive_);
    }
}

// Needs a finished handshake and a request, which may be half filled when a parse error is
// answered. The log line is written before the response is moved away, and so before it is known
// whether the write succeeds.
void HttpsConnection::Send(Response response, bool isClosing)
{
    stage_ = Stage::Writing;
    AddCommonHeaders(response);
    if (core_.log.IsOn()) {
        auto duration
            = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
        core_.log.Record(address_, request_->method, request_->path, response.status,
            response.Body().size(), duration);
    }
    outResponse_ = std::move(response);
    outWire_ = ResponseHead(outResponse_, isClosing);
    // An answer to HEAD keeps the Content-Length of the full body but sends none of it.
    if (request_->method != "HEAD")
        outWire_ += outResponse_.Body();
    Arm(Clock::now() + core_.limits.write);
    tls_->Write(
        outWire_, [self = shared_from_this(), isClosing](const beast::error_code& ec, size_t) {
            self->OnWritten(ec, isClosing);
        });
}

void HttpsConnection::OnWritten(const beast::error_code& ec, bool isClosing)
{
    if (ec)
        return;
    // A connection that waits for its next request keeps nothing of its last answer.
    FreeStorage(outResponse_);
    FreeStorage(outWire_);
    // If stopping began after the head was built, the connection closes here even though the head
    // did not announce it.
    if (isClosing || core_.isStopping) {
        Linger();
        return;
    }
    AwaitRequest();
}

// Always closes: after a head or body that was not read properly, it is unknown where the next
// request would begin.
void HttpsConnection::Refuse(int status, std::string_view message)
{
    Send(TextAnswer(status, message), true);
}

void HttpsConnection::Linger()
{
    // Closing at once with the client's bytes unread would reset the connection and could
    // destroy the answer before the client reads it; so the sending side is closed, and what
    // still comes is read and dropped for a short while.
    stage_ = Stage::Closing;
    beast::error_code ignored;
    Socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    lingerBuffer_.resize(kReadChunk);
    lingered_ = 0;
    // Set once for the whole wait, so a client that keeps sending cannot extend it.
    Arm(Clock::now() + core_.limits.linger);
    socket_.async_read_some(asio::buffer(lingerBuffer_),
        [self = shared_from_this()](
            const beast::error_code& error, size_t bytes) { self->OnLingerRead(error, bytes); });
}

void HttpsConnection::OnLingerRead(const beast::error_code& ec, size_t bytes)
{
    lingered_ += bytes;
    // The client closed, the deadline shut the socket or the byte limit was reached; starting no
    // further read lets the connection be destroyed.
    if (ec || lingered_ >= kMaxLingerBytes)
        return;
    socket_.async_read_some(asio::buffer(lingerBuffer_),
        [self = shared_from_this()](
            const beast::error_code& error, size_t more) { self->OnLingerRead(error, more); });
}

} // namespace mirvella::server
