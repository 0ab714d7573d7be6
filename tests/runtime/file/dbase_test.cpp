// The dBase/FoxPro reader against tables written here byte by byte from the formats' documented
// layouts: dBase III with a .DBT memo file, FoxPro 2 and Visual FoxPro with .FPT memo files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/str.h"
#include "runtime/file/driver.h"
#include "tests/support/scratch_dir.h"

namespace {

using rt::detail::FileDriver;
using rt::detail::OpenParams;
using rt::detail::SeekBound;

#pragma pack(push, 1)
struct MsgBuffer {
    rt::Str<12> SUBJECT;  // column 20 wide: cut
    double NUMBER;
    double AMOUNT;
    std::int32_t MSGDATE;
    rt::Str<1> ISREAD;       // a logical column into text
    std::uint8_t TAGGED;     // a logical column into a byte
    std::uint32_t TEXT_PTR;  // column MSG_TEXT
    rt::Str<30> SENDER;      // column SEND_NAME, 10 wide: padded
    rt::Str<5> ABSENT;       // no such column
    // memos
    rt::Str<40> MSG_TEXT;
    rt::Str<8> NOTE;   // shorter than its memo texts
    rt::Str<6> GHOST;  // no such column
};
#pragma pack(pop)

const rt::RecordDef& msgDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("TST", offsetof(MsgBuffer, MSG_TEXT));
        QY_FIELD(d, MsgBuffer, SUBJECT, rt::FieldType::String);
        QY_FIELD(d, MsgBuffer, NUMBER, rt::FieldType::Real);
        QY_FIELD(d, MsgBuffer, AMOUNT, rt::FieldType::Real);
        QY_FIELD(d, MsgBuffer, MSGDATE, rt::FieldType::Date);
        QY_FIELD(d, MsgBuffer, ISREAD, rt::FieldType::String);
        QY_FIELD(d, MsgBuffer, TAGGED, rt::FieldType::Byte);
        d.setExternalName(QY_FIELD(d, MsgBuffer, TEXT_PTR, rt::FieldType::ULong), "MSG_TEXT");
        d.setExternalName(QY_FIELD(d, MsgBuffer, SENDER, rt::FieldType::String), "SEND_NAME");
        QY_FIELD(d, MsgBuffer, ABSENT, rt::FieldType::String);
        QY_MEMO(d, MsgBuffer, MSG_TEXT);
        QY_MEMO(d, MsgBuffer, NOTE);
        QY_MEMO(d, MsgBuffer, GHOST);
        return d;
    }();
    return def;
}

// --- a writer of the documented layouts

void putLe(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putBe(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * (bytes - 1 - i))) & 0xFF);
}

struct Format {
    const char* name;
    unsigned char version;
    bool fpt;           // .FPT memos (FoxPro), else .DBT (dBase III)
    bool visual;        // Visual FoxPro: binary memo references, a backlink after the descriptors
    const char* table;  // file names differ in case from each other on purpose
    const char* memo;
};

const Format kDBase3{"DBaseIII", 0x83, false, false, "Msgs.dbf", "MSGS.DBT"};
const Format kFoxPro2{"FoxPro2", 0xF5, true, false, "msgs.DBF", "msgs.fpt"};
const Format kVisualFoxPro{"VisualFoxPro", 0x30, true, true, "MSGS.DBF", "Msgs.Fpt"};
constexpr std::uint32_t kFptBlock = 64;

struct Column {
    std::string name;
    char type;
    int length;
    int decimals = 0;
    bool singleEndMark = false;  // a .DBT memo ended by one 0x1A
};

struct Row {
    char flag;                       // ' ' live, '*' deleted
    std::vector<std::string> cells;  // in column order; memo columns give the memo's text
};

struct Built {
    std::string table;
    std::string memo;
    std::map<std::pair<int, std::string>, std::size_t> cellAt;     // (row, column): offset in table
    std::map<std::pair<int, std::string>, std::uint32_t> blockOf;  // (row, memo column): its block
};

