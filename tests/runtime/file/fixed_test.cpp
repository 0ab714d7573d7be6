// The fixed-record driver against its contract, and its files against the bytes that outside
// readers (the keyword scan) parse themselves.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "runtime/file/driver.h"
#include "tests/fixtures/fixed_dat.h"
#include "tests/support/scratch_dir.h"

namespace rt::detail {
namespace {

#pragma pack(push, 1)
// Packed to one byte, so the struct's offsets are the offsets in the file: WORDID at 0, THEWORD at
// 4, WORDCOUNT at 44, 48 bytes in all. With the 5-byte record header a slot takes 53 bytes, the
// number that the size checks in the tests multiply.
struct WordRec {
    std::int32_t WORDID;
    char THEWORD[40];
    std::int32_t WORDCOUNT;
};
// NAME at 0, DATE at 12, NUMBER at 16, 20 bytes in all. peopleDat repeats these offsets by hand,
// so a change here has to be made there too.
struct PersonRec {
    char NAME[12];
    std::int32_t DATE;
    std::uint32_t NUMBER;
};
// This layout depends on the packing: PERSONID sits at offset 101, where natural alignment would
// move it to 104. The total is 1 + 100 + 4 + 60 + 600 = 765 bytes, and ALTADDRESS starts at 165.
struct RefRec {
    std::uint8_t TYPE;
    char DESCRIPTION[100];
    std::int32_t PERSONID;
    char MAILADDRESS[60];
    char ALTADDRESS[10][60];
};
#pragma pack(pop)

// Describes WordRec with three one-component keys. The data offset of 241 that the tests use
// follows from this definition: 85 header bytes, 3 fields of 27 and 3 keys of 19 + 6. Adding a
// field, key or component moves it, and the literals in the tests have to follow.
RecordDef wordListDef() {
    RecordDef d("WOR", sizeof(WordRec));
    QY_FIELD(d, WordRec, WORDID, FieldType::Long);
    QY_FIELD(d, WordRec, THEWORD, FieldType::String);
    QY_FIELD(d, WordRec, WORDCOUNT, FieldType::Long);
    d.addKey("by_WordId", {"WORDID"});
    d.addKey("by_theWord", {"THEWORD"});
    // The false allows duplicates; the two keys above are unique. Words sharing a count, such as
    // DELTA and CHARLIE in wordFile, depend on that.
    d.addKey("by_WordCount", {"WORDCOUNT"}, false);
    return d;
}
// Positions of the addKey calls in wordListDef, counted from 0, which is how seekKey and build
// name a key. Reordering those calls silently points the constants at other keys.
constexpr std::size_t kByWord = 1;
constexpr std::size_t kByCount = 2;

// A table with the key kinds the word list lacks: case-insensitive and descending components.
RecordDef personDef() {
    RecordDef d("PER", sizeof(PersonRec));
    QY_FIELD(d, PersonRec, NAME, FieldType::String);
    QY_FIELD(d, PersonRec, DATE, FieldType::Long);
    QY_FIELD(d, PersonRec, NUMBER, FieldType::ULong);
    // The two flags are unique and case-insensitive, in that order, so "adams" and "ADAMS" collide
    // in this key.
    d.addKey("NameKey", {"NAME"}, true, true);
    // A leading minus makes a component descending, so walking forward gives the latest date first
    // and, within one date, the highest number. The key is unique over the pair: two records may
    // share a date or a number, but not both.
    d.addKey("NewestKey", {"-DATE", "-NUMBER"});
    d.addKey("DayKey", {"DATE"}, false);
    return d;
}
// Positions of the addKey calls in personDef, counted from 0; they have to stay in step with that
// order.
constexpr std::size_t kByName = 0;
constexpr std::size_t kNewest = 1;
constexpr std::size_t kByDay = 2;

// Has no keys at all, so in its file the array descriptor follows the field descriptors directly,
// which the offsets in the array test rely on.
RecordDef dbRefDef() {
    RecordDef d("REF", sizeof(RefRec));
    QY_FIELD(d, RefRec, TYPE, FieldType::Byte);
    QY_FIELD(d, RefRec, DESCRIPTION, FieldType::String);
    QY_FIELD(d, RefRec, PERSONID, FieldType::Long);
    QY_FIELD(d, RefRec, MAILADDRESS, FieldType::String);
    // Ten elements registered as one field: the file then has 5 field descriptors, not 14, plus
    // one array descriptor.
    QY_ARRAY(d, RefRec, ALTADDRESS, FieldType::String, 10);
    return d;
}

// Pads with blanks rather than a terminating zero and cuts text that is too long: "ALPHA" in a
// 40-byte field becomes 5 letters and 35 blanks. The result is no C string, so it has to be read
// back with its length, as clip does.
void setText(char* field, std::size_t size, std::string_view text) {
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

// Undoes the padding of setText. For an all-blank field find_last_not_of returns npos, and npos +
// 1 wraps to 0, which gives the empty string without a special case.
std::string clip(const char* field, std::size_t size) {
    std::string s(field, size);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Builds a complete record image. The blank padding matters for probes too: encodeKey is given the
// whole 40-byte word, so a probe made here matches a stored word of the same text.
WordRec word(std::int32_t id, std::string_view text, std::int32_t count) {
    WordRec r{};
    r.WORDID = id;
    setText(r.THEWORD, sizeof r.THEWORD, text);
    r.WORDCOUNT = count;
    return r;
}

PersonRec person(std::string_view name, std::int32_t date, std::uint32_t number) {
    PersonRec r{};
    setText(r.NAME, sizeof r.NAME, name);
    r.DATE = date;
    r.NUMBER = number;
    return r;
}

// The cast works on a plain char buffer because WordRec is packed and so has no alignment need.
// The 40 here and the 12 below repeat the field sizes of the structs.
std::string wordOf(const char* rec) { return clip(reinterpret_cast<const WordRec*>(rec)->THEWORD, 40); }
std::string nameOf(const char* rec) { return clip(reinterpret_cast<const PersonRec*>(rec)->NAME, 12); }

// Reads little-endian whatever the host's byte order. The casts to an unsigned byte are needed
// because char may be signed: without them a byte such as 0xF1 would extend its sign over the
// upper bits. The caller has to make sure that at + 1 lies within the string.
std::uint32_t u16(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8);
}
std::uint32_t u32(const std::string& b, std::size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }
void set16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
// Stores the low half first, matching u32: 0x00010002 is written as the bytes 02 00 01 00.
void set32(std::string& b, std::size_t at, std::uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}

// The string fields of a file as an outside reader lists them from the descriptors.
struct StringField {
    std::string name;
    int type;
    std::uint32_t position;  // 1-based in the record, its 5-byte header included
    std::uint32_t lengthLess1;
    std::uint32_t array;
};

// Finds the fields with nothing but the bytes, without the RecordDef, so it checks the layout
// independently of the driver's own idea of it. Needs a file that holds all the descriptors its
// header announces, as the indexes are not checked.
std::vector<StringField> stringFields(const std::string& b) {
    std::vector<StringField> out;
    for (std::uint32_t i = 0; i < u16(b, 13); ++i) {
        // Field descriptors start right after the 85-byte header and take 27 bytes each, so the
        // second one is at 112.
        const std::size_t d = 85 + 27 * i;
        const int type = static_cast<std::uint8_t>(b[d]);
        if (type != 3 && type != 4) continue;
        // The stored offset counts from 0 and leaves out the record header, so 6 is added: 5 for
        // the header and 1 for counting from 1. THEWORD at offset 4 becomes position 10, and its
        // length of 40 becomes 39.
        out.push_back(
            {clip(b.data() + d + 1, 16), type, u16(b, d + 17) + 6, u16(b, d + 19) - 1, u16(b, d + 23)});
    }
    return out;
}

// Where an outside reader that walks every descriptor ends up: the first record.
std::size_t endOfDescriptors(const std::string& b) {
    // Adds up the four descriptor groups in file order: fields, keys, pictures, arrays. For the
    // word list that is 85 + 27 * 3 = 166, then three keys of 25 bytes, which gives 241, the data
    // offset the header should hold.
    std::size_t at = 85 + 27 * u16(b, 13);
    // A key descriptor has no fixed size: its first byte is the number of components, each adding
    // 6 bytes to the 19 fixed ones. The walk therefore has to go through them one after another.
    for (int k = 0; k < static_cast<std::uint8_t>(b[4]); ++k) at += 19 + 6 * static_cast<std::uint8_t>(b[at]);
    at += 258 * u16(b, 15);
    // Array descriptors vary as well, with 4 bytes per dimension after 6 fixed ones. The mask
    // keeps the low 14 bits of the dimension count and drops the two above them.
    for (std::uint32_t a = 0; a < u16(b, 17); ++a) at += 6 + 4 * (u16(b, at + 2) & 0x3FFF);
    return at;
}

// googletest makes a new fixture object for each test, so each one starts with its own scratch
// directory and may reuse names such as IDX028.DAT without meeting another test's files.
class FixedDriverTest : public testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Opens the file by itself, beside any driver that has it open, so it shows what has reached
    // the file and not what the driver still buffers. A file that cannot be opened yields an empty
    // string, not an error.
    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the whole file. The temporary stream is destroyed at the end of the statement, so
    // the bytes are written out before the caller goes on to open the file.
    static void writeBytes(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Asks sideFiles for the name instead of building it here, so the tests do not depend on how
    // key files are named. Returns an empty string if there are no side files.
    static std::string keyFileOf(const std::string& p) {
        const auto sides = sideFiles(DriverKind::Fixed, p);
        return sides.empty() ? std::string() : sides.front();
    }

    // Opens without checking the result, since several tests expect a refusal. The default access
    // lets the test write while other openers are denied writing.
    static int openOn(FileDriver& d, const RecordDef& def, const std::string& p,
                      int access = access::kReadWriteDenyWrite) {
        return d.open(OpenParams{p, access, "", &def});
    }
    // Creates the file and opens it; the test fails when either does not work.
    std::unique_ptr<FileDriver> fresh(const RecordDef& def, const std::string& p) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. After a failure the caller still gets the driver, and the
        // later steps fail too.
        auto d = makeFixedDriver();
        EXPECT_EQ(d->create(OpenParams{p, access::kReadWriteDenyAll, "", &def}), 0) << d->errorText();
        EXPECT_EQ(openOn(*d, def, p), 0) << d->errorText();
        return d;
    }
    // Passes the address of the packed struct as the record image, so Rec has to be the struct the
    // driver's definition was made from. With updateKeys false the record is appended without
    // touching the keys. Returns the 1-based slot number, or whatever insert left in pos if it
    // failed.
    template <class Rec>
    static RecordPosition add(FileDriver& d, const Rec& r, bool updateKeys = true) {
        RecordPosition pos = 0;
        EXPECT_EQ(d.insert(&r, updateKeys, pos), 0) << d.errorText();
        return pos;
    }

    // Every record in key order, labelled, joined by commas.
    static std::string walk(FileDriver& d, std::size_t key, bool forward,
                            const std::function<std::string(const char*)>& label) {
        std::string out;
        // Has to hold the longest record walked. seekKey is not told the buffer's size.
        char rec[1024];
        SeekBound b;
        const SeekBound* at = nullptr;
        RecordPosition pos = 0;
        std::string enc;
        // The first call has no bound and starts at the end the direction implies. The guard turns
        // a driver that keeps returning the same record into a wrong string instead of an endless
        // loop. A nonzero return just ends the walk, so an error shows up as a list that is too
        // short.
        for (int guard = 0; guard < 1000 && d.seekKey(key, at, forward, rec, pos, enc) == 0; ++guard) {
            out += (out.empty() ? "" : ",") + label(rec);
            // The next call starts after the entry just returned, so the bound is exclusive. It
            // carries the position as well as the encoded key: with the key alone, a second record
            // of equal value would be skipped or the first one returned again.
            b = SeekBound{enc, pos, false};
            at = &b;
        }
        return out;
    }
    // Like walk, but in slot order and with the slot number before each word, as in
    // "1:DELTA,3:CHARLIE", so that gaps left by deletes and renumbering by pack become visible.
    static std::string walkFile(FileDriver& d, bool forward) {
        std::string out;
        char rec[1024];
        SeekBound b;
        const SeekBound* at = nullptr;
        RecordPosition pos = 0;
        for (int guard = 0; guard < 1000 && d.seekFile(at, forward, rec, pos) == 0; ++guard) {
            out += (out.empty() ? "" : ",") + std::to_string(pos) + ":" + wordOf(rec);
            // Only the position is set. The walk counts on a default-made bound being exclusive;
            // an inclusive one would find the same record again.
            b.position = pos;
            at = &b;
        }
        return out;
    }

    // A word list of four words, the second deleted, flushed and closed.
    std::string wordFile(const std::string& name) {
        const RecordDef def = wordListDef();
        const std::string p = path(name);
        auto d = fresh(def, p);
        add(*d, word(1, "DELTA", 3));
        const RecordPosition gone = add(*d, word(2, "ALPHA", 1));
        add(*d, word(3, "CHARLIE", 3));
        add(*d, word(4, "BRAVO", 2));
        EXPECT_EQ(d->remove(gone), 0);
        d->close();
        return p;
    }

    // Declared before dir_ because members are initialised in order of declaration and dir_ reads
    // its path. Swapping the two would use scratch_ before it exists.
    testsupport::ScratchDir scratch_{"fixed"};
    std::string dir_ = scratch_.path();
};

TEST_F(FixedDriverTest, WordListHeaderReadsAsOutsideReadersParseIt) {
    const RecordDef def = wordListDef();
    const std::string p = path("IDX028.DAT");
    auto d = fresh(def, p);
    add(*d, word(1, "ALPHA", 5));
    const RecordPosition gone = add(*d, word(2, "BETA", 1));
    add(*d, word(3, "GAMMA", 2));
    ASSERT_EQ(d->remove(gone), 0);
    ASSERT_EQ(d->flush(), 0);

    // One set of checks runs twice: first on the flushed file while the driver still has it open,
    // then on the closed one, because the close stands at the end of the loop body. The second
    // pass closes a driver that is closed already.
    for (const char* when : {"after flush", "after close"}) {
        SCOPED_TRACE(when);
        const std::string b = bytesOf(p);
        ASSERT_GE(b.size(), 85u);
        EXPECT_EQ(b[2], 0) << "attribute bits";
        EXPECT_EQ(b[4], 3) << "key descriptors";
        // Three records were added and one deleted. The count covers live records, while the file
        // size further down covers slots.
        EXPECT_EQ(u32(b, 5), 2u) << "live records";
        EXPECT_EQ(u16(b, 13), 3u);
        EXPECT_EQ(u16(b, 15), 0u);
        EXPECT_EQ(u16(b, 17), 0u);
        EXPECT_EQ(u16(b, 19), 53u) << "record length";
        EXPECT_EQ(u32(b, 21), 241u) << "data offset";
        EXPECT_EQ(endOfDescriptors(b), 241u);
        const auto fields = stringFields(b);
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(fields[0].name, "THEWORD");
        EXPECT_EQ(fields[0].type, 3);
        EXPECT_EQ(fields[0].position, 10u);
        EXPECT_EQ(fields[0].lengthLess1, 39u);
        EXPECT_EQ(fields[0].array, 0u);

        // The deleted record keeps its 53 bytes, so the size is 241 + 159 = 400 and not 347.
        ASSERT_EQ(b.size(), 241u + 3 * 53);
        const char* expected[] = {"ALPHA", "BETA", "GAMMA"};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t rec = 241 + 53 * i;
            // Bit 0x10 of the first byte of a record's header marks it deleted. The text check
            // after it expects BETA to be still there, so an outside reader has to look at this
            // bit to skip the record.
            EXPECT_EQ((static_cast<std::uint8_t>(b[rec]) & 0x10) != 0, i == 1)
                << "status of record " << i + 1;
            EXPECT_EQ(clip(b.data() + rec + fields[0].position - 1, fields[0].lengthLess1 + 1), expected[i]);
        }
        d->close();
    }
}

// Compares two lists made separately, with different records, in different directories but under
// one file name. Anything in the first 241 bytes that depended on the path, the time or the
// contents would show up as a difference.
TEST_F(FixedDriverTest, EveryWordListHasOneHeaderLayout) {
    const std::string a = bytesOf(wordFile("IDX028.DAT"));
    std::filesystem::create_directory(path("F2"));
    const RecordDef def = wordListDef();
    auto d = fresh(def, path("F2/IDX028.DAT"));
    add(*d, word(7, "OTHER", 1));
    d->close();
    std::string b = bytesOf(path("F2/IDX028.DAT"));

    // The lists have 3 and 1 live records. Checking that the counts differ first proves that
    // overwriting one of them really hides something; the rest of the descriptors must then match
    // byte for byte.
    EXPECT_NE(u32(a, 5), u32(b, 5));
    set32(b, 5, u32(a, 5));
    EXPECT_EQ(a.substr(0, 241), b.substr(0, 241)) << "only the record count may differ";
}

TEST_F(FixedDriverTest, RecordCountFollowsAddsAndDeletesAndStreamsUntilFlush) {
    const RecordDef def = wordListDef();
    const std::string p = path("IDX028.DAT");
    auto d = fresh(def, p);
    const RecordPosition first = add(*d, word(1, "ONE", 1));
    add(*d, word(2, "TWO", 1));
    EXPECT_EQ(u32(bytesOf(p), 5), 2u) << "an outside reader sees adds without a flush";
    ASSERT_EQ(d->remove(first), 0);
    EXPECT_EQ(u32(bytesOf(p), 5), 1u);
    WordRec gone{};
    EXPECT_EQ(d->read(first, &gone), err::kNotFound);
    EXPECT_EQ(walkFile(*d, true), "2:TWO");

    // From here adds are buffered until flush. Reads through the same driver must still see them,
    // which the count and the walk check before anything is flushed.
    ASSERT_EQ(d->stream(), 0);
    for (int i = 0; i < 100; ++i) add(*d, word(10 + i, "W" + std::to_string(i), 1));
    long n = 0;
    ASSERT_EQ(d->count(n), 0);
    EXPECT_EQ(n, 101);
    // The first 11 characters are enough: "TWO" sorts before the "W" words, and the one after W1
    // is W10, cut after its first letter.
    EXPECT_EQ(walk(*d, kByWord, true, wordOf).substr(0, 11), "TWO,W0,W1,W") << "streamed records read back";
    ASSERT_EQ(d->flush(), 0);
    const std::string b = bytesOf(p);
    EXPECT_EQ(u32(b, 5), 101u);
    // 102 slots for 101 live records, as the deleted first record still takes up its slot.
    EXPECT_EQ(b.size(), 241u + 102 * 53);

    // Written out while the stream goes on: outside readers see the records and their count.
    ASSERT_EQ(d->stream(), 0);
    add(*d, word(200, "MORE", 1));
    EXPECT_EQ(u32(bytesOf(p), 5), 101u);
    // Writes the buffered records and the new count but leaves streaming on, which is why LAST,
    // added next, does not show in the header until the flush.
    ASSERT_EQ(d->writeOut(), 0);
    EXPECT_EQ(u32(bytesOf(p), 5), 102u);
    EXPECT_EQ(bytesOf(p).size(), 241u + 103 * 53);
    add(*d, word(201, "LAST", 1));
    EXPECT_EQ(u32(bytesOf(p), 5), 102u) << "still buffering";
    ASSERT_EQ(d->flush(), 0);
    EXPECT_EQ(u32(bytesOf(p), 5), 103u);
}

// The data is chosen so that each order differs from the others and from plain byte order, which
// would put Baker and CLARK before adams. Three people share the date 72690, so DayKey has to fall
// back on the slot number: CLARK in 1, davis in 3, Baker in 4, then adams with the later date.
TEST_F(FixedDriverTest, KeysWalkInTheirOrder) {
    const RecordDef def = personDef();
    auto d = fresh(def, path("PEOPLE.DAT"));
    add(*d, person("CLARK", 72690, 7));
    add(*d, person("adams", 72700, 3));
    add(*d, person("davis", 72690, 9));
    add(*d, person("Baker", 72690, 1));

    struct Case {
        const char* name;
        std::size_t key;
        bool forward;
        const char* order;
    } cases[] = {
        {"case-insensitive names", kByName, true, "adams,Baker,CLARK,davis"},
        {"case-insensitive names backwards", kByName, false, "davis,CLARK,Baker,adams"},
        {"newest date first, then highest number", kNewest, true, "adams,davis,CLARK,Baker"},
        {"descending key backwards", kNewest, false, "Baker,CLARK,davis,adams"},
        {"equal values in record order", kByDay, true, "CLARK,davis,Baker,adams"},
        {"equal values in record order backwards", kByDay, false, "adams,Baker,davis,CLARK"},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(*d, c.key, c.forward, nameOf), c.order) << c.name;
}

// A bound is a pair of encoded key and position, compared in that order. Position 0 lies before
// any record of a value and the largest position after all of them, which is how a seek chooses
// the start or the end of a run of equal values.
TEST_F(FixedDriverTest, SeekKeyFromABound) {
    const RecordDef def = personDef();
    auto d = fresh(def, path("PEOPLE.DAT"));
    add(*d, person("adams", 1, 1));
    const RecordPosition baker = add(*d, person("Baker", 2, 2));
    add(*d, person("Bakerman", 3, 3));
    add(*d, person("CLARK", 4, 4));

    // Date and number can stay 0, as NameKey is made from NAME alone. The name is upper case and
    // the stored one is "Baker", so a match also proves that the encoding folds case.
    PersonRec probe = person("BAKER", 0, 0);
    const std::string exact = def.encodeKey(kByName, &probe);
    const std::string partial = exact.substr(0, 3);  // "BAK", a prefix of the encodings
    constexpr RecordPosition kLast = std::numeric_limits<RecordPosition>::max();
    struct Case {
        const char* name;
        std::string key;
        RecordPosition position;
        bool inclusive;
        bool forward;
        const char* found;  // nullptr: 33
    } cases[] = {
        {"partial forward: first at or after", partial, 0, true, true, "Baker"},
        {"partial backward: last before", partial, kLast, true, false, "adams"},
        {"value forward from its first record", exact, 0, true, true, "Baker"},
        {"value backward from its last record", exact, kLast, true, false, "Baker"},
        {"past a record forward", exact, baker, false, true, "Bakerman"},
        {"past a record backward", exact, baker, false, false, "adams"},
        {"at a record, inclusive", exact, baker, true, true, "Baker"},
        {"beyond the last value", std::string(12, '\xFF'), 0, true, true, nullptr},
        {"before the first value", std::string(1, '\0'), 0, false, false, nullptr},
    };
    for (const Case& c : cases) {
        char rec[64];
        RecordPosition pos = 0;
        std::string enc;
        SeekBound b{c.key, c.position, c.inclusive};
        const int rc = d->seekKey(kByName, &b, c.forward, rec, pos, enc);
        if (!c.found) {
            EXPECT_EQ(rc, err::kNotAvailable) << c.name;
            continue;
        }
        ASSERT_EQ(rc, 0) << c.name;
        EXPECT_EQ(nameOf(rec), c.found) << c.name;
        // The returned encoding has to be that of the record found, not of the bound, because walk
        // uses it as its next bound.
        EXPECT_EQ(enc, def.encodeKey(kByName, rec)) << c.name;
    }
}

// A refused write must leave both the data file and the keys as they were. The second case matters
// most for this: the name "Other" is free and only the next key refuses the record, so an entry
// made in NameKey before all keys were checked would show up in the walk.
TEST_F(FixedDriverTest, UniqueViolationWritesNothing) {
    const RecordDef def = personDef();
    const std::string p = path("PEOPLE.DAT");
    auto d = fresh(def, p);
    add(*d, person("adams", 1, 1));
    const RecordPosition baker = add(*d, person("Baker", 2, 2));

    struct Case {
        const char* name;
        std::function<int(FileDriver&)> write;
    } cases[] = {
        {"add a name differing only in case",
         [](FileDriver& f) {
             PersonRec r = person("ADAMS", 5, 5);
             RecordPosition pos = 0;
             return f.insert(&r, true, pos);
         }},
        {"add a second newest key value",
         [](FileDriver& f) {
             PersonRec r = person("Other", 2, 2);
             RecordPosition pos = 0;
             return f.insert(&r, true, pos);
         }},
        {"put another record's name",
         [&](FileDriver& f) {
             // Keeps Baker's own date and number, so NewestKey has nothing to object to except the
             // record itself, and only the name collides with record 1.
             PersonRec r = person("Adams", 2, 2);
             return f.update(baker, &r);
         }},
    };
    for (const Case& c : cases) {
        const std::string before = bytesOf(p);
        EXPECT_EQ(c.write(*d), err::kDuplicateKey) << c.name;
        EXPECT_EQ(bytesOf(p), before) << c.name;
        EXPECT_EQ(walk(*d, kByName, true, nameOf), "adams,Baker") << c.name;
    }
    PersonRec r = person("ADAMS", 9, 9);
    RecordPosition pos = 0;
    EXPECT_EQ(d->insert(&r, false, pos), 0) << "an append does not look at the keys";
}

TEST_F(FixedDriverTest, AppendThenBuildWithDuplicateStaysReadable) {
    const RecordDef def = wordListDef();
    const std::string p = path("IDX028.DAT");
    auto d = fresh(def, p);
    add(*d, word(1, "ALPHA", 4));
    add(*d, word(2, "BETA", 2));
    // Appends a second ALPHA without looking at the unique key, so the duplicate gets in and is
    // found only by the build.
    add(*d, word(3, "ALPHA", 1), false);
    EXPECT_EQ(walk(*d, kByWord, true, wordOf), "ALPHA,BETA") << "keys stay stale until a build";
    d->close();
    ASSERT_EQ(openOn(*d, def, p), 0) << d->errorText();
    EXPECT_EQ(walk(*d, kByWord, true, wordOf), "ALPHA,BETA") << "stale keys are kept as they were";

    // -1 builds the keys together, as the walks over two of them show. The duplicate is reported,
    // yet the build is completed with both ALPHA records in the key, so no record becomes
    // unreachable.
    EXPECT_EQ(d->build(-1), err::kDuplicateKey);
    EXPECT_EQ(walk(*d, kByWord, true, wordOf), "ALPHA,ALPHA,BETA");
    // In order of count: the appended ALPHA with 1, BETA with 2, the first ALPHA with 4.
    EXPECT_EQ(walk(*d, kByCount, true, wordOf), "ALPHA,BETA,ALPHA");
    long n = 0;
    ASSERT_EQ(d->count(n), 0);
    EXPECT_EQ(n, 3);

    d->close();
    ASSERT_EQ(openOn(*d, def, p), 0) << d->errorText();
    EXPECT_EQ(walk(*d, kByWord, true, wordOf), "ALPHA,ALPHA,BETA") << "after reopening";
    EXPECT_EQ(d->build(static_cast<int>(kByCount)), 0) << "a key without the duplicate builds cleanly";
}

// Runs each change inside a transaction and expects the file, the key order, the slot order and
// the count to be back as before. The changes cover single writes, pack and empty, which touch the
// whole file, and a build that reports an error halfway through the transaction.
TEST_F(FixedDriverTest, RollbackRestoresTheExactBytes) {
    const RecordDef def = wordListDef();
    struct Case {
        const char* name;
        std::function<void(FileDriver&)> change;
        bool tornEnd = false;  // the file ends in a torn record
    } cases[] = {
        {"add, put and delete",
         [](FileDriver& f) {
             add(f, word(9, "ECHO", 1));
             WordRec r = word(3, "CHARLIE", 30);
             EXPECT_EQ(f.update(3, &r), 0);
             EXPECT_EQ(f.remove(1), 0);
             add(f, word(10, "FOXTROT", 1));
         }},
        {"pack, then add",
         [](FileDriver& f) {
             EXPECT_EQ(f.pack(), 0);
             add(f, word(9, "ECHO", 1));
         }},
        {"empty, then add",
         [](FileDriver& f) {
             EXPECT_EQ(f.empty(), 0);
             add(f, word(9, "ECHO", 1));
         }},
        {"append and build",
         [](FileDriver& f) {
             // DELTA is already in slot 1, so the build inside the transaction ends with the
             // duplicate error, and the rollback has to cope with that too.
             add(f, word(9, "DELTA", 1), false);
             EXPECT_EQ(f.build(-1), err::kDuplicateKey);
         }},
        {"add over a torn last record", [](FileDriver& f) { add(f, word(9, "ECHO", 1)); }, true},
    };
    // An open alone reads its records from memory: a rollback must reach those too.
    for (const int access : {access::kReadWriteDenyWrite, access::kReadWriteDenyAll})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (access == access::kReadWriteDenyAll ? ", alone" : ""));
            const std::string p = wordFile(std::string(c.name) + std::to_string(access) + ".DAT");
            if (c.tornEnd) {
                // Leaves 433 bytes, so slot 4 has 33 of its 53. The torn bytes have to come back
                // as well after a record has been added over them.
                ASSERT_EQ(truncate(p.c_str(), 241 + 4 * 53 - 20), 0);
            }
            auto d = makeFixedDriver();
            ASSERT_EQ(openOn(*d, def, p, access), 0) << d->errorText();
            // The open of a torn file corrects the record count. Flushing first puts that
            // correction into the snapshot, so that the comparison below measures the rollback
            // alone.
            ASSERT_EQ(d->flush(), 0);
            const std::string before = bytesOf(p);
            const std::string order = walk(*d, kByWord, true, wordOf);
            const std::string fileOrder = walkFile(*d, true);

