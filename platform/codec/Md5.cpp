#include "platform/codec/Md5.h"

#include <openssl/evp.h>

#include <cstdio>

#include "platform/codec/Hex.h"

namespace mirvella::codec {

// Returns the empty string only when the crypto library refuses MD5 (a FIPS-only build); the
// failure is logged once per call.
std::string Md5Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1
        || length != 16) {
        std::fprintf(stderr, "md5: the crypto library refused the digest\n");
        return {};
    }
    return HexDigits(std::span<const uint8_t>(digest, length));
}

} // namespace mirvella::codec
