/*
 * Makes stored verifiers from account tokens and checks tokens against them with libsodium. A
 * token is first reduced to an HMAC under the server secret, and the slow password hash runs over
 * those 32 bytes. A match leaves a second HMAC, under a key drawn anew at each start, in a map
 * with an expiry, from which later checks can be answered without the slow hash. The slow hashes
 * share one set of slots, and a caller that gets none within the configured wait is turned away. A
 * verifier matches only under the secret it was made with, so losing the secret file makes the
 * stored ones unusable.
 */
#include "server/TokenVerifier.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/codec/Hex.h"

namespace mirvella::server {

namespace {

// HMAC-SHA-256 of the token under one of the verifier's two keys.
std::array<uint8_t, 32> Hmac(std::string_view token, const std::array<uint8_t, 32>& key)
{
    std::array<uint8_t, 32> mac{};
    crypto_auth_hmacsha256(
        mac.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size(), key.data());
    return mac;
}

} // namespace

std::optional<ServerSecret> LoadOrCreateSecret(
    const std::filesystem::path& file, std::string& outError)
{
    // sodium_init gives 1 when the library is already running, so only a negative result is a
    // failure, and Create can call it again.
    if (sodium_init() < 0) {
        outError = "libsodium cannot start";
        return std::nullopt;
    }
    ServerSecret secret{};
    // O_EXCL lets this open succeed only when the file did not exist, so an existing secret is
    // never overwritten; EEXIST leads on to the reading part.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        randombytes_buf(secret.data(), secret.size());
        std::string hex = codec::HexDigits(secret) + "\n";
        // A short write counts as a failure, and the secret is handed out only after fsync, so no
        // verifier is made under a secret that a crash could still lose.
        bool ok = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size())
            && ::fsync(fd) == 0;
        ::close(fd);
        sodium_memzero(hex.data(), hex.size());
        // A partly written file has to go: the next start would find it and refuse it for not
        // holding 64 digits.
        if (!ok) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
            outError = "cannot write the secret file " + file.string();
            return std::nullopt;
        }
        return secret;
    }
    if (errno != EEXIST) {
        outError = "cannot create the secret file " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        outError = "cannot read the secret file " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info { };
    // At most 79 characters are read: room for 64 digits and a line ending, while a file of 70
    // digits still shows up as too long.
    char text[80] = {};
    ssize_t got = -1;
    // Group and other permission bits must all be clear: 0600 & 077 is 0, but 0640 & 077 is 040
    // and is refused. fstat looks at the open descriptor, so the mode belongs to the very file
    // that is read.
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) == 0)
        got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if ((info.st_mode & 077) != 0) {
        outError = "the secret file " + file.string() + " can be read by others; chmod 600 it";
        return std::nullopt;
    }
    size_t length = got > 0 ? static_cast<size_t>(got) : 0;
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    size_t decoded = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin stops at the first non-hexadecimal character without
    // reporting an error, so the decoded size and the end position are checked too.
    if (length != secret.size() * 2
        || sodium_hex2bin(secret.data(), secret.size(), text, length, nullptr, &decoded, &end) != 0
        || decoded != secret.size() || end != text + length) {
        sodium_memzero(text, sizeof text);
        outError = "the secret file " + file.string() + " does not hold 64 hexadecimal digits";
        return std::nullopt;
    }
    sodium_memzero(text, sizeof text);
    return secret;
}

std::optional<HashCost> ParseHashCost(std::string_view text)
{
    if (text == "interactive")
        return HashCost::Interactive;
    if (text == "moderate")
        return HashCost::Moderate;
    if (text == "sensitive")
        return HashCost::Sensitive;
    if (text == "min")
        return HashCost::Minimum;
    return std::nullopt;
}

// The slot count is held between 1 and 1024, so a setting of 0 still lets one hash run.
TokenVerifier::TokenVerifier(const ServerSecret& secret, const VerifierSettings& settings)
    : secret_(secret)
    , settings_(settings)
    , hashSlots_(std::clamp(settings.maxConcurrentHashes, 1, 1024))
{
    // These limits apply to new verifiers only. The string from crypto_pwhash_str carries its own
    // limits and salt, so verifiers made at another cost can still be checked.
    switch (settings.cost) {
    case HashCost::Interactive:
        opsLimit_ = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        memLimit_ = crypto_pwhash_MEMLIMIT_INTERACTIVE;
        break;
    case HashCost::Moderate:
        opsLimit_ = crypto_pwhash_OPSLIMIT_MODERATE;
        memLimit_ = crypto_pwhash_MEMLIMIT_MODERATE;
        break;
    case HashCost::Sensitive:
        opsLimit_ = crypto_pwhash_OPSLIMIT_SENSITIVE;
        memLimit_ = crypto_pwhash_MEMLIMIT_SENSITIVE;
        break;
    case HashCost::Minimum:
        opsLimit_ = crypto_pwhash_OPSLIMIT_MIN;
        memLimit_ = crypto_pwhash_MEMLIMIT_MIN;
        break;
    }
}

