// The form readers of request bodies: URL-encoded fields and multipart parts, read to the end or
// refused whole.

#include <gtest/gtest.h>

#include "server/HttpMessage.h"

namespace mirvella::server {
namespace {

// The boundary is XyZ, so a part in the bodies below opens with --XyZ and the body ends at
// --XyZ--.
const std::string kType = "multipart/form-data; boundary=XyZ";

struct MultipartCase {
    const char* name;
    const char* body;
    bool isRead;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const MultipartCase& c, std::ostream* os)
{
    *os << c.name;
}

const MultipartCase kMultipartCases[] = {
    {"NoBoundaryInTheBody", "just text", false},
    {"PartWithoutAName", "--XyZ\r\nContent-Disposition: form-data\r\n\r\nv\r\n--XyZ--\r\n", false},
    {"PartHeadNeverEnds", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n", false},
    {"NoClosingDelimiter", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv", false},
    {"GarbageAfterADelimiter",
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n--XyZjunk", false},
    {"OnePart", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n--XyZ--\r\n",
        true},
    {"PreambleAndEpilogue",
        "preamble\r\n--XyZ\r\nContent-Disposition: form-data; "
        "name=\"a\"\r\n\r\nv\r\n--XyZ--\r\nafter",
        true},
};

class MultipartTest : public ::testing::TestWithParam<MultipartCase> { };

TEST_P(MultipartTest, IsReadOnlyWhenWellFormedToItsClosingLine)
{
    EXPECT_EQ(ParseMultipart(kType, GetParam().body).has_value(), GetParam().isRead);
}

INSTANTIATE_TEST_SUITE_P(Bodies, MultipartTest, ::testing::ValuesIn(kMultipartCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultipartTest, PartsKeepTheirNamesFilesAndBytes)
{
    // The length is given because the literal begins with a zero byte, where a plain C string
    // would end. The eight bytes also hold \r\n--Xy, the start of a delimiter without its Z, which
    // must stay part of the value.
    std::string binary("\0\r\n--Xy\xff", 8);
    std::string body
        = "--XyZ\r\nContent-Disposition: form-data; name=\"login\"\r\n\r\nada\r\n"
          "--XyZ\r\nContent-Disposition: form-data; name=\"data\"; filename=\"level.dat\"\r\n"
          "Content-Type: application/octet-stream\r\n\r\n"
        + binary + "\r\n--XyZ--\r\n";
    // The boundary is quoted here, unlike in kType, and must still match the bare XyZ in the body.
    auto parts = ParseMultipart("multipart/form-data; boundary=\"XyZ\"", body);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "login");
    EXPECT_EQ((*parts)[0].value, "ada");
    EXPECT_TRUE((*parts)[0].filename.empty());
    EXPECT_EQ((*parts)[1].name, "data");
    EXPECT_EQ((*parts)[1].filename, "level.dat");
    EXPECT_EQ((*parts)[1].value, binary);
}

TEST(UrlEncodedTest, DecodesEscapesAndRefusesABrokenOne)
{
    // Pairs are split before they are decoded, so %26 and %3D end up as & and = inside the first
    // value. The empty pair between the two & gives no field, which leaves three.
    auto fields = ParseUrlEncoded("login=anna+b%26c%3Dd&token=ab12&&empty=");
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 3u);
    EXPECT_EQ((*fields)[0].value, "anna b&c=d");
    EXPECT_EQ((*fields)[1].name, "token");
    EXPECT_EQ((*fields)[2].value, "");
    // An escape needs two hex digits: these have none, one, and two that are not hex.
    for (const char* broken : {"a=%", "a=%4", "a=%zz"})
        EXPECT_FALSE(ParseUrlEncoded(broken)) << broken;
}

} // namespace
} // namespace mirvella::server
