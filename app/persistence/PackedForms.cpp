/*
 * Writes level records as bytes and reads them back in either of two layouts. PackLevelBytes
 * produces only the current layout; ParseLevelPack picks between the two parsers, which both move
 * a Reader through the input and give up at the first short read. The order of fields in
 * PackLevelBytes and ParseCurrentPack must stay the same, since nothing in the bytes names them.
 */
#include "app/persistence/PackedForms.h"

#include "app/persistence/Keys.h"

namespace mirvella::persistence {

namespace {

void PutInt32(std::vector<uint8_t>& out, int32_t value)
{
    // Least significant byte first: 258 goes out as 2, 1, 0, 0. The unsigned copy keeps the sign
    // out of the shifts.
    auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(bits >> shift));
}

// Appends a history as its count byte and entries. A history longer than a count byte can say
// keeps its newest entries, so the pack stays readable.
void PutHistory(std::vector<uint8_t>& out, const std::vector<uint8_t>& history)
{
    // Entries are dropped from the front: of 300, the first 45 go.
    size_t count = history.size() > 255 ? 255 : history.size();
    out.push_back(static_cast<uint8_t>(count));
    out.insert(out.end(), history.end() - static_cast<std::ptrdiff_t>(count), history.end());
}

// A cursor over untrusted bytes: every read checks what is left first.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes)
        : bytes(bytes)
    {
    }

    bool AtEnd() const { return pos == bytes.size(); }
    // Cannot wrap, because each read checks before moving pos, which thus never passes the size.
    size_t Left() const { return bytes.size() - pos; }

    bool Byte(uint8_t& out)
    {
        if (Left() < 1)
            return false;
        out = bytes[pos++];
        return true;
    }

    bool Int32(int32_t& out)
    {
        if (Left() < 4)
            return false;
        uint32_t bits = 0;
        // Widening to uint32_t comes before the shift because a byte would be promoted to int,
        // where a shift by 24 can reach the sign bit.
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
        pos += 4;
        out = static_cast<int32_t>(bits);
        return true;
    }

    bool Bytes(size_t count, std::vector<uint8_t>& out)
    {
        if (Left() < count)
            return false;
        out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
            bytes.begin() + static_cast<std::ptrdiff_t>(pos + count));
        pos += count;
        return true;
    }

private:
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

bool ReadPreviousHistory(Reader& reader, std::vector<int32_t>& out)
{
    int32_t count = 0;
    // Dividing what is left, instead of multiplying the count, cannot overflow, and it bounds the
    // resize by the real input: with 10 bytes left, a count of 3 is refused.
    if (!reader.Int32(count) || count < 0 || static_cast<size_t>(count) > reader.Left() / 4)
        return false;
    out.resize(static_cast<size_t>(count));
    for (int32_t& entry : out)
        if (!reader.Int32(entry))
            return false;
    return true;
}

} // namespace

std::vector<uint8_t> PackLevelBytes(uint8_t levelState, std::span<const phraseState2> records)
{
    std::vector<uint8_t> out;
    out.reserve(1 + records.size() * 16);
    out.push_back(levelState);
    for (const phraseState2& record : records) {
        PutInt32(out, record.btime);
        PutInt32(out, record.questionIter);
        PutInt32(out, record.answerIter);
        out.push_back(record.state);
        PutHistory(out, record.learn);
        PutHistory(out, record.listen);
    }
    return out;
}

std::optional<CurrentPack> ParseCurrentPack(std::span<const uint8_t> bytes)
{
    Reader reader(bytes);
    CurrentPack pack;
    if (!reader.Byte(pack.levelState))
        return std::nullopt;
    while (!reader.AtEnd()) {
        phraseState2 record;
        uint8_t count = 0;
        // The || chain reads strictly left to right, so count holds the learn length first and is
        // then reused for the listen length.
        if (!reader.Int32(record.btime) || !reader.Int32(record.questionIter)
            || !reader.Int32(record.answerIter) || !reader.Byte(record.state) || !reader.Byte(count)
            || !reader.Bytes(count, record.learn) || !reader.Byte(count)
            || !reader.Bytes(count, record.listen))
            return std::nullopt;
        pack.records.push_back(std::move(record));
    }
    return pack;
}

std::optional<PreviousPack> ParsePreviousPack(std::span<const uint8_t> bytes)
{
    if (bytes.size() % 4 != 0)
        return std::nullopt;
    Reader reader(bytes);
    PreviousPack pack;
    if (!reader.Int32(pack.levelState))
        return std::nullopt;
    while (!reader.AtEnd()) {
        phraseState record;
        if (!reader.Int32(record.questionIter) || !reader.Int32(record.answerIter)
            || !reader.Int32(record.state) || !ReadPreviousHistory(reader, record.learn)
            || !ReadPreviousHistory(reader, record.listen))
            return std::nullopt;
        pack.records.push_back(std::move(record));
    }
    return pack;
}

std::optional<LevelPack> ParseLevelPack(std::span<const uint8_t> bytes)
{
    // In the current form these are the low three bytes of the first btime. With btime 0, one
    // record and empty histories the pack is 16 bytes: the previous parser uses them all up before
    // the learn count, fails, and the current one takes it.
    bool namesPrevious = bytes.size() >= 4 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
    if (namesPrevious) {
        if (auto previous = ParsePreviousPack(bytes))
            return LevelPack(std::move(*previous));
    }
    if (auto current = ParseCurrentPack(bytes))
        return LevelPack(std::move(*current));
    return std::nullopt;
}

size_t LevelPackRecordCount(const LevelPack& pack)
{
    return std::visit([](const auto& form) { return form.records.size(); }, pack);
}

std::optional<int> FavouritesStamp(std::string_view text)
{
    size_t equals = text.find('=');
    if (equals == std::string_view::npos || text.find('=', equals + 1) != std::string_view::npos)
        return std::nullopt;
    // A negative stamp passes here; FavIter turns it into 0.
    int stamp = 0;
    if (!ParseInt(text.substr(0, equals), stamp))
        return std::nullopt;
    return stamp;
}

} // namespace mirvella::persistence
