/*
 * Checks a key-value store kept in an SQLite file, both through its own calls and from outside it.
 * Tests write through one store object, call Flush, and then look through a second connection, a
 * reopened store or the raw bytes on disk. Tables of cases feed the parameterised suites for
 * stored values, oversized ints and damaged files. Where a file must survive untouched, its bytes
 * are taken before the store opens it and compared once the open has failed or the store is
 * closed. Two tests fork a child that exits without closing its store, because a normal close
 * would empty the write-ahead log they need.
 */
#include "platform/store/Preferences.h"

#include "tests/platform/store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mirvella::store {
namespace {

using testing::Mode;
using testing::ReadAll;
using testing::TempDir;
using testing::WriteAll;

// Bound to the Preferences instantiation so the calls below need no template argument. It returns
// a store by value, so a failed open aborts the whole run instead of failing one test.
constexpr auto& OpenOrDie = testing::OpenOrDie<Preferences>;

// A value of the size of a stored level with full histories.
std::string LevelText()
{
    // Whole pieces are appended until the length reaches 7600, so the text ends slightly above it.
    // That is more than one 4096-byte page, which makes each such value spill over into further
    // pages.
    std::string text;
    while (text.size() < 7600)
        text += "AAEAAAD/////AQAAAAAAAAAMAgAAAElBc3NlbWJseS1DU2hhcnAs";
    return text;
}

// GoogleTest builds a new fixture for each test, so no test sees keys or files left by another.
class PreferencesTest : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay declared after dir: members are initialised in declaration order and this one
    // reads dir.path.
    std::filesystem::path file = dir.path / "prefs.sqlite";
};

TEST_F(PreferencesTest, MissingKeysReadAsTheDefault)
{
    Preferences prefs = OpenOrDie(file);
    EXPECT_FALSE(prefs.Exists("user"));
    // The defaults 7 and "none" differ from zero and the empty string, so a store that ignored the
    // default would fail here.
    EXPECT_EQ(prefs.ReadInt("user", 7), 7);
    EXPECT_EQ(prefs.ReadString("uids", "none"), "none");
}

TEST_F(PreferencesTest, AnIntReadAsAStringGivesTheDefaultAndStaysAnInt)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("0_scale", 3);
    // The stored kind decides, not the text form: the read gives "def" and not "3", and it must
    // not convert the stored value either, which the next read proves.
    EXPECT_EQ(prefs.ReadString("0_scale", "def"), "def");
    EXPECT_EQ(prefs.ReadInt("0_scale", -1), 3);
    EXPECT_TRUE(prefs.Exists("0_scale"));
}

TEST_F(PreferencesTest, AStringReadAsAnIntGivesTheDefaultEvenWhenItLooksLikeANumber)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteString("uids", "12");
    // The text "12" would parse as 12, so getting -1 shows that no conversion is tried.
    EXPECT_EQ(prefs.ReadInt("uids", -1), -1);
    EXPECT_EQ(prefs.ReadString("uids", ""), "12");
}

TEST_F(PreferencesTest, TheLastWriteDecidesTheKind)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("k", 5);
    // A key has one value of one kind. Writing the string replaces the int, so reading the int
    // must fall back to -1 and not find the old 5.
    prefs.WriteString("k", "five");
    EXPECT_EQ(prefs.ReadInt("k", -1), -1);
    EXPECT_EQ(prefs.ReadString("k", ""), "five");
    prefs.WriteInt("k", 6);
    EXPECT_EQ(prefs.ReadInt("k", -1), 6);
    EXPECT_EQ(prefs.ReadString("k", "def"), "def");
}

TEST_F(PreferencesTest, AnEmptyStringExistsAndIsNotTheDefault)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteString("0_1_level_0", "");
    ASSERT_TRUE(prefs.Flush());
    EXPECT_TRUE(prefs.Exists("0_1_level_0"));
    // Reading "" instead of "def" separates a stored empty string from a missing key, and the
    // Flush before it shows that the value is accepted by the file too.
    EXPECT_EQ(prefs.ReadString("0_1_level_0", "def"), "");
}