            ASSERT_EQ(d->begin(), 0);
            c.change(*d);
            ASSERT_EQ(d->rollback(), 0);
            EXPECT_EQ(bytesOf(p), before);
            EXPECT_EQ(walk(*d, kByWord, true, wordOf), order);
            EXPECT_EQ(walkFile(*d, true), fileOrder);
            long n = 0;
            ASSERT_EQ(d->count(n), 0);
            // Compares the driver's count in memory with the count in the restored header; a
            // rollback that reset just one of them would fail here.
            EXPECT_EQ(static_cast<std::uint32_t>(n), u32(before, 5));
            d->close();
            EXPECT_EQ(bytesOf(p), before) << "closing keeps the restored file";
        }
}

TEST_F(FixedDriverTest, CommitKeepsTheChanges) {
    const RecordDef def = wordListDef();
    const std::string p = wordFile("IDX028.DAT");
    auto d = makeFixedDriver();
    ASSERT_EQ(openOn(*d, def, p), 0);
    ASSERT_EQ(d->begin(), 0);
    add(*d, word(9, "ECHO", 1));
    ASSERT_EQ(d->commit(), 0);
    // A rollback with no transaction running succeeds and does nothing. The reopen that follows
    // checks that ECHO really stayed in the file.
    EXPECT_EQ(d->rollback(), 0) << "nothing left to undo";
    d->close();
    ASSERT_EQ(openOn(*d, def, p), 0);
    EXPECT_EQ(walk(*d, kByWord, true, wordOf), "BRAVO,CHARLIE,DELTA,ECHO");
}

