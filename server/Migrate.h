#pragma once
// `mirvella-server migrate`: copies every account and its packs from one store to another (a
// server's SQLite file into the PostgreSQL database that several instances will share), then
// verifies that both hold the same accounts and packs by their counts and a checksum over them.
// Safe to run again: what the target already holds is left alone, so a second run changes
// nothing and says so; a pack in the target is replaced only by one with a higher stamp.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "server/Storage.h"

namespace mirvella::server {

struct MigrateRequest {
    std::string from; // sqlite:PATH (must exist) or postgresql://…
    std::string to;
};

// Parses the flags after "migrate" (--from URL, --to URL). std::nullopt with outError set when
// one is missing, unknown or not a database URL, or both name the same store.
std::optional<MigrateRequest> ParseMigrateArgs(
    std::span<const std::string_view> args, std::string& outError);

struct MigrateTally {
    int64_t accounts = 0; // copied or found already there
    int64_t levels = 0;
    int64_t changed = 0; // accounts the target did not yet hold as they are
};

// The digest of a store's accounts and packs, in login order, with their counts.
struct StoreDigest {
    int64_t accounts = 0;
    int64_t levels = 0;
    std::string checksum; // hex
};

// Reads every account of `store` into a digest. std::nullopt on a database error.
std::optional<StoreDigest> DigestOf(Storage& store);

// Copies and verifies; `say` gets one line per step and progress on a long run. Returns the
// tally, or std::nullopt with outError set when a store cannot be opened, a copy fails, or the
// target does not match the source afterwards.
std::optional<MigrateTally> RunMigrate(const MigrateRequest& request,
    const std::function<void(const std::string&)>& say, std::string& outError);

} // namespace mirvella::server
