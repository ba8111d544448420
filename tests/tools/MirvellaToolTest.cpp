// The real mirvella-tool binary on a temporary data directory: its prefs, records, zip and
// unzip commands, and its messages and exit codes on bad input.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "tests/platform/codec/NrbfTestData.h"
#include "tests/tools/ToolTestSupport.h"

namespace mirvella {
namespace {

namespace fs = std::filesystem;

// The build passes MIRVELLA_BINARY_DIR as a string literal, which the compiler joins to the
// relative path. The tool has to be built before these tests run, because they start it as a
// separate process.
const std::string kTool = MIRVELLA_BINARY_DIR "/tools/mirvella-tool";

// An exit code of -1 means that no normal exit was seen, so it can't be mistaken for an expected
// 0, 1 or 2.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Makes one word safe for the shell by wrapping it in single quotes. A quote inside the word
// closes the quoting, adds an escaped quote and opens it again, so it's becomes 'it'\''s'. An
// empty word becomes '' and so still reaches the tool as an argument.
std::string Quoted(const std::string& word)
{
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Gives each test a fresh folder. The store lives in its data subfolder, while the captured stdin,
// stdout and stderr files sit one level above, so that they never mix with what the tool writes
// into the data directory.
class MirvellaToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tool::TempFolder("mirvella-tool-test-");
        fs::create_directories(root / "data");
        dataDir = (root / "data").string();
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the tool with these words ("@DATA" in a word stands for the data directory) and stdin.
    RunResult Run(std::vector<std::string> words, const std::string& input = "")
    {
        {
            // The inner block closes the stream, which flushes the input to disk before the shell
            // opens the file for the tool.
            std::ofstream in(root / "stdin", std::ios::binary);
            in << input;
        }
        // No separator is added after runAs, so a prefix put there must end with a space.
        std::string command = runAs + Quoted(kTool);
        for (auto word : words) {
            // Replaces the first "@DATA" anywhere in the word, 5 being its length, so both a bare
            // "@DATA" and "--data-dir=@DATA" work. The loop takes each word by value, so the
            // replacement stays local.
            if (size_t at = word.find("@DATA"); at != std::string::npos)
                word.replace(at, 5, dataDir);
            command += " " + Quoted(word);
        }
        // The shell opens these three files itself, as the user running the tests, before the tool
        // starts. A tool started through runAs therefore needs no rights of its own to them. Each
        // run overwrites the files, which is why their contents are read into the result at once.
        command += " < " + Quoted((root / "stdin").string()) + " > "
            + Quoted((root / "stdout").string()) + " 2> " + Quoted((root / "stderr").string());
        int status = std::system(command.c_str());
        RunResult result;
        // std::system returns a wait status, not an exit code: on Linux an exit with 2 arrives as
        // 512, and WEXITSTATUS turns it back into 2. A failed launch or a death by signal leaves
        // WIFEXITED false and gives -1.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = tool::Slurp(root / "stdout");
        result.err = tool::Slurp(root / "stderr");
        return result;
    }

    fs::path root;
    std::string dataDir;
    std::string runAs; // a command that runs the tool as another user, or nothing
};

TEST_F(MirvellaToolTest, PrefsSetGetListAndDeleteAKeyOfEachKind)
{
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "set", "user", "3", "--int"}).exitCode, 0);
    EXPECT_EQ(
        Run({"prefs", "--data-dir", "@DATA", "set", "0_name", "Ana\tMaría", "--string"}).exitCode,
        0);
    // Covers the joined "--data-dir=DIR" spelling, and a negative value that must be taken as a
    // number and not as an option.
    EXPECT_EQ(Run({"prefs", "--data-dir=@DATA", "set", "0_iter", "-12", "--int"}).exitCode, 0);
    EXPECT_TRUE(fs::exists(fs::path(dataDir) / "prefs.sqlite"));

    auto get = Run({"prefs", "--data-dir", "@DATA", "get", "user"});
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.out, "3\n");
    // Options may also follow the command's own words. The tab in the value comes out raw here,
    // unlike in the listing below.
    EXPECT_EQ(Run({"prefs", "get", "0_name", "--data-dir", "@DATA"}).out, "Ana\tMaría\n");

    auto list = Run({"prefs", "--data-dir", "@DATA", "list"});
    EXPECT_EQ(list.exitCode, 0);
    // The listing is ordered by key, not by the order of the set calls, and shows a tab inside a
    // value as a backslash and t, so that each key keeps to one line of three tab-separated
    // columns.
    EXPECT_EQ(list.out, "0_iter\tint\t-12\n0_name\tstring\tAna\\tMaría\nuser\tint\t3\n");
    // The extra word is a prefix filter: "0_" keeps both numbered keys and drops "user".
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "list", "0_"}).out,
        "0_iter\tint\t-12\n0_name\tstring\tAna\\tMaría\n");

    // An existing key keeps its kind when none is given.
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "set", "user", "4"}).exitCode, 0);
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "list", "user"}).out, "user\tint\t4\n");

    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "delete", "user"}).exitCode, 0);
    // A missing key in an existing store has its own message, different from the one for a missing
    // store.
    auto gone = Run({"prefs", "--data-dir", "@DATA", "get", "user"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_NE(gone.err.find("no key \"user\""), std::string::npos) << gone.err;
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "list"}).out,
        "0_iter\tint\t-12\n0_name\tstring\tAna\\tMaría\n");
}

