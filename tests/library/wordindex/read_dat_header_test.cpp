// The fixed-record header reader over files the record driver wrote and over hand-made headers.

#include "library/wordindex/read_dat_header.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/headless/headless.h"
#include "runtime/sys/path.h"
#include "tests/library/wordindex/word_list_support.h"

namespace {

using wordindextest::WordListTest;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
// Writes v low byte first over two bytes that must already exist, since operator[] does not grow
// the string. put16(b, 13, 999) stores 0xE7 and then 0x03, because 999 is 0x03E7.
void put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
// The low half goes first, so the four bytes run from least to most significant: 100 becomes 100,
// 0, 0, 0.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    put16(s, at, v & 0xFFFF);
    put16(s, at + 2, v >> 16);
}

class ReadDatHeaderTest : public WordListTest {
  protected:
    void SetUp() override {
        WordListTest::SetUp();
        useDatabase(1, 1, 2);
        addWords({"ALPHA", "BETA", "GAMMA"});
        // The name is taken while the table is open, and the bytes are read only after it is
        // closed, so original_ holds the file as the driver left it.
        OP_CLOSE(1, TABLE::WordList);
        path_ = rt::sys::osPath(WordList.name());
        OP_CLOSE(0, TABLE::WordList);
        original_ = slurp(path_);
    }
    // Reads the word list as it stands on disk, without the table manager's mending.
    std::uint8_t readAs(const std::string& bytes, DatFileDesc& desc, rt::Queue<DatFieldQRow>& fields) {
        spit(path_, bytes);
        rt::headless::reset();
        return ReadDatHeader(WordList, fields, desc);
    }
    std::string path_, original_;
};

TEST_F(ReadDatHeaderTest, DriverWrittenFilesGiveTheirLayout) {
    DatFileDesc desc;
    rt::Queue<DatFieldQRow> fields;
    // The header describes three fields, yet one row is expected in the queue, because only string
    // fields are listed.
    ASSERT_TRUE(describe(desc, fields));
    EXPECT_EQ(desc.CSEARCHFILE, path_);
    EXPECT_EQ(desc.DATAOFFSET, 241);
    EXPECT_EQ(desc.RECLEN, 53);
    EXPECT_EQ(desc.NUMRECS, 3u);
    EXPECT_EQ(desc.HASMEMO, 0);
    // The division drops the remainder: 655350 / 53 is 12365 records, and 12365 * 53 gives a
    // buffer of 655345 bytes. The buffer therefore holds whole records only.
    EXPECT_EQ(desc.MAXRECS, 655350u / 53);
    EXPECT_EQ(desc.MAXBUFFERSIZE, 655350u / 53 * 53);
    EXPECT_EQ(desc.CMEMOFILE.substr(desc.CMEMOFILE.size() - 4), ".MEM");
    // Must stop the test on failure, because the lines below read fields[1]. The queue counts from
    // 1.
    ASSERT_EQ(fields.records(), 1u);
    EXPECT_NE(fields[1].FLDNAME.str().find("THEWORD"), std::string::npos);
    EXPECT_EQ(fields[1].FLDTYPE, 3);
    // The word takes bytes 10 to 48 of the 53-byte record. The hand-made headers below rely on
    // these numbers.
    EXPECT_EQ(fields[1].FOFFSET, 10);
    EXPECT_EQ(fields[1].FLDLEN, 39);
    EXPECT_TRUE(fields[1].DIMSTR.blank());

    // The postings to purge: two numbers, no string field.
    OP_CLOSE(1, TABLE::Purge);
    DatFileDesc purge;
    rt::Queue<DatFieldQRow> none;
    // Having no string field is not an error: the read succeeds and leaves the queue empty. The
    // table is still open here, so the header is also readable while the driver holds the file.
    EXPECT_EQ(ReadDatHeader(Purge, none, purge), 1);
    OP_CLOSE(0, TABLE::Purge);
    // The fixed header takes 85 bytes and each field descriptor 27, so the data of this table
    // starts right after its two descriptors, at 139.
    EXPECT_EQ(purge.DATAOFFSET, 85 + 2 * 27);
    EXPECT_EQ(purge.RECLEN, 13);
    EXPECT_EQ(none.records(), 0u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ReadDatHeaderTest, HandMadeHeadersAreCheckedBeforeUse) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> patch;
        const char* title;  // nullptr: accepted
    };
    // Each patch breaks one value of a good file, so the expected message can come only from that
    // value. The untouched file has three descriptors, ending at 85 + 3 * 27 = 166, and its data
    // starts at 241. So a data offset of 100 falls among the descriptors, and a record of 40 bytes
    // ends before the word does, at 49. 999 fields stay under the limit of 1000 but would need
    // 26973 bytes of descriptors, far more than the file has, while 1001 meets the limit itself.
    const Case cases[] = {
        {"memo bit", [](std::string& b) { b[2] = 0x08; }, nullptr},
        {"locked", [](std::string& b) { b[2] = 0x01; }, "File Type"},
        {"owned", [](std::string& b) { b[2] = 0x02; }, "File Type"},
        {"encrypted", [](std::string& b) { b[2] = 0x04; }, "File Type"},
        {"compressed", [](std::string& b) { b[2] = 0x10; }, "File Type"},
        {"short header", [](std::string& b) { b.resize(84); }, "Error Reading Header"},
        {"fields past the end", [](std::string& b) { put16(b, 13, 999); }, "Error Reading Field Info"},
        {"keys past the end", [](std::string& b) { b[4] = static_cast<char>(255); }, "Error Reading Header"},
        {"key components past the end", [](std::string& b) { b[85 + 3 * 27] = static_cast<char>(250); },
         "Error Reading Header"},
        {"pictures past the end", [](std::string& b) { put16(b, 15, 0xFFFF); }, "Error Reading Header"},
        {"arrays past the end", [](std::string& b) { put16(b, 17, 0xFFFF); }, "Error Reading Header"},
        {"data offset past the file", [](std::string& b) { put32(b, 21, 0x7FFFFFFF); },
         "Error Reading Header"},
        {"data offset inside the descriptors", [](std::string& b) { put32(b, 21, 100); },
         "Error Reading Header"},
        {"record shorter than the word", [](std::string& b) { put16(b, 19, 40); }, "Error Reading Header"},
        {"record length below its header", [](std::string& b) { put16(b, 19, 3); }, "Error Reading Header"},
        {"word field outside the record", [](std::string& b) { put16(b, 85 + 27 + 17, 0xFFF0); },
         "Error Reading Header"},
        {"array number without an array", [](std::string& b) { put16(b, 85 + 27 + 23, 7); },
         "Error Reading Header"},
        {"more than 1000 fields", [](std::string& b) { put16(b, 13, 1001); },
         "Max number of fields supported is 1000"},
    };
    // Taken before the loop, so that a refused read which left its file open would show as a
    // higher count.
    const int handles = openHandles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = original_;
        c.patch(bytes);
        DatFileDesc desc;
        rt::Queue<DatFieldQRow> fields;
        const std::uint8_t ok = readAs(bytes, desc, fields);
        const auto shown = boxes();
        if (!c.title) {
            EXPECT_EQ(ok, 1);
            EXPECT_TRUE(shown.empty());
            // The flag keeps the value of its bit, 8, and is not turned into 1. Code that tests it
            // must compare with 0.
            EXPECT_EQ(desc.HASMEMO, 8);
            continue;
        }
        EXPECT_EQ(ok, 0);
        ASSERT_EQ(shown.size(), 1u);
        // A case names the one string that identifies its refusal, and that string may be the
        // title or the text of the box.
        EXPECT_TRUE(shown[0].box.title == c.title || shown[0].box.text == c.title) << shown[0].box.title;
        // The queue is new for each case, so this shows that a refusal adds no rows, even when the
        // fault is found after the field descriptors.
        EXPECT_EQ(fields.records(), 0u);
        EXPECT_EQ(openHandles(), handles);
    }
    spit(path_, original_);
}

