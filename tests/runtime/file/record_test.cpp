/*
 * Checks how a rt::RecordDef turns record buffers into byte-comparable keys, clears fields to
 * limit values, compares records and derives a layout signature. The helpers at the top build raw
 * field bytes, and order() compares two encoded keys as unsigned bytes, which is the ordering that
 * the key tests rely on. One table of values in ascending key order drives two of the key tests,
 * while a packed struct with a field of each tested type drives most of the clearing and
 * comparison tests. The signature test builds a definition from a set of defaults with one setting
 * changed at a time. A definition needs its fields added before the keys that name them.
 */
#include "runtime/file/record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/str.h"

namespace {

using namespace std::string_literals;
using rt::ClearTo;
using rt::FieldType;

// Buffers hold rt::Str members, so they are filled through a plain pointer.
void fill(void* p, std::size_t n, int byte) { std::memset(p, byte, n); }

// Copies the object's bytes as they lie in memory, so the result has the machine's own byte order,
// just as a record buffer would. T must be trivially copyable, and its size sets the field width.
template <class T>
std::string bytesOf(T v) {
    std::string s(sizeof v, '\0');
    std::memcpy(s.data(), &v, sizeof v);
    return s;
}

// Blank-pads to n bytes, the form of a fixed-length String field. A longer input is cut to n,
// since resize works both ways.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Zero-pads to n bytes, the form of a CString field with its unused tail cleared.
std::string zeroed(std::string s, std::size_t n) {
    s.resize(n, '\0');
    return s;
}

// Packed decimal from its digits (all of them, most significant first) and sign.
std::string packed(const std::string& digits, bool negative = false) {
    // The sign takes the last half byte, D for negative and C otherwise. The digit count must
    // therefore be odd so that the half bytes pair up: "00150" becomes "00150C" and then the three
    // bytes 00 15 0C.
    std::string nibbles = digits + (negative ? 'D' : 'C');
    std::string out;
    for (std::size_t i = 0; i < nibbles.size(); i += 2) {
        auto value = [](char c) { return c >= 'A' ? c - 'A' + 10 : c - '0'; };
        // The shift binds tighter than the or, so the first digit of the pair lands in the high
        // half byte.
        out += static_cast<char>(value(nibbles[i]) << 4 | value(nibbles[i + 1]));
    }
    return out;
}

// Gives -1, 0 or 1. memcmp compares bytes as unsigned, so 0x80 sorts above 0x7F whatever the
// signedness of char. When one string is a prefix of the other the shorter sorts first, and 0
// means the two are identical in bytes and length.
int order(const std::string& a, const std::string& b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// One field F at offset 0, keyed alone.
struct OrderCase {
    const char* name;
    FieldType type;
    std::size_t size;
    // For a descending case the value list is written from the highest value down, because the
    // list follows the key and not the plain value.
    bool descending;
    bool noCase;
    // Field bytes, in the order the key must give; values within one inner list are equal.
    std::vector<std::vector<std::string>> ascending;
    // Digits after the decimal point, last in the struct so that cases without a decimal field can
    // leave it out of their initializer.
    int places = 0;
};

// The record is exactly as large as its single field, so the bytes of a value can be passed as a
// whole record. A leading minus on the component name makes the key descending.
rt::RecordDef singleFieldDef(const OrderCase& c) {
    rt::RecordDef def("T", c.size);
    def.addField("F", c.type, 0, c.size, 1, c.places);
    def.addKey("K", {c.descending ? "-F" : "F"}, true, c.noCase);
    return def;
}

// The values sit where a naive encoding would go wrong. On a little-endian machine 255 is stored
// as FF 00 and 256 as 00 01, so comparing raw bytes would reverse them; negative numbers would
// land above positive ones. Groups with several members hold different bytes that must give the
// same key: 0.0 and -0.0, decimal zero with either sign, letters differing in case, and a CString
// with leftover bytes after its terminator.
std::vector<OrderCase> orderCases() {
    // The parameter types fix the width: i16(-1) gives two bytes, where bytesOf(-1) would give the
    // four of an int.
    const auto i16 = [](std::int16_t v) { return bytesOf(v); };
    const auto u16 = [](std::uint16_t v) { return bytesOf(v); };
    const auto i32 = [](std::int32_t v) { return bytesOf(v); };
    const auto u32 = [](std::uint32_t v) { return bytesOf(v); };
    const auto f64 = [](double v) { return bytesOf(v); };
    const auto s4 = [](const char* v) { return padded(v, 4); };
    // Takes a plain C string, so the text ends at its first zero byte. The value with bytes after
    // the terminator is built from a std::string literal with zeroed() instead.
    const auto c5 = [](const char* v) { return zeroed(v, 5); };
    const std::int32_t minLong = std::numeric_limits<std::int32_t>::min();
    const std::int32_t maxLong = std::numeric_limits<std::int32_t>::max();
    return {
        {"byte", FieldType::Byte, 1, false, false, {{"\x00"s}, {"\x01"}, {"\x7F"}, {"\x80"}, {"\xFF"}}},
        {"short",
         FieldType::Short,
         2,
         false,
         false,
         {{i16(-32768)},
          {i16(-256)},
          {i16(-255)},
          {i16(-1)},
          {i16(0)},
          {i16(1)},
          {i16(255)},
          {i16(256)},
          {i16(32767)}}},
        {"ushort",
         FieldType::UShort,
         2,
         false,
         false,
         {{u16(0)}, {u16(1)}, {u16(255)}, {u16(256)}, {u16(65535)}}},
        {"long",
         FieldType::Long,
         4,
         false,
         false,
         {{i32(minLong)},
          {i32(-65536)},
          {i32(-256)},
          {i32(-1)},
          {i32(0)},
          {i32(1)},
          {i32(255)},
          {i32(256)},
          {i32(16777216)},
          {i32(maxLong)}}},
        {"ulong",
         FieldType::ULong,
         4,
         false,
         false,
         {{u32(0)}, {u32(1)}, {u32(256)}, {u32(0x7FFFFFFF)}, {u32(0x80000000)}, {u32(0xFFFFFFFF)}}},
        {"date",
         FieldType::Date,
         4,
         false,
         false,
         {{i32(-1)}, {i32(0)}, {i32(4)}, {i32(72687)}, {i32(72688)}}},
        {"time", FieldType::Time, 4, false, false, {{i32(1)}, {i32(100)}, {i32(360001)}, {i32(8640000)}}},
        {"real",
         FieldType::Real,
         8,
         false,
         false,
         {{f64(std::numeric_limits<double>::lowest())},
          {f64(-1e300)},
          {f64(-2.5)},
          {f64(-1)},
          {f64(-1e-300)},
          {f64(0.0), f64(-0.0)},
          {f64(1e-300)},
          {f64(1)},
          {f64(2.5)},
          {f64(1e300)},
          {f64(std::numeric_limits<double>::max())}}},
        {"decimal",
         FieldType::Decimal,
         3,
         false,
         false,
         {{packed("99999", true)},
          {packed("00150", true)},
          {packed("00001", true)},
          {packed("00000"), packed("00000", true)},
          {packed("00001")},
          {packed("00150")},
          {packed("10000")},
          {packed("99999")}},
         2},
        {"string bytes",
         FieldType::String,
         4,
         false,
         false,
         {{s4(""), s4("    ")},
          {s4("A")},
          {s4("AB")},
          {s4("B")},
          {s4("a")},
          {s4("e")},
          {s4("z")},
          {s4("\x9F")},
          {s4("\xC9")},
          {s4("\xE9")},
          {s4("\xFF")}}},
        {"string without case",
         FieldType::String,
         4,
         false,
         true,
         {{s4("")},
          {s4("a"), s4("A")},
          {s4("ab"), s4("AB"), s4("aB")},
          {s4("b"), s4("B")},
          {s4("e"), s4("E")},
          {s4("ea"), s4("EA")},
          {s4("z"), s4("Z")},
          {s4("\x9A"), s4("\x8A")},    // š Š
          {s4("\x9C"), s4("\x8C")},    // œ Œ
          {s4("\xE0"), s4("\xC0")},    // à À
          {s4("\xE8"), s4("\xC8")},    // è È
          {s4("\xE9"), s4("\xC9")},    // é É
          {s4("\xE9t"), s4("\xC9T")},  // ét ÉT
          {s4("\xFE"), s4("\xDE")},    // þ Þ
          {s4("\xDF")},                // ß has no capital
          {s4("\xF7")},                // the division sign is no letter
          {s4("\xFF"), s4("\x9F")},    // ÿ Ÿ
          {s4("\xFF\xFF\xFF\xFF"), s4("\x9F\x9F\x9F\x9F")}}},
        {"cstring",
         FieldType::CString,
         5,
         false,
         false,
         {{c5("")}, {c5("A"), zeroed("A\0xyz"s, 5)}, {c5("AB")}, {c5("B")}, {c5("a")}, {c5("\xE9")}}},
        {"cstring without case",
         FieldType::CString,
         5,
         false,
         true,
         {{c5("")}, {c5("abc"), c5("ABC"), c5("aBc")}, {c5("abd")}, {c5("\xE9"), c5("\xC9")}}},
        {"descending long",
         FieldType::Long,
         4,
         true,
         false,
         {{i32(maxLong)}, {i32(100)}, {i32(1)}, {i32(0)}, {i32(-1)}, {i32(-100)}, {i32(minLong)}}},
        {"descending short",
         FieldType::Short,
         2,
         true,
         false,
         {{i16(300)}, {i16(0)}, {i16(-1)}, {i16(-300)}}},
        {"descending real",
         FieldType::Real,
         8,
         true,
         false,
         {{f64(2.5)}, {f64(0)}, {f64(-0.5)}, {f64(-2.5)}}},
        {"descending string without case",
         FieldType::String,
         4,
         true,
         true,
         {{s4("\xFF"), s4("\x9F")},
          {s4("\xE9"), s4("\xC9")},
          {s4("z"), s4("Z")},
          {s4("ab")},
          {s4("a"), s4("A")},
          {s4("")}}},
    };
}

// Encodes the whole table first, then compares neighbours only. Equality within a group and strict
// order between adjacent groups are enough, because byte order is transitive: the first group is
// then below the last one too.
TEST(EncodeKey, MemcmpOfEncodingsFollowsTheKeyOrder) {
    for (const auto& c : orderCases()) {
        SCOPED_TRACE(c.name);
        const rt::RecordDef def = singleFieldDef(c);
        std::vector<std::vector<std::string>> encoded;
        for (const auto& group : c.ascending) {
            encoded.emplace_back();
            for (const auto& value : group) {
                // encodeKey gets only a pointer and reads by the definition's sizes, so a table
                // value of the wrong length has to stop the test before the call.
                ASSERT_EQ(value.size(), c.size);
                encoded.back().push_back(def.encodeKey(0, value.data()));
            }
        }
        for (std::size_t g = 0; g < encoded.size(); ++g) {
            for (std::size_t v = 0; v < encoded[g].size(); ++v) {
                SCOPED_TRACE("value " + std::to_string(v) + " of group " + std::to_string(g));
                // A result of 0 requires identical bytes, so a key without case has to encode "a"
                // and "A" to the very same string.
                EXPECT_EQ(order(encoded[g][0], encoded[g][v]), 0);
                if (g + 1 < encoded.size()) {
                    for (const auto& next : encoded[g + 1]) EXPECT_LT(order(encoded[g][v], next), 0);
                }
            }
        }
    }
}

// Low and High serve as range ends in a search, so no value of the type may encode outside them.
// The comparisons allow equality because the table contains limits itself, such as 0x00 and 0xFF
// for a byte.
TEST(EncodeKey, ClearedLowAndHighBracketEveryValue) {
    for (const auto& c : orderCases()) {
        SCOPED_TRACE(c.name);
        const rt::RecordDef def = singleFieldDef(c);
        // Starts from a pattern instead of zeros, so a clear that skips bytes would leave 0xAB in
        // the key. The same buffer serves both limits, hence the Low key is taken before High
        // overwrites it.
        std::string record(c.size, '\xAB');
        def.clearField(record.data(), 0, ClearTo::Low);
        std::string first = def.encodeKey(0, record.data());
        def.clearField(record.data(), 0, ClearTo::High);
        std::string last = def.encodeKey(0, record.data());
        // A descending key starts at the highest value.
        if (c.descending) std::swap(first, last);
        for (const auto& group : c.ascending) {
            for (const auto& value : group) {
                const std::string key = def.encodeKey(0, value.data());
                EXPECT_LE(order(first, key), 0);
                EXPECT_LE(order(key, last), 0);
            }
        }
    }
}

#pragma pack(push, 1)
// Packed so that the fields touch: FORUM at 0, SUBJECT at 4 and DATE at 10, 14 bytes in all. The
// record has no padding whose content would be undefined.
struct SubjectBuffer {
    std::int32_t FORUM;
    rt::Str<6> SUBJECT;
    std::int32_t DATE;
};
#pragma pack(pop)

// A search for all records of forum 5 fixes the first component and clears the others to their
// limits. The keys of forums 4 and 6 must fall outside the two bounds, and those of forum 5
// inside, whatever the subject and date.
TEST(EncodeKey, BoundsFromClearedComponentsHoldExactlyOneGroup) {
    rt::RecordDef def("SUB", sizeof(SubjectBuffer));
    QY_FIELD(def, SubjectBuffer, FORUM, FieldType::Long);
    QY_FIELD(def, SubjectBuffer, SUBJECT, FieldType::String);
    QY_FIELD(def, SubjectBuffer, DATE, FieldType::Long);
    def.addKey("SubjectKey", {"FORUM", "SUBJECT", "-DATE"}, false, true);

    auto key = [&](std::int32_t forum, const char* subject, std::int32_t date) {
        SubjectBuffer b;
        b.FORUM = forum;
        b.SUBJECT = subject;
        b.DATE = date;
        return def.encodeKey(0, &b);
    };
    // The first key of forum 5 and the last: the descending DATE starts at its highest value.
    auto bound = [&](ClearTo subject, ClearTo date) {
        SubjectBuffer b;
        b.FORUM = 5;
        // The numbers 1 and 2 are field positions in the order of definition, SUBJECT and DATE.
        // They are not positions within the key, though the two agree here.
        def.clearField(&b, 1, subject);
        def.clearField(&b, 2, date);
        return def.encodeKey(0, &b);
    };
    // The limits for DATE are swapped relative to SUBJECT. In a descending component the highest
    // date encodes lowest, so the first key needs High there and the last needs Low.
    const std::string first = bound(ClearTo::Low, ClearTo::High), last = bound(ClearTo::High, ClearTo::Low);
    struct Subject {
        const char* text;
        bool highest;  // as high as a text can be, so only the date keeps it below the bound
    };
    // Without case, \x9F and \xFF are the same letter, so six of either reach the top of the
    // range. The text ending in \xFE shows that one lower letter in the last place is already
    // enough to stay strictly below it.
    const Subject subjects[] = {{"", false},
                                {"a", false},
                                {"Zz", false},
                                {"\xC9t\xC9", false},  // ÉtÉ
                                {"\xDE\xDE", false},   // ÞÞ
                                {"\xDF\xDF", false},   // ßß
                                {"\xFF", false},       // ÿ
                                {"\x9F", false},       // Ÿ
                                {"\x9F\xFF\x9F\xFF\x9F\xFE", false},
                                {"\xFF\xFF\xFF\xFF\xFF\xFF", true},
                                {"\x9F\x9F\x9F\x9F\x9F\x9F", true}};
    // The extremes make the date component tie with a bound: the maximum ties with the first key
    // and the minimum with the last. The subject alone must then decide.
    const std::int32_t dates[] = {std::numeric_limits<std::int32_t>::min(), 0, 72687,
                                  std::numeric_limits<std::int32_t>::max()};
    for (const auto& s : subjects) {
        for (std::int32_t date : dates) {
            SCOPED_TRACE(std::string("subject ") + s.text + " date " + std::to_string(date));
            const std::string inside = key(5, s.text, date);
            EXPECT_LT(order(key(4, s.text, date), first), 0);
            EXPECT_GT(order(key(6, s.text, date), last), 0);
            // Strict even for an empty subject with the highest date. The dates tie there, so a
            // blank text has to encode above the Low value of a String, which is zero bytes and
            // not blanks.
            EXPECT_LT(order(first, inside), 0);
            if (s.highest) {
                // Equality happens when the highest subject meets the lowest date, since that
                // record encodes to the bound itself.
                EXPECT_LE(order(inside, last), 0);
            } else {
                EXPECT_LT(order(inside, last), 0);
            }
        }
    }
}

// The rows are listed in key order and compared pairwise. In DayNameKey the names of day 0 run
// from "c" down to the empty one, while "zzz" still comes last because its day is compared first.
TEST(EncodeKey, ComponentsCompareInOrderAndArraysElementByElement) {
#pragma pack(push, 1)
    struct Buffer {
        std::int32_t DAY;
        rt::Str<3> NAME;
        std::int16_t PARTS[2];
    };
#pragma pack(pop)
    rt::RecordDef def("CMP", sizeof(Buffer));
    QY_FIELD(def, Buffer, DAY, FieldType::Long);
    QY_FIELD(def, Buffer, NAME, FieldType::String);
    // One field with two elements, so a key on PARTS covers both. The pair -5, 101 precedes -1,
    // -32768 because the second element counts only when the first is equal.
    QY_ARRAY(def, Buffer, PARTS, FieldType::Short, 2);
    def.addKey("DayNameKey", {"DAY", "-NAME"});
    def.addKey("PartsKey", {"PARTS"});
    struct Row {
        std::int32_t day;
        const char* name;
        std::int16_t first, second;
    };
    // In the order of DayNameKey.
    const Row rows[] = {{-1, "a", 0, 0}, {0, "c", 0, 0}, {0, "b", 0, 0}, {0, "", 0, 0}, {1, "zzz", 0, 0}};
    // The key number follows the order of the addKey calls: 0 is DayNameKey and 1 is PartsKey.
    auto encode = [&](std::size_t key, const Row& r) {
        Buffer b;
        b.DAY = r.day;
        b.NAME = r.name;
        b.PARTS[0] = r.first;
        b.PARTS[1] = r.second;
        return def.encodeKey(key, &b);
    };
    for (std::size_t i = 0; i + 1 < std::size(rows); ++i) {
        EXPECT_LT(order(encode(0, rows[i]), encode(0, rows[i + 1])), 0) << i;
    }
    // In the order of PartsKey.
    const Row parts[] = {
        {0, "", -5, 100}, {0, "", -5, 101}, {0, "", -1, -32768}, {0, "", 0, 0}, {0, "", 2, -1}};
    for (std::size_t i = 0; i + 1 < std::size(parts); ++i) {
        EXPECT_LT(order(encode(1, parts[i]), encode(1, parts[i + 1])), 0) << i;
    }
}

#pragma pack(push, 1)
// Packed, so the offsets are the running sum of the sizes. GAP lies at offset 50 as the last byte
// of the fixed part, and MEMO starts at 51.
struct AllTypes {
    std::uint8_t B;
    std::int16_t S;
    std::uint16_t US;
    std::int32_t L;
    std::uint32_t UL;
    double R;
    unsigned char D[3];
    unsigned char BIGD[10];
    rt::Str<4> STR;
    char CSTR[4];
    std::int32_t DATE;
    std::int32_t TIME;
    unsigned char GAP;  // covered by no field
    rt::Str<8> MEMO;
};
#pragma pack(pop)

// The record size stops where MEMO begins, which leaves the memo outside the fixed part but GAP
// inside it. The decimals are added by hand because they need a number of places: D has 3 bytes
// for five digits, two of them after the point, and BIGD has 10 bytes for nineteen digits, four
// after the point.
rt::RecordDef allTypesDef() {
    rt::RecordDef def("ALL", offsetof(AllTypes, MEMO));
    QY_FIELD(def, AllTypes, B, FieldType::Byte);
    QY_FIELD(def, AllTypes, S, FieldType::Short);
    QY_FIELD(def, AllTypes, US, FieldType::UShort);
    QY_FIELD(def, AllTypes, L, FieldType::Long);
    QY_FIELD(def, AllTypes, UL, FieldType::ULong);
    QY_FIELD(def, AllTypes, R, FieldType::Real);
    def.addField("D", FieldType::Decimal, offsetof(AllTypes, D), 3, 1, 2);
    def.addField("BIGD", FieldType::Decimal, offsetof(AllTypes, BIGD), 10, 1, 4);
    QY_FIELD(def, AllTypes, STR, FieldType::String);
    QY_FIELD(def, AllTypes, CSTR, FieldType::CString);
    QY_FIELD(def, AllTypes, DATE, FieldType::Date);
    QY_FIELD(def, AllTypes, TIME, FieldType::Time);
    QY_MEMO(def, AllTypes, MEMO);
    return def;
}

// Low and Zero differ by type: a String is blank at Zero but holds zero bytes at Low, and a signed
// number has its minimum there. High for a CString keeps the final zero byte, so the text stays
// terminated.
TEST(Clear, EachTypeTakesItsZeroLowAndHighValue) {
    struct Case {
        const char* field;
        std::string zero, low, high;
    };
    // lowest() is the most negative double; min() would be the smallest positive normal one.
    const double lowest = std::numeric_limits<double>::lowest(), highest = std::numeric_limits<double>::max();
    const Case cases[] = {
        {"B", "\x00"s, "\x00"s, "\xFF"},
        {"S", bytesOf<std::int16_t>(0), bytesOf<std::int16_t>(-32768), bytesOf<std::int16_t>(32767)},
        {"US", bytesOf<std::uint16_t>(0), bytesOf<std::uint16_t>(0), bytesOf<std::uint16_t>(65535)},
        {"L", bytesOf<std::int32_t>(0), bytesOf(std::numeric_limits<std::int32_t>::min()),
         bytesOf(std::numeric_limits<std::int32_t>::max())},
        {"UL", bytesOf<std::uint32_t>(0), bytesOf<std::uint32_t>(0), bytesOf<std::uint32_t>(0xFFFFFFFF)},
        {"R", bytesOf(0.0), bytesOf(lowest), bytesOf(highest)},
        {"D", packed("00000"), packed("99999", true), packed("99999")},
        {"BIGD", packed(std::string(19, '0')), packed(std::string(19, '9'), true),
         packed(std::string(19, '9'))},
        {"STR", "    ", "\x00\x00\x00\x00"s, "\xFF\xFF\xFF\xFF"},
        {"CSTR", "\x00\x00\x00\x00"s, "\x00\x00\x00\x00"s, "\xFF\xFF\xFF\x00"s},
        {"DATE", bytesOf<std::int32_t>(0), bytesOf(std::numeric_limits<std::int32_t>::min()),
         bytesOf(std::numeric_limits<std::int32_t>::max())},
        {"TIME", bytesOf<std::int32_t>(0), bytesOf(std::numeric_limits<std::int32_t>::min()),
         bytesOf(std::numeric_limits<std::int32_t>::max())},
    };
    const rt::RecordDef def = allTypesDef();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const int f = def.fieldIndex(c.field);
        // Field lookup yields a signed number, so a missing name has to end the test before it is
        // used as an index.
        ASSERT_GE(f, 0);
        const rt::FieldDef& field = def.fields()[f];
        const std::pair<ClearTo, std::string> targets[] = {
            {ClearTo::Zero, c.zero}, {ClearTo::Low, c.low}, {ClearTo::High, c.high}};
        for (const auto& [to, expected] : targets) {
            SCOPED_TRACE(static_cast<int>(to));
            ASSERT_EQ(expected.size(), field.size);
            // One field alone, and the whole record.
            AllTypes one, all;
            // None of the expected values contains the byte 0xAB, so an unwritten byte inside the
            // field and a stray write outside it both show up.
            fill(&one, sizeof one, 0xAB);
            fill(&all, sizeof all, 0xAB);
            def.clearField(&one, f, to);
            def.clear(&all, to);
            const auto* bytes = reinterpret_cast<const char*>(&one);
            // Built from pointer and length, because many of the values contain zero bytes that
            // would end a C string early.
            EXPECT_EQ(std::string(bytes + field.offset, field.size), expected);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&all) + field.offset, field.size), expected);
            // Nothing outside the field moves, and neither clear touches the memo.
            for (std::size_t i = 0; i < sizeof one; ++i) {
                if (i < field.offset || i >= field.offset + field.size) {
                    ASSERT_EQ(bytes[i], '\xAB') << i;
                }
            }
            // The loop above covers the buffer with one cleared field, memo included; this covers
            // the memo of the wholly cleared record.
            EXPECT_EQ(std::string(all.MEMO.view()), std::string(8, '\xAB'));
        }
    }
}

