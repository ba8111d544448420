/*
 * Runs level and favourites packs through the main controller and checks what reaches the
 * preferences. Packing reads stored text and yields an archive; unpacking takes an archive,
 * decides whether it is newer than what is stored, and only then writes. The counter of iterations
 * ties these together: an accepted pack with a higher value raises both the one in memory and the
 * stored one. Refused packs must leave the stored data and the counter as they were.
 */
#include "app/controller/Main.h"

#include "app/controller/Log.h"
#include "app/persistence/Keys.h"
#include "app/persistence/PackedForms.h"
#include "platform/codec/Zip.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

// A lid is section * 100000 + level * 100 + language, so 502 is level 5 in language 2.
constexpr int kLid = 500 + 2; // section 0, level 5, language 2

// Fields not passed keep the defaults of phraseState2, so tests name only what matters to them.
phraseState2 Record(int32_t q, int32_t a, std::vector<uint8_t> learn = {}, int32_t btime = 0)
{
    phraseState2 r;
    r.questionIter = q;
    r.answerIter = a;
    r.learn = std::move(learn);
    r.btime = btime;
    return r;
}

std::vector<uint8_t> Zipped(const std::vector<uint8_t>& bytes)
{
    auto zipped = codec::Zip(bytes);
    // EXPECT is used because ASSERT cannot return from a function with a result. The fallback to
    // an empty vector then avoids reading an empty optional when zipping failed.
    EXPECT_TRUE(zipped);
    return zipped.value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> Zipped(std::string_view text)
{
    return Zipped(std::vector<uint8_t>(text.begin(), text.end()));
}

class PacksTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        Started();
    }
    // Must name the same level and language as kLid, as the tests store under this key and call
    // the controller with the lid.
    std::string LevelKey() { return Key(5, 2); }
};

TEST_F(PacksTest, OneRecordWithEmptyHistoriesPacksToSixteenBytes)
{
    StoreRecords(LevelKey(), {Record(7, 8)});
    auto pack = main->DictionaryLevelPack(kLid);
    ASSERT_TRUE(pack);
    auto bytes = codec::Unzip(*pack);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 16u);
    // The missing state key is packed as 0.
    EXPECT_EQ((*bytes)[0], 0); // no state key
}

TEST_F(PacksTest, PackCarriesTheStateKeysLowByte)
{
    StoreRecords(LevelKey(), {Record(7, 8)});
    prefs->WriteInt(persistence::StateKey(LevelKey()), 102);
    auto bytes = codec::Unzip(*main->DictionaryLevelPack(kLid));
    EXPECT_EQ((*bytes)[0], 102);
}

// A missing key, an empty string and unreadable text all give no pack, so a caller never gets an
// archive that holds a state byte alone.
TEST_F(PacksTest, LevelWithoutRecordsGivesNoPack)
{
    EXPECT_FALSE(main->DictionaryLevelPack(kLid));
    prefs->WriteString(LevelKey(), "");
    EXPECT_FALSE(main->DictionaryLevelPack(kLid));
    prefs->WriteString(LevelKey(), "not base64!");
    EXPECT_FALSE(main->DictionaryLevelPack(kLid));
}

TEST_F(PacksTest, LevelIterIsComputedOnceAndStored)
{
    EXPECT_EQ(main->DictionaryLevelIter(kLid), 0);
    // A result of 0 is not stored. If it were, the records added next would be hidden behind it.
    EXPECT_FALSE(prefs->Exists(persistence::IterKey(LevelKey())));
    StoreRecords(LevelKey(), {Record(4, 9), Record(12, 3)});
    // The value is the highest questionIter or answerIter of all records: of 4, 9, 12 and 3 it is
    // 12.
    EXPECT_EQ(main->DictionaryLevelIter(kLid), 12);
    EXPECT_EQ(prefs->ReadInt(persistence::IterKey(LevelKey()), 0), 12);
    prefs->WriteInt(persistence::IterKey(LevelKey()), 40);
    // Once stored, the value wins over the records, whose highest is still 12. Code that writes
    // records must therefore keep this key in step.
    EXPECT_EQ(main->DictionaryLevelIter(kLid), 40);
}