TEST_F(FixedDriverTest, FileOrderSkipsDeletedSlotsAndPackRenumbers) {
    const RecordDef def = wordListDef();
    const std::string p = wordFile("IDX028.DAT");  // slot 2 deleted
    auto d = makeFixedDriver();
    ASSERT_EQ(openOn(*d, def, p), 0);
    EXPECT_EQ(walkFile(*d, true), "1:DELTA,3:CHARLIE,4:BRAVO");
    EXPECT_EQ(walkFile(*d, false), "4:BRAVO,3:CHARLIE,1:DELTA");
    char rec[64];
    // Reading a deleted slot and reading a slot past the end give the same error.
    EXPECT_EQ(d->read(2, rec), err::kNotFound);
    EXPECT_EQ(d->read(5, rec), err::kNotFound);
    EXPECT_EQ(d->remove(2), err::kNotFound);
    RecordPosition pos = 0;
    // The bound names the deleted slot 2 and is inclusive, yet the seek moves on to 3: a position
    // to start from need not hold a live record.
    SeekBound from{"", 2, true};
    ASSERT_EQ(d->seekFile(&from, true, rec, pos), 0);
    EXPECT_EQ(pos, 3);
    from.position = std::numeric_limits<RecordPosition>::max();
    EXPECT_EQ(d->seekFile(&from, true, rec, pos), err::kNotAvailable);
    ASSERT_EQ(d->seekFile(&from, false, rec, pos), 0);
    EXPECT_EQ(pos, 4);

    add(*d, word(5, "ECHO", 1));
    EXPECT_EQ(walkFile(*d, true), "1:DELTA,3:CHARLIE,4:BRAVO,5:ECHO") << "a deleted slot is not reused";
    // Packing closes the gap at slot 2, so CHARLIE, BRAVO and ECHO move from 3, 4 and 5 to 2, 3
    // and 4. Positions held from before a pack then point at other records.
    ASSERT_EQ(d->pack(), 0);
    EXPECT_EQ(walkFile(*d, true), "1:DELTA,2:CHARLIE,3:BRAVO,4:ECHO");
    std::string enc;
    WordRec probe = word(0, "BRAVO", 0);
    SeekBound b{def.encodeKey(kByWord, &probe), 0, true};
    ASSERT_EQ(d->seekKey(kByWord, &b, true, rec, pos, enc), 0);
    EXPECT_EQ(pos, 3) << "keys follow the new numbers";
    d->close();
    EXPECT_EQ(bytesOf(p).size(), 241u + 4 * 53);
    EXPECT_EQ(u32(bytesOf(p), 5), 4u);
}

