// Reading a stored record list. Two passes: the first parses the MS-NRBF records into flat
// tables (objects by id, member values, array elements) without following any reference; the
// second walks from the root and accepts only the shape of a List<T> of phrase records, matched
// by member names and value types. Every loop of the first pass consumes input, nesting is
// capped, and the second pass may produce no more values than the stream has bytes, so no input
// can make the reader loop, recurse or allocate without bound.
#include "platform/codec/Nrbf.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/codec/NrbfLayout.h"

namespace mirvella::codec {

namespace {

using nrbf::BinaryArrayType;
using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

// Objects nested inline inside other objects; a .NET writer nests none of ours, so this is only
// a guard against deep recursion.
constexpr int kMaxDepth = 16;

enum class ValueKind : uint8_t { Null, Primitive, Reference };

struct Value {
    ValueKind kind = ValueKind::Null;
    PrimitiveType type = PrimitiveType::None; // of a primitive
    int64_t number = 0;                       // a primitive's value, or the id referred to
};

enum class ObjectKind : uint8_t { Class, PrimitiveArray, ObjectArray, String };

struct Object {
    ObjectKind kind = ObjectKind::Class;
    PrimitiveType elementType = PrimitiveType::None; // primitive arrays
    uint32_t classIndex = 0;                         // classes: index into the class table
    uint32_t first
        = 0; // classes: first value; object arrays: first element; primitive arrays: byte offset
    uint32_t count = 0; // classes: members; object arrays: non-null elements stored
    int32_t length = 0; // arrays: declared length
};

// A non-null element of an object array; null runs are not stored, so a huge declared length
// costs nothing.
struct Element {
    int32_t position = 0;
    Value value;
};

struct Member {
    std::string_view name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None; // of a primitive member
};

struct ClassInfo {
    uint32_t firstMember = 0;
    uint32_t memberCount = 0;
};

// Map from a non-zero int32 id to an index. A .NET writer numbers objects 1, 2, 3 …, so small
// positive ids go to a direct table; any other id to an open-addressing table, where id 0 marks
// an empty slot (the parser refuses id 0, which no .NET writer assigns).
class IdIndex {
public:
    // Empties the index, with direct room for ids below denseLimit.
    void Reset(size_t denseLimit)
    {
        dense.assign(denseLimit, kEmpty);
        if (used > 0 || slots.empty())
            slots.assign(16, Slot{});
        used = 0;
    }

    // false when the id is already present.
    bool Insert(int32_t id, uint32_t value)
    {
        if (id > 0 && static_cast<size_t>(id) < dense.size()) {
            uint32_t& slot = dense[static_cast<size_t>(id)];
            if (slot != kEmpty)
                return false;
            slot = value;
            return true;
        }
        if ((used + 1) * 2 > slots.size())
            Grow();
        size_t i = Home(id);
        while (slots[i].id != 0) {
            if (slots[i].id == id)
                return false;
            i = (i + 1) & (slots.size() - 1);
        }
        slots[i] = {id, value};
        ++used;
        return true;
    }

    // nullptr when the id is unknown.
    const uint32_t* Find(int32_t id) const
    {
        if (id > 0 && static_cast<size_t>(id) < dense.size()) {
            const uint32_t& slot = dense[static_cast<size_t>(id)];
            return slot != kEmpty ? &slot : nullptr;
        }
        size_t i = Home(id);
        while (slots[i].id != 0) {
            if (slots[i].id == id)
                return &slots[i].value;
            i = (i + 1) & (slots.size() - 1);
        }
        return nullptr;
    }

    size_t Capacity() const { return dense.capacity() + slots.capacity(); }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX; // never an index: objects are fewer

    struct Slot {
        int32_t id = 0;
        uint32_t value = 0;
    };

    size_t Home(int32_t id) const
    {
        return (static_cast<uint32_t>(id) * 0x9E3779B1u) & (slots.size() - 1);
    }

