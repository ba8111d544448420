#pragma once
// Asynchronous HTTPS requests for the frame loop: every request starts at once and returns its
// id; Poll(), called once per frame, advances all of them without blocking and hands each ended
// request's outcome to its completion routine, on the caller's thread, inside Poll().

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace mirvella::net {

// Outcome codes of a request.
enum HttpResult : int {
    kHttpUnderWay = 0,    // the request runs
    kHttpOk = 1,          // a success status arrived and the whole body was read
    kHttpConnection = -1, // no answer: connection, name or TLS failure, connection lost, stall
    kHttpProtocol = -2,   // the server answered with an error status
    kHttpData = -3,       // the body could not be read or kept (too large, file not writable)
    kHttpOther = -4,      // anything else
};

struct HttpSettings {
    std::filesystem::path caFile; // CA certificates to trust; empty: the system's
    long connectTimeoutSeconds = 20;
    long stallBytesPerSecond = 1; // below this rate for stallSeconds the request fails
    long stallSeconds = 60;
    size_t maxBodyBytes = 64 * 1024 * 1024; // larger bodies fail with kHttpData
};

struct HttpResponse {
    uint64_t id = 0; // the id the request was started with
    int result = kHttpUnderWay;
    long status = 0;  // HTTP status, 0 when none arrived
    std::string body; // memory requests: the body (also of an error status); file requests: empty
};

// Called once, inside Poll(), when the request has ended.
using HttpDone = std::function<void(const HttpResponse&)>;

class Http {
public:
    explicit Http(HttpSettings settings = {});
    ~Http(); // abandons running requests: their completion routines are not called
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // GET into memory. Returns the request's id (never 0).
    uint64_t Get(const std::string& url, HttpDone done);
    // GET into `file`: the body goes to a temporary file beside it that replaces `file` only
    // when a success status arrived with the whole body; otherwise it is removed and `file` is
    // left as it was.
    uint64_t GetToFile(const std::string& url, const std::filesystem::path& file, HttpDone done);
    // POST of `fields` (name, value) in order: URL-encoded without `fileData`; with it,
    // multipart form data whose last part is the file field "data", file name "level.dat",
    // type application/octet-stream.
    uint64_t PostForm(const std::string& url,
        const std::vector<std::pair<std::string, std::string>>& fields,
        std::optional<std::span<const uint8_t>> fileData, HttpDone done);

    // Advances every request; completion routines of ended ones run here. Never blocks.
    void Poll();
    // Number of requests still running.
    size_t Running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace mirvella::net
