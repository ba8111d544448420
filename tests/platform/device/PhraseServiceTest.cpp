/*
 * Writes small level files into a temporary folder and checks how the phrase service prepares
 * them. LanguagesInit either refuses its arguments with -1 or starts the work and gives 0.
 * LanguagesLoadNext is then polled, answering 1 while work goes on, 0 once it is done and -1 when
 * it failed or was not started. After a 0 the texts can be read by language index and level
 * number.
 */
#include "platform/device/PhraseService.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace mirvella::device {
namespace {

class PhraseServiceTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // Polls like the frame loop until the service is no longer working.
    static int Poll(PhraseService& service)
    {
        // 5000 sleeps of at least a millisecond allow five seconds or more; after that the 1
        // returned fails the caller's check.
        for (int frame = 0; frame < 5000; ++frame) {
            int result = service.LanguagesLoadNext();
            if (result != 1)
                return result;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 1;
    }

    mirvella::testing::TempDir temp;
    const std::filesystem::path dir = temp.path;
};

TEST_F(PhraseServiceTest, LevelFilesAreNamedByLevelIdAndTwoDigitLanguage)
{
    EXPECT_EQ(PhraseService::LevelFileName(1005, 2), "100502.dat");
    // Only the language is padded: level 0 and language 3 give 0 followed by 03.
    EXPECT_EQ(PhraseService::LevelFileName(0, 3), "003.dat");
    EXPECT_EQ(PhraseService::LevelFileName(1209, 11), "120911.dat");
}

TEST_F(PhraseServiceTest, PreparesTheTextsOfEveryLevelInBothLanguages)
{
    Write("300.dat", "hello\r\nworld\n");
    Write("302.dat", "hola\nmundo\n");
    Write("700.dat", "seven");
    Write("702.dat", "siete");
    PhraseService service(dir);
    // The language index is what is left after the thousands, 3002 giving 2; an id's thousands are
    // the level, 7004 giving 7. The repeated 3001 must make no difference.
    std::vector<int> langs{3000, 3002};
    std::vector<int> ids{3000, 3001, 7004, 3001};
    ASSERT_EQ(service.LanguagesInit(langs, ids), 0);
    ASSERT_EQ(Poll(service), 0);
    EXPECT_EQ(service.LanguagesPhrases(0, 3), "hello\r\nworld\n");
    EXPECT_EQ(service.LanguagesPhrases(2, 3), "hola\nmundo\n");
    EXPECT_EQ(service.LanguagesPhrases(2, 7), "siete");
    EXPECT_EQ(service.LanguagesPhrases(1, 3), ""); // not asked for
    EXPECT_EQ(service.LanguagesPhrases(0, 9), "");
}

TEST_F(PhraseServiceTest, AMissingLevelFileFailsThePreparation)
{
    Write("300.dat", "hello");
    PhraseService service(dir);
    std::vector<int> langs{1000, 1002};
    std::vector<int> ids{3000};
    // Starting succeeds although 302.dat is absent; the failure comes out only in polling.
    ASSERT_EQ(service.LanguagesInit(langs, ids), 0);
    EXPECT_EQ(Poll(service), -1);
}

TEST_F(PhraseServiceTest, AFolderInPlaceOfALevelFileFailsThePreparation)
{
    Write("300.dat", "hello");
    // A folder of the right name passes a test for existence, so this needs its own case.
    std::filesystem::create_directories(dir / "302.dat");
    PhraseService service(dir);
    std::vector<int> langs{1000, 1002};
    std::vector<int> ids{3000};
    ASSERT_EQ(service.LanguagesInit(langs, ids), 0);
    EXPECT_EQ(Poll(service), -1);
}

TEST_F(PhraseServiceTest, NothingStartedPollsAsFailed)
{
    PhraseService service(dir);
    EXPECT_EQ(service.LanguagesLoadNext(), -1);
}

struct RefusedCase {
    const char* name;
    std::vector<int> langs;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name instead of its
// bytes.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each row breaks the accepted shape, which is two codes, each 1000 or 3000 plus an index up to
// 99. 3100 would be index 100, which the two digits in a file name cannot hold.
const RefusedCase kRefusedCases[] = {
    {"NoLanguages", {}},
    {"OneLanguage", {1000}},
    {"ThreeLanguages", {1000, 1001, 1002}},
    {"PlainIndex", {0, 1002}},
    {"CodeBetweenTheTwoKinds", {2000, 1002}},
    {"IndexPastNinetyNine", {1000, 3100}},
};

class PhraseServiceRefusalTest : public PhraseServiceTest,
                                 public ::testing::WithParamInterface<RefusedCase> { };

TEST_P(PhraseServiceRefusalTest, RefusesLanguagesOfAnyOtherShape)
{
    PhraseService service(dir);
    std::vector<int> ids{1};
    EXPECT_EQ(service.LanguagesInit(GetParam().langs, ids), -1);
}

INSTANTIATE_TEST_SUITE_P(PhraseService, PhraseServiceRefusalTest,
    ::testing::ValuesIn(kRefusedCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhraseServiceTest, ALaterPreparationReplacesTheEarlierTexts)
{
    Write("000.dat", "a");
    Write("001.dat", "b");
    Write("100.dat", "c");
    Write("101.dat", "d");
    PhraseService service(dir);
    std::vector<int> langs{1000, 1001};
    std::vector<int> first{0};
    std::vector<int> second{1000};
    ASSERT_EQ(service.LanguagesInit(langs, first), 0);
    // Started without polling the first preparation to its end, so that one may still be running
    // when it is replaced.
    ASSERT_EQ(service.LanguagesInit(langs, second), 0);
    ASSERT_EQ(Poll(service), 0);
    EXPECT_EQ(service.LanguagesPhrases(0, 0), "");
    EXPECT_EQ(service.LanguagesPhrases(1, 1), "d");
}

TEST_F(PhraseServiceTest, DescribesTheAppAndItsDataFolder)
{
    PhraseService service(dir / "data", "org.example.test", "Test App");
    EXPECT_EQ(service.GetDataPath(), (dir / "data").string() + "/");
    EXPECT_EQ(service.GetAppID(), "org.example.test");
    EXPECT_EQ(service.GetAppName(), "Test App");
}

} // namespace
} // namespace mirvella::device