    void Grow()
    {
        std::vector<Slot> old(slots.size() * 2);
        old.swap(slots);
        for (const Slot& s : old) {
            if (s.id == 0)
                continue;
            size_t i = Home(s.id);
            while (slots[i].id != 0)
                i = (i + 1) & (slots.size() - 1);
            slots[i] = s;
        }
    }

    std::vector<uint32_t> dense;
    std::vector<Slot> slots;
    size_t used = 0;
};

// The first pass's tables. One set per thread is kept between reads, so that reading a level
// allocates only what it returns; a set grown by a huge stream is released after it.
struct Tables {
    std::vector<Object> objects;
    std::vector<Value> values;
    std::vector<Element> elements;
    std::vector<ClassInfo> classes;
    std::vector<Member> members;
    IdIndex objectIndex;
    IdIndex libraries;

    void Reset(size_t streamSize)
    {
        objects.clear();
        values.clear();
        elements.clear();
        classes.clear();
        members.clear();
        // Ids of a .NET stream are at most its object count, and every object takes at least
        // five bytes.
        objectIndex.Reset(std::min<size_t>(streamSize / 5 + 8, 1 << 16));
        libraries.Reset(8);
    }

    // Drops the memory of an unusually large stream instead of keeping it for the thread's life.
    void TrimAfterUse()
    {
        constexpr size_t kKeep = 1 << 16;
        if (objects.capacity() + values.capacity() + elements.capacity() + members.capacity()
                + objectIndex.Capacity()
            > kKeep)
            *this = Tables{};
    }
};

Tables& ThreadTables()
{
    thread_local Tables tables;
    return tables;
}

bool IsFixedPrimitive(PrimitiveType type)
{
    return nrbf::PrimitiveSize(type) != 0;
}

bool IsSigned(PrimitiveType type)
{
    return type == PrimitiveType::SByte || type == PrimitiveType::Int16
        || type == PrimitiveType::Int32 || type == PrimitiveType::Int64;
}

int32_t LoadInt32(const uint8_t* p)
{
    uint32_t v
        = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    return static_cast<int32_t>(v);
}

// The first pass: records into tables, through the message end.
class Parser {
public:
    Parser(std::span<const uint8_t> stream, Tables& tables,
        std::vector<NrbfRecordSpan>* layout = nullptr)
        : data(stream.data())
        , size(stream.size())
        , objects(tables.objects)
        , values(tables.values)
        , elements(tables.elements)
        , classes(tables.classes)
        , members(tables.members)
        , layout(layout)
        , objectIndex(tables.objectIndex)
        , libraries(tables.libraries)
    {
        tables.Reset(size);
    }

    // false when the stream is not well formed up to its message end; reason says why.
    bool Parse()
    {
        if (size > std::numeric_limits<int32_t>::max())
            return Fail("a stream larger than 2 GiB");
        if (!ReadHeader())
            return false;
        for (;;) {
            size_t start = pos;
            uint8_t code = 0;
            if (!ReadByte(code))
                return false;
            auto type = static_cast<RecordType>(code);
            int32_t id = 0;
            if (type == RecordType::MessageEnd) {
                end = pos;
                Note(type, 0, start);
                return ResolveReferences();
            }
            if (type == RecordType::BinaryLibrary) {
                if (!ReadLibrary(id))
                    return false;
            } else if (IsObjectRecord(type)) {
                if (!ParseObject(type, 0, id))
                    return false;
            } else {
                return Fail("a record that cannot stand at the top level of a stream");
            }
            Note(type, id, start);
        }
    }

    bool Fail(std::string_view why)
    {
        if (reason.empty()) {
            reason = why;
            failAt = pos;
        }
        return false;
    }

    const Object* FindObject(int32_t id) const
    {
        const uint32_t* index = objectIndex.Find(id);
        return index ? &objects[*index] : nullptr;
    }

    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    size_t end = 0; // bytes through the message end, once parsed
    int32_t rootId = 0;
    std::string_view reason;
    size_t failAt = 0;

    std::vector<Object>& objects;
    std::vector<Value>& values;
    std::vector<Element>& elements;
    std::vector<ClassInfo>& classes;
    std::vector<Member>& members;

private:
    static bool IsObjectRecord(RecordType type)
    {
        switch (type) {
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString:
            return true;
        default:
            return false;
        }
    }