TEST_F(MirvellaToolTest, PrefsReadCommandsNeverCreateAStore)
{
    auto get = Run({"prefs", "--data-dir", "@DATA", "get", "user"});
    EXPECT_EQ(get.exitCode, 1);
    EXPECT_NE(get.err.find("no preference store"), std::string::npos) << get.err;
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "list"}).exitCode, 1);
    // Deleting counts with the reading commands here: without a store there is nothing to delete,
    // so it must fail and not create one first.
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "delete", "user"}).exitCode, 1);
    EXPECT_FALSE(fs::exists(fs::path(dataDir) / "prefs.sqlite"));
}

TEST_F(MirvellaToolTest, PrefsReportsADamagedStoreAndLeavesIt)
{
    // 8192 bytes of 'x' lack the header that an SQLite database starts with, so the file can't be
    // opened as one.
    const std::string garbage(8192, 'x');
    {
        std::ofstream out(fs::path(dataDir) / "prefs.sqlite", std::ios::binary);
        out << garbage;
    }
    auto set = Run({"prefs", "--data-dir", "@DATA", "set", "user", "1", "--int"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find("prefs.sqlite"), std::string::npos) << set.err;
    // Comparing the whole content shows that a failed set neither repairs nor replaces the damaged
    // file.
    EXPECT_EQ(tool::Slurp(fs::path(dataDir) / "prefs.sqlite"), garbage);
}

TEST_F(MirvellaToolTest, PrefsReadCommandsLeaveAnEmptyFileEmpty)
{
    const fs::path file = fs::path(dataDir) / "prefs.sqlite";
    // SQLite takes a file of zero bytes as a valid empty database. That is why list succeeds with
    // no output and get complains about the key, not about the store.
    std::ofstream(file).close();
    auto list = Run({"prefs", "--data-dir", "@DATA", "list"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "");
    auto get = Run({"prefs", "--data-dir", "@DATA", "get", "user"});
    EXPECT_EQ(get.exitCode, 1);
    EXPECT_NE(get.err.find("no key \"user\""), std::string::npos) << get.err;
    // A size of 0 proves that reading did not write a schema or a header into the file.
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(MirvellaToolTest, PrefsSetDashTakesTheValueFromStdin)
{
    const std::string level(200000, 'A'); // longer than one argument may be
    // The line break added to the input is dropped by set, and get adds one when printing. If set
    // kept it, the output below would end in two line breaks.
    auto set = Run(
        {"prefs", "--data-dir", "@DATA", "set", "0_1_level_0", "-", "--string"}, level + "\n");
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "get", "0_1_level_0"}).out, level + "\n");
    // A Windows line end goes as a whole. With the carriage return left in, "7\r" would not be a
    // whole number.
    EXPECT_EQ(
        Run({"prefs", "--data-dir", "@DATA", "set", "user", "-", "--int"}, "7\r\n").exitCode, 0);
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "get", "user"}).out, "7\n");
    // Only the one final line break goes.
    EXPECT_EQ(Run({"prefs", "--data-dir", "@DATA", "set", "0_name", "-", "--string"}, "a b \n\n")
                  .exitCode,
        0);
    // Of "a b \n\n" the store keeps "a b \n": the space survives, and the remaining line break is
    // listed as a backslash and n.
    EXPECT_EQ(
        Run({"prefs", "--data-dir", "@DATA", "list", "0_name"}).out, "0_name\tstring\ta b \\n\n");
}

