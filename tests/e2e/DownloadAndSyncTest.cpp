// The app's online road end to end, against the mirvella-server program as an operator runs it
// (its own gen-cert, flags and process, serving the content mirvella-tool built): two devices take
// the info text, download the first levels of a section, load the catalogue, read the files through
// the phrase service, and move their progress to each other through one account.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/app/online/OnlineFixture.h"
#include "tests/support/LoopbackSockets.h"
#include "tests/support/MessageProbe.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace mirvella::testing {
namespace {

constexpr int kSrc = 0;
constexpr int kDest = 2;

// mirvella-server run as a child process on its own folders.
class ServerProcess {
public:
    ServerProcess()
    {
        fs::create_directories(dir.path / "content");
        fs::create_directories(dir.path / "data");
        std::string command
            = program + " gen-cert --out " + (dir.path / "certs").string() + " > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        certs.caFile = dir.path / "certs" / "ca.pem";
        certs.certFile = dir.path / "certs" / "cert.pem";
        certs.keyFile = dir.path / "certs" / "key.pem";
    }
    ~ServerProcess() { Stop(); }

    bool Start()
    {
        // --- an outside site (scripts/cluster-e2e) ---
        // MIRVELLA_TEST_SITE_URL and MIRVELLA_TEST_CA_FILE name a site already serving this
        // content and info text: nothing is started.
        if (const char* site = std::getenv("MIRVELLA_TEST_SITE_URL"); site && *site) {
            const char* ca = std::getenv("MIRVELLA_TEST_CA_FILE");
            outsideSite = site;
            certs.caFile = ca ? ca : "";
            return !certs.caFile.empty();
        }
        // --- end of the outside site ---
        port = FreePort();
        std::vector<std::string> args{program, "--listen", "127.0.0.1", "--port",
            std::to_string(port), "--data-dir", (dir.path / "data").string(), "--content",
            (dir.path / "content").string(), "--cert", certs.certFile.string(), "--key",
            certs.keyFile.string(), "--hash-cost", "min"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
    }
    void Stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
    }
    std::string SiteUrl() const
    {
        if (!outsideSite.empty())
            return outsideSite;
        return "https://127.0.0.1:" + std::to_string(port) + "/mirvella/";
    }

    std::string program = MIRVELLA_BINARY_DIR "/server/mirvella-server";
    TempDir dir;
    server::CertFiles certs;
    pid_t pid = 0;
    int port = 0;
    std::string outsideSite;
};

// The project's own master table of `section`: the cells of `column` (1 = language 0), one
// string per level, each line ended as the builder writes it.
std::vector<std::string> TableLevels(int section, int column)
{
    std::ifstream in(std::string(MIRVELLA_SOURCE_DIR "/content/sources/section")
        + std::to_string(section) + ".tsv");
    std::vector<std::string> levels;
    std::string line;
    std::getline(in, line); // the header
    for (int row = 0; std::getline(in, line); ++row) {
        if (row % maxLevelItems[static_cast<size_t>(section)] == 0)
            levels.emplace_back();
        std::istringstream cells(line);
        std::string cell;
        for (int c = 0; c <= column; ++c)
            std::getline(cells, cell, '\t');
        levels.back() += cell + "\n";
    }
    return levels;
}

class DownloadAndSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server serves the project's own content, built as an operator builds it.
        std::string build = std::string(MIRVELLA_BINARY_DIR "/tools/mirvella-tool")
            + " content build --sources " MIRVELLA_SOURCE_DIR "/content/sources --out "
            + (server.dir.path / "content").string() + " > /dev/null";
        ASSERT_EQ(std::system(build.c_str()), 0);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(WaitForServer());
    }

    // The server answers once it listens; until then requests fail to connect.
    bool WaitForServer()
    {
        Device probe(server.certs, server.SiteUrl());
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::optional<int> result;
            probe.http->Get(server.SiteUrl() + "info/0/0",
                [&](const net::HttpResponse& r) { result = r.result; });
            probe.RunUntil([] {}, [&] { return result.has_value(); });
            if (result == 1)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::unique_ptr<Device> MakeDevice()
    {
        auto device = std::make_unique<Device>(server.certs, server.SiteUrl());
        device->prefs->WriteInt("0_src", kSrc);
        device->prefs->WriteInt("0_dest", kDest);
        device->prefs->WriteInt("info_time", 1);
        device->SetAccount("anna", "a long passphrase");
        device->Started();
        return device;
    }

    // Intro info, then the part list's download item, the download and the catalogue load.
    void DownloadFirstLevels(Device& device)
    {
        Main& main = *device.main;
        int info = 0;
        main.infoData.state = 0;
        ASSERT_TRUE(device.RunUntil([&] { info = main.GetInfo(); }, [&] { return info != 0; }));
        EXPECT_EQ(info, 1);
        EXPECT_EQ(device.prefs->ReadInt("base_ver", 0), 3) << "first contact";

        main.DictionaryLevels();
        main.gameLevelsMax[kSrc][0] = 2;
        main.gameLevelsMax[kDest][0] = 2;
        main.PartActionDownload(0);
        main.GameDownloadInit();
        ASSERT_TRUE(
            device.RunUntil([&] { main.GameDownload(); }, [&] { return main.state != 45; }));
        ASSERT_EQ(main.state, 50);
        main.GameLoadInit();
        ASSERT_TRUE(device.RunUntil([&] { main.GameLoad(); }, [&] { return main.state != 55; }));
        EXPECT_EQ(main.state, 100);
        EXPECT_EQ(main.levelStates.size(), 2u);

        // The phrase service reads what arrived.
        std::vector<int> langs{kSrc + kLanguageCodeText, kDest + kLanguageCodeText};
        std::vector<int> ids{learning::PhraseLocator(0, 1, 0)};
        ASSERT_EQ(device.phrases->LanguagesInit(langs, ids), 0);
        int status = 1;
        ASSERT_TRUE(device.RunUntil(
            [&] { status = device.phrases->LanguagesLoadNext(); }, [&] { return status != 1; }));
        EXPECT_EQ(status, 0);
        // Level 1 of the words opens with the core verbs: the built lines, as the tables hold them.
        EXPECT_EQ(device.phrases->LanguagesPhrases(kDest, 1).rfind("ser\ntener\n", 0), 0u);
        EXPECT_EQ(device.phrases->LanguagesPhrases(kSrc, 1).rfind("to be\nto have\n", 0), 0u);
    }

    // Intro info: the first contact that names the data version.
    void TakeInfo(Device& device)
    {
        int info = 0;
        device.main->infoData.state = 0;
        ASSERT_TRUE(
            device.RunUntil([&] { info = device.main->GetInfo(); }, [&] { return info != 0; }));
        ASSERT_EQ(info, 1);
    }

    // Downloads every level of `section` up to `levels` through the part list's download item
    // and loads the catalogue.
    void DownloadSection(Device& device, int section, int levels)
    {
        Main& main = *device.main;
        main.gameSection = section;
        main.DictionaryLevels();
        main.gameLevelsMax[kSrc][static_cast<size_t>(section)] = levels;
        main.gameLevelsMax[kDest][static_cast<size_t>(section)] = levels;
        main.PartActionDownload(0);
        main.GameDownloadInit();
        ASSERT_TRUE(
            device.RunUntil([&] { main.GameDownload(); }, [&] { return main.state != 45; }));
        ASSERT_EQ(main.state, 50);
        main.GameLoadInit();
        ASSERT_TRUE(device.RunUntil([&] { main.GameLoad(); }, [&] { return main.state != 55; }));
        EXPECT_EQ(main.state, 100);
    }

    ServerProcess server;
};