    void Note(RecordType type, int32_t id, size_t start)
    {
        if (layout)
            layout->push_back({type, id, start, pos - start});
    }

    bool ReadByte(uint8_t& out)
    {
        if (pos >= size)
            return Fail("the stream ends before its message end");
        out = data[pos++];
        return true;
    }

    bool ReadInt32(int32_t& out)
    {
        if (size - pos < 4)
            return Fail("the stream ends before its message end");
        out = LoadInt32(data + pos);
        pos += 4;
        return true;
    }

    // An id of an object or library: any int32 but 0.
    bool ReadId(int32_t& out)
    {
        if (!ReadInt32(out))
            return false;
        return out != 0 || Fail("an object or library id of 0");
    }

    bool ReadCount(int32_t& out)
    {
        if (!ReadInt32(out))
            return false;
        return out >= 0 || Fail("a negative length or count");
    }

    // A string with its 7-bit-encoded length, as a view into the stream.
    bool ReadString(std::string_view& out)
    {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = 0;
            if (!ReadByte(b))
                return false;
            if (shift == 28 && b > 0x07)
                return Fail("a string length that does not fit 31 bits");
            length |= uint32_t{b & 0x7Fu} << shift;
            if (!(b & 0x80))
                break;
        }
        if (length > size - pos)
            return Fail("a string longer than the rest of the stream");
        out = std::string_view(reinterpret_cast<const char*>(data + pos), length);
        pos += length;
        return true;
    }

    bool ReadPrimitiveType(PrimitiveType& out)
    {
        uint8_t code = 0;
        if (!ReadByte(code))
            return false;
        out = static_cast<PrimitiveType>(code);
        return IsFixedPrimitive(out) || Fail("a primitive type this reader does not carry");
    }

    bool ReadPrimitive(PrimitiveType type, Value& out)
    {
        const int width = nrbf::PrimitiveSize(type);
        if (width == 0)
            return Fail("a primitive type this reader does not carry");
        if (size - pos < static_cast<size_t>(width))
            return Fail("the stream ends before its message end");
        out.kind = ValueKind::Primitive;
        out.type = type;
        if (type == PrimitiveType::Int32) { // the common cases first
            out.number = LoadInt32(data + pos);
            pos += 4;
            return true;
        }
        if (type == PrimitiveType::Byte) {
            out.number = data[pos++];
            return true;
        }
        uint64_t bits = 0;
        for (int i = 0; i < width; ++i)
            bits |= uint64_t{data[pos + i]} << (8 * i);
        pos += width;
        if (IsSigned(type) && width < 8) {
            const uint64_t sign = uint64_t{1} << (8 * width - 1);
            bits = (bits ^ sign) - sign;
        }
        out.number = static_cast<int64_t>(bits);
        return true;
    }

    bool ReadHeader()
    {
        uint8_t code = 0;
        int32_t headerId = 0, major = 0, minor = 0;
        if (!ReadByte(code))
            return false;
        if (static_cast<RecordType>(code) != RecordType::SerializedStreamHeader)
            return Fail("the stream does not start with a stream header");
        if (!ReadInt32(rootId) || !ReadInt32(headerId) || !ReadInt32(major) || !ReadInt32(minor))
            return false;
        if (major != nrbf::kMajorVersion || minor != nrbf::kMinorVersion)
            return Fail("a format version other than 1.0");
        Note(RecordType::SerializedStreamHeader, rootId, 0);
        return true;
    }

    bool ReadLibrary(int32_t& id)
    {
        std::string_view name;
        if (!ReadId(id) || !ReadString(name))
            return false;
        return libraries.Insert(id, 0) || Fail("a library id defined twice");
    }

    bool RequireLibrary(int32_t id)
    {
        return libraries.Find(id) != nullptr || Fail("a reference to a library not yet defined");
    }

