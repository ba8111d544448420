#include "platform/device/PhraseService.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace mirvella::device {

namespace {
constexpr int kTextCode = 1000;
constexpr int kVoiceCode = 3000;
constexpr int kMaxLanguage = 100;
} // namespace

PhraseService::PhraseService(std::filesystem::path dataPath, std::string appId, std::string appName)
    : dataPath(std::move(dataPath))
    , appId(std::move(appId))
    , appName(std::move(appName))
{
}

PhraseService::~PhraseService()
{
    Join();
}

void PhraseService::Join()
{
    cancel = true;
    if (worker.joinable())
        worker.join();
    cancel = false;
}

std::string PhraseService::LevelFileName(int levelId, int lang)
{
    char name[32];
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
    std::vector<int> languages;
    std::vector<bool> voice;
    for (int code : langs) {
        int base = code >= kVoiceCode ? kVoiceCode : kTextCode;
        int lang = code - base;
        if (lang < 0 || lang >= kMaxLanguage)
            return -1;
        languages.push_back(lang);
        voice.push_back(base == kVoiceCode);
    }
    std::set<int> levels;
    for (int locator : ids) {
        if (locator < 0)
            return -1;
        levels.insert(locator / 1000);
    }

    Join();
    {
        std::lock_guard guard(lock);
        texts.clear();
        voiced = std::move(voice); // the voices are prepared by the speaking side
    }
    status = kWorking;
    try {
        worker = std::thread(&PhraseService::Work, this, std::move(languages),
            std::vector<int>(levels.begin(), levels.end()));
    } catch (const std::system_error&) {
        status = kFailed;
        return -1;
    }
    return 0;
}

void PhraseService::Work(const std::vector<int>& langs, const std::vector<int>& levelIds)
{
    std::map<std::pair<int, int>, std::string> loaded;
    for (int lang : langs) {
        for (int levelId : levelIds) {
            if (cancel)
                return;
            if (loaded.count({lang, levelId}))
                continue;
            std::filesystem::path path = dataPath / LevelFileName(levelId, lang);
            std::error_code error;
            std::ifstream file;
            if (std::filesystem::is_regular_file(path, error))
                file.open(path, std::ios::binary);
            std::string text;
            if (file.is_open())
                text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            if (!file.is_open() || file.bad()) {
                status = kFailed;
                return;
            }
            loaded.emplace(std::make_pair(lang, levelId), std::move(text));
        }
    }
    {
        std::lock_guard guard(lock);
        texts = std::move(loaded);
    }
    status = kReady;
}

int PhraseService::LanguagesLoadNext()
{
    int now = status.load();
    return now == kIdle ? kFailed : now;
}

std::string PhraseService::LanguagesPhrases(int langId, int levelId) const
{
    std::lock_guard guard(lock);
    auto found = texts.find({langId, levelId});
    return found == texts.end() ? std::string() : found->second;
}

} // namespace mirvella::device
