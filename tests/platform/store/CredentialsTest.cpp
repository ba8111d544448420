/*
 * Exercises a store of encrypted secrets made of two files, credentials.key with a 32-byte key and
 * credentials.sqlite with one sealed box per entry. Most tests write through one Credentials
 * object, let its scope end so the files are closed, change or inspect the files directly, and
 * then open a second object on the same directory. The rule behind them is that a damaged or
 * foreign box reads as no value, never as wrong text. Problems with the files themselves make Open
 * fail with an error naming them, and leave what is on disk as it was.
 */
#include "platform/store/Credentials.h"

#include "tests/platform/store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace mirvella::store {
namespace {

using testing::Mode;
using testing::ReadAll;
using testing::TempDir;
using testing::WriteAll;

// Made of ordinary words, so a test can also search the files for a fragment of it.
constexpr const char* kSecret = "correct horse battery staple";

constexpr auto& OpenOrDie = testing::OpenOrDie<Credentials>;

// flip_byte(blob, i): the blob with every bit of byte i inverted, so the byte changes whatever
// random value it held; NULL when i lies outside the blob.
void FlipByte(sqlite3_context* context, int, sqlite3_value** args)
{
    // SQLite returns a null pointer for an empty blob, hence the fallback to "". The blob is
    // fetched before its length, the order SQLite advises, and copied because the argument's
    // memory belongs to SQLite.
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(args[0]));
    std::string blob(bytes ? reinterpret_cast<const char*>(bytes) : "",
        static_cast<size_t>(sqlite3_value_bytes(args[0])));
    sqlite3_int64 index = sqlite3_value_int64(args[1]);
    if (index < 0 || index >= static_cast<sqlite3_int64>(blob.size())) {
        sqlite3_result_null(context);
        return;
    }
    // The XOR with 0xFF can never give the same byte back: 0x00 becomes 0xFF and 0x5A becomes
    // 0xA5. Writing a fixed value instead would now and then change nothing.
    blob[static_cast<size_t>(index)] = static_cast<char>(blob[static_cast<size_t>(index)] ^ 0xFF);
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because `blob` is gone when
    // this function returns.
    sqlite3_result_blob(context, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
}

// Runs one statement on the values file behind the store's back; it may call flip_byte.
void Tamper(const std::filesystem::path& dir, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "credentials.sqlite").c_str(), &db), SQLITE_OK);
    // The function is registered on this connection only, so the store never sees it and it has to
    // be added again at each call.
    ASSERT_EQ(sqlite3_create_function(
                  db, "flip_byte", 2, SQLITE_UTF8, nullptr, FlipByte, nullptr, nullptr),
        SQLITE_OK);
    char* message = nullptr;
    // A non-fatal check, so that the message is freed and the connection closed even when the
    // statement fails.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

class CredentialsTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(CredentialsTest, ASecretIsReadBackAfterReopening)
{
    {
        // The scope closes the first store, so the value read below must come from the disk and
        // not from this object's memory.
        Credentials credentials = OpenOrDie(dir.path);
        ASSERT_TRUE(credentials.Write("0_pass", kSecret));
    }
    Credentials credentials = OpenOrDie(dir.path);
    EXPECT_TRUE(credentials.Exists("0_pass"));
    EXPECT_EQ(credentials.Read("0_pass"), kSecret);
}

TEST_F(CredentialsTest, MissingAndDeletedKeysGiveNone)
{
    Credentials credentials = OpenOrDie(dir.path);
    EXPECT_FALSE(credentials.Exists("0_pass"));
    EXPECT_FALSE(credentials.Read("0_pass").has_value());
    ASSERT_TRUE(credentials.Write("0_pass", kSecret));
    // A second entry shows that Delete removes the named key alone.
    ASSERT_TRUE(credentials.Write("1_pass", "other"));
    credentials.Delete("0_pass");
    EXPECT_FALSE(credentials.Exists("0_pass"));
    EXPECT_FALSE(credentials.Read("0_pass").has_value());
    EXPECT_EQ(credentials.Read("1_pass"), "other");
}

TEST_F(CredentialsTest, EmptyAndBinarySecretsRoundTrip)
{
    Credentials credentials = OpenOrDie(dir.path);
    // The explicit length of 5 keeps the zero byte and what follows it; built from the literal
    // alone, the string would end after "p".
    const std::string binary("p\0ss\xFF", 5);
    ASSERT_TRUE(credentials.Write("a", ""));
    ASSERT_TRUE(credentials.Write("b", binary));
    // An empty secret is a value: this comparison would fail if Read gave none for it.
    EXPECT_EQ(credentials.Read("a"), "");
    EXPECT_EQ(credentials.Read("b"), binary);
}