    bool Register(int32_t id, const Object& object)
    {
        if (objects.size() >= std::numeric_limits<uint32_t>::max())
            return Fail("too many objects");
        if (!objectIndex.Insert(id, static_cast<uint32_t>(objects.size())))
            return Fail("an object id defined twice");
        objects.push_back(object);
        return true;
    }

    // The type information that follows a member's binary type (or an array's element type).
    bool ReadAdditionalInfo(BinaryType type, PrimitiveType& primitive)
    {
        std::string_view name;
        int32_t library = 0;
        switch (type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            return ReadPrimitiveType(primitive);
        case BinaryType::SystemClass:
            return ReadString(name);
        case BinaryType::Class:
            return ReadString(name) && ReadId(library) && RequireLibrary(library);
        case BinaryType::String:
        case BinaryType::Object:
        case BinaryType::ObjectArray:
        case BinaryType::StringArray:
            return true;
        }
        return Fail("an unknown member type");
    }

    // A class record with its member names and types, then its values.
    bool ReadClassWithTypes(RecordType type, int depth, int32_t& id)
    {
        std::string_view className;
        int32_t memberCount = 0;
        if (!ReadId(id) || !ReadString(className) || !ReadCount(memberCount))
            return false;
        // Every member takes at least two bytes of metadata, so a count beyond the rest of the
        // stream is a lie, and refusing it keeps the tables below bounded by the input.
        if (static_cast<size_t>(memberCount) > (size - pos) / 2)
            return Fail("more members than the stream has bytes");
        ClassInfo info;
        info.firstMember = static_cast<uint32_t>(members.size());
        info.memberCount = static_cast<uint32_t>(memberCount);
        for (int32_t i = 0; i < memberCount; ++i) {
            Member member;
            if (!ReadString(member.name))
                return false;
            members.push_back(member);
        }
        for (int32_t i = 0; i < memberCount; ++i) {
            uint8_t code = 0;
            if (!ReadByte(code))
                return false;
            if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray))
                return Fail("an unknown member type");
            members[info.firstMember + i].type = static_cast<BinaryType>(code);
        }
        for (int32_t i = 0; i < memberCount; ++i) {
            Member& member = members[info.firstMember + i];
            if (!ReadAdditionalInfo(member.type, member.primitive))
                return false;
        }
        if (type == RecordType::ClassWithMembersAndTypes) {
            int32_t library = 0;
            if (!ReadId(library) || !RequireLibrary(library))
                return false;
        }
        classes.push_back(info);
        return ReadClassValues(static_cast<uint32_t>(classes.size() - 1), depth, id);
    }

    bool ReadClassWithId(int depth, int32_t& id)
    {
        int32_t metadataId = 0;
        if (!ReadId(id) || !ReadId(metadataId))
            return false;
        const Object* metadata = FindObject(metadataId);
        if (!metadata || metadata->kind != ObjectKind::Class)
            return Fail("class metadata referred to before it is defined");
        return ReadClassValues(metadata->classIndex, depth, id);
    }

    bool ReadClassValues(uint32_t classIndex, int depth, int32_t id)
    {
        const ClassInfo info = classes[classIndex];
        // Each value takes at least one byte.
        if (info.memberCount > size - pos)
            return Fail("the stream ends before its message end");
        Object object;
        object.kind = ObjectKind::Class;
        object.classIndex = classIndex;
        object.first = static_cast<uint32_t>(values.size());
        object.count = info.memberCount;
        if (!Register(id, object))
            return false;
        // Slots first: values of objects nested inline are appended after them.
        values.resize(values.size() + info.memberCount);
        for (uint32_t i = 0; i < info.memberCount; ++i) {
            const Member member = members[info.firstMember + i];
            if (member.type == BinaryType::Primitive) {
                // Nothing is appended while a primitive is read, so it may go straight in.
                if (!ReadPrimitive(member.primitive, values[object.first + i]))
                    return false;
                continue;
            }
            // The common case, a reference, also appends nothing.
            if (pos + 5 <= size && data[pos] == static_cast<uint8_t>(RecordType::MemberReference)) {
                const int32_t target = LoadInt32(data + pos + 1);
                if (target == 0)
                    return Fail("an object or library id of 0");
                pos += 5;
                Value& slot = values[object.first + i];
                slot.kind = ValueKind::Reference;
                slot.number = target;
                continue;
            }
            Value value;
            int32_t nullRun = 0;
            if (!ReadValueRecord(depth, member.type == BinaryType::Object, false, value, nullRun))
                return false;
            values[object.first + i] = value;
        }
        return true;
    }

    // The elements of an object or string array, null runs included.
    bool ReadElements(int32_t id, int32_t length, bool allowPrimitives, int depth)
    {
        std::vector<Element> own;
        own.reserve(std::min<size_t>(
            static_cast<size_t>(length), (size - pos) / 5)); // a reference is 5 bytes
        int64_t position = 0;
        while (position < length) {
            Value value;
            int32_t nullRun = 0;
            if (!ReadValueRecord(depth, allowPrimitives, true, value, nullRun))
                return false;
            if (nullRun > 0) {
                if (nullRun > length - position)
                    return Fail("a run of nulls past the end of its array");
                position += nullRun;
                continue;
            }
            if (value.kind != ValueKind::Null)
                own.push_back({static_cast<int32_t>(position), value});
            ++position;
        }
        Object object;
        object.kind = ObjectKind::ObjectArray;
        object.first = static_cast<uint32_t>(elements.size());
        object.count = static_cast<uint32_t>(own.size());
        object.length = length;
        elements.insert(elements.end(), own.begin(), own.end());
        return Register(id, object);
    }

    bool ReadPrimitiveElements(int32_t id, int32_t length, PrimitiveType type)
    {
        const auto width = static_cast<uint64_t>(nrbf::PrimitiveSize(type));
        if (static_cast<uint64_t>(length) * width > size - pos)
            return Fail("an array longer than the rest of the stream");
        Object object;
        object.kind = ObjectKind::PrimitiveArray;
        object.elementType = type;
        object.first = static_cast<uint32_t>(pos);
        object.length = length;
        pos += static_cast<size_t>(length * width);
        return Register(id, object);
    }

    bool ReadBinaryArray(int depth, int32_t& id)
    {
        uint8_t layoutCode = 0, typeCode = 0;
        int32_t rank = 0, length = 0;
        if (!ReadId(id) || !ReadByte(layoutCode) || !ReadInt32(rank))
            return false;
        if (static_cast<BinaryArrayType>(layoutCode) != BinaryArrayType::Single || rank != 1)
            return Fail("an array that is not one-dimensional and zero-based");
        if (!ReadCount(length) || !ReadByte(typeCode))
            return false;
        if (typeCode > static_cast<uint8_t>(BinaryType::PrimitiveArray))
            return Fail("an unknown array element type");
        auto type = static_cast<BinaryType>(typeCode);
        PrimitiveType primitive = PrimitiveType::None;
        if (!ReadAdditionalInfo(type, primitive))
            return false;
        if (type == BinaryType::Primitive)
            return ReadPrimitiveElements(id, length, primitive);
        return ReadElements(id, length, type == BinaryType::Object, depth);
    }

    // One object record whose type code has been read; its id in `id`.
    bool ParseObject(RecordType type, int depth, int32_t& id)
    {
        if (depth > kMaxDepth)
            return Fail("objects nested too deeply");
        switch (type) {
        case RecordType::ClassWithId:
            return ReadClassWithId(depth, id);
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
            return ReadClassWithTypes(type, depth, id);
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
            // Only written when a formatter is told to leave types out; ours never are.
            return Fail("a class record without member types");
        case RecordType::BinaryObjectString: {
            std::string_view text;
            if (!ReadId(id) || !ReadString(text))
                return false;
            Object object;
            object.kind = ObjectKind::String;
            return Register(id, object);
        }
        case RecordType::ArraySinglePrimitive: {
            int32_t length = 0;
            PrimitiveType primitive = PrimitiveType::None;
            if (!ReadId(id) || !ReadCount(length) || !ReadPrimitiveType(primitive))
                return false;
            return ReadPrimitiveElements(id, length, primitive);
        }
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString: {
            int32_t length = 0;
            if (!ReadId(id) || !ReadCount(length))
                return false;
            return ReadElements(id, length, type == RecordType::ArraySingleObject, depth);
        }
        case RecordType::BinaryArray:
            return ReadBinaryArray(depth, id);
        default:
            return Fail("an unexpected record");
        }
    }

    // The length of a run of nulls in an array; it must be positive.
    bool ReadNullRun(RecordType type, int32_t& nullRun)
    {
        if (type == RecordType::ObjectNullMultiple256) {
            uint8_t count = 0;
            if (!ReadByte(count))
                return false;
            nullRun = count;
        } else if (!ReadInt32(nullRun)) {
            return false;
        }
        return nullRun > 0 || Fail("a run of nulls that is not positive");
    }

    // A member value or array element written as a record: a reference, a null (or, in arrays,
    // a run of nulls), a typed primitive where the declared type allows one, or an object
    // written inline. Library records may come first.
    bool ReadValueRecord(int depth, bool allowPrimitive, bool inArray, Value& out, int32_t& nullRun)
    {
        for (;;) {
            uint8_t code = 0;
            if (!ReadByte(code))
                return false;
            auto type = static_cast<RecordType>(code);
            switch (type) {
            case RecordType::MemberReference: {
                int32_t id = 0;
                if (!ReadId(id))
                    return false;
                out = {ValueKind::Reference, PrimitiveType::None, id};
                return true;
            }
            case RecordType::ObjectNull:
                out = {};
                return true;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple:
                return inArray ? ReadNullRun(type, nullRun)
                               : Fail("a run of nulls outside an array");
            case RecordType::MemberPrimitiveTyped: {
                if (!allowPrimitive)
                    return Fail("a typed primitive where an object belongs");
                PrimitiveType primitive = PrimitiveType::None;
                return ReadPrimitiveType(primitive) && ReadPrimitive(primitive, out);
            }
            case RecordType::BinaryLibrary: {
                int32_t library = 0;
                if (!ReadLibrary(library))
                    return false;
                continue;
            }
            default:
                if (!IsObjectRecord(type))
                    return Fail("an unexpected record where a value belongs");
                int32_t id = 0;
                if (!ParseObject(type, depth + 1, id))
                    return false;
                out = {ValueKind::Reference, PrimitiveType::None, id};
                return true;
            }
        }
    }

    // Every reference points at an object of the stream, and the root is one of them.
    bool ResolveReferences()
    {
        auto resolves = [this](const Value& v) {
            return v.kind != ValueKind::Reference
                || objectIndex.Find(static_cast<int32_t>(v.number));
        };
        for (const Value& v : values)
            if (!resolves(v))
                return Fail("a reference to an object the stream does not hold");
        for (const Element& e : elements)
            if (!resolves(e.value))
                return Fail("a reference to an object the stream does not hold");
        return FindObject(rootId) != nullptr || Fail("a root object the stream does not hold");
    }

    std::vector<NrbfRecordSpan>* layout;
    IdIndex& objectIndex;
    IdIndex& libraries;
};