// Reads the cleared bytes back as numbers, which ties the digit patterns to the places: 99999 with
// two places is 999.99.
TEST(Clear, DecimalsClearedHighAndLowReadAsTheirLimits) {
    const rt::RecordDef def = allTypesDef();
    AllTypes b;
    def.clear(&b, ClearTo::High);
    EXPECT_DOUBLE_EQ(def.numberOf(&b, def.fieldIndex("D")), 999.99);
    // Nineteen digits are more than a double can hold, and this literal rounds to 1e15. The
    // comparison with a small tolerance allows for rounding in the conversion.
    EXPECT_DOUBLE_EQ(def.numberOf(&b, def.fieldIndex("BIGD")), 999999999999999.9999);
    def.clear(&b, ClearTo::Low);
    EXPECT_DOUBLE_EQ(def.numberOf(&b, def.fieldIndex("D")), -999.99);
    def.clear(&b, ClearTo::Zero);
    EXPECT_EQ(def.numberOf(&b, def.fieldIndex("D")), 0);
    // Cleared to Zero the String is four blanks, and reading it as text drops trailing blanks.
    EXPECT_EQ(def.textOf(&b, def.fieldIndex("STR")), "");
}

// Clearing a group must treat each overlaid field by its own type. Filling the range with 0xFF
// bytes would leave DAY at -1 instead of the largest long.
TEST(Clear, GroupClearsTheFieldsItOverlays) {
#pragma pack(push, 1)
    struct Buffer {
        std::int32_t BEFORE;
        std::int32_t DAY;
        rt::Str<3> NAME;
        std::int32_t AFTER;
    };
#pragma pack(pop)
    rt::RecordDef def("GRP", sizeof(Buffer));
    QY_FIELD(def, Buffer, BEFORE, FieldType::Long);
    // The range is 4 bytes of DAY plus 3 of NAME, ending just before AFTER. The group is added
    // before these two fields, so addGroup cannot yet know which ones it covers.
    const std::size_t group = def.addGroup("BOTH", offsetof(Buffer, DAY), 7);
    QY_FIELD(def, Buffer, DAY, FieldType::Long);
    QY_FIELD(def, Buffer, NAME, FieldType::String);
    QY_FIELD(def, Buffer, AFTER, FieldType::Long);
    // Members of a packed struct are read by value: gtest would bind a misaligned reference.
    Buffer b{1, 2, "abc", 3};
    def.clearField(&b, group, ClearTo::High);
    EXPECT_EQ(std::int32_t(b.BEFORE), 1);
    EXPECT_EQ(std::int32_t(b.DAY), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(std::string(b.NAME.view()), "\xFF\xFF\xFF");
    EXPECT_EQ(std::int32_t(b.AFTER), 3);
    // With no target given the fields go to their Zero values: 0 for DAY and blanks for NAME.
    def.clearField(&b, group);
    EXPECT_EQ(std::int32_t(b.DAY), 0);
    EXPECT_TRUE(b.NAME.blank());
    EXPECT_EQ(def.textOf(&b, group), std::string(4, '\0'));  // the bytes of DAY 0, NAME blank and clipped
}

// sameRecord also compares bytes that belong to no field. Clearing the whole record must therefore
// reset GAP as well, or two cleared records would differ by 0x11 against 0x22.
TEST(Clear, ZeroMakesRecordsWithDifferentGapsTheSame) {
    const rt::RecordDef def = allTypesDef();
    AllTypes a, b;
    fill(&a, sizeof a, 0x11);
    fill(&b, sizeof b, 0x22);
    EXPECT_FALSE(def.sameRecord(&a, &b));
    def.clear(&a);
    def.clear(&b);
    EXPECT_TRUE(def.sameRecord(&a, &b));
    EXPECT_EQ(a.GAP, 0);
}

TEST(Clear, MemosBecomeBlankAndTheRecordStays) {
    const rt::RecordDef def = allTypesDef();
    AllTypes b;
    fill(&b, sizeof b, 0xAB);
    def.clearMemos(&b);
    EXPECT_TRUE(b.MEMO.blank());
    // def.size() is the fixed part without memos, so the loop checks every byte ahead of MEMO.
    for (std::size_t i = 0; i < def.size(); ++i) ASSERT_EQ(reinterpret_cast<const char*>(&b)[i], '\xAB') << i;
}

TEST(SameRecord, ComparesTheWholeFixedPartAndNoMemo) {
    const rt::RecordDef def = allTypesDef();
    AllTypes a, b;
    fill(&a, sizeof a, 0x33);
    fill(&b, sizeof b, 0x33);
    b.MEMO = "other";
    EXPECT_TRUE(def.sameRecord(&a, &b));
    b.GAP = 0x34;  // the last byte of the record
    EXPECT_FALSE(def.sameRecord(&a, &b));
    // Restores the byte before changing the next one, so that each failure to match comes from a
    // single difference.
    b.GAP = 0x33;
    b.B = 0x34;  // the first
    EXPECT_FALSE(def.sameRecord(&a, &b));
}

// The defaults leave gaps so that a changed setting still gives a valid layout. DATE can move from
// 4 to 8, SUBJECT can grow from 20 bytes at 12 to 21, and three SCORE elements of 4 bytes end at
// 52, exactly where AMOUNT begins.
struct Layout {
    std::string prefix = "MSG";
    std::size_t recordSize = 64;
    std::string numberName = "MSGNUMBER";
    FieldType dateType = FieldType::Long;
    std::size_t dateOffset = 4;
    std::size_t subjectSize = 20;
    std::size_t scoreCount = 2;
    int places = 2;
    std::string keyName = "DateKey";
    std::vector<std::string_view> components = {"DATE", "-SUBJECT"};
    bool unique = false;
    bool noCase = true;
    std::string memoName = "TEXT";
    std::size_t memoCapacity = 1000;
    bool secondMemo = false;
};

// The order of the calls is the same for any Layout, so two definitions differ only by their
// settings.
rt::RecordDef build(const Layout& l) {
    rt::RecordDef def(l.prefix, l.recordSize);
    def.addField(l.numberName, FieldType::ULong, 0, 4);
    def.addField("DATE", l.dateType, l.dateOffset, 4);
    def.addField("SUBJECT", FieldType::String, 12, l.subjectSize);
    def.addField("SCORE", FieldType::Long, 40, 4, l.scoreCount);
    def.addField("AMOUNT", FieldType::Decimal, 52, 4, 1, l.places);
    def.addKey(l.keyName, l.components, l.unique, l.noCase);
    // Memos follow the fixed part in the buffer. With the defaults TEXT starts at 64, and a second
    // memo at 64 + 1000 = 1064.
    def.addMemo(l.memoName, l.recordSize, l.memoCapacity);
    if (l.secondMemo) def.addMemo("NOTE", l.recordSize + l.memoCapacity, 10);
    return def;
}

// Names may change freely, but whatever affects stored bytes or key order has to give a different
// signature. Components are compared by the field they resolve to, so the spelling of a component
// does not count while its position and direction do.
TEST(Signature, ChangesWithTheLayoutAndNotWithNames) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(Layout&);
        bool same;
    };
    const Case cases[] = {
        {"unchanged", [](Layout&) {}, true},
        {"prefix renamed", [](Layout& l) { l.prefix = "MES"; }, true},
        {"field renamed", [](Layout& l) { l.numberName = "NUMBER"; }, true},
        {"key renamed", [](Layout& l) { l.keyName = "OtherKey"; }, true},
        {"memo renamed", [](Layout& l) { l.memoName = "BODY"; }, true},
        {"components named in other case",
         [](Layout& l) {
             l.components = {"date", "-Subject"};
         },
         true},
        {"explicit ascending sign",
         [](Layout& l) {
             l.components = {"+DATE", "-SUBJECT"};
         },
         true},
        {"record size", [](Layout& l) { l.recordSize = 65; }, false},
        {"field type", [](Layout& l) { l.dateType = FieldType::Date; }, false},
        {"field offset", [](Layout& l) { l.dateOffset = 8; }, false},
        {"field size", [](Layout& l) { l.subjectSize = 21; }, false},
        {"array count", [](Layout& l) { l.scoreCount = 3; }, false},
        {"decimal places", [](Layout& l) { l.places = 3; }, false},
        {"key component",
         [](Layout& l) {
             l.components = {"MSGNUMBER", "-SUBJECT"};
         },
         false},
        {"key components reordered",
         [](Layout& l) {
             // The same two fields with the same directions; only their order differs, and that
             // alone changes how records sort.
             l.components = {"-SUBJECT", "DATE"};
         },
         false},
        {"key component added",
         [](Layout& l) {
             l.components = {"DATE", "-SUBJECT", "MSGNUMBER"};
         },
         false},
        {"key direction",
         [](Layout& l) {
             l.components = {"DATE", "SUBJECT"};
         },
         false},
        {"key uniqueness", [](Layout& l) { l.unique = true; }, false},
        {"key case", [](Layout& l) { l.noCase = false; }, false},
        {"memo capacity", [](Layout& l) { l.memoCapacity = 2000; }, false},
        {"memo added", [](Layout& l) { l.secondMemo = true; }, false},
    };
    const std::string base = build(Layout{}).signature();
    EXPECT_EQ(base.size(), 16u);
    for (const auto& c : cases) {
        // A fresh set of defaults for each case, so changes never add up and a mismatch points to
        // one setting.
        Layout l;
        c.change(l);
        EXPECT_EQ(build(l).signature() == base, c.same) << c.name;
    }
}