TEST_F(CredentialsTest, NoFileOfTheStoreHoldsTheSecretInTheClear)
{
    {
        Credentials credentials = OpenOrDie(dir.path);
        ASSERT_TRUE(credentials.Write("0_pass", kSecret));
        ASSERT_TRUE(credentials.Write("0_pass", kSecret)); // an overwrite leaves no old copy either
        credentials.Write("1_pass", "Пароль-1234");
        credentials.Delete("1_pass");
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        std::string bytes = ReadAll(entry.path());
        EXPECT_EQ(bytes.find(kSecret), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("Пароль-1234"), std::string::npos) << entry.path();
        // Catches a secret that is only partly visible, for instance one split across two places
        // in a file.
        EXPECT_EQ(bytes.find("horse"), std::string::npos) << entry.path();
        ++files;
    }
    // At least the key and the values file must have been searched; otherwise the loop could pass
    // by finding nothing to read.
    EXPECT_GE(files, 2);
}

TEST_F(CredentialsTest, TheKeyAndTheValuesAreReadableOnlyByTheUser)
{
    Credentials credentials = OpenOrDie(dir.path);
    ASSERT_TRUE(credentials.Write("0_pass", kSecret));
    EXPECT_EQ(Mode(dir.path / "credentials.key"), 0600u);
    EXPECT_EQ(Mode(dir.path / "credentials.sqlite"), 0600u);
    EXPECT_EQ(std::filesystem::file_size(dir.path / "credentials.key"), 32u);
}

TEST_F(CredentialsTest, AKeyFileThatOthersCouldReadIsNarrowedAndStillWorks)
{
    {
        Credentials credentials = OpenOrDie(dir.path);
        ASSERT_TRUE(credentials.Write("0_pass", kSecret));
    }
    // 0644 lets group and others read the key. The store is closed at this point, so it is the
    // next Open that has to restore 0600.
    std::filesystem::permissions(
        dir.path / "credentials.key", static_cast<std::filesystem::perms>(0644));
    Credentials credentials = OpenOrDie(dir.path);
    EXPECT_EQ(Mode(dir.path / "credentials.key"), 0600u);
    EXPECT_EQ(credentials.Read("0_pass"), kSecret);
}

TEST_F(CredentialsTest, AMissingDataDirectoryIsMadePrivate)
{
    const auto nested = dir.path / "mirvella";
    Credentials credentials = OpenOrDie(nested);
    EXPECT_TRUE(credentials.Write("0_pass", kSecret));
    // Only the owner may enter the directory, so any further file made in it is out of other
    // users' reach as well.
    EXPECT_EQ(Mode(nested), 0700u);
}

TEST_F(CredentialsTest, AnotherKeyFileGivesNoneRatherThanGarbage)
{
    {
        Credentials credentials = OpenOrDie(dir.path);
        ASSERT_TRUE(credentials.Write("0_pass", kSecret));
    }
    std::string key = ReadAll(dir.path / "credentials.key");
    // One changed bit keeps the length at 32, so the key file still passes as valid and Open
    // succeeds; the mismatch can only show when a box is read.
    key[0] = static_cast<char>(key[0] ^ 0x01);
    WriteAll(dir.path / "credentials.key", key);
    Credentials credentials = OpenOrDie(dir.path);
    EXPECT_FALSE(credentials.Read("0_pass").has_value());
}

struct TamperCase {
    const char* name;
    // Run by Tamper on the closed store, so it may call flip_byte.
    const char* sql;
};

void PrintTo(const TamperCase& c, std::ostream* os)
{
    *os << c.name;
}

// The cases cover changed bytes, wrong lengths and a wrong column type. The last one moves an
// intact box, sealed with the right key, to another entry: it is refused only if a box is tied to
// the name it was written under.
const TamperCase kTampering[] = {
    {"FlippedCipherByte", "UPDATE secrets SET box = flip_byte(box, 30) WHERE key = '0_pass'"},
    {"FlippedNonceByte", "UPDATE secrets SET box = flip_byte(box, 0) WHERE key = '0_pass'"},
    {"Truncated", "UPDATE secrets SET box = substr(box, 1, length(box) - 1) WHERE key = '0_pass'"},
    {"TooShortForANonce", "UPDATE secrets SET box = x'0102' WHERE key = '0_pass'"},
    {"Empty", "UPDATE secrets SET box = x'' WHERE key = '0_pass'"},
    {"TextInsteadOfBytes", "UPDATE secrets SET box = 'hunter2' WHERE key = '0_pass'"},
    {"BoxOfAnotherKey",
        "UPDATE secrets SET box = (SELECT box FROM secrets WHERE key = '1_pass') WHERE key = "
        "'0_pass'"},
};

class CredentialsTamperTest : public ::testing::TestWithParam<TamperCase> {
protected:
    TempDir dir;
};

TEST_P(CredentialsTamperTest, GivesNoneRatherThanGarbage)
{
    {
        Credentials credentials = OpenOrDie(dir.path);
        ASSERT_TRUE(credentials.Write("0_pass", kSecret));
        // Supplies the box for the swapping case and, in every case, shows that damage to one row
        // leaves the others readable.
        ASSERT_TRUE(credentials.Write("1_pass", "other secret"));
    }
    Tamper(dir.path, GetParam().sql);
    Credentials credentials = OpenOrDie(dir.path);
    EXPECT_FALSE(credentials.Read("0_pass").has_value());
    EXPECT_EQ(credentials.Read("1_pass"), "other secret");
}