std::unique_ptr<TokenVerifier> TokenVerifier::Create(
    const ServerSecret& secret, const VerifierSettings& settings, std::string& outError)
{
    if (sodium_init() < 0) {
        outError = "libsodium cannot start";
        return nullptr;
    }
    std::unique_ptr<TokenVerifier> verifier(new TokenVerifier(secret, settings));
    randombytes_buf(verifier->rememberKey_.data(), verifier->rememberKey_.size());
    // The dummy verifier has the same cost as real ones, so an unknown login takes as long.
    uint8_t randomToken[16];
    randombytes_buf(randomToken, sizeof randomToken);
    auto dummy = verifier->MakeVerifier(codec::HexDigits(randomToken));
    if (!dummy) {
        outError = "cannot compute a password hash (out of memory?)";
        return nullptr;
    }
    verifier->dummyVerifier_ = std::move(*dummy);
    return verifier;
}

std::optional<std::string> TokenVerifier::MakeVerifier(std::string_view token)
{
    if (!hashSlots_.AcquireFor(settings_.waitForHash))
        return std::nullopt;
    auto keyed = Hmac(token, secret_);
    char out[crypto_pwhash_STRBYTES] = {};
    int rc = crypto_pwhash_str(
        out, reinterpret_cast<const char*>(keyed.data()), keyed.size(), opsLimit_, memLimit_);
    // The slot goes back before the result is looked at, so a failed hash does not keep it.
    hashSlots_.Release();
    sodium_memzero(keyed.data(), keyed.size());
    if (rc != 0)
        return std::nullopt;
    return std::string(out);
}

// False with outBusy set means that no hash ran, which says nothing about the token.
bool TokenVerifier::CheckHash(
    const std::string& verifier, const std::array<uint8_t, 32>& keyed, bool& outBusy)
{
    outBusy = false;
    if (!hashSlots_.AcquireFor(settings_.waitForHash)) {
        outBusy = true;
        return false;
    }
    // crypto_pwhash_str_verify compares in constant time.
    int rc = crypto_pwhash_str_verify(
        verifier.c_str(), reinterpret_cast<const char*>(keyed.data()), keyed.size());
    hashSlots_.Release();
    return rc == 0;
}

TokenCheck TokenVerifier::Verify(
    std::string_view login, std::string_view token, const std::optional<std::string>& verifier)
{
    auto keyed = Hmac(token, secret_);
    bool busy = false;
    bool matches = CheckHash(verifier ? *verifier : dummyVerifier_, keyed, busy);
    sodium_memzero(keyed.data(), keyed.size());
    if (busy)
        return TokenCheck::Busy;
    // The missing verifier is tested only after the hash has run, and a match with the dummy never
    // counts.
    if (!verifier || !matches)
        return TokenCheck::Mismatch;
    Remember(login, token);
    return TokenCheck::Match;
}

bool TokenVerifier::IsRemembered(std::string_view login, std::string_view token)
{
    // The HMAC is computed before the lock is taken, which keeps the locked part short.
    auto mac = Hmac(token, rememberKey_);
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(rememberedMutex_);
    auto found = remembered_.find(std::string(login));
    if (found == remembered_.end())
        return false;
    if (found->second.expiry <= now) {
        remembered_.erase(found);
        return false;
    }
    return sodium_memcmp(found->second.mac.data(), mac.data(), mac.size()) == 0;
}

void TokenVerifier::Remember(std::string_view login, std::string_view token)
{
    auto mac = Hmac(token, rememberKey_);
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(rememberedMutex_);
    // When expired entries do not make enough room, the whole map is emptied; the price is one
    // more slow hash for each login that comes back.
    if (remembered_.size() >= settings_.maxRemembered) {
        std::erase_if(remembered_, [now](const auto& entry) { return entry.second.expiry <= now; });
        if (remembered_.size() >= settings_.maxRemembered)
            remembered_.clear();
    }
    remembered_[std::string(login)] = Remembered{mac, now + settings_.rememberFor};
}

void TokenVerifier::Forget(std::string_view login)
{
    std::lock_guard<std::mutex> lock(rememberedMutex_);
    remembered_.erase(std::string(login));
}

} // namespace mirvella::server