TEST_F(ReadDatHeaderTest, ANameWithoutAFullStopOrWithoutAFileIsRefused) {
    const int handles = openHandles();
    const std::string plain = path_.substr(0, path_.rfind('/')) + "/NODOT";
    // The copy makes the file exist under the name without a full stop, so the refusal can only be
    // about the name.
    std::filesystem::copy_file(path_, plain);
    WordList.setName(plain);
    DatFileDesc desc;
    rt::Queue<DatFieldQRow> fields;
    EXPECT_EQ(ReadDatHeader(WordList, fields, desc), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "Bad File Name");
    EXPECT_EQ(openHandles(), handles);

    // Without the reset the first box would still be there and the count of one below would fail.
    rt::headless::reset();
    WordList.setName(plain + ".DAT");
    EXPECT_EQ(ReadDatHeader(WordList, fields, desc), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "No File to Search");
    EXPECT_EQ(boxes()[0].box.text, "The File to be Searched Does Not Exist!");
}

TEST_F(ReadDatHeaderTest, TheRefreshFollowsADatabaseSwitch) {
    DatFileDesc desc;
    rt::Queue<DatFieldQRow> fields;
    ASSERT_TRUE(describe(desc, fields));
    const std::string first = desc.CSEARCHFILE;

    useDatabase(2, 2, 2, "Second");
    addWords({"ONE", "TWO", "THREE", "FOUR", "FIVE"});
    OP_CLOSE(1, TABLE::WordList);
    // Emptied so that a filled name afterwards proves the refresh wrote it, and is not left over
    // from the first database.
    desc.CMEMOFILE.clear();
    EXPECT_EQ(RefreshDatHeader(WordList, desc), 1);
    OP_CLOSE(0, TABLE::WordList);
    EXPECT_NE(desc.CSEARCHFILE, first);
    EXPECT_EQ(desc.NUMRECS, 5u);
    EXPECT_FALSE(desc.CMEMOFILE.empty());
    // The refresh is not given the queue, so the field rows read from the first database stay in
    // use. That is why the layout must match.
    EXPECT_EQ(fields.records(), 1u);

    // Another layout under the same name cannot be read with the kept description.
    std::string bytes = slurp(desc.CSEARCHFILE);
    // Bytes 19 and 20 hold the record length. 60 no longer agrees with the 53 in the kept
    // description, so the refresh returns 0.
    put16(bytes, 19, 60);
    spit(desc.CSEARCHFILE, bytes);
    EXPECT_EQ(RefreshDatHeader(WordList, desc), 0);
    // 40 bytes are fewer than the 85 of the fixed header, so this fails in the read itself, with a
    // message box.
    bytes.resize(40);
    spit(desc.CSEARCHFILE, bytes);
    rt::headless::reset();
    EXPECT_EQ(RefreshDatHeader(WordList, desc), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "Error Reading Header");
}

}  // namespace