// What a class's members make of it, found once per class.
enum class Shape : uint8_t { Unknown, Other, List, Current, Previous };

struct ShapeInfo {
    Shape shape = Shape::Unknown;
    uint8_t slot[6] = {}; // member index of each field, in the order of NrbfFormat.h's names
};

// Finds each field among the members, whatever their order; false unless the members are
// exactly those fields.
bool MatchFields(
    const Member* members, uint32_t count, std::span<const std::string_view> fields, uint8_t* slot)
{
    if (count != fields.size())
        return false;
    uint32_t seen = 0;
    for (size_t f = 0; f < fields.size(); ++f) {
        uint32_t found = count;
        for (uint32_t m = 0; m < count; ++m) {
            if (members[m].name == fields[f]) {
                found = m;
                break;
            }
        }
        if (found == count || (seen & (1u << found)))
            return false;
        seen |= 1u << found;
        slot[f] = static_cast<uint8_t>(found);
    }
    return true;
}

// The second pass: from the root to the records.
class Mapper {
public:
    explicit Mapper(const Parser& parser)
        : p(parser)
        , shapes(parser.classes.size())
    {
        budget = parser.end;
    }

    std::optional<RecordList> Map()
    {
        const Object* root = p.FindObject(p.rootId);
        int32_t size = 0;
        const Object* items = ListItems(*root, size);
        if (!items || items->kind != ObjectKind::ObjectArray)
            return Refuse("the root object is not a list of objects");
        if (!Spend(static_cast<size_t>(size)))
            return std::nullopt;

        // Elements are stored in ascending position without nulls, so a list whose first
        // `size` slots are all filled has its first `size` stored elements at 0 … size − 1.
        if (items->count < static_cast<uint32_t>(size)
            || (size > 0 && p.elements[items->first + size - 1].position != size - 1))
            return Refuse("a null record in the list");
        if (size == 0) // nothing tells the forms apart but class names: the current form
            return RecordList{std::vector<phraseState2>{}};

        const Object* first = RecordAt(*items, 0);
        if (!first)
            return Refuse("a list element that is not a phrase record");
        if (Of(*first).shape == Shape::Current)
            return ReadAll<phraseState2>(*items, size, Shape::Current);
        return ReadAll<phraseState>(*items, size, Shape::Previous);
    }

