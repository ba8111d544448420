// Uploads that must be refused with "1" before anything is stored, and those that are kept.

#include <gtest/gtest.h>

#include <random>

#include "app/persistence/PackedForms.h"
#include "platform/codec/Zip.h"
#include "server/UploadCheck.h"
#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

// Posts good and malformed uploads to a running test server, then checks both the answer and what
// the account holds. UploadCases builds its rows from the byte helpers, and UploadsTest runs each
// row on each store in kStores with a new server, whose account must exist before the post. Two
// further tests send requests too large for the HTTP layer, and the last table tries the
// favourites grammar directly through IsFavouritesText. Zipped turns a failed zip into an empty
// archive.
std::vector<uint8_t> Zipped(std::vector<uint8_t> bytes)
{
    return codec::Zip(bytes).value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> RandomBytes(size_t size)
{
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

std::vector<uint8_t> PackBytes(int records)
{
    std::vector<phraseState2> list(static_cast<size_t>(records));
    for (auto& r : list) {
        // Both iters equal the "9" that the CurrentPack row sends as its form field, so field and
        // pack agree.
        r.questionIter = 9;
        r.answerIter = 9;
        r.learn = {1, 3};
        r.btime = 300000000;
    }
    return persistence::PackLevelBytes(1, list);
}

struct UploadCase {
    const char* name;
    std::string level;
    std::string iter;
    std::vector<uint8_t> archive;
    bool hasFile;
    std::string expected;
};

void PrintTo(const UploadCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<UploadCase> UploadCases()
{
    // The packs are damaged before zipping, so the archive itself still unpacks and the refusal
    // has to come from reading the pack.
    auto withTrailingByte = PackBytes(2);
    withTrailingByte.push_back(0);
    auto truncated = PackBytes(2);
    truncated.pop_back();
    // Previous form: little-endian int32 level state, then per record qIter, aIter, state, and
    // two counted histories.
    std::vector<uint8_t> previous;
    // Level state 1, then one record: iters 9 and 9, state 1, a history of one entry (600000001)
    // and an empty one; 7 values, 28 bytes.
    for (int32_t v : {1, 9, 9, 1, 1, 600000001, 0}) {
        for (int shift = 0; shift < 32; shift += 8)
            previous.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
    }
    // Level and iter are judged as well as the file: 35000, 200000 and 0100 are refused with the
    // same pack that CurrentPack gets accepted, and 2147483648 is one above the largest int32. The
    // 4 MiB of zeros shrink to a small archive, so that row is about the unpacked size. The key
    // also decides which content is expected, hence the two rows that swap level pack and
    // favourites.
    return {
        {"NotAnArchive", "100", "9", RandomBytes(300), true, "1"},
        {"ArchiveOfText", "100", "9", Zipped({'h', 'e', 'l', 'l', 'o'}), true, "1"},
        {"PackWithATrailingByte", "100", "9", Zipped(withTrailingByte), true, "1"},
        {"TruncatedPack", "100", "9", Zipped(truncated), true, "1"},
        {"PackWithoutRecords", "100", "9", Zipped({1}), true, "1"},
        {"ArchiveOverTheCap", "100", "9", RandomBytes(kMaxArchiveBytes + 1), true, "1"},
        {"ArchiveThatUnzipsPastTheCap", "100", "9",
            Zipped(std::vector<uint8_t>(4 * 1024 * 1024, 0)), true, "1"},
        {"FavouritesWithAShortItem", "99100", "9", FavouritesArchive("9=05A"), true, "1"},
        {"FavouritesWithoutStamp", "99100", "9", FavouritesArchive("005A"), true, "1"},
        {"LevelPackUnderAFavouritesKey", "99100", "9", Zipped(PackBytes(2)), true, "1"},
        {"FavouritesUnderALevelKey", "100", "9", FavouritesArchive("9=005A"), true, "1"},
        {"LevelKeyPastTheSection", "35000", "9", Zipped(PackBytes(2)), true, "1"},
        {"LevelKeyOfSectionTwo", "200000", "9", Zipped(PackBytes(2)), true, "1"},
        {"LevelKeyWithALeadingZero", "0100", "9", Zipped(PackBytes(2)), true, "1"},
        {"IterNotAnInteger", "100", "9a", Zipped(PackBytes(2)), true, "1"},
        {"IterNegative", "100", "-9", Zipped(PackBytes(2)), true, "1"},
        {"IterPastInt32", "100", "2147483648", Zipped(PackBytes(2)), true, "1"},
        {"NoFilePart", "100", "9", {}, false, "1"},
        {"CurrentPack", "100", "9", Zipped(PackBytes(2)), true, "0"},
        {"PreviousPack", "100", "9", Zipped(previous), true, "0"},
        {"Favourites", "99100", "9", FavouritesArchive("9=005AC,012B"), true, "0"},
        {"EmptyFavourites", "99100", "9", FavouritesArchive("9="), true, "0"},
    };
}

class UploadsTest : public ::testing::TestWithParam<std::tuple<UploadCase, Store>> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no row is judged without
        // its server and account.
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(server.AddAccount("ada", "pw"), "0");
    }
    TestServer server{std::get<1>(GetParam())};
};

TEST_P(UploadsTest, AnswersAndStoresOnlyValidPacks)
{
    const auto& c = std::get<0>(GetParam());
    auto parts = SaveParts("ada", "pw", c.level, c.iter, AsString(c.archive));
    if (!c.hasFile)
        parts.pop_back(); // the file part comes last
    EXPECT_EQ(server.PostParts("user/save", parts), c.expected);
    // Asked for after the post, so a refusal that had still stored the pack would show.
    // CurrentPack gives "ok|100=9".
    std::string state = server.AccountState("ada", "pw");
    if (c.expected == "0")
        EXPECT_EQ(state, "ok|" + c.level + "=" + c.iter);
    else
        EXPECT_EQ(state, "ok|") << "a refused upload left something stored";
}

INSTANTIATE_TEST_SUITE_P(Saves, UploadsTest,
    ::testing::Combine(::testing::ValuesIn(UploadCases()), ::testing::ValuesIn(kStores)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "On"
            + StoreName(std::get<1>(info.param));
    });

TEST(UploadLimitsTest, BodyOverThePayloadCapIsRefusedBeforeItIsRead)
{
    TestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.AddAccount("ada", "pw"), "0");
    // The file part alone is 512 KiB and the form fields come on top. The expected text is an HTTP
    // status, not the "1" of a refused pack.
    std::string body = server.PostParts(
        "user/save", SaveParts("ada", "pw", "100", "9", std::string(512 * 1024, 'x')));
    EXPECT_EQ(body, "HTTP 413");
    EXPECT_EQ(server.AccountState("ada", "pw"), "ok|");
}