TEST_F(PacksTest, UnpackStoresANewerLevelAndRaisesTheCounter)
{
    // The pack's own value is 31, the highest in its records. It beats both the level, which has
    // nothing stored, and the counter at 10, so both end at 31.
    main->gameIter = 10;
    std::vector<phraseState2> received{Record(30, 31, {3, 5}, 123456), Record(2, 2)};
    ASSERT_TRUE(
        main->DictionaryLevelUnpack(kLid, Zipped(persistence::PackLevelBytes(2, received))));
    EXPECT_EQ(StoredRecords(LevelKey()), received);
    EXPECT_EQ(prefs->ReadInt(persistence::IterKey(LevelKey()), 0), 31);
    EXPECT_EQ(prefs->ReadInt(persistence::StateKey(LevelKey()), 0), 2);
    EXPECT_EQ(main->gameIter, 31);
    EXPECT_EQ(prefs->ReadInt("0_iter", 0), 31);
}

TEST_F(PacksTest, UnpackOfAPackAsNewAsTheStoredLevelChangesNothing)
{
    StoreRecords(LevelKey(), {Record(1, 1)});
    // The stored value is set to 31 although the record only reaches 1, which shows that the
    // comparison uses the key. The pack also reaches 31, and an equal value is not newer.
    prefs->WriteInt(persistence::IterKey(LevelKey()), 31);
    std::string before = prefs->ReadString(LevelKey(), "");
    EXPECT_FALSE(main->DictionaryLevelUnpack(
        kLid, Zipped(persistence::PackLevelBytes(1, std::vector{Record(31, 5)}))));
    EXPECT_EQ(prefs->ReadString(LevelKey(), ""), before);
    EXPECT_FALSE(prefs->Exists(persistence::StateKey(LevelKey())));
}

TEST_F(PacksTest, PreviousFormPackIsConvertedWithTimeBaseNow)
{
    std::vector<uint8_t> bytes;
    auto put = [&bytes](int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    // The expected btime is compared exactly, so this relies on the clock giving the same value
    // during the unpack.
    int now = main->Now();
    put(1);                                                   // level state
    put(20), put(21), put(0);                                 // iterations, state
    put(2), put((now - 20000) * 2 + 1), put((now - 100) * 2); // learn
    put(0);                                                   // listen
    ASSERT_TRUE(main->DictionaryLevelUnpack(kLid, Zipped(bytes)));
    auto stored = StoredRecords(LevelKey());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].btime, now);
    // Conversion turns each absolute time into a step of age counted back from btime, and keeps
    // the flag in the lowest bit. An age of 20000 becomes step 2 with the flag, 2 * 2 + 1 = 5, and
    // an age of 100 becomes step 0 without it.
    EXPECT_EQ(stored[0].learn, (std::vector<uint8_t>{2 * 2 + 1, 0}));
    EXPECT_EQ(prefs->ReadInt(persistence::StateKey(LevelKey()), 0), 1);
}

TEST_F(PacksTest, PreviousPackThatAlsoParsesAsCurrentIsReadAsPrevious)
{
    // Level state 1, one record with three learn entries: 36 bytes that also parse to their
    // end as two current-form records with stamps in the hundred millions.
    std::vector<uint8_t> bytes;
    for (int32_t v : {1, 3000, 3000, 0, 3, 167612053, 80564272, 80807417, 0})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    ASSERT_EQ(bytes.size(), 36u);
    ASSERT_TRUE(persistence::ParseCurrentPack(bytes));

    // The record count tells which reading was used: the previous form gives one record, the
    // current form would store two.
    ASSERT_TRUE(main->DictionaryLevelUnpack(kLid, Zipped(bytes)));
    auto stored = StoredRecords(LevelKey());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].questionIter, 3000);
    EXPECT_EQ(stored[0].learn.size(), 3u);
    EXPECT_EQ(stored[0].btime, main->Now());
    EXPECT_EQ(prefs->ReadInt("0_iter", 0), 3000);
    EXPECT_EQ(prefs->ReadInt(persistence::IterKey(LevelKey()), 0), 3000);
}

TEST_F(PacksTest, CurrentPackWhoseFirstTimeBaseHasZeroLowBytesReadsAsCurrent)
{
    // A never-answered first phrase has btime 0, so bytes 1–3 are zero like a previous pack's.
    std::vector<phraseState2> received{Record(0, 0), Record(9, 10, {1}, 0x01000000)};
    auto bytes = persistence::PackLevelBytes(1, received);
    ASSERT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    ASSERT_TRUE(main->DictionaryLevelUnpack(kLid, Zipped(bytes)));
    EXPECT_EQ(StoredRecords(LevelKey()), received);
}

struct RefusedPackCase {
    const char* name;
    std::vector<uint8_t> archive;
};