// The file is sound but made from another definition, so the error must differ from the one for
// damaged files. Even a group covering the very bytes of THEWORD counts as a difference.
TEST_F(FixedDriverTest, ChangedDefinitionGives47) {
    const std::string p = wordFile("IDX028.DAT");
    struct Case {
        const char* name;
        std::function<void(RecordDef&)> change;
    } cases[] = {
        {"a key made case-insensitive", [](RecordDef& d) { d.addKey("extra", {"THEWORD"}, true, true); }},
        {"a descending component", [](RecordDef& d) { d.addKey("extra", {"-WORDCOUNT"}, false); }},
        {"a group over the word", [](RecordDef& d) { d.addGroup("G", 4, 40); }},
    };
    for (const Case& c : cases) {
        RecordDef def = wordListDef();
        c.change(def);
        auto d = makeFixedDriver();
        EXPECT_EQ(openOn(*d, def, p), err::kLayoutDiffers) << c.name;
    }
    // The word grows from 40 to 44 bytes, which moves WORDCOUNT from 44 to 48 and makes the record
    // 52 bytes long.
    RecordDef wider("WOR", 52);
    wider.addField("WORDID", FieldType::Long, 0, 4);
    wider.addField("THEWORD", FieldType::String, 4, 44);
    wider.addField("WORDCOUNT", FieldType::Long, 48, 4);
    auto d = makeFixedDriver();
    EXPECT_EQ(openOn(*d, wider, p), err::kLayoutDiffers) << "a wider field";
}

