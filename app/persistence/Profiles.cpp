// Learner profiles: the profile list, saving a profile's name and account, adding and deleting
// profiles, and the one-time conversion of stored progress to the current record form.
#include "app/controller/Main.h"

#include <algorithm>
#include <variant>

#include "app/controller/InterfaceTexts.h"
#include "app/controller/Log.h"
#include "app/learning/CatalogueRules.h"
#include "app/learning/Ratings.h"
#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {

constexpr int kLevelIdsPerSection = 1000;

// Rewrites the records under key in the current form when they are in the previous one. False
// when the key is missing.
bool ConvertLevel(Main& main, const std::string& key)
{
    store::Preferences& prefs = main.platform.prefs;
    if (!prefs.Exists(key))
        return false;
    std::string text = prefs.ReadString(key, "");
    if (text.empty())
        return true;
    std::optional<codec::RecordList> list = codec::StringToObject(text);
    if (!list) {
        // Left as stored: a later load keeps it aside before anything overwrites it.
        Log("conversion: records under " + key + " are unreadable and were left as they are");
        return true;
    }
    auto* old = std::get_if<std::vector<phraseState>>(&*list);
    if (!old)
        return true; // already in the current form
    std::vector<phraseState2> converted;
    converted.reserve(old->size());
    for (const phraseState& record : *old)
        converted.push_back(main.DictionaryConvertPhraseState(record));
    main.RecordsWrite(key, converted);
    return true;
}

} // namespace

void Main::UsersLoad()
{
    userIds = persistence::ParseUserIds(platform.prefs.ReadString("uids", ""));
    if (userIds.empty())
        userIds.push_back(gameUser);
}

bool Main::LoginTakenBy(std::string_view login, int except)
{
    store::Preferences& prefs = platform.prefs;
    if (login.empty())
        return false;
    // userIds, not "uids" alone: before a second profile exists "uids" is missing and the
    // current profile is the only one, whose login the add form must not take either.
    for (int id : userIds)
        if (id != except && prefs.ReadString(persistence::PersonalKey(id, "login"), "") == login)
            return true;
    return false;
}

UserSaveResult Main::UserSave(
    bool isAddMenu, std::string_view name, std::string_view login, std::string_view password)
{
    store::Preferences& prefs = platform.prefs;
    if (userIds.empty())
        UsersLoad();
    if (isAddMenu && (userIds.empty() || userIds.size() >= static_cast<size_t>(maxUsers)))
        return UserSaveResult::Closed;
    // The add form checks the login before the profile exists: a refused form that stays open
    // must not leave a new profile behind at every press.
    if (isAddMenu && LoginTakenBy(login, -1))
        return UserSaveResult::LoginTaken;
    if (isAddMenu)
        UserAdd();

    std::string nameKey = persistence::PersonalKey(gameUser, "name");
    if (name.empty())
        prefs.Delete(nameKey);
    else
        prefs.WriteString(nameKey, name);

    if (LoginTakenBy(login, gameUser))
        return UserSaveResult::LoginTaken;

    std::string loginKey = persistence::PersonalKey(gameUser, "login");
    if (login.empty())
        prefs.Delete(loginKey);
    else
        prefs.WriteString(loginKey, login);

    std::string passKey = persistence::PersonalKey(gameUser, "pass");
    if (password.empty())
        platform.credentials.Delete(passKey);
    else if (!platform.credentials.Write(passKey, password))
        Log("profile " + std::to_string(gameUser) + ": the password could not be stored");
    return UserSaveResult::Saved;
}

void Main::UserAdd()
{
    if (userIds.empty())
        UsersLoad();
    int id = userIds.back() + 1;
    userIds.push_back(id);
    gameUser = id;
    if (!menuSettingsPrimary.empty() && menuSettingsPrimary[0] == id)
        menuSettingsPrimary[0] = -1;
    platform.prefs.WriteInt("user", gameUser);
    platform.prefs.WriteString("uids", persistence::JoinUserIds(userIds));
}

std::string Main::UserDisplayName(int user)
{
    std::string key = persistence::PersonalKey(user, "name");
    if (platform.prefs.Exists(key))
        return platform.prefs.ReadString(key, "");
    return InterfaceText(texts::kProfile) + " " + std::to_string(user + 1);
}

std::optional<std::string> Main::UserDeleteQuestion()
{
    if (userIds.size() < 2)
        return std::nullopt;
    std::string text = InterfaceText(texts::kDeleteProfileQuestion);
    std::string quoted(1, '"');
    quoted.append(UserDisplayName(gameUser)).push_back('"');
    if (size_t hash = text.find('#'); hash != std::string::npos)
        text.replace(hash, 1, quoted);
    return text;
}

void Main::UserDeleteOk()
{
    auto position = std::find(userIds.begin(), userIds.end(), gameUser);
    if (userIds.size() < 2 || position == userIds.end())
        return;
    store::Preferences& prefs = platform.prefs;

    for (std::string_view name : persistence::kPersonalKeys)
        prefs.Delete(persistence::PersonalKey(gameUser, name));
    platform.credentials.Delete(persistence::PersonalKey(gameUser, "pass"));

    for (int lang = 0; lang < static_cast<int>(gameLangLevels.size()); ++lang) {
        for (int section = 0; section < kSections; ++section) {
            prefs.Delete(persistence::FavKey(gameUser, lang, section));
            for (int level = 0; level < kLevelIdsPerSection; ++level) {
                std::string key
                    = persistence::RecordKey(gameUser, lang, learning::LevelId(section, level));
                if (!prefs.Exists(key))
                    break;
                prefs.Delete(persistence::IterKey(key));
                prefs.Delete(persistence::StateKey(key));
                prefs.Delete(persistence::UnreadableKey(key));
                prefs.Delete(key);
            }
        }
    }

    size_t index = static_cast<size_t>(position - userIds.begin());
    userIds.erase(position);
    prefs.WriteString("uids", persistence::JoinUserIds(userIds));
    gameUser = userIds[std::min(index, userIds.size() - 1)];
    prefs.WriteInt("user", gameUser);
    MenuCreate(false); // the open profiles panel shows the list without it
}

void Main::ConvertStoredProgress()
{
    store::Preferences& prefs = platform.prefs;
    std::vector<int> users = persistence::ParseUserIds(prefs.ReadString("uids", ""));
    if (users.empty())
        users.push_back(gameUser);

    for (int user : users) {
        for (int lang = 0; lang < static_cast<int>(gameLangLevels.size()); ++lang) {
            for (int section = 0; section < kSections; ++section) {
                // A language's levels are stored without gaps: the first missing one ends them.
                for (int level = 0; level < kLevelIdsPerSection; ++level)
                    if (!ConvertLevel(*this,
                            persistence::RecordKey(user, lang, learning::LevelId(section, level))))
                        break;
            }
        }
    }
}

} // namespace mirvella
