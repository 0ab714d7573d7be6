// The raw block driver (a file as 10,000-byte records) and the text-line driver (a line per
// record) over files written and read back here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/str.h"
#include "runtime/file/driver.h"
#include "tests/support/scratch_dir.h"

namespace {

using rt::RecordPosition;
using rt::detail::FileDriver;
using rt::detail::OpenParams;
using rt::detail::SeekBound;

// The record size of the raw block driver here. BlockBuffer is exactly this long, and the tests
// turn a position into a byte offset with it.
constexpr std::size_t kBlock = 10'000;
constexpr int kReadOnlyDenyAll = 0x10;  // as the import opens text capture files

struct BlockBuffer {
    rt::Str<kBlock> CHAR;
};
template <std::size_t N>
struct LineBuffer {
    rt::Str<N> LINE;
};

// OpenParams carries the address of the definition, so it has to outlive the call that makes it.
// The function's static gives that, and it is built once, at first use.
const rt::RecordDef& blockDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("DOS", sizeof(BlockBuffer));
        QY_FIELD(d, BlockBuffer, CHAR, rt::FieldType::String);
        return d;
    }();
    return def;
}

// Every N has its own function and so its own static definition. A LineBuffer<N> must be read with
// lineDef of the same N, since the record size comes from sizeof.
template <std::size_t N>
const rt::RecordDef& lineDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("ASC", sizeof(LineBuffer<N>));
        QY_FIELD(d, LineBuffer<N>, LINE, rt::FieldType::String);
        return d;
    }();
    return def;
}

// Files are prepared and checked through writeFile and readFile, apart from the driver under test,
// so a mistake that its reading and writing share still shows.
class RawTextDrivers : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    static void writeFile(const std::string& p, const std::string& bytes) {
        testsupport::writeBytes(p, bytes);
    }
    static std::string readFile(const std::string& p) { return testsupport::readBytes(p); }

    static OpenParams params(const std::string& p, int access, const rt::RecordDef& def) {
        return OpenParams{p, access, "", &def};
    }

    // Every record a walk from `bound` meets, with the text of each.
    static std::vector<std::pair<RecordPosition, std::string>> walk(FileDriver& d, void* buffer,
                                                                    std::size_t size, const SeekBound* bound,
                                                                    bool forward) {
        // A null bound starts at the first record going forward and at the last going backward.
        // After that the walk seeks from the record just met. This relies on a default SeekBound
        // leaving out its own position; otherwise every step would find the same record again.
        std::vector<std::pair<RecordPosition, std::string>> seen;
        SeekBound at;
        // The cap ends a walk that makes no progress, so a file walked here must hold fewer than
        // 100 records. Any nonzero code from seekFile ends the walk as well.
        for (int guard = 0; guard < 100; ++guard) {
            RecordPosition pos = 0;
            if (d.seekFile(bound, forward, buffer, pos) != 0) break;
            // The text is copied because the next step overwrites the buffer. All `size` bytes are
            // taken, trailing blanks included, so expected texts must be padded to the same
            // length.
            seen.emplace_back(pos, std::string(static_cast<const char*>(buffer), size));
            at.position = pos;
            bound = &at;
        }
        return seen;
    }

    // Must stay declared before dir_: members are initialized in order of declaration, and dir_
    // takes its value from this one.
    testsupport::ScratchDir scratch_{"rawtext"};
    std::string dir_ = scratch_.path();
};

// Cuts as well as fills: a string longer than n loses its end.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Bytes that no text has: zeros, line ends, every value.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    // Steps of 7 pass through all 256 byte values, as 7 is odd. The i / 251 term keeps the
    // sequence from repeating every 256 bytes: byte 0 is 0, byte 256 is (1792 + 1) & 0xFF = 1.
    // Data read from a wrong offset therefore shows.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// --- raw blocks