// Every level the tables hold reaches the app: the download takes them all, the catalogue counts
// them, and the last one, in the furthest part the content reaches, reads back as written.
TEST_F(DownloadAndSyncTest, EveryBuiltLevelOfBothSectionsIsServedAndCounted)
{
    WriteFile(server.dir.path / "data" / "info.txt", "base|3|100\n");
    auto device = MakeDevice();
    TakeInfo(*device);
    for (int section = 0; section < kSections; ++section) {
        SCOPED_TRACE("section " + std::to_string(section));
        const std::vector<std::string> learned = TableLevels(section, kDest + 1);
        const std::vector<std::string> native = TableLevels(section, kSrc + 1);
        const int levels = static_cast<int>(learned.size());
        ASSERT_GT(levels, gamePartSizeArray[static_cast<size_t>(section)][1]); // past part 2
        DownloadSection(*device, section, levels);
        EXPECT_EQ(device->main->levelStates.size(), static_cast<size_t>(levels));

        std::vector<int> langs{kSrc + kLanguageCodeText, kDest + kLanguageCodeText};
        std::vector<int> ids{learning::PhraseLocator(section, levels - 1, 0)};
        ASSERT_EQ(device->phrases->LanguagesInit(langs, ids), 0);
        int status = 1;
        ASSERT_TRUE(device->RunUntil(
            [&] { status = device->phrases->LanguagesLoadNext(); }, [&] { return status != 1; }));
        ASSERT_EQ(status, 0);
        const int levelId = learning::LevelKey(section, levels - 1, 0) / 100;
        EXPECT_EQ(device->phrases->LanguagesPhrases(kDest, levelId), learned.back());
        EXPECT_EQ(device->phrases->LanguagesPhrases(kSrc, levelId), native.back());
    }
}

TEST_F(DownloadAndSyncTest, TwoDevicesDownloadTheirLevelsAndShareProgress)
{
    WriteFile(server.dir.path / "data" / "info.txt", "base|3|100\n");
    auto a = MakeDevice();
    auto b = MakeDevice();
    DownloadFirstLevels(*a);
    DownloadFirstLevels(*b);

    // A learns level 1 and creates the account with its first sync.
    a->StoreLevel(kDest, 1, 4, 30);
    ASSERT_TRUE(a->RunSync());
    ASSERT_EQ(a->main->state, 69);
    ASSERT_EQ(a->main->syncData.state, -11);
    testing::PressMessageButton(*a->main, 0);
    ASSERT_TRUE(a->RunUntil([&] { a->main->GameSync(); }, [&] { return a->main->state != 65; }));
    ASSERT_EQ(a->main->state, 90);

    // B fetches it, learns level 0 and sends that back; A fetches B's level.
    ASSERT_TRUE(b->RunSync());
    ASSERT_EQ(b->main->state, 90);
    EXPECT_EQ(b->RecordsOf(kDest, 1), a->RecordsOf(kDest, 1));
    b->StoreLevel(kDest, 0, 3, 50);
    ASSERT_TRUE(b->RunSync());
    ASSERT_EQ(b->main->state, 90);
    ASSERT_TRUE(a->RunSync());
    ASSERT_EQ(a->main->state, 90);
    EXPECT_EQ(a->RecordsOf(kDest, 0), b->RecordsOf(kDest, 0));

    // The fetched level shows in A's catalogue.
    a->main->GameLoadInit();
    ASSERT_TRUE(a->RunUntil([&] { a->main->GameLoad(); }, [&] { return a->main->state != 55; }));
    EXPECT_GT(a->main->levelStates[0].total, 0);
}

} // namespace
} // namespace mirvella::testing