TEST_F(PreferencesTest, DeleteRemovesAKeyOfEitherKind)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("a", 1);
    prefs.WriteString("b", "x");
    prefs.Delete("a");
    prefs.Delete("b");
    // Deleting a key that was never written is no error: the Flush below must still succeed.
    prefs.Delete("never-written");
    ASSERT_TRUE(prefs.Flush());
    EXPECT_FALSE(prefs.Exists("a"));
    EXPECT_FALSE(prefs.Exists("b"));
    EXPECT_EQ(prefs.ReadInt("a", 9), 9);
}

// An int case uses number and leaves text empty; a string case uses text and leaves number at 0.
struct ValueCase {
    const char* name;
    std::string key;
    std::string text; // written as a string when isInt is false
    bool isInt;
    int number;
};

// GoogleTest finds this by argument-dependent lookup and uses it when it describes a parameter.
// Without it, the output would show the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

// The text with NUL bytes is built with an explicit length of 4, since a plain literal would end
// at the first NUL and test just "a". The key full of quotes and SQL must be treated as data: if
// it were pasted into a statement, the table could be lost.
const ValueCase kValues[] = {
    {"SmallestInt", "i", "", true, INT_MIN},
    {"LargestInt", "i", "", true, INT_MAX},
    {"MinusOne", "i", "", true, -1},
    {"Zero", "i", "", true, 0},
    {"Utf8Text", "0_name", "Ёжик в тумане", false, 0},
    {"TextWithNulBytes", "s", std::string("a\0b\0", 4), false, 0},
    {"StoredLevel", "0_1_level_1003", LevelText(), false, 0},
    {"KeyThatLooksLikeSql", "'; DROP TABLE prefs; --", "still here", false, 0},
    {"Utf8Key", "ключ", "значение", false, 0},
};

class PreferencesValueTest : public ::testing::TestWithParam<ValueCase> {
protected:
    TempDir dir;
};

TEST_P(PreferencesValueTest, ValueComesBackUnchangedAfterReopening)
{
    const auto& c = GetParam();
    const auto file = dir.path / "prefs.sqlite";
    {
        // The inner scope destroys the first store, so the second one has to get the value from
        // the file and not from anything held in memory.
        Preferences prefs = OpenOrDie(file);
        if (c.isInt)
            prefs.WriteInt(c.key, c.number);
        else
            prefs.WriteString(c.key, c.text);
        ASSERT_TRUE(prefs.Flush());
    }
    Preferences prefs = OpenOrDie(file);
    // Checked first so that a missing key is reported as such. The defaults used below, 12345 and
    // "def", occur in no case, so a fallback cannot pass for the stored value.
    ASSERT_TRUE(prefs.Exists(c.key));
    if (c.isInt)
        EXPECT_EQ(prefs.ReadInt(c.key, 12345), c.number);
    else
        EXPECT_EQ(prefs.ReadString(c.key, "def"), c.text);
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, PreferencesValueTest, ::testing::ValuesIn(kValues),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, UnflushedWritesAreReadBackAtOnceButHiddenFromOtherConnections)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("iter", 41);
    ASSERT_TRUE(prefs.Flush());
    // Left pending on purpose: 41 is in the file while 42 is known to this connection alone, so
    // the two stores must disagree until the next Flush.
    prefs.WriteInt("iter", 42);
    EXPECT_EQ(prefs.ReadInt("iter", 0), 42);

    Preferences other = OpenOrDie(file);
    EXPECT_EQ(other.ReadInt("iter", 0), 41);
    ASSERT_TRUE(prefs.Flush());
    // The same open connection now gets 42, so its earlier read of 41 did not pin it to an old
    // view of the file.
    EXPECT_EQ(other.ReadInt("iter", 0), 42);
}

TEST_F(PreferencesTest, DestroyingTheStoreFlushesPendingWrites)
{
    {
        Preferences prefs = OpenOrDie(file);
        // No Flush follows. The end of the scope is the one thing that can bring this write to the
        // file.
        prefs.WriteString("info_data", "text");
    }
    Preferences prefs = OpenOrDie(file);
    EXPECT_EQ(prefs.ReadString("info_data", ""), "text");
}