// The tool as a user who may only read the store: run as that user directly, or as root
// through setpriv as the unprivileged "nobody", since root may write any file.
TEST_F(MirvellaToolTest, AStoreThisUserMayNotWriteIsReadAndNeverReportedDamaged)
{
    // Both values are stored while the folder is still writable, since set is expected to fail
    // once the permissions change.
    ASSERT_EQ(Run({"prefs", "--data-dir", "@DATA", "set", "0_dest", "2", "--int"}).exitCode, 0);
    ASSERT_EQ(Run({"prefs", "--data-dir", "@DATA", "set", persistence::RecordKey(0, 2, 0),
                      codec::ObjectToString(std::vector<phraseState2>(3)), "--string"})
                  .exitCode,
        0);
    const fs::path file = fs::path(dataDir) / "prefs.sqlite";
    // Root passes permission checks regardless of the mode bits, so the tool has to run as someone
    // else. The files are handed to that user because the owner bits set below are the ones meant
    // to apply to it. Clearing the groups also drops root's supplementary groups.
    if (::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        for (const fs::path& path : {root, fs::path(dataDir), file})
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
        runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string before = tool::Slurp(file);
    // The execute bits let other users pass through the folder without listing it.
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(file, fs::perms::owner_read);
    // Without write permission on the directory, no new file can be created beside the store, such
    // as an SQLite journal or a key file.
    fs::permissions(dataDir, fs::perms::owner_read | fs::perms::owner_exec);

    auto progress = Run({"progress", "--data-dir", "@DATA"});
    auto pack = Run({"level", "pack", "--data-dir", "@DATA", "--level-key", "2"});
    auto list = Run({"prefs", "--data-dir", "@DATA", "list", "0_dest"});
    auto get = Run({"prefs", "--data-dir", "@DATA", "get", "0_dest"});
    auto set = Run({"prefs", "--data-dir", "@DATA", "set", "0_dest", "1"});
    // The input is what pack has just printed, so that a failure points to the read-only store and
    // not to malformed input.
    auto unpack = Run({"level", "unpack", "--data-dir", "@DATA", "--level-key", "2"}, pack.out);
    runAs.clear();
    // Write permission must come back before TearDown, because removing a file needs write access
    // to the directory that holds it.
    fs::permissions(dataDir, fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(progress.exitCode, 0) << progress.err;
    // Progress still succeeds on a read-only store but says so on stderr, whereas the two writing
    // commands below must fail with the same word in their message.
    EXPECT_NE(progress.err.find("read-only"), std::string::npos) << progress.err;
    EXPECT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "0_dest\tint\t2\n");
    EXPECT_EQ(get.out, "2\n");
    for (const RunResult* write : {&set, &unpack}) {
        EXPECT_EQ(write->exitCode, 1);
        EXPECT_NE(write->err.find("read-only"), std::string::npos) << write->err;
    }
    for (const RunResult* any : {&progress, &pack, &list, &get, &set, &unpack})
        EXPECT_EQ(any->err.find("damaged"), std::string::npos) << any->err;
    // EXPECT_TRUE on the comparison keeps a failure from printing the binary content of the
    // database, as EXPECT_EQ would.
    EXPECT_TRUE(tool::Slurp(file) == before);
    EXPECT_FALSE(fs::exists(fs::path(dataDir) / "credentials.key"));
}

TEST_F(MirvellaToolTest, RecordsDecodeTheDotNetFixtureToJson)
{
    // With --verbose the summary goes to stderr, which leaves stdout as pure JSON that can be
    // parsed below.
    auto result = Run({"records", "decode", "--verbose"},
        codec::testdata::ReadFixtureText("level-30-records.b64"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("30 records of the current form"), std::string::npos) << result.err;
    // The false argument turns exceptions off: bad JSON gives a discarded value, which then fails
    // the is_array check. The ordered type keeps the fields as printed, while plain nlohmann::json
    // would sort them and hide a wrong order.
    auto json = nlohmann::ordered_json::parse(result.out, nullptr, false);
    ASSERT_TRUE(json.is_array());
    const auto expected = codec::testdata::FixtureRecords();
    // This must stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(json.size(), expected.size());
    const std::vector<std::string> fields
        = {"questionIter", "answerIter", "learn", "listen", "state", "btime"};
    for (size_t i = 0; i < json.size(); ++i) {
        std::vector<std::string> keys;
        for (const auto& item : json[i].items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, fields) << "record " << i;
        EXPECT_EQ(json[i]["questionIter"].get<int32_t>(), expected[i].questionIter);
        EXPECT_EQ(json[i]["answerIter"].get<int32_t>(), expected[i].answerIter);
        EXPECT_EQ(json[i]["learn"].get<std::vector<uint8_t>>(), expected[i].learn);
        EXPECT_EQ(json[i]["listen"].get<std::vector<uint8_t>>(), expected[i].listen);
        EXPECT_EQ(json[i]["state"].get<int>(), expected[i].state);
        EXPECT_EQ(json[i]["btime"].get<int32_t>(), expected[i].btime);
    }
}

TEST_F(MirvellaToolTest, RecordsEncodeTheDecodedJsonBackToTheSameRecords)
{
    auto decoded = Run({"records", "decode"}, codec::testdata::FixtureBase64());
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    auto encoded = Run({"records", "encode"}, decoded.out);
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    // Guards the lines below: back() and size() - 1 are not valid on an empty string.
    ASSERT_FALSE(encoded.out.empty());
    EXPECT_EQ(encoded.out.back(), '\n');
    // The final line break is cut off so that the codec gets only the Base64 text. Comparing the
    // records read back, not the text, leaves the encoder free in its byte layout.
    auto read = codec::StringToObject(encoded.out.substr(0, encoded.out.size() - 1));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*read), codec::testdata::FixtureRecords());
}