    std::string_view reason;

private:
    std::optional<RecordList> Refuse(std::string_view why)
    {
        if (reason.empty())
            reason = why;
        return std::nullopt;
    }

    bool Spend(size_t units)
    {
        if (units > budget) {
            Refuse("more values than the stream can hold");
            return false;
        }
        budget -= units;
        return true;
    }

    const ShapeInfo& Of(const Object& object)
    {
        ShapeInfo& info = shapes[object.classIndex];
        if (info.shape != Shape::Unknown)
            return info;
        const ClassInfo& c = p.classes[object.classIndex];
        const Member* m = p.members.data() + c.firstMember;
        if (MatchFields(m, c.memberCount, nrbf::kListMembers, info.slot))
            info.shape = Shape::List;
        else if (MatchFields(m, c.memberCount, nrbf::kCurrentMembers, info.slot))
            info.shape = Shape::Current;
        else if (MatchFields(m, c.memberCount, nrbf::kPreviousMembers, info.slot))
            info.shape = Shape::Previous;
        else
            info.shape = Shape::Other;
        return info;
    }

    const Value& Field(const Object& object, const ShapeInfo& info, int field) const
    {
        return p.values[object.first + info.slot[field]];
    }

    static bool AsInt32(const Value& v, int32_t& out)
    {
        if (v.kind != ValueKind::Primitive || v.type != PrimitiveType::Int32)
            return false;
        out = static_cast<int32_t>(v.number);
        return true;
    }

