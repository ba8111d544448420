#pragma once
// The PostgreSQL of a server test program: one temporary cluster, made in a private folder and
// started on a unix socket there the first time a test asks for it, stopped and removed when the
// program ends (a test environment). Each test gets an empty database of its own. Under root the
// cluster runs as the "postgres" user, since PostgreSQL refuses to run as root.

#include <optional>
#include <string>

namespace mirvella::server::testing {

// The URL of a new empty database; std::nullopt with outError saying why when PostgreSQL is not
// installed or the cluster does not start (the test then fails with that message).
std::optional<std::string> NewPostgresDatabase(std::string& outError);

// Stops the cluster (ending every connection to it) and starts it again, as an operator's
// restart would. false with outError set when it does not come back.
bool RestartPostgres(std::string& outError);

// Seconds the cluster took to make and start; 0 before it started.
double PostgresStartSeconds();

} // namespace mirvella::server::testing
