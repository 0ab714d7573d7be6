// The keyed driver through its driver interface: real files in a temporary directory, written and
// read back (and damaged) by the tests themselves.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runtime/core/str.h"
#include "runtime/file/driver.h"
#include "tests/support/scratch_dir.h"

namespace {

using rt::FieldType;
using rt::RecordDef;
using rt::RecordPosition;
using rt::detail::FileDriver;
using rt::detail::makeKeyedDriver;
using rt::detail::OpenParams;
using rt::detail::SeekBound;
namespace access = rt::access;
namespace fs = std::filesystem;

#pragma pack(push, 1)
// The fixed part of the record ends where TEXT begins; the two memos lie after it in the same
// buffer. mailDef() takes its record size from offsetof(TEXT), so a new fixed field has to go
// before TEXT and a new memo after it.
struct MailBuf {
    std::int32_t MSGNUMBER;
    std::int32_t DATE;
    std::int32_t TIME;
    rt::Str<20> SUBJECT;
    rt::Str<3000> TEXT;  // memo, long enough for blank tails of every block size
    rt::Str<10> NOTE;    // memo
};
// No memos here, so the definition covers the whole struct. The one key is on NAME; ID only tells
// the tests which record came back.
struct NameBuf {
    rt::Str<12> NAME;
    std::int32_t ID;
};
#pragma pack(pop)

// These are places in the order of the addKey calls in mailDef(). Moving a call there silently
// points the tests at another key, and also breaks the table name "k1" that the damaged-page case
// looks up.
constexpr std::size_t kIdKey = 0, kDateKey = 1, kSubjectKey = 2;
// Paired with a key value in a bound, this position lies after all duplicates of the value, as 0
// lies before them, because real positions start at 1.
constexpr RecordPosition kLast = std::numeric_limits<RecordPosition>::max();

// Variations of the mail layout, for the layout check.
struct MailShape {
    // The defaults give the layout that the other tests use; ChangedDefinitionGives47 departs from
    // them in one member at a time.
    bool dateAscending = false;
    bool subjectNoCase = true;
    bool noteMemo = true;
    std::size_t subjectSize = 20;
};

RecordDef mailDef(MailShape shape = {}) {
    // The record size stops before TEXT, so memos are no part of it and are declared separately
    // with QY_MEMO below.
    RecordDef d("MAIL", offsetof(MailBuf, TEXT));
    QY_FIELD(d, MailBuf, MSGNUMBER, FieldType::Long);
    QY_FIELD(d, MailBuf, DATE, FieldType::Date);
    QY_FIELD(d, MailBuf, TIME, FieldType::Time);
    // Declared by hand instead of with QY_FIELD because the size has to vary: a shape of 19
    // changes the declared field while its offset and the buffer stay as they are.
    d.addField("SUBJECT", FieldType::String, offsetof(MailBuf, SUBJECT), shape.subjectSize);
    d.addKey("IdKey", {"MSGNUMBER"});
    // The key keeps its name, components and non-unique flag in both branches. Only the minus
    // signs differ, so the layout check has to compare directions to notice.
    if (shape.dateAscending) {
        d.addKey("DateKey", {"DATE", "TIME"}, false);
    } else {
        d.addKey("DateKey", {"-DATE", "-TIME"}, false);  // newest first
    }
    d.addKey("SubjectKey", {"SUBJECT"}, false, shape.subjectNoCase);
    QY_MEMO(d, MailBuf, TEXT);
    // Without NOTE the definition has one memo fewer, but the fixed record and the three keys are
    // identical.
    if (shape.noteMemo) QY_MEMO(d, MailBuf, NOTE);
    return d;
}

RecordDef nameDef() {
    RecordDef d("NAM", sizeof(NameBuf));
    QY_FIELD(d, NameBuf, NAME, FieldType::String);
    QY_FIELD(d, NameBuf, ID, FieldType::Long);
    d.addKey("NameKey", {"NAME"}, true, true);  // unique, case-insensitive
    return d;
}

// NOTE is left blank and TEXT defaults to blank, so a test that cares about memos sets them
// itself. Arguments go number, date, time, which are easy to swap as all three are ints.
MailBuf mail(int number, int date, int time, std::string_view subject, std::string_view text = "") {
    MailBuf b;  // texts start blank
    b.MSGNUMBER = number;
    b.DATE = date;
    b.TIME = time;
    b.SUBJECT = subject;
    b.TEXT = text;
    b.NOTE = "";
    return b;
}

NameBuf name(std::string_view n, int id) {
    NameBuf b;
    b.NAME = n;
    b.ID = id;
    return b;
}

// A file that cannot be opened reads as an empty string, not as an error; callers that depend on
// the content check its size.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Truncates first, so the file afterwards holds exactly these bytes and no tail of a longer one
// before it.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Deterministic filler for damage.
std::string noise(std::size_t n, std::uint32_t seed) {
    std::string s(n, '\0');
    for (auto& c : s) {
        // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same bytes on
        // every platform. The top byte is taken because the low bits of such a generator repeat
        // after short periods.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return s;
}

class KeyedTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name = "IDX003.TPS") const { return dir_ + "/" + name; }

    // The result holds the address of the definition, so the definition has to outlive it. The
    // default access lets one driver write and others only read; tests that share a file pass
    // their own code.
    static OpenParams params(const std::string& p, const RecordDef& def,
                             int accessCode = access::kReadWriteDenyWrite) {
        return OpenParams{p, accessCode, "", &def};
    }

    // A new file of the definition, open.
    std::unique_ptr<FileDriver> fresh(const RecordDef& def, const std::string& p) {
        // Create leaves the driver closed, which is why an open follows. The checks are EXPECT
        // because the ASSERT macros need a function returning void. Create also replaces an
        // existing file, so calling this again in a loop starts from an empty one.
        auto d = makeKeyedDriver();
        EXPECT_EQ(d->create(params(p, def)), 0) << d->errorText();
        EXPECT_EQ(d->open(params(p, def)), 0) << d->errorText();
        return d;
    }

    // The mail table of the ordering tests: two records share a date and time, three subjects
    // differ only in case.
    std::unique_ptr<FileDriver> mailFile(const RecordDef& def) {
        auto d = fresh(def, path());
        // Positions follow this order from 1: number 10 is at 1, 11 at 2, 12 at 3, 13 at 4 and 14
        // at 5. Tests name records by these positions, as in remove(3) for number 12, so rows
        // cannot be reordered or inserted in the middle.
        const MailBuf rows[] = {
            mail(10, 100, 5, "beta"),  mail(11, 101, 1, "Alpha"), mail(12, 100, 5, "ALPHA"),
            mail(13, 101, 9, "gamma"), mail(14, 99, 7, "alpha"),
        };
        for (const auto& r : rows) {
            RecordPosition pos = 0;
            // The true asks for the keys to be checked and written with the record; false would
            // append the record and leave the keys to a later build.
            EXPECT_EQ(d->insert(&r, true, pos), 0) << d->errorText();
        }
        return d;
    }

    testsupport::ScratchDir scratch_{"keyed"};
    // Has to stay below scratch_: members are initialised in declaration order, and this one reads
    // the other.
    std::string dir_ = scratch_.path();
};