TEST_F(PreferencesTest, AReadBatchSeesPendingWritesAndLaterWritesFlushNormally)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("a", 1);
    {
        // The batch starts while "a" is still pending, so it has to cope with a write already
        // under way and must neither hide nor drop it.
        Preferences::ReadBatch batch(prefs);
        EXPECT_EQ(prefs.ReadInt("a", 0), 1);
        prefs.WriteInt("b", 2);
        EXPECT_EQ(prefs.ReadInt("b", 0), 2);
        {
            // Batches nest. When the inner one ends, the outer one must stay usable, which the
            // Flush and the write after it rely on.
            Preferences::ReadBatch inner(prefs);
            EXPECT_EQ(prefs.ReadInt("a", 0), 1);
        }
        // Flushing inside a batch commits "a" and "b"; the write of "c" then has to start afresh
        // although the batch is still open.
        ASSERT_TRUE(prefs.Flush());
        prefs.WriteInt("c", 3);
        EXPECT_EQ(prefs.ReadInt("c", 0), 3);
    }
    ASSERT_TRUE(prefs.Flush());
    // A separate connection sees committed data alone, so finding all three values shows that none
    // stayed behind in the first store.
    Preferences other = OpenOrDie(file);
    EXPECT_EQ(other.ReadInt("a", 0), 1);
    EXPECT_EQ(other.ReadInt("b", 0), 2);
    EXPECT_EQ(other.ReadInt("c", 0), 3);
}

TEST_F(PreferencesTest, AReadOnlyBatchLeavesNothingOpenForOtherWriters)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("a", 1);
    ASSERT_TRUE(prefs.Flush());
    {
        Preferences::ReadBatch batch(prefs);
        // This read makes the batch take a snapshot of the file. It has to be released at the end
        // of the scope, or the last read of the test would still give 1.
        EXPECT_EQ(prefs.ReadInt("a", 0), 1);
    }
    Preferences other = OpenOrDie(file);
    other.WriteInt("a", 2);
    ASSERT_TRUE(other.Flush());
    EXPECT_EQ(prefs.ReadInt("a", 0), 2); // no stale snapshot left behind
}

TEST_F(PreferencesTest, AWriteAfterAnotherConnectionWroteDuringABatchIsKept)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("a", 1);
    ASSERT_TRUE(prefs.Flush());
    Preferences other = OpenOrDie(file);
    {
        Preferences::ReadBatch batch(prefs);
        // The order matters: this read fixes the snapshot, the other connection then commits past
        // it, and the write of "b" comes last. SQLite refuses to turn a read transaction with an
        // outdated snapshot into a write, so the store must get a fresh view before it writes.
        EXPECT_EQ(prefs.ReadInt("a", 0), 1);
        other.WriteInt("x", 9);
        ASSERT_TRUE(other.Flush());
        prefs.WriteInt("b", 2);
    }
    EXPECT_TRUE(prefs.Flush()) << prefs.LastError();
    Preferences third = OpenOrDie(file);
    EXPECT_EQ(third.ReadInt("b", 0), 2);
    // The other connection's value must survive as well: keeping "b" may not cost "x".
    EXPECT_EQ(third.ReadInt("x", 0), 9);
}

TEST_F(PreferencesTest, AWriteThatCannotGetTheFileMakesFlushFailAndNamesTheKey)
{
    Preferences prefs = OpenOrDie(file);
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &locker), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's single write lock at once, without changing anything, so the
    // store below can read the file but not write to it.
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    prefs.WriteInt("0_iter", 5);
    // WriteInt reports nothing itself; the failure comes out here and in LastError, with both the
    // key and the file in the message.
    EXPECT_FALSE(prefs.Flush());
    EXPECT_NE(prefs.LastError().find("0_iter"), std::string::npos) << prefs.LastError();
    EXPECT_NE(prefs.LastError().find(file.string()), std::string::npos) << prefs.LastError();
    // The failed write is dropped and not kept for a later try, so the key does not exist.
    EXPECT_FALSE(prefs.Exists("0_iter"));

    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    prefs.WriteInt("0_iter", 6);
    // A failure that Flush has already reported does not spoil the next one: once the lock is
    // gone, 6 is stored as usual.
    EXPECT_TRUE(prefs.Flush());
    EXPECT_EQ(prefs.ReadInt("0_iter", 0), 6);
}