TEST_F(MirvellaToolTest, RecordsOfThePreviousFormDecodeWithoutBtimeAndEncodeBack)
{
    // The values 2001, -4 and 70000 don't fit the 0 to 255 range that the current form demands, so
    // the test fails if either direction narrows them to bytes. The empty lists cover records
    // without history.
    const std::vector<phraseState> records = {{5, 6, {2001, -4}, {}, 70000}, {0, 0, {}, {7}, 1}};
    auto decoded = Run({"records", "decode", "--verbose"}, codec::ObjectToString(records) + "\n");
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_NE(decoded.err.find("previous form"), std::string::npos) << decoded.err;
    EXPECT_EQ(decoded.out,
        "[\n"
        "  "
        "{\"questionIter\":5,\"answerIter\":6,\"learn\":[2001,-4],\"listen\":[],\"state\":70000},\n"
        "  {\"questionIter\":0,\"answerIter\":0,\"learn\":[],\"listen\":[7],\"state\":1}\n"
        "]\n");
    // The JSON has no btime field, and that absence is what makes encode choose the previous form.
    // std::get below throws if the result holds the other record type.
    auto encoded = Run({"records", "encode"}, decoded.out);
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    auto read = codec::StringToObject(encoded.out.substr(0, encoded.out.size() - 1));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::get<std::vector<phraseState>>(*read), records);
}

TEST_F(MirvellaToolTest, RecordsEncodeAnEmptyArrayToAnEmptyList)
{
    // An empty array has no record to show which form is meant, so the test only asks that the
    // result decodes to an empty array again.
    auto encoded = Run({"records", "encode"}, "[]");
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    auto decoded = Run({"records", "decode"}, encoded.out);
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out, "[]\n");
}

