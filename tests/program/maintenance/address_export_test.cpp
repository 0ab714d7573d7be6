// The address-book export window against a database of each type, and every format read back by
// a reader of it that knows nothing of the writer.

#include "program/maintenance/address_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "library/import/kit/kit_headers.h"
#include "library/tables/address_book.h"
#include "library/tables/export.h"
#include "library/tables/settings.h"
#include "program/maintenance/maintenance.h"
#include "runtime/sys/path.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;
using namespace qy::maintenance::address_export;
namespace hl = rt::headless;

// Checks the lookups the export window is built on: the formats a database type offers, the
// setting that holds its choice, the name and file each format has, and which typed file names are
// accepted.
TEST(AddressExportFormats, EachTypeOffersItsFormatsAndEachFormatItsName) {
    struct Case {
        std::uint8_t type;
        const char* rows;
        const char* start;
        std::uint8_t item;
        std::vector<std::pair<int, std::string>> offered;  // code, its name ("" not offered)
    };
    // The setting item follows the type: 61, 62 and 63 for types 1, 2 and 3. A code the type
    // lacks, such as 2 for type 1, gives an empty name, and so does code 0.
    const Case cases[] = {
        {1, "OzWin II|TAPCIS", "TAPCIS", 61, {{1, "TAPCIS"}, {2, ""}, {3, ""}, {4, "OzWin II"}, {5, ""}}},
        {2,
         "Eudora|OzWin II|TAPCIS|Unix RFC822",
         "TAPCIS",
         62,
         {{1, "TAPCIS"}, {2, "Eudora"}, {3, "Unix RFC822"}, {4, "OzWin II"}, {0, ""}}},
        {3, "Unix RFC822", "Unix RFC822", 63, {{1, ""}, {2, ""}, {3, "Unix RFC822"}, {4, ""}}},
    };
    for (const Case& c : cases) {
        // The type is a one-byte integer, which would be printed as a character without the cast.
        SCOPED_TRACE(int(c.type));
        EXPECT_STREQ(FormatsOf(c.type).rows, c.rows);
        EXPECT_STREQ(FormatsOf(c.type).start, c.start);
        EXPECT_EQ(FormatItem(c.type), c.item);
        for (const auto& [code, name] : c.offered) EXPECT_EQ(OfferedName(c.type, code), name) << code;
    }
    EXPECT_EQ(FormatNamed("OzWin II").code, 4);
    EXPECT_STREQ(FormatNamed("OzWin II").fileName, "Address.Ab");
    // The blanks that pad a name to a fixed width must not keep it from being found.
    EXPECT_STREQ(FormatNamed("Eudora              ").fileName, "Address.Txt");
    // Code 0 means that no format has this name.
    EXPECT_EQ(FormatNamed("Pine").code, 0);

    // An empty name passes, and so does one that merely begins with dots; the names "." and ".."
    // themselves are refused below.
    for (const char* good : {"", "book.txt", "my book.ab", "...x"}) EXPECT_TRUE(PlainFileName(good)) << good;
    for (const char* bad : {"a\\b.txt", "..\\CFG\\x", "dir/x", ".", "..", "a\tb", "x\x7f"})
        EXPECT_FALSE(PlainFileName(bad)) << bad;
    // The length is given because a plain literal would end at the NUL and be tested as "a".
    EXPECT_FALSE(PlainFileName(std::string_view("a\0b", 3)));
}

PersonBuffer person(const std::string& first, const std::string& last, const std::string& address) {
    PersonBuffer p{};
    p.FIRSTNAME = first;
    p.LASTNAME = last;
    p.ADDRESS = address;
    return p;
}

