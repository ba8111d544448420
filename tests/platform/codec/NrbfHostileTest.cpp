// Damaged and hostile streams: corruptions of the real .NET stream, every truncation of it,
// bit flips, and random bytes. None may crash, hang or read as a list it is not.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "NrbfTestData.h"
#include "platform/codec/Nrbf.h"
#include "platform/codec/NrbfLayout.h"

namespace mirvella::codec {
namespace {

using Stream = std::vector<uint8_t>;

// Where the fixture's records are; the fixture's top-level records are, in order: header,
// library, root list, its array, records 4 … 33, history lists 34 … 93, their arrays 94 … 153,
// message end.
const std::vector<NrbfRecordSpan>& FixtureLayout()
{
    // Computed once, on first use. If the layout cannot be read the list is empty, and the at()
    // calls below throw instead of reading out of bounds.
    static const auto layout
        = NrbfLayout(testdata::FixtureStream()).value_or(std::vector<NrbfRecordSpan>{});
    return layout;
}

// In an object record the type code stands at this offset and the object id in the next four
// bytes, so Start(n) + 1 is where an id is patched.
size_t Start(size_t record)
{
    return FixtureLayout().at(record).offset;
}
// One past the record's last byte. Counting back from here reaches the trailing values, whose
// widths are fixed, without adding up the names before them.
size_t End(size_t record)
{
    return FixtureLayout().at(record).offset + FixtureLayout().at(record).size;
}

// Overwrites four bytes, lowest first, and leaves the stream's length alone: 999 becomes E7 03 00
// 00. Going through uint32_t makes -1 come out as FF FF FF FF.
void PutInt32(Stream& s, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        s.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Gives the index of the text's first character, after its length prefix, or s.size() when it does
// not occur. Callers index with the result, so the name must be present at or after `from`.
size_t Find(const Stream& s, std::string_view text, size_t from = 0)
{
    auto it
        = std::search(s.begin() + static_cast<ptrdiff_t>(from), s.end(), text.begin(), text.end());
    return static_cast<size_t>(it - s.begin());
}

// Whether a list and each of its histories hold at most `capacity` entries.
bool WithinCapacity(const RecordList& list, size_t capacity)
{
    // Both record forms go through the same generic lambda, since each has learn and listen. An
    // empty list is within any capacity.
    return std::visit(
        [&](const auto& records) {
            return records.size() <= capacity
                && std::all_of(records.begin(), records.end(), [&](const auto& r) {
                       return r.learn.size() <= capacity && r.listen.size() <= capacity;
                   });
        },
        list);
}

struct CorruptionCase {
    const char* name;
    // Works on the test's own copy of the fixture and must change at least one byte, because the
    // test asserts a difference.
    std::function<void(Stream&)> corrupt;
    const char* reason; // part of the reason the reader gives
};

void PrintTo(const CorruptionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Offsets follow the record layouts. Record 4 ends in 23 bytes of values (4 + 4 + 5 + 5 + 1 + 4)
// after a 4-byte library id, hence End(4) - 27; the type codes of state and btime stand just
// before that. A list ends in a 5-byte reference, its size and its version, so the size is at End
// - 8. In the records' array, everything up to the elements takes 32 bytes and the first
// reference's code one more, so its id is at Start(3) + 33.
const std::vector<CorruptionCase> kCorruptions = {
    {"NoStreamHeader", [](Stream& s) { s[0] = 1; }, "does not start with a stream header"},
    {"FormatVersionTwo", [](Stream& s) { PutInt32(s, 9, 2); }, "format version"},
    {"RootIdOfNoObject", [](Stream& s) { PutInt32(s, 1, 999); },
        "root object the stream does not hold"},
    {"RootIsTheBackingArray", [](Stream& s) { PutInt32(s, 1, 3); }, "root object is not a list"},
    {"RootIsARecord", [](Stream& s) { PutInt32(s, 1, 4); }, "root object is not a list"},
    {"RootIsAHistoryList", [](Stream& s) { PutInt32(s, 1, 34); }, "root object is not a list"},
    {"ObjectIdDefinedTwice", [](Stream& s) { PutInt32(s, Start(5) + 1, 4); },
        "object id defined twice"},
    {"ObjectIdZero", [](Stream& s) { PutInt32(s, Start(5) + 1, 0); }, "id of 0"},
    {"ReferenceToNoObject", [](Stream& s) { PutInt32(s, Start(3) + 33, 999); },
        "reference to an object"},
    {"MetadataOfNoClass", [](Stream& s) { PutInt32(s, Start(5) + 5, 999); }, "class metadata"},
    {"MetadataOfAnArray", [](Stream& s) { PutInt32(s, Start(5) + 5, 3); }, "class metadata"},
    {"LibraryNotDefined", [](Stream& s) { PutInt32(s, End(4) - 27, 7); },
        "library not yet defined"},
    {"ListCountBeyondItsArray", [](Stream& s) { PutInt32(s, End(2) - 8, 33); },
        "root object is not a list"},
    {"NegativeListCount", [](Stream& s) { PutInt32(s, End(2) - 8, -1); },
        "root object is not a list"},
    {"NullRecordWithinTheCount", [](Stream& s) { PutInt32(s, End(2) - 8, 31); }, "null record"},
    {"ListVersionNotAnInt",
        [](Stream& s) { s[End(2) - 13 - 1] = static_cast<uint8_t>(nrbf::PrimitiveType::UInt32); },
        "root object is not a list"},
    {"HistoryCountBeyondItsArray", [](Stream& s) { PutInt32(s, End(34) - 8, 33); }, "other types"},
    {"MemberRenamed", [](Stream& s) { s[Find(s, "btime", Start(4)) + 4] = 'f'; },
        "not a phrase record"},
    {"ListMemberRenamed", [](Stream& s) { s[Find(s, "_size", Start(2)) + 1] = 'S'; }, "not a list"},
    {"HistoryListMemberRenamed", [](Stream& s) { s[Find(s, "_items", Start(34)) + 1] = 'I'; },
        "other types"},
    {"StateOfAnotherPrimitiveType",
        [](Stream& s) { s[End(4) - 27 - 2] = static_cast<uint8_t>(nrbf::PrimitiveType::SByte); },
        "other types"},
    {"ClassWithoutMemberTypes",
        [](Stream& s) { s[Start(4)] = static_cast<uint8_t>(nrbf::RecordType::ClassWithMembers); },
        "without member types"},
    {"TwoDimensionalArray", [](Stream& s) { PutInt32(s, Start(3) + 6, 2); }, "not one-dimensional"},
    {"JaggedArray", [](Stream& s) { s[Start(3) + 5] = 1; }, "not one-dimensional"},
    {"ArrayLongerThanTheStream", [](Stream& s) { PutInt32(s, Start(94) + 5, 0x7FFFFFFF); },
        "longer than the rest"},
    {"NegativeArrayLength", [](Stream& s) { PutInt32(s, Start(94) + 5, -1); }, "negative length"},
    {"MoreMembersThanBytes", [](Stream& s) { PutInt32(s, Start(4) + 18, 0x7FFFFFFF); },
        "more members than"},
    {"NullRunPastItsArray", [](Stream& s) { s[End(3) - 1] = 3; }, "past the end of its array"},
    {"EmptyNullRun", [](Stream& s) { s[End(3) - 1] = 0; }, "not positive"},
    {"UnknownRecordAtTopLevel", [](Stream& s) { s[Start(94)] = 0x55; },
        "cannot stand at the top level"},
    {"ReferenceAtTopLevel",
        [](Stream& s) { s[Start(94)] = static_cast<uint8_t>(nrbf::RecordType::MemberReference); },
        "cannot stand at the top level"},
    {"UnknownPrimitiveType", [](Stream& s) { s[Start(94) + 9] = 4; }, "primitive type"},
    {"DecimalArray",
        [](Stream& s) { s[Start(94) + 9] = static_cast<uint8_t>(nrbf::PrimitiveType::Decimal); },
        "primitive type"},
    {"NoMessageEnd", [](Stream& s) { s.pop_back(); }, "ends before its message end"},
    {"StringLengthPastTheEnd",
        [](Stream& s) {
            // Cuts after the library record's code and 4-byte id, so that the next bytes are read
            // as the length prefix of its name.
            s.resize(Start(1) + 5);
            // Seven bits per byte, lowest group first, with the high bit meaning more follow: this
            // is 0x0FFFFFFF, a valid length far longer than the stream.
            s.insert(s.end(), {0xFF, 0xFF, 0xFF, 0x7F});
        },
        "string longer than the rest"},
    {"StringLengthBeyond31Bits",
        [](Stream& s) {
            s.resize(Start(1) + 5);
            // Four groups give 28 set bits and 0x0F adds four more, making 0xFFFFFFFF, one bit too
            // wide for a signed length.
            s.insert(s.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
        },
        "does not fit 31 bits"},
};

class NrbfCorruptionTest : public ::testing::TestWithParam<CorruptionCase> { };

TEST_P(NrbfCorruptionTest, IsRefusedForItsReason)
{
    // The corruptions index records by position, so a layout of another size would make them patch
    // the wrong bytes.
    ASSERT_EQ(FixtureLayout().size(), 155u);
    Stream stream = testdata::FixtureStream();
    GetParam().corrupt(stream);
    // Catches a corruption that writes the value already there, which would otherwise test
    // nothing.
    ASSERT_NE(stream, testdata::FixtureStream());
    NrbfReadError error;
    EXPECT_FALSE(NrbfRead(stream, &error).has_value());
    EXPECT_NE(error.reason.find(GetParam().reason), std::string_view::npos) << error.reason;
    // An offset equal to the size is allowed: that is where a stream that ends too early fails.
    EXPECT_LE(error.offset, stream.size());
}

INSTANTIATE_TEST_SUITE_P(Nrbf, NrbfCorruptionTest, ::testing::ValuesIn(kCorruptions),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NrbfHostileTest, EveryTruncationIsRefused)
{
    const Stream full = testdata::FixtureStream();
    ASSERT_TRUE(NrbfRead(full).has_value());
    // Stops one byte short of the full length, which the assertion above shows to be readable;
    // length 0 is the empty stream.
    for (size_t length = 0; length < full.size(); ++length) {
        Stream cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(length));
        ASSERT_FALSE(NrbfRead(cut).has_value()) << "cut at " << length;
    }
    // The same for the previous form, from our writer.
    const Stream previous = NrbfWrite(testdata::PreviousRecords(4, 31, 3));
    for (size_t length = 0; length < previous.size(); ++length) {
        Stream cut(previous.begin(), previous.begin() + static_cast<ptrdiff_t>(length));
        ASSERT_FALSE(NrbfRead(cut).has_value()) << "cut at " << length;
    }
}

TEST(NrbfHostileTest, FlippedRecordCodesAndIdsAreRefused)
{
    // Every bit of every record's type code and object id: the result is never a list.
    const Stream full = testdata::FixtureStream();
    for (const auto& span : FixtureLayout()) {
        // These two do not start with a code and an id of their own. The message end is a single
        // last byte, so five bytes from it would run past the stream, and the header's next four
        // bytes are the root id.
        if (span.type == nrbf::RecordType::SerializedStreamHeader
            || span.type == nrbf::RecordType::MessageEnd)
            continue;
        // Byte 0 is the type code, bytes 1 to 4 the id, lowest byte first.
        for (size_t byte = 0; byte < 5; ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                Stream s = full;
                s[span.offset + byte] ^= static_cast<uint8_t>(1u << bit);
                EXPECT_FALSE(NrbfRead(s).has_value())
                    << "record at " << span.offset << ", byte " << byte << ", bit " << bit;
            }
        }
    }
}

TEST(NrbfHostileTest, NoBitFlipReadsMoreThanTheStreamDeclares)
{
    // A flip may change a value and still read; it may never make the reader invent records
    // or entries beyond the arrays the stream declares (capacity 32 everywhere).
    const Stream full = testdata::FixtureStream();
    // There are eight flips per byte, and the final check wants more refusals than bytes, so over
    // one flip in eight must be refused. A reader that let nearly everything pass would fail here.
    int refused = 0;
    for (size_t byte = 0; byte < full.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            Stream s = full;
            s[byte] ^= static_cast<uint8_t>(1u << bit);
            auto read = NrbfRead(s);
            if (!read) {
                ++refused;
                continue;
            }
            ASSERT_TRUE(WithinCapacity(*read, 32)) << byte << ":" << bit;
        }
    }
    // Most of the stream is structure; flips of names and history bytes may still read.
    EXPECT_GT(refused, static_cast<int>(full.size()));
}

TEST(NrbfHostileTest, RandomBytesAreRefused)
{
    std::mt19937 random(20261223);
    const Stream full = testdata::FixtureStream();
    // The header is 17 bytes: a type code and four 32-bit integers.
    const Stream header(full.begin(), full.begin() + 17);
    for (int round = 0; round < 20000; ++round) {
        Stream s;
        if (round % 2)
            s = header; // a valid header, then noise
        // From 0 to 511 bytes, so the empty stream and a header with nothing after it can also
        // come up. The fixed seed repeats the same rounds on each run.
        const size_t length = random() % 512;
        for (size_t i = 0; i < length; ++i)
            s.push_back(static_cast<uint8_t>(random()));
        ASSERT_FALSE(NrbfRead(s).has_value()) << "round " << round;
    }
}

TEST(NrbfHostileTest, RandomSplicesOfRealRecordsNeverCrash)
{
    // Top-level records of the real stream in random order and number: structurally plausible
    // input that reaches the second pass. Whatever reads must still be a list within bounds.
    const Stream full = testdata::FixtureStream();
    const auto& layout = FixtureLayout();
    std::mt19937 random(7);
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        // Keeps what precedes record 1, the header, so the root id still names the fixture's list.
        Stream s(full.begin(), full.begin() + static_cast<ptrdiff_t>(layout[1].offset));
        const size_t count = random() % 200;
        for (size_t i = 0; i < count; ++i) {
            // Picks from records 1 to 154: the header is left out, but the message end can be
            // drawn and so land in the middle.
            const auto& span = layout[1 + random() % (layout.size() - 1)];
            s.insert(s.end(), full.begin() + static_cast<ptrdiff_t>(span.offset),
                full.begin() + static_cast<ptrdiff_t>(span.offset + span.size));
        }
        // Closes the splice, so that it is not refused merely for lacking an end; with a count of
        // 0 this directly follows the header.
        s.push_back(static_cast<uint8_t>(nrbf::RecordType::MessageEnd));
        if (auto result = NrbfRead(s)) {
            ++read;
            ASSERT_TRUE(WithinCapacity(*result, 32)) << "round " << round;
        }
    }
    // Duplicate ids refuse almost every splice; what matters is that none crashed.
    EXPECT_LT(read, 3000);
}

} // namespace
} // namespace mirvella::codec
