/*
 * Checks how the bytes of a level pack are written and read in two forms, and how the number that
 * leads a favourites text is read. Current-form bytes come from the packer or from literal lists
 * and go back through the parser, while previous-form bytes are laid out by hand as little-endian
 * int32s. Where a refusal case damages a valid pack, it changes one thing, so the refusal has one
 * cause. The choice between the forms is tested with bytes that both parsers could claim.
 */
#include "app/persistence/PackedForms.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvella::persistence {
namespace {

phraseState2 Record(int32_t btime, int32_t q, int32_t a, uint8_t state, std::vector<uint8_t> learn,
    std::vector<uint8_t> listen)
{
    phraseState2 r;
    r.btime = btime;
    r.questionIter = q;
    r.answerIter = a;
    r.state = state;
    r.learn = std::move(learn);
    r.listen = std::move(listen);
    return r;
}

// Appends v low byte first, whatever the byte order of the host. The cast to unsigned comes before
// the shift so that a negative value such as -1 gives four 0xff bytes.
void PutInt(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

TEST(PackedFormsTest, OneRecordWithEmptyHistoriesIsSixteenBytes)
{
    std::vector<phraseState2> records{Record(0x01020304, 7, 9, 1, {}, {})};
    auto bytes = PackLevelBytes(2, records);
    // The level state takes one byte, then a record takes at least 15: btime, questionIter and
    // answerIter as little-endian int32s, the state byte, and one count byte for each of the two
    // histories. With no history entries that is 1 + 15 = 16.
    std::vector<uint8_t> expected{2, 4, 3, 2, 1, 7, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST(PackedFormsTest, CurrentPackRoundTripsEveryField)
{
    // The negative btime checks that the sign survives the four bytes. The histories differ in
    // length so that a mixed-up count would shift the fields after it.
    std::vector<phraseState2> records{
        Record(123456, 40, 41, 0, {1, 3, 4}, {7}), Record(-5, 0, 0, 1, {}, {2, 2, 2, 2})};
    auto parsed = ParseCurrentPack(PackLevelBytes(1, records));
    // ASSERT leaves the test here, because reading through an empty optional below would be
    // undefined.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->levelState, 1);
    EXPECT_EQ(parsed->records, records);
}

TEST(PackedFormsTest, LevelStateAloneParsesAsAPackWithoutRecords)
{
    auto parsed = ParseCurrentPack(std::vector<uint8_t>{5});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->levelState, 5);
    EXPECT_TRUE(parsed->records.empty());
}

TEST(PackedFormsTest, OverlongHistoryKeepsItsNewestEntries)
{
    // The history count is a single byte, so at most 255 entries fit. Of 300 entries the first 300
    // - 255 = 45 are dropped and index 45 becomes the front. The values wrap at 256, so the last
    // entry is 299 - 256 = 43, which differs from the 254 that keeping the oldest entries would
    // leave at the back.
    std::vector<uint8_t> learn(300);
    for (size_t i = 0; i < learn.size(); ++i)
        learn[i] = static_cast<uint8_t>(i);
    auto parsed = ParseCurrentPack(PackLevelBytes(1, std::vector{Record(0, 1, 1, 0, learn, {})}));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->records[0].learn.size(), 255u);
    EXPECT_EQ(parsed->records[0].learn.back(), learn.back());
    EXPECT_EQ(parsed->records[0].learn.front(), learn[45]);
}

std::vector<uint8_t> PreviousBytes()
{
    // Eight int32s make 32 bytes, so int number n starts at byte 4 * n. The learn count is int 4,
    // at bytes 16 to 19, and the refusal cases overwrite it there. A history entry is a time
    // doubled, with a flag in its lowest bit: time 1000 with the flag set is 2001.
    std::vector<uint8_t> out;
    PutInt(out, 1);  // level state
    PutInt(out, 10); // questionIter
    PutInt(out, 11); // answerIter
    PutInt(out, 0);  // state
    PutInt(out, 2);  // learn count
    PutInt(out, 2 * 1000 + 1);
    PutInt(out, 2 * 2000);
    PutInt(out, 0); // listen count
    return out;
}

TEST(PackedFormsTest, PreviousPackReadsItsInt32Fields)
{
    auto parsed = ParsePreviousPack(PreviousBytes());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->levelState, 1);
    ASSERT_EQ(parsed->records.size(), 1u);
    EXPECT_EQ(parsed->records[0].questionIter, 10);
    EXPECT_EQ(parsed->records[0].answerIter, 11);
    // The parser returns the entries as stored, with time and flag still combined. Turning them
    // into the byte entries of the current form is not its job.
    EXPECT_EQ(parsed->records[0].learn, (std::vector<int32_t>{2001, 4000}));
    EXPECT_TRUE(parsed->records[0].listen.empty());
}

// A previous-form pack (level state 1, one record with three learn entries) that also parses,
// to its end, as a current-form pack of two records with nonsense fields.
std::vector<uint8_t> AmbiguousPreviousBytes()
{
    std::vector<uint8_t> out;
    // As a current pack, byte 0 is the level state and bytes 1 to 15 are a record with both counts
    // zero. The second record starts at byte 16; its learn count is byte 29, which is 5, so bytes
    // 30 to 34 are its entries and byte 35 is a listen count of 0. That ends exactly at byte 36.
    // Changing a number here can break this double reading.
    for (int32_t v : {1, 3000, 3000, 0, 3, 167612053, 80564272, 80807417, 0})
        PutInt(out, v);
    return out;
}

// None marks bytes that neither parser accepts.
enum class Form { None, Current, Previous };

struct FormCase {
    const char* name;
    std::vector<uint8_t> bytes;
    Form form;
    size_t records;
};

// gtest finds this overload through the namespace of the argument, so it must stay beside the
// struct. A failing case then prints its name and not a dump of its bytes.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<FormCase> FormCases()
{
    // The current form's first int32 is the first record's btime, starting at byte 1.
    auto currentWithBtime = [](int32_t btime) {
        // The two records make 1 + 16 + 15 = 32 bytes, a whole number of int32s, so length alone
        // does not rule out the previous form. With btime 0 the sixth int32 would be a listen
        // count of 0x700 = 1792 with two ints left, so that reading fails and the current form is
        // tried.
        return PackLevelBytes(
            1, std::vector{Record(btime, 5, 6, 0, {1}, {}), Record(0, 7, 7, 0, {}, {})});
    };
    auto previousWithState = [](int32_t levelState) {
        // Only the low two bytes of the level state are replaced. State 255 leaves bytes 1 to 3
        // zero, but 256 sets byte 1, so the pack is read as current only. There the 32 bytes hold
        // the state and two empty records, 1 + 15 + 15 = 31, and the one byte left over gets it
        // refused.
        auto bytes = PreviousBytes();
        bytes[0] = static_cast<uint8_t>(levelState);
        bytes[1] = static_cast<uint8_t>(levelState >> 8);
        return bytes;
    };
    auto badPrevious = AmbiguousPreviousBytes();
    badPrevious.pop_back(); // no longer whole int32s, and not a current pack either
    return {
        {"ZeroBytesButNeitherForm", badPrevious, Form::None, 0},
        {"PreviousWithByteOneSetIsReadAsCurrentAndRefused", previousWithState(256), Form::None, 0},
        {"AmbiguousPreviousIsReadAsPrevious", AmbiguousPreviousBytes(), Form::Previous, 1},
        {"PreviousWithLevelStateTwoHundredFiftyFive", previousWithState(255), Form::Previous, 1},
        {"CurrentWithFirstBtimeZeroFallsBackToCurrent", currentWithBtime(0), Form::Current, 2},
        {"CurrentWithByteOneSet", currentWithBtime(0x000001), Form::Current, 2},
        {"CurrentWithByteTwoSet", currentWithBtime(0x000100), Form::Current, 2},
        {"CurrentWithByteThreeSet", currentWithBtime(0x010000), Form::Current, 2},
        {"CurrentWithOnlyByteFourSet", currentWithBtime(0x01000000), Form::Current, 2},
        {"LevelStateAloneIsCurrent", {5}, Form::Current, 0},
    };
}

// A non-zero byte among 1 to 3 means the current form. If all three are zero the previous form is
// tried first and the current form second, so a pack valid in both counts as previous.
class LevelPackFormTest : public ::testing::TestWithParam<FormCase> { };
TEST_P(LevelPackFormTest, BytesOneToThreeNameTheForm)
{
    const FormCase& c = GetParam();
    auto pack = ParseLevelPack(c.bytes);
    if (c.form == Form::None) {
        EXPECT_FALSE(pack);
        return;
    }
    ASSERT_TRUE(pack);
    EXPECT_EQ(std::holds_alternative<PreviousPack>(*pack), c.form == Form::Previous);
    EXPECT_EQ(LevelPackRecordCount(*pack), c.records);
}
// The lambda's result becomes part of the test name, so case names must be unique in their table
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PackedForms, LevelPackFormTest, ::testing::ValuesIn(FormCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackedFormsTest, AmbiguousPreviousPackKeepsItsOwnFields)
{
    auto bytes = AmbiguousPreviousBytes();
    ASSERT_EQ(bytes.size(), 36u);
    auto asCurrent = ParseCurrentPack(bytes);
    ASSERT_TRUE(asCurrent) << "the fixture must also parse as the current form";
    EXPECT_EQ(asCurrent->records.size(), 2u);

    auto pack = ParseLevelPack(bytes);
    ASSERT_TRUE(pack);
    // get_if gives null when the variant holds the other form, which the assertion below turns
    // into a failure before the pointer is used.
    const auto* previous = std::get_if<PreviousPack>(&*pack);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->levelState, 1);
    ASSERT_EQ(previous->records.size(), 1u);
    EXPECT_EQ(previous->records[0].questionIter, 3000);
    EXPECT_EQ(previous->records[0].answerIter, 3000);
    EXPECT_EQ(previous->records[0].learn, (std::vector<int32_t>{167612053, 80564272, 80807417}));
}

