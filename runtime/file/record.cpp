/*
 * Describes a record as fields at byte offsets and works on raw record buffers through that
 * description. Fields are added first, because addKey resolves its component names to field
 * indexes at once. encodeKey then turns a record into a byte string whose plain unsigned byte
 * order is the order of the key, so whoever compares keys needs no knowledge of types. The other
 * methods clear fields to their limits or to neutral values, read them as numbers or text, and
 * condense the layout into a signature.
 */
#include "runtime/file/record.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "runtime/core/cp1252.h"
#include "runtime/core/str.h"

namespace rt {
namespace {

template <class T>
T load(const void* record, std::size_t offset) {
    T v;
    // Copied byte by byte because a field may start at an offset that is not aligned for T.
    std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
    return v;
}

template <class T>
void store(void* record, std::size_t offset, T v) {
    std::memcpy(static_cast<char*>(record) + offset, &v, sizeof v);
}

// Puts the most significant byte first so that comparing bytes compares numbers: 0x1234 in two
// bytes becomes 12 34.
void appendBigEndian(std::string& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Case-insensitive keys fold with the code page's upper case, except that y with diaeresis and its
// capital both go to 0xFF: a buffer cleared to its highest value must still sort after every text.
std::uint8_t keyFold(std::uint8_t c) {
    if (c == 0xFF || c == 0x9F) return 0xFF;
    return cp1252::upperTable()[c];
}

// Packed decimal, two digits to a byte: the bytes 12 34 5C with two places give the digits 12345
// and the value 123.45.
double decimalValue(const unsigned char* p, std::size_t size, int places) {
    // Nibbles hold digits from the most significant one; the last nibble is the sign.
    double v = 0;
    for (std::size_t i = 0; i < size * 2 - 1; ++i) {
        const int nibble = (i % 2 == 0) ? (p[i / 2] >> 4) : (p[i / 2] & 0x0F);
        // A nibble that is no digit counts as 0, so a field with stray content still gives a
        // number.
        v = v * 10 + (nibble > 9 ? 0 : nibble);
    }
    // Only D makes the value negative; other sign nibbles read as positive.
    const bool negative = (p[size - 1] & 0x0F) == 0x0D;
    v /= std::pow(10.0, places);
    return negative ? -v : v;
}

// The reverse of decimalValue: 123.45 with two places in three bytes is scaled to 12345 and stored
// as 12 34 5C.
void storeDecimal(unsigned char* p, std::size_t size, int places, double value) {
    const bool negative = value < 0;
    double scaled = std::round(std::fabs(value) * std::pow(10.0, places));
    std::memset(p, 0, size);
    const std::size_t digits = size * 2 - 1;
    // Fills from the last digit to the first. Even positions are high nibbles and odd ones low
    // nibbles; the low nibble of the last byte stays free for the sign.
    for (std::size_t i = digits; i-- > 0;) {
        const int d = static_cast<int>(std::fmod(scaled, 10.0));
        scaled = std::floor(scaled / 10);
        if (i % 2 == 0) {
            p[i / 2] |= static_cast<unsigned char>(d << 4);
        } else {
            p[i / 2] |= static_cast<unsigned char>(d);
        }
    }
    p[size - 1] |= negative ? 0x0D : 0x0C;
}

// Maps a double to an integer with the same order. A positive number gets its sign bit set, which
// puts it above the negatives; a negative one has all bits inverted, since a larger magnitude must
// sort lower. So -1.0 gives 0x400FFFFFFFFFFFFF, 0 gives 0x8000000000000000 and 1.0 gives
// 0xBFF0000000000000.
std::uint64_t realOrderBits(double d) {
    if (d == 0) d = 0.0;  // -0 equals 0: a GET for 0 must find a record that holds -0
    const auto u = std::bit_cast<std::uint64_t>(d);
    return (u >> 63) ? ~u : u ^ (1ull << 63);
}

}  // namespace

std::size_t RecordDef::addField(std::string name, FieldType type, std::size_t offset, std::size_t size,
                                std::size_t count, int places) {
    // `size` is that of one element: 3 elements of 4 bytes at offset 10 need a record of at least
    // 22 bytes. Overlapping fields are accepted.
    if (offset + size * count > size_) throw std::logic_error("field " + name + " lies outside its record");
    fields_.push_back(FieldDef{std::move(name), type, offset, size, count, places, {}});
    // The index is the field's identity for keys and for clearField, numberOf and textOf.
    return fields_.size() - 1;
}

std::size_t RecordDef::addGroup(std::string name, std::size_t offset, std::size_t size) {
    return addField(std::move(name), FieldType::Group, offset, size);
}

// A component is a field name with an optional sign in front: "-name" sorts descending, "+name" or
// "name" ascending. The key is added only after every component is resolved, so a throw leaves the
// existing keys unchanged.
std::size_t RecordDef::addKey(std::string name, std::vector<std::string_view> components, bool unique,
                              bool noCase) {
    KeyDef key{std::move(name), {}, unique, noCase};
    for (std::string_view c : components) {
        const bool desc = !c.empty() && c.front() == '-';
        if (desc || (!c.empty() && c.front() == '+')) c.remove_prefix(1);
        const int f = fieldIndex(c);
        // Groups are refused because encodeKey adds no bytes for them.
        if (f < 0 || fields_[f].type == FieldType::Group) {
            throw std::logic_error("key " + key.name + " names no field " + std::string(c));
        }
        key.components.push_back(KeyComponent{static_cast<std::size_t>(f), desc});
    }
    keys_.push_back(std::move(key));
    return keys_.size() - 1;
}

// The offset counts from the buffer that clearMemos receives and is not checked against the record
// size.
std::size_t RecordDef::addMemo(std::string name, std::size_t offset, std::size_t capacity) {
    memos_.push_back(MemoDef{std::move(name), offset, capacity});
    return memos_.size() - 1;
}

namespace {
bool sameName(std::string_view a, std::string_view b) {
    // Folding works on single characters, so names of different length cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (cp1252::fold(a[i]) != cp1252::fold(b[i])) return false;
    }
    return true;
}
}  // namespace

int RecordDef::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // With duplicate names the field added first is found.
        if (sameName(fields_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

int RecordDef::keyIndex(std::string_view name) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (sameName(keys_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

// A short fingerprint of the layout. Names are left out, so renaming a field keeps it, while
// changing a type, offset, size, field order, key or memo capacity changes the text that is
// hashed. Field types enter as their enum numbers, so renumbering FieldType changes signatures
// too.
std::string RecordDef::signature() const {
    std::string text = "R" + std::to_string(size_);
    for (const auto& f : fields_) {
        text += ";F" + std::to_string(static_cast<int>(f.type)) + "," + std::to_string(f.offset) + "," +
                std::to_string(f.size) + "," + std::to_string(f.count) + "," + std::to_string(f.places);
    }
    for (const auto& k : keys_) {
        text += ";K" + std::string(k.unique ? "u" : "d") + (k.noCase ? "i" : "c");
        for (const auto& c : k.components)
            text += "," + std::string(c.descending ? "-" : "+") + std::to_string(c.field);
    }
    for (const auto& m : memos_) text += ";M" + std::to_string(m.capacity);
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Highest nibble first with leading zeros kept, so the result has 16 characters whatever the
    // hash.
    for (int i = 15; i >= 0; --i) out += hex[(h >> (4 * i)) & 0xF];
    return out;
}

std::string RecordDef::encodeKey(std::size_t key, const void* record) const {
    std::string out;
    encodeKey(key, record, out);
    return out;
}

// Replaces `out` with the encoded key. Each component takes a fixed number of bytes for a given
// definition, so one component can never run into the next when keys are compared. An unknown key
// index throws.
void RecordDef::encodeKey(std::size_t key, const void* record, std::string& out) const {
    const KeyDef& k = keys_.at(key);
    const auto* bytes = static_cast<const unsigned char*>(record);
    out.clear();
    for (const auto& c : k.components) {
        const FieldDef& f = fields_[c.field];
        const std::size_t start = out.size();
        for (std::size_t e = 0; e < f.count; ++e) {
            const std::size_t off = f.offset + e * f.size;
            switch (f.type) {
                case FieldType::Byte:
                    out += static_cast<char>(bytes[off]);
                    break;
                case FieldType::Short:
                    // Flipping the sign bit puts negative numbers below positive ones: -1 becomes
                    // 7F FF, 0 becomes 80 00 and 1 becomes 80 01. The 32-bit types below do the
                    // same.
                    appendBigEndian(out,
                                    static_cast<std::uint16_t>(load<std::int16_t>(record, off)) ^ 0x8000u, 2);
                    break;
                case FieldType::UShort:
                    appendBigEndian(out, load<std::uint16_t>(record, off), 2);
                    break;
                case FieldType::Long:
                case FieldType::Date:
                case FieldType::Time:
                    appendBigEndian(
                        out, static_cast<std::uint32_t>(load<std::int32_t>(record, off)) ^ 0x80000000u, 4);
                    break;
                case FieldType::ULong:
                    appendBigEndian(out, load<std::uint32_t>(record, off), 4);
                    break;
                case FieldType::Real:
                    appendBigEndian(out, realOrderBits(load<double>(record, off)), 8);
                    break;
                case FieldType::Decimal:
                    // Encoded by value rather than by its nibbles, so that the sign, which is
                    // stored last, takes part in the order.
                    appendBigEndian(out, realOrderBits(decimalValue(bytes + off, f.size, f.places)), 8);
                    break;
                case FieldType::String:
                case FieldType::CString: {
                    std::size_t n = f.size;
                    if (f.type == FieldType::CString) {
                        // The search stops at the end of the field, so text that fills it without
                        // a terminator is used whole.
                        const void* nul = std::memchr(bytes + off, 0, f.size);
                        if (nul)
                            n = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) -
                                                         (bytes + off));
                    }
                    for (std::size_t i = 0; i < f.size; ++i) {
                        // Bytes after the terminator may be left over from longer text and must
                        // not affect the key: "AB", a zero and "xyz" in a field of six encode as
                        // 41 42 00 00 00 00.
                        std::uint8_t ch = i < n ? bytes[off + i] : 0;
                        if (k.noCase) ch = keyFold(ch);
                        out += static_cast<char>(ch);
                    }
                    break;
                }
                case FieldType::Group:
                    break;
            }
        }
        if (c.descending) {
            // Inverting the bytes reverses the order of this component alone: 05 and 06 become FA
            // and F9. Components before `start` keep theirs.
            for (std::size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
        }
    }
}

// Sets each element of the field to its highest, lowest or neutral value. The highest and lowest
// serve as bounds in key order, so they have to agree with encodeKey.
void RecordDef::clearField(void* record, std::size_t field, ClearTo to) const {
    const FieldDef& f = fields_.at(field);
    auto* bytes = static_cast<unsigned char*>(record);
    for (std::size_t e = 0; e < f.count; ++e) {
        const std::size_t off = f.offset + e * f.size;
        switch (f.type) {
            case FieldType::Byte:
                // Unsigned types have 0 as their lowest value, so Low and Zero coincide.
                bytes[off] = to == ClearTo::High ? 0xFF : 0;
                break;
            case FieldType::Short:
                store<std::int16_t>(record, off,
                                    to == ClearTo::High  ? std::numeric_limits<std::int16_t>::max()
                                    : to == ClearTo::Low ? std::numeric_limits<std::int16_t>::min()
                                                         : 0);
                break;
            case FieldType::UShort:
                store<std::uint16_t>(record, off, to == ClearTo::High ? 0xFFFF : 0);
                break;
            case FieldType::Long:
            case FieldType::Date:
            case FieldType::Time:
                store<std::int32_t>(record, off,
                                    to == ClearTo::High  ? std::numeric_limits<std::int32_t>::max()
                                    : to == ClearTo::Low ? std::numeric_limits<std::int32_t>::min()
                                                         : 0);
                break;
            case FieldType::ULong:
                store<std::uint32_t>(record, off, to == ClearTo::High ? 0xFFFFFFFFu : 0);
                break;
            case FieldType::Real:
                store<double>(record, off,
                              to == ClearTo::High  ? std::numeric_limits<double>::max()
                              : to == ClearTo::Low ? std::numeric_limits<double>::lowest()
                                                   : 0.0);
                break;
            case FieldType::Decimal:
                // The limits are all nines, set directly: through a double, 19 digits and more round up to
                // a power of ten that does not fit, and the field would hold zero.
                if (to == ClearTo::Zero) {
                    storeDecimal(bytes + off, f.size, f.places, 0.0);
                } else if (f.size > 0) {
                    std::memset(bytes + off, 0x99, f.size);
                    // Three bytes become 99 99 9C for +99999 or 99 99 9D for -99999.
                    bytes[off + f.size - 1] = to == ClearTo::High ? 0x9C : 0x9D;
                }
                break;
            case FieldType::String:
                // The neutral value of a fixed-length string is blanks, not zero bytes.
                std::memset(bytes + off, to == ClearTo::High ? 0xFF : to == ClearTo::Low ? 0 : ' ', f.size);
                break;
            case FieldType::CString:
                std::memset(bytes + off, to == ClearTo::High ? 0xFF : 0, f.size);
                // The last byte stays zero so that the text is still terminated.
                if (to == ClearTo::High && f.size > 0) bytes[off + f.size - 1] = 0;
                break;
            case FieldType::Group:
                for (std::size_t i = 0; i < fields_.size(); ++i) {
                    const FieldDef& inner = fields_[i];
                    // Clears the fields that lie wholly inside the group, each to the value for
                    // its own type. Groups are skipped: the group lies within its own range and
                    // would call itself without end, and the fields of a nested group are found by
                    // this loop anyway.
                    if (inner.type != FieldType::Group && inner.offset >= f.offset &&
                        inner.offset + inner.size * inner.count <= f.offset + f.size) {
                        clearField(record, i, to);
                    }
                }
                break;
        }
    }
}

void RecordDef::clear(void* record, ClearTo to) const {
    // Bytes that no field covers are zeroed, so that a cleared record compares equal to another.
    if (to == ClearTo::Zero) std::memset(record, 0, size_);
    // Runs in the order of addition, so where fields overlap the one added last decides the bytes.
    // Groups are left out because their fields have their own turn.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].type != FieldType::Group) clearField(record, i, to);
    }
}

void RecordDef::clearMemos(void* buffer) const {
    for (const auto& m : memos_) std::memset(static_cast<char*>(buffer) + m.offset, ' ', m.capacity);
}

// Compares all bytes, including those that carry no value, so two records with equal texts can
// differ in what follows a terminator.
bool RecordDef::sameRecord(const void* a, const void* b) const { return std::memcmp(a, b, size_) == 0; }

// `element` counts from 0 and is not checked against the field's count.
double RecordDef::numberOf(const void* record, std::size_t field, std::size_t element) const {
    const FieldDef& f = fields_.at(field);
    const std::size_t off = f.offset + element * f.size;
    const auto* bytes = static_cast<const unsigned char*>(record);
    switch (f.type) {
        case FieldType::Byte:
            return bytes[off];
        case FieldType::Short:
            return load<std::int16_t>(record, off);
        case FieldType::UShort:
            return load<std::uint16_t>(record, off);
        case FieldType::Long:
        case FieldType::Date:
        case FieldType::Time:
            return load<std::int32_t>(record, off);
        case FieldType::ULong:
            return load<std::uint32_t>(record, off);
        case FieldType::Real:
            return load<double>(record, off);
        case FieldType::Decimal:
            return decimalValue(bytes + off, f.size, f.places);
        case FieldType::String:
        case FieldType::CString:
        case FieldType::Group:
            // Cannot loop: textOf calls back to numberOf only for the numeric types.
            return toNumber(textOf(record, field, element));
    }
    return 0;
}

// Text without its padding; numbers are formatted from the value that numberOf gives.
std::string RecordDef::textOf(const void* record, std::size_t field, std::size_t element) const {
    const FieldDef& f = fields_.at(field);
    const std::size_t off = f.offset + element * f.size;
    const char* p = static_cast<const char*>(record) + off;
    switch (f.type) {
        case FieldType::String:
        case FieldType::Group: {
            // Only trailing blanks go; an all-blank field gives an empty string, and leading
            // blanks or zero bytes stay.
            std::size_t n = f.size;
            while (n > 0 && p[n - 1] == ' ') --n;
            return std::string(p, n);
        }
        case FieldType::CString:
            // Bounded by the field size, because text that fills the field may have no terminator.
            return std::string(p, strnlen(p, f.size));
        default: {
            const double v = numberOf(record, field, element);
            // Whole numbers print without decimals, 12 as "12", while 12.5 becomes "12.500000".
            // The limit keeps the conversion to long long in range and sends infinities to the
            // line below.
            if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
            return std::to_string(v);
        }
    }
}

}  // namespace rt
