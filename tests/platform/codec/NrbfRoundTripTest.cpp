// Record lists written by our writer read back to the same values, in both record forms, as raw
// streams and as stored text.
#include <climits>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "NrbfTestData.h"
#include "platform/codec/Nrbf.h"
#include "platform/codec/NrbfLayout.h"

namespace mirvella::codec {
namespace {

using testdata::CurrentRecords;
using testdata::PreviousRecords;

// The name also becomes the suffix of the generated test name, so it may hold only letters, digits
// and underscores and must be unique within its table.
template <typename Record> struct RoundTripCase {
    const char* name;
    std::vector<Record> records;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
template <typename Record> void PrintTo(const RoundTripCase<Record>& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<phraseState2> ExtremeCurrent()
{
    // One history holds a single zero and the other nothing, so an entry of value 0 must stay
    // distinct from no entry. The state is a byte here, hence 0 and 255 as its ends, while the
    // other numbers span the 32-bit range.
    phraseState2 low{INT32_MIN, INT32_MIN, {0}, {}, 0, INT32_MIN};
    phraseState2 high{INT32_MAX, INT32_MAX, {255, 254}, {255}, 255, INT32_MAX};
    phraseState2 zero{};
    return {low, high, zero};
}

std::vector<phraseState2> MixedHistories()
{
    // Of six full records, record 0 loses learn, record 1 loses listen, record 3 loses both and
    // record 5 keeps one learn entry. Records 2 and 4 stay full, so empty and filled histories
    // alternate in the stream.
    auto records = CurrentRecords(6, 7);
    records[0].learn.clear();
    records[1].listen.clear();
    records[3].learn.clear();
    records[3].listen.clear();
    records[5].learn.resize(1);
    return records;
}

// The helper's third argument is the length of each history, 20 unless given. 300 entries are more
// than a one-byte count could hold.
const std::vector<RoundTripCase<phraseState2>> kCurrentCases = {
    {"EmptyList", {}},
    {"OneRecordWithEmptyHistories", {phraseState2{3, 4, {}, {}, 1, 0}}},
    {"OneRecordWithFullHistories", CurrentRecords(1, 1)},
    {"ThirtyRecordsWithFullHistories", CurrentRecords(30, 2)},
    {"ThirtyRecordsWithEmptyHistories", CurrentRecords(30, 3, 0)},
    {"SomeHistoriesEmptySomeFull", MixedHistories()},
    {"ExtremeValues", ExtremeCurrent()},
    {"HistoriesLongerThanTheAppKeeps", CurrentRecords(2, 4, 300)},
    {"ListLongerThanAnyLevel", CurrentRecords(200, 5, 3)},
};

// An empty list is left out because it does not read back as a definite form; it has its own test
// below. State and history entries are 32-bit here, so their extremes are too.
const std::vector<RoundTripCase<phraseState>> kPreviousCases = {
    {"OneRecordWithEmptyHistories", {phraseState{3, 4, {}, {}, 1}}},
    {"OneRecordWithFullHistories", PreviousRecords(1, 11)},
    {"ThirtyRecordsWithFullHistories", PreviousRecords(30, 12)},
    {"ExtremeValues", {phraseState{INT32_MIN, INT32_MAX, {INT32_MIN, -1}, {INT32_MAX}, INT32_MIN}}},
};

class NrbfCurrentRoundTripTest : public ::testing::TestWithParam<RoundTripCase<phraseState2>> { };

TEST_P(NrbfCurrentRoundTripTest, ReadsBackWhatItWrote)
{
    const auto& records = GetParam().records;
    auto read = NrbfRead(NrbfWrite(records));
    ASSERT_TRUE(read.has_value());
    // The form is checked first because std::get throws when the variant holds the other
    // alternative.
    ASSERT_TRUE(std::holds_alternative<std::vector<phraseState2>>(*read));
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*read), records);
}

TEST_P(NrbfCurrentRoundTripTest, StoredTextReadsBackWhatItWrote)
{
    const auto& records = GetParam().records;
    std::string text = ObjectToString(records);
    // The stored text must be one unbroken run of Base64, padded to whole groups of four
    // characters.
    EXPECT_EQ(text.find_first_of("\r\n "), std::string::npos);
    EXPECT_EQ(text.size() % 4, 0u);
    auto read = StringToObject(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*read), records);
}

INSTANTIATE_TEST_SUITE_P(Nrbf, NrbfCurrentRoundTripTest, ::testing::ValuesIn(kCurrentCases),
    [](const auto& info) { return std::string(info.param.name); });

class NrbfPreviousRoundTripTest : public ::testing::TestWithParam<RoundTripCase<phraseState>> { };

TEST_P(NrbfPreviousRoundTripTest, ReadsBackWhatItWroteInThePreviousForm)
{
    const auto& records = GetParam().records;
    // The element type of the list selects the form that is written; the reader has to recognise
    // it from the stream alone.
    auto read = StringToObject(ObjectToString(records));
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(std::holds_alternative<std::vector<phraseState>>(*read));
    EXPECT_EQ(std::get<std::vector<phraseState>>(*read), records);
}

INSTANTIATE_TEST_SUITE_P(Nrbf, NrbfPreviousRoundTripTest, ::testing::ValuesIn(kPreviousCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NrbfTest, EmptyListOfThePreviousFormReadsAsAnEmptyList)
{
    // With no record in the stream only class names could tell the forms apart.
    auto read = NrbfRead(NrbfWrite(std::vector<phraseState>{}));
    ASSERT_TRUE(read.has_value());
    // The visitor accepts either alternative, so the test demands emptiness without fixing which
    // form the reader picks.
    std::visit([](const auto& records) { EXPECT_TRUE(records.empty()); }, *read);
}

TEST(NrbfTest, ZerosAndOtherBytesAfterTheMessageEndAreIgnored)
{
    const auto records = CurrentRecords(30, 21);
    // 0xFF is tried beside zero so that the reader must stop at the message end rather than merely
    // skip zero padding.
    for (uint8_t filler : {uint8_t{0}, uint8_t{0xFF}}) {
        auto stream = NrbfWrite(records);
        stream.resize(stream.size() + 4096, filler);
        auto read = NrbfRead(stream);
        ASSERT_TRUE(read.has_value()) << int(filler);
        EXPECT_EQ(std::get<std::vector<phraseState2>>(*read), records);
    }
    auto previous = PreviousRecords(3, 22);
    auto stream = NrbfWrite(previous);
    stream.resize(stream.size() + 100, 0);
    // The padding is encoded together with the stream, so the text is valid Base64 and the extra
    // bytes reach the reader after decoding.
    auto read = StringToObject(Base64Encode(stream));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::get<std::vector<phraseState>>(*read), previous);
}

TEST(NrbfTest, StoredTextThatIsNotBase64OrNotAListReadsAsNone)
{
    std::string good = ObjectToString(CurrentRecords(2, 23));
    EXPECT_FALSE(StringToObject("").has_value()); // an open level without records, not a list
    // Dropping one character leaves a length that is no multiple of four.
    EXPECT_FALSE(StringToObject(good.substr(0, good.size() - 1)).has_value());
    EXPECT_FALSE(StringToObject(good + "\n").has_value());
    EXPECT_FALSE(StringToObject("AAEAAAD/////AQAAAAAAAAA=").has_value()); // a header alone
    std::string broken = good;
    // The length stays right, so only the character outside the Base64 alphabet can cause the
    // refusal.
    broken[10] = '*';
    EXPECT_FALSE(StringToObject(broken).has_value());
}

TEST(NrbfTest, EmptyHistoriesShareOneEmptyArray)
{
    // Five records have ten histories; filling one leaves nine empty. Without sharing the layout
    // would show ten primitive arrays instead of two.
    auto records = CurrentRecords(5, 24, 0);
    records[2].learn = {1, 2, 3};
    auto stream = NrbfWrite(records);
    auto layout = NrbfLayout(stream);
    ASSERT_TRUE(layout.has_value());
    int arrays = 0;
    for (const auto& span : *layout)
        arrays += span.type == nrbf::RecordType::ArraySinglePrimitive;
    EXPECT_EQ(arrays, 2); // the shared empty one and record 2's learn history
    auto read = NrbfRead(stream);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*read), records);
}

TEST(NrbfTest, ListObjectsAreWrittenInTheOrderTheyAreFirstReferredTo)
{
    // list 1, library 2, backing array 3, records 4 … 4 + n − 1, their history lists, then the
    // lists' arrays: the breadth-first order of a .NET formatter.
    const auto records = CurrentRecords(3, 25, 2);
    auto layout = NrbfLayout(NrbfWrite(records));
    ASSERT_TRUE(layout.has_value());
    std::vector<int32_t> ids;
    for (const auto& span : *layout)
        ids.push_back(span.id);
    // With n = 3 the records are 4 to 6, their six history lists 7 to 12 and the arrays 13 to 18.
    // The leading 1 is the root id in the stream header, and the closing 0 stands for the message
    // end, which has no id. The histories must not be empty here, since a shared array would
    // shorten the sequence.
    const std::vector<int32_t> expected
        = {1, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0};
    EXPECT_EQ(ids, expected);
}

} // namespace
} // namespace mirvella::codec