TEST_F(PreferencesTest, ListGivesEveryKeyWithItsKindInKeyOrder)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteString("uids", "0,1");
    prefs.WriteInt("user", -3);
    // Listed without a Flush, so pending writes are included. "uids" comes before "user" because i
    // sorts before s, and an int is given as decimal text, here "-3".
    auto entries = prefs.List();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "uids");
    EXPECT_EQ(entries[0].kind, "string");
    EXPECT_EQ(entries[0].text, "0,1");
    EXPECT_EQ(entries[1].key, "user");
    EXPECT_EQ(entries[1].kind, "int");
    EXPECT_EQ(entries[1].text, "-3");
}

TEST_F(PreferencesTest, TheFilesAreReadableOnlyByTheUser)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("user", 0);
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(Mode(file), 0600u);
    // Looked at while the store is open, because SQLite removes the log when the last connection
    // closes cleanly. 0600 gives the owner read and write, and group and others nothing.
    EXPECT_EQ(Mode(dir.path / "prefs.sqlite-wal"), 0600u);
    EXPECT_EQ(prefs.File(), file);
}

TEST_F(PreferencesTest, TheFileIsInWriteAheadLogMode)
{
    {
        // The temporary store is destroyed at the end of this statement, which flushes and closes
        // it, so the header can be read from the main file. A rollback-journal database would hold
        // 1 in both header bytes.
        OpenOrDie(file).WriteInt("user", 0);
    }
    EXPECT_EQ(ReadAll(file).substr(18, 2),
        std::string("\x02\x02", 2)); // header: WAL read and write versions
}

// Every SQLite connection opened while it lives, and still open: a SIGKILL cannot tell a commit
// that waited for the disk from one that did not, so the durability setting is read on the
// store's own connection instead.
class OpenConnections {
public:
    // The registration covers the whole process, but it reaches just the connections opened after
    // it, so this object must exist before the store does. The cast is needed because SQLite takes
    // a function without parameters and calls it with three.
    OpenConnections() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Watch)); }
    // New connections are cut off first; then connections still open lose their close callback, so
    // none of them reports to the list once this object is gone.
    ~OpenConnections()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Watch));
        for (sqlite3* db : live)
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
        live.clear();
    }
    // A copy's destructor would cancel the registration and clear the shared list while the first
    // object still counts on both.
    OpenConnections(const OpenConnections&) = delete;
    OpenConnections& operator=(const OpenConnections&) = delete;

    // Static because SQLite hands the callbacks no pointer to this object. It is therefore shared
    // by all instances, and two must not be alive at once.
    static inline std::vector<sqlite3*> live;

private:
    // SQLite calls this at the end of opening a connection. A result other than SQLITE_OK would
    // make that open fail.
    static int Watch(sqlite3* db, char**, const sqlite3_api_routines*)
    {
        live.push_back(db);
        sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, &Closed, nullptr);
        return SQLITE_OK;
    }
    static int Closed(unsigned, void*, void* db, void*)
    {
        // For a close event the third argument is the connection itself. Taking it out now keeps
        // the list free of handles that SQLite is about to release.
        std::erase(live, static_cast<sqlite3*>(db));
        return 0;
    }
};

// The first column of the first row of `sql` on `db`, as text; "" when there is none.
std::string Pragma(sqlite3* db, const char* sql)
{
    std::string value;
    sqlite3_exec(
        db, sql,
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            // A nonzero result makes sqlite3_exec stop after the first row. It then returns
            // SQLITE_ABORT, which is expected and ignored. A NULL column has already been turned
            // into "".
            return 1;
        },
        &value, nullptr);
    return value;
}

