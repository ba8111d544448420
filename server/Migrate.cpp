/*
 * Copies all accounts of one store into another and checks the result by reading both back.
 * ParseMigrateArgs turns the flags into a request; RunMigrate opens the source before the target,
 * counts, copies in batches and then compares digests. A failing step ends the run with the reason
 * in outError, while batches already written stay in the target for a later run to build on. The
 * comparison depends on ForEachAccount giving both stores' accounts and levels in the same order.
 */
#include "server/Migrate.h"

#include <sodium.h>

#include <filesystem>
#include <vector>

namespace mirvella::server {

namespace {

constexpr size_t kBatch = 500; // accounts written in one transaction of the target

// The source's SQLite file must exist: opening a mistyped path would make an empty one.
bool SourceExists(const std::string& url, std::string& outError)
{
    if (KindOfDatabaseUrl(url) != StorageKind::Sqlite)
        return true;
    // The path is all that follows the first colon: "sqlite:data/a.db" gives "data/a.db".
    std::filesystem::path file = url.substr(url.find(':') + 1);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0)
        return true;
    outError = "the source " + file.string() + " does not exist or is empty";
    return false;
}

// Feeds a field with its length, so that no two different records hash alike.
void Feed(crypto_generichash_state& state, std::string_view bytes)
{
    // Without the length, "ab" then "c" would hash like "a" then "bc".
    uint64_t size = bytes.size();
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
    crypto_generichash_update(
        &state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void Feed(crypto_generichash_state& state, int64_t number)
{
    Feed(state, std::to_string(number));
}

// A field left out here would go unverified, since the checksum is the only comparison of
// contents.
void FeedAccount(crypto_generichash_state& state, const AccountRecord& account)
{
    Feed(state, account.login);
    Feed(state, account.verifier);
    Feed(state, account.appId);
    Feed(state, account.created);
    // The number of levels marks where this account ends, so a level cannot be mistaken for the
    // start of the next account.
    Feed(state, static_cast<int64_t>(account.levels.size()));
    for (const LevelRecord& level : account.levels) {
        Feed(state, level.levelKey);
        Feed(state, level.iter);
        Feed(state, level.updated);
        Feed(state, level.data);
    }
}

std::string Hex(std::span<const unsigned char> bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        // High half first: byte 0x3c gives "3c".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::string Progress(int64_t done, int64_t total, int64_t changed)
{
    return "copied " + std::to_string(done) + " of " + std::to_string(total) + " accounts ("
        + std::to_string(changed) + " changed)";
}

// Copies the source's accounts in batches, telling progress after each. false on an error.
bool CopyAccounts(Storage& source, Storage& target, int64_t total,
    const std::function<void(const std::string&)>& say, MigrateTally& tally, std::string& outError)
{
    std::vector<AccountRecord> batch;
    bool isWritten = true;
    // Writes the gathered batch and empties it for the next. The tally moves only after the target
    // took the whole batch, so progress counts no account that failed to be written.
    auto flush = [&] {
        int64_t changed = 0;
        if (!target.UpsertAccounts(batch, changed)) {
            outError = "cannot write to " + target.Describe();
            return false;
        }
        tally.changed += changed;
        tally.accounts += static_cast<int64_t>(batch.size());
        for (const AccountRecord& account : batch)
            tally.levels += static_cast<int64_t>(account.levels.size());
        batch.clear();
        say(Progress(tally.accounts, total, tally.changed));
        return true;
    };
    // The visitor returns false to end the walk once a write failed. PostgresStorage reports such
    // a stop as true, so isWritten is kept apart from isRead to tell a failed write from a failed
    // read.
    bool isRead = source.ForEachAccount([&](const AccountRecord& account) {
        batch.push_back(account);
        if (batch.size() < kBatch)
            return true;
        isWritten = flush();
        return isWritten;
    });
    if (!isRead) {
        outError = "cannot read " + source.Describe();
        return false;
    }
    // The remainder below kBatch is written here: 1200 accounts go as 500, 500 and 200. After a
    // failed write, isWritten keeps the same batch from being sent again.
    return isWritten && (batch.empty() || flush());
}

// Compares the digests of both stores; false with outError set when they differ.
bool Verify(Storage& source, Storage& target, std::string& outError,
    const std::function<void(const std::string&)>& say)
{
    auto from = DigestOf(source);
    auto to = DigestOf(target);
    if (!from || !to) {
        outError = "cannot read back " + (from ? target.Describe() : source.Describe());
        return false;
    }
    // An account that only the target holds, or a pack it holds with a higher stamp, makes the
    // stores differ as well, so a target already in use for other accounts ends here.
    if (from->accounts != to->accounts || from->levels != to->levels
        || from->checksum != to->checksum) {
        outError = "verification failed: the source holds " + std::to_string(from->accounts)
            + " accounts and " + std::to_string(from->levels) + " packs (checksum " + from->checksum
            + "), the target " + std::to_string(to->accounts) + " and " + std::to_string(to->levels)
            + " (checksum " + to->checksum + ")";
        return false;
    }
    say("verified: " + std::to_string(to->accounts) + " accounts and " + std::to_string(to->levels)
        + " packs on both, checksum " + to->checksum);
    return true;
}

} // namespace

std::optional<MigrateRequest> ParseMigrateArgs(
    std::span<const std::string_view> args, std::string& outError)
{
    MigrateRequest request;
    // Flags and values come in pairs, so i stands on a flag and i + 1 on its value. A flag given
    // twice keeps its last value.
    for (size_t i = 0; i < args.size(); i += 2) {
        if (args[i] != "--from" && args[i] != "--to") {
            outError = "unknown flag " + std::string(args[i]);
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            outError = "missing value after " + std::string(args[i]);
            return std::nullopt;
        }
        if (!KindOfDatabaseUrl(args[i + 1])) {
            outError = std::string(args[i]) + " takes sqlite:PATH or postgresql://…";
            return std::nullopt;
        }
        (args[i] == "--from" ? request.from : request.to) = args[i + 1];
    }
    if (request.from.empty() || request.to.empty()) {
        outError = request.from.empty() ? "--from is required" : "--to is required";
        return std::nullopt;
    }
    if (request.from == request.to) {
        outError = "--from and --to name the same database";
        return std::nullopt;
    }
    return request;
}

// Streams each account through one hash state instead of gathering the store in memory. The
// visitor keeps returning true, so the walk ends early only on a read error, and a partial digest
// is never returned.
std::optional<StoreDigest> DigestOf(Storage& store)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    StoreDigest digest;
    bool isRead = store.ForEachAccount([&](const AccountRecord& account) {
        FeedAccount(state, account);
        ++digest.accounts;
        digest.levels += static_cast<int64_t>(account.levels.size());
        return true;
    });
    if (!isRead)
        return std::nullopt;
    std::vector<unsigned char> hash(crypto_generichash_BYTES);
    crypto_generichash_final(&state, hash.data(), hash.size());
    digest.checksum = Hex(hash);
    return digest;
}

std::optional<MigrateTally> RunMigrate(const MigrateRequest& request,
    const std::function<void(const std::string&)>& say, std::string& outError)
{
    if (!SourceExists(request.from, outError))
        return std::nullopt;
    // One connection per store is enough: the copy runs on one thread, and PostgresStorage gives
    // its connection back before it calls the visitor.
    auto source = OpenStorage(request.from, 1, outError);
    if (!source)
        return std::nullopt;
    auto target = OpenStorage(request.to, 1, outError);
    if (!target)
        return std::nullopt;
    int64_t total = source->CountAccounts();
    if (total < 0) {
        outError = "cannot read " + source->Describe();
        return std::nullopt;
    }
    say("copying " + std::to_string(total) + " accounts from " + source->Describe() + " to "
        + target->Describe());
    MigrateTally tally;
    if (!CopyAccounts(*source, *target, total, say, tally, outError))
        return std::nullopt;
    say(tally.changed == 0 ? "nothing changed: the target held every account and pack already"
                           : std::to_string(tally.changed) + " of " + std::to_string(tally.accounts)
                + " accounts written or updated");
    // Reads both stores again from the start, so a source that gained or changed accounts during
    // the copy fails here; running the migration again then brings the changes over.
    if (!Verify(*source, *target, outError, say))
        return std::nullopt;
    return tally;
}

} // namespace mirvella::server
