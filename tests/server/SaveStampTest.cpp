// A save's "iter" is checked against the stamp its own pack holds: at the pack's stamp it is
// stored, one above it is refused, so a forged stamp cannot make a level unsaveable.

#include <gtest/gtest.h>

#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

struct StampCase {
    const char* name;
    const char* level;
    const char* iter;
    bool isFavourites;
    const char* answer;
};

void PrintTo(const StampCase& c, std::ostream* os)
{
    *os << c.name;
}

// The level pack's records are stamped up to 9 and the favourites text "9=".
const StampCase kStampCases[] = {
    {"LevelOneAboveItsRecords", "100", "10", false, "1"},
    {"LevelAtTheLargestStamp", "100", "2147483647", false, "1"},
    {"FavouritesOneAboveItsText", "99100", "10", true, "1"},
    {"LevelAtItsRecords", "100", "9", false, "0"},
    {"LevelBelowItsRecords", "100", "8", false, "0"},
    {"FavouritesAtItsText", "99100", "9", true, "0"},
};

class SaveStampTest : public ::testing::TestWithParam<std::tuple<StampCase, Store>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(server.AddAccount("ada", "pw"), "0");
    }
    std::string Save(const std::string& level, const std::string& iter, bool isFavourites)
    {
        auto archive = isFavourites ? FavouritesArchive("9=005A") : LevelArchive(3, 9);
        return server.PostParts(
            "user/save", SaveParts("ada", "pw", level, iter, AsString(archive)));
    }
    TestServer server{std::get<1>(GetParam())};
};

TEST_P(SaveStampTest, IsStoredOnlyUpToThePacksOwnStamp)
{
    const StampCase& c = std::get<0>(GetParam());
    EXPECT_EQ(Save(c.level, c.iter, c.isFavourites), c.answer);
    // Whatever was claimed, the pack's own stamp can still be saved or is already there.
    std::string again = Save(c.level, "9", c.isFavourites);
    EXPECT_EQ(again, std::string(c.answer) == "0" && std::string(c.iter) == "9" ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveStampTest,
    ::testing::Combine(::testing::ValuesIn(kStampCases), ::testing::ValuesIn(kStores)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "On"
            + StoreName(std::get<1>(info.param));
    });

} // namespace
} // namespace mirvella::server::testing
