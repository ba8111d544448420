/*
 * A worker thread turns the list into clips, lays them out as one sequence of sounds and silences,
 * and hands that to the mixer in a single call. The caller's thread shares only atomics with it:
 * cancel asks the worker to end early, and progress reports how far it is. Every start goes
 * through a full stop, so at most one worker exists.
 */
#include "platform/device/BackgroundPlayer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "platform/device/PhraseService.h"

namespace mirvella::device {

namespace {
constexpr int kReady = 100;
}

BackgroundPlayer::BackgroundPlayer(Mixer& mixer, VoicePlayer& voice)
    : mixer(mixer)
    , voice(voice)
{
}

BackgroundPlayer::~BackgroundPlayer()
{
    Stop();
}

// The order matters. The worker may queue its sequence just after its last look at cancel, so the
// mixer is silenced only once the thread has ended. Clearing cancel before the join could let the
// worker miss the request.
void BackgroundPlayer::Stop()
{
    cancel = true;
    if (worker.joinable())
        worker.join();
    cancel = false;
    mixer.Stop(AudioGroup::Background);
    progress = kReady; // nothing left to prepare
    detached = false;
}

void BackgroundPlayer::Start(BackgroundList list)
{
    Stop();
    // Reset before the thread exists, so it cannot overwrite the worker's own values.
    progress = 0;
    // The thread holds its own copy of the list, which keeps Prepare's reference valid until it
    // ends.
    worker = std::thread(&BackgroundPlayer::Prepare, this, std::move(list));
}

int BackgroundPlayer::Progress() const
{
    return progress.load();
}

std::vector<VoicePlayer::Phrase> BackgroundPlayer::Phrases(
    const BackgroundList& list, int lang, const std::string& voiceName)
{
    std::map<int, std::vector<std::string>> levels; // level id → its lines
    std::vector<VoicePlayer::Phrase> phrases;
    for (int locator : list.locators) {
        int levelId = locator / 1000;
        auto level = levels.find(levelId);
        if (level == levels.end()) {
            auto text = PhraseService::ReadLevelText(list.dataPath, levelId, lang);
            level = levels.emplace(levelId, PhraseService::SplitLines(text.value_or(""))).first;
        }
        size_t line = static_cast<size_t>(locator % 1000);
        std::string text = line < level->second.size() ? level->second[line] : std::string();
        // A phrase with no text still takes its place, so both languages keep the same index for
        // the same phrase.
        phrases.push_back({lang, locator, voiceName, std::move(text)});
    }
    return phrases;
}

void BackgroundPlayer::Prepare(const BackgroundList& list)
{
    std::vector<VoicePlayer::Phrase> nativePhrases;
    if (list.order != 2)
        nativePhrases = Phrases(list, list.nativeLang, list.nativeVoice);
    std::vector<VoicePlayer::Phrase> learnedPhrases
        = Phrases(list, list.learnedLang, list.learnedVoice);
    size_t total = nativePhrases.size() + learnedPhrases.size();
    size_t done = 0;
    auto clips = [&](const std::vector<VoicePlayer::Phrase>& phrases) {
        std::vector<ClipRef> out;
        for (const VoicePlayer::Phrase& phrase : phrases) {
            if (cancel)
                break;
            out.push_back(voice.Clip(phrase));
            ++done;
            // With 20 phrases in each language, 10 done gives 25; the last would give 100 but is
            // held at 99 until the sequence is queued. An empty list never reaches this division.
            progress = static_cast<int>(std::min<size_t>(kReady - 1, done * kReady / total));
        }
        return out;
    };
    ClipRef announcement;
    if (!list.announcement.empty())
        announcement = voice.Clip(
            {list.nativeLang, list.announcementLocator, list.nativeVoice, list.announcement});
    std::vector<ClipRef> learned = clips(learnedPhrases);
    std::vector<ClipRef> native = clips(nativePhrases);
    // A cancelled run may leave the clip lists cut short, so nothing of them is played.
    if (cancel)
        return;
    mixer.PlaySequence(AudioGroup::Background, Sequence(list, native, learned, announcement));
    progress = kReady;
}

std::vector<AudioPiece> BackgroundPlayer::Sequence(const BackgroundList& list,
    const std::vector<ClipRef>& native, const std::vector<ClipRef>& learned,
    const ClipRef& announcement)
{
    // Silence is measured in frames at the mixer's rate; a negative delay counts as none.
    int64_t gap = std::llround(std::max(list.delay, 0.0f) * Mixer::kRate);
    std::vector<AudioPiece> pieces;
    auto say = [&](const ClipRef& clip) {
        if (!clip || clip->samples.empty())
            return;
        pieces.push_back(AudioPiece{clip, list.volume, 0});
        if (gap > 0)
            pieces.push_back(AudioPiece{nullptr, 0.0f, gap});
    };
    say(announcement);
    auto nativeAt = [&](size_t i) { return i < native.size() ? native[i] : ClipRef(); };
    // A repeat below 1 still plays one round. For two phrases, order 0 gives learned 0, native 0,
    // learned 1, native 1; order 1 swaps each pair.
    for (int round = 0; round < std::max(list.repeat, 1); ++round) {
        for (size_t i = 0; i < learned.size(); ++i) {
            if (list.order == 1)
                say(nativeAt(i));
            say(learned[i]);
            if (list.order == 0)
                say(nativeAt(i));
        }
    }
    return pieces;
}

std::string BackgroundPlayer::Announcement(
    std::span<const int> level, std::span<const std::string> texts)
{
    if (level.size() != 3 || texts.size() < 2 || texts[0].empty() || level[1] < 0 || level[2] < 0)
        return {};
    if (level[1] == 0)
        return texts[0];
    if (texts[1].empty())
        return {};
    // The index counts from 0 but is spoken from 1: part 2 with index 2 gives "Part 2. Level 3".
    return texts[1] + " " + std::to_string(level[1]) + ". " + texts[0] + " "
        + std::to_string(level[2] + 1);
}

} // namespace mirvella::device