Built build(const Format& f, std::vector<Column> columns, const std::vector<Row>& rows) {
    Built out;
    if (f.visual) {
        for (Column& c : columns) {
            if (c.type == 'M') c.length = 4;
        }
    }
    // Memo file header: next free block, and (FPT) the block size, big-endian, at offset 6.
    out.memo.assign(512, '\0');
    const std::uint32_t blockSize = f.fpt ? kFptBlock : 512;
    if (f.fpt) putBe(out.memo, 6, blockSize, 2);
    auto addMemo = [&](const std::string& text, bool singleEnd) -> std::uint32_t {
        const auto block = static_cast<std::uint32_t>(out.memo.size() / blockSize);
        if (f.fpt) {
            std::string head(8, '\0');
            putBe(head, 0, 1, 4);  // text
            putBe(head, 4, static_cast<std::uint32_t>(text.size()), 4);
            out.memo += head + text;
        } else {
            out.memo += text + (singleEnd ? "\x1A" : "\x1A\x1A");
        }
        // Padding that is not zero: the reader must stop at the end mark or the length.
        out.memo.append((blockSize - out.memo.size() % blockSize) % blockSize, 'Z');
        return block;
    };

    std::size_t rowLength = 1;
    for (const Column& c : columns) rowLength += static_cast<std::size_t>(c.length);
    const std::size_t headerLength = 32 + 32 * columns.size() + 1 + (f.visual ? 263 : 0);
    std::string& t = out.table;
    t.assign(32, '\0');
    t[0] = static_cast<char>(f.version);
    t[1] = 124, t[2] = 1, t[3] = 15;
    putLe(t, 4, static_cast<std::uint32_t>(rows.size()), 4);
    putLe(t, 8, static_cast<std::uint32_t>(headerLength), 2);
    putLe(t, 10, static_cast<std::uint32_t>(rowLength), 2);
    if (f.visual) t[28] = 0x02;  // has a memo file
    std::size_t displacement = 1;
    for (const Column& c : columns) {
        std::string d(32, '\0');
        std::memcpy(d.data(), c.name.data(), std::min<std::size_t>(c.name.size(), 10));
        d[11] = c.type;
        if (f.visual) putLe(d, 12, static_cast<std::uint32_t>(displacement), 4);
        d[16] = static_cast<char>(c.length);
        d[17] = static_cast<char>(c.decimals);
        t += d;
        displacement += static_cast<std::size_t>(c.length);
    }
    t += '\x0D';
    if (f.visual) t.append(263, '\0');
    for (std::size_t r = 0; r < rows.size(); ++r) {
        t += rows[r].flag;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column& c = columns[i];
            std::string cell = rows[r].cells.at(i);
            const int row = static_cast<int>(r) + 1;
            out.cellAt[{row, c.name}] = t.size();
            if (c.type == 'M') {
                const std::uint32_t block = cell.empty() ? 0 : addMemo(cell, c.singleEndMark);
                out.blockOf[{row, c.name}] = block;
                if (f.visual) {
                    cell.assign(4, '\0');
                    putLe(cell, 0, block, 4);
                } else {
                    cell = block ? std::string(10 - std::to_string(block).size(), ' ') + std::to_string(block)
                                 : "";
                }
            }
            cell.resize(static_cast<std::size_t>(c.length), ' ');
            t += cell;
        }
    }
    t += '\x1A';
    // The next free block: little-endian in .DBT, big-endian in .FPT.
    const auto nextFree = static_cast<std::uint32_t>(out.memo.size() / blockSize);
    f.fpt ? putBe(out.memo, 0, nextFree, 4) : putLe(out.memo, 0, nextFree, 4);
    return out;
}

// Other columns than the definition names, in another order, one name in lower case.
const std::vector<Column> kColumns = {
    {"send_name", 'C', 10}, {"MSG_TEXT", 'M', 10},      {"EXTRA", 'C', 7},  {"MSGDATE", 'D', 8},
    {"SUBJECT", 'C', 20},   {"NUMBER", 'N', 8},         {"ISREAD", 'L', 1}, {"AMOUNT", 'N', 9, 2},
    {"TAGGED", 'L', 1},     {"NOTE", 'M', 10, 0, true},
};
const std::vector<Row> kRows = {
    {' ',
     {"Ann", "Hello\r\nworld", "junk", "20240229", "A subject longer than twelve", "      42", "T",
      "    12.50", "Y", "Note that is long"}},
    {'*', {"Bob", "", "", "20240301", "Deleted", "       7", "F", "     1.00", "N", ""}},
    {' ', {"", "", "more", "20230231", "Third", "", "F", "    -3.25", "?", "Hi"}},
};