TEST_F(RawTextDrivers, RawBlocksOfAFileWithAShortLastBlock) {
    // Two whole blocks and 5,001 bytes of a third.
    const std::string bytes = pattern(25'001);
    writeFile(path("MAIL.MBX"), bytes);
    auto d = rt::detail::makeRawBlockDriver();
    ASSERT_EQ(d->open(params(path("MAIL.MBX"), rt::access::kReadOnlyDenyNone, blockDef())), 0)
        << d->errorText();
    long n = 0;
    ASSERT_EQ(d->count(n), 0);
    EXPECT_EQ(n, 3);

    auto buf = std::make_unique<BlockBuffer>();
    struct Block {
        RecordPosition pos;
        long lastBytes;
    };
    // lastBytes() tells how much of the block just read came from the file: -1 for a whole block,
    // otherwise the number of bytes.
    for (const Block& b : {Block{1, -1}, Block{2, -1}, Block{3, 5'001}}) {
        SCOPED_TRACE(b.pos);
        ASSERT_EQ(d->read(b.pos, buf.get()), 0);
        EXPECT_EQ(d->lastBytes(), b.lastBytes);
        // Positions count from 1, so block 3 starts at byte 20,000. There substr stops at the end
        // of the data with 5,001 bytes, and padded adds the 4,999 blanks the driver must put after
        // them.
        const std::size_t from = static_cast<std::size_t>(b.pos - 1) * kBlock;
        EXPECT_EQ(buf->CHAR.view(), padded(bytes.substr(from, kBlock), kBlock));
    }
    // The positions just outside 1..3 on either side give 35, without a read of the nearest block.
    EXPECT_EQ(d->read(0, buf.get()), 35);
    EXPECT_EQ(d->read(4, buf.get()), 35);

    using Walk = std::vector<RecordPosition>;
    struct Case {
        const char* name;
        std::optional<SeekBound> bound;
        bool forward;
        Walk positions;
    };
    // The last member of a bound tells whether the record at its position is met too. Forward from
    // 2 with true gives 2 and 3; backward from 2 with false gives 1 alone. No record lies beyond
    // an excluded 3, so that walk is empty.
    const Case walks[] = {
        {"ForwardFromStart", std::nullopt, true, {1, 2, 3}},
        {"BackwardFromEnd", std::nullopt, false, {3, 2, 1}},
        {"ForwardFromInclusiveBound", SeekBound{"", 2, true}, true, {2, 3}},
        {"BackwardFromExclusiveBound", SeekBound{"", 2, false}, false, {1}},
        {"ForwardPastTheEnd", SeekBound{"", 3, false}, true, {}},
    };
    for (const Case& c : walks) {
        SCOPED_TRACE(c.name);
        Walk seen;
        for (const auto& [pos, text] :
             walk(*d, buf.get(), kBlock, c.bound ? &*c.bound : nullptr, c.forward)) {
            seen.push_back(pos);
        }
        EXPECT_EQ(seen, c.positions);
    }

    RecordPosition pos = 0;
    EXPECT_EQ(d->insert(buf.get(), true, pos), 5);  // opened for reading
    EXPECT_EQ(d->update(1, buf.get()), 5);
    // The refused insert and update must not have touched a byte of the file.
    EXPECT_EQ(readFile(path("MAIL.MBX")), bytes);
}

TEST_F(RawTextDrivers, RawBlockCountsFollowTheFileSize) {
    struct Case {
        std::size_t size;
        long blocks;
        long lastBytes;  // of the last block
    };
    auto buf = std::make_unique<BlockBuffer>();
    // The block count is the size divided by 10,000, rounded up. The sizes stand on both sides of
    // the boundaries: 9,999 and 10,000 bytes are one block, 10,001 are two, the second with 1
    // byte.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{9'999, 1, 9'999}, Case{10'000, 1, -1},
                          Case{10'001, 2, 1}, Case{20'000, 2, -1}}) {
        SCOPED_TRACE(c.size);
        writeFile(path("F.BIN"), pattern(c.size));
        auto d = rt::detail::makeRawBlockDriver();
        ASSERT_EQ(d->open(params(path("F.BIN"), rt::access::kReadOnlyDenyNone, blockDef())), 0);
        // Starts at -1 so that a count which returns 0 but sets nothing is not taken for an empty
        // file.
        long n = -1;
        ASSERT_EQ(d->count(n), 0);
        EXPECT_EQ(n, c.blocks);
        RecordPosition pos = 0;
        if (c.blocks == 0) {
            // With no block to find, the seek gives 33. The lastBytes value of that case is not
            // compared.
            EXPECT_EQ(d->seekFile(nullptr, false, buf.get(), pos), 33);
            continue;
        }
        // Going backward without a bound lands on the last block, so its position equals the count
        // and lastBytes() speaks of it.
        ASSERT_EQ(d->seekFile(nullptr, false, buf.get(), pos), 0);
        EXPECT_EQ(pos, c.blocks);
        EXPECT_EQ(d->lastBytes(), c.lastBytes);
    }
}

TEST_F(RawTextDrivers, RawBlocksWrittenWhole) {
    // Old text makes the check after create() mean something: create must cut an existing file to
    // nothing. The file is then opened in a separate step.
    writeFile(path("ADDRESS.TXT"), "left over from before");
    auto d = rt::detail::makeRawBlockDriver();
    ASSERT_EQ(d->create(params(path("ADDRESS.TXT"), rt::access::kReadWriteDenyAll, blockDef())), 0);
    EXPECT_EQ(readFile(path("ADDRESS.TXT")), "");
    ASSERT_EQ(d->open(params(path("ADDRESS.TXT"), rt::access::kReadWriteDenyWrite, blockDef())), 0);

    auto buf = std::make_unique<BlockBuffer>();
    const std::string first = padded("alice@example.org\r\n", kBlock);
    const std::string second = pattern(kBlock);
    const std::string again = padded("bob@example.org\r\n", kBlock);
    RecordPosition pos = 0;
    buf->CHAR = first;
    ASSERT_EQ(d->insert(buf.get(), true, pos), 0) << d->errorText();
    EXPECT_EQ(pos, 1);
    std::memcpy(buf->CHAR.data(), second.data(), kBlock);
    ASSERT_EQ(d->insert(buf.get(), true, pos), 0);
    EXPECT_EQ(pos, 2);
    buf->CHAR = again;
    // Rewrites block 1 in place after block 2 was added, so the file must end as `again` followed
    // by `second`, with its length unchanged.
    ASSERT_EQ(d->update(1, buf.get()), 0);
    // Position 3 is one past the last block: update gives 35 and does not extend the file, which
    // insert does.
    EXPECT_EQ(d->update(3, buf.get()), 35);
    ASSERT_EQ(d->flush(), 0);

    EXPECT_EQ(readFile(path("ADDRESS.TXT")), again + second);
    // The buffer still holds `again` here, so a match with `second` shows that the read filled it.
    ASSERT_EQ(d->read(2, buf.get()), 0);
    EXPECT_EQ(buf->CHAR.view(), second);
    long n = 0;
    ASSERT_EQ(d->count(n), 0);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(d->empty(), 0);
    ASSERT_EQ(d->count(n), 0);
    EXPECT_EQ(n, 0);
}

TEST_F(RawTextDrivers, MissingFileOrDirectory) {
    auto raw = rt::detail::makeRawBlockDriver();
    auto text = rt::detail::makeTextLineDriver();
    for (FileDriver* d : {raw.get(), text.get()}) {
        const rt::RecordDef& def = d == raw.get() ? blockDef() : lineDef<16>();
        // A missing file in an existing directory gives 2, a missing directory 3. For create a
        // missing directory is 3 as well.
        EXPECT_EQ(d->open(params(path("NONE.TXT"), rt::access::kReadOnlyDenyNone, def)), 2);
        EXPECT_EQ(d->open(params(path("NODIR/NONE.TXT"), rt::access::kReadOnlyDenyNone, def)), 3);
        EXPECT_EQ(d->create(params(path("NODIR/NONE.TXT"), rt::access::kReadWriteDenyAll, def)), 3);
        std::vector<char> buf(def.size());
        RecordPosition pos = 0;
        long n = 0;
        // None of the opens above succeeded, so the driver has no file, and reading, seeking,
        // counting and adding all give 37.
        EXPECT_EQ(d->read(1, buf.data()), 37);
        EXPECT_EQ(d->seekFile(nullptr, true, buf.data(), pos), 37);
        EXPECT_EQ(d->count(n), 37);
        EXPECT_EQ(d->insert(buf.data(), true, pos), 37);
    }
}

// --- text lines

TEST_F(RawTextDrivers, TextLinesAsRecords) {
    using Lines = std::vector<std::pair<RecordPosition, std::string>>;
    struct Case {
        const char* name;
        std::string file;
        Lines lines;  // position (line start + 1) and text
    };
    // A position is the line's byte offset plus 1, line ends counted as they stand in the file.
    // "one" with CR LF takes 5 bytes, so "two" is at 6; with a bare LF it is at 5. The line cut to
    // 16 characters still counts in full: 19 characters and 2 for its end put "next" at 22. A CR
    // without an LF after it belongs to the text, even as the file's last byte.
    const Case cases[] = {
        {"CrLf", "one\r\ntwo\r\n", {{1, "one"}, {6, "two"}}},
        {"BareLf", "one\ntwo\n", {{1, "one"}, {5, "two"}}},
        {"NoFinalLineEnd", "one\r\ntwo", {{1, "one"}, {6, "two"}}},
        {"EmptyLines", "\r\n\r\nx\n\n", {{1, ""}, {3, ""}, {5, "x"}, {7, ""}}},
        {"LoneCrIsData", "a\rb\r\nc\r", {{1, "a\rb"}, {6, "c\r"}}},
        {"TooLongLineIsCutAndItsRestSkipped",
         "0123456789abcdefXYZ\r\nnext\r\n",
         {{1, "0123456789abcdef"}, {22, "next"}}},
        {"CrBeyondTheFieldStillEndsTheLine", "0123456789abcdef\r\nz", {{1, "0123456789abcdef"}, {19, "z"}}},
        {"EmptyFile", "", {}},
        {"OnlyALineEnd", "\n", {{1, ""}}},
    };
    auto buf = std::make_unique<LineBuffer<16>>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("CAPTURE.TXT"), c.file);
        auto d = rt::detail::makeTextLineDriver();
        ASSERT_EQ(d->open(params(path("CAPTURE.TXT"), kReadOnlyDenyAll, lineDef<16>())), 0);
        Lines want;
        for (const auto& [pos, text] : c.lines) want.emplace_back(pos, padded(text, 16));
        EXPECT_EQ(walk(*d, buf.get(), 16, nullptr, true), want);
        // Backward, the driver has to find line starts from behind and must come to the same
        // positions and the same cut texts as forward.
        EXPECT_EQ(walk(*d, buf.get(), 16, nullptr, false), Lines(want.rbegin(), want.rend()));
        long n = -1;
        ASSERT_EQ(d->count(n), 0);
        EXPECT_EQ(n, static_cast<long>(want.size()));
        // Only line starts are positions; a walk from inside a line goes on at the next or this one.
        for (RecordPosition pos = 0; pos <= static_cast<RecordPosition>(c.file.size()) + 1; ++pos) {
            const auto it =
                std::find_if(want.begin(), want.end(), [&](const auto& l) { return l.first == pos; });
            // The loop tries every position from 0 to one past the end of the file. In "CrLf" 1
            // and 6 can be read, while 0, 2 to 5 and 7 to 11 give 35.
            const int rc = d->read(pos, buf.get());
            if (it == want.end()) {
                EXPECT_EQ(rc, 35) << pos;
            } else {
                ASSERT_EQ(rc, 0) << pos;
                EXPECT_EQ(buf->LINE.view(), it->second);
            }
            const SeekBound from{"", pos, true};
            const auto next =
                std::find_if(want.begin(), want.end(), [&](const auto& l) { return l.first >= pos; });
            // The bound includes its position, so the walk begins at the first line starting at or
            // after it: from 2 in "CrLf" that is 6. Past the last line start `next` is want.end()
            // and the walk must be empty.
            const auto seen = walk(*d, buf.get(), 16, &from, true);
            EXPECT_EQ(seen, Lines(next, want.end())) << pos;
        }
    }
}

