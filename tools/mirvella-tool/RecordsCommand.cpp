// mirvella-tool records: the stored text of a level's record list (the value of a record key)
// as JSON and back, so that people can read and repair a learner's progress by hand.
#include "tools/mirvella-tool/Commands.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/codec/Base64.h"
#include "platform/codec/Nrbf.h"
#include "tools/mirvella-tool/CommandLine.h"

namespace mirvella::tool {

namespace {

using Json = nlohmann::ordered_json;

// Converts between Base64 text of a binary record list and a JSON array, in either of two record
// forms. Decode lets the binary reader find the form; Encode takes it from whether record 0 has
// btime, then holds every other record to it. Templates over the record type carry both forms
// through the same steps. Input is checked in full before output starts, so a rejected input
// leaves stdout empty.
constexpr std::string_view kUsage
    = "usage: mirvella-tool records decode [--verbose] < STORED_TEXT > JSON\n"
      "       mirvella-tool records encode < JSON > STORED_TEXT\n"
      "  decode   the stored text of a record list (Base64 of its binary form) to a JSON array,\n"
      "           one record per line: {questionIter, answerIter, learn, listen, state, btime};\n"
      "           records of the previous form have no btime, int32 history entries and an\n"
      "           int32 state. --verbose names the form read on stderr.\n"
      "  encode   such a JSON array back to stored text: records with btime are written in the\n"
      "           current form, records without it in the previous form; an empty array gives\n"
      "           an empty list of the current form.\n"
      "Records are numbered from 0 in messages.\n";

// Used by CheckFields, which accepts exactly these names in any order. The list must agree with
// what the matching ReadRecord reads, or a lookup there would meet a missing key.
constexpr std::string_view kCurrentFields[]
    = {"questionIter", "answerIter", "learn", "listen", "state", "btime"};
constexpr std::string_view kPreviousFields[]
    = {"questionIter", "answerIter", "learn", "listen", "state"};

// The fields of either form in stored order; only the current form has btime.
template <typename Record> Json ToJson(const Record& r)
{
    Json j;
    j["questionIter"] = r.questionIter;
    j["answerIter"] = r.answerIter;
    j["learn"] = r.learn;
    j["listen"] = r.listen;
    j["state"] = r.state;
    // The branch must be resolved at compile time: an ordinary if would still have to compile
    // r.btime for the form that has no such member.
    if constexpr (std::is_same_v<Record, phraseState2>)
        j["btime"] = r.btime;
    return j;
}

// Puts each record on a line of its own, so that a hand edit or a diff touches single lines. The
// whole is still one valid JSON array: the comma follows every record but the last.
template <typename Record> void WriteArray(const std::vector<Record>& records, std::ostream& out)
{
    if (records.empty()) {
        out << "[]\n";
        return;
    }
    out << "[\n";
    for (size_t i = 0; i < records.size(); ++i)
        out << "  " << ToJson(records[i]).dump() << (i + 1 < records.size() ? ",\n" : "\n");
    out << "]\n";
}

int Decode(const ParsedArgs& args, Io& io)
{
    auto input = ReadStdin(io);
    if (!input)
        return kExitFailed;
    // Encode ends its text with a line break, and the Base64 decoder wants none, so trailing space
    // is taken off first.
    const std::string_view text = TrimEnd(*input);
    if (text.empty()) {
        io.err
            << "mirvella-tool: stdin is empty; an empty stored value marks an open level without "
               "records and is not a record list\n";
        return kExitFailed;
    }
    auto bytes = codec::Base64Decode(text);
    if (!bytes) {
        io.err << "mirvella-tool: stdin is not Base64 text (standard alphabet, \"=\" padding, no "
                  "line breaks)\n";
        return kExitFailed;
    }
    codec::NrbfReadError error;
    // The result is a variant holding a list of one form or the other. On failure the offset
    // counts decoded bytes, not characters of the Base64 text.
    auto records = codec::NrbfRead(*bytes, &error);
    if (!records) {
        io.err << "mirvella-tool: not a stored record list: " << error.reason << " (at byte "
               << error.offset << " of " << bytes->size() << ")\n";
        return kExitFailed;
    }
    // The lambda is compiled once for each form, so the type of list is what tells them apart.
    // decay_t strips the const reference, without which the comparison would be false for both.
    std::visit(
        [&](const auto& list) {
            // Goes to err so that stdout stays pure JSON that can be piped back into encode.
            if (args.Has("--verbose")) {
                const bool current
                    = std::is_same_v<std::decay_t<decltype(list)>, std::vector<phraseState2>>;
                io.err << "mirvella-tool: read " << list.size() << " records of the "
                       << (current ? "current form (phraseState2)" : "previous form (phraseState)")
                       << "\n";
            }
            WriteArray(list, io.out);
        },
        *records);
    return kExitOk;
}

// A JSON integer within [low, high]; std::nullopt for anything else (fractions included).
std::optional<int64_t> Integer(const Json& value, int64_t low, int64_t high)
{
    // True for signed and unsigned integers alike, but not for 3.0, which JSON parsing stores as a
    // floating-point number.
    if (!value.is_number_integer())
        return std::nullopt;
    // The parser stores non-negative numbers as unsigned. They are compared as such, because a
    // value like 18446744073709551615 would turn into -1 if cast first. Only high is tested, which
    // relies on low being 0 or less, as in every call here.
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(high))
            return std::nullopt;
        return static_cast<int64_t>(u);
    }
    // Parsed negative numbers arrive here; with low 0 they are all refused.
    const auto i = value.get<int64_t>();
    if (i < low || i > high)
        return std::nullopt;
    return i;
}

