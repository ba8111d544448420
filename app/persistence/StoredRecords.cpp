// Reading and writing a level's stored record list, with the safety net for values that
// cannot be read: they are kept aside so that nothing is lost when the level is saved again.
#include "app/controller/Main.h"

#include <variant>

#include "app/controller/Log.h"
#include "app/learning/Ratings.h"
#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "platform/store/Preferences.h"

namespace mirvella {

// Gives nullopt only when the key does not exist. An empty or unreadable value comes back as an
// empty list, so a caller can tell a key never written from one without usable records.
std::optional<std::vector<phraseState2>> Main::RecordsRead(const std::string& key)
{
    store::Preferences& prefs = platform.prefs;
    if (!prefs.Exists(key))
        return std::nullopt;
    std::string text = prefs.ReadString(key, "");
    if (text.empty())
        return std::vector<phraseState2>{};

    std::optional<codec::RecordList> list = codec::StringToObject(text);
    if (!list) {
        KeepUnreadable(key, text);
        return std::vector<phraseState2>{};
    }
    if (auto* current = std::get_if<std::vector<phraseState2>>(&*list))
        return std::move(*current);

    // A list in the phraseState form is converted record by record in its stored order; the stored
    // text stays as it is until RecordsWrite replaces it.
    std::vector<phraseState2> converted;
    for (const phraseState& old : std::get<std::vector<phraseState>>(*list))
        converted.push_back(learning::ConvertPhraseState(old, Now(), dictTimeIntervals));
    return converted;
}

void Main::RecordsWrite(const std::string& key, std::span<const phraseState2> records)
{
    store::Preferences& prefs = platform.prefs;
    std::string old = prefs.ReadString(key, "");
    // The old value has to be tested before WriteString replaces it; this catches unreadable text
    // even when RecordsRead never ran for the key.
    if (!old.empty() && !codec::StringToObject(old))
        KeepUnreadable(key, old);
    prefs.WriteString(key, codec::ObjectToString(records));
}

void Main::KeepUnreadable(const std::string& key, const std::string& value)
{
    std::string backup = persistence::UnreadableKey(key);
    // The same value met again, as when a read is followed by a write, is neither stored nor
    // logged twice.
    if (platform.prefs.ReadString(backup, "") == value)
        return;
    platform.prefs.WriteString(backup, value);
    Log("records under " + key
        + " are unreadable; loaded as fresh records, the stored value is kept under " + backup);
}

} // namespace mirvella