TEST_F(PreferencesTest, TheStoresConnectionWaitsForTheDiskAtEveryCommit)
{
    // Declared before the store for two reasons: the hook has to be in place when the store opens,
    // and the store is destroyed first, so its close still reaches the list.
    OpenConnections connections;
    Preferences prefs = OpenOrDie(file);
    int onTheFile = 0;
    for (sqlite3* own : OpenConnections::live) {
        std::error_code error;
        // Compares the files themselves and not their path spellings, and skips connections to
        // other databases. With the error argument, a name that leads to no file gives false
        // instead of an exception.
        if (!std::filesystem::equivalent(sqlite3_db_filename(own, "main"), file, error))
            continue;
        onTheFile += 1;
        // In write-ahead log mode, FULL syncs the log after each commit, while NORMAL, value 1,
        // leaves that to checkpoints, so a power cut could undo the latest commits.
        EXPECT_EQ(Pragma(own, "PRAGMA synchronous"), "2") << "FULL";
        EXPECT_EQ(Pragma(own, "PRAGMA journal_mode"), "wal");
    }
    // Without this, a loop that matched no connection would pass with nothing checked.
    EXPECT_GE(onTheFile, 1) << "the store holds its file open";
}

// Ints written by something else than this store: a value outside 32 bits reads as the default
// rather than as its low bits.
struct WideIntCase {
    const char* name;
    long long stored;
};

void PrintTo(const WideIntCase& c, std::ostream* os)
{
    *os << c.name;
}

// Cut down to 32 bits, 2147483648 would become INT_MIN, -2147483649 would become INT_MAX and
// 4294967301 would become 5, all of them believable values.
const WideIntCase kWideInts[] = {
    {"OnePastTheLargestInt", 2147483648LL}, {"OneBelowTheSmallestInt", -2147483649LL},
    {"LowBitsLookLikeFive", 4294967301LL}, // 2^32 + 5
};

class PreferencesWideIntTest : public ::testing::TestWithParam<WideIntCase> {
protected:
    TempDir dir;
};