void PrintTo(const RefusedPackCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<RefusedPackCase> RefusedPackCases()
{
    // The valid pack has 17 bytes. With one added or two removed, 18 or 15, it is not a whole
    // number of int32s, so the previous form cannot accept it either.
    auto good = persistence::PackLevelBytes(1, std::vector{Record(5, 5, {1})});
    auto trailing = good;
    trailing.push_back(7);
    return {
        {"NotAnArchive", {1, 2, 3, 4}},
        {"StateByteOnly", Zipped(std::vector<uint8_t>{1})},
        {"TrailingByte", Zipped(trailing)},
        {"TruncatedRecord", Zipped(std::vector<uint8_t>(good.begin(), good.end() - 2))},
    };
}

// PacksTest already derives from the gtest base class, so the parameter comes from
// WithParamInterface. TestWithParam would bring in that base a second time.
class RefusedPackTest : public PacksTest, public ::testing::WithParamInterface<RefusedPackCase> { };

TEST_P(RefusedPackTest, StoresNothing)
{
    EXPECT_FALSE(main->DictionaryLevelUnpack(kLid, GetParam().archive));
    EXPECT_FALSE(prefs->Exists(LevelKey()));
    EXPECT_FALSE(prefs->Exists(persistence::IterKey(LevelKey())));
    EXPECT_EQ(prefs->ReadInt("0_iter", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Packs, RefusedPackTest, ::testing::ValuesIn(RefusedPackCases()),
    [](const auto& info) { return std::string(info.param.name); });

// An empty stored value means that the key is not written at all.
struct FavIterCase {
    const char* name;
    std::optional<std::string> stored;
    int expected;
};

void PrintTo(const FavIterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Missing, malformed and negative stamps all read as 0, so the caller cannot tell them from a real
// stamp of 0.
const FavIterCase kFavIterCases[] = {
    {"MissingKey", std::nullopt, 0},
    {"NoEquals", "812", 0},
    {"LettersInStamp", "8a=005A", 0},
    {"NegativeStamp", "-5=005A", 0},
    {"StampAlone", "0=", 0},
    {"StampWithItems", "812=005AC,012B", 812},
};

class FavIterTest : public PacksTest, public ::testing::WithParamInterface<FavIterCase> { };

TEST_P(FavIterTest, ReadsTheStoredStamp)
{
    if (GetParam().stored)
        prefs->WriteString(persistence::FavKey(0, 2, 0), *GetParam().stored);
    EXPECT_EQ(main->FavIter(kLid), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Packs, FavIterTest, ::testing::ValuesIn(kFavIterCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PacksTest, FavouritesRoundTripThroughTheirPack)
{
    EXPECT_FALSE(main->FavPack(kLid));
    // The pack holds the stored text unchanged, stamp included, so the receiver can compare ages.
    prefs->WriteString(persistence::FavKey(0, 2, 0), "812=005AC,012B");
    auto pack = main->FavPack(kLid);
    ASSERT_TRUE(pack);
    auto text = codec::Unzip(*pack);
    EXPECT_EQ(std::string(text->begin(), text->end()), "812=005AC,012B");
}

TEST_F(PacksTest, FavUnpackStoresNewerFavouritesAndRaisesTheCounter)
{
    prefs->WriteString(persistence::FavKey(0, 2, 1), "40=001B");
    // Section 1, level 0, language 2. The different section shows that the key is built from the
    // lid.
    int sectionOneLid = 100000 + 2;
    ASSERT_TRUE(main->FavUnpack(sectionOneLid, Zipped("41=003AB")));
    EXPECT_EQ(prefs->ReadString(persistence::FavKey(0, 2, 1), ""), "41=003AB");
    EXPECT_EQ(main->gameIter, 41);
    EXPECT_EQ(prefs->ReadInt("0_iter", 0), 41);
}

TEST_F(PacksTest, FavUnpackRefusesOlderOrMalformedFavourites)
{
    prefs->WriteString(persistence::FavKey(0, 2, 0), "40=001B");
    // The stamp must be higher than the stored 40, so 40 itself is refused. The text with 50 would
    // be newer but has no equals sign.
    EXPECT_FALSE(main->FavUnpack(kLid, Zipped("40=003AB")));
    EXPECT_FALSE(main->FavUnpack(kLid, Zipped("39=003AB")));
    EXPECT_FALSE(main->FavUnpack(kLid, Zipped("50")));
    EXPECT_FALSE(main->FavUnpack(kLid, Zipped("x=003AB")));
    EXPECT_FALSE(main->FavUnpack(kLid, std::vector<uint8_t>{9, 9}));
    EXPECT_EQ(prefs->ReadString(persistence::FavKey(0, 2, 0), ""), "40=001B");
    EXPECT_EQ(main->gameIter, 0);
}

} // namespace
} // namespace mirvella::testing
