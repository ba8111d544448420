// The info text parser: the two line kinds, their field counts and numbers, and which line wins.
#include "app/online/InfoText.h"

#include <gtest/gtest.h>

namespace mirvella::online {
namespace {

// An ignored line leaves the defaults: version 0, empty ids, advert id 0 and one empty message per
// language. The rejected cases expect just that.
struct InfoTextCase {
    const char* name;
    const char* text;
    int languages;
    int baseVersion;
    std::string baseIds;
    int advertId;
    std::vector<std::string> advertMess;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. A failure then names the case instead of dumping its bytes.
void PrintTo(const InfoTextCase& c, std::ostream* os)
{
    *os << c.name;
}

// An advert needs two fields plus one per language. In LastValidLineWins, with two languages, that
// makes four: `base|9` has two fields and `advert|3|e` three, so both are passed over, and version
// 8, ids "2" and advert 2 from the lines before them stand.
const InfoTextCase kInfoTextCases[] = {
    {"BaseLineOfTwoFieldsIsIgnored", "base|7", 3, 0, "", 0, {"", "", ""}},
    {"BaseLineOfFourFieldsIsIgnored", "base|7|100|201", 3, 0, "", 0, {"", "", ""}},
    {"BaseVersionThatIsNoNumberIsIgnored", "base|7a|100", 3, 0, "", 0, {"", "", ""}},
    {"AdvertOfFourFieldsIsIgnoredForThreeLanguages", "advert|4|one|two", 3, 0, "", 0, {"", "", ""}},
    {"AdvertOfSixFieldsIsIgnoredForThreeLanguages", "advert|4|a|b|c|d", 3, 0, "", 0, {"", "", ""}},
    {"AdvertIdThatIsNoNumberIsIgnored", "advert| 4|a|b|c", 3, 0, "", 0, {"", "", ""}},
    {"UnknownKeywordsAreIgnored", "Base|7|100\nbases|7|1\nadverts|1|a|b|c", 3, 0, "", 0,
        {"", "", ""}},
    {"EmptyTextGivesNothing", "", 2, 0, "", 0, {"", ""}},
    {"BaseLineSetsVersionAndIds", "base|7|100,201", 3, 7, "100,201", 0, {"", "", ""}},
    {"EmptyIdsAreKept", "base|7|", 3, 7, "", 0, {"", "", ""}},
    {"AdvertOfFiveFieldsSetsEveryLanguage", "advert|4|one|dva|uno", 3, 0, "", 4,
        {"one", "dva", "uno"}},
    {"CarriageReturnsAreRemovedFirst", "base|7|10\r0\r\n\r\nadvert|2|a\r|b\r\n", 2, 7, "100", 2,
        {"a", "b"}},
    {"LastValidLineWins", "base|7|1\nbase|8|2\nbase|9\nadvert|1|a|b\nadvert|2|c|d\nadvert|3|e", 2,
        8, "2", 2, {"c", "d"}},
    {"EmptyLinesAreSkipped", "\n\n\nbase|3|5\n\n", 1, 3, "5", 0, {""}},
};

class InfoTextTest : public ::testing::TestWithParam<InfoTextCase> { };

TEST_P(InfoTextTest, ReadsTheLines)
{
    const auto& c = GetParam();
    InfoText info = ParseInfoText(c.text, c.languages);
    EXPECT_EQ(info.baseVersion, c.baseVersion);
    EXPECT_EQ(info.baseIds, c.baseIds);
    EXPECT_EQ(info.advertId, c.advertId);
    // Comparing the whole list also checks its length, which follows `languages` even when no
    // advert was read.
    EXPECT_EQ(info.advertMess, c.advertMess);
}

INSTANTIATE_TEST_SUITE_P(InfoText, InfoTextTest, ::testing::ValuesIn(kInfoTextCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::online