TEST_P(PreferencesWideIntTest, ReadsAsTheDefault)
{
    const auto file = dir.path / "prefs.sqlite";
    {
        Preferences prefs = OpenOrDie(file);
        // The store writes the row first, so the key and its kind are in place and the raw UPDATE
        // has to change nothing but the number.
        prefs.WriteInt("n", 1);
        ASSERT_TRUE(prefs.Flush());
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    const std::string sql
        = "UPDATE prefs SET value = " + std::to_string(GetParam().stored) + " WHERE key = 'n'";
    // An EXPECT and not an ASSERT, so that the connection is closed below even when the update
    // fails.
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    Preferences prefs = OpenOrDie(file);
    // The key is still there: an out-of-range value is present but unreadable as an int, which
    // differs from a missing key.
    ASSERT_TRUE(prefs.Exists("n"));
    EXPECT_EQ(prefs.ReadInt("n", -7), -7);
}

INSTANTIATE_TEST_SUITE_P(Values, PreferencesWideIntTest, ::testing::ValuesIn(kWideInts),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreferencesMemoryTest, AnInMemoryStoreWorksAndLeavesNoFile)
{
    std::string error;
    auto prefs = Preferences::Open(":memory:", error);
    ASSERT_TRUE(prefs.has_value()) << error;
    prefs->WriteInt("a", 1);
    EXPECT_TRUE(prefs->Flush());
    EXPECT_EQ(prefs->ReadInt("a", 0), 1);
    // SQLite treats this name as a request for a database in memory. Passing it through as an
    // ordinary path would leave a file so named in the working directory.
    EXPECT_FALSE(std::filesystem::exists(":memory:"));
}

// Damaged or foreign files: the store refuses them, names the file and leaves every byte alone.
struct DamageCase {
    const char* name;
    // Turns a healthy store file into the damaged one; returns false when it could not.
    bool (*damage)(const std::filesystem::path& file);
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Fills a store with 200 values of over 7600 bytes, more than 1.5 million bytes in all, so the
// file has many pages to damage. The store closes on return, after the result of Flush is taken,
// and SQLite then moves the log into the main file.
bool MakeHealthyStore(const std::filesystem::path& file)
{
    std::string error;
    auto prefs = Preferences::Open(file, error);
    if (!prefs)
        return false;
    for (int i = 0; i < 200; ++i)
        prefs->WriteString("0_1_level_" + std::to_string(i), LevelText());
    return prefs->Flush();
}

const DamageCase kDamage[] = {
    {"TextFile",
        [](const std::filesystem::path& file) {
            WriteAll(file, "user=0\nuids=0,1\n");
            return true;
        }},
    {"ShortFile",
        [](const std::filesystem::path& file) {
            // These six bytes agree with the start of a real SQLite header, which is 100 bytes
            // long, so a check of the first few letters would not be enough.
            WriteAll(file, "SQLite");
            return true;
        }},
    {"OneByteShortOfItsPages",
        [](const std::filesystem::path& file) {
            if (!MakeHealthyStore(file))
                return false;
            std::string bytes = ReadAll(file);
            // The length is no longer a multiple of the page size, although the bytes that remain
            // are all valid.
            WriteAll(file, bytes.substr(0, bytes.size() - 1));
            return true;
        }},
    {"CutInHalf",
        [](const std::filesystem::path& file) {
            if (!MakeHealthyStore(file))
                return false;
            std::string bytes = ReadAll(file);
            // The header still records the full page count, so the file can be recognised as cut
            // even if it ends on a page boundary.
            WriteAll(file, bytes.substr(0, bytes.size() / 2));
            return true;
        }},
    {"ForeignDatabase",
        [](const std::filesystem::path& file) {
            sqlite3* db = nullptr;
            // This is a valid SQLite file, so nothing but its tables can show that it is not a
            // store.
            bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK
                && sqlite3_exec(db, "CREATE TABLE photos(id INTEGER PRIMARY KEY, data BLOB)",
                       nullptr, nullptr, nullptr)
                    == SQLITE_OK;
            // Closed on failure too, because sqlite3_open usually hands out a handle even when it
            // reports an error.
            sqlite3_close(db);
            return ok;
        }},
};

// Turns page 3 of a healthy store, closed cleanly, into garbage. Returns false when it could not.
bool GarblePageThree(const std::filesystem::path& file)
{
    if (!MakeHealthyStore(file))
        return false;
    std::string bytes = ReadAll(file);
    if (bytes.size() < 5 * 4096)
        return false;
    // SQLite numbers pages from 1, so page 3 covers bytes 8192 to 12287. Page 1 with the file
    // header stays whole, which lets the file still open.
    for (size_t i = 2 * 4096; i < 3 * 4096; ++i)
        bytes[i] = static_cast<char>(0x5A);
    WriteAll(file, bytes);
    return true;
}

class PreferencesDamageTest : public ::testing::TestWithParam<DamageCase> {
protected:
    TempDir dir;
};

TEST_P(PreferencesDamageTest, IsRefusedWithTheFileNamedAndLeftByteIdentical)
{
    const auto file = dir.path / "prefs.sqlite";
    ASSERT_TRUE(GetParam().damage(file));
    // Taken after the damage is done, so it is the damaged content that must come through the
    // refused open unchanged.
    const std::string before = ReadAll(file);
    std::string error;
    auto prefs = Preferences::Open(file, error);
    EXPECT_FALSE(prefs.has_value());
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_TRUE(ReadAll(file) == before); // no byte dump of a whole store on failure
    // An empty log is accepted, one with content is not. The existence test comes first because
    // file_size throws for a missing file.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "prefs.sqlite-wal")
        && std::filesystem::file_size(dir.path / "prefs.sqlite-wal") > 0);
}

INSTANTIATE_TEST_SUITE_P(Damage, PreferencesDamageTest, ::testing::ValuesIn(kDamage),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, ADamagedStoreWithAnUncheckpointedLogKeepsBothFilesAsTheyWere)
{
    // This store is closed again before the fork; an SQLite connection must not be carried across
    // one.
    ASSERT_TRUE(MakeHealthyStore(file));
    // A run that ended without closing the store leaves its last frames in the log.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit, which runs no destructors: its store is never closed,
        // and the flushed write stays in the log. Exit codes 3 and 4 tell a failed open from a
        // failed flush.
        std::string error;
        auto prefs = Preferences::Open(file, error);
        if (!prefs)
            ::_exit(3);
        prefs->WriteInt("user", 2);
        ::_exit(prefs->Flush() ? 0 : 4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto log = dir.path / "prefs.sqlite-wal";
    // If the log were empty, the rest would test the same situation as a cleanly closed file.
    ASSERT_GT(std::filesystem::file_size(log), 0u);

    // Garble a page of the main file that the log holds no newer copy of. A log frame is a
    // 24-byte header (page number first, big-endian) and a 4096-byte page, after a 32-byte header.
    const std::string logBefore = ReadAll(log);
    std::vector<bool> inLog(1024, false);
    // Frames start at 32, 4152, 8272 and so on, each 4120 bytes after the last. An incomplete
    // frame at the end is left out.
    for (size_t at = 32; at + 24 + 4096 <= logBefore.size(); at += 24 + 4096) {
        uint32_t page = 0;
        // Joins four bytes, highest first: 00 00 01 02 gives 258. The cast to an unsigned byte
        // keeps values from 0x80 up from being sign-extended and spoiling the upper bits.
        for (size_t i = 0; i < 4; ++i)
            page = (page << 8) | static_cast<uint8_t>(logBefore[at + i]);
        if (page < inLog.size())
            inLog[page] = true;
    }
    std::string bytes = ReadAll(file);
    // Starts in the middle of the file and walks down to a page that is not in the log. For a page
    // with a newer copy there, SQLite would read the copy and never meet the garbage. Page 1 is
    // ruled out because it holds the file header.
    size_t victim = bytes.size() / 4096 / 2;
    while (victim > 1 && inLog[victim])
        --victim;
    ASSERT_GT(victim, 1u);
    // Page n covers bytes (n - 1) * 4096 up to n * 4096, so page 10 would be bytes 36864 to 40959.
    for (size_t i = (victim - 1) * 4096; i < victim * 4096; ++i)
        bytes[i] = static_cast<char>(0x5A);
    WriteAll(file, bytes);

    std::string error;
    // A log left behind makes the open check the pages, so this garbage is refused here and not
    // found later by a read.
    EXPECT_FALSE(Preferences::Open(file, error).has_value());
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_TRUE(ReadAll(file) == bytes);
    // A refused open must neither move the log into the main file nor remove it, since the last
    // committed write is in there.
    EXPECT_TRUE(ReadAll(log) == logBefore);
}

TEST_F(PreferencesTest, APathThatCannotBeOpenedIsReportedWithItsName)
{
    std::string error;
    EXPECT_FALSE(Preferences::Open(dir.path / "missing" / "prefs.sqlite", error).has_value());
    EXPECT_NE(error.find("missing/prefs.sqlite"), std::string::npos) << error;
    // Cleared so that the message of the first failure cannot satisfy the check of the second,
    // which tries to open a directory as a store.
    error.clear();
    EXPECT_FALSE(Preferences::Open(dir.path, error).has_value());
    EXPECT_NE(error.find(dir.path.string()), std::string::npos) << error;
}

TEST_F(PreferencesTest, AnEmptyExistingFileBecomesAStore)
{
    // A file of zero bytes counts as a new database, unlike the six-byte file among the damage
    // cases, which is refused.
    WriteAll(file, "");
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("user", 1);
    EXPECT_TRUE(prefs.Flush());
}

// A page that goes bad after a clean close is not looked for at open (that would cost a read of
// the whole file on every start); the first read that meets it stops every write.
TEST_F(PreferencesTest, AGarbledPageFoundByAReadStopsEveryWriteAndLeavesTheFile)
{
    ASSERT_TRUE(GarblePageThree(file));
    const std::string before = ReadAll(file);
    std::string error;
    auto prefs = Preferences::Open(file, error);
    ASSERT_TRUE(prefs) << error;
    EXPECT_FALSE(prefs->IsDamaged());
    prefs->WriteInt("user", 1); // may be the step that meets the damage
    // Reads through the stored values until one meets the garbled page; the results do not matter,
    // only whether the flag goes up. The loop ends at the first hit, so the check after it also
    // covers the case where no read found anything.
    for (int i = 0; i < 200 && !prefs->IsDamaged(); ++i)
        prefs->ReadString("0_1_level_" + std::to_string(i), "");
    ASSERT_TRUE(prefs->IsDamaged());
    prefs->WriteInt("user", 2);
    // Damage is lasting: unlike the write that met a locked file, this one is refused for as long
    // as the store object lives.
    EXPECT_FALSE(prefs->Flush());
    EXPECT_NE(prefs->LastError().find("damaged"), std::string::npos) << prefs->LastError();
    // Closed before the comparison, since closing is when SQLite would move logged pages into the
    // main file and change it.
    prefs.reset();
    EXPECT_TRUE(ReadAll(file) == before);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "prefs.sqlite-wal")
        && std::filesystem::file_size(dir.path / "prefs.sqlite-wal") > 0);
}

