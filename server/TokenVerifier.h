#pragma once
// Checks account tokens without ever keeping one: the stored verifier is an Argon2id hash of an
// HMAC of the token under a server secret that lives outside the database. A token verified a
// moment ago is remembered in memory as a keyed hash for a few minutes, so one sync's many
// requests pay the slow hash once; the slow hashes running at once are limited.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/FairSlots.h"

namespace mirvella::server {

using ServerSecret = std::array<uint8_t, 32>;

// Reads the secret from `file` (64 hexadecimal digits), creating it with a fresh random secret
// and mode 0600 when missing. std::nullopt with outError set when the file cannot be created or
// read, does not hold a secret, or can be read by other users.
std::optional<ServerSecret> LoadOrCreateSecret(
    const std::filesystem::path& file, std::string& outError);

enum class HashCost { Interactive, Moderate, Sensitive, Minimum };

// "interactive", "moderate", "sensitive" or "min"; std::nullopt for anything else.
std::optional<HashCost> ParseHashCost(std::string_view text);

struct VerifierSettings {
    HashCost cost = HashCost::Interactive;
    int maxConcurrentHashes = 4;                  // slow hashes running at once
    std::chrono::milliseconds waitForHash{10000}; // longest wait for a free hash slot
    std::chrono::seconds rememberFor{300};        // life of a remembered token
    size_t maxRemembered = 100000;                // remembered logins kept at most
};

enum class TokenCheck { Match, Mismatch, Busy };

class TokenVerifier {
public:
    // nullptr with outError set when libsodium cannot start or the dummy verifier cannot be made.
    static std::unique_ptr<TokenVerifier> Create(
        const ServerSecret& secret, const VerifierSettings& settings, std::string& outError);

    // The stored form of a token. std::nullopt when no hash slot came free in time or the hash
    // failed (out of memory).
    std::optional<std::string> MakeVerifier(std::string_view token);

    // Checks `token` of `login` against its stored verifier; with no verifier (unknown login) a
    // dummy verification runs so that both answers take the same time, and the result is
    // Mismatch. Busy when no hash slot came free in time. A match is remembered.
    TokenCheck Verify(
        std::string_view login, std::string_view token, const std::optional<std::string>& verifier);

    // Whether this login's token was verified within the last few minutes; costs no slow hash.
    bool IsRemembered(std::string_view login, std::string_view token);
    // Remembers a token that has just been made the login's own (a new account).
    void Remember(std::string_view login, std::string_view token);
    // Drops what is remembered for a login (its account was deleted or created anew).
    void Forget(std::string_view login);

private:
    TokenVerifier(const ServerSecret& secret, const VerifierSettings& settings);
    bool CheckHash(
        const std::string& verifier, const std::array<uint8_t, 32>& keyed, bool& outBusy);

    struct Remembered {
        std::array<uint8_t, 32> mac{};
        std::chrono::steady_clock::time_point expiry;
    };

    ServerSecret secret_;
    std::array<uint8_t, 32> rememberKey_{}; // random per process: nothing remembered outlives it
    VerifierSettings settings_;
    unsigned long long opsLimit_ = 0;
    size_t memLimit_ = 0;
    std::string dummyVerifier_;
    FairSlots hashSlots_; // first come, first served
    std::mutex rememberedMutex_;
    std::unordered_map<std::string, Remembered> remembered_;
};

} // namespace mirvella::server
