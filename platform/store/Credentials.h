#pragma once
// Secrets of the app (the account password), encrypted at rest with a secret key that lives in a
// file readable only by the user. Values are addressed by the same key names as the preference
// store. A secret never reaches a log or an error message.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mirvella::store {

class Credentials {
public:
    // Opens the credential store of a data directory: the key file "credentials.key" (created
    // with mode 0600 when missing) and the encrypted values in "credentials.sqlite". Returns
    // std::nullopt with outError set (never containing a secret) when either cannot be used.
    // A key file is never made beside a credentials.sqlite that holds data: a new key could not
    // read it, so that is an error naming both files.
    static std::optional<Credentials> Open(
        const std::filesystem::path& dataDir, std::string& outError);

    // A store without files, for those who never need a secret (tools on a learner's progress):
    // it holds nothing, reads give none and writes are refused.
    static Credentials Unopened();

    Credentials(Credentials&&) noexcept;
    Credentials& operator=(Credentials&&) noexcept;
    ~Credentials();

    bool Exists(std::string_view key) const;
    // std::nullopt when missing, or when the value cannot be decrypted (wrong key, tampered data).
    std::optional<std::string> Read(std::string_view key) const;
    bool Write(std::string_view key, std::string_view secret); // false when it could not be stored
    void Delete(std::string_view key);

private:
    struct Impl;
    explicit Credentials(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace mirvella::store