// Held as 64-bit values so that an input outside the 32-bit range can be compared before it is
// narrowed.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Reads one record's fields; false with a message naming the record and field.
class RecordReader {
public:
    // Keeps references to the record and the stream, so both must outlive the reader. ReadRecords
    // makes a new one for each record, which gives the messages the right index.
    RecordReader(size_t index, const Json& object, std::ostream& err)
        : index(index)
        , object(object)
        , err(err)
    {
    }

    // Writes out only on success. The lookup throws when the field is absent, so CheckFields has
    // to pass before any reader method is called.
    bool Int(std::string_view field, int64_t low, int64_t high, int64_t& out)
    {
        auto value = Integer(object.at(std::string(field)), low, high);
        if (!value)
            return Fail(field, low, high, "a whole number");
        out = *value;
        return true;
    }

    // Appends to out, which must therefore be empty at the start, and may leave the entries before
    // a bad one in it. The given range has to fit Entry, since the cast does not check.
    template <typename Entry>
    bool History(std::string_view field, int64_t low, int64_t high, std::vector<Entry>& out)
    {
        const Json& list = object.at(std::string(field));
        if (!list.is_array())
            return Fail(field, low, high, "an array of whole numbers");
        for (const Json& item : list) {
            auto value = Integer(item, low, high);
            if (!value)
                return Fail(field, low, high, "an array of whole numbers");
            out.push_back(static_cast<Entry>(*value));
        }
        return true;
    }

private:
    // Returns false in all cases, so a caller can report and give up in one statement. A state of
    // 300 in record 2 of the current form gives: record 2: "state" must be a whole number from 0
    // to 255.
    bool Fail(std::string_view field, int64_t low, int64_t high, std::string_view what)
    {
        err << "mirvella-tool: record " << index << ": \"" << field << "\" must be " << what
            << " from " << low << " to " << high << "\n";
        return false;
    }

    size_t index;
    const Json& object;
    std::ostream& err;
};

// The chain stops at the first bad field, so a record yields one message. Numbers pass through
// 64-bit locals and are narrowed only after all ranges hold. History entries and state must fit a
// byte in this form.
bool ReadRecord(RecordReader& r, phraseState2& out)
{
    int64_t qi = 0, ai = 0, state = 0, btime = 0;
    if (!r.Int("questionIter", kInt32Min, kInt32Max, qi)
        || !r.Int("answerIter", kInt32Min, kInt32Max, ai) || !r.History("learn", 0, 255, out.learn)
        || !r.History("listen", 0, 255, out.listen) || !r.Int("state", 0, 255, state)
        || !r.Int("btime", kInt32Min, kInt32Max, btime))
        return false;
    out.questionIter = static_cast<int32_t>(qi);
    out.answerIter = static_cast<int32_t>(ai);
    out.state = static_cast<uint8_t>(state);
    out.btime = static_cast<int32_t>(btime);
    return true;
}

// The overload for the previous form, chosen by the type of out. History entries and state may
// take any 32-bit value here, so a state of 300 is accepted.
bool ReadRecord(RecordReader& r, phraseState& out)
{
    int64_t qi = 0, ai = 0, state = 0;
    if (!r.Int("questionIter", kInt32Min, kInt32Max, qi)
        || !r.Int("answerIter", kInt32Min, kInt32Max, ai)
        || !r.History("learn", kInt32Min, kInt32Max, out.learn)
        || !r.History("listen", kInt32Min, kInt32Max, out.listen)
        || !r.Int("state", kInt32Min, kInt32Max, state))
        return false;
    out.questionIter = static_cast<int32_t>(qi);
    out.answerIter = static_cast<int32_t>(ai);
    out.state = static_cast<int32_t>(state);
    return true;
}