class DBaseReader : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    static void writeFile(const std::string& p, const std::string& bytes) {
        testsupport::writeBytes(p, bytes);
    }
    static std::string readFile(const std::string& p) { return testsupport::readBytes(p); }

    // Writes the table (and memo file, unless told not to) and opens it.
    int openBuilt(const Format& f, const Built& b, bool withMemo = true) {
        writeFile(path(f.table), b.table);
        if (withMemo) {
            writeFile(path(f.memo), b.memo);
        } else {
            ::unlink(path(f.memo).c_str());
        }
        driver_ = rt::detail::makeDBaseDriver();
        return driver_->open(OpenParams{path(f.table), rt::access::kReadOnlyDenyNone, "", &msgDef()});
    }

    // Walks the table forward as the import does: the code that ended the walk.
    int walkAll(int& rows) {
        rows = 0;
        SeekBound at;
        const SeekBound* bound = nullptr;
        for (int guard = 0; guard < 10'000; ++guard) {
            rt::RecordPosition pos = 0;
            const int rc = driver_->seekFile(bound, true, &buf_, pos);
            if (rc != 0) return rc;
            at.position = pos;
            bound = &at;
            ++rows;
        }
        return -1;  // never ends
    }

    std::vector<rt::RecordPosition> walk(const SeekBound* bound, bool forward) {
        std::vector<rt::RecordPosition> seen;
        SeekBound at;
        for (int guard = 0; guard < 100; ++guard) {
            rt::RecordPosition pos = 0;
            if (driver_->seekFile(bound, forward, &buf_, pos) != 0) break;
            seen.push_back(pos);
            at.position = pos;
            bound = &at;
        }
        return seen;
    }

    testsupport::ScratchDir scratch_{"dbase"};
    std::string dir_ = scratch_.path();
    std::unique_ptr<FileDriver> driver_;
    MsgBuffer buf_;
};

// Packed members go to the checks by value: a reference to one would be misaligned.
template <class T>
T copy(T v) {
    return v;
}

std::string padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

TEST_F(DBaseReader, ReadsEveryColumnByNameInEachFormat) {
    for (const Format* f : {&kDBase3, &kFoxPro2, &kVisualFoxPro}) {
        SCOPED_TRACE(f->name);
        const Built b = build(*f, kColumns, kRows);
        ASSERT_EQ(openBuilt(*f, b), 0) << driver_->errorText();

        std::memset(static_cast<void*>(&buf_), 'x', sizeof buf_);  // whatever the buffer held before goes
        ASSERT_EQ(driver_->read(1, &buf_), 0) << driver_->errorText();
        EXPECT_EQ(buf_.SUBJECT.view(), "A subject lo");
        EXPECT_EQ(copy(buf_.NUMBER), 42.0);
        EXPECT_EQ(copy(buf_.AMOUNT), 12.5);
        EXPECT_EQ(copy(buf_.MSGDATE), rt::DATE(2, 29, 2024));
        EXPECT_EQ(buf_.ISREAD.view(), "T");
        EXPECT_EQ(copy(buf_.TAGGED), 'Y');
        EXPECT_EQ(copy(buf_.TEXT_PTR), b.blockOf.at({1, "MSG_TEXT"}));
        EXPECT_NE(copy(buf_.TEXT_PTR), 0u);
        EXPECT_EQ(buf_.SENDER.view(), padded("Ann", 30));
        EXPECT_EQ(buf_.ABSENT.view(), "     ");
        EXPECT_EQ(buf_.MSG_TEXT.view(), padded("Hello\r\nworld", 40));
        EXPECT_EQ(buf_.NOTE.view(), "Note tha");
        EXPECT_EQ(buf_.GHOST.view(), "      ");

        // Blank numbers and memo references, an impossible date, a '?' logical.
        ASSERT_EQ(driver_->read(3, &buf_), 0) << driver_->errorText();
        EXPECT_EQ(buf_.SUBJECT.view(), padded("Third", 12));
        EXPECT_EQ(copy(buf_.NUMBER), 0.0);
        EXPECT_EQ(copy(buf_.AMOUNT), -3.25);
        EXPECT_EQ(copy(buf_.MSGDATE), 0);
        EXPECT_EQ(buf_.ISREAD.view(), "F");
        EXPECT_EQ(copy(buf_.TAGGED), '?');
        EXPECT_EQ(copy(buf_.TEXT_PTR), 0u);
        EXPECT_EQ(buf_.SENDER.view(), padded("", 30));
        EXPECT_EQ(buf_.MSG_TEXT.view(), padded("", 40));
        EXPECT_EQ(buf_.NOTE.view(), padded("Hi", 8));  // a single end mark in .DBT, its length in .FPT
        driver_->close();
    }
}