TEST_F(PreferencesTest, AHealthyStoreIsNeverReportedDamaged)
{
    ASSERT_TRUE(MakeHealthyStore(file));
    {
        // A run that ends without closing leaves its log, and the next open checks in full.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            auto prefs = Preferences::Open(file, error);
            if (!prefs)
                ::_exit(3);
            prefs->WriteInt("user", 5);
            ::_exit(prefs->Flush() ? 0 : 4);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GT(std::filesystem::file_size(dir.path / "prefs.sqlite-wal"), 0u);
    }
    for (int round = 0; round < 2; ++round) { // after the unclean end, then after a clean close
        Preferences prefs = OpenOrDie(file);
        EXPECT_EQ(prefs.ReadInt("user", 0), 5);
        // The 200 levels and "user" make 201 entries. The first round adds the key "round", so the
        // second finds 202.
        EXPECT_EQ(prefs.List().size(), static_cast<size_t>(201 + round));
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(prefs.ReadString("0_1_level_" + std::to_string(i), ""), LevelText());
        // Asked after all the values have been read, so each page they use has had the chance to
        // raise a false alarm.
        EXPECT_FALSE(prefs.IsDamaged());
        prefs.WriteInt("round", round);
        EXPECT_TRUE(prefs.Flush()) << prefs.LastError();
    }
}