// Each case spoils one thing in a good file of 453 bytes. The open must answer with an error
// instead of trusting a count or offset that leads outside the file, and must leave the driver
// closed, which kNotOpen from count shows.
TEST_F(FixedDriverTest, DamagedFilesGive90) {
    const std::string good = bytesOf(wordFile("IDX028.DAT"));  // 4 slots, 3 live
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"empty file", [](std::string& b) { b.clear(); }},
        {"half a header", [](std::string& b) { b.resize(40); }},
        {"header only", [](std::string& b) { b.resize(85); }},
        {"cut in the descriptors", [](std::string& b) { b.resize(200); }},
        {"whole records missing", [](std::string& b) { b.resize(241 + 53); }},
        {"garbage",
         [](std::string& b) {
             std::uint32_t x = 12345;
             // A generator with a fixed start value, so the same garbage is made on every run and
             // a failure can be repeated.
             for (char& c : b) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
         }},
        {"foreign lead bytes", [](std::string& b) { b[0] = 'X'; }},
        {"memo attribute", [](std::string& b) { b[2] = 0x08; }},
        {"huge key count", [](std::string& b) { b[4] = '\xFF'; }},
        {"huge record count", [](std::string& b) { set32(b, 5, 0xFFFFFFFF); }},
        {"more records than slots", [](std::string& b) { set32(b, 5, 6); }},
        {"huge field count", [](std::string& b) { set16(b, 13, 0xFFFF); }},
        {"huge picture count", [](std::string& b) { set16(b, 15, 0xFFFF); }},
        {"huge array count", [](std::string& b) { set16(b, 17, 0xFFFF); }},
        {"record length zero", [](std::string& b) { set16(b, 19, 0); }},
        {"record length below its header", [](std::string& b) { set16(b, 19, 3); }},
        {"record length off by one", [](std::string& b) { set16(b, 19, 54); }},
        {"huge data offset", [](std::string& b) { set32(b, 21, 0xFFFFFFFF); }},
        {"data offset inside the descriptors", [](std::string& b) { set32(b, 21, 100); }},
        {"damaged field descriptor", [](std::string& b) { b[85 + 27 + 17] = 9; }},
        {"damaged key descriptor", [](std::string& b) { b[85 + 81] = 7; }},
    };
    const RecordDef def = wordListDef();
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        const std::string p = path("DAMAGED.DAT");
        writeBytes(p, bytes);
        auto d = makeFixedDriver();
        EXPECT_EQ(openOn(*d, def, p), err::kDriverError) << c.name;
        EXPECT_FALSE(d->errorText().empty()) << c.name;
        long n = 0;
        EXPECT_EQ(d->count(n), err::kNotOpen) << c.name;
    }
}