// The fields of record `index` are exactly those of one form; false with a message otherwise.
bool CheckFields(
    size_t index, const Json& object, std::span<const std::string_view> fields, std::ostream& err)
{
    // Unknown names are looked for before missing ones, so a misspelt "staet" is reported as
    // itself and not as a missing "state".
    for (const auto& [key, value] : object.items()) {
        if (std::find(fields.begin(), fields.end(), key) == fields.end()) {
            err << "mirvella-tool: record " << index << ": unknown field \"" << key << "\"\n";
            return false;
        }
    }
    // Together with the loop above this makes the match exact: no name beyond the list, and none
    // of the list absent.
    for (std::string_view field : fields) {
        if (!object.contains(std::string(field))) {
            err << "mirvella-tool: record " << index << ": missing field \"" << field << "\"\n";
            return false;
        }
    }
    return true;
}

// Reads all records or none: the first wrong one ends the read, and the records before it are
// dropped with the vector.
template <typename Record>
std::optional<std::vector<Record>> ReadRecords(
    const Json& array, std::span<const std::string_view> fields, std::ostream& err)
{
    // Created at full size with empty histories, which is what RecordReader's appending needs;
    // each record is then filled in place.
    std::vector<Record> records(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        const Json& object = array[i];
        if (!object.is_object()) {
            err << "mirvella-tool: record " << i << " is not a JSON object\n";
            return std::nullopt;
        }
        // Must come before the reader below, whose lookups assume that every field is present.
        if (!CheckFields(i, object, fields, err))
            return std::nullopt;
        RecordReader reader(i, object, err);
        if (!ReadRecord(reader, records[i]))
            return std::nullopt;
    }
    return records;
}

// Writes the stored text of the records of one form; kExitFailed when a record is wrong.
template <typename Record>
int WriteStoredText(const Json& array, std::span<const std::string_view> fields, Io& io)
{
    // The whole list is read before anything is written, so stdout never carries part of a list.
    auto records = ReadRecords<Record>(array, fields, io.err);
    if (!records)
        return kExitFailed;
    // The element type of the vector carries the choice of form into the encoder.
    io.out << codec::ObjectToString(*records) << '\n';
    return kExitOk;
}

int Encode(Io& io)
{
    auto input = ReadStdin(io);
    if (!input)
        return kExitFailed;
    // The last argument turns exceptions off: malformed text gives a discarded value, tested next,
    // instead of a throw.
    const Json json = Json::parse(*input, nullptr, false);
    if (json.is_discarded()) {
        io.err << "mirvella-tool: stdin is not valid JSON\n";
        return kExitFailed;
    }
    if (!json.is_array()) {
        io.err << "mirvella-tool: stdin must be a JSON array of records\n";
        return kExitFailed;
    }
    // The test for an empty array comes first and keeps json[0] from being read when there is
    // none. A record 0 that is no object counts as the previous form here and is refused later by
    // ReadRecords.
    const bool current = json.empty() || (json[0].is_object() && json[0].contains("btime"));
    for (size_t i = 1; i < json.size(); ++i) {
        // Checked ahead of the fields so that a mixed list gets a message about forms, not about
        // one unknown or missing field. With btime in record 0 but not in record 3, record 3 is
        // named as the previous form. Entries that are no objects are left to ReadRecords.
        if (json[i].is_object() && json[i].contains("btime") != current) {
            io.err << "mirvella-tool: record " << i << " is of the "
                   << (current ? "previous" : "current") << " form but record 0 is of the "
                   << (current ? "current" : "previous")
                   << " form; a list holds one form (the current form has btime)\n";
            return kExitFailed;
        }
    }
    // The record type and the field list must be switched together, since one drives the reading
    // and the other the check before it.
    return current ? WriteStoredText<phraseState2>(json, kCurrentFields, io)
                   : WriteStoredText<phraseState>(json, kPreviousFields, io);
}

} // namespace

int RecordsCommand(std::span<const std::string_view> words, Io& io)
{
    constexpr std::string_view kFlags[] = {"--help", "--verbose"};
    ParsedArgs args;
    // No option of this command takes a value, hence the empty list; the data itself comes through
    // stdin.
    if (auto exit = ParseGroupArgs(words, kFlags, {}, kUsage, args, io))
        return *exit;
    if (args.words.size() != 1) {
        io.err << "mirvella-tool: records needs one command, decode or encode\n" << kUsage;
        return kExitUsage;
    }
    if (args.words[0] == "decode")
        return Decode(args, io);
    if (args.words[0] == "encode") {
        // The parser accepts the flag for either command, and encode refuses it before reading
        // stdin.
        if (args.Has("--verbose")) {
            io.err << "mirvella-tool: --verbose belongs to records decode\n";
            return kExitUsage;
        }
        return Encode(io);
    }
    // Reached when the single word is neither decode nor encode.
    io.err << "mirvella-tool: unknown records command \"" << args.words[0] << "\"\n" << kUsage;
    return kExitUsage;
}

} // namespace mirvella::tool