TEST_F(DBaseReader, WalksPassOverDeletedRows) {
    ASSERT_EQ(openBuilt(kFoxPro2, build(kFoxPro2, kColumns, kRows)), 0) << driver_->errorText();
    using P = std::vector<rt::RecordPosition>;
    const SeekBound atTwo{"", 2, true}, three{"", 3, false};
    EXPECT_EQ(walk(nullptr, true), (P{1, 3}));
    EXPECT_EQ(walk(nullptr, false), (P{3, 1}));
    EXPECT_EQ(walk(&atTwo, true), (P{3}));
    EXPECT_EQ(walk(&three, true), P{});
    EXPECT_EQ(walk(&three, false), (P{1}));
    long n = 0;
    ASSERT_EQ(driver_->count(n), 0);
    EXPECT_EQ(n, 2);
    for (rt::RecordPosition pos : {0, 2, 4}) EXPECT_EQ(driver_->read(pos, &buf_), 35) << pos;
}

TEST_F(DBaseReader, NeverWritesTheTable) {
    const Built b = build(kDBase3, kColumns, kRows);
    ASSERT_EQ(openBuilt(kDBase3, b), 0) << driver_->errorText();
    rt::RecordPosition pos = 0;
    std::string key;
    EXPECT_EQ(driver_->insert(&buf_, true, pos), 5);
    EXPECT_EQ(driver_->update(1, &buf_), 5);
    EXPECT_EQ(driver_->remove(1), 5);
    EXPECT_EQ(driver_->build(-1), 5);
    EXPECT_EQ(driver_->pack(), 5);
    EXPECT_EQ(driver_->empty(), 5);
    EXPECT_EQ(driver_->stream(), 5);
    EXPECT_EQ(driver_->flush(), 5);
    EXPECT_EQ(driver_->seekKey(0, nullptr, true, &buf_, pos, key), 90);
    // It may sit in a transaction's list: there is nothing to commit or undo.
    EXPECT_EQ(driver_->begin(), 0);
    EXPECT_EQ(driver_->commit(), 0);
    EXPECT_EQ(driver_->rollback(), 0);
    driver_->close();
    EXPECT_EQ(driver_->create(OpenParams{path(kDBase3.table), rt::access::kReadWriteDenyAll, "", &msgDef()}),
              5);
    EXPECT_EQ(readFile(path(kDBase3.table)), b.table);
    EXPECT_EQ(readFile(path(kDBase3.memo)), b.memo);
}

TEST_F(DBaseReader, TruncatedTrailingRowIsIgnored) {
    Built b = build(kDBase3, kColumns, kRows);
    b.table.resize(b.table.size() - 1 - 20);  // the end mark and part of row 3
    ASSERT_EQ(openBuilt(kDBase3, b), 0) << driver_->errorText();
    int rows = 0;
    EXPECT_EQ(walkAll(rows), 33);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(driver_->read(3, &buf_), 35);
    long n = 0;
    ASSERT_EQ(driver_->count(n), 0);
    EXPECT_EQ(n, 1);
}

TEST_F(DBaseReader, MissingFileOrDirectory) {
    driver_ = rt::detail::makeDBaseDriver();
    EXPECT_EQ(driver_->open(OpenParams{path("NONE.DBF"), rt::access::kReadOnlyDenyNone, "", &msgDef()}), 2);
    EXPECT_EQ(driver_->open(OpenParams{path("NODIR/NONE.DBF"), rt::access::kReadOnlyDenyNone, "", &msgDef()}),
              3);
    rt::RecordPosition pos = 0;
    long n = 0;
    EXPECT_EQ(driver_->read(1, &buf_), 37);
    EXPECT_EQ(driver_->seekFile(nullptr, true, &buf_, pos), 37);
    EXPECT_EQ(driver_->count(n), 37);
}