// Every record in key order, by its number; checks that each key value handed back is the
// record's own encoding and that the walk ends with 33.
template <class Buf, class Field>
std::vector<Field> walk(FileDriver& d, const RecordDef& def, std::size_t key, bool forward,
                        Field Buf::*field) {
    std::vector<Field> out;
    SeekBound bound;
    // Null for the first seek, which then starts at the first or last record depending on the
    // direction.
    const SeekBound* b = nullptr;
    Buf buf;
    RecordPosition pos = 0;
    std::string k;
    int rc;
    while ((rc = d.seekKey(key, b, forward, &buf, pos, k)) == 0) {
        EXPECT_EQ(k, def.encodeKey(key, &buf));
        out.push_back(buf.*field);
        // The bound needs the position as well as the key value. With the value alone, an
        // exclusive bound would step over the remaining duplicates: after number 10 at (100, 5)
        // the walk would go on to 14 and lose 12.
        bound = SeekBound{k, pos, false};
        b = &bound;
        if (out.size() > 10000) break;  // a key that loops
    }
    // Leaving through the limit above keeps rc at 0, so a looping key fails here instead of
    // hanging the test. The limit must stay above the largest table walked, now 502 records.
    EXPECT_EQ(rc, rt::err::kNotAvailable) << d.errorText();
    return out;
}

std::vector<std::int32_t> mailOrder(FileDriver& d, const RecordDef& def, std::size_t key, bool forward) {
    return walk(d, def, key, forward, &MailBuf::MSGNUMBER);
}

// A backward walk must be the exact mirror of the forward one, duplicates included. The two
// records at (100, 5) have positions 1 and 3, so forward gives 10 then 12 and backward 12 then 10.
TEST_F(KeyedTest, KeysOrderDescendingAndCaseInsensitiveComponents) {
    const RecordDef def = mailDef();
    auto d = mailFile(def);
    struct Case {
        const char* name;
        std::size_t key;
        bool forward;
        std::vector<std::int32_t> numbers;
    } cases[] = {
        {"unique ascending", kIdKey, true, {10, 11, 12, 13, 14}},
        {"unique ascending backward", kIdKey, false, {14, 13, 12, 11, 10}},
        // Newest first; the two records at (100, 5) in the order they were added.
        {"descending date and time", kDateKey, true, {13, 11, 10, 12, 14}},
        {"descending backward", kDateKey, false, {14, 12, 10, 11, 13}},
        // Alpha, ALPHA and alpha are one value, in position order.
        {"case-insensitive duplicates", kSubjectKey, true, {11, 12, 14, 10, 13}},
        {"case-insensitive backward", kSubjectKey, false, {13, 10, 14, 12, 11}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mailOrder(*d, def, c.key, c.forward), c.numbers) << c.name;
    }
    // The order holds in the file, not in the connection.
    d->close();
    // The driver is opened again on the same file, so this second walk can only pass if the key
    // order was stored.
    ASSERT_EQ(d->open(params(path(), def)), 0) << d->errorText();
    EXPECT_EQ(mailOrder(*d, def, kDateKey, true), (std::vector<std::int32_t>{13, 11, 10, 12, 14}));
}

TEST_F(KeyedTest, SeekKeyFromBoundForwardAndBackward) {
    const RecordDef def = mailDef();
    auto d = mailFile(def);
    // Number and subject are no components of DateKey, so their values here do not influence the
    // encoded key.
    auto at = [&](int date, int time) {
        const MailBuf b = mail(0, date, time, "");
        return def.encodeKey(kDateKey, &b);
    };
    // A bound is compared by key value first and by position among equals. At (100, 5), after
    // position 1 comes position 3, number 12; after position 3 comes the next value, (99, 7),
    // number 14. An inclusive bound at position 0 finds the first duplicate going forward, one at
    // kLast the last going backward.
    struct Case {
        const char* name;
        bool bounded;
        std::string key;
        RecordPosition position;
        bool inclusive;
        bool forward;
        int expected;  // MSGNUMBER, or -33 for "none"
    } cases[] = {
        {"from the start", false, "", 0, false, true, 13},
        {"from the end", false, "", 0, false, false, 14},
        // (100, 6) lies between (101, 1) and (100, 5) in newest-first order.
        {"first at or after a value that no record has", true, at(100, 6), 0, true, true, 10},
        {"last at or before a value that no record has", true, at(100, 6), kLast, true, false, 11},
        {"first at or after a value finds its first duplicate", true, at(100, 5), 0, true, true, 10},
        {"last at or before a value finds its last duplicate", true, at(100, 5), kLast, true, false, 12},
        {"after a duplicate comes the next duplicate", true, at(100, 5), 1, false, true, 12},
        {"before a duplicate comes the previous one", true, at(100, 5), 3, false, false, 10},
        {"at a record itself when inclusive", true, at(100, 5), 3, true, true, 12},
        {"after the last duplicate comes the next value", true, at(100, 5), 3, false, true, 14},
        {"nothing after the oldest", true, at(98, 0), 0, true, true, -33},
        {"nothing before the newest", true, at(102, 0), kLast, true, false, -33},
    };
    for (const auto& c : cases) {
        const SeekBound bound{c.key, c.position, c.inclusive};
        // Starts with number -1, which no case expects, so a seek that returns 0 without filling
        // the buffer is noticed.
        MailBuf buf = mail(-1, 0, 0, "");
        RecordPosition pos = 0;
        std::string key;
        const int rc = d->seekKey(kDateKey, c.bounded ? &bound : nullptr, c.forward, &buf, pos, key);
        if (c.expected < 0) {
            EXPECT_EQ(rc, rt::err::kNotAvailable) << c.name;
        } else {
            ASSERT_EQ(rc, 0) << c.name << ": " << d->errorText();
            EXPECT_EQ(buf.MSGNUMBER, c.expected) << c.name;
        }
    }
    // File order from a position, both ways.
    MailBuf buf;
    RecordPosition pos = 0;
    // In file order the position alone decides. Of the positions 1 to 5, exclusive 3 gives 4
    // forward and 2 backward, inclusive 3 gives record 3 itself, and nothing follows 5.
    const SeekBound three{"", 3, false};
    ASSERT_EQ(d->seekFile(&three, true, &buf, pos), 0);
    EXPECT_EQ(pos, 4);
    ASSERT_EQ(d->seekFile(&three, false, &buf, pos), 0);
    EXPECT_EQ(pos, 2);
    const SeekBound threeIn{"", 3, true};
    ASSERT_EQ(d->seekFile(&threeIn, false, &buf, pos), 0);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(buf.MSGNUMBER, 12);
    const SeekBound five{"", 5, false};
    EXPECT_EQ(d->seekFile(&five, true, &buf, pos), rt::err::kNotAvailable);
}

