// Writing a record list as a .NET binary formatter writes a List<T> of phrase records: the list
// object first, then the objects it refers to in the order they were first referred to (its
// backing array, the records, their history lists, the lists' arrays), each class's metadata in
// full on its first object and by id after that, and the message end.
//
// The lists are written as a .NET list created with its final capacity and filled by Add holds
// them: capacity equal to the count, version equal to the count. Empty lists share one empty
// backing array, as every .NET list of capacity 0 shares the runtime's empty array. (The stored
// values of the previous app were grown by Add and carry unused slots; readers do not care.)
#include "platform/codec/Nrbf.h"

#include <initializer_list>
#include <iterator>
#include <string_view>

#include "platform/codec/NrbfFormat.h"

namespace mirvella::codec {

namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

// The identity of the classes in the streams we write. Any name reads back here; a .NET reader
// needs these names to resolve to its own types.
constexpr std::string_view kAssembly
    = "Mirvella, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
constexpr std::string_view kListSuffix = "]]";
constexpr std::string_view kByteList
    = "System.Collections.Generic.List`1[[System.Byte, mscorlib, "
      "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
constexpr std::string_view kInt32List
    = "System.Collections.Generic.List`1[[System.Int32, mscorlib, "
      "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]";

constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kItemsId = 3;
constexpr int32_t kFirstRecordId = 4;

// What differs between the two record forms.
struct CurrentForm {
    using Record = phraseState2;
    static constexpr std::string_view kClass = "phraseState2";
    static constexpr std::string_view kHistoryList = kByteList;
    static constexpr PrimitiveType kEntry = PrimitiveType::Byte;
    static constexpr const auto& kMembers = nrbf::kCurrentMembers;
};

struct PreviousForm {
    using Record = phraseState;
    static constexpr std::string_view kClass = "phraseState";
    static constexpr std::string_view kHistoryList = kInt32List;
    static constexpr PrimitiveType kEntry = PrimitiveType::Int32;
    static constexpr const auto& kMembers = nrbf::kPreviousMembers;
};

class Out {
public:
    explicit Out(size_t expected) { bytes.reserve(expected); }

    void Byte(uint8_t b) { bytes.push_back(b); }
    void Code(RecordType type) { Byte(static_cast<uint8_t>(type)); }
    void Type(BinaryType type) { Byte(static_cast<uint8_t>(type)); }
    void Type(PrimitiveType type) { Byte(static_cast<uint8_t>(type)); }

    void Int32(int32_t value)
    {
        auto v = static_cast<uint32_t>(value);
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        bytes.insert(bytes.end(), b, b + 4);
    }

    // A string of one or more parts under one 7-bit-encoded length.
    void String(std::initializer_list<std::string_view> parts)
    {
        size_t length = 0;
        for (std::string_view part : parts)
            length += part.size();
        while (length >= 0x80) {
            Byte(static_cast<uint8_t>(length | 0x80));
            length >>= 7;
        }
        Byte(static_cast<uint8_t>(length));
        for (std::string_view part : parts)
            bytes.insert(bytes.end(), part.begin(), part.end());
    }

    void String(std::string_view text) { String({text}); }

    void Reference(int32_t id)
    {
        Code(RecordType::MemberReference);
        Int32(id);
    }