TEST_F(FixedDriverTest, TruncatedTrailingRecordIsIgnored) {
    const RecordDef def = wordListDef();
    const std::string p = wordFile("IDX028.DAT");
    // Cuts one byte off BRAVO in slot 4. The incomplete record is dropped from file order and from
    // the keys, and as ALPHA was deleted before, 2 live records remain.
    ASSERT_EQ(truncate(p.c_str(), 241 + 4 * 53 - 1), 0);
    auto d = makeFixedDriver();
    ASSERT_EQ(openOn(*d, def, p), 0) << d->errorText();
    EXPECT_EQ(walkFile(*d, true), "1:DELTA,3:CHARLIE");
    EXPECT_EQ(walk(*d, kByWord, true, wordOf), "CHARLIE,DELTA");
    d->close();
    EXPECT_EQ(u32(bytesOf(p), 5), 2u) << "the count is repaired";
}

TEST_F(FixedDriverTest, OpenRefusals) {
    const RecordDef def = wordListDef();
    const std::string p = wordFile("IDX028.DAT");
    std::filesystem::create_directory(path("ADIR.DAT"));
    struct Case {
        const char* name;
        std::string path;
        int rc;
    } cases[] = {
        {"missing file", path("NONE.DAT"), err::kFileNotFound},
        {"missing directory", path("NODIR/IDX028.DAT"), err::kPathNotFound},
        {"a directory", path("ADIR.DAT"), err::kDriverError},
    };
    for (const Case& c : cases) {
        auto d = makeFixedDriver();
        EXPECT_EQ(openOn(*d, def, c.path), c.rc) << c.name;
    }

    auto owner = makeFixedDriver();
    ASSERT_EQ(openOn(*owner, def, p, access::kReadWriteDenyAll), 0);
    auto other = makeFixedDriver();
    // The refusal applies between two driver objects in one process too. The same object can be
    // opened once the owner has closed the file.
    EXPECT_EQ(openOn(*other, def, p, access::kReadOnlyDenyNone), err::kAccessDenied) << "sharing conflict";
    owner->close();
    EXPECT_EQ(openOn(*other, def, p, access::kReadOnlyDenyNone), 0);
}

