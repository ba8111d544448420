// The upload check reads a level pack's form the way the app does: by its bytes 1–3, and takes
// the pack's own stamp from that reading.

#include "server/UploadCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "app/persistence/PackedForms.h"
#include "platform/codec/Zip.h"

namespace mirvella::server::testing {
namespace {

// Checks IsValidUpload and UploadStamp on packs built in memory. Rows hold raw int32 values for
// the previous form, PackLevelBytes output for the current form, or favourites text; each test
// zips its row's bytes and compares the result with the row's expected one. The rows that parse as
// both forms matter most, since their stamp depends on which form is picked. Ints writes each
// value low byte first, so 256 becomes 0, 1, 0, 0.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
}

struct FormUploadCase {
    // Also the end of the test's name, so it must be unique in its table and hold only letters,
    // digits or underscores.
    const char* name;
    std::vector<uint8_t> pack;
    bool valid;
};

void PrintTo(const FormUploadCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<FormUploadCase> FormUploadCases()
{
    phraseState2 neverAnswered;
    neverAnswered.questionIter = 4;
    neverAnswered.answerIter = 4;
    return {
        // Level state 256 puts a 1 in byte 1: a device reads the current form, which fails.
        {"PreviousPackWithByteOneSet", Ints({256, 9, 9, 0, 1, 2001, 0}), false},
        {"PreviousPackThatAlsoParsesAsCurrent",
            Ints({1, 3000, 3000, 0, 3, 167612053, 80564272, 80807417, 0}), true},
        {"CurrentPackWithFirstTimeBaseZero",
            persistence::PackLevelBytes(1, std::vector{neverAnswered}), true},
    };
}

class UploadFormTest : public ::testing::TestWithParam<FormUploadCase> { };
TEST_P(UploadFormTest, AcceptsWhatADeviceReads)
{
    auto archive = codec::Zip(GetParam().pack);
    ASSERT_TRUE(archive);
    EXPECT_EQ(IsValidUpload(100, *archive), GetParam().valid);
}
INSTANTIATE_TEST_SUITE_P(UploadCheck, UploadFormTest, ::testing::ValuesIn(FormUploadCases()),
    [](const auto& info) { return std::string(info.param.name); });

struct StampCase {
    const char* name;
    int levelKey;
    std::vector<uint8_t> pack;
    // No value means the pack holds no stamp, which differs from a stamp of 0.
    std::optional<int64_t> stamp;
};

void PrintTo(const StampCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<uint8_t> Bytes(std::string_view text)
{
    // A view of a literal stops before its terminating zero, so no extra byte follows the text.
    return {text.begin(), text.end()};
}

phraseState2 Stamped(int32_t questionIter, int32_t answerIter)
{
    phraseState2 record;
    record.questionIter = questionIter;
    record.answerIter = answerIter;
    record.learn = {3};
    record.btime = 300000000;
    return record;
}

std::vector<StampCase> StampCases()
{
    // The stamp is the largest of all question and answer iters. The first row's maxima are 12 and
    // 9, the second's 5 and 11, so reading only one field or only one record fails a row.
    // PreviousPack is level state 0, iters 7 and 15, state 0 and two empty histories. Under key
    // 99100 the stamp is the number before the equals sign.
    return {
        {"CurrentPackHighestQuestion", 100,
            persistence::PackLevelBytes(1, std::vector{Stamped(12, 7), Stamped(3, 9)}), 12},
        {"CurrentPackHighestAnswerOnALaterRecord", 100,
            persistence::PackLevelBytes(1, std::vector{Stamped(5, 6), Stamped(2, 11)}), 11},
        {"PreviousPack", 100, Ints({0, 7, 15, 0, 0, 0}), 15},
        // Read as the current form its stamp would be another number.
        {"PreviousPackThatAlsoParsesAsCurrent", 100,
            Ints({1, 3000, 3000, 0, 3, 167612053, 80564272, 80807417, 0}), 3000},
        {"LevelPackWithoutRecords", 100, persistence::PackLevelBytes(1, {}), std::nullopt},
        {"FavouritesText", 99100, Bytes("41=005A,102B"), 41},
        {"FavouritesTextWithoutStamp", 99100, Bytes("=005A"), std::nullopt},
    };
}

class UploadStampTest : public ::testing::TestWithParam<StampCase> { };
TEST_P(UploadStampTest, IsTheHighestStampThePackHolds)
{
    auto archive = codec::Zip(GetParam().pack);
    ASSERT_TRUE(archive);
    EXPECT_EQ(UploadStamp(GetParam().levelKey, *archive), GetParam().stamp);
}
INSTANTIATE_TEST_SUITE_P(UploadCheck, UploadStampTest, ::testing::ValuesIn(StampCases()),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::server::testing