    const Object* Target(const Value& v) const
    {
        return v.kind == ValueKind::Reference ? p.FindObject(static_cast<int32_t>(v.number))
                                              : nullptr;
    }

    // The backing array of a List<T>-shaped object and its count; nullptr when the object is not
    // such a list or its count does not fit its array.
    const Object* ListItems(const Object& object, int32_t& size)
    {
        if (object.kind != ObjectKind::Class)
            return nullptr;
        const ShapeInfo& info = Of(object);
        int32_t version = 0;
        if (info.shape != Shape::List || !AsInt32(Field(object, info, 1), size)
            || !AsInt32(Field(object, info, 2), version))
            return nullptr;
        const Object* items = Target(Field(object, info, 0));
        if (!items
            || (items->kind != ObjectKind::ObjectArray && items->kind != ObjectKind::PrimitiveArray)
            || size < 0 || size > items->length)
            return nullptr;
        return items;
    }

    const Object* RecordAt(const Object& items, int32_t index) const
    {
        const Object* record = Target(p.elements[items.first + index].value);
        return record && record->kind == ObjectKind::Class ? record : nullptr;
    }

    // A history list: null reads as empty; otherwise a list of `type` values.
    template <typename T> bool History(const Value& v, PrimitiveType type, std::vector<T>& out)
    {
        if (v.kind == ValueKind::Null)
            return true;
        const Object* list = Target(v);
        int32_t size = 0;
        const Object* items = list ? ListItems(*list, size) : nullptr;
        if (!items || items->kind != ObjectKind::PrimitiveArray || items->elementType != type)
            return false;
        if (!Spend(static_cast<size_t>(size)))
            return false;
        const uint8_t* bytes = p.data + items->first;
        if constexpr (sizeof(T) == 1) {
            out.assign(bytes, bytes + size);
        } else {
            out.resize(static_cast<size_t>(size));
            for (int32_t i = 0; i < size; ++i)
                out[i] = LoadInt32(bytes + 4 * i);
        }
        return true;
    }

