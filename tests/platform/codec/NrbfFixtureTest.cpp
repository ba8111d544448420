// The stream a real .NET binary formatter wrote: we read it to exactly its values, whatever its
// class and assembly names, and our writer lays out the same values as it does.
#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "NrbfTestData.h"
#include "platform/codec/Nrbf.h"
#include "platform/codec/NrbfLayout.h"

namespace mirvella::codec {
namespace {

using nrbf::RecordType;

constexpr std::string_view kPeerAssembly
    = "PeerBench, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<uint8_t> Prefixed(std::string_view text)
{
    std::vector<uint8_t> out;
    size_t length = text.size();
    while (length >= 0x80) {
        out.push_back(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Replaces every length-prefixed string `from` by `to`, prefix included; the count replaced.
int ReplaceString(std::vector<uint8_t>& stream, std::string_view from, std::string_view to)
{
    const auto needle = Prefixed(from);
    const auto replacement = Prefixed(to);
    int count = 0;
    auto at = stream.begin();
    while ((at = std::search(at, stream.end(), needle.begin(), needle.end())) != stream.end()) {
        at = stream.erase(at, at + static_cast<ptrdiff_t>(needle.size()));
        at = stream.insert(at, replacement.begin(), replacement.end())
            + static_cast<ptrdiff_t>(replacement.size());
        ++count;
    }
    return count;
}

std::vector<uint8_t> Renamed(std::string_view assembly, std::string_view className)
{
    auto stream = testdata::FixtureStream();
    const std::string list
        = "System.Collections.Generic.List`1[[phraseState2, " + std::string(kPeerAssembly) + "]]";
    const std::string newList = "System.Collections.Generic.List`1[[" + std::string(className)
        + ", " + std::string(assembly) + "]]";
    EXPECT_EQ(ReplaceString(stream, list, newList), 1);
    EXPECT_EQ(ReplaceString(stream, kPeerAssembly, assembly), 1);
    EXPECT_EQ(ReplaceString(stream, "phraseState2[]", std::string(className) + "[]"), 1);
    EXPECT_EQ(
        ReplaceString(stream, "phraseState2", className), 2); // array element type, record class
    return stream;
}

TEST(NrbfFixtureTest, ReadsTheDotNetStreamToExactlyItsValues)
{
    auto read = StringToObject(testdata::FixtureBase64());
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(std::holds_alternative<std::vector<phraseState2>>(*read));
    const auto& records = std::get<std::vector<phraseState2>>(*read);
    const auto expected = testdata::FixtureRecords();
    ASSERT_EQ(expected.size(), 30u);
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i], expected[i]) << "record " << i;
    EXPECT_EQ(records[0].questionIter, 15155);
    EXPECT_EQ(records[29].btime, 1709968274);
    EXPECT_EQ(records[29].listen.size(), 20u);
}

struct RenameCase {
    const char* name;
    std::string_view assembly;
    std::string_view className;
};

void PrintTo(const RenameCase& c, std::ostream* os)
{
    *os << c.name;
}

const RenameCase kRenameCases[] = {
    {"SameLengthNames", "XeerBench, Version=9.9.9.9, Culture=neutral, PublicKeyToken=null",
        "PhraseRecord"},
    {"ShorterNames", "A", "p"},
    {"LongerNamesWithTwoByteLengths",
        "Mirvella.Legacy.Progress.Storage, Version=12.34.56.78, Culture=neutral, "
        "PublicKeyToken=0123456789abcdef",
        "Mirvella.Legacy.Progress.Storage.SavedPhraseRecordOfTheCurrentForm"},
};

class NrbfRenamedFixtureTest : public ::testing::TestWithParam<RenameCase> { };

TEST_P(NrbfRenamedFixtureTest, StillReadsToTheSameValues)
{
    const auto& c = GetParam();
    auto stream = Renamed(c.assembly, c.className);
    ASSERT_NE(stream, testdata::FixtureStream());
    auto read = NrbfRead(stream);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*read), testdata::FixtureRecords());
    // And once more through the stored text.
    auto again = StringToObject(Base64Encode(stream));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*again), testdata::FixtureRecords());
}