TEST(UploadLimitsTest, HeaderOverTheCapIsRefused)
{
    TestServer server;
    ASSERT_TRUE(server.Start());
    auto client = server.Client();
    httplib::Headers headers = {{"X-Filler", std::string(16 * 1024, 'a')}};
    auto result = client->Post(
        "/mirvella/user/state", headers, "login=ada&token=x", "application/x-www-form-urlencoded");
    // A connection closed without a response leaves no result to dereference, so that is tested
    // first and counts as a refusal.
    EXPECT_TRUE(!result || result->status >= 400);
}

struct FavouritesCase {
    const char* name;
    const char* text;
    bool valid;
};

void PrintTo(const FavouritesCase& c, std::ostream* os)
{
    *os << c.name;
}

// An item is three digits and at least one phrase letter, and commas stand only between items.
// Letters count from 'A': '^' is 29 places on, the thirtieth phrase, while '@' lies just before
// 'A' and '_' just after '^'.
const FavouritesCase kFavouritesCases[] = {
    {"NoEqualsSign", "812", false},
    {"StampNotANumber", "8x=005A", false},
    {"NegativeStamp", "-1=005A", false},
    {"TwoEqualsSigns", "812=005A=1", false},
    {"LevelOfTwoDigits", "812=05AC", false},
    {"LevelWithoutPhrases", "812=005", false},
    {"LowerCaseLetter", "812=005a", false},
    {"TrailingComma", "812=005A,", false},
    {"EmptyItem", "812=005A,,012B", false},
    {"ControlCharacter", "812=005A\n", false},
    {"LetterOneBeforeTheFirstPhrase", "1=349@", false},
    {"LetterOnePastTheLastPhraseOfABigLevel", "1=349_", false},
    {"StampAlone", "0=", true},
    {"TwoLevels", "812=005AC,012B", true},
    {"LastPhraseOfABigLevel", "1=349^", true},
};

class FavouritesTextTest : public ::testing::TestWithParam<FavouritesCase> { };

TEST_P(FavouritesTextTest, MatchesTable)
{
    EXPECT_EQ(IsFavouritesText(GetParam().text), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Texts, FavouritesTextTest, ::testing::ValuesIn(kFavouritesCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::server::testing
