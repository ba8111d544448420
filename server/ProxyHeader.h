#pragma once
// The header a load balancer puts before a connection's TLS bytes to say whose connection it
// forwards: the binary form (12-byte signature, command, family, length, addresses, optional
// extensions) and the one-line text form. Pure: it reads bytes and says how many more it needs,
// so the caller never reads past the header into the TLS handshake.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace mirvella::server {

// Room for the largest address block (two local socket paths) and a few extensions.
inline constexpr size_t kDefaultMaxProxyHeaderBytes = 536;

enum class ProxyScanStatus {
    NeedMore, // `more` bytes still belong to the header for certain: read at most that many
    Proxied,  // a forwarded connection: `source` is the learner's address
    Local,    // the balancer's own connection (a health check): keep the peer's address
    Bad,      // not a header, malformed, or over the size limit
};

struct ProxyScan {
    ProxyScanStatus status = ProxyScanStatus::NeedMore;
    size_t more = 0;    // with NeedMore
    size_t size = 0;    // with Proxied and Local: the header's bytes
    std::string source; // with Proxied: the address in its usual text form (IPv4 or IPv6)
};

// Looks at the first bytes of a connection, `bytes` being all that was read so far and no more
// than the header; `maxBytes` bounds the header as a whole.
ProxyScan ScanProxyHeader(std::span<const uint8_t> bytes, size_t maxBytes);

} // namespace mirvella::server
