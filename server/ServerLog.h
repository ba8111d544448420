#pragma once
// The server's log: one line per event on stderr, stamped with the UTC time. Tokens, passwords
// and session cookies are never passed here.

#include <string_view>

namespace mirvella::server {

void ServerLog(std::string_view message);

} // namespace mirvella::server
