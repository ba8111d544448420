// The upload check reads a level pack's form the way the app does: by its bytes 1–3.

#include "server/UploadCheck.h"

#include <gtest/gtest.h>

#include "app/persistence/PackedForms.h"
#include "platform/codec/Zip.h"

namespace mirvella::server::testing {
namespace {

std::vector<uint8_t> Ints(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
}

struct FormUploadCase {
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

} // namespace
} // namespace mirvella::server::testing
