/*
 * Checks how stored level records are read and written, above all when the stored text cannot be
 * read. Such text is copied to a separate key and logged, so that saving fresh records over it
 * loses nothing. The log is captured in a list, which lets tests count the lines as well as look
 * at the preferences.
 */
#include "app/controller/Main.h"

#include "app/controller/Log.h"
#include "app/persistence/Keys.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

class StoredRecordsTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        // Installed before Started, so lines logged at start-up count too. The view is copied into
        // a string because it may not outlive the call.
        SetLogSink([this](std::string_view line) { logged.emplace_back(line); });
        Started();
    }
    void TearDown() override
    {
        // The sink points at this fixture, so it is removed before the fixture goes away.
        SetLogSink({});
        MainTest::TearDown();
    }
    std::vector<std::string> logged;
};

struct UnreadableCase {
    const char* name;
    std::string stored;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

// The two cases fail at different steps: one is not base64, the other decodes but holds no list of
// records.
const UnreadableCase kUnreadableCases[] = {
    {"NotBase64", "%%%not base64%%%"},
    {"Base64OfNoList", "AAECAwQ="},
};

class UnreadableRecordsTest : public StoredRecordsTest,
                              public ::testing::WithParamInterface<UnreadableCase> { };

TEST_P(UnreadableRecordsTest, LoadAsFreshRecordsAndAreKeptAsideBeforeTheNextSave)
{
    const std::string key = Key(0);
    prefs->WriteString(key, GetParam().stored);
    main->levelStates.assign(2, levelState{});

    int num = 0;
    EXPECT_TRUE(main->DictionaryLoadLevelState(0, 0, num));
    EXPECT_EQ(main->dictState.size(), 30u);
    EXPECT_EQ(num, 30);
    // The copy exists right after the load, before any save could overwrite the original.
    EXPECT_EQ(prefs->ReadString(persistence::UnreadableKey(key), ""), GetParam().stored);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(key), std::string::npos);

    main->DictionarySaveLevel(0);
    EXPECT_EQ(StoredRecords(key).size(), 30u);
    EXPECT_EQ(prefs->ReadString(persistence::UnreadableKey(key), ""), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(StoredRecords, UnreadableRecordsTest,
    ::testing::ValuesIn(kUnreadableCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredRecordsTest, AWriterThatNeverReadTheLevelStillKeepsTheUnreadableValue)
{
    prefs->WriteString(Key(0), "%%%");
    // The write must check the old value itself, since no read came before it.
    main->RecordsWrite(Key(0), std::vector<phraseState2>(2));
    EXPECT_EQ(prefs->ReadString(persistence::UnreadableKey(Key(0)), ""), "%%%");
    EXPECT_EQ(StoredRecords(Key(0)).size(), 2u);
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(StoredRecordsTest, ASecondLoadOfTheSameValueLogsNothingNew)
{
    prefs->WriteString(Key(0), "%%%");
    int num = 0;
    main->DictionaryLoadLevelState(0, 0, num);
    main->DictionaryLoadLevelState(0, 0, num);
    // One line for two loads, so opening a damaged level repeatedly does not fill the log.
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(StoredRecordsTest, RecordsSurviveAStoreAndLoadUnchanged)
{
    phraseState2 r;
    r.questionIter = 11;
    r.answerIter = 12;
    r.learn = {1, 3, 5};
    r.listen = {0, 2};
    r.state = 1;
    r.btime = 299999999;
    // The second record has only default values, which must also come back as a record and not be
    // dropped.
    main->RecordsWrite(Key(3), std::vector{r, phraseState2{}});
    auto back = main->RecordsRead(Key(3));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (std::vector{r, phraseState2{}}));
    EXPECT_TRUE(logged.empty());
}

TEST_F(StoredRecordsTest, MissingKeyReadsAsNoneAndEmptyStringAsNoRecords)
{
    EXPECT_FALSE(main->RecordsRead(Key(4)));
    prefs->WriteString(Key(4), "");
    // An empty string is a valid list without records, so it is neither missing nor unreadable,
    // and no copy or log line is made.
    auto empty = main->RecordsRead(Key(4));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(prefs->Exists(persistence::UnreadableKey(Key(4))));
}

} // namespace
} // namespace mirvella::testing