TEST_F(RawTextDrivers, TextLineLongerThanAnyWindow) {
    // Longer than the 64,000-byte field and than the driver's reading window.
    const std::string file = std::string(70'000, 'a') + "\r\n" + "b\r\n";
    writeFile(path("EXPORT.TXT"), file);
    auto d = rt::detail::makeTextLineDriver();
    ASSERT_EQ(d->open(params(path("EXPORT.TXT"), rt::access::kReadOnlyDenyNone, lineDef<64'000>())), 0);
    auto buf = std::make_unique<LineBuffer<64'000>>();
    using Lines = std::vector<std::pair<RecordPosition, std::string>>;
    // The long line takes 70,000 bytes and 2 for its end, so "b" starts at offset 70,002. The
    // 6,000 characters that do not fit are skipped and must not come back as a record of their
    // own.
    const Lines want = {{1, std::string(64'000, 'a')}, {70'003, padded("b", 64'000)}};
    EXPECT_EQ(walk(*d, buf.get(), 64'000, nullptr, true), want);
    EXPECT_EQ(walk(*d, buf.get(), 64'000, nullptr, false), Lines(want.rbegin(), want.rend()));
}

// A text line fills LINE alone; N is there to show what a read does with the other fields.
struct LineAndCount {
    rt::Str<8> LINE;
    std::int32_t N;
};

TEST_F(RawTextDrivers, TextLineReadsClearTheRestOfTheRecord) {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("ASC", sizeof(LineAndCount));
        QY_FIELD(d, LineAndCount, LINE, rt::FieldType::String);
        QY_FIELD(d, LineAndCount, N, rt::FieldType::Long);
        return d;
    }();
    writeFile(path("CAPTURE.TXT"), "ab\r\n");
    auto d = rt::detail::makeTextLineDriver();
    ASSERT_EQ(d->open(params(path("CAPTURE.TXT"), kReadOnlyDenyAll, def)), 0);
    LineAndCount got, want;
    // Fills the record with a value that a cleared one does not have, so a byte the read leaves
    // alone makes the memcmp below fail.
    std::memset(static_cast<void*>(&got), 0x5A, sizeof got);
    def.clear(&want);
    want.LINE = "ab";
    RecordPosition pos = 0;
    ASSERT_EQ(d->seekFile(nullptr, true, &got, pos), 0);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
}

TEST_F(RawTextDrivers, TextLinesAddedWhileAWalkGoesOn) {
    // Another writer adds to the file between the steps: the walk goes on into what was added,
    // the last line without its end included.
    writeFile(path("CAPTURE.TXT"), "one\r\ntwo");
    auto d = rt::detail::makeTextLineDriver();
    ASSERT_EQ(d->open(params(path("CAPTURE.TXT"), rt::access::kReadOnlyDenyNone, lineDef<16>())), 0);
    auto buf = std::make_unique<LineBuffer<16>>();
    SeekBound at;
    std::vector<std::string> seen;
    // `at` moves on success alone. A step that finds nothing leaves it at the last line read, and
    // the next step tries again from there.
    const auto step = [&](const SeekBound* from) {
        RecordPosition pos = 0;
        if (d->seekFile(from, true, buf.get(), pos) != 0) return false;
        seen.push_back(std::string(buf->LINE.clipped()));
        at.position = pos;
        return true;
    };
    ASSERT_TRUE(step(nullptr));
    ASSERT_TRUE(step(&at));
    EXPECT_FALSE(step(&at));
    // "two" was read at position 6 and has since grown to "two and more". The walk seeks beyond 6,
    // so it goes on with "three" at 20 and the longer text is not seen. The driver must look at
    // the file afresh here, although it has just reported its end.
    writeFile(path("CAPTURE.TXT"), "one\r\ntwo and more\r\nthree\r\n");
    EXPECT_TRUE(step(&at));
    EXPECT_FALSE(step(&at));
    writeFile(path("CAPTURE.TXT"), "one\r\ntwo and more\r\nthree\r\nfour\n");
    EXPECT_TRUE(step(&at));
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST_F(RawTextDrivers, TextLinesWrittenWithCrLf) {
    writeFile(path("TESTDB.TXT"), "old contents\r\n");
    auto d = rt::detail::makeTextLineDriver();
    ASSERT_EQ(d->create(params(path("TESTDB.TXT"), rt::access::kReadWriteDenyAll, lineDef<16>())), 0);
    EXPECT_EQ(readFile(path("TESTDB.TXT")), "");
    ASSERT_EQ(d->open(params(path("TESTDB.TXT"), rt::access::kReadWriteDenyWrite, lineDef<16>())), 0);
    auto buf = std::make_unique<LineBuffer<16>>();
    std::vector<RecordPosition> positions;
    for (const char* line : {"alpha", "", "  lead"}) {
        buf->LINE = line;
        RecordPosition pos = 0;
        ASSERT_EQ(d->insert(buf.get(), true, pos), 0) << d->errorText();
        positions.push_back(pos);
    }
    // "alpha" and its CR LF take 7 bytes, so the empty line starts at 8; that takes 2, so the
    // third is at 10.
    EXPECT_EQ(positions, (std::vector<RecordPosition>{1, 8, 10}));
    // The field pads its text with blanks to 16 characters. Those at the end are not written,
    // while the leading ones of "  lead" are kept.
    EXPECT_EQ(readFile(path("TESTDB.TXT")), "alpha\r\n\r\n  lead\r\n");
    using Lines = std::vector<std::pair<RecordPosition, std::string>>;
    EXPECT_EQ(walk(*d, buf.get(), 16, nullptr, true),
              (Lines{{1, padded("alpha", 16)}, {8, padded("", 16)}, {10, padded("  lead", 16)}}));
    // Refused with 90 although the file is open for writing: in this driver lines can be added or
    // all removed together, but not changed or removed singly.
    EXPECT_EQ(d->update(1, buf.get()), 90);
    EXPECT_EQ(d->remove(1), 90);
    ASSERT_EQ(d->empty(), 0);
    EXPECT_EQ(readFile(path("TESTDB.TXT")), "");
    d->close();

    // A last line without its line end gets one before the next line.
    writeFile(path("TESTDB.TXT"), "tail");
    ASSERT_EQ(d->open(params(path("TESTDB.TXT"), rt::access::kReadWriteDenyWrite, lineDef<16>())), 0);
    buf->LINE = "x";
    RecordPosition pos = 0;
    ASSERT_EQ(d->insert(buf.get(), true, pos), 0);
    // "tail" and the CR LF added to it take 6 bytes, so the new line starts at 7, not at 5 where
    // the file ended.
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(readFile(path("TESTDB.TXT")), "tail\r\nx\r\n");
    d->close();

    ASSERT_EQ(d->open(params(path("TESTDB.TXT"), rt::access::kReadOnlyDenyNone, lineDef<16>())), 0);
    // Opened for reading, the driver refuses insert and empty with 5, the code the raw block
    // driver gives for its writes.
    EXPECT_EQ(d->insert(buf.get(), true, pos), 5);
    EXPECT_EQ(d->empty(), 5);
}

}  // namespace