INSTANTIATE_TEST_SUITE_P(Tampering, CredentialsTamperTest, ::testing::ValuesIn(kTampering),
    [](const auto& info) { return std::string(info.param.name); });

struct BadKeyFileCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const BadKeyFileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Lengths of 0, 31 and 33 bytes: nothing at all, and one byte to either side of the 32 that are
// accepted.
const BadKeyFileCase kBadKeyFiles[] = {
    {"EmptyFile", ""},
    {"ShortKey", std::string(31, 'k')},
    {"LongKey", std::string(33, 'k')},
};

class CredentialsKeyFileTest : public ::testing::TestWithParam<BadKeyFileCase> {
protected:
    TempDir dir;
};

TEST_P(CredentialsKeyFileTest, IsRefusedAndLeftAsItWas)
{
    WriteAll(dir.path / "credentials.key", GetParam().bytes);
    std::string error;
    EXPECT_FALSE(Credentials::Open(dir.path, error).has_value());
    EXPECT_NE(error.find("credentials.key"), std::string::npos) << error;
    // The rejected file must not be replaced by a new key, since values sealed with the old one
    // could then never be read again.
    EXPECT_EQ(ReadAll(dir.path / "credentials.key"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(KeyFiles, CredentialsKeyFileTest, ::testing::ValuesIn(kBadKeyFiles),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CredentialsTest, NoNewKeyIsMadeBesideStoredValuesAndBothFilesAreNamed)
{
    {
        Credentials credentials = OpenOrDie(dir.path);
        ASSERT_TRUE(credentials.Write("0_pass", kSecret));
    }
    std::filesystem::remove(dir.path / "credentials.key");
    // Kept to show below that the failed Open did not touch the values: they are still readable if
    // the user puts the right key back.
    const std::string values = ReadAll(dir.path / "credentials.sqlite");
    std::string error;
    EXPECT_FALSE(Credentials::Open(dir.path, error).has_value());
    EXPECT_NE(error.find((dir.path / "credentials.key").string()), std::string::npos) << error;
    EXPECT_NE(error.find((dir.path / "credentials.sqlite").string()), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "credentials.key"));
    // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
    EXPECT_TRUE(ReadAll(dir.path / "credentials.sqlite") == values);
}

TEST_F(CredentialsTest, AKeyIsMadeBesideAnEmptyValuesFile)
{
    // A file of zero bytes holds no values that a new key could orphan, so here, unlike in the
    // test above, Open may make one.
    WriteAll(dir.path / "credentials.sqlite", "");
    Credentials credentials = OpenOrDie(dir.path);
    EXPECT_TRUE(credentials.Write("0_pass", kSecret));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "credentials.key"));
}

TEST(CredentialsUnopenedTest, HoldsNothingAndRefusesWrites)
{
    Credentials credentials = Credentials::Unopened();
    EXPECT_FALSE(credentials.Write("0_pass", kSecret));
    EXPECT_FALSE(credentials.Exists("0_pass"));
    EXPECT_FALSE(credentials.Read("0_pass"));
    // There is no result to check; the call only has to return without a store behind it.
    credentials.Delete("0_pass");
}

TEST_F(CredentialsTest, ADamagedValuesFileIsRefusedWithoutTheSecretInTheError)
{
    {
        Credentials credentials = OpenOrDie(dir.path);
        ASSERT_TRUE(credentials.Write("0_pass", kSecret));
    }
    // The text is no SQLite database, and it contains the secret, so an error message that quoted
    // the file's content would be caught below.
    WriteAll(dir.path / "credentials.sqlite", std::string("pass=") + kSecret);
    std::string error;
    EXPECT_FALSE(Credentials::Open(dir.path, error).has_value());
    EXPECT_NE(error.find("credentials.sqlite"), std::string::npos) << error;
    EXPECT_EQ(error.find(kSecret), std::string::npos) << error;
    EXPECT_EQ(ReadAll(dir.path / "credentials.sqlite"), std::string("pass=") + kSecret);
}

TEST_F(CredentialsTest, WritingTheSameSecretTwiceStoresDifferentBytes)
{
    Credentials credentials = OpenOrDie(dir.path);
    ASSERT_TRUE(credentials.Write("0_pass", kSecret));
    sqlite3* db = nullptr;
    // A second connection reads the row while the store stays open, so it sees a write only once
    // the store has committed it.
    ASSERT_EQ(sqlite3_open((dir.path / "credentials.sqlite").c_str(), &db), SQLITE_OK);
    auto box = [&] {
        std::string out;
        // The box is fetched as hex because the callback receives C strings, which a zero byte in
        // the raw box would cut short.
        sqlite3_exec(
            db, "SELECT hex(box) FROM secrets WHERE key = '0_pass'",
            [](void* target, int, char** values, char**) {
                *static_cast<std::string*>(target) = values[0] ? values[0] : "";
                return 0;
            },
            &out, nullptr);
        return out;
    };
    std::string first = box();
    ASSERT_TRUE(credentials.Write("0_pass", kSecret));
    std::string second = box();
    sqlite3_close(db);
    // If the query failed, box would return an empty string; this check keeps such a failure from
    // passing as a difference between the two writes.
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
}

} // namespace
} // namespace mirvella::store