// Damaged tables: 90 with a text, at open or at the first read that meets the damage.
TEST_F(DBaseReader, DamagedTablesGiveDriverError) {
    struct Case {
        const char* name;
        const Format* format;
        std::function<void(Built&)> damage;
        bool opens;  // the damage shows only when a row is read
        bool withMemo = true;
    };
    const Built good3 = build(kDBase3, kColumns, kRows);
    const std::size_t descriptorEnd = 32 + 32 * kColumns.size();
    auto memoRef = [](const char* text) {
        return [text](Built& b) { b.table.replace(b.cellAt.at({1, "MSG_TEXT"}), 10, text); };
    };
    const Case cases[] = {
        {"EmptyFile", &kDBase3, [](Built& b) { b.table.clear(); }, false},
        {"ShortHeader", &kDBase3, [](Built& b) { b.table.resize(20); }, false},
        {"UnknownVersion", &kDBase3, [](Built& b) { b.table[0] = 0x42; }, false},
        {"HeaderLengthBeyondEnd", &kDBase3,
         [](Built& b) { putLe(b.table, 8, static_cast<std::uint32_t>(b.table.size() + 1), 2); }, false},
        {"HeaderLengthTooSmall", &kDBase3, [](Built& b) { putLe(b.table, 8, 20, 2); }, false},
        {"RecordCountBeyondEnd", &kDBase3, [](Built& b) { putLe(b.table, 4, 1000, 4); }, false},
        {"RecordCountOneWholeRowShort", &kDBase3,
         [&](Built& b) {
             b.table.resize(b.cellAt.at({3, "send_name"}) - 1);
         },
         false},
        {"NoDescriptorEndMark", &kDBase3, [&](Built& b) { b.table[descriptorEnd] = ' '; }, false},
        {"RowShorterThanItsColumns", &kDBase3, [](Built& b) { putLe(b.table, 10, 20, 2); }, false},
        {"RowLengthZero", &kDBase3, [](Built& b) { putLe(b.table, 10, 0, 2); }, false},
        {"MemoFileMissing", &kDBase3, [](Built&) {}, false, false},
        {"MemoFileShorterThanItsHeader", &kFoxPro2, [](Built& b) { b.memo.resize(100); }, false},
        {"FptBlockSizeZero", &kFoxPro2, [](Built& b) { putBe(b.memo, 6, 0, 2); }, false},
        {"DbtBlockBeyondMemoFile", &kDBase3, memoRef("    999999"), true},
        {"FptBlockBeyondMemoFile", &kFoxPro2, memoRef("    999999"), true},
        {"FptBlockInsideHeader", &kFoxPro2, memoRef("         1"), true},
        {"FptLengthBeyondMemoFile", &kFoxPro2,
         [](Built& b) {
             putBe(b.memo, b.blockOf.at({1, "MSG_TEXT"}) * kFptBlock + 4, 0x7FFFFFFF, 4);
         },
         true},
        {"MemoReferenceNotANumber", &kDBase3, memoRef("      12ab"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b = c.format == &kDBase3 ? good3 : build(*c.format, kColumns, kRows);
        c.damage(b);
        const int rc = openBuilt(*c.format, b, c.withMemo);
        if (!c.opens) {
            EXPECT_EQ(rc, 90);
        } else {
            ASSERT_EQ(rc, 0) << driver_->errorText();
            EXPECT_EQ(driver_->read(1, &buf_), 90);
        }
        EXPECT_FALSE(driver_->errorText().empty());
    }
}

// Every header byte set to values that mislead, and every length the file could be cut to: each
// open and walk ends with a code, never a crash or a walk without end.
TEST_F(DBaseReader, GarbageNeverCrashesOrLoops) {
    for (const Format* f : {&kDBase3, &kVisualFoxPro}) {
        SCOPED_TRACE(f->name);
        const Built good = build(*f, kColumns, kRows);
        std::vector<Built> variants;
        // The table header, and in each column descriptor its first byte (an early end mark),
        // type, displacement, length and decimals.
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < 32; ++i) places.push_back(i);
        for (std::size_t k = 0; k <= kColumns.size(); ++k) {
            for (std::size_t i : {0, 11, 12, 13, 16, 17}) places.push_back(32 + 32 * k + i);
        }
        for (std::size_t i : places) {
            for (char v : {'\x00', '\xFF', '\x0D'}) {
                variants.push_back(good);
                variants.back().table[i] = v;
            }
        }
        for (std::size_t i = 0; i < 16; ++i) {
            variants.push_back(good);
            variants.back().memo[i] = '\xFF';
        }
        for (std::size_t n = 0; n < good.table.size(); n += 7) {
            variants.push_back(good);
            variants.back().table.resize(n);
        }
        for (const Built& v : variants) {
            const int rc = openBuilt(*f, v);
            if (rc != 0) {
                ASSERT_EQ(rc, 90);
                continue;
            }
            int rows = 0;
            const int end = walkAll(rows);
            ASSERT_TRUE(end == 33 || end == 90) << end;
            long n = 0;
            const int counted = driver_->count(n);
            ASSERT_TRUE(counted == 0 || counted == 90);
        }
    }
}

}  // namespace
