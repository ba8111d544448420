#pragma once
// MD5 digests (RFC 1321) as the 32 lower-case hexadecimal digits the server expects.

#include <string>
#include <string_view>

namespace mirvella::codec {

std::string Md5Hex(std::string_view bytes);

} // namespace mirvella::codec
