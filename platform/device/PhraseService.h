#pragma once
// The phone's phrase service: prepares the texts of the levels a lesson needs from the level
// files of the data directory on a worker thread and hands them out level by level; once a voice
// is attached it also speaks single phrases (synthesised while the lesson loads) and plays a
// level aloud by itself in the background. The frame thread only starts and polls; results
// change hands under a lock.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/device/VoicePlayer.h"

namespace mirvella::device {

class BackgroundPlayer;
class Mixer;

class PhraseService {
public:
    // dataPath: the folder the level files are downloaded into. The default app id is the
    // package id of the app's store page, which the server's level-file paths also carry.
    explicit PhraseService(std::filesystem::path dataPath,
        std::string appId = "com.TambleStudios.Mirvella", std::string appName = "Mirvella");
    ~PhraseService(); // waits for a running preparation, ends the voice and background player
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

    // The voice: phrases are spoken on `mixer` with voices[i] the voice name of language index i.
    // report gets one line per language whose voice is missing (once) or phrase that fails;
    // empty: stderr. Until this is called the voice operations do nothing.
    void AttachVoice(
        Mixer& mixer, std::vector<std::string> voices, VoicePlayer::Report report = {});
    // Starts speaking phrase phraseId of level levelId in language langId at volume 0–1, cutting
    // off the phrase before. False, silent, when no voice is attached, the level's text is not
    // prepared, the line is missing or empty, or the language has no voice.
    bool LanguagesPlay(int langId, int levelId, int phraseId, float volume);
    bool LanguagesIsPlaying() const; // from LanguagesPlay until the phrase ends or is stopped
    void LanguagesPause();
    void LanguagesResume();
    void LanguagesStop();

    // The background player. langs as for LanguagesInit (the voice codes); ids: phrase locators;
    // delay: seconds between phrases; repeat: rounds of the list; reverse: 0 the learned phrase
    // then the native one, 1 the other way, 2 the learned phrase alone. level (id, part, index)
    // and phrasesInterface are what a phone's player shows in its notice; this player has no
    // notice and says instead, in the native language before the first round, which level it
    // plays (BackgroundPlayer::Announcement). A malformed langs, no voice attached or an empty
    // list starts nothing (progress stays 100).
    void ServiceStart(std::span<const int> langs, std::span<const int> ids,
        std::span<const int> level, float volume, float delay, int repeat,
        std::span<const std::string> phrasesInterface, int reverse);
    int ServiceLoadingProgress() const; // 0–99 preparing; 100 playing or nothing to prepare
    void ServiceTaskRemoved();          // the app went away: playing goes on
    void ServiceStop();                 // ends the background playing at once
    bool ServiceIsDetached() const;     // whether the app has gone away since ServiceStart

    // The voice's clip of phrase `locator` in language `lang` when it is ready to play; null
    // while it is not (or cannot be) synthesised.
    ClipRef PreparedClip(int lang, int locator) const;

    std::string GetDataPath() const; // the data folder, ending in "/"
    std::string GetAppID() const { return appId; }
    std::string GetAppName() const { return appName; }

    // The file name of a level's text in one language: level id, language in two digits, ".dat".
    static std::string LevelFileName(int levelId, int lang);
    // A level file's bytes; std::nullopt when it is missing, not a file or unreadable.
    static std::optional<std::string> ReadLevelText(
        const std::filesystem::path& dataPath, int levelId, int lang);
    // A level text's lines (line feeds; carriage returns dropped).
    static std::vector<std::string> SplitLines(std::string_view text);

private:
    struct Request {
        std::vector<int> langs;   // language indices
        std::vector<bool> voiced; // per language: speech asked for
        std::vector<int> levelIds;
        std::vector<int> locators;
    };
    void Work(const Request& request);
    void PrepareVoices(const Request& request);
    std::string VoiceName(int lang) const;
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

    std::vector<std::string> voices;    // voice name per language index
    std::unique_ptr<VoicePlayer> voice; // null until AttachVoice
    std::unique_ptr<BackgroundPlayer> background;
};

} // namespace mirvella::device