// A refused key must leave the definition as it was. In the pair of DAY and -NOPE the first
// component is valid, so a key stored before all its components are resolved would remain in the
// list. An empty name, a lone sign and a trailing colon are refused too.
TEST(AddKey, ComponentsMustNameFieldsThatAreNoGroups) {
    rt::RecordDef def("BAD", 8);
    def.addField("DAY", FieldType::Long, 0, 4);
    def.addGroup("WHOLE", 0, 8);
    const std::vector<std::string_view> bad[] = {{"NOPE"}, {"DAY", "-NOPE"}, {"WHOLE"}, {""},
                                                 {"-"},    {"DAY:"}};
    for (const auto& components : bad) {
        EXPECT_THROW(def.addKey("K", components), std::logic_error) << components.back();
    }
    EXPECT_TRUE(def.keys().empty());
    // Index 0 shows that the refused attempts used up no slot. The lowercase "day" finds DAY,
    // since names are matched without regard to case.
    EXPECT_EQ(def.addKey("DayKey", {"day"}), 0u);
    EXPECT_EQ(def.keyIndex("DAYKEY"), 0);
}

// The end of a field is its offset plus size times count. For a record of 8 bytes, 6 + 4 = 10 and
// 4 * 3 = 12 are too far, while 4 + 4 = 8 ends exactly at the limit and is accepted.
TEST(RecordDef, FieldsOutsideTheRecordAreRefused) {
    rt::RecordDef def("OUT", 8);
    EXPECT_THROW(def.addField("LATE", FieldType::Long, 6, 4), std::logic_error);
    EXPECT_THROW(def.addField("MANY", FieldType::Long, 0, 4, 3), std::logic_error);
    EXPECT_NO_THROW(def.addField("FITS", FieldType::Long, 4, 4));
}

}  // namespace
