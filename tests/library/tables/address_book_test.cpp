// The address book writer: the entries of each format, the 10,000-byte blocks, and whole runs
// over a person table written through the tables, headless.

#include "library/tables/address_book.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/database_list_support.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

using qy::tables::AddressBlocks;
using qy::tables::AddressEntry;
namespace hl = rt::headless;

// Sets the three fields that the expected entries are made of. The empty initializer covers the
// rest of the row, PERSONID and PERSONSTRING among them, which addPersons fills in before a row is
// stored.
PersonBuffer person(const char* first, const char* last, const char* address) {
    PersonBuffer p{};
    p.FIRSTNAME = first;
    p.LASTNAME = last;
    p.ADDRESS = address;
    return p;
}

// One table covers formats 1 to 4 and a number outside them. An empty expected entry means that
// the person is left out, as for a blank address or the unknown format 5.
TEST(AddressEntry, EachFormatWritesThePersonAsItsReaderKnowsThem) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        int format;
        PersonBuffer person;
        // A std::string because the entries of format 4 hold NUL bytes: the s suffix on those
        // literals keeps the two closing NULs, which a plain character pointer would lose.
        std::string entry;
    };
    const Case cases[] = {
        {"capture, service id", 1, person("John", "Smith", "12345,678"), "John Smith 12345,678|\r\n"},
        {"capture, Internet, no names", 1, person("", "", "jo@example.org"), " INTERNET:jo@example.org|\r\n"},
        {"capture, blank address left out", 1, person("John", "Smith", ""), ""},
        {"capture in the OEM code page", 1, person("J\xf6rg", "", "1,2"), "J\x94rg 1,2|\r\n"},
        {"alias, both names", 2, person("John", "Smith", "12345,678"),
         "alias \"John Smith\" 12345.678@compuserve.com\r\n"},
        {"alias, Internet address kept", 2, person("John", "Smith", "js@example.org"),
         "alias \"John Smith\" js@example.org\r\n"},
        {"mailbox, no last name", 3, person("John", "", "1,2"), "1.2@compuserve.com\r\n"},
        {"mailbox, no first name", 3, person("", "Smith", "1,2"), "Smith 1.2@compuserve.com\r\n"},
        {"mailbox, only the first comma", 3, person("", "", "1,2,3"), "1.2,3@compuserve.com\r\n"},
        {"reader", 4, person("John", "Smith", "12345,678"),
         "\x0aJohn Smith\x09"
         "12345,678\0\0"s},
        {"reader, Internet", 4, person("", "Smith", "s@x.org"), "\x05Smith\x10INTERNET:s@x.org\0\0"s},
        {"reader, blank address left out", 4, person("John", "Smith", " "), ""},
        {"unknown format", 5, person("John", "Smith", "1,2"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy so that the case still holds the address as it was. Comparing the two
        // afterwards shows that the comma was changed in the entry only and not in the caller's
        // row.
        PersonBuffer p = c.person;
        EXPECT_EQ(AddressEntry(c.format, p), c.entry);
        EXPECT_EQ(p.ADDRESS.clipped(), c.person.ADDRESS.clipped()) << "the row keeps its address";
    }
}

TEST(AddressBlocks, EntriesRunAcrossBlocksAndAFullBlockGoesOutAtOnce) {
    std::vector<std::string> written;
    // A string_view owns no bytes, so each block is copied into the vector before a later append
    // can change what the view points at.
    const auto write = [&](std::string_view b) {
        written.emplace_back(b);
        return true;
    };
    AddressBlocks blocks;
    // 9,990 + 25 = 10,015 bytes: the second append fills the block with 10 of its bytes, sends it
    // out and starts the next block with the other 15. An entry may therefore be split between two
    // blocks.
    ASSERT_TRUE(blocks.append(std::string(9'990, 'a'), write));
    ASSERT_TRUE(blocks.append(std::string(25, 'b'), write));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], std::string(9'990, 'a') + std::string(10, 'b'));
    // fill() counts only the bytes of entries, while block() is the full 10,000 bytes with blanks
    // after them: 15 + 9,985.
    EXPECT_EQ(blocks.fill(), 15u);
    EXPECT_EQ(blocks.block(), std::string(15, 'b') + std::string(9'985, ' '));

    // Exactly full: out at once, and the next starts empty.
    ASSERT_TRUE(blocks.append(std::string(9'985, 'c'), write));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(blocks.fill(), 0u);
    // The block is blank again after it went out. Bytes left from the former block would otherwise
    // show up behind the last entries of a file.
    EXPECT_EQ(blocks.block(), std::string(10'000, ' '));

    // A failed write stops the append.
    EXPECT_FALSE(blocks.append(std::string(10'000, 'd'), [](std::string_view) { return false; }));
}

class CopyAddressTest : public dblisttest::DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        // The Person table of these tests lies in data/F1. The test with the damaged row opens its
        // file there by path, so the two names must agree.
        makeDir("data/F1");
        useDirectory("F1");
    }
    void TearDown() override {
        uitest::closeAll();
        DatabaseListTest::TearDown();
    }
    // Stores the persons in the order given with the ids 1, 2, 3 and so on. The position in the
    // vector is thus also the order of writing, which the damaged-row test relies on for pos = 2.
    // It returns void because ASSERT_EQ requires that.
    static void addPersons(const std::vector<PersonBuffer>& persons) {
        OP_CLOSE(1, TABLE::Person);
        std::uint32_t id = 1;
        // Each person is taken by value, since the loop writes the id into it and the vector is
        // const.
        for (PersonBuffer p : persons) {
            p.PERSONID = id++;
            p.PERSONSTRING = std::to_string(p.PERSONID);
            PER = p;
            Person.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        }
        OP_CLOSE(0, TABLE::Person);
    }
    // Runs CopyAddress on a thread of its own to its end.
    void run(int format, const char* name) {
        // Captures by value, as the lambda runs on the new thread. Waiting for the threads makes
        // sure that the file is finished before the test reads it.
        rt::start([format, name] { CopyAddress(format, rt::Str<40>(name)); });
        rt::waitForAllThreads();
    }
    // Reads in binary so that CR LF and the byte counts stay as written. A file that can't be
    // opened gives an empty string, which the size checks then report.
    std::string file(const std::string& name) const {
        std::ifstream in(os("TEMP/" + name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(CopyAddressTest, ThreePersonsInMailboxFormFillOneBlockPaddedWithBlanks) {
    addPersons({person("Ann", "Baker", "1,1"), person("Carl", "Dunn", "c@d.org"), person("", "Eve", "3,3")});
    run(3, "book.txt");
    // Two names are put in quotes and a single one is not. The entries take 32 + 21 + 24 = 77
    // bytes, so 9,923 blanks must follow to fill the block.
    const std::string expected =
        "\"Ann Baker\" 1.1@compuserve.com\r\n\"Carl Dunn\" c@d.org\r\nEve 3.3@compuserve.com\r\n";
    const std::string written = file("book.txt");
    ASSERT_EQ(written.size(), 10'000u);
    EXPECT_EQ(written.substr(0, expected.size()), expected);
    EXPECT_EQ(written.find_first_not_of(' ', expected.size()), std::string::npos);
    EXPECT_TRUE(hl::messageBoxes().empty());
}

TEST_F(CopyAddressTest, EntriesOfExactlyOneBlockGiveASecondBlockOfBlanks) {
    // "alias " + 17 characters + "@compuserve.com" + CR LF: 40 bytes, 250 of them a block.
    std::vector<PersonBuffer> persons;
    // Starting at 10,000,000 keeps each number at eight digits up to the last, 10,000,249, so that
    // the entries are equally long.
    for (int i = 0; i < 250; ++i)
        persons.push_back(person("", "", (std::to_string(10'000'000 + i) + ",12345678").c_str()));
    // Checks the length that the whole test is built on. With any other length, 250 entries would
    // not end exactly at a block's end.
    ASSERT_EQ(AddressEntry(2, persons[0]).size(), 40u);
    addPersons(persons);
    run(2, "exact.txt");
    const std::string written = file("exact.txt");
    // The 250th entry fills the first block, which goes out at once. The end of the run then
    // writes the current block although it holds no entry, hence 20,000 bytes and not 10,000.
    ASSERT_EQ(written.size(), 20'000u);
    EXPECT_EQ(written.substr(9'998, 2), "\r\n");
    EXPECT_EQ(written.find_first_not_of(' ', 10'000), std::string::npos);
}

TEST_F(CopyAddressTest, APersonRowThatCannotBeReadIsPassedAndTheRestAreWritten) {
    // Name order is Baker, Dunn, Eve; Dunn's row (the second written) is cut short in the file.
    addPersons({person("Ann", "Baker", "1,1"), person("Carl", "Dunn", "c@d.org"), person("", "Eve", "3,3")});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(os("data/F1/IDX005.TPS").c_str(), &db), SQLITE_OK);
    // Goes past the tables straight to the database, because Person.add() writes whole rows. A
    // single zero byte is left as the data of the row.
    EXPECT_EQ(sqlite3_exec(db, "UPDATE records SET data = x'00' WHERE pos = 2", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // An UPDATE that matches no row also returns SQLITE_OK, so only the count proves that a row
    // was damaged.
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);

    run(3, "damaged.txt");
    const std::string expected = "\"Ann Baker\" 1.1@compuserve.com\r\nEve 3.3@compuserve.com\r\n";
    const std::string written = file("damaged.txt");
    ASSERT_EQ(written.size(), 10'000u);
    EXPECT_EQ(written.substr(0, expected.size()), expected);
    EXPECT_EQ(written.find_first_not_of(' ', expected.size()), std::string::npos);
    EXPECT_TRUE(hl::messageBoxes().empty());
}

TEST_F(CopyAddressTest, NoPersonsGiveNoFileAndNoWindow) {
    // The same open and close as in addPersons, with no row added between them.
    OP_CLOSE(1, TABLE::Person);
    OP_CLOSE(0, TABLE::Person);
    run(1, "none.txt");
    // Without persons not even a block of blanks is written.
    EXPECT_FALSE(exists("TEMP/none.txt"));
    EXPECT_TRUE(hl::messageBoxes().empty());
}

TEST_F(CopyAddressTest, AFileThatCannotBeMadeOrANameThatIsRefusedGivesABoxAndNoFile) {
    addPersons({person("Ann", "Baker", "1,1")});
    // A directory of the same name makes it impossible to create the file.
    makeDir("TEMP/in the way");
    run(1, "in the way");
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_NE(hl::messageBoxes()[0].box.text.find("in the way"), std::string::npos);

    // Drops the first box, so that the count of one below belongs to the second run.
    hl::reset();
    // The table may or may not exist at this point, so the test compares its presence before and
    // after the refused name.
    const bool listThere = exists("CFG/IDX002.TPS");
    run(1, "..\\CFG\\IDX002.TPS");
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(exists("CFG/IDX002.TPS"), listThere);
}

TEST_F(CopyAddressTest, BlankNameWritesAddressTxt) {
    addPersons({person("Ann", "Baker", "1,1")});
    run(1, "");
    // The entry has 16 bytes with its CR LF; the other three of the 19 are the start of the
    // padding.
    EXPECT_EQ(file("Address.Txt").substr(0, 19), "Ann Baker 1,1|\r\n   ");
}

TEST_F(CopyAddressTest, AbortLeavesAFileThatEndsAfterAWholeEntry) {
    std::vector<PersonBuffer> persons;
    // 3,000 entries of 23 bytes make 69,000 bytes, close to seven blocks, which leaves the run
    // enough to do when the button is pressed.
    for (int i = 0; i < 3'000; ++i) persons.push_back(person("", "", std::to_string(100'000 + i).c_str()));
    addPersons(persons);
    const int thread = rt::start([] { CopyAddress(3, rt::Str<40>("abort.txt")); });
    const rt::WindowId win = hl::waitForWindow(thread, " Copying ..");
    // Waits until the counter has left "0 msg". A press before that could end the run without an
    // entry, and there would be no file to examine.
    ASSERT_TRUE(hl::waitFor([&] { return rt::getProp(win, 1, rt::prop::Text).text() != "0 msg"; }));
    rt::input::press(win, 2);
    rt::waitForAllThreads();
    const std::string written = file("abort.txt");
    ASSERT_FALSE(written.empty());
    // An aborted run still pads its last block to the full length.
    EXPECT_EQ(written.size() % 10'000, 0u);
    // Cutting the trailing blanks takes only padding, as an entry ends with a line feed and not
    // with a blank.
    const std::string body = written.substr(0, written.find_last_not_of(' ') + 1);
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body.substr(body.size() - 2), "\r\n");
    // Every entry is whole and in name order.
    std::size_t entries = 0;
    // Each step goes to just after the next CR LF, so at runs 0, 23, 46 and so on. Entry n must
    // read 100000 + n, which shows a gap or a split entry at the first place it occurs.
    for (std::size_t at = 0; at < body.size(); at = body.find("\r\n", at) + 2, ++entries)
        EXPECT_EQ(body.substr(at, 23), std::to_string(100'000 + entries) + "@compuserve.com\r\n");
    EXPECT_GT(entries, 0u);
}

}  // namespace
