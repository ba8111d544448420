// What the server keeps instead of a token: a slow salted hash of an HMAC under a secret file,
// never the token or the password, and nothing of them in the database's bytes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/codec/Md5.h"
#include "server/PgConnection.h"
#include "server/TokenVerifier.h"
#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

// Calls with the same fill give equal secrets, so two verifiers differ in their key exactly when
// their fills differ.
ServerSecret SecretOf(uint8_t fill)
{
    ServerSecret secret{};
    secret.fill(fill);
    return secret;
}

// The minimum cost keeps the many hashes of these tests quick; a test that needs other settings
// calls Create itself.
std::unique_ptr<TokenVerifier> MakeVerifier(const ServerSecret& secret)
{
    VerifierSettings settings;
    settings.cost = HashCost::Minimum;
    std::string error;
    auto verifier = TokenVerifier::Create(secret, settings, error);
    EXPECT_TRUE(verifier) << error;
    return verifier;
}

TEST(TokenVerifierTest, AVerifierAcceptsItsTokenOnly)
{
    auto verifier = MakeVerifier(SecretOf(1));
    auto stored = verifier->MakeVerifier(TokenOf("pw"));
    ASSERT_TRUE(stored);
    // rfind from position 0 can match only at the start, so this checks the prefix that names the
    // algorithm.
    EXPECT_EQ(stored->rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(stored->find(TokenOf("pw")), std::string::npos);
    // The wrong token is tried before the right one, so no remembered match for ada exists yet
    // that could affect the answer.
    EXPECT_EQ(verifier->Verify("ada", TokenOf("pw2"), stored), TokenCheck::Mismatch);
    EXPECT_EQ(verifier->Verify("ada", TokenOf("pw"), stored), TokenCheck::Match);
}

TEST(TokenVerifierTest, TheSameTokenHashesDifferentlyEachTime)
{
    auto verifier = MakeVerifier(SecretOf(1));
    EXPECT_NE(verifier->MakeVerifier(TokenOf("pw")), verifier->MakeVerifier(TokenOf("pw")));
}

// The stored text carries its own salt and cost, and the token is the same on both sides, so the
// differing secret alone must cause the mismatch.
TEST(TokenVerifierTest, AVerifierIsUselessWithoutTheServerSecret)
{
    auto stored = MakeVerifier(SecretOf(1))->MakeVerifier(TokenOf("pw"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(
        MakeVerifier(SecretOf(2))->Verify("ada", TokenOf("pw"), stored), TokenCheck::Mismatch);
}

// The nullopt stands for a login with no stored verifier. The check must end as an ordinary
// mismatch and leave nothing remembered.
TEST(TokenVerifierTest, UnknownLoginIsAMismatchWhateverTheToken)
{
    auto verifier = MakeVerifier(SecretOf(1));
    EXPECT_EQ(verifier->Verify("nobody", TokenOf("pw"), std::nullopt), TokenCheck::Mismatch);
    EXPECT_FALSE(verifier->IsRemembered("nobody", TokenOf("pw")));
}

// A match is remembered for the login and token together: another token for ada or the same token
// for bob does not count. Making the verifier remembers nothing, only the successful Verify does,
// and Forget needs just the login.
TEST(TokenVerifierTest, AMatchIsRememberedForItsTokenUntilForgotten)
{
    auto verifier = MakeVerifier(SecretOf(1));
    auto stored = verifier->MakeVerifier(TokenOf("pw"));
    EXPECT_FALSE(verifier->IsRemembered("ada", TokenOf("pw")));
    ASSERT_EQ(verifier->Verify("ada", TokenOf("pw"), stored), TokenCheck::Match);
    EXPECT_TRUE(verifier->IsRemembered("ada", TokenOf("pw")));
    EXPECT_FALSE(verifier->IsRemembered("ada", TokenOf("pw2")));
    EXPECT_FALSE(verifier->IsRemembered("bob", TokenOf("pw")));
    verifier->Forget("ada");
    EXPECT_FALSE(verifier->IsRemembered("ada", TokenOf("pw")));
}

TEST(TokenVerifierTest, RememberedTokensExpire)
{
    VerifierSettings settings;
    settings.cost = HashCost::Minimum;
    // With a lifetime of zero the match has expired by the time it is looked up, so the test needs
    // no sleep. Verify itself must still answer Match.
    settings.rememberFor = std::chrono::seconds(0);
    std::string error;
    auto verifier = TokenVerifier::Create(SecretOf(1), settings, error);
    ASSERT_TRUE(verifier);
    auto stored = verifier->MakeVerifier(TokenOf("pw"));
    ASSERT_EQ(verifier->Verify("ada", TokenOf("pw"), stored), TokenCheck::Match);
    EXPECT_FALSE(verifier->IsRemembered("ada", TokenOf("pw")));
}

// With one slot and no waiting, whichever thread comes second while a hash runs must get Busy.
// That may be either thread, so both outcomes are collected.
TEST(TokenVerifierTest, SlowHashesBeyondTheLimitAreBusy)
{
    VerifierSettings settings;
    settings.cost = HashCost::Interactive; // slow enough for two checks to overlap
    settings.maxConcurrentHashes = 1;
    settings.waitForHash = std::chrono::milliseconds(0);
    std::string error;
    auto verifier = TokenVerifier::Create(SecretOf(1), settings, error);
    ASSERT_TRUE(verifier) << error;
    // Both checks are of unknown logins: the dummy verification takes a slot like a real one.
    std::atomic<bool> done = false;
    // A plain variable is enough: the thread writes it before setting done, and it is read only
    // after join.
    TokenCheck first = TokenCheck::Match;
    std::thread other([&] {
        first = verifier->Verify("ada", TokenOf("pw"), std::nullopt);
        done = true;
    });
    bool sawBusy = false;
    // At least one check runs even if the other thread has already finished, and the loop ends
    // once that thread is done, so it cannot spin forever when Busy is never seen.
    do {
        sawBusy = verifier->Verify("bob", TokenOf("pw"), std::nullopt) == TokenCheck::Busy;
    } while (!sawBusy && !done);
    other.join();
    // If this thread held the slot first, the other one was refused, and the loop may have ended
    // without seeing Busy.
    EXPECT_TRUE(sawBusy || first == TokenCheck::Busy);
}

class SecretFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, so it must be declared after it. The file does not exist until a test
    // creates it.
    std::filesystem::path file = dir.path / "server.secret";
};

TEST_F(SecretFileTest, IsCreatedPrivateAndReadBackTheSame)
{
    std::string error;
    auto first = LoadOrCreateSecret(file, error);
    ASSERT_TRUE(first) << error;
    struct stat info { };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions to
    // compare with owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto second = LoadOrCreateSecret(file, error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(*first, *second);
}

// The content is a valid secret just created, so the mode alone causes the refusal. The error must
// mention chmod, to tell the operator how to put it right.
TEST_F(SecretFileTest, ReadableByOthersIsRefused)
{
    std::string error;
    ASSERT_TRUE(LoadOrCreateSecret(file, error));
    ::chmod(file.c_str(), 0644);
    EXPECT_FALSE(LoadOrCreateSecret(file, error));
    EXPECT_NE(error.find("chmod"), std::string::npos);
}

TEST_F(SecretFileTest, GarbageIsRefused)
{
    {
        // The inner block closes the stream, so the text is on disk before the load. The mode is
        // then set to 0600 so that the content, not the permissions, is what gets refused.
        std::ofstream out(file);
        out << "not a secret\n";
    }
    ::chmod(file.c_str(), 0600);
    std::string error;
    EXPECT_FALSE(LoadOrCreateSecret(file, error));
}

// Everything the store holds: the SQLite file with its log, or every row of every table of the
// PostgreSQL database as text (its bytes in hexadecimal, where the token's raw digest would read
// as the token itself).
std::string StoredBytes(const TestServer& server, Store store)
{
    std::string bytes;
    if (store == Store::Sqlite) {
        // Recent commits may still be only in the write-ahead log, so the main file is not enough.
        // A side file that does not exist adds nothing, as ReadAll returns empty for it.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            bytes += ReadAll(server.DatabaseFile().string() + suffix);
        return bytes;
    }
    std::string error;
    auto db = PgConnection::Open(server.config.database, error);
    if (!db) {
        ADD_FAILURE() << error;
        return bytes;
    }
    // quote_ident returns each name ready to be put into the next statement, even one with
    // capitals or odd characters.
    PgResult tables = db->Run("SELECT quote_ident(table_name) FROM information_schema.tables"
                              " WHERE table_schema = 'public'");
    for (int i = 0; i < tables.Rows(); ++i) {
        std::string sql = "SELECT t::text FROM " + tables.Text(i, 0) + " t";
        PgResult rows = db->Run(sql.c_str());
        for (int row = 0; row < rows.Rows(); ++row)
            bytes += rows.Text(row, 0) + "\n";
    }
    return bytes;
}

class TokenStorageTest : public ::testing::TestWithParam<Store> { };

TEST_P(TokenStorageTest, TheDatabaseHoldsNoTokenOrPassword)
{
    TestServer server(GetParam());
    ASSERT_TRUE(server.Start());
    const std::string password = "correct horse battery";
    const std::string token = TokenOf(password);
    ASSERT_EQ(server.AddAccount("ada.lovelace", password), "0");
    // The archive's stamp of 7 matches the iter sent, and the state read below gives it back as
    // 100=7. By then creating, saving and checking have all handled the token.
    ASSERT_EQ(server.PostParts("user/save",
                  SaveParts("ada.lovelace", password, "100", "7", AsString(LevelArchive(2, 7)))),
        "0");
    ASSERT_EQ(server.AccountState("ada.lovelace", password), "ok|100=7");
    std::string bytes = StoredBytes(server, GetParam());
    // Without this the searches below would pass on empty or unrelated bytes.
    ASSERT_NE(bytes.find("ada.lovelace"), std::string::npos) << "not the file the account is in";
    EXPECT_EQ(bytes.find(token), std::string::npos);
    EXPECT_EQ(bytes.find(password), std::string::npos);
    std::string upper = token;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(bytes.find(upper), std::string::npos);
    // The digest's raw 16 bytes.
    std::string raw;
    // Two hex digits make one byte, so "a3" becomes 163 and the 32 digits become 16 bytes.
    for (size_t i = 0; i < token.size(); i += 2)
        raw += static_cast<char>(std::stoi(token.substr(i, 2), nullptr, 16));
    EXPECT_EQ(bytes.find(raw), std::string::npos);
    // Nor the secret that keys the hash.
    std::string secret = ReadAll(server.config.dataDir / "server.secret");
    // The length is checked first so that the search uses a full 64 characters; whatever follows
    // them in the file, such as a line end, is left out.
    ASSERT_GE(secret.size(), 64u);
    EXPECT_EQ(bytes.find(secret.substr(0, 64)), std::string::npos);
}

// StoreCaseName ends each test's name with Sqlite or Postgresql, so one store's run can be picked
// by a filter.
INSTANTIATE_TEST_SUITE_P(Stores, TokenStorageTest, ::testing::ValuesIn(kStores), StoreCaseName);

} // namespace
} // namespace mirvella::server::testing
