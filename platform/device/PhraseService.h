#pragma once
// The phone's phrase service, text side: prepares the texts of the levels a lesson needs from
// the level files of the data directory on a worker thread, and hands them out level by level.
// The frame thread only starts and polls; results change hands under a lock.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mirvella::device {

class PhraseService {
public:
    // dataPath: the folder the level files are downloaded into. The default app id is the
    // package id of the app's store page, which the server's level-file paths also carry.
    explicit PhraseService(std::filesystem::path dataPath,
        std::string appId = "com.TambleStudios.Mirvella", std::string appName = "Mirvella");
    ~PhraseService(); // waits for a running preparation
    PhraseService(const PhraseService&) = delete;
    PhraseService& operator=(const PhraseService&) = delete;

    // langs: [native code, learned code], each a language index (0–99) + 1000 for texts or
    // + 3000 for texts and voice; ids: phrase locators. Returns -1 (refused) for any other shape
    // of langs; otherwise 0, and the texts of every level named by ids start loading in both
    // languages, replacing what an earlier call prepared.
    int LanguagesInit(std::span<const int> langs, std::span<const int> ids);
    // 0 ready, 1 working, -1 failed (a level file missing or unreadable, or nothing started).
    int LanguagesLoadNext();
    // The prepared text of one level (level id) in one language index; empty when not prepared.
    std::string LanguagesPhrases(int langId, int levelId) const;

    std::string GetDataPath() const; // the data folder, ending in "/"
    std::string GetAppID() const { return appId; }
    std::string GetAppName() const { return appName; }

    // The file name of a level's text in one language: level id, language in two digits, ".dat".
    static std::string LevelFileName(int levelId, int lang);

private:
    void Work(const std::vector<int>& langs, const std::vector<int>& levelIds);
    void Join();

    std::filesystem::path dataPath;
    std::string appId;
    std::string appName;

    enum Status : int { kIdle = -2, kFailed = -1, kReady = 0, kWorking = 1 };
    std::atomic<int> status{kIdle};
    std::atomic<bool> cancel{false};
    std::thread worker;
    mutable std::mutex lock;
    std::map<std::pair<int, int>, std::string> texts; // (language, level id) → text; under lock
    std::vector<bool> voiced;                         // per language of the last call: voice asked
};

} // namespace mirvella::device
