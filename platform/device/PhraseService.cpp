/*
 * Loads the level texts of two languages on a worker thread, and passes single phrases to a voice
 * and whole lists to a background player. LanguagesInit checks its input, joins the previous
 * worker and starts Work, which publishes the texts under the lock, sets the status that
 * LanguagesLoadNext polls, and last hands the phrases to the voice. Phrases are addressed by
 * locators: level id times 1000 plus the line's index in the level text. The texts load without a
 * voice, but nothing is spoken until AttachVoice has been called.
 */
#include "platform/device/PhraseService.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "platform/device/BackgroundPlayer.h"
#include "platform/device/Mixer.h"

namespace mirvella::device {

namespace {
constexpr int kTextCode = 1000;
constexpr int kVoiceCode = 3000;
constexpr int kMaxLanguage = 100;

// A language code (index + 1000 for texts, + 3000 for texts and voice) as its index, or -1.
int LanguageOf(int code, bool& outVoiced)
{
    // The larger base is tried first: 3007 is language 7 with voice, 1007 is language 7 with texts
    // only. Codes such as 999, 1100 or 3100 fall outside 0–99 and give -1.
    int base = code >= kVoiceCode ? kVoiceCode : kTextCode;
    int lang = code - base;
    outVoiced = base == kVoiceCode;
    return lang >= 0 && lang < kMaxLanguage ? lang : -1;
}
} // namespace

PhraseService::PhraseService(std::filesystem::path dataPath, std::string appId, std::string appName)
    : dataPath(std::move(dataPath))
    , appId(std::move(appId))
    , appName(std::move(appName))
{
}

PhraseService::~PhraseService()
{
    // The worker may be using the voice in PrepareVoices, so it has to end before either player is
    // destroyed.
    Join();
    background.reset(); // it speaks through the voice
    voice.reset();
}

void PhraseService::Join()
{
    // Work looks at the flag before each level file, so a read already begun is finished first.
    // The flag is cleared once the thread has ended, or the next worker would quit at its first
    // check.
    cancel = true;
    if (worker.joinable())
        worker.join();
    cancel = false;
}

std::string PhraseService::LevelFileName(int levelId, int lang)
{
    char name[32];
    // Level 12 in language 3 gives "1203.dat".
    std::snprintf(name, sizeof name, "%d%02d.dat", levelId, lang);
    return name;
}

std::string PhraseService::GetDataPath() const
{
    std::string path = dataPath.string();
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    return path;
}

int PhraseService::LanguagesInit(std::span<const int> langs, std::span<const int> ids)
{
    if (langs.size() != 2)
        return -1;
    Request request;
    for (int code : langs) {
        bool voiced = false;
        int lang = LanguageOf(code, voiced);
        if (lang < 0)
            return -1;
        request.langs.push_back(lang);
        request.voiced.push_back(voiced);
    }
    // Locators 12005 and 12017 both name level 12; the set keeps it once, so its file is read once
    // per language.
    std::set<int> levels;
    for (int locator : ids) {
        if (locator < 0)
            return -1;
        levels.insert(locator / 1000);
    }
    request.levelIds.assign(levels.begin(), levels.end());
    request.locators.assign(ids.begin(), ids.end());

    // All checks come before this point, so a refused call leaves the earlier texts and any
    // running load untouched.
    Join();
    {
        std::lock_guard guard(lock);
        texts.clear();
    }
    if (voice)
        voice->NewLesson();
    // Set before the thread starts: a quick worker could otherwise report ready or failed and have
    // it overwritten with working.
    status = kWorking;
    try {
        worker = std::thread(&PhraseService::Work, this, std::move(request));
    } catch (const std::system_error&) {
        status = kFailed;
        return -1;
    }
    return 0;
}

std::optional<std::string> PhraseService::ReadLevelText(
    const std::filesystem::path& dataPath, int levelId, int lang)
{
    std::filesystem::path path = dataPath / LevelFileName(levelId, lang);
    std::error_code error;
    std::ifstream file;
    // The overload taking an error code reports a problem as false instead of throwing, and the
    // check keeps a directory from being opened as a file.
    if (std::filesystem::is_regular_file(path, error))
        file.open(path, std::ios::binary);
    if (!file.is_open())
        return std::nullopt;
    std::string text(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>{});
    if (file.bad())
        return std::nullopt;
    return text;
}

std::vector<std::string> PhraseService::SplitLines(std::string_view text)
{
    // There is at least one line, even for empty text, and a final line feed adds an empty one:
    // "a\r\nb\n" gives "a", "b" and "". The line indices in locators count on empty lines being
    // kept.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

void PhraseService::Work(const Request& request)
{
    // Texts gather in a local map and are swapped in whole, so a reader never sees half a lesson,
    // and a failed file leaves the shared map empty.
    std::map<std::pair<int, int>, std::string> loaded;
    for (int lang : request.langs) {
        for (int levelId : request.levelIds) {
            if (cancel)
                return;
            // True when both codes name the same language; the second pass then has nothing to
            // read.
            if (loaded.count({lang, levelId}))
                continue;
            std::optional<std::string> text = ReadLevelText(dataPath, levelId, lang);
            if (!text) {
                status = kFailed;
                return;
            }
            loaded.emplace(std::make_pair(lang, levelId), std::move(*text));
        }
    }
    {
        std::lock_guard guard(lock);
        texts = std::move(loaded);
    }
    // The status follows the texts, so whoever polls ready finds them in place. It comes before
    // the voice work, so a lesson need not wait for speech.
    status = kReady;
    PrepareVoices(request);
}

std::string PhraseService::VoiceName(int lang) const
{
    return lang >= 0 && static_cast<size_t>(lang) < voices.size()
        ? voices[static_cast<size_t>(lang)]
        : std::string();
}

// Hands the lesson's phrases to the voice to synthesise ahead, entry by entry in lesson order,
// the learned language first: the first question is heard soonest.
void PhraseService::PrepareVoices(const Request& request)
{
    if (!voice)
        return;
    std::vector<VoicePlayer::Phrase> phrases;
    std::lock_guard guard(lock);
    std::map<std::pair<int, int>, std::vector<std::string>> lines;
    for (int locator : request.locators) {
        // Counts down from the last language, so index 1, the learned one, goes before index 0,
        // the native one.
        for (size_t i = request.langs.size(); i-- > 0;) {
            if (!request.voiced[i])
                continue;
            int lang = request.langs[i];
            auto key = std::make_pair(lang, locator / 1000);
            auto found = lines.find(key);
            if (found == lines.end())
                found = lines.emplace(key, SplitLines(texts[key])).first;
            size_t line = static_cast<size_t>(locator % 1000);
            if (line < found->second.size() && !found->second[line].empty())
                phrases.push_back({lang, locator, VoiceName(lang), found->second[line]});
        }
    }
    voice->Prepare(std::move(phrases));
}

int PhraseService::LanguagesLoadNext()
{
    int now = status.load();
    // An idle service reports failed, so a caller polling without a successful start does not wait
    // forever.
    return now == kIdle ? kFailed : now;
}

std::string PhraseService::LanguagesPhrases(int langId, int levelId) const
{
    std::lock_guard guard(lock);
    auto found = texts.find({langId, levelId});
    return found == texts.end() ? std::string() : found->second;
}

void PhraseService::AttachVoice(
    Mixer& mixer, std::vector<std::string> voiceNames, VoicePlayer::Report report)
{
    // The worker reads voice and voices without a lock, so it must have ended before they are
    // replaced. The background player goes first because it was built on the old voice.
    Join();
    background.reset();
    voice = std::make_unique<VoicePlayer>(mixer, std::move(report));
    background = std::make_unique<BackgroundPlayer>(mixer, *voice);
    voices = std::move(voiceNames);
}

bool PhraseService::LanguagesPlay(int langId, int levelId, int phraseId, float volume)
{
    if (!voice)
        return false;
    std::string text;
    if (phraseId >= 0) {
        std::lock_guard guard(lock);
        auto found = texts.find({langId, levelId});
        if (found != texts.end()) {
            std::vector<std::string> lines = SplitLines(found->second);
            if (static_cast<size_t>(phraseId) < lines.size())
                text = std::move(lines[static_cast<size_t>(phraseId)]);
        }
    }
    // The locator is put together as in the lesson's list, level 12 and phrase 5 giving 12005, so
    // it names the same phrase that PrepareVoices passed on. A missing level or line reaches Play
    // as empty text.
    return voice->Play(
        {langId, levelId * 1000 + phraseId, VoiceName(langId), std::move(text)}, volume);
}

bool PhraseService::LanguagesIsPlaying() const
{
    return voice && voice->IsPlaying();
}

void PhraseService::LanguagesPause()
{
    if (voice)
        voice->Pause();
}

void PhraseService::LanguagesResume()
{
    if (voice)
        voice->Resume();
}

void PhraseService::LanguagesStop()
{
    if (voice)
        voice->Stop();
}

ClipRef PhraseService::PreparedClip(int lang, int locator) const
{
    return voice ? voice->Cached(lang, locator) : nullptr;
}

void PhraseService::ServiceStart(std::span<const int> langs, std::span<const int> ids,
    std::span<const int> level, float volume, float delay, int repeat,
    std::span<const std::string> phrasesInterface, int reverse)
{
    if (!background)
        return;
    // Stopping comes before the checks, so a call with malformed languages or no ids still ends
    // what was playing.
    background->Stop();
    if (langs.size() != 2 || ids.empty())
        return;
    BackgroundList list;
    bool voiced = false;
    int native = LanguageOf(langs[0], voiced);
    int learned = LanguageOf(langs[1], voiced);
    if (native < 0 || learned < 0)
        return;
    for (int locator : ids)
        if (locator >= 0)
            list.locators.push_back(locator);
    list.dataPath = dataPath;
    list.nativeLang = native;
    list.learnedLang = learned;
    list.nativeVoice = VoiceName(native);
    list.learnedVoice = VoiceName(learned);
    list.volume = volume;
    list.delay = delay;
    list.repeat = repeat;
    list.order = reverse;
    // No notice to show the texts in: the player says which level it plays instead.
    list.announcement = BackgroundPlayer::Announcement(level, phrasesInterface);
    if (!level.empty())
        list.announcementLocator = -1 - std::max(level[0], 0);
    background->Start(std::move(list));
}

int PhraseService::ServiceLoadingProgress() const
{
    return background ? background->Progress() : 100;
}

void PhraseService::ServiceTaskRemoved()
{
    if (background)
        background->Detach();
}

void PhraseService::ServiceStop()
{
    if (background)
        background->Stop();
}

bool PhraseService::ServiceIsDetached() const
{
    return background && background->IsDetached();
}

} // namespace mirvella::device