// Opens the export window on a runtime thread and works it as a user would. The helpers wait until
// that thread is idle after an action, so that what they read next is the finished result.
class AddressExportTest : public BrowseTest {
  protected:
    // Takes the persons by value, so the caller's list stays without ids. The first gets id 1 and
    // "p1", the next 2 and "p2", and no two in one call are alike.
    void addPersons(std::vector<PersonBuffer> persons) {
        std::uint32_t id = 1;
        for (PersonBuffer& p : persons) {
            p.PERSONID = id;
            p.PERSONSTRING = "p" + std::to_string(id++);
            PER = p;
            Person.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        }
    }
    // Gives an empty string when the file does not exist, which lets the tests poll with it until
    // the writer has made the file.
    std::string file(const std::string& name) const {
        std::ifstream in(rt::sys::osPath(rt::CLIP(Mem.TempDir.view()) + "\\" + name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    rt::WindowId open() {
        thread_ = rt::start(AddressExport, 20'000);
        const rt::WindowId win = hl::waitForWindow(thread_, " Export Address Book");
        // Waits for the registration too. Otherwise a later check that the id is 0 could pass
        // because the window was not registered yet, not because it had closed.
        EXPECT_TRUE(hl::waitFor([] { return TmGetId("AddressExport", "", "FindGroup") != 0; }));
        hl::waitIdle(thread_);
        return win;
    }
    std::string name(rt::WindowId win) {
        return rt::CLIP(rt::getProp(win, kNameEntry, rt::prop::Value).text());
    }
    std::string shownFormat(rt::WindowId win) {
        // Selected counts from 1 and the vector from 0. A value outside the rows, as with nothing
        // selected, gives an empty name.
        const long row = rt::getProp(win, kFormatList, rt::prop::Selected).num();
        const auto rows = rt::listRows(win, kFormatList);
        return row >= 1 && row <= long(rows.size()) ? rows[std::size_t(row - 1)].cells.at(0).text : "";
    }
    void pick(rt::WindowId win, const std::string& format) {
        const auto rows = rt::listRows(win, kFormatList);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].cells.at(0).text == format) {
                // The window acts on the pick on its own thread; waiting for it lets the caller
                // read the proposed name and the stored code at once.
                ASSERT_TRUE(hl::chooseRow(win, kFormatList, int(i + 1)));
                hl::waitIdle(thread_);
                return;
            }
        FAIL() << format;
    }
    std::vector<std::string> rowsOf(rt::WindowId win) {
        std::vector<std::string> out;
        for (const auto& r : rt::listRows(win, kFormatList)) out.push_back(r.cells.at(0).text);
        return out;
    }
    int thread_ = 0;
};

TEST_F(AddressExportTest, ForumFormatsProposeTheirNamesAndThePickIsStored) {
    activate(1);
    std::int32_t stored = 0;
    // Konfig takes its value by reference, hence the assignment inside the call. Here 24 stores
    // the value and 25 below reads it back. Code 4 is the format expected to be shown first.
    ASSERT_EQ(Konfig(24, 61, stored = 4), 1);
    const rt::WindowId win = open();
    EXPECT_EQ(rowsOf(win), (std::vector<std::string>{"OzWin II", "TAPCIS"}));
    EXPECT_EQ(shownFormat(win), "OzWin II");
    EXPECT_EQ(name(win), "Address.Ab");
    pick(win, "TAPCIS");
    EXPECT_EQ(name(win), "Address.Txt");
    // Start has not been pressed: the pick alone has to store the code.
    Konfig(25, 61, stored);
    EXPECT_EQ(stored, 1);
    pick(win, "OzWin II");
    EXPECT_EQ(name(win), "Address.Ab");
    Konfig(25, 61, stored);
    EXPECT_EQ(stored, 4);
    hl::closeBox(win);
    // The window closes on its own thread, so its leaving the registry has to be waited for.
    EXPECT_TRUE(hl::waitFor([] { return TmGetId("AddressExport") == 0; }));
}

TEST_F(AddressExportTest, NewsgroupOffersOnlyUnixRfc822) {
    activate(3);
    const rt::WindowId win = open();
    EXPECT_EQ(rowsOf(win), (std::vector<std::string>{"Unix RFC822"}));
    EXPECT_EQ(shownFormat(win), "Unix RFC822");
    EXPECT_EQ(name(win), "Address.Txt");
    hl::closeBox(win);
}

TEST_F(AddressExportTest, AStoredCodeTheTypeLacksShowsTheStartAndWritesIt) {
    activate(1);
    addPersons({person("Ann", "Baker", "1,1")});
    // Code 2 is a format of type 2 that type 1 does not offer, so the window has to fall back to
    // the type's start format.
    std::int32_t stored = 2;
    ASSERT_EQ(Konfig(24, 61, stored), 1);
    const rt::WindowId win = open();
    EXPECT_EQ(shownFormat(win), "TAPCIS");
    EXPECT_EQ(name(win), "");
    ASSERT_TRUE(hl::press(win, kStart));
    // The file is filled up to whole blocks of 10,000 bytes, so one short entry gives exactly that
    // size. Waiting for the size rather than for any content avoids reading a half-written file.
    EXPECT_TRUE(hl::waitFor([&] { return file("Address.Txt").size() == 10'000; }));
    hl::waitIdle(thread_);
    // The entry with its line end is 16 characters; the 17th is the first blank of the fill.
    EXPECT_EQ(file("Address.Txt").substr(0, 17), "Ann Baker 1,1|\r\n ");
    EXPECT_NE(TmGetId("AddressExport"), 0) << "the window stays open";
    hl::closeBox(win);
}

TEST_F(AddressExportTest, ANameWithAPathIsRefusedAndCleared) {
    activate(2);
    addPersons({person("", "Baker", "b@x.org")});
    const rt::WindowId win = open();
    EXPECT_EQ(shownFormat(win), "TAPCIS");
    for (const char* bad : {"..\\CFG\\IDX002.TPS", "sub/book.txt", ".."}) {
        SCOPED_TRACE(bad);
        // Clears the boxes of the round before, so that the count of one below is this name's own.
        hl::reset();
        ASSERT_TRUE(rt::input::type(win, kNameEntry, bad));
        hl::waitIdle(thread_);
        ASSERT_EQ(hl::messageBoxes().size(), 1u);
        EXPECT_EQ(hl::messageBoxes()[0].box.title, "Filename error");
        EXPECT_EQ(hl::messageBoxes()[0].box.text, "Do not include the path, just the filename!");
        EXPECT_EQ(name(win), "");
    }
    // The format is picked before the name is typed, because a pick puts its own proposal into the
    // entry.
    pick(win, "Unix RFC822");
    ASSERT_TRUE(rt::input::type(win, kNameEntry, "book.txt"));
    hl::waitIdle(thread_);
    ASSERT_TRUE(hl::press(win, kStart));
    EXPECT_TRUE(hl::waitFor([&] { return !file("book.txt").empty(); }));
    hl::waitIdle(thread_);
    EXPECT_EQ(file("book.txt").substr(0, 16), "Baker b@x.org\r\n ");
    hl::closeBox(win);
}

// ---------------------------------------------------------------------------------------------
// Read back: each format by a reader of its own.

struct Entry {
    std::string name, address;
    bool operator==(const Entry&) const = default;
};

// Lets a failed comparison print the entries in readable form.
std::ostream& operator<<(std::ostream& o, const Entry& e) {
    return o << '{' << e.name << '|' << e.address << '}';
}

// The entries of a file of whole 10,000-byte blocks; `rest` gets what follows the last entry.
using Reader = std::vector<Entry> (*)(const std::string& file, std::string& rest);

// Reads lines up to the first that does not fit and hands back everything from there as the rest.
// The blank fill has no line end, so it stops the loop by itself. With `capture` the line is split
// here; without it SplitAddress takes name and address apart.
std::vector<Entry> readLines(const std::string& file, std::string& rest, const std::string& lead,
                             bool capture) {
    std::vector<Entry> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = file.find("\r\n", at);
        if (end == std::string::npos) break;
        std::string line = file.substr(at, end - at);
        if (line.compare(0, lead.size(), lead) != 0) break;
        line.erase(0, lead.size());
        if (capture) {
            // Name, a blank, the short address and "|": the address holds no blank.
            if (line.empty() || line.back() != '|') break;
            line.pop_back();
            // The last blank is the divider, as names hold blanks too: "John Smith 12345,678"
            // gives "John Smith" and "12345,678". A blank at the very start gives an empty name.
            const std::size_t blank = line.rfind(' ');
            if (blank == std::string::npos) break;
            out.push_back({line.substr(0, blank), line.substr(blank + 1)});
        } else {
            const qy::kit::AddressParts parts = SplitAddress(line);
            out.push_back({parts.name, parts.address});
        }
        // Moves on only after a line was accepted, so a refused line stays in the rest, where the
        // test's check for blanks finds it.
        at = end + 2;
    }
    rest = file.substr(at);
    return out;
}

// This and the next two fix the lead and the way of splitting, so that each fits the Reader type.
std::vector<Entry> readCapture(const std::string& f, std::string& rest) {
    return readLines(f, rest, "", true);
}
std::vector<Entry> readAlias(const std::string& f, std::string& rest) {
    return readLines(f, rest, "alias ", false);
}
std::vector<Entry> readMailbox(const std::string& f, std::string& rest) {
    return readLines(f, rest, "", false);
}

std::vector<Entry> readRecords(const std::string& file, std::string& rest) {
    std::vector<Entry> out;
    std::size_t at = 0;
    // A record: a length byte and the name, a length byte and the address, two NULs. The blank
    // fill after the last one reads as a name of 32 bytes that no NULs follow.
    for (;;) {
        if (at + 1 > file.size()) break;
        // Read as unsigned, or a length above 127 would turn negative.
        const std::size_t n = static_cast<unsigned char>(file[at]);
        // For "John Smith" and "12345,678" at 0: the name's length 10 is at 0, the address's
        // length 9 at 11, the two NULs at 21 and 22, and the next record starts at 23.
        const std::size_t a = at + 1 + n;
        if (a >= file.size()) break;
        const std::size_t m = static_cast<unsigned char>(file[a]);
        const std::size_t end = a + 1 + m;
        // The bounds are tested before the NULs are read, so a record cut off by the end of the
        // file stops the loop instead of reading past it.
        if (m == 0 || end + 2 > file.size() || file[end] != '\0' || file[end + 1] != '\0') break;
        out.push_back({file.substr(at + 1, n), file.substr(a + 1, m)});
        at = end + 2;
    }
    rest = file.substr(at);
    return out;
}

// What each reader gives for a person, or nothing for one its format leaves out.
std::optional<Entry> expected(int format, const PersonBuffer& p) {
    const std::string first = rt::CLIP(p.FIRSTNAME.view()), last = rt::CLIP(p.LASTNAME.view());
    std::string address = rt::CLIP(p.ADDRESS.view());
    // A person without an address is left out of every format.
    if (address.empty()) return std::nullopt;
    const bool internet = address.find('@') != std::string::npos;
    const std::string both = first.empty() ? last : last.empty() ? first : first + " " + last;
    // Formats 1 and 4 keep a service id as it is and mark an Internet address with a prefix. Only
    // format 1 has its name converted to the OEM character set, which changes the umlauts of the
    // test's persons.
    if (format == 1 || format == 4) {
        std::string name = both;
        if (format == 1) AnsiToOem(name);
        return Entry{name, internet ? "INTERNET:" + address : address};
    }
    if (!internet) {
        // A service id becomes an Internet address: "12345,678" turns into "12345.678" before the
        // domain is added. An address without "@" must therefore hold a comma.
        address[address.find(',')] = '.';
        address += "@compuserve.com";
    }
    std::transform(address.begin(), address.end(), address.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The mailbox names only a person with a last name.
    return Entry{last.empty() ? "" : both, address};
}

// Fills a database so that the written entries end at a chosen byte, exports it and compares what
// the format's reader finds with the persons sorted by name. Each format runs twice, since ending
// exactly on a block and ending short of one fill the file differently.
TEST_F(AddressExportTest, EveryFormatReadsBackAsThePersonsInNameOrder) {
    const std::vector<PersonBuffer> base = {
        person("Zed", "", "55555,1"),                // the first name alone
        person("", "", "anon@example.org"),          // no names
        person("John", "Smith", "12345,678"),        // both names, a service id
        person("", "Carver", "Carver@Example.ORG"),  // the last name alone, Internet
        person("Blank", "Address", ""),              // left out
        person("J\xf6rg", "M\xfcller", "jm@example.de"),
    };
    struct Case {
        int format;
        Reader read;
        std::size_t blocks;  // the entries end exactly on this block's end, or cross into it
    };
    const Case cases[] = {{1, readCapture, 2}, {2, readAlias, 2}, {3, readMailbox, 2}, {4, readRecords, 2}};
    std::uint32_t database = 300;
    for (const Case& c : cases) {
        for (const bool exact : {false, true}) {
            SCOPED_TRACE(std::to_string(c.format) + (exact ? " ending on a block" : " crossing a block"));
            // Every round gets a database number of its own, 301 to 308, so no persons of an
            // earlier round are in it.
            ++database;
            activate(2, 0, database, database);
            std::vector<PersonBuffer> persons = base;
            std::size_t bytes = 0;
            for (const PersonBuffer& p : persons) bytes += qy::tables::AddressEntry(c.format, p).size();
            // Fillers sort after the base persons; the last one's name takes up the remainder.
            const std::size_t goal = c.blocks * 10'000 - (exact ? 0 : 7);
            // Long entries up to the last few, whose names take up the remainder.
            for (int i = 0; bytes < goal; ++i) {
                // Counting from 1000 keeps the number at four digits, so that the order as text is
                // also the order of counting, and entries of one kind have equal sizes.
                const std::string last = "Z" + std::to_string(1000 + i);
                PersonBuffer p =
                    person("Filler", last + std::string(15, 'y'),
                           std::to_string(70'000 + i) + "@" + std::string(30, 'd') + ".example.org");
                std::size_t size = qy::tables::AddressEntry(c.format, p).size();
                // An entry is added unpadded only while two of its size still fit, so what remains
                // afterwards is never less than one entry. When two long ones no longer fit, the
                // short kind takes over.
                if (goal - bytes < 2 * size) {
                    p = person("F", last, std::to_string(70'000 + i) + ",1");
                    size = qy::tables::AddressEntry(c.format, p).size();
                }
                // Fewer than two short entries fit, so this is the last one and is stretched over
                // the whole remainder. At least one fits, which keeps the unsigned subtraction
                // below from wrapping.
                if (goal - bytes < 2 * size) {
                    const std::size_t pad = goal - bytes - size;
                    // The last name takes up to 20 of the padding and the first name the rest: a
                    // pad of 25 gives 20 and 5.
                    const std::size_t lastPad = std::min<std::size_t>(pad, 20);
                    p.FIRSTNAME = "F" + std::string(pad - lastPad, 'f');
                    p.LASTNAME = last + std::string(lastPad, 'x');
                    // Fails if a name field cut the padding short, which would leave the entries
                    // off the goal.
                    ASSERT_EQ(qy::tables::AddressEntry(c.format, p).size(), goal - bytes);
                }
                bytes += qy::tables::AddressEntry(c.format, p).size();
                persons.push_back(p);
            }
            ASSERT_EQ(bytes, goal);
            addPersons(persons);
            closeAll();  // the writer opens Person itself
            // The format is copied into the function because it runs on another thread. The wait
            // after it makes sure that the writer has finished before the file is read.
            rt::start([format = c.format] { CopyAddress(format, rt::Str<40>("back.txt")); });
            rt::waitForAllThreads();
            const std::string written = file("back.txt");
            // Entries that end exactly on a block are followed by one more block of blanks: 30,000
            // bytes against 20,000 in the other case.
            ASSERT_EQ(written.size(), (exact ? c.blocks + 1 : c.blocks) * 10'000);
            std::string rest;
            const std::vector<Entry> got = c.read(written, rest);

            std::vector<PersonBuffer> ordered = persons;
            // Last name first, then first name: the person without names leads, "Zed" follows,
            // then Carver, M\xfcller, Smith and the fillers. The person without an address is
            // sorted too but dropped by `expected`.
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](const PersonBuffer& a, const PersonBuffer& b) {
                                 return std::pair(rt::CLIP(a.LASTNAME.view()), rt::CLIP(a.FIRSTNAME.view())) <
                                        std::pair(rt::CLIP(b.LASTNAME.view()), rt::CLIP(b.FIRSTNAME.view()));
                             });
            std::vector<Entry> want;
            for (const PersonBuffer& p : ordered)
                if (auto e = expected(c.format, p)) want.push_back(*e);
            EXPECT_EQ(got, want);
            // The rest is 10,000 bytes in the exact case and 7 in the other. A reader that stopped
            // early would leave more.
            EXPECT_EQ(rest.size(), written.size() - bytes);
            EXPECT_EQ(rest.find_first_not_of(' '), std::string::npos)
                << "only the blank fill after the last entry";
            // Each round writes the same file name, so a file left behind could be taken for the
            // next round's output.
            std::filesystem::remove(rt::sys::osPath(rt::CLIP(Mem.TempDir.view()) + "\\back.txt"));
            hl::reset();
        }
    }
}

}  // namespace