// Inside a transaction a walk goes on with the statement that found the last record; what it
// reads must stay what a fresh seek from that record would find, also after writes in between.
TEST_F(KeyedTest, WalksInsideATransactionSeeWhatFreshSeeksWould) {
    // The expected numbers below rely on the positions mailFile() gives: number 12 is at 3, so
    // removing 3 takes the record the walk would have reached next.
    const RecordDef def = mailDef();
    auto d = mailFile(def);
    // Walks both before and after the writes happen in this one transaction, so a statement kept
    // from an earlier step has every chance to be reused wrongly.
    ASSERT_EQ(d->begin(), 0) << d->errorText();
    EXPECT_EQ(mailOrder(*d, def, kDateKey, true), (std::vector<std::int32_t>{13, 11, 10, 12, 14}));
    EXPECT_EQ(mailOrder(*d, def, kSubjectKey, false), (std::vector<std::int32_t>{13, 10, 14, 12, 11}));

    MailBuf buf;
    RecordPosition pos = 0;
    std::string key;
    // Each call leaves key and pos at the record it found, and the next call starts from them, so
    // the order of the calls is part of the test. Errors come back negated; message numbers here
    // are positive, so -33 cannot be taken for a record.
    const auto next = [&](bool forward) {
        const SeekBound bound{key, pos, false};
        const int rc = d->seekKey(kIdKey, &bound, forward, &buf, pos, key);
        return rc == 0 ? buf.MSGNUMBER : -rc;
    };
    ASSERT_EQ(d->seekKey(kIdKey, nullptr, true, &buf, pos, key), 0);
    EXPECT_EQ(next(true), 11);
    // A record added behind the walk's place and one taken away before it.
    const MailBuf added = mail(15, 98, 0, "delta");
    RecordPosition addedAt = 0;
    // Number 15 is the highest id, so the walk that now stands on 11 still has to meet it at its
    // end, although it did not exist when the walk began.
    ASSERT_EQ(d->insert(&added, true, addedAt), 0) << d->errorText();
    ASSERT_EQ(d->remove(3), 0) << d->errorText();  // number 12
    // 12 followed 11 when the walk started and is now gone. A statement that had kept its old view
    // would still hand back 12 here.
    EXPECT_EQ(next(true), 13);
    // The same key and bound with the direction reversed: a forward statement cannot simply be
    // stepped on, and the answer must be the neighbour below 13, which is 11 since 12 was removed.
    EXPECT_EQ(next(false), 11);  // turning back
    EXPECT_EQ(next(true), 13);
    EXPECT_EQ(next(true), 14);
    EXPECT_EQ(next(true), 15);
    EXPECT_EQ(next(true), -rt::err::kNotAvailable);
    ASSERT_EQ(d->commit(), 0) << d->errorText();
    EXPECT_EQ(mailOrder(*d, def, kIdKey, true), (std::vector<std::int32_t>{10, 11, 13, 14, 15}));
}

TEST_F(KeyedTest, ExistsTellsWhichKeyValuesHaveRecords) {
    const RecordDef def = mailDef();
    auto d = mailFile(def);
    // Builds an IdKey value from a number alone; the other fields do not enter that key.
    const auto id = [&](int number) {
        const MailBuf b = mail(number, 0, 0, "");
        return def.encodeKey(kIdKey, &b);
    };
    const auto subject = [&](std::string_view text) {
        const MailBuf b = mail(0, 0, 0, text);
        return def.encodeKey(kSubjectKey, &b);
    };
    MailBuf scratch;
    std::vector<char> found;
    // The answers come in the order of the values asked for, one flag each. 9 lies below all the
    // records and 15 above, so both ends of the key are tried for a miss.
    ASSERT_EQ(d->exists(kIdKey, {id(10), id(9), id(14), id(15)}, found, &scratch), 0) << d->errorText();
    EXPECT_EQ(found, (std::vector<char>{1, 0, 1, 0}));
    // A duplicate key, whatever the case; inside a transaction as outside.
    ASSERT_EQ(d->begin(), 0);
    // "alp" is the beginning of a stored value but not a value itself, so a search that stops at
    // the first entry at or after it must still compare the whole key.
    ASSERT_EQ(d->exists(kSubjectKey, {subject("aLpHa"), subject("alp")}, found, &scratch), 0);
    EXPECT_EQ(found, (std::vector<char>{1, 0}));
    ASSERT_EQ(d->commit(), 0);
    // The definition has three keys, so index 7 has to be refused with an error, not used.
    EXPECT_EQ(d->exists(7, {id(10)}, found, &scratch), rt::err::kDriverError);
    d->close();
    EXPECT_EQ(d->exists(kIdKey, {id(10)}, found, &scratch), rt::err::kNotOpen);
}

TEST_F(KeyedTest, UniqueCaseInsensitiveKeyRefusesAnotherSpellingAndWritesNothing) {
    const RecordDef def = nameDef();
    auto d = fresh(def, path());
    NameBuf buf = name("ALPHA", 1);
    RecordPosition pos = 0;
    ASSERT_EQ(d->insert(&buf, true, pos), 0);
    EXPECT_EQ(pos, 1);

    buf = name("Alpha", 2);
    // The two spellings encode to the same key value, since NameKey ignores case, and record 1
    // already holds it.
    EXPECT_EQ(d->insert(&buf, true, pos), rt::err::kDuplicateKey);
    long n = 0;
    ASSERT_EQ(d->count(n), 0);
    EXPECT_EQ(n, 1);

    // Not even a position was used up.
    buf = name("Beta", 3);
    ASSERT_EQ(d->insert(&buf, true, pos), 0);
    EXPECT_EQ(pos, 2);

    // An update to a taken value changes neither the record nor its key.
    buf = name("alpha", 3);
    // Record 2 is Beta and the new name collides with ALPHA in record 1.
    EXPECT_EQ(d->update(2, &buf), rt::err::kDuplicateKey);
    // The read overwrites buf, which still holds the refused "alpha", so the name compared next
    // comes from the file.
    ASSERT_EQ(d->read(2, &buf), 0);
    EXPECT_EQ(buf.NAME.str(), "Beta");
    EXPECT_EQ(walk(*d, def, 0, true, &NameBuf::ID), (std::vector<std::int32_t>{1, 3}));

    // An update that keeps its own value is no duplicate of itself.
    buf = name("BETA", 4);
    // BETA and Beta are one key value, and its only holder is the record being updated. A
    // uniqueness check that did not leave out position 2 would refuse this.
    EXPECT_EQ(d->update(2, &buf), 0) << d->errorText();
    EXPECT_EQ(walk(*d, def, 0, true, &NameBuf::ID), (std::vector<std::int32_t>{1, 4}));
}

