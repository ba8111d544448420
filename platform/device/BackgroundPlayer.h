#pragma once
// The phrase service's background player: prepares a level's phrases in two languages and then
// plays them by itself on the mixer's background group, in pairs or alone, with a pause between
// phrases and the whole list repeated, whether or not the app is in front. Preparation runs on a
// thread of its own; the frame thread only starts, polls and stops.

#include <atomic>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Mixer.h"
#include "platform/device/VoicePlayer.h"

namespace mirvella::device {

// What ServiceStart hands over, already checked.
struct BackgroundList {
    std::filesystem::path dataPath; // where the level files are
    std::vector<int> locators;      // the phrases, in list order
    int nativeLang = 0;             // language indices and their voices
    int learnedLang = 0;
    std::string nativeVoice;
    std::string learnedVoice;
    float volume = 1.0f; // 0–1
    float delay = 0.0f;  // seconds of silence after every phrase
    int repeat = 1;      // times the whole list is played
    int order = 0;       // 0 learned then native, 1 native then learned, 2 learned alone
    // Spoken once in the native language before the first round ("" for none); the voice keeps
    // its clip under announcementLocator, a negative locator no phrase has.
    std::string announcement;
    int announcementLocator = -1;
};

class BackgroundPlayer {
public:
    BackgroundPlayer(Mixer& mixer, VoicePlayer& voice);
    ~BackgroundPlayer(); // stops
    BackgroundPlayer(const BackgroundPlayer&) = delete;
    BackgroundPlayer& operator=(const BackgroundPlayer&) = delete;

    // Replaces whatever was playing: prepares the list, then plays it.
    void Start(BackgroundList list);
    int Progress() const;              // 0–99 while preparing; 100 once it plays, or when idle
    void Detach() { detached = true; } // the app went away; playing goes on as before
    bool IsDetached() const { return detached; }
    void Stop(); // ends preparing and playing at once

    // The mixer pieces of a prepared list, in playing order (silence after every phrase; a
    // phrase without a clip is left out with its silence).
    // The announcement, when there is one, comes first with its own silence.
    static std::vector<AudioPiece> Sequence(const BackgroundList& list,
        const std::vector<ClipRef>& native, const std::vector<ClipRef>& learned,
        const ClipRef& announcement = {});

    // What the player says of the level before its phrases, from the level info (level id, part
    // from 1, index in the part from 0; part 0 for the favourites) and the interface texts
    // (texts[0] the level's word or the favourites' name, texts[1] the part's word): "Part 2.
    // Level 3", or the favourites' name alone. "" when either is missing or malformed.
    static std::string Announcement(std::span<const int> level, std::span<const std::string> texts);

private:
    void Prepare(const BackgroundList& list);
    // The list's phrases in one language, texts read from the level files ("" where a file or a
    // line is missing: that phrase stays silent).
    static std::vector<VoicePlayer::Phrase> Phrases(
        const BackgroundList& list, int lang, const std::string& voiceName);

    Mixer& mixer;
    VoicePlayer& voice;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{100};
    std::atomic<bool> detached{false};
};

} // namespace mirvella::device
