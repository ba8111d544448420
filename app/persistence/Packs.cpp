// The packed forms of a level and of the favourites as the account exchange sends and receives
// them: iteration stamps, packing, and unpacking only what is newer than what is stored.
#include "app/controller/Main.h"

#include <algorithm>

#include "app/learning/CatalogueRules.h"
#include "app/learning/Ratings.h"
#include "app/persistence/Keys.h"
#include "app/persistence/PackedForms.h"
#include "platform/codec/Zip.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {

std::string LevelRecordKey(int user, int lid)
{
    return persistence::RecordKey(user, learning::LevelKeyLanguage(lid), learning::LevelKeyId(lid));
}

std::string LevelFavKey(int user, int lid)
{
    return persistence::FavKey(
        user, learning::LevelKeyLanguage(lid), learning::LevelKeySection(lid));
}

} // namespace

// Answers from the stored stamp if there is one; otherwise takes the highest iteration in the
// records and stores it for the next call. When RecordsRead gives nothing, 0 is returned but not
// stored, so a later call looks again.
int Main::DictionaryLevelIter(int lid)
{
    std::string key = LevelRecordKey(gameUser, lid);
    std::string iterKey = persistence::IterKey(key);
    if (platform.prefs.Exists(iterKey))
        return platform.prefs.ReadInt(iterKey, 0);
    std::optional<std::vector<phraseState2>> records = RecordsRead(key);
    if (!records)
        return 0;
    int iter = learning::HighestIter(*records);
    platform.prefs.WriteInt(iterKey, iter);
    return iter;
}

std::optional<std::vector<uint8_t>> Main::DictionaryLevelPack(int lid)
{
    std::string key = LevelRecordKey(gameUser, lid);
    if (platform.prefs.ReadString(key, "").empty())
        return std::nullopt;
    std::optional<std::vector<phraseState2>> records = RecordsRead(key);
    if (!records || records->empty())
        return std::nullopt;
    // The pack has one byte for the state, so only the low eight bits travel: 258 would go out as
    // 2.
    auto levelState
        = static_cast<uint8_t>(platform.prefs.ReadInt(persistence::StateKey(key), 0) & 0xff);
    std::vector<uint8_t> bytes = persistence::PackLevelBytes(levelState, *records);
    if (bytes.size() <= 1)
        return std::nullopt;
    return codec::Zip(bytes);
}

// Accepts a zipped pack only if it unzips, parses, holds records and is newer than the stored
// stamp. These tests all come before the first write, so a refused pack leaves the stored level as
// it was.
bool Main::DictionaryLevelUnpack(int lid, std::span<const uint8_t> data)
{
    std::optional<std::vector<uint8_t>> bytes = codec::Unzip(data);
    if (!bytes)
        return false;

    // Bytes 1–3 name the form; whichever it is, it must parse to its end.
    std::optional<persistence::LevelPack> pack = persistence::ParseLevelPack(*bytes);
    if (!pack)
        return false;
    int32_t levelState = 0;
    std::vector<phraseState2> records;
    if (auto* current = std::get_if<persistence::CurrentPack>(&*pack)) {
        levelState = current->levelState;
        records = std::move(current->records);
    } else {
        auto& previous = std::get<persistence::PreviousPack>(*pack);
        levelState = previous.levelState;
        for (const phraseState& old : previous.records)
            records.push_back(DictionaryConvertPhraseState(old));
    }
    if (records.empty())
        return false;

    int32_t received = learning::HighestIter(records);
    std::string key = LevelRecordKey(gameUser, lid);
    store::Preferences& prefs = platform.prefs;
    // A missing stamp counts as 0. Equal stamps are refused too, so receiving the same pack twice
    // writes it once.
    if (prefs.ReadInt(persistence::IterKey(key), 0) >= received)
        return false;

    int storedIter = SavesLoad("iter", 0, true);
    // The counter must not fall behind a received stamp: with gameIter 10, stored 8 and received
    // 12 it becomes 12 and is saved; with received 9 it stays 10, yet is saved because the stored
    // value lags.
    gameIter = std::max({gameIter, storedIter, received});
    if (storedIter != gameIter)
        SavesSave("iter", gameIter, true);
    prefs.WriteInt(persistence::IterKey(key), received);
    RecordsWrite(key, records);
    // A received state of 0 leaves the stored one in place.
    if (levelState > 0)
        prefs.WriteInt(persistence::StateKey(key), levelState);
    return true;
}

// Missing, malformed and negative stamps all come back as 0, so a positive received stamp beats
// them.
int Main::FavIter(int lid)
{
    std::string key = LevelFavKey(gameUser, lid);
    if (!platform.prefs.Exists(key))
        return 0;
    std::optional<int> stamp = persistence::FavouritesStamp(platform.prefs.ReadString(key, ""));
    return stamp && *stamp > 0 ? *stamp : 0;
}

std::optional<std::vector<uint8_t>> Main::FavPack(int lid)
{
    std::string text = platform.prefs.ReadString(LevelFavKey(gameUser, lid), "");
    if (text.empty())
        return std::nullopt;
    return codec::Zip(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool Main::FavUnpack(int lid, std::span<const uint8_t> data)
{
    std::optional<std::vector<uint8_t>> bytes = codec::Unzip(data);
    if (!bytes)
        return false;
    // Read as ASCII: bytes outside it become "?", which the favourites reading skips.
    std::string text;
    text.reserve(bytes->size());
    for (uint8_t byte : *bytes)
        text.push_back(byte < 0x80 ? static_cast<char>(byte) : '?');

    std::optional<int> received = persistence::FavouritesStamp(text);
    // FavIter is at least 0, so a received stamp of 0 or below is never stored.
    if (!received || FavIter(lid) >= *received)
        return false;

    // The text carries its own stamp, so FavIter reports the received value from here on without a
    // separate key.
    platform.prefs.WriteString(LevelFavKey(gameUser, lid), text);
    int storedIter = SavesLoad("iter", 0, true);
    int raised = std::max({gameIter, storedIter, *received});
    // Saves when either copy lags: gameIter 9, stored 7 and received 8 give 9, which only the
    // stored value lacks.
    if (raised != gameIter || raised != storedIter) {
        gameIter = raised;
        SavesSave("iter", gameIter, true);
    }
    return true;
}

} // namespace mirvella