TEST_F(MirvellaToolTest, ZipAndUnzipRoundTripBinaryData)
{
    // The fixed seed gives the same data on every run. Only every third byte is random, 66667 of
    // 200000, and the zeros between them let the archive come out smaller than its input.
    std::mt19937 random(5);
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); i += 3) // compressible, with every byte value
        data[i] = static_cast<char>(random());
    auto zipped = Run({"zip"}, data);
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
    // These four bytes are the signature of a ZIP local file header. The entry name checked next
    // is stored uncompressed in that header, so a plain search finds it.
    EXPECT_EQ(zipped.out.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_NE(zipped.out.find("packed.dat"), std::string::npos);
    EXPECT_LT(zipped.out.size(), data.size());
    auto unzipped = Run({"unzip"}, zipped.out);
    ASSERT_EQ(unzipped.exitCode, 0) << unzipped.err;
    EXPECT_EQ(unzipped.out, data);
    // Empty input must still produce an archive that unzips, with success, to nothing.
    auto empty = Run({"unzip"}, Run({"zip"}, "").out);
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
}

TEST_F(MirvellaToolTest, HelpListsEveryGroupAndEachGroupHasHelp)
{
    auto help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* group : {"prefs", "records", "zip", "unzip"}) {
        // The spaces around the name make the match exact: "  zip " is not found inside "  unzip
        // ".
        EXPECT_NE(help.out.find(std::string("  ") + group + " "), std::string::npos) << group;
        auto own = Run({group, "--help"});
        EXPECT_EQ(own.exitCode, 0) << group;
        EXPECT_NE(own.out.find("usage: mirvella-tool " + std::string(group)), std::string::npos)
            << group;
    }
}

// One failing call and what it must report. The message is matched as a part of stderr, so the
// surrounding wording may change without breaking the case.
struct ErrorCase {
    const char* name;
    std::vector<std::string> words;
    std::string input;
    int exitCode;
    std::string message; // part of stderr
};

// GoogleTest finds this overload through the argument's namespace, so it must stay in the same one
// as ErrorCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

// A valid record of the current form. It must stay above kErrorCases, which copies it while being
// initialised, as globals in one source file are initialised in order.
const std::string kOneRecord
    = R"({"questionIter":1,"answerIter":2,"learn":[1],"listen":[],"state":3,"btime":4})";