    std::vector<uint8_t> bytes;
};

template <typename Entry>
void WriteHistoryArray(Out& out, int32_t id, const std::vector<Entry>& entries)
{
    out.Code(RecordType::ArraySinglePrimitive);
    out.Int32(id);
    out.Int32(static_cast<int32_t>(entries.size()));
    out.Type(sizeof(Entry) == 1 ? PrimitiveType::Byte : PrimitiveType::Int32);
    if constexpr (sizeof(Entry) == 1) {
        out.bytes.insert(out.bytes.end(), entries.begin(), entries.end());
    } else {
        for (int32_t entry : entries)
            out.Int32(entry);
    }
}

// One stream, written in its parts as the reader takes them apart: the header and library, the
// list object, its backing array, the records, their history lists and the lists' arrays.
template <typename Form> class StreamWriter {
public:
    using Record = typename Form::Record;
    static constexpr auto kMemberCount = static_cast<int32_t>(std::size(Form::kMembers));

    explicit StreamWriter(std::span<const Record> records)
        : records(records)
        , n(static_cast<int32_t>(records.size()))
        , firstList(kFirstRecordId + n)
        , out(ExpectedSize(records))
    {
    }

    std::vector<uint8_t> Write()
    {
        Header();
        RecordList();
        Items();
        for (int32_t i = 0; i < n; ++i)
            RecordObject(i);
        for (int32_t j = 0; j < 2 * n; ++j)
            HistoryList(j);
        HistoryArrays();
        out.Code(RecordType::MessageEnd);
        return std::move(out.bytes);
    }

private:
    static size_t ExpectedSize(std::span<const Record> records)
    {
        size_t entries = 0;
        for (const auto& r : records)
            entries += r.learn.size() + r.listen.size();
        return 1024 + records.size() * 96 + entries * nrbf::PrimitiveSize(Form::kEntry);
    }

    void Header()
    {
        out.Code(RecordType::SerializedStreamHeader);
        out.Int32(kRootId);
        out.Int32(nrbf::kHeaderId);
        out.Int32(nrbf::kMajorVersion);
        out.Int32(nrbf::kMinorVersion);

        out.Code(RecordType::BinaryLibrary);
        out.Int32(kLibraryId);
        out.String(kAssembly);
    }

    // The list of records.
    void RecordList()
    {
        out.Code(RecordType::SystemClassWithMembersAndTypes);
        out.Int32(kRootId);
        out.String({kListPrefix, Form::kClass, ", ", kAssembly, kListSuffix});
        out.Int32(3);
        for (std::string_view name : nrbf::kListMembers)
            out.String(name);
        out.Type(BinaryType::Class);
        out.Type(BinaryType::Primitive);
        out.Type(BinaryType::Primitive);
        out.String({Form::kClass, "[]"});
        out.Int32(kLibraryId);
        out.Type(PrimitiveType::Int32);
        out.Type(PrimitiveType::Int32);
        out.Reference(kItemsId);
        out.Int32(n);
        out.Int32(n);
    }

    // Its backing array.
    void Items()
    {
        out.Code(RecordType::BinaryArray);
        out.Int32(kItemsId);
        out.Byte(static_cast<uint8_t>(nrbf::BinaryArrayType::Single));
        out.Int32(1);
        out.Int32(n);
        out.Type(BinaryType::Class);
        out.String(Form::kClass);
        out.Int32(kLibraryId);
        for (int32_t i = 0; i < n; ++i)
            out.Reference(kFirstRecordId + i);
    }

    // The record class's metadata in full, written with the first record.
    void RecordClass()
    {
        out.Code(RecordType::ClassWithMembersAndTypes);
        out.Int32(kFirstRecordId);
        out.String(Form::kClass);
        out.Int32(kMemberCount);
        for (std::string_view name : Form::kMembers)
            out.String(name);
        out.Type(BinaryType::Primitive);
        out.Type(BinaryType::Primitive);
        out.Type(BinaryType::SystemClass);
        out.Type(BinaryType::SystemClass);
        out.Type(BinaryType::Primitive);
        if constexpr (kMemberCount == 6)
            out.Type(BinaryType::Primitive);
        out.Type(PrimitiveType::Int32);
        out.Type(PrimitiveType::Int32);
        out.String(Form::kHistoryList);
        out.String(Form::kHistoryList);
        if constexpr (kMemberCount == 6) {
            out.Type(PrimitiveType::Byte);
            out.Type(PrimitiveType::Int32);
        } else {
            out.Type(PrimitiveType::Int32);
        }
        out.Int32(kLibraryId);
    }

    // Record i refers to history lists firstList + 2i and + 2i + 1.
    void RecordObject(int32_t i)
    {
        const auto& r = records[static_cast<size_t>(i)];
        if (i == 0) {
            RecordClass();
        } else {
            out.Code(RecordType::ClassWithId);
            out.Int32(kFirstRecordId + i);
            out.Int32(kFirstRecordId);
        }
        out.Int32(r.questionIter);
        out.Int32(r.answerIter);
        out.Reference(firstList + 2 * i);
        out.Reference(firstList + 2 * i + 1);
        if constexpr (kMemberCount == 6) {
            out.Byte(r.state);
            out.Int32(r.btime);
        } else {
            out.Int32(r.state);
        }
    }

    const auto& HistoryOf(int32_t j) const
    {
        const auto& r = records[static_cast<size_t>(j / 2)];
        return (j % 2 == 0) ? r.learn : r.listen;
    }

    // The id of the next list's backing array, given out in order of first reference; every
    // empty list refers to the one shared empty array.
    int32_t ArrayIdOf(bool isEmpty)
    {
        if (!isEmpty)
            return nextArrayId++;
        if (emptyId == 0)
            emptyId = nextArrayId++;
        return emptyId;
    }

    // History list j, with its class's metadata in full on the first.
    void HistoryList(int32_t j)
    {
        const auto& history = HistoryOf(j);
        const auto size = static_cast<int32_t>(history.size());
        if (j == 0) {
            out.Code(RecordType::SystemClassWithMembersAndTypes);
            out.Int32(firstList);
            out.String(Form::kHistoryList);
            out.Int32(3);
            for (std::string_view name : nrbf::kListMembers)
                out.String(name);
            out.Type(BinaryType::PrimitiveArray);
            out.Type(BinaryType::Primitive);
            out.Type(BinaryType::Primitive);
            out.Type(Form::kEntry);
            out.Type(PrimitiveType::Int32);
            out.Type(PrimitiveType::Int32);
        } else {
            out.Code(RecordType::ClassWithId);
            out.Int32(firstList + j);
            out.Int32(firstList);
        }
        out.Reference(ArrayIdOf(history.empty()));
        out.Int32(size);
        out.Int32(size);
    }

    // The backing arrays, in the order of their ids.
    void HistoryArrays()
    {
        int32_t id = firstList + 2 * n;
        bool emptyWritten = false;
        for (int32_t j = 0; j < 2 * n; ++j) {
            const auto& history = HistoryOf(j);
            if (history.empty() && emptyWritten)
                continue;
            emptyWritten = emptyWritten || history.empty();
            WriteHistoryArray(out, id++, history);
        }
    }

    std::span<const Record> records;
    int32_t n;
    int32_t firstList;
    int32_t nextArrayId = firstList + 2 * n;
    int32_t emptyId = 0;
    Out out;
};

template <typename Form> std::vector<uint8_t> Write(std::span<const typename Form::Record> records)
{
    return StreamWriter<Form>(records).Write();
}

} // namespace

std::vector<uint8_t> NrbfWrite(std::span<const phraseState2> records)
{
    return Write<CurrentForm>(records);
}

std::vector<uint8_t> NrbfWrite(std::span<const phraseState> records)
{
    return Write<PreviousForm>(records);
}

} // namespace mirvella::codec