struct BadPackCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

void PrintTo(const BadPackCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<BadPackCase> BadCurrentCases()
{
    // The pack is 19 bytes: state 1, then 13 bytes up to and including the record's own state,
    // then count 2, entries 1 and 2, count 1 and entry 3. Each count stands directly before its
    // entries.
    auto good = PackLevelBytes(1, std::vector{Record(1, 2, 3, 0, {1, 2}, {3})});
    auto truncated = good;
    truncated.pop_back();
    auto trailing = good;
    trailing.push_back(0);
    auto shortCount = good;
    // Only four bytes follow the count, so nine entries cannot be there.
    shortCount[14] = 9; // learn count past the end
    return {
        {"EmptyData", {}},
        {"TruncatedHistory", truncated},
        {"TrailingByte", trailing},
        {"CountPastTheEnd", shortCount},
        {"HalfARecord", {1, 0, 0, 0, 0, 0, 0}},
    };
}

class CurrentPackRefusalTest : public ::testing::TestWithParam<BadPackCase> { };
TEST_P(CurrentPackRefusalTest, ParsesToNothing)
{
    EXPECT_FALSE(ParseCurrentPack(GetParam().bytes));
}
INSTANTIATE_TEST_SUITE_P(PackedForms, CurrentPackRefusalTest,
    ::testing::ValuesIn(BadCurrentCases()),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<BadPackCase> BadPreviousCases()
{
    // Dropping four bytes keeps the length a multiple of four, so that case tests the missing
    // field and not the length check.
    auto good = PreviousBytes();
    auto notWhole = good;
    notWhole.push_back(0);
    auto negative = good;
    negative[16] = 0xff;
    negative[17] = 0xff;
    negative[18] = 0xff;
    negative[19] = 0xff; // learn count -1
    auto huge = good;
    // The count becomes 0x7f000002, over two thousand million and still positive, so a check for
    // negative counts alone would let it through.
    huge[19] = 0x7f; // learn count far past the end
    auto truncated = good;
    truncated.resize(good.size() - 4);
    return {
        {"EmptyData", {}},
        {"NotWholeInts", notWhole},
        {"NegativeCount", negative},
        {"CountPastTheEnd", huge},
        {"MissingListenCount", truncated},
    };
}

class PreviousPackRefusalTest : public ::testing::TestWithParam<BadPackCase> { };
TEST_P(PreviousPackRefusalTest, ParsesToNothing)
{
    EXPECT_FALSE(ParsePreviousPack(GetParam().bytes));
}
INSTANTIATE_TEST_SUITE_P(PackedForms, PreviousPackRefusalTest,
    ::testing::ValuesIn(BadPreviousCases()),
    [](const auto& info) { return std::string(info.param.name); });

struct StampCase {
    const char* name;
    std::string text;
    std::optional<int> stamp;
};

void PrintTo(const StampCase& c, std::ostream* os)
{
    *os << c.name;
}

// The text needs exactly one equals sign, with a whole int before it. A minus is accepted but a
// plus is not, and a number beyond the int range gives no stamp rather than a wrapped one. What
// follows the sign may be empty.
const StampCase kStampCases[] = {
    {"NoEquals", "812", std::nullopt},
    {"TwoEquals", "812=005A=", std::nullopt},
    {"EmptyStamp", "=005A", std::nullopt},
    {"LettersInStamp", "81x=005A", std::nullopt},
    {"PlusSign", "+8=", std::nullopt},
    {"Overflow", "99999999999=", std::nullopt},
    {"StampWithItems", "812=005AC,012B", 812},
    {"StampWithoutItems", "0=", 0},
    {"NegativeStamp", "-4=", -4},
};

class FavouritesStampTest : public ::testing::TestWithParam<StampCase> { };
TEST_P(FavouritesStampTest, MatchesTable)
{
    EXPECT_EQ(FavouritesStamp(GetParam().text), GetParam().stamp);
}
INSTANTIATE_TEST_SUITE_P(PackedForms, FavouritesStampTest, ::testing::ValuesIn(kStampCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::persistence
