#pragma once
// The numbers of the MS-NRBF binary format that the record-list reader and writer share: record
// kinds, member kinds and primitive kinds, the size of each fixed-width primitive, and the member
// names of the classes a record list is made of.

#include <cstdint>
#include <string_view>

namespace mirvella::codec::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// How a member's type is described in a class record.
enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    None = 0, // not a primitive (our own marker; never written)
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// BinaryArray layouts; only the plain one-dimensional, zero-based form is ever needed here.
enum class BinaryArrayType : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// Bytes of a fixed-width primitive; 0 for the variable-width ones (Char, Decimal) and for codes
// that are not primitives at all.
constexpr int PrimitiveSize(PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
        return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
        return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
        return 4;
    case PrimitiveType::Double:
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
        return 8;
    default:
        return 0;
    }
}

// Member names in the order a formatter writes them: a List<T>, and the two record forms.
inline constexpr std::string_view kListMembers[] = {"_items", "_size", "_version"};
inline constexpr std::string_view kCurrentMembers[]
    = {"questionIter", "answerIter", "learn", "listen", "state", "btime"};
inline constexpr std::string_view kPreviousMembers[]
    = {"questionIter", "answerIter", "learn", "listen", "state"};

constexpr int32_t kHeaderId = -1; // the header id a formatter writes when it sends no headers
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;

} // namespace mirvella::codec::nrbf