TEST_F(PreferencesTest, FindGivesOneKeyWithItsKind)
{
    Preferences prefs = OpenOrDie(file);
    prefs.WriteInt("user", 3);
    prefs.WriteString("0_name", "Ana");
    auto number = prefs.Find("user");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->kind, "int");
    EXPECT_EQ(number->text, "3");
    auto name = prefs.Find("0_name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->kind, "string");
    EXPECT_EQ(name->text, "Ana");
    // "0_nam" is the start of a stored key, and a match on the beginning alone would find it. Keys
    // must match in full.
    EXPECT_FALSE(prefs.Find("0_nam"));
}

TEST_F(PreferencesTest, AReadOnlyStoreReadsAndRefusesEveryWriteSayingWhy)
{
    {
        Preferences prefs = OpenOrDie(file);
        prefs.WriteInt("user", 2);
    }
    const std::string before = ReadAll(file);
    std::string error;
    auto prefs = Preferences::Open(file, error, StoreAccess::ReadOnly);
    ASSERT_TRUE(prefs) << error;
    EXPECT_TRUE(prefs->IsReadOnly());
    EXPECT_EQ(prefs->ReadInt("user", 0), 2);
    // Neither call returns an error; the refusal shows in Flush and LastError, and the value read
    // afterwards is still 2.
    prefs->WriteInt("user", 3);
    prefs->Delete("user");
    EXPECT_FALSE(prefs->Flush());
    EXPECT_NE(prefs->LastError().find("read-only"), std::string::npos) << prefs->LastError();
    EXPECT_EQ(prefs->ReadInt("user", 0), 2);
    // Being read-only is kept apart from being damaged, though both make Flush fail.
    EXPECT_FALSE(prefs->IsDamaged());
    prefs.reset();
    EXPECT_TRUE(ReadAll(file) == before);
}

TEST_F(PreferencesTest, ReadOnlyNeverCreatesOrFillsAFile)
{
    std::string error;
    // Opening for reading a file that does not exist is an error, and the attempt must not create
    // one as a side effect.
    EXPECT_FALSE(Preferences::Open(file, error, StoreAccess::ReadOnly));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(file));

    WriteAll(file, "");
    auto prefs = Preferences::Open(file, error, StoreAccess::ReadOnly);
    ASSERT_TRUE(prefs) << error;
    // An empty file has no table to query yet, so List and Find have to answer with nothing found
    // instead of failing.
    EXPECT_TRUE(prefs->List().empty());
    EXPECT_FALSE(prefs->Find("user"));
    prefs.reset();
    // Checked after the close, so that tables or a header written at any point of the store's life
    // would show.
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

} // namespace
} // namespace mirvella::store
