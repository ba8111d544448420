#pragma once
// The online services' test bench: a real mirvella-server on 127.0.0.1 over HTTPS with a CA made
// by the test, and devices, each a real Main with its own store, credential store, phrase
// service folder and Http, driven frame by frame on a clock that follows the wall clock (tests
// jump it to pass deadlines).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/controller/Main.h"
#include "app/controller/Random.h"
#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "platform/device/PhraseService.h"
#include "platform/device/Resources.h"
#include "platform/net/Http.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"
#include "server/Certificates.h"
#include "server/ServerConfig.h"
#include "tests/support/LocalServer.h"
#include "tests/support/LoopbackSockets.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDevice.h"

namespace mirvella::testing {

namespace fs = std::filesystem;

// A port nothing listens on.
inline std::string ClosedSiteUrl()
{
    std::string url;
    {
        SilentPeer peer;
        url = peer.SiteUrl();
    }
    return url;
}

// The real server on a free port with fresh data and content folders.
class OnlineServer : public LocalServer {
public:
    OnlineServer()
        : LocalServer(4)
    {
    }

    void SetInfo(const std::string& text) { WriteFile(config.dataDir / "info.txt", text); }
    void SetLevelFile(int levelKey, const std::string& text)
    {
        WriteFile(config.contentDir / std::to_string(levelKey), text);
    }

    // The event reports the server kept, oldest first.
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> texts;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(DatabaseFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT text FROM reports ORDER BY id", -1, &query, nullptr)
                == SQLITE_OK) {
                while (sqlite3_step(query) == SQLITE_ROW)
                    texts.emplace_back(
                        reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
            }
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        return texts;
    }
};

// One phone: its own folders and services and a started Main pointed at `siteUrl`. Its Http
// gives up on a connection that stays quiet for `stallSeconds`.
class Device : public TestDevice {
public:
    Device(const server::CertFiles& certs, std::string siteUrl, int languages = 5,
        long stallSeconds = 2)
        : TestDevice(11)
    {
        dir = MakeTempDir();
        WriteLanguages(dir / "resources", languages);
        appId = server::ServerConfig{}.appId;
        net::HttpSettings settings;
        settings.caFile = certs.caFile;
        settings.connectTimeoutSeconds = 2;
        settings.stallSeconds = stallSeconds;
        http = std::make_unique<net::Http>(settings);
        std::string error;
        if (!Reopen(error, http.get())) {
            ADD_FAILURE() << error;
            return;
        }
        main->siteUrl = std::move(siteUrl);
    }
    // Main and the Http it polls go before the services, which the base closes.
    ~Device()
    {
        main.reset();
        http.reset();
    }

    // Runs frames (Http polled, clock advanced by the wall time the frame took, then `step`)
    // until `done` holds; false when it still does not after `limit` of wall time.
    bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done,
        std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
    {
        using Clock = std::chrono::steady_clock;
        auto end = Clock::now() + limit;
        auto last = Clock::now();
        while (!done()) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            http->Poll();
            auto now = Clock::now();
            main->frameTime = std::chrono::duration<float>(now - last).count();
            main->realTimeSinceStart += main->frameTime;
            last = now;
            step();
            prefs->Flush();
        }
        return true;
    }

    // Polls until no request runs (reports and abandoned requests included).
    bool Settle(std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
    {
        return RunUntil([] {}, [this] { return http->Running() == 0; }, limit);
    }

    void SetAccount(const std::string& login, const std::string& password)
    {
        prefs->WriteString(persistence::PersonalKey(main->gameUser, "login"), login);
        if (password.empty())
            credentials->Delete(persistence::PersonalKey(main->gameUser, "pass"));
        else
            credentials->Write(persistence::PersonalKey(main->gameUser, "pass"), password);
    }
    void SetLevelCount(int lang, int section, int count)
    {
        prefs->WriteInt(persistence::LevelCountKey(lang, section), count);
    }
    // Stores `records` records of level `level` of language `lang`, section 0, each answered at
    // stamp `stamp` − i; the iteration key follows the records.
    void StoreLevel(int lang, int level, int records, int stamp, int section = 0)
    {
        std::vector<phraseState2> list(static_cast<size_t>(records));
        for (int i = 0; i < records; ++i) {
            auto& r = list[static_cast<size_t>(i)];
            r.questionIter = stamp - i;
            r.answerIter = stamp - i;
            r.learn = {1, 3};
            r.btime = main->Now();
        }
        std::string key
            = persistence::RecordKey(main->gameUser, lang, learning::LevelId(section, level));
        prefs->WriteString(key, codec::ObjectToString(list));
        prefs->WriteInt(persistence::IterKey(key), stamp);
    }
    std::string RecordsOf(int lang, int level, int section = 0)
    {
        return prefs->ReadString(
            persistence::RecordKey(main->gameUser, lang, learning::LevelId(section, level)), "");
    }

    // Runs the sync from the main menu's item to its end (section list or error message).
    bool RunSync()
    {
        main->GameSyncUser();
        main->GameSyncInit();
        return RunUntil([this] { main->GameSync(); },
            [this] { return main->state == 90 || main->state == 69; });
    }

    std::unique_ptr<net::Http> http;
};

} // namespace mirvella::testing