// The refusals have to come from the way the file was opened, as each of these calls would work on
// a writable open, apart from any key conflicts. Reading still works, flush succeeds with nothing
// to write, and the file keeps its bytes.
TEST_F(FixedDriverTest, ReadOnlyOpenRefusesWrites) {
    const RecordDef def = wordListDef();
    const std::string p = wordFile("IDX028.DAT");
    const std::string before = bytesOf(p);
    auto d = makeFixedDriver();
    ASSERT_EQ(openOn(*d, def, p, access::kReadOnlyDenyNone), 0);
    WordRec r = word(9, "ECHO", 1);
    RecordPosition pos = 0;
    struct Case {
        const char* name;
        std::function<int()> write;
    } cases[] = {
        {"add", [&] { return d->insert(&r, true, pos); }},
        {"append", [&] { return d->insert(&r, false, pos); }},
        {"put", [&] { return d->update(1, &r); }},
        {"delete", [&] { return d->remove(1); }},
        {"build", [&] { return d->build(-1); }},
        {"pack", [&] { return d->pack(); }},
        {"empty", [&] { return d->empty(); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.write(), err::kAccessDenied) << c.name;
    EXPECT_EQ(walk(*d, kByWord, true, wordOf), "BRAVO,CHARLIE,DELTA");
    EXPECT_EQ(d->flush(), 0);
    d->close();
    EXPECT_EQ(bytesOf(p), before);
}

TEST_F(FixedDriverTest, LostKeyFileIsRebuiltAtOpen) {
    const RecordDef def = wordListDef();
    struct Case {
        const char* name;
        // Gets the key file's name and its contents from before the last put, so that a case can
        // bring back a key file that is intact but out of date.
        std::function<void(const std::string& keyFile, const std::string& earlier)> damage;
    } cases[] = {
        {"deleted", [](const std::string& k, const std::string&) { std::filesystem::remove(k); }},
        {"garbage", [](const std::string& k, const std::string&) { writeBytes(k, std::string(5000, 'x')); }},
        {"cut short",
         [](const std::string& k, const std::string&) {
             std::filesystem::resize_file(k, std::filesystem::file_size(k) - 9);
         }},
        {"a changed byte",
         [](const std::string& k, const std::string&) {
             std::string b = bytesOf(k);
             const auto at = b.find("ECHO");
             ASSERT_NE(at, std::string::npos);
             b[at] = 'e';  // still in order, so only the checksum tells
             writeBytes(k, b);
         }},
        {"from before the last put", [](const std::string& k, const std::string& e) { writeBytes(k, e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = path(std::string(c.name) + ".DAT");
        const std::string keyFile = keyFileOf(p);
        ASSERT_FALSE(keyFile.empty());
        auto d = fresh(def, p);
        add(*d, word(1, "DELTA", 1));
        add(*d, word(2, "ALPHA", 1));
        add(*d, word(3, "BRAVO", 1));
        d->close();
        // Taken while slot 3 still holds BRAVO. The put below changes it to ECHO, so these bytes
        // no longer fit the data file.
        const std::string earlier = bytesOf(keyFile);
        ASSERT_FALSE(earlier.empty());
        ASSERT_EQ(openOn(*d, def, p), 0);
        WordRec echo = word(3, "ECHO", 1);
        ASSERT_EQ(d->update(3, &echo), 0);
        d->close();

        c.damage(keyFile, earlier);
        // Opened read-only, so the keys have to be usable even when the opener may not write to
        // the data file.
        ASSERT_EQ(openOn(*d, def, p, access::kReadOnlyDenyNone), 0) << d->errorText();
        // An old key file would list slot 3 under BRAVO and give ALPHA,ECHO,DELTA, because walk
        // takes its labels from the records and just the order from the keys.
        EXPECT_EQ(walk(*d, kByWord, true, wordOf), "ALPHA,DELTA,ECHO");
        WordRec probe = word(0, "ECHO", 0);
        SeekBound b{def.encodeKey(kByWord, &probe), 0, true};
        char rec[64];
        RecordPosition pos = 0;
        std::string enc;
        ASSERT_EQ(d->seekKey(kByWord, &b, true, rec, pos, enc), 0);
        // Catches what the walk cannot: with the changed byte the order stays right and the labels
        // come from the data, but the key's encoding would not be equal to that of ECHO.
        EXPECT_EQ(enc, b.key) << "found by its exact value";
        EXPECT_EQ(pos, 3);
    }
}

TEST_F(FixedDriverTest, ArrayFieldsGetArrayDescriptors) {
    const RecordDef def = dbRefDef();
    ASSERT_EQ(def.size(), 765u);
    const std::string p = path("IDX022.DAT");
    auto d = fresh(def, p);
    RefRec r{};
    def.clear(&r);
    r.TYPE = 2;
    setText(r.DESCRIPTION, 100, "Mail of Ann");
    setText(r.ALTADDRESS[9], 60, "ann@example.org");
    add(*d, r);
    d->close();

    const std::string b = bytesOf(p);
    EXPECT_EQ(u16(b, 13), 5u);
    EXPECT_EQ(u16(b, 17), 1u);
    EXPECT_EQ(u16(b, 19), 770u);
    // 85 + 135 + 10 = 230: no key descriptors, and one array descriptor of 6 bytes plus 4 for its
    // single dimension.
    EXPECT_EQ(u32(b, 21), 85u + 5 * 27 + 6 + 4);
    EXPECT_EQ(endOfDescriptors(b), u32(b, 21));
    const auto fields = stringFields(b);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[2].name, "ALTADDRESS");
    // Offset 165 plus 6. The length is that of one element, 60, and not of the whole 600 bytes.
    EXPECT_EQ(fields[2].position, 171u);
    EXPECT_EQ(fields[2].lengthLess1, 59u);
    EXPECT_EQ(fields[2].array, 1u);
    const std::size_t array = 85 + 5 * 27;
    EXPECT_EQ(u16(b, array + 2), 1u) << "dimensions";
    EXPECT_EQ(u16(b, array + 6), 10u) << "largest index";
    EXPECT_EQ(u16(b, array + 8), 60u) << "element length";
    const std::size_t rec = u32(b, 21);
    // The tenth element starts 5 + 165 + 540 = 710 bytes into the slot, so the elements lie one
    // after another with nothing between them.
    EXPECT_EQ(clip(b.data() + rec + 5 + 165 + 9 * 60, 60), "ann@example.org");

    ASSERT_EQ(openOn(*d, def, p), 0);
    RefRec back{};
    ASSERT_EQ(d->read(1, &back), 0);
    // Comparing raw memory is valid because the struct is packed and has no padding bytes with
    // undefined contents.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

// Uses three drivers that deny each other nothing, so they can have the file open together. A
// journal that belongs to a running transaction must not be taken by a later open for one left
// over from a crash.
TEST_F(FixedDriverTest, OtherOpensLeaveARunningTransactionAlone) {
    const RecordDef def = wordListDef();
    const std::string p = wordFile("IDX028.DAT");
    const std::string journal = p + "-journal";
    auto a = makeFixedDriver();
    ASSERT_EQ(openOn(*a, def, p, access::kReadWriteDenyNone), 0);
    ASSERT_EQ(a->begin(), 0);
    add(*a, word(9, "ECHO", 1));
    ASSERT_EQ(a->pack(), 0);
    ASSERT_TRUE(std::filesystem::exists(journal)) << "the pack wrote in place";

    auto reader = makeFixedDriver();
    ASSERT_EQ(openOn(*reader, def, p, access::kReadOnlyDenyNone), 0) << reader->errorText();
    EXPECT_TRUE(std::filesystem::exists(journal)) << "an open does not undo a running transaction";
    auto writer = makeFixedDriver();
    ASSERT_EQ(openOn(*writer, def, p, access::kReadWriteDenyNone), 0);
    // The second writer is refused just while the first transaction runs; after the commit the
    // same call succeeds.
    EXPECT_EQ(writer->begin(), err::kLocked) << "one transaction at a time over a file";

    ASSERT_EQ(a->commit(), 0);
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(writer->begin(), 0);
    EXPECT_EQ(writer->rollback(), 0);
    a->close();
    reader->close();
    writer->close();
    // The other drivers are closed first because this open denies writing to others. The result
    // shows the packed slots with ECHO in 4, so neither of the other opens undid the transaction.
    ASSERT_EQ(openOn(*a, def, p), 0);
    EXPECT_EQ(walkFile(*a, true), "1:DELTA,2:CHARLIE,3:BRAVO,4:ECHO");
}

TEST_F(FixedDriverTest, RemoveTakesTheJournalAndKeyFileAlong) {
    const std::string p = wordFile("IDX028.DAT");
    // The contents are no valid journal. Removing the file has to take the journal along by its
    // name, without needing to read it.
    writeBytes(p + "-journal", "left by a crash");
    ASSERT_TRUE(std::filesystem::exists(keyFileOf(p)));
    REMOVE(p);
    ASSERT_EQ(errorCode(), 0);
    for (const std::string& f : {p, p + "-journal", keyFileOf(p)})
        EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

// The people table written byte by byte, as another program could have left it.
fixtures::DatFile peopleDat(const RecordDef& def, const std::vector<std::pair<PersonRec, bool>>& records) {
    fixtures::DatFile f;
    // Type code, name, offset and length of each field, written out by hand to match PersonRec and
    // personDef. Keys refer to fields by number from 1, with true marking a descending component,
    // so {2, true}, {3, true} stands for "-DATE", "-NUMBER".
    f.fields = {{3, "NAME", 0, 12}, {1, "DATE", 12, 4}, {8, "NUMBER", 16, 4}};
    f.keys = {{"NameKey", true, true, {{1}}},
              {"NewestKey", true, false, {{2, true}, {3, true}}},
              {"DayKey", false, false, {{2}}}};
    f.signature = def.signature();
    f.dataLength = sizeof(PersonRec);
    for (const auto& [rec, deleted] : records) {
        // The bytes are the bare record of 20 bytes, without the record header; the deleted flag
        // is passed beside them.
        f.records.push_back({std::string(reinterpret_cast<const char*>(&rec), sizeof rec), deleted});
    }
    return f;
}

// A file written without the driver can hold duplicates in a unique key. The open then reports
// damaged keys but still leaves the file open and its records readable, and keeps reporting it at
// each open until a build has been run. A deleted record does not count as a duplicate.
TEST_F(FixedDriverTest, WrittenFileWithAUniqueValueTwiceOpensWith46UntilBuilt) {
    const RecordDef def = personDef();
    struct Case {
        const char* name;
        std::vector<std::pair<PersonRec, bool>> records;
        int rc;
    } cases[] = {
        {"every value once", {{person("adams", 1, 1), false}, {person("Baker", 2, 2), false}}, 0},
        {"a name twice, in another case",
         {{person("adams", 1, 1), false}, {person("ADAMS", 2, 2), false}},
         err::kKeysDamaged},
        {"a name twice, once deleted", {{person("adams", 1, 1), true}, {person("adams", 2, 2), false}}, 0},
        {"a date twice in a key with duplicates",
         {{person("adams", 1, 1), false}, {person("Baker", 1, 2), false}},
         0},
        {"date and number twice",
         {{person("adams", 7, 3), false}, {person("Baker", 2, 2), false}, {person("Clark", 7, 3), false}},
         err::kKeysDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = path("PEOPLE.DAT");
        // The cases share one path, so the key file of the case before has to go; the open then
        // has to work from the records alone.
        std::filesystem::remove(keyFileOf(p));
        fixtures::writeDat(p, peopleDat(def, c.records));
        auto d = makeFixedDriver();
        ASSERT_EQ(openOn(*d, def, p), c.rc) << d->errorText();
        std::size_t live = 0;
        for (const auto& r : c.records) live += r.second ? 0 : 1;
        long n = 0;
        ASSERT_EQ(d->count(n), 0) << "the file stays open";
        EXPECT_EQ(static_cast<std::size_t>(n), live);
        const std::string names = walk(*d, kByDay, true, nameOf);
        // Walks DayKey, which allows duplicates, and counts the commas plus one. This works
        // because each case has at least one live record; an empty walk would also count as 1.
        EXPECT_EQ(static_cast<std::size_t>(std::count(names.begin(), names.end(), ',')) + 1, live)
            << "every record reads: " << names;
        if (c.rc == 0) continue;
        d->close();
        EXPECT_EQ(openOn(*d, def, p), err::kKeysDamaged) << "until a build";
        // The build still reports the duplicate, since the records are unchanged, but from then on
        // the open returns 0.
        EXPECT_EQ(d->build(-1), err::kDuplicateKey);
        d->close();
        EXPECT_EQ(openOn(*d, def, p), 0) << "the build told the caller";
    }
}

}  // namespace
}  // namespace rt::detail
