// Layouts that a .NET writer may produce and ours does not (objects in another order, records
// and lists written inline, other array records, nulls, shared objects), built byte by byte;
// and structures that must be refused although every record in them is well formed.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/codec/Nrbf.h"
#include "platform/codec/NrbfFormat.h"

namespace mirvella::codec {
namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

// A position in this table is the field number used throughout the builder: 2 and 3 are the
// histories, 4 is the state byte. Field 5, btime, is absent from the previous form.
constexpr std::string_view kFields[]
    = {"questionIter", "answerIter", "learn", "listen", "state", "btime"};
// The current form keeps its histories in lists of bytes; the previous form, and the refused
// mixtures below, use the Int32 list.
constexpr std::string_view kByteList = "System.Collections.Generic.List`1[[System.Byte, mscorlib]]";
constexpr std::string_view kIntList = "System.Collections.Generic.List`1[[System.Int32, mscorlib]]";
constexpr int kDeclaredOrder[] = {0, 1, 2, 3, 4, 5};

// A stream written by hand, record by record.
struct Builder {
    // Open to the stream functions, which append raw array entries to it directly.
    std::vector<uint8_t> bytes;

    // Each writer returns the builder, so calls chain in the order their bytes appear. Nothing
    // checks that order, which is what lets the refused cases be written with the same calls.
    Builder& U8(uint8_t b)
    {
        bytes.push_back(b);
        return *this;
    }
    Builder& Code(RecordType t) { return U8(static_cast<uint8_t>(t)); }
    Builder& Type(BinaryType t) { return U8(static_cast<uint8_t>(t)); }
    Builder& Prim(PrimitiveType t) { return U8(static_cast<uint8_t>(t)); }
    // Lowest byte first, through uint32_t so that negative values shift as plain bits: -3 becomes
    // FD FF FF FF.
    Builder& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // The length goes first, seven bits per byte from the lowest, with the high bit set while more
    // follow. A length of 300 is written AC 02: the cast keeps the low eight bits of 300 | 0x80,
    // and 300 >> 7 is 2. An empty string is a single 0 byte.
    Builder& Str(std::string_view s)
    {
        size_t n = s.size();
        while (n >= 0x80) {
            U8(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        U8(static_cast<uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Builder& Ref(int32_t id) { return Code(RecordType::MemberReference).I32(id); }
    Builder& Null() { return Code(RecordType::ObjectNull); }

    // `root` is the id of the object that the reader starts from, which may stand anywhere in the
    // stream. The other integers are the header id and the format version, 1 and 0.
    Builder& Header(int32_t root)
    {
        return Code(RecordType::SerializedStreamHeader).I32(root).I32(-1).I32(1).I32(0);
    }
    Builder& Library(int32_t id)
    {
        return Code(RecordType::BinaryLibrary).I32(id).Str("Elsewhere, Version=1.0.0.0");
    }
    Builder& End() { return Code(RecordType::MessageEnd); }

    // The root List<T>; its _items declared as `itemsType`. Values follow: reference, size,
    // version.
    Builder& RecordList(
        int32_t id, BinaryType itemsType, int32_t library, int32_t itemsId, int32_t size)
    {
        // A system class carries no library id after its member types, unlike the record class
        // below.
        Code(RecordType::SystemClassWithMembersAndTypes)
            .I32(id)
            .Str("System.Collections.Generic.List`1[[rec]]");
        I32(3).Str("_items").Str("_size").Str("_version");
        Type(itemsType).Type(BinaryType::Primitive).Type(BinaryType::Primitive);
        // A class array needs its class name and library as extra type information. ObjectArray
        // and StringArray need none, so for them `library` goes unused and a stray string here
        // would shift the rest of the stream.
        if (itemsType == BinaryType::Class)
            Str("rec[]").I32(library);
        Prim(PrimitiveType::Int32).Prim(PrimitiveType::Int32);
        // `size` is written twice, as _size and again as _version. It may be below the array's
        // length, and the slots beyond it are then unused.
        return Ref(itemsId).I32(size).I32(size);
    }

    // The class array of records: BinaryArray of Class elements; elements follow.
    Builder& RecordArray(int32_t id, int32_t library, int32_t length)
    {
        // The 0 is the plain single-array kind and the 1 its rank, so one length follows. The
        // caller must then write elements for exactly `length` slots, where a run of nulls counts
        // for as many as it states.
        return Code(RecordType::BinaryArray)
            .I32(id)
            .U8(0)
            .I32(1)
            .I32(length)
            .Type(BinaryType::Class)
            .Str("rec")
            .I32(library);
    }

    // A current-form record class with its members in `order`; the values follow.
    Builder& RecordClass(
        int32_t id, int32_t library, std::span<const int> order, std::string_view list = kByteList)
    {
        // The format groups by kind and not by member: first the names, then the type codes, then
        // the extra type information. Hence three loops over the same order.
        Code(RecordType::ClassWithMembersAndTypes)
            .I32(id)
            .Str("rec")
            .I32(static_cast<int32_t>(order.size()));
        for (int f : order)
            Str(kFields[f]);
        for (int f : order)
            Type(f == 2 || f == 3 ? BinaryType::SystemClass : BinaryType::Primitive);
        // A history's extra information is its class name, a primitive's is its type code. State
        // is a byte, the other numbers are Int32.
        for (int f : order) {
            if (f == 2 || f == 3)
                Str(list);
            else
                Prim(f == 4 ? PrimitiveType::Byte : PrimitiveType::Int32);
        }
        // The library id closes the metadata and the values start at the very next byte, so
        // RecordValues has to follow at once with the same order.
        return I32(library);
    }

    // A record's values in `order`; the histories are written by `history(field)`.
    Builder& RecordValues(
        const phraseState2& r, std::span<const int> order, const std::function<void(int)>& history)
    {
        // Primitives are written bare, without a type code, because the metadata already gives
        // their types. The order must therefore match the class that the record uses; otherwise
        // values land in the wrong fields.
        for (int f : order) {
            switch (f) {
            case 0:
                I32(r.questionIter);
                break;
            case 1:
                I32(r.answerIter);
                break;
            case 2:
            case 3:
                // The callback must write one member value for this field, such as a reference, a
                // null or an inline list. The histories in `r` are not looked at here, so passing
                // a record does not by itself store them.
                history(f);
                break;
            case 4:
                U8(r.state);
                break;
            case 5:
                I32(r.btime);
                break;
            }
        }
        return *this;
    }

    // List<Byte> metadata; values follow.
    Builder& ByteListClass(int32_t id, PrimitiveType entry = PrimitiveType::Byte)
    {
        // `entry` picks both the class name and the array's primitive code, so that the two agree.
        Code(RecordType::SystemClassWithMembersAndTypes)
            .I32(id)
            .Str(entry == PrimitiveType::Byte ? kByteList : kIntList);
        I32(3).Str("_items").Str("_size").Str("_version");
        Type(BinaryType::PrimitiveArray).Type(BinaryType::Primitive).Type(BinaryType::Primitive);
        return Prim(entry).Prim(PrimitiveType::Int32).Prim(PrimitiveType::Int32);
    }
    Builder& ListWithId(int32_t id, int32_t metadataId)
    {
        // Takes names and types from the object `metadataId`, which must be defined earlier in the
        // stream. Just its values are left to write.
        return Code(RecordType::ClassWithId).I32(id).I32(metadataId);
    }
    Builder& ListValues(int32_t itemsId, int32_t size) { return Ref(itemsId).I32(size).I32(size); }

    Builder& ByteArray(int32_t id, const std::vector<uint8_t>& entries, size_t capacity = 0)
    {
        // The length is the larger of the capacity and the entry count, and the rest is filled
        // with zeros. Three entries with capacity 8 give a length of 8 and five zero bytes; with
        // the default capacity there is no padding.
        Code(RecordType::ArraySinglePrimitive)
            .I32(id)
            .I32(static_cast<int32_t>(std::max(capacity, entries.size())));
        Prim(PrimitiveType::Byte);
        bytes.insert(bytes.end(), entries.begin(), entries.end());
        for (size_t i = entries.size(); i < capacity; ++i)
            U8(0);
        return *this;
    }
};

// An ordinary record, and one at the edges: a negative and a zero integer, an empty history,
// entries of 255 and 0, the largest state and a time of -1.
const phraseState2 kFirst{101, 102, {1, 2, 3}, {4}, 5, 1700000000};
const phraseState2 kSecond{-7, 0, {}, {255, 0}, 255, -1};

// The two records above, objects in the reverse of the usual order and with scattered ids:
// histories' arrays, lists, records, the records' array, the root list last.
std::vector<uint8_t> ObjectsInReverseOrder()
{
    Builder b;
    // The header names object 500 although it comes last, so the reader has to resolve the root by
    // id and not by position.
    b.Header(500).Library(7);
    b.ByteArray(-3, kFirst.learn, 8)
        .ByteArray(90, kFirst.listen)
        .ByteArray(12, kSecond.listen, 4)
        .ByteArray(44, {});
    // List 61 carries the metadata that 62 to 64 borrow, so it has to come before them even in
    // this reversed order.
    b.ByteListClass(61).ListValues(-3, 3);
    b.ListWithId(62, 61).ListValues(90, 1);
    b.ListWithId(63, 61).ListValues(44, 0);
    b.ListWithId(64, 61).ListValues(12, 2);
    // The second record is written first and so carries the class definition, which record 200
    // then borrows from 300.
    b.RecordClass(300, 7, kDeclaredOrder).RecordValues(kSecond, kDeclaredOrder, [&](int f) {
        b.Ref(f == 2 ? 63 : 64);
    });
    b.Code(RecordType::ClassWithId)
        .I32(200)
        .I32(300)
        .RecordValues(kFirst, kDeclaredOrder, [&](int f) { b.Ref(f == 2 ? 61 : 62); });
    // The result's order comes from these references and not from where the records stand, so the
    // first record is still read first.
    b.RecordArray(400, 7, 2).Ref(200).Ref(300);
    b.RecordList(500, BinaryType::Class, 7, 400, 2);
    return b.End().bytes;
}

std::vector<uint8_t> MembersInAnotherOrder()
{
    constexpr int kOrder[] = {5, 4, 3, 2, 1, 0};
    Builder b;
    b.Header(1).Library(2).RecordList(1, BinaryType::Class, 2, 3, 2);
    b.RecordArray(3, 2, 2).Ref(4).Ref(5);
    // The callback gets the field number, not the position. It is called for listen (3) before
    // learn (2) here and still picks the right list.
    b.RecordClass(4, 2, kOrder).RecordValues(kFirst, kOrder, [&](int f) { b.Ref(f == 2 ? 6 : 7); });
    // A record with borrowed metadata cannot state an order of its own, so its values must follow
    // that of record 4.
    b.Code(RecordType::ClassWithId).I32(5).I32(4).RecordValues(kSecond, kOrder, [&](int f) {
        b.Ref(f == 2 ? 8 : 9);
    });
    b.ByteListClass(6).ListValues(10, 3);
    b.ListWithId(7, 6).ListValues(11, 1);
    b.ListWithId(8, 6).ListValues(12, 0);
    b.ListWithId(9, 6).ListValues(13, 2);
    b.ByteArray(10, kFirst.learn)
        .ByteArray(11, kFirst.listen)
        .ByteArray(12, {})
        .ByteArray(13, kSecond.listen);
    return b.End().bytes;
}

// Records inside the items array and their lists and arrays inside them, nothing referenced;
// a library record just before the inline record that uses it.
std::vector<uint8_t> EverythingInline()
{
    Builder b;
    b.Header(1).Library(2).RecordList(1, BinaryType::Class, 2, 3, 2);
    b.RecordArray(3, 2, 3);
    // Ids are handed out as objects are written. The first list gets 10 and its array 11, the next
    // pair 12 and 13, up to 16 and 17.
    int nextId = 10;
    // Writes a list whose array stands where the reference to it would be, followed by its size
    // and a version of 0. `first` is true just for the first record's learn, which is written
    // before the other lists, so the metadata they borrow from 10 exists by then.
    auto list = [&](const std::vector<uint8_t>& entries, bool first) {
        const int32_t id = nextId++;
        if (first)
            b.ByteListClass(id);
        else
            b.ListWithId(id, 10);
        b.Code(RecordType::ArraySinglePrimitive)
            .I32(nextId++)
            .I32(static_cast<int32_t>(entries.size()))
            .Prim(PrimitiveType::Byte);
        b.bytes.insert(b.bytes.end(), entries.begin(), entries.end());
        b.I32(static_cast<int32_t>(entries.size())).I32(0);
    };
    b.Library(5).RecordClass(4, 5, kDeclaredOrder).RecordValues(kFirst, kDeclaredOrder, [&](int f) {
        list(f == 2 ? kFirst.learn : kFirst.listen, f == 2);
    });
    b.Code(RecordType::ClassWithId).I32(6).I32(4).RecordValues(kSecond, kDeclaredOrder, [&](int f) {
        list(f == 2 ? kSecond.learn : kSecond.listen, false);
    });
    b.Null(); // the unused slot
    return b.End().bytes;
}

// The list's array as object[] (ArraySingleObject) with unused slots as ObjectNull and a long
// ObjectNullMultiple; a null history; a record listed twice and a list shared by two records;
// a history array as a BinaryArray of bytes.
std::vector<uint8_t> ObjectArrayNullsAndSharing()
{
    Builder b;
    b.Header(1).Library(2).RecordList(1, BinaryType::ObjectArray, 2, 3, 3);
    // Three references, one null and a run of 999 nulls fill the 1003 slots. The list's size is 3,
    // so the nulls are beyond its end and are not read as records.
    b.Code(RecordType::ArraySingleObject).I32(3).I32(1003).Ref(4).Ref(5).Ref(4).Null();
    // This form has a 4-byte count. The short form has a single byte and could not hold 999.
    b.Code(RecordType::ObjectNullMultiple).I32(999);
    b.RecordClass(4, 2, kDeclaredOrder).RecordValues(kFirst, kDeclaredOrder, [&](int f) {
        b.Ref(f == 2 ? 6 : 7);
    });
    // The null learn is expected to read as an empty history, and listen refers to list 7, which
    // the first record uses too. So this record reads with a listen of {4}, not its own {255, 0}.
    b.Code(RecordType::ClassWithId).I32(5).I32(4).RecordValues(kSecond, kDeclaredOrder, [&](int f) {
        if (f == 2)
            b.Null();
        else
            b.Ref(7);
    });
    b.ByteListClass(6).ListValues(8, 3);
    b.ListWithId(7, 6).ListValues(9, 1);
    // The general array record holding primitives: its extra type information is a primitive code
    // instead of a class name, and the raw bytes follow.
    b.Code(RecordType::BinaryArray)
        .I32(8)
        .U8(0)
        .I32(1)
        .I32(3)
        .Type(BinaryType::Primitive)
        .Prim(PrimitiveType::Byte);
    b.bytes.insert(b.bytes.end(), kFirst.learn.begin(), kFirst.learn.end());
    b.ByteArray(9, kFirst.listen);
    return b.End().bytes;
}

struct LayoutCase {
    const char* name;
    // A function, so that the stream is built inside the test that needs it.
    std::function<std::vector<uint8_t>()> build;
    std::vector<phraseState2> expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

// `r` is a copy: the numbers stay as they were and just the two histories are replaced.
phraseState2 With(phraseState2 r, std::vector<uint8_t> learn, std::vector<uint8_t> listen)
{
    r.learn = std::move(learn);
    r.listen = std::move(listen);
    return r;
}

// The expected values copy the constants above, which are initialised first because they stand
// earlier in the same file.
const std::vector<LayoutCase> kAccepted = {
    {"ObjectsInReverseOrderWithScatteredIds", ObjectsInReverseOrder, {kFirst, kSecond}},
    {"MembersInAnotherOrder", MembersInAnotherOrder, {kFirst, kSecond}},
    {"RecordsListsAndArraysInline", EverythingInline, {kFirst, kSecond}},
    {"ObjectArrayNullsAndSharedObjects", ObjectArrayNullsAndSharing,
        {kFirst, With(kSecond, {}, kFirst.listen), kFirst}},
};

class NrbfAcceptedLayoutTest : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(NrbfAcceptedLayoutTest, ReadsToTheRecordsItHolds)
{
    NrbfReadError error;
    auto read = NrbfRead(GetParam().build(), &error);
    // A refusal shows the reader's own reason and offset, which is the quickest way to the
    // offending record.
    ASSERT_TRUE(read.has_value()) << error.reason << " at " << error.offset;
    ASSERT_TRUE(std::holds_alternative<std::vector<phraseState2>>(*read));
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*read), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Nrbf, NrbfAcceptedLayoutTest, ::testing::ValuesIn(kAccepted),
    [](const auto& info) { return std::string(info.param.name); });

// Two records, the second written by `second` (which gets the builder and the ids of the
// lists it may use, 8 and 9).
std::vector<uint8_t> TwoRecords(const std::function<void(Builder&)>& second)
{
    // The array refers to objects 4 and 5, so `second` must write a record with id 5. Lists 8 and
    // 9 share arrays 10 and 11 with lists 6 and 7, and may stay unused.
    Builder b;
    b.Header(1).Library(2).RecordList(1, BinaryType::Class, 2, 3, 2);
    b.RecordArray(3, 2, 2).Ref(4).Ref(5);
    b.RecordClass(4, 2, kDeclaredOrder).RecordValues(kFirst, kDeclaredOrder, [&](int f) {
        b.Ref(f == 2 ? 6 : 7);
    });
    // Runs after the class of record 4 is defined, so its metadata can be borrowed, but before the
    // lists, which can therefore only be reached by reference.
    second(b);
    b.ByteListClass(6).ListValues(10, 3);
    b.ListWithId(7, 6).ListValues(11, 1);
    b.ListWithId(8, 6).ListValues(10, 3);
    b.ListWithId(9, 6).ListValues(11, 1);
    b.ByteArray(10, kFirst.learn).ByteArray(11, kFirst.listen);
    return b.End().bytes;
}

std::vector<uint8_t> SharedHistoryBeyondBudget()
{
    // 2,000 records whose histories all are one list of 4,000 entries: 16 million entries
    // from 70 KB.
    constexpr int32_t kRecords = 2000;
    // Nothing here breaks a rule by itself: ids are unique and the list's size equals its array's
    // length. Just the total of 2,000 × 2 × 4,000 copied entries is out of proportion.
    Builder b;
    b.Header(1).Library(2).RecordList(1, BinaryType::Class, 2, 3, kRecords);
    b.RecordArray(3, 2, kRecords);
    for (int32_t i = 0; i < kRecords; ++i)
        b.Ref(100 + i);
    for (int32_t i = 0; i < kRecords; ++i) {
        if (i == 0)
            b.RecordClass(100, 2, kDeclaredOrder);
        else
            b.Code(RecordType::ClassWithId).I32(100 + i).I32(100);
        b.RecordValues(kFirst, kDeclaredOrder, [&](int) { b.Ref(6); });
    }
    b.ByteListClass(6).ListValues(7, 4000);
    b.ByteArray(7, std::vector<uint8_t>(4000, 1));
    return b.End().bytes;
}

std::vector<uint8_t> NestedTooDeeply()
{
    Builder b;
    b.Header(1).Library(2).RecordList(1, BinaryType::ObjectArray, 2, 3, 0);
    b.Code(RecordType::ArraySingleObject).I32(3).I32(1);
    // Each array has one slot, filled by the next array, so with object 3 there are 41 levels
    // before the closing null. The list's size is 0, which leaves the depth as the ground for
    // refusal.
    for (int depth = 0; depth < 40; ++depth)
        b.Code(RecordType::ArraySingleObject).I32(100 + depth).I32(1);
    b.Null();
    return b.End().bytes;
}

struct RefusedCase {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
    // Part of the expected reason. Checking it shows that the stream was refused for the intended
    // fault and not for a slip in building it.
    const char* reason;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<RefusedCase> kRefused = {
    {"RecordsOfBothFormsInOneList",
        [] {
            // A well-formed record of the previous form: five fields, histories declared as Int32
            // lists and an Int32 state. The list's first record is of the current form, so the two
            // cannot share one result.
            return TwoRecords([](Builder& b) {
                constexpr int kPrevious[] = {0, 1, 2, 3, 4};
                b.Code(RecordType::ClassWithMembersAndTypes).I32(5).Str("old").I32(5);
                for (int f : kPrevious)
                    b.Str(kFields[f]);
                b.Type(BinaryType::Primitive)
                    .Type(BinaryType::Primitive)
                    .Type(BinaryType::SystemClass);
                b.Type(BinaryType::SystemClass).Type(BinaryType::Primitive);
                b.Prim(PrimitiveType::Int32)
                    .Prim(PrimitiveType::Int32)
                    .Str(kIntList)
                    .Str(kIntList)
                    .Prim(PrimitiveType::Int32);
                b.I32(2).I32(1).I32(2).Ref(8).Ref(9).I32(3);
            });
        },
        "not a phrase record of the list's form"},
    {"HistoryOfInt32InTheCurrentForm",
        [] {
            // The record class declares byte lists, but object 6 is a list of Int32, so the
            // mismatch shows only when the reference is followed.
            Builder b;
            b.Header(1).Library(2).RecordList(1, BinaryType::Class, 2, 3, 1);
            b.RecordArray(3, 2, 1).Ref(4);
            b.RecordClass(4, 2, kDeclaredOrder).RecordValues(kFirst, kDeclaredOrder, [&](int) {
                b.Ref(6);
            });
            b.ByteListClass(6, PrimitiveType::Int32).ListValues(7, 1);
            b.Code(RecordType::ArraySinglePrimitive)
                .I32(7)
                .I32(1)
                .Prim(PrimitiveType::Int32)
                .I32(5);
            return b.End().bytes;
        },
        "fields have other types"},
    {"TypedPrimitiveWhereAListBelongs",
        [] {
            return TwoRecords([](Builder& b) {
                b.Code(RecordType::ClassWithId)
                    .I32(5)
                    .I32(4)
                    .RecordValues(kSecond, kDeclaredOrder, [&](int) {
                        // Puts a byte with its own type code into each history's slot, where the
                        // class declares an object.
                        b.Code(RecordType::MemberPrimitiveTyped).Prim(PrimitiveType::Byte).U8(1);
                    });
            });
        },
        "typed primitive where an object belongs"},
    {"RunOfNullsAsAMember",
        [] {
            // A single ObjectNull is accepted as a history. A run is not, even with a count of 1,
            // because it belongs among array elements.
            return TwoRecords([](Builder& b) {
                b.Code(RecordType::ClassWithId)
                    .I32(5)
                    .I32(4)
                    .RecordValues(kSecond, kDeclaredOrder,
                        [&](int) { b.Code(RecordType::ObjectNullMultiple256).U8(1); });
            });
        },
        "run of nulls outside an array"},
    {"MetadataUsedBeforeItIsDefined",
        [] {
            Builder b;
            b.Header(1).Library(2).RecordList(1, BinaryType::Class, 2, 3, 2);
            b.RecordArray(3, 2, 2).Ref(4).Ref(5);
            // A reference may point forward, but metadata may not: without the member types the
            // reader cannot tell how long this record's values are.
            b.Code(RecordType::ClassWithId)
                .I32(5)
                .I32(4)
                .RecordValues(kSecond, kDeclaredOrder, [&](int) { b.Null(); });
            b.RecordClass(4, 2, kDeclaredOrder).RecordValues(kFirst, kDeclaredOrder, [&](int) {
                b.Null();
            });
            return b.End().bytes;
        },
        "class metadata referred to before it is defined"},
    {"LibraryDefinedTwice", [] { return Builder().Header(1).Library(2).Library(2).End().bytes; },
        "library id defined twice"},
    {"SharedHistoryBeyondWhatTheStreamCanHold", SharedHistoryBeyondBudget,
        "more values than the stream can hold"},
    {"ObjectsNestedTooDeeply", NestedTooDeeply, "nested too deeply"},
    {"NullRecordInTheList",
        [] {
            // The null lies within the list's size of 1, unlike the unused slots in the accepted
            // layouts, so it would have to be a record.
            Builder b;
            b.Header(1).Library(2).RecordList(1, BinaryType::Class, 2, 3, 1);
            return b.RecordArray(3, 2, 1).Null().End().bytes;
        },
        "null record"},
    {"ListOfStrings",
        [] {
            // The array and its inline string are valid in themselves, and the refusal comes from
            // the element not being a record.
            Builder b;
            b.Header(1).Library(2).RecordList(1, BinaryType::StringArray, 2, 3, 1);
            b.Code(RecordType::ArraySingleString).I32(3).I32(1);
            return b.Code(RecordType::BinaryObjectString).I32(4).Str("hello").End().bytes;
        },
        "not a phrase record"},
};

class NrbfRefusedLayoutTest : public ::testing::TestWithParam<RefusedCase> { };

TEST_P(NrbfRefusedLayoutTest, IsRefusedForItsReason)
{
    NrbfReadError error;
    EXPECT_FALSE(NrbfRead(GetParam().build(), &error).has_value());
    // Looks for a part of the reason, so the reader's message may say more than the table does.
    EXPECT_NE(error.reason.find(GetParam().reason), std::string_view::npos) << error.reason;
}

INSTANTIATE_TEST_SUITE_P(Nrbf, NrbfRefusedLayoutTest, ::testing::ValuesIn(kRefused),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NrbfLayoutsTest, TheSameStreamWithinBoundsOfSharingReads)
{
    // Sharing as such is fine: 3 records on one list of 3 entries.
    Builder b;
    b.Header(1).Library(2).RecordList(1, BinaryType::Class, 2, 3, 3);
    // One record fills three slots and uses list 6 for both histories, so 3 stored entries are
    // read out as 18. The refused case above shares in the same way, only with far larger numbers.
    b.RecordArray(3, 2, 3).Ref(4).Ref(4).Ref(4);
    b.RecordClass(4, 2, kDeclaredOrder).RecordValues(kFirst, kDeclaredOrder, [&](int) {
        b.Ref(6);
    });
    b.ByteListClass(6).ListValues(7, 3).ByteArray(7, kFirst.learn);
    auto read = NrbfRead(b.End().bytes);
    ASSERT_TRUE(read.has_value());
    // Both histories come from the one list, so listen is expected to equal learn and not the
    // constant's own listen.
    const auto shared = With(kFirst, kFirst.learn, kFirst.learn);
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*read),
        (std::vector<phraseState2>{shared, shared, shared}));
}

} // namespace
} // namespace mirvella::codec