TEST_F(KeyedTest, PositionsOnlyGrowAfterDeleteEmptyPackAndReopen) {
    const RecordDef def = nameDef();
    auto d = fresh(def, path());
    std::vector<RecordPosition> got;
    // Collects the position of every insert so that the whole run can be compared at the end: a,
    // b, c take 1 to 3, c again 4, a after empty 5, b after pack 6 and c after reopening 7. A
    // position remembered from before therefore cannot come to mean a different record.
    auto add = [&](std::string_view n) {
        NameBuf b = name(n, 0);
        RecordPosition pos = 0;
        EXPECT_EQ(d->insert(&b, true, pos), 0) << d->errorText();
        got.push_back(pos);
    };
    add("a");
    add("b");
    add("c");
    ASSERT_EQ(d->remove(3), 0);
    NameBuf b;
    EXPECT_EQ(d->remove(3), rt::err::kNotFound);
    EXPECT_EQ(d->read(3, &b), rt::err::kNotFound);
    EXPECT_EQ(d->update(3, &b), rt::err::kNotFound);
    add("c");  // the value is free again, the position is not
    ASSERT_EQ(d->empty(), 0);
    long n = -1;
    ASSERT_EQ(d->count(n), 0);
    EXPECT_EQ(n, 0);
    RecordPosition pos = 0;
    std::string key;
    // Empty has to clear the key as well as the records; a leftover key entry would be found here.
    EXPECT_EQ(d->seekKey(0, nullptr, true, &b, pos, key), rt::err::kNotAvailable);
    add("a");
    ASSERT_EQ(d->pack(), 0) << d->errorText();
    add("b");
    d->close();
    ASSERT_EQ(d->open(params(path(), def)), 0);
    add("c");
    EXPECT_EQ(got, (std::vector<RecordPosition>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(d->count(n), 0);
    // The three added since empty(): a, b and c.
    EXPECT_EQ(n, 3);
}

TEST_F(KeyedTest, MemosRoundTripBlankPadded) {
    const RecordDef def = mailDef();
    auto d = fresh(def, path());
    const std::string full(3000, 'x');
    // The lengths are chosen around the blank tail of the 3000-byte memo: 2936 characters leave a
    // tail of 64 bytes, 1976 leave 1024 and 2999 leave one. The two cases ending in z put long
    // blank runs before a last character, which must be kept since they are not a tail.
    struct Case {
        const char* name;
        std::string text;
        std::string note;
    } cases[] = {
        {"empty", "", ""},
        {"short", "hello", "n"},
        {"trailing blanks go", "with trailing   ", "two  "},
        {"leading blanks stay", "   indented", " x"},
        {"full capacity", full, "0123456789"},
        {"blank blocks before the last character", std::string(150, ' ') + "z", ""},
        {"blank tail of exactly one block", std::string(2936, 'x'), ""},
        {"large and small blank blocks before the last character", std::string(1999, ' ') + "z", ""},
        {"blank tail of one large block", std::string(1976, 'x'), ""},
        {"blank tail of one byte", std::string(2999, 'x'), ""},
        {"line breaks", "line one\r\nline two\r\n", ""},
    };
    for (const auto& c : cases) {
        MailBuf in = mail(1, 1, 1, "s", c.text);
        in.NOTE = c.note;
        RecordPosition pos = 0;
        // All the cases share number 1, so they are appended without key checks. The file is new,
        // so the cases take positions 1 onward in the order listed.
        ASSERT_EQ(d->insert(&in, false, pos), 0) << c.name;
        MailBuf out;
        std::memset(static_cast<void*>(&out), 'X',
                    sizeof out);  // every byte of the memo area must be written
        ASSERT_EQ(d->read(pos, &out), 0) << c.name << ": " << d->errorText();
        // The view includes the blank padding up to full capacity, so this also catches X bytes
        // that the read left in the tail.
        EXPECT_EQ(std::string(out.TEXT.view()), std::string(in.TEXT.view())) << c.name;
        EXPECT_EQ(std::string(out.NOTE.view()), std::string(in.NOTE.view())) << c.name;
        // Covers only the fixed part, since def.size() ends where TEXT begins; the memos have been
        // compared just above.
        EXPECT_EQ(std::memcmp(&out, &in, def.size()), 0) << c.name;
    }
    // An update replaces a memo, also by a shorter one.
    MailBuf in = mail(1, 1, 1, "s", "short");
    // Position 5 is the full-capacity case, whose memo filled all 3000 bytes. If the update left
    // any old blocks behind, their x characters would show up after "short".
    ASSERT_EQ(d->update(5, &in), 0);
    MailBuf out;
    std::memset(static_cast<void*>(&out), 'X', sizeof out);
    ASSERT_EQ(d->read(5, &out), 0);
    EXPECT_EQ(out.TEXT.str(), "short");
    // The last byte of the memo must be a blank, neither an x from the old text nor an X from the
    // filled buffer.
    EXPECT_EQ(out.TEXT.view().back(), ' ');
}

TEST_F(KeyedTest, AppendThenBuildWithDuplicateGives40AndStaysReadable) {
    const RecordDef def = nameDef();
    auto d = fresh(def, path());
    for (const NameBuf& b : {name("ALPHA", 1), name("beta", 2), name("alpha", 3)}) {
        RecordPosition pos = 0;
        ASSERT_EQ(d->insert(&b, false, pos), 0);  // appends check no key
    }
    // The -1 asks for all keys, where an index builds a single one. ALPHA and alpha, at positions
    // 1 and 3, are the same value in a unique key.
    EXPECT_EQ(d->build(-1), rt::err::kDuplicateKey);
    EXPECT_FALSE(d->errorText().empty());
    // Readable by that key, the duplicates in position order.
    EXPECT_EQ(walk(*d, def, 0, true, &NameBuf::ID), (std::vector<std::int32_t>{1, 3, 2}));
    d->close();
    // Opening gives 0 although the duplicates are still there: the failed build counts as having
    // built the key, and does not leave it marked as needing another.
    EXPECT_EQ(d->open(params(path(), def)), 0) << d->errorText();
    EXPECT_EQ(walk(*d, def, 0, false, &NameBuf::ID), (std::vector<std::int32_t>{2, 3, 1}));
}

// A build after appends adds only what was appended since the last one: the keys come out as a
// whole build leaves them, duplicates among the new rows included, whatever was changed meanwhile.
TEST_F(KeyedTest, BuildsAfterAppendsKeepEveryKeyWhole) {
    const RecordDef def = mailDef();
    auto d = fresh(def, path());
    RecordPosition pos = 0;
    for (int i = 1; i <= 3; ++i) {
        // Dates rise with the numbers, so DateKey, newest first, should list the records in the
        // reverse order of IdKey. A mix-up between the keys shows at once.
        const MailBuf b = mail(i * 10, 100 + i, 1, "first");
        ASSERT_EQ(d->insert(&b, false, pos), 0);
    }
    ASSERT_EQ(d->build(-1), 0) << d->errorText();
    // Appended, one of them changed and one deleted before the next build; one added with its keys.
    const MailBuf added = mail(5, 90, 1, "added");
    // This record enters its keys now, between two groups of appends. A build that took everything
    // after the last built row as new would add it twice, and number 5 would be listed twice.
    ASSERT_EQ(d->insert(&added, true, pos), 0);
    RecordPosition changed = 0, gone = 0;
    // These take positions 5, 6 and 7 after the record just added. Number 40 at 5 is then
    // renumbered to 41 and number 50 at 6 is removed, both before any build has seen them.
    for (int i = 4; i <= 6; ++i) {
        const MailBuf b = mail(i * 10, 100 + i, 1, "second");
        ASSERT_EQ(d->insert(&b, false, pos), 0);
        if (i == 4) changed = pos;
        if (i == 5) gone = pos;
    }
    const MailBuf renumbered = mail(41, 104, 1, "second");
    ASSERT_EQ(d->update(changed, &renumbered), 0);
    ASSERT_EQ(d->remove(gone), 0);
    ASSERT_EQ(d->build(-1), 0) << d->errorText();
    // 41 and not 40, and no 50: the build has to use the rows as they are now, not as they were
    // when appended.
    EXPECT_EQ(mailOrder(*d, def, kIdKey, true), (std::vector<std::int32_t>{5, 10, 20, 30, 41, 60}));
    EXPECT_EQ(mailOrder(*d, def, kDateKey, true), (std::vector<std::int32_t>{60, 41, 30, 20, 10, 5}));
    d->close();
    ASSERT_EQ(d->open(params(path(), def)), 0) << d->errorText();

    // A duplicate among new rows gives 40, and again at the next build.
    const RecordDef names = nameDef();
    auto n = fresh(names, path("names"));
    const NameBuf alpha = name("ALPHA", 1);
    ASSERT_EQ(n->insert(&alpha, false, pos), 0);
    ASSERT_EQ(n->build(-1), 0);
    const NameBuf again = name("alpha", 2);
    ASSERT_EQ(n->insert(&again, false, pos), 0);
    EXPECT_EQ(n->build(-1), rt::err::kDuplicateKey);
    // The failed build must not mark the new row as checked, or this second one would find nothing
    // new and give 0.
    EXPECT_EQ(n->build(-1), rt::err::kDuplicateKey);
    EXPECT_EQ(walk(*n, names, 0, true, &NameBuf::ID), (std::vector<std::int32_t>{1, 2}));
}

// Streamed appends that a build adds from what the open still holds: the keys match a whole
// build, rows of a rolled-back transaction stay out, and a duplicate among new values above all
// old ones gives 40.
TEST_F(KeyedTest, BuildsAfterStreamedAppendsMatchAWholeBuild) {
    const RecordDef def = mailDef();
    auto d = fresh(def, path());
    RecordPosition pos = 0;
    ASSERT_EQ(d->stream(), 0);
    for (int i = 1; i <= 200; ++i) {
        // Odd rows get 1, 3 up to 199 and even rows 998, 996 down to 800, so the ids are distinct
        // but arrive out of order, and the build has to sort them. The date takes seven values,
        // and the time keeps records of the same date apart.
        const MailBuf b = mail(i % 2 ? i : 1000 - i, 100 + i % 7, i, "s");
        ASSERT_EQ(d->insert(&b, false, pos), 0);
    }
    // Ends the stream before the build, so that the appended rows are written first.
    ASSERT_EQ(d->flush(), 0);
    ASSERT_EQ(d->build(-1), 0) << d->errorText();
    const auto byId = mailOrder(*d, def, kIdKey, true);
    const auto byDate = mailOrder(*d, def, kDateKey, true);
    ASSERT_EQ(byId.size(), 200u);
    ASSERT_EQ(d->begin(), 0);
    // Its number, 5000, lies between the old ids and the 6000 added next. If rows held from the
    // rolled-back transaction reached the build, it would appear just before the last entry of the
    // walk.
    const MailBuf dropped = mail(5000, 1, 1, "gone");
    ASSERT_EQ(d->insert(&dropped, false, pos), 0);
    ASSERT_EQ(d->rollback(), 0);
    ASSERT_EQ(d->stream(), 0);
    const MailBuf kept = mail(6000, 1, 1, "kept");
    ASSERT_EQ(d->insert(&kept, false, pos), 0);
    ASSERT_EQ(d->flush(), 0);
    ASSERT_EQ(d->build(-1), 0) << d->errorText();
    auto expected = byId;
    expected.push_back(6000);
    EXPECT_EQ(mailOrder(*d, def, kIdKey, true), expected);
    // Builds a single key that the call before has already completed; the order must come out
    // unchanged, with no row entered twice.
    ASSERT_EQ(d->build(kDateKey), 0);
    auto dates = byDate;
    // At date 1 this record is older than all the others, whose dates start at 100, so in
    // newest-first order it belongs at the end, as 6000 does by id.
    dates.push_back(6000);
    EXPECT_EQ(mailOrder(*d, def, kDateKey, true), dates);

    const RecordDef names = nameDef();
    auto n = fresh(names, path("names"));
    const NameBuf first = name("B", 1);
    ASSERT_EQ(n->insert(&first, false, pos), 0);
    ASSERT_EQ(n->build(-1), 0);
    // All three names sort after B, the only one already in the key, so the comparison with old
    // values finds no clash; c and C clash only with each other. In the key, position breaks the
    // tie: ids 2 and 4, then D with 3.
    for (const NameBuf& b : {name("c", 2), name("D", 3), name("C", 4)})
        ASSERT_EQ(n->insert(&b, false, pos), 0);
    EXPECT_EQ(n->build(-1), rt::err::kDuplicateKey);
    EXPECT_EQ(walk(*n, names, 0, true, &NameBuf::ID), (std::vector<std::int32_t>{1, 2, 4, 3}));
}

TEST_F(KeyedTest, ChangedDefinitionGives47) {
    const RecordDef original = mailDef();
    { auto d = fresh(original, path()); }
    struct Case {
        const char* name;
        // Each shape differs from the stored layout in one respect, so a comparison that misses
        // that one aspect fails exactly one case.
        MailShape shape;
    } cases[] = {
        {"key component direction", {.dateAscending = true}},
        {"key case sensitivity", {.subjectNoCase = false}},
        {"a memo fewer", {.noteMemo = false}},
        {"field size", {.subjectSize = 19}},
    };
    for (const auto& c : cases) {
        const RecordDef changed = mailDef(c.shape);
        auto d = makeKeyedDriver();
        EXPECT_EQ(d->open(params(path(), changed)), rt::err::kLayoutDiffers) << c.name;
        MailBuf b;
        EXPECT_EQ(d->read(1, &b), rt::err::kNotOpen) << c.name;  // left closed
    }
    // The refused opens must have left the file untouched: with the original definition it still
    // opens.
    auto d = makeKeyedDriver();
    EXPECT_EQ(d->open(params(path(), original)), 0) << d->errorText();
}

// The page size in an SQLite header (big-endian at offset 16; 1 means 65536).
std::size_t pageSize(const std::string& bytes) {
    // An SQLite header takes 100 bytes; for anything shorter a usual size is returned, so callers
    // that divide or step by the result do not get 0.
    if (bytes.size() < 100) return 4096;
    // Bytes 0x40 0x00 give 16384 and 0x10 0x00 give 4096. The casts matter where char is signed:
    // 0x80 would otherwise be negative and spoil a size of 32768.
    const std::size_t v =
        (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    return v == 1 ? 65536 : v;
}

// The root page of a table, from the file's own schema.
int rootPage(const std::string& file, const char* table) {
    // Returns -1 when the file does not open or has no such name, which callers must check before
    // turning the page into an offset.
    sqlite3* db = nullptr;
    int page = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW) page = sqlite3_column_int(s, 0);
        // The statement has to go before the connection, because sqlite3_close refuses to close
        // one that still has statements.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return page;
}

TEST_F(KeyedTest, KeysNeedingRebuildGive46UntilBuilt) {
    const RecordDef def = mailDef();
    struct Case {
        const char* name;
        // Has to leave the driver closed, since the loop opens it again right after. A failed
        // ASSERT in one of these only leaves the lambda, and the loop goes on to that open.
        std::function<void(FileDriver&, const std::string&)> harm;  // given the open file
        std::vector<std::int32_t> dateOrder;                        // after build()
    } cases[] = {
        {"appended without build",
         [](FileDriver& d, const std::string&) {
             const MailBuf b = mail(15, 98, 1, "delta");
             RecordPosition pos = 0;
             // Appended without keys and closed without a build, so the file itself has to
             // remember that its keys are behind. Date 98 is the oldest, which puts 15 last once
             // the keys are built.
             ASSERT_EQ(d.insert(&b, false, pos), 0);
             d.close();
         },
         {13, 11, 10, 12, 14, 15}},
        {"damaged key page",
         [](FileDriver& d, const std::string& p) {
             d.close();
             // The table of the key with index 1, kDateKey, whose order the loop checks after the
             // build.
             const int page = rootPage(p, "k1");
             // Page 1 holds the database header and the schema; overwriting it would make the file
             // unreadable as a whole instead of damaging one key.
             ASSERT_GT(page, 1);
             std::string bytes = readBytes(p);
             const std::size_t size = pageSize(bytes);
             ASSERT_GE(bytes.size(), static_cast<std::size_t>(page) * size);
             // SQLite numbers pages from 1, so page 3 of 16384 bytes starts at offset 32768. The
             // whole page goes, its header included, and the file keeps its length.
             bytes.replace(static_cast<std::size_t>(page - 1) * size, size, noise(size, 7));
             writeBytes(p, bytes);
         },
         {13, 11, 10, 12, 14}},
    };
    for (const auto& c : cases) {
        auto d = mailFile(def);
        c.harm(*d, path());
        ASSERT_EQ(d->open(params(path(), def)), rt::err::kKeysDamaged) << c.name << ": " << d->errorText();
        // Runs without another open: kKeysDamaged, unlike the other open errors tested here,
        // leaves the driver open so that the keys can be built.
        ASSERT_EQ(d->build(-1), 0) << c.name << ": " << d->errorText();
        const auto& expected = c.dateOrder;
        EXPECT_EQ(mailOrder(*d, def, kDateKey, true), expected) << c.name;
        d->close();
        // A second open must give 0, so the mended state is in the file and not only in the driver
        // that built it.
        ASSERT_EQ(d->open(params(path(), def)), 0) << c.name << ": " << d->errorText();
        EXPECT_EQ(mailOrder(*d, def, kDateKey, false).size(), expected.size()) << c.name;
        long n = 0;
        ASSERT_EQ(d->count(n), 0);
        EXPECT_EQ(n, static_cast<long>(expected.size())) << c.name;
        d->close();
        // Nothing of the damage is left behind for SQLite's own check either.
        sqlite3* db = nullptr;
        // Opened directly with SQLite after the driver has closed. The integrity check gives a
        // single row "ok" for a sound file and otherwise rows that describe problems.
        ASSERT_EQ(sqlite3_open_v2(path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") << c.name;
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

// Files made with 4 KB pages, before new files got larger ones, open, take writes and keep their
// own page size.
TEST_F(KeyedTest, AFileOfSmallerPagesKeepsWorking) {
    const RecordDef def = mailDef();
    {
        auto d = mailFile(def);
        d->close();
    }
    EXPECT_EQ(pageSize(readBytes(path())), 16384u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
    // The order of these steps matters: SQLite does not change the page size of a database in WAL
    // mode, and on an existing file the new size takes effect only with VACUUM. WAL is switched on
    // again last, so the page size is all that differs.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = DELETE; PRAGMA page_size = 4096; VACUUM;"
                           " PRAGMA journal_mode = WAL",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(pageSize(readBytes(path())), 4096u);

    auto d = makeKeyedDriver();
    ASSERT_EQ(d->open(params(path(), def)), 0) << d->errorText();
    ASSERT_EQ(d->begin(), 0);
    // About 45,000 bytes of memo text, far more than one 4 KB page, so the file has to add pages
    // of its own size. With the five records of mailFile() this makes 305.
    for (int i = 0; i < 300; ++i) {
        const MailBuf b = mail(100 + i, 200 + i, 1, "later", std::string(150, 'm'));
        RecordPosition pos = 0;
        ASSERT_EQ(d->insert(&b, true, pos), 0) << d->errorText();
    }
    ASSERT_EQ(d->commit(), 0) << d->errorText();
    d->close();
    ASSERT_EQ(d->open(params(path(), def)), 0) << d->errorText();
    EXPECT_EQ(mailOrder(*d, def, kIdKey, true).size(), 305u);
    d->close();
    EXPECT_EQ(pageSize(readBytes(path())), 4096u);
}

TEST_F(KeyedTest, AKeyNamingAGoneRecordGives46AndBuildMendsIt) {
    const RecordDef def = mailDef();
    mailFile(def)->close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
    // Takes number 11 out of the records table behind the driver's back, so the keys still name
    // position 2.
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM records WHERE pos = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto d = makeKeyedDriver();
    // The open does not notice, since it gives 0; the gap only shows when a seek follows the key
    // entry to the missing record.
    ASSERT_EQ(d->open(params(path(), def)), 0) << d->errorText();
    MailBuf b;
    RecordPosition pos = 0;
    std::string key;
    ASSERT_EQ(d->seekKey(kIdKey, nullptr, true, &b, pos, key), 0) << d->errorText();
    EXPECT_EQ(b.MSGNUMBER, 10);
    const SeekBound after{key, pos, false};
    // The first seek found 10 at position 1, so the next entry in id order is 11 at position 2,
    // the one without a record.
    EXPECT_EQ(d->seekKey(kIdKey, &after, true, &b, pos, key), rt::err::kKeysDamaged);
    EXPECT_NE(d->errorText().find("names record 2, which is gone"), std::string::npos) << d->errorText();
    EXPECT_EQ(b.MSGNUMBER, 10) << "the buffer keeps the record read before";
    ASSERT_EQ(d->build(-1), 0) << d->errorText();
    // The build starts from the records that exist, so 11 drops out of the key instead of being
    // restored.
    EXPECT_EQ(mailOrder(*d, def, kIdKey, true), (std::vector<std::int32_t>{10, 12, 13, 14}));
}

// A real SQLite database made by others.
void foreignDatabase(const std::string& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(KeyedTest, ForeignGarbageAndTruncatedFilesGive90) {
    const RecordDef def = mailDef();
    // A real file of several pages to cut and damage.
    std::string good;
    {
        auto d = fresh(def, path("GOOD.TPS"));
        for (int i = 0; i < 200; ++i) {
            // 200 records with their memos make the file larger than eight pages, checked below,
            // so that the half and one-page cuts really remove content.
            const MailBuf b = mail(i, 70000 + i, i, "subject " + std::to_string(i), std::string(150, 'm'));
            RecordPosition pos = 0;
            ASSERT_EQ(d->insert(&b, true, pos), 0);
        }
        d->close();
        good = readBytes(path("GOOD.TPS"));
        ASSERT_GT(good.size(), 8 * pageSize(good));
    }
    struct Case {
        const char* name;
        // Given a path where no file exists, because the loop removes the one from the case
        // before.
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"text", [](const std::string& p) { writeBytes(p, "From: someone\r\nSubject: hello\r\n\r\n"); }},
        {"random bytes", [](const std::string& p) { writeBytes(p, noise(3 * 4096, 1)); }},
        {"SQLite header then garbage",
         [](const std::string& p) { writeBytes(p, std::string("SQLite format 3", 16) + noise(8192, 2)); }},
        {"foreign SQLite database",
         [](const std::string& p) { foreignDatabase(p, "CREATE TABLE t(x); INSERT INTO t VALUES(1);"); }},
        {"SQLite database with someone else's meta",
         [](const std::string& p) {
             // A table with the expected name is not enough: the value under 'magic' has to be the
             // driver's own as well.
             foreignDatabase(p,
                             "CREATE TABLE meta(name TEXT PRIMARY KEY, value);"
                             "INSERT INTO meta VALUES('magic', 'something else');");
         }},
        {"truncated to 100 bytes", [&](const std::string& p) { writeBytes(p, good.substr(0, 100)); }},
        {"truncated to one page",
         [&](const std::string& p) { writeBytes(p, good.substr(0, pageSize(good))); }},
        {"truncated to half", [&](const std::string& p) { writeBytes(p, good.substr(0, good.size() / 2)); }},
        {"every page after the first overwritten",
         [&](const std::string& p) {
             // The first page stays whole, so the header and page size are right and the damage is
             // only found by looking at further pages.
             const std::size_t size = pageSize(good);
             writeBytes(p, good.substr(0, size) + noise(good.size() - size, 3));
         }},
    };
    for (const auto& c : cases) {
        const std::string p = path("BAD.TPS");
        fs::remove(p);
        c.make(p);
        auto d = makeKeyedDriver();
        EXPECT_EQ(d->open(params(p, def)), rt::err::kDriverError) << c.name;
        EXPECT_FALSE(d->errorText().empty()) << c.name;
        MailBuf b;
        // Not just an error code: after a refused open the driver must be closed and answer reads
        // accordingly.
        EXPECT_EQ(d->read(1, &b), rt::err::kNotOpen) << c.name;
    }
}

TEST_F(KeyedTest, DamageAnywhereGivesCodesNeverACrash) {
    const RecordDef def = mailDef();
    std::string good;
    {
        auto d = fresh(def, path("GOOD.TPS"));
        for (int i = 0; i < 120; ++i) {
            // Seven dates and thirteen subjects over 120 records give plenty of duplicates, and
            // memos from 0 to 119 characters vary the record sizes, so different kinds of cells
            // get hit.
            const MailBuf b = mail(i, 70000 + i % 7, i, "s" + std::to_string(i % 13), std::string(i, 'm'));
            RecordPosition pos = 0;
            ASSERT_EQ(d->insert(&b, true, pos), 0);
        }
        d->close();
        good = readBytes(path("GOOD.TPS"));
    }
    // The answers a damaged file may give. Others, such as kNotOpen after an open that succeeded,
    // count as failures.
    auto allowed = [](int rc) {
        return rc == 0 || rc == rt::err::kNotAvailable || rc == rt::err::kNotFound ||
               rc == rt::err::kDuplicateKey || rc == rt::err::kKeysDamaged || rc == rt::err::kDriverError;
    };
    const std::string p = path("BAD.TPS");
    const std::size_t size = pageSize(good);
    for (std::size_t page = 0; page * size < good.size(); ++page) {
        // Half a page of noise in the middle of each page in turn: headers stay, cells do not.
        std::string bytes = good;
        // With pages of 16384 bytes this replaces bytes 4096 to 12287 of the page. The page number
        // is the seed, so a failure reported for a page can be repeated exactly.
        bytes.replace(page * size + size / 4, size / 2, noise(size / 2, static_cast<std::uint32_t>(page)));
        writeBytes(p, bytes);
        // Side files left by the previous round belong to other content; SQLite could apply a
        // leftover log to the bytes just written.
        fs::remove(p + "-wal");
        fs::remove(p + "-shm");
        auto d = makeKeyedDriver();
        const int rc = d->open(params(p, def));
        EXPECT_TRUE(allowed(rc)) << "page " << page << ": " << rc;
        // Only after 0 or kKeysDamaged is the driver open; the rest of the round needs that.
        if (rc != 0 && rc != rt::err::kKeysDamaged) continue;
        MailBuf b;
        RecordPosition pos = 0;
        std::string key;
        for (std::size_t k : {kIdKey, kDateKey, kSubjectKey}) {
            SeekBound bound;
            const SeekBound* at = nullptr;
            int seek = 0;
            // The limit lies above the 120 records, so an intact key is walked to its end, while a
            // damaged one that leads in circles stops after 200 steps with seek still 0, which is
            // allowed.
            for (int steps = 0; steps < 200 && (seek = d->seekKey(k, at, true, &b, pos, key)) == 0; ++steps) {
                bound = SeekBound{key, pos, false};
                at = &bound;
            }
            EXPECT_TRUE(allowed(seek)) << "page " << page << " key " << k << ": " << seek;
        }
        // Goes one past the last position, 120, so that a position that was not used is asked for
        // too.
        for (RecordPosition r = 1; r <= 121; ++r) EXPECT_TRUE(allowed(d->read(r, &b))) << "page " << page;
        b = mail(500, 1, 1, "new");
        // Writing to the damaged file comes after the reads, so that the reads see only the damage
        // done above; the build then has to cope with both.
        EXPECT_TRUE(allowed(d->insert(&b, true, pos))) << "page " << page;
        EXPECT_TRUE(allowed(d->build(-1))) << "page " << page;
    }
}

TEST_F(KeyedTest, ReadOnlyOpenRefusesWrites) {
    const RecordDef def = nameDef();
    {
        // The writer is destroyed at the end of this block, before the read-only open.
        auto d = fresh(def, path());
        const NameBuf b = name("kept", 1);
        RecordPosition pos = 0;
        ASSERT_EQ(d->insert(&b, true, pos), 0);
    }
    auto d = makeKeyedDriver();
    ASSERT_EQ(d->open(params(path(), def, access::kReadOnlyDenyNone)), 0) << d->errorText();
    NameBuf b = name("new", 2);
    RecordPosition pos = 0;
    // The lambdas share d, b and pos by reference. All the writes are refused, so the cases do not
    // influence one another and their order does not matter.
    struct Case {
        const char* name;
        std::function<int()> write;
    } cases[] = {
        {"insert", [&] { return d->insert(&b, true, pos); }},
        {"append", [&] { return d->insert(&b, false, pos); }},
        {"update", [&] { return d->update(1, &b); }},
        {"remove", [&] { return d->remove(1); }},
        {"build", [&] { return d->build(-1); }},
        {"empty", [&] { return d->empty(); }},
        {"pack", [&] { return d->pack(); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.write(), rt::err::kAccessDenied) << c.name;
    // Reading goes on, inside a transaction as well.
    ASSERT_EQ(d->begin(), 0) << d->errorText();
    // b held the name "new" for the refused writes, so "kept" can only come from the file.
    ASSERT_EQ(d->read(1, &b), 0);
    EXPECT_EQ(b.NAME.str(), "kept");
    EXPECT_EQ(d->commit(), 0);
    long n = 0;
    ASSERT_EQ(d->count(n), 0);
    EXPECT_EQ(n, 1);
}

TEST_F(KeyedTest, SharingThatTheAccessCodesDenyGives5) {
    const RecordDef def = nameDef();
    fresh(def, path())->close();
    struct Case {
        const char* name;
        // The first code belongs to the driver that opens first and stays open; what it denies
        // decides what the second may do.
        int first;
        int second;
        int expected;
    } cases[] = {
        {"deny all keeps readers out", access::kReadWriteDenyAll, access::kReadOnlyDenyNone, 5},
        {"deny write keeps writers out", access::kReadWriteDenyWrite, access::kReadWriteDenyNone, 5},
        {"deny write lets readers in", access::kReadWriteDenyWrite, access::kReadOnlyDenyNone, 0},
        {"two that deny nothing share", access::kReadWriteDenyNone, access::kReadWriteDenyNone, 0},
    };
    for (const auto& c : cases) {
        // Both drivers live in one process, so the denial has to work there too. They are
        // destroyed at the end of each round, which frees the file for the next case.
        auto first = makeKeyedDriver();
        auto second = makeKeyedDriver();
        ASSERT_EQ(first->open(params(path(), def, c.first)), 0) << c.name;
        EXPECT_EQ(second->open(params(path(), def, c.second)), c.expected) << c.name;
    }
    // Two writers that share see each other's committed records.
    auto a = makeKeyedDriver();
    auto b = makeKeyedDriver();
    ASSERT_EQ(a->open(params(path(), def, access::kReadWriteDenyNone)), 0);
    ASSERT_EQ(b->open(params(path(), def, access::kReadWriteDenyNone)), 0);
    NameBuf buf = name("one", 1);
    RecordPosition pos = 0;
    ASSERT_EQ(a->insert(&buf, true, pos), 0);
    buf = name("ONE", 2);
    // Driver b learns of the record through the file alone: its uniqueness check must see what a
    // has committed since b opened.
    EXPECT_EQ(b->insert(&buf, true, pos), rt::err::kDuplicateKey);
    ASSERT_EQ(b->read(1, &buf), 0);
    EXPECT_EQ(buf.ID, 1);
}

TEST_F(KeyedTest, MissingFileOrDirectoryAndCreateReplaces) {
    const RecordDef def = nameDef();
    auto d = makeKeyedDriver();
    EXPECT_EQ(d->open(params(path("NONE.TPS"), def)), rt::err::kFileNotFound);
    // A missing directory has its own code, different from that of a missing file in an existing
    // directory.
    EXPECT_EQ(d->open(params(dir_ + "/nodir/IDX003.TPS", def)), rt::err::kPathNotFound);
    EXPECT_EQ(d->create(params(dir_ + "/nodir/IDX003.TPS", def)), rt::err::kPathNotFound);

    d = fresh(def, path());
    const NameBuf b = name("old", 1);
    RecordPosition pos = 0;
    ASSERT_EQ(d->insert(&b, true, pos), 0);
    d->close();
    // Leftover side files under the name of the new file. If create left them in place, SQLite
    // could take them for the journal or log of the new database.
    writeBytes(path() + "-wal", noise(5000, 9));
    writeBytes(path() + "-journal", noise(5000, 10));
    ASSERT_EQ(d->create(params(path(), def)), 0) << d->errorText();
    EXPECT_FALSE(fs::exists(path() + "-wal"));
    EXPECT_FALSE(fs::exists(path() + "-journal"));
    NameBuf out;
    EXPECT_EQ(d->read(1, &out), rt::err::kNotOpen);  // create leaves it closed
    ASSERT_EQ(d->open(params(path(), def)), 0) << d->errorText();
    long n = -1;
    ASSERT_EQ(d->count(n), 0);
    // The record "old" is gone, so create starts the file afresh and does not open the one it
    // finds.
    EXPECT_EQ(n, 0);
    // Creating a file that is open elsewhere is refused.
    auto other = makeKeyedDriver();
    // d still has the file open here, and replacing it would pull the file from under that
    // connection.
    EXPECT_EQ(other->create(params(path(), def)), rt::err::kAccessDenied);
}

TEST_F(KeyedTest, TransactionsStreamsAndRefusedWritesInsideThem) {
    const RecordDef def = nameDef();
    auto d = fresh(def, path());
    NameBuf b = name("gone", 1);
    RecordPosition pos = 0;
    ASSERT_EQ(d->begin(), 0);
    ASSERT_EQ(d->insert(&b, true, pos), 0);
    ASSERT_EQ(d->rollback(), 0);
    // A null bound starts at the first record, and there is none: the rolled-back insert left
    // nothing.
    EXPECT_EQ(d->seekFile(nullptr, true, &b, pos), rt::err::kNotAvailable);

    // A refused write inside a transaction takes nothing else with it.
    ASSERT_EQ(d->begin(), 0);
    b = name("first", 1);
    ASSERT_EQ(d->insert(&b, true, pos), 0);
    b = name("FIRST", 2);
    // The refusal undoes only this insert. The transaction stays open with "first" in it, and
    // "second" can still be added and committed.
    EXPECT_EQ(d->insert(&b, true, pos), rt::err::kDuplicateKey);
    b = name("second", 3);
    ASSERT_EQ(d->insert(&b, true, pos), 0);
    // Pack cannot run inside a transaction; refusing it must not end the transaction, which
    // commits right after.
    EXPECT_EQ(d->pack(), rt::err::kTransactionActive);
    ASSERT_EQ(d->commit(), 0) << d->errorText();

    ASSERT_EQ(d->stream(), 0);
    for (int i = 0; i < 500; ++i) {
        b = name("s" + std::to_string(i), 100 + i);
        ASSERT_EQ(d->insert(&b, true, pos), 0);
    }
    ASSERT_EQ(d->flush(), 0);
    d->close();
    ASSERT_EQ(d->open(params(path(), def)), 0);
    long n = 0;
    ASSERT_EQ(d->count(n), 0);
    // "first" and "second" from the transaction and the 500 streamed names, counted after
    // reopening so that the flush must have reached the file.
    EXPECT_EQ(n, 502);
    EXPECT_EQ(walk(*d, def, 0, true, &NameBuf::ID).size(), 502u);
}

TEST_F(KeyedTest, CommittedWriteSurvivesKillingTheWriter) {
    const RecordDef def = mailDef();
    // Closed before the fork, because an SQLite connection must not be carried into a child
    // process. Parent and child each open their own.
    fresh(def, path())->close();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto d = makeKeyedDriver();
        const MailBuf b = mail(42, 72687, 1, "survivor", "text of the survivor");
        RecordPosition pos = 0;
        const bool ok = d->open(params(path(), def)) == 0 && d->insert(&b, true, pos) == 0;
        const char signal = ok ? 'y' : 'n';
        // Reports only after the insert has returned. _exit ends the child without running the
        // exit handlers it inherited from the test program.
        if (write(ready[1], &signal, 1) != 1) _exit(2);
        // The child must not get past this point: leaving the block would destroy the driver and
        // close the file in good order, and the test is about a writer that cannot do so.
        for (;;) pause();  // killed here, connection and all
    }
    char signal = 0;
    // Waits for the child's report, so the kill comes after the insert has returned and not in the
    // middle of it.
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and with it its hold on the file, before the parent
    // opens it.
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(signal, 'y');
    // Shows that the child ended by the signal and not by an exit of its own.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto d = makeKeyedDriver();
    ASSERT_EQ(d->open(params(path(), def)), 0) << d->errorText();
    MailBuf b;
    ASSERT_EQ(d->read(1, &b), 0) << d->errorText();
    EXPECT_EQ(b.MSGNUMBER, 42);
    EXPECT_EQ(b.TEXT.str(), "text of the survivor");
    // The key entry has to survive along with the record, since both were written by the one
    // insert.
    EXPECT_EQ(mailOrder(*d, def, kSubjectKey, true), std::vector<std::int32_t>{42});
}

TEST(KeyedSideFiles, NamesOfJournalsAndKeyFiles) {
    using rt::DriverKind;
    // Names only, no files are touched. Most side files add a suffix to the full name, but the key
    // file of a Fixed file replaces the extension: UPP.DAT gives UPP.KEY, and UPP, having none,
    // gets .KEY added. In /d.old/UPP the extension must be looked for after the last slash, or the
    // result would be /d.KEY.
    struct Case {
        DriverKind kind;
        std::string path;
        std::vector<std::string> files;
    } cases[] = {
        {DriverKind::Keyed,
         "/d/IDX003.TPS",
         {"/d/IDX003.TPS-wal", "/d/IDX003.TPS-shm", "/d/IDX003.TPS-journal", "/d/IDX003.TPS-commit",
          "/d/IDX003.TPS-commit-new"}},
        {DriverKind::Fixed,
         "/d/UPP.DAT",
         {"/d/UPP.KEY", "/d/UPP.DAT-journal", "/d/UPP.DAT-new", "/d/UPP.DAT-commit",
          "/d/UPP.DAT-commit-new"}},
        {DriverKind::Fixed,
         "/d/UPP",
         {"/d/UPP.KEY", "/d/UPP-journal", "/d/UPP-new", "/d/UPP-commit", "/d/UPP-commit-new"}},
        // a dot in a directory is no extension
        {DriverKind::Fixed,
         "/d.old/UPP",
         {"/d.old/UPP.KEY", "/d.old/UPP-journal", "/d.old/UPP-new", "/d.old/UPP-commit",
          "/d.old/UPP-commit-new"}},
        {DriverKind::DBase, "/d/T.DBF", {}},
        {DriverKind::RawBlock, "/d/X.BIN", {}},
        {DriverKind::TextLine, "/d/X.TXT", {}},
    };
    // Compares whole lists, so the order of the names counts too, and a kind without side files
    // must give an empty list.
    for (const auto& c : cases) EXPECT_EQ(rt::detail::sideFiles(c.kind, c.path), c.files) << c.path;
}

}  // namespace