// Exit code 2 marks a wrongly put command line, and 1 marks a well-formed command that fails on
// its data or directory. Several numbers sit just past a limit: 2147483648 is one above the
// largest 32-bit integer, and state 256 would wrap to 0 in a byte. The btime 18446744073709551615
// would turn into -1 if cut to 32 bits. Cases that expect "record 1" put a valid record first,
// which shows that the reported index counts from 0 and follows the faulty element.
const std::vector<ErrorCase> kErrorCases = {
    {"NoArguments", {}, "", 2, "usage: mirvella-tool GROUP"},
    {"UnknownCommand", {"frobnicate"}, "", 2, "unknown command \"frobnicate\""},
    {"PrefsWithoutDataDir", {"prefs", "list"}, "", 2, "prefs needs --data-dir DIR"},
    {"PrefsDataDirWithoutValue", {"prefs", "list", "--data-dir"}, "", 2,
        "--data-dir needs a value"},
    {"PrefsWithoutCommand", {"prefs", "--data-dir", "@DATA"}, "", 2, "prefs needs a command"},
    {"PrefsUnknownCommand", {"prefs", "--data-dir", "@DATA", "drop"}, "", 2,
        "unknown prefs command \"drop\""},
    {"PrefsGetWithoutKey", {"prefs", "--data-dir", "@DATA", "get"}, "", 2,
        "wrong number of arguments"},
    {"PrefsNoSuchDirectory", {"prefs", "--data-dir", "/nonexistent/mirvella", "list"}, "", 1,
        "no data directory"},
    {"PrefsNewKeyWithoutKind", {"prefs", "--data-dir", "@DATA", "set", "user", "1"}, "", 2,
        "say --int or --string"},
    {"PrefsIntThatIsNotANumber", {"prefs", "--data-dir", "@DATA", "set", "user", "1x", "--int"}, "",
        1, "\"1x\" is not a whole number"},
    {"PrefsIntOutOfRange", {"prefs", "--data-dir", "@DATA", "set", "user", "2147483648", "--int"},
        "", 1, "not a whole number from -2147483648 to 2147483647"},
    {"PrefsBothKinds", {"prefs", "--data-dir", "@DATA", "set", "user", "1", "--int", "--string"},
        "", 2, "not both"},
    {"UnknownOption", {"records", "decode", "--fast"}, "", 2, "unknown option --fast"},
    {"RecordsWithoutCommand", {"records"}, "", 2, "records needs one command"},
    {"RecordsDecodeEmptyInput", {"records", "decode"}, "\n", 1, "stdin is empty"},
    {"RecordsDecodeBadBase64", {"records", "decode"}, "AAEAAAD/////*AAAAA==", 1, "not Base64"},
    {"RecordsDecodeBase64WithALineBreakInside", {"records", "decode"}, "AAEA\nAAD/", 1,
        "not Base64"},
    {"RecordsDecodeNotAList", {"records", "decode"}, "AAEAAAD/////AQAAAAAAAAA=", 1,
        "not a stored record list"},
    {"RecordsEncodeBadJson", {"records", "encode"}, "[{\"questionIter\":", 1, "not valid JSON"},
    {"RecordsEncodeNotAnArray", {"records", "encode"}, kOneRecord, 1, "must be a JSON array"},
    {"RecordsEncodeNotAnObject", {"records", "encode"}, "[1]", 1, "record 0 is not a JSON object"},
    {"RecordsEncodeUnknownField", {"records", "encode"},
        R"([{"questionIter":1,"answerIter":2,"learn":[],"listen":[],"state":3,"btime":4,"extra":0}])",
        1, "record 0: unknown field \"extra\""},
    {"RecordsEncodeMissingField", {"records", "encode"},
        "[" + kOneRecord + R"(,{"questionIter":1,"answerIter":2,"learn":[],"state":3,"btime":4}])",
        1, "record 1: missing field \"listen\""},
    {"RecordsEncodeStateOutOfRange", {"records", "encode"},
        R"([{"questionIter":1,"answerIter":2,"learn":[],"listen":[],"state":256,"btime":4}])", 1,
        "record 0: \"state\" must be a whole number from 0 to 255"},
    {"RecordsEncodeHistoryEntryOutOfRange", {"records", "encode"},
        R"([{"questionIter":1,"answerIter":2,"learn":[1,-1],"listen":[],"state":2,"btime":4}])", 1,
        "\"learn\" must be an array of whole numbers from 0 to 255"},
    {"RecordsEncodeFractionalStamp", {"records", "encode"},
        R"([{"questionIter":1.5,"answerIter":2,"learn":[],"listen":[],"state":2,"btime":4}])", 1,
        "\"questionIter\" must be a whole number"},
    {"RecordsEncodeStampBeyondInt32", {"records", "encode"},
        R"([{"questionIter":1,"answerIter":2,"learn":[],"listen":[],"state":2,"btime":18446744073709551615}])",
        1, "\"btime\" must be a whole number from -2147483648 to 2147483647"},
    {"RecordsEncodeMixedForms", {"records", "encode"},
        "[" + kOneRecord
            + R"(,{"questionIter":1,"answerIter":2,"learn":[],"listen":[],"state":3}])",
        1, "record 1 is of the previous form"},
    {"UnzipNotAnArchive", {"unzip"}, "hello, this is not a zip", 1, "not a readable archive"},
    {"ZipWithAnArgument", {"zip", "file.txt"}, "", 2, "unexpected argument \"file.txt\""},
};

// Takes Run and the fresh data directory from the base fixture and adds the case as a parameter,
// so the cases that use "@DATA" each start without a store.
class MirvellaToolErrorTest : public MirvellaToolTest,
                              public ::testing::WithParamInterface<ErrorCase> { };

TEST_P(MirvellaToolErrorTest, FailsWithAClearMessageAndNothingOnStdout)
{
    const auto& c = GetParam();
    auto result = Run(c.words, c.input);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Empty stdout matters to scripts that redirect or pipe the output: a failed call must not
    // hand them a partial result.
    EXPECT_EQ(result.out, "");
}

// The case name becomes the end of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(MirvellaTool, MirvellaToolErrorTest, ::testing::ValuesIn(kErrorCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella
