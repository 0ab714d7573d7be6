#pragma once
// Record definitions: how the bytes of a record buffer divide into typed fields, which memos go
// with it and which keys order it. A table is described once; every driver reads and writes the
// buffer through its definition.
//
// The buffer is a packed struct whose fixed part starts at offset 0 and matches the stored layout
// byte for byte; memos are further members of the same struct, after the fixed part:
//
//   #pragma pack(push, 1)
//   struct MsgTextBuffer {
//       std::uint32_t MSGNUMBER;
//       std::int32_t DATE;
//       std::int32_t TIME;
//       rt::Str<64000> MESSAGE;     // the memo, not part of the 12-byte record
//   };
//   #pragma pack(pop)
//
// Buffers are thread_local: a definition never owns one, a File asks for the calling thread's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class FieldType : std::uint8_t {
    Byte,     // unsigned 8 bits
    Short,    // signed 16 bits
    UShort,   // unsigned 16 bits
    Long,     // signed 32 bits
    ULong,    // unsigned 32 bits
    Real,     // 8-byte IEEE double
    Decimal,  // packed decimal: (size*2 - 1) digits, sign in the last nibble (0xD negative)
    String,   // fixed, blank padded
    CString,  // zero terminated within its size
    Date,     // signed 32-bit day number
    Time,     // signed 32-bit clock value
    Group,    // a name for the bytes of the fields it overlays; never a key component
};

struct FieldDef {
    std::string name;  // without the prefix: "MSGNUMBER"
    FieldType type;
    std::size_t offset;     // in the record
    std::size_t size;       // of one element
    std::size_t count = 1;  // array elements (1 = not an array)
    int places = 0;         // decimals of a Decimal field
    std::string external;   // its column in an outside file (dBase) when that differs from name
};

struct KeyComponent {
    std::size_t field;  // index into fields
    bool descending = false;
};

struct KeyDef {
    std::string name;  // "IdKey"
    std::vector<KeyComponent> components;
    bool unique = true;
    bool noCase = false;  // string components compare without regard to case (code page 1252)
};

struct MemoDef {
    std::string name;
    std::size_t offset;    // in the buffer, at or after the record's size
    std::size_t capacity;  // bytes
};

enum class ClearTo : int { Low = -1, Zero = 0, High = 1 };

class RecordDef {
  public:
    RecordDef(std::string prefix, std::size_t size) : prefix_(std::move(prefix)), size_(size) {}

    // Definition, in the order of the stored layout. Return the new item's index.
    std::size_t addField(std::string name, FieldType type, std::size_t offset, std::size_t size,
                         std::size_t count = 1, int places = 0);
    std::size_t addGroup(std::string name, std::size_t offset, std::size_t size);
    // Components name fields; a leading '-' makes one descending: {"-DATE", "-TIME"}.
    std::size_t addKey(std::string name, std::vector<std::string_view> components, bool unique = true,
                       bool noCase = false);
    std::size_t addMemo(std::string name, std::size_t offset, std::size_t capacity);
    // The column of an outside file that a field maps to, when its name differs.
    void setExternalName(std::size_t field, std::string column) {
        fields_.at(field).external = std::move(column);
    }

    const std::string& prefix() const { return prefix_; }
    std::size_t size() const { return size_; }
    const std::vector<FieldDef>& fields() const { return fields_; }
    const std::vector<KeyDef>& keys() const { return keys_; }
    const std::vector<MemoDef>& memos() const { return memos_; }
    // Index of a field or key by name without the prefix, case-insensitive; -1 when absent.
    int fieldIndex(std::string_view name) const;
    int keyIndex(std::string_view name) const;

    // A fingerprint of the layout (fields, keys, memos): files store it to notice a changed
    // definition.
    std::string signature() const;

    // The key's value in a byte-comparable form: comparing two encodings with memcmp orders the
    // records as the key does (descending components inverted, case-insensitive strings folded).
    std::string encodeKey(std::size_t key, const void* record) const;
    // The same into `out`, whose memory is reused.
    void encodeKey(std::size_t key, const void* record, std::string& out) const;

    // CLEAR of the whole record (every field but groups) or of one field: Zero gives blanks and
    // zeros, Low and High the lowest and highest value of each type.
    void clear(void* record, ClearTo to = ClearTo::Zero) const;
    void clearField(void* record, std::size_t field, ClearTo to = ClearTo::Zero) const;
    // Blank memos.
    void clearMemos(void* buffer) const;

    // The fixed part compared byte for byte.
    bool sameRecord(const void* a, const void* b) const;

    // Numeric value of a numeric, date or time field element; text of a string field (clipped).
    double numberOf(const void* record, std::size_t field, std::size_t element = 0) const;
    std::string textOf(const void* record, std::size_t field, std::size_t element = 0) const;

  private:
    std::string prefix_;
    std::size_t size_;
    std::vector<FieldDef> fields_;
    std::vector<KeyDef> keys_;
    std::vector<MemoDef> memos_;
};

// Defines a field from a member of the buffer struct.
#define QY_FIELD(def, Struct, member, type) \
    (def).addField(#member, (type), offsetof(Struct, member), sizeof(Struct::member))
#define QY_ARRAY(def, Struct, member, type, count) \
    (def).addField(#member, (type), offsetof(Struct, member), sizeof(Struct::member) / (count), (count))
#define QY_GROUP(def, Struct, member) \
    (def).addGroup(#member, offsetof(Struct, member), sizeof(Struct::member))
#define QY_MEMO(def, Struct, member) (def).addMemo(#member, offsetof(Struct, member), sizeof(Struct::member))

}  // namespace rt