INSTANTIATE_TEST_SUITE_P(Nrbf, NrbfRenamedFixtureTest, ::testing::ValuesIn(kRenameCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NrbfFixtureTest, OurStreamOfTheFixtureValuesReadsBack)
{
    const auto expected = testdata::FixtureRecords();
    auto read = StringToObject(ObjectToString(expected));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*read), expected);
}

std::vector<uint8_t> Bytes(const std::vector<uint8_t>& stream, const NrbfRecordSpan& span)
{
    return {stream.begin() + static_cast<ptrdiff_t>(span.offset),
        stream.begin() + static_cast<ptrdiff_t>(span.offset + span.size)};
}

// Record by record, our writer's stream of the fixture's values against the .NET stream. They
// differ only where we chose to: the assembly name, and lists whose capacity is their count
// (the fixture's lists were grown by Add to capacity 32 and carry unused slots).
TEST(NrbfFixtureTest, OurLayoutMatchesTheDotNetWritersRecordByRecord)
{
    const auto theirs = testdata::FixtureStream();
    const auto ours = NrbfWrite(testdata::FixtureRecords());
    auto theirLayout = NrbfLayout(theirs);
    auto ourLayout = NrbfLayout(ours);
    ASSERT_TRUE(theirLayout.has_value());
    ASSERT_TRUE(ourLayout.has_value());
    ASSERT_EQ(ourLayout->size(), theirLayout->size());
    ASSERT_EQ(ourLayout->size(),
        155u); // header, library, list, array, 30 records, 60 lists, 60 arrays, end

    int identical = 0;
    for (size_t i = 0; i < ourLayout->size(); ++i) {
        const auto& o = (*ourLayout)[i];
        const auto& t = (*theirLayout)[i];
        ASSERT_EQ(o.type, t.type) << "record " << i;
        ASSERT_EQ(o.id, t.id) << "record " << i;
        auto ob = Bytes(ours, o);
        auto tb = Bytes(theirs, t);
        if (ob == tb) {
            ++identical;
            continue;
        }
        switch (o.type) {
        case RecordType::BinaryLibrary:
            break; // the assembly name
        case RecordType::SystemClassWithMembersAndTypes: {
            // The root list: its class name names the assembly; members, types and values agree.
            ASSERT_EQ(i, 2u);
            // member count, three names, three types, "phraseState2[]" and its library, two
            // primitive codes, then the values: a reference and two ints.
            const size_t tail = 4 + 7 + 6 + 9 + 3 + 15 + 4 + 2 + 5 + 4 + 4;
            ASSERT_GT(ob.size(), tail);
            EXPECT_TRUE(std::equal(ob.end() - tail, ob.end(), tb.end() - tail)) << "record " << i;
            break;
        }
        case RecordType::BinaryArray: {
            // Length 30 and 30 references here; length 32 and a run of two nulls there.
            ASSERT_EQ(tb.size(), ob.size() + 2);
            EXPECT_EQ(tb[tb.size() - 2], static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
            EXPECT_EQ(tb.back(), 2);
            const size_t lengthAt = 1 + 4 + 1 + 4;
            EXPECT_EQ(ob[lengthAt], 30);
            EXPECT_EQ(tb[lengthAt], 32);
            ob[lengthAt] = 32;
            EXPECT_TRUE(std::equal(ob.begin(), ob.end(), tb.begin())) << "record " << i;
            break;
        }
        case RecordType::ArraySinglePrimitive: {
            // 20 entries here; the same 20 entries and 12 zero slots there.
            ASSERT_EQ(tb.size(), ob.size() + 12);
            const size_t lengthAt = 1 + 4;
            EXPECT_EQ(ob[lengthAt], 20);
            ob[lengthAt] = 32;
            EXPECT_TRUE(std::equal(ob.begin(), ob.end(), tb.begin())) << "record " << i;
            EXPECT_TRUE(std::all_of(tb.end() - 12, tb.end(), [](uint8_t b) { return b == 0; }));
            break;
        }
        default:
            ADD_FAILURE() << "record " << i << " of type " << int(o.type) << " differs";
        }
    }
    // Header, 30 records, 60 history lists and the message end agree byte for byte.
    EXPECT_EQ(identical, 1 + 30 + 60 + 1);
}

} // namespace
} // namespace mirvella::codec