    bool Fill(const Object& record, const ShapeInfo& info, phraseState2& out)
    {
        const Value& state = Field(record, info, 4);
        if (state.kind != ValueKind::Primitive || state.type != PrimitiveType::Byte)
            return false;
        out.state = static_cast<uint8_t>(state.number);
        return AsInt32(Field(record, info, 0), out.questionIter)
            && AsInt32(Field(record, info, 1), out.answerIter)
            && AsInt32(Field(record, info, 5), out.btime)
            && History(Field(record, info, 2), PrimitiveType::Byte, out.learn)
            && History(Field(record, info, 3), PrimitiveType::Byte, out.listen);
    }

    bool Fill(const Object& record, const ShapeInfo& info, phraseState& out)
    {
        return AsInt32(Field(record, info, 0), out.questionIter)
            && AsInt32(Field(record, info, 1), out.answerIter)
            && AsInt32(Field(record, info, 4), out.state)
            && History(Field(record, info, 2), PrimitiveType::Int32, out.learn)
            && History(Field(record, info, 3), PrimitiveType::Int32, out.listen);
    }

    template <typename Record>
    std::optional<RecordList> ReadAll(const Object& items, int32_t size, Shape shape)
    {
        std::vector<Record> records(static_cast<size_t>(size));
        for (int32_t i = 0; i < size; ++i) {
            const Object* record = RecordAt(items, i);
            if (!record)
                return Refuse("a list element that is not a phrase record");
            const ShapeInfo& info = Of(*record);
            if (info.shape != shape)
                return Refuse("a list element that is not a phrase record of the list's form");
            if (!Fill(*record, info, records[i]))
                return Refuse("a phrase record whose fields have other types");
        }
        return RecordList{std::move(records)};
    }

    const Parser& p;
    std::vector<ShapeInfo> shapes;
    size_t budget = 0; // records and history entries still allowed
};

void Report(NrbfReadError* outError, size_t offset, std::string_view reason)
{
    if (outError)
        *outError = {offset, reason};
}

} // namespace

std::optional<RecordList> NrbfRead(std::span<const uint8_t> stream, NrbfReadError* outError)
{
    Tables& tables = ThreadTables();
    std::optional<RecordList> records;
    Parser parser(stream, tables);
    if (!parser.Parse()) {
        Report(outError, parser.failAt, parser.reason);
    } else {
        Mapper mapper(parser);
        records = mapper.Map();
        if (!records)
            Report(outError, parser.end, mapper.reason);
    }
    tables.TrimAfterUse();
    return records;
}

std::optional<RecordList> NrbfRead(std::span<const uint8_t> stream)
{
    return NrbfRead(stream, nullptr);
}

std::optional<std::vector<NrbfRecordSpan>> NrbfLayout(
    std::span<const uint8_t> stream, NrbfReadError* outError)
{
    Tables& tables = ThreadTables();
    std::vector<NrbfRecordSpan> layout;
    Parser parser(stream, tables, &layout);
    const bool ok = parser.Parse();
    if (!ok)
        Report(outError, parser.failAt, parser.reason);
    tables.TrimAfterUse();
    if (!ok)
        return std::nullopt;
    return layout;
}

} // namespace mirvella::codec
