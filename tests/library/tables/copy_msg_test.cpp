// CopyMsg on fixture databases written through the tables: which messages each scope writes and
// in which order, the bytes of the files and of the clipboard, and every way a run ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/export.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "tests/library/tables/database_list_support.h"

namespace {

using namespace qy::tables;

// The kinds of database, as open() stores them in Mem.ForumType. The kind decides which headers a
// message gets and which setting holds its export format.
constexpr std::uint8_t kForum = 1;
constexpr std::uint8_t kMail = 2;
constexpr std::uint8_t kNews = 3;
// Dates are day numbers, so kJan3 + 1 is 4 January 2000.
const long kJan3 = rt::DATE(1, 3, 2000);
// 9:05 in hundredths of a second counted from 1: 32,700 seconds give 3,270,001. The mail headers
// show it as 9:05:00.
const long k0905 = (9 * 3600 + 5 * 60) * 100 + 1;

// The defaults point at rows that open() adds, thread 10 and persons 100 and 101, so a test names
// only what matters to it. A parent of 0 means no reply, and an empty text means that no text row
// is stored.
struct Msg {
    std::uint32_t number;
    long date = kJan3;
    std::uint32_t thread = 10;
    std::uint32_t from = 100;
    std::uint32_t to = 101;
    std::uint32_t parent = 0;
    std::string text{};
};

// The pair is the partner of the correspondence, the other side as seen from the owner of the
// mailbox. The partner scope selects by it, whichever of the two wrote the mail.
struct MailRow {
    std::uint32_t id;
    long date = kJan3;
    std::uint32_t from = 100;
    std::uint32_t to = 101;
    std::uint32_t pair = 101;
    std::string text{};
};

// Builds small databases through the real tables. The add helpers fill the global record buffers
// and store them, and exportRun then drives CopyMsg through its phases as a calling window would.
// The files land in TEMP, where the helpers further down read them back.
class CopyMsgTest : public dblisttest::DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        makeDir("data/F1");
        useDirectory("F1");
        // The exported headers print this name, for instance as [Modem Forum].
        Mem.Description = "Modem Forum";
        Mem.ForumNumber = 1;
    }
    void TearDown() override {
        // Ends a run that a failed test may have left half done, before the tables it reads are
        // closed.
        CopyMsg({.phase = 3});
        // MsgString is listed although open() leaves it out, since the newsgroup tests and CopyMsg
        // open it themselves.
        OP_CLOSE(4, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections,
                 TABLE::Mail, TABLE::MasIdx, TABLE::SIndex, TABLE::Search, TABLE::MsgString);
        OP_CLOSE(4, TABLE::Neo);
        DatabaseListTest::TearDown();
    }

    // The database of `type` with its tables open, as the calling window has them.
    void open(std::uint8_t type) {
        Mem.ForumType = type;
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections,
                 TABLE::Mail, TABLE::MasIdx, TABLE::SIndex, TABLE::Search);
        // Person 100 has an address with a comma and the others have Internet addresses, so both
        // forms pass through the headers.
        addPerson(100, "John", "Smith", "12345,678");
        addPerson(101, "Jane", "Doe", "jane@example.org");
        addPerson(102, "Bob", "Roe", "bob@example.net");
        addSection(20, 7, "Hardware");
        addSection(21, 8, "Software");
        // Threads 10 and 11 share section 20, and "Cables" sorts before "Modems and more" although
        // its number is higher. That tells an order by thread name from one by thread number.
        addThread(10, 20, "Modems and more");
        addThread(11, 20, "Cables");
        addThread(12, 21, "Drivers");
    }
    static void ok() { ASSERT_EQ(rt::errorCode(), 0) << rt::errorText(); }
    static void addPerson(std::uint32_t id, const char* first, const char* last, const char* address) {
        // Starts from an empty buffer, as the buffer is global and would carry fields of the row
        // before into this one.
        PER = PersonBuffer{};
        PER.PERSONID = id;
        PER.PERSONSTRING = std::to_string(id);
        PER.FIRSTNAME = first;
        PER.LASTNAME = last;
        PER.ADDRESS = address;
        Person.add();
        ok();
    }
    static void addSection(std::uint32_t id, std::uint8_t number, const char* name) {
        SEC = SectionsBuffer{};
        SEC.SECSYSID = id;
        SEC.SECTIONNUMBER = number;
        SEC.DESCRIPTION = name;
        Sections.add();
        ok();
    }
    static void addThread(std::uint32_t number, std::uint32_t section, const char* heading) {
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = number;
        THR.SECSYSID = section;
        THR.HEADING = heading;
        Threads.add();
        ok();
    }
    static void addText(std::uint32_t number, const std::string& text) {
        // A message without text gets no MsgText row at all, which is how the tests reach the case
        // of an empty body.
        if (text.empty()) return;
        TXT.MSGNUMBER = number;
        TXT.MsgText = text;
        MsgText.add();
        ok();
    }
    static void add(const Msg& m) {
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = m.thread;
        // Reads the thread back so that the message takes its section and sort name from it:
        // thread 10 puts the message into section 20. The thread must have been added before its
        // messages.
        Threads.get(ThreadsBuffer::ThreadKey);
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = m.number;
        MSG.SECSYSID = THR.SECSYSID;
        MSG.REFNUMBER = m.parent;
        MSG.THREADNUMBER = m.thread;
        MSG.THREADALPHA = THR.ALPHA.view();
        MSG.FROMID = m.from;
        MSG.FROMALPHA = "P" + std::to_string(m.from);
        MSG.TOID = m.to;
        MSG.TOALPHA = "p" + std::to_string(m.to);  // sort names compare without regard to case
        // Only the date is set, so the forum headers in these tests show 00:00:00 as the time.
        MSG.DATE = m.date;
        MsgNmbr.add();
        ok();
        addText(m.number, m.text);
    }
    static void add(const MailRow& m) {
        MAI = MailBuffer{};
        MAI.MAILID = m.id;
        MAI.DATE = m.date;
        MAI.TIME = k0905;
        // The subject carries the mail's id, as S5002. The mailbox formats have no message number
        // line, so subjects() recognises the mails by this.
        MAI.SUBJECT = "S" + std::to_string(m.id);
        MAI.FROMID = m.from;
        MAI.FROMALPHA = "P" + std::to_string(m.from);
        MAI.TOID = m.to;
        MAI.TOALPHA = "P" + std::to_string(m.to);
        MAI.PAIRID = m.pair;
        MAI.PAIRALPHA = "P" + std::to_string(m.pair);
        Mail.add();
        ok();
        // Mails keep their text in the same table as forum messages, under their own id as message
        // number.
        addText(m.id, m.text);
    }
    static void addMsgString(std::uint32_t number, const char* id) {
        MST = MsgStringBuffer{};
        MST.MSGNUMBER = number;
        MST.IDSTRING = id;
        MsgString.add();
        ok();
    }
    // Items 61, 62 and 63 hold the export format for mail, forums and newsgroups.
    static void setExport(std::uint8_t item, std::int32_t code) { Konfig(24, item, code); }
    // Item 60 turns the wrapping of lines on and item 58 holds the width.
    static void setDisplay(std::uint8_t item, std::int32_t value) { Konfig(7, item, value); }
    // Stores a text that CopyMsg shows in a box. The table is closed again at once, so the run has
    // to open it for itself.
    static void writeNeo(std::uint32_t id, const char* text) {
        OP_CLOSE(1, TABLE::Neo);
        NEO = NeoBuffer{};
        NEO.ID = id;
        NEO.NEOGROUP = text;
        Neo.add();
        OP_CLOSE(0, TABLE::Neo);
    }

    // A whole run: phase 1, then phase 2 while it answers 0. Returns the phase-2 calls.
    static int exportRun(CopyMsgRequest r) {
        r.phase = 1;
        // An answer of 1 in phase 1 means that the run is already over: a single message was
        // written, the clipboard was filled or the run couldn't start. The result 0 then says that
        // phase 2 was not needed.
        if (CopyMsg(r) == 1) return 0;
        r.phase = 2;
        // Starts at 1 to include the call that answers 1 and ends the loop. Three rows give four
        // steps.
        int steps = 1;
        while (CopyMsg(r) == 0) {
            // A run that doesn't come to its end fails the test here and does not hang it.
            if (++steps > 1000) {
                ADD_FAILURE() << "the run does not end";
                break;
            }
        }
        return steps;
    }
    std::string file(const std::string& name) const { return testsupport::readBytes(os("TEMP/" + name)); }
    bool inTemp(const std::string& name) const { return exists("TEMP/" + name); }
    // The files of the temporary directory that are no work tables.
    std::vector<std::string> exportFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(os("TEMP"))) {
            const std::string name = e.path().filename().string();
            // Work tables have names that begin with IDX; what remains was made by an export or by
            // the test.
            if (!name.starts_with("IDX")) names.push_back(name);
        }
        return names;
    }
    void clearExports() const {
        // The names are collected before the first removal, so the directory doesn't change while
        // it is being listed.
        for (const std::string& name : exportFiles()) std::filesystem::remove_all(os("TEMP/" + name));
    }

    // The message numbers of a forum format 1 or mail format 1 file, in file order.
    static std::vector<std::uint32_t> numbers(const std::string& bytes) {
        std::vector<std::uint32_t> out;
        for (std::size_t at = 0; (at = bytes.find("#: ", at)) != std::string::npos; at += 3) {
            // Counts "#: " only at the start of a line, so that the same characters inside a text
            // are not taken for a header. The test for position 0 must come first, as there is no
            // byte before it. stoul stops at the first character that is no digit, so "1002
            // S7/Hardware" gives 1002.
            if (at == 0 || bytes[at - 1] == '\n') out.push_back(std::stoul(bytes.substr(at + 3)));
        }
        return out;
    }
    static std::vector<std::uint32_t> subjects(const std::string& bytes) {
        std::vector<std::uint32_t> out;
        for (std::size_t at = 0; (at = bytes.find("Subject: S", at)) != std::string::npos; at += 10) {
            // "Subject: S" has ten characters, so the id starts right behind them.
            out.push_back(std::stoul(bytes.substr(at + 10)));
        }
        return out;
    }
    // Compares at line starts only. A last line without a line feed is still counted, and then
    // ends the loop.
    static std::size_t linesStarting(const std::string& bytes, std::string_view start) {
        std::size_t n = 0;
        for (std::size_t at = 0; at < bytes.size();) {
            if (std::string_view(bytes).substr(at).starts_with(start)) ++n;
            const std::size_t lf = bytes.find('\n', at);
            if (lf == std::string::npos) break;
            at = lf + 1;
        }
        return n;
    }

    // The dates run 1004, 1002, 1003, 1001, 1005, unlike the numbers, so a result in date order
    // can't be mistaken for one in number order. Most tests take 1001 as the current message: from
    // 100 to 101 in thread 10.
    void forumFixture() {
        open(kForum);
        add(Msg{.number = 1001, .date = kJan3 + 3, .thread = 10, .from = 100, .to = 101});
        add(Msg{.number = 1002, .date = kJan3 + 1, .thread = 10, .from = 101, .to = 100, .parent = 1001});
        add(Msg{.number = 1003, .date = kJan3 + 2, .thread = 11, .from = 100, .to = 102});
        add(Msg{.number = 1004, .date = kJan3 + 0, .thread = 12, .from = 100, .to = 101});
        add(Msg{.number = 1005, .date = kJan3 + 4, .thread = 10, .from = 102, .to = 101});
    }
    // Person 100 owns the mailbox and has written 5001 and 5004; the other three mails count as
    // received. The dates put 5002 first, again unlike the ids.
    void mailFixture() {
        open(kMail);
        Mem.PersonID = 100;
        add(MailRow{.id = 5001, .date = kJan3 + 1, .from = 100, .to = 101, .pair = 101});
        add(MailRow{.id = 5002, .date = kJan3 + 0, .from = 101, .to = 100, .pair = 101});
        add(MailRow{.id = 5003, .date = kJan3 + 2, .from = 101, .to = 102, .pair = 102});
        add(MailRow{.id = 5004, .date = kJan3 + 3, .from = 100, .to = 102, .pair = 102});
        add(MailRow{.id = 5005, .date = kJan3 + 4, .from = 101, .to = 100, .pair = 101});
    }
};

using Numbers = std::vector<std::uint32_t>;

TEST_F(CopyMsgTest, EachForumScopeWritesItsMessagesInItsOrder) {
    forumFixture();
    struct Case {
        const char* name;
        std::uint8_t scope;
        Numbers expected;
    };
    // Seen from message 1001: sender 100 also wrote 1003 and 1004, receiver 101 also got 1004 and
    // 1005, and section 20 holds threads 10 and 11. In the section scope 1003 comes first because
    // "Cables" sorts before "Modems and more".
    const Case cases[] = {
        {"the current message", 1, {1001}},
        {"its sender's, highest number first", 2, {1004, 1003, 1001}},
        {"its receiver's, highest number first", 3, {1005, 1004, 1001}},
        {"its thread's, lowest number first", 4, {1001, 1002, 1005}},
        {"its section's by thread, then number", 5, {1003, 1001, 1002, 1005}},
        {"the whole database, oldest first", 6, {1004, 1002, 1003, 1001, 1005}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Operation 1 empties the file first, so each case reads back only its own messages
        // although they share the default name.
        exportRun({.operation = 1, .scope = c.scope, .messageId = 1001});
        EXPECT_EQ(numbers(file("SaveMsg.Txt")), c.expected);
    }
}

TEST_F(CopyMsgTest, EachMailScopeWritesOldestFirst) {
    mailFixture();
    // Format 1 is the mail format with "#: " lines, which numbers() needs.
    setExport(61, 1);
    struct Case {
        const char* name;
        std::uint8_t scope;
        Numbers expected;
    };
    const Case cases[] = {
        {"its sender's", 2, {5002, 5003, 5005}},  {"its receiver's", 3, {5002, 5005}},
        {"its partner's", 4, {5002, 5001, 5005}}, {"the whole database", 6, {5002, 5001, 5003, 5004, 5005}},
        {"no section scope for mail", 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scope that selects nothing makes no file, so the one left by the case before has to
        // go, or it would be taken for a result.
        std::filesystem::remove(os("TEMP/SaveMail.Txt"));
        // Mail 5002 goes from 101 to the owner 100, with 101 as partner. The partner scope
        // therefore also finds 5001, which the owner sent to 101, while the sender scope finds
        // 5003, which 101 sent to 102.
        exportRun({.operation = 1, .scope = c.scope, .messageId = 5002});
        EXPECT_EQ(numbers(file("SaveMail.Txt")), c.expected);
        EXPECT_EQ(inTemp("SaveMail.Txt"), !c.expected.empty());
    }
}

TEST_F(CopyMsgTest, ContextScopesSkipMessagesThatAreGone) {
    forumFixture();
    // Message 9999 doesn't exist: the index still names it, as it would after the message was
    // deleted. 9998 and 9997 play the same part for the topic and the search result.
    for (std::uint32_t id : {1003u, 9999u, 1001u}) {
        MAS.SYSID = id;
        MAS.WORDID = 77;
        MasIdx.add();
    }
    // A posting of another word. Message 1002 turning up in scope 7 would mean that the word was
    // not checked; the row for topic 56 below does the same for scope 8.
    MAS.SYSID = 1002;
    MAS.WORDID = 78;
    MasIdx.add();
    for (std::uint32_t id : {1001u, 1005u, 9998u}) {
        SIN.ID = 55;
        SIN.MSGNUMBER = id;
        SIndex.add();
    }
    SIN.ID = 56;
    SIN.MSGNUMBER = 1002;
    SIndex.add();
    // The Search rows carry no number of a set, so scope 9 takes the whole table.
    for (std::uint32_t id : {1002u, 9997u, 1004u}) {
        SEA.ID = id;
        Search.add();
    }
    MsgBrowseContext context;
    context.XMSGID = 1001;
    context.XSINDEXID = 77;
    context.XTOPICSID = 55;
    // The request has no field for a word or a topic. Scopes 7 and 8 take them from the context
    // stored here, as they would after a browse.
    Context(2, context);
    struct Case {
        const char* name;
        std::uint8_t scope;
        Numbers expected;
        int steps;  // one per row, the gone one included, and the last that ends the run
    };
    const Case cases[] = {
        {"indexed word, postings in key order", 7, {1003, 1001}, 4},
        {"topic, highest number first", 8, {1005, 1001}, 4},
        {"search result, highest first", 9, {1004, 1002}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two messages found, one that is gone and the closing call make 4. A missing message
        // costs a step but does not end the run.
        EXPECT_EQ(exportRun({.operation = 1, .scope = c.scope, .messageId = 1001}), c.steps);
        EXPECT_EQ(numbers(file("SaveMsg.Txt")), c.expected);
    }
}

TEST_F(CopyMsgTest, DateRangeIsInclusiveAndNothingInItCreatesNoFile) {
    open(kForum);
    // The dates lie on and just outside both limits: 28 February and 1 April must stay out, 1 and
    // 31 March must be in.
    add(Msg{.number = 1, .date = rt::DATE(2, 28, 2000)});
    add(Msg{.number = 2, .date = rt::DATE(3, 1, 2000)});
    add(Msg{.number = 3, .date = rt::DATE(3, 15, 2000)});
    add(Msg{.number = 4, .date = rt::DATE(3, 31, 2000)});
    add(Msg{.number = 5, .date = rt::DATE(4, 1, 2000)});
    exportRun({.operation = 1,
               .scope = 6,
               .messageId = 1,
               .useDateRange = 1,
               .fromDate = rt::DATE(3, 1, 2000),
               .toDate = rt::DATE(3, 31, 2000)});
    EXPECT_EQ(numbers(file("SaveMsg.Txt")), (Numbers{2, 3, 4}));

    // No message is from 2001. The file is created only when there is a message to write, so an
    // empty result leaves neither a file nor a box.
    exportRun({.operation = 1,
               .scope = 6,
               .messageId = 1,
               .fileName = "Empty.Txt",
               .useDateRange = 1,
               .fromDate = rt::DATE(3, 1, 2001),
               .toDate = rt::DATE(3, 31, 2001)});
    EXPECT_FALSE(inTemp("Empty.Txt"));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CopyMsgTest, AppendKeepsTheFileAndCopyEmptiesIt) {
    mailFixture();
    setExport(61, 2);
    // The content put there beforehand shows whether a run kept the file or emptied it.
    testsupport::writeBytes(os("TEMP/InBox.Mbx"), "old mail\r\n");
    exportRun({.operation = 2, .scope = 1, .messageId = 5002});
    const std::string appended = file("InBox.Mbx");
    EXPECT_TRUE(appended.starts_with("old mail\r\nFrom ???@???")) << appended;
    EXPECT_EQ(subjects(appended), (Numbers{5002}));

    // The same request as a copy: the file must now start with the new mail.
    exportRun({.operation = 1, .scope = 1, .messageId = 5002});
    EXPECT_TRUE(file("InBox.Mbx").starts_with("From ???@???"));

    std::filesystem::remove(os("TEMP/InBox.Mbx"));
    exportRun({.operation = 2, .scope = 1, .messageId = 5002});
    EXPECT_EQ(subjects(file("InBox.Mbx")), (Numbers{5002})) << "append creates a missing file";
}

TEST_F(CopyMsgTest, MailboxFormatsPutTheOwnersMailsIntoTheSecondFile) {
    mailFixture();
    struct Case {
        const char* name;
        int format;
        std::string main, second;
    };
    const Case cases[] = {
        {"Eudora", 2, "InBox.Mbx", "OutBox.Mbx"},
        {"Unix", 3, "InBox.Mbx", "OutBox.Mbx"},
        {"OzWin II", 4, "InBox.Mbx", "OutBox.Mbx"},
        {"TAPCIS keeps one file", 1, "SaveMail.Txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the OutBox.Mbx of an earlier case would still be there when the format with
        // one file is checked.
        clearExports();
        setExport(61, c.format);
        exportRun({.operation = 1, .scope = 6, .messageId = 5002});
        const std::string main = file(c.main);
        if (c.second.empty()) {
            EXPECT_EQ(numbers(main), (Numbers{5002, 5001, 5003, 5004, 5005}));
            EXPECT_FALSE(inTemp("OutBox.Mbx"));
            continue;
        }
        const std::string sent = file(c.second);
        // Format 4 labels its subject line "Subj:" with two blanks, the others "Subject:" with
        // one.
        const std::string_view mark = c.format == 4 ? "Subj:  S" : "Subject: S";
        // Three mails were written by others and two by the owner, 100. The author decides on the
        // file, so 5003, which went from 101 to 102, also belongs in the first.
        EXPECT_EQ(linesStarting(main, mark), 3u);
        EXPECT_EQ(linesStarting(sent, mark), 2u);
        for (const char* s : {"S5002", "S5003", "S5005"}) EXPECT_NE(main.find(s), std::string::npos) << s;
        for (const char* s : {"S5001", "S5004"}) EXPECT_NE(sent.find(s), std::string::npos) << s;
    }
}

TEST_F(CopyMsgTest, FilesHoldTheirBytes) {
    struct Case {
        const char* name;
        std::uint8_t type;
        int format;
        std::string file;
        std::string expected;
    };
    // The three cases export nearly the same message. Format 1 converts to the OEM code page, so
    // the byte E9 becomes 82, while the other two keep it. The blanks at the ends of lines go in
    // each of them, and the empty line inside the text stays.
    const Case cases[] = {
        {"forum TAPCIS, OEM bytes, trailing blanks cut by line", kForum, 1, "SaveMsg.Txt",
         "#: 1002 S7/Hardware  [Modem Forum]\r\n"
         "    04-Jan-00 00:00:00\r\n"
         "Sb: #1001-Modems and more\r\n"
         "Fm: Jane Doe jane@example.org\r\n"
         "To: John Smith 12345,678\r\n"
         "\r\n"
         "Caf\x82 au lait\r\n"
         "\r\n"
         "second line\r\n"
         "\r\n"},
        {"forum OzWin II keeps code page 1252", kForum, 4, "SaveMsg.Txt",
         "#: 1002 S7/Hardware  (CIS:Modem Forum)\r\n"
         "    04-Jan-00 00:00:00\r\n"
         "Sb: Modems and more\r\n"
         "Fm: Jane Doe jane@example.org\r\n"
         "To: John Smith 12345,678\r\n"
         "Replies:      TID:           Par:1001       Chd:           Sib:\r\n"
         "\r\n"
         "Caf\xE9 au lait\r\n"
         "\r\n"
         "second line\r\n"
         "\r\n"},
        {"newsgroup, whatever the code; From lines quoted", kNews, 2, "SaveMsg.Txt",
         "From ???@??? Tue Jan  4 00:00:00 2000\r\n"
         "From: Jane Doe <jane@example.org>\r\n"
         "Newsgroups: Modem Forum\r\n"
         "Date:  4-Jan-2000 00:00:00\r\n"
         "Subject: Modems and more\r\n"
         "Message-ID: <1002@x>\r\n"
         "References: <1001@x>\r\n"
         "\r\n"
         "Caf\xE9 au lait\r\n"
         ">From the start\r\n"
         "\r\n"
         "second line\r\n"
         "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearExports();
        // Closes the tables of the former case before the directory changes under them.
        OP_CLOSE(4, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections,
                 TABLE::Mail, TABLE::MasIdx, TABLE::SIndex, TABLE::Search, TABLE::MsgString);
        // The index of the case plus 2 gives F2, F3 and F4, as SetUp has used F1. Each case starts
        // with a fresh database, so the same persons, threads and message number can be added
        // again.
        const std::string dir = "F" + std::to_string(&c - cases + 2);
        makeDir("data/" + dir);
        useDirectory(dir);
        open(c.type);
        // Newsgroups have their own setting. Its value makes no difference to the file, which the
        // case's name points out.
        setExport(c.type == kNews ? 63 : 62, c.format);
        const std::string from = c.type == kNews ? "From the start\r\n" : "";
        add(Msg{.number = 1002,
                .date = kJan3 + 1,
                .from = 101,
                .to = 100,
                .parent = 1001,
                .text = "Caf\xE9 au lait   \r\n" + from + "\r\nsecond line  "});
        // The id strings of the message and of its parent: the first becomes the Message-ID line,
        // the second the References line. The table is closed again before the run, so that the
        // count of 0 afterwards shows that CopyMsg closed what it had opened.
        if (c.type == kNews) {
            OP_CLOSE(1, TABLE::MsgString);
            addMsgString(1001, "<1001@x>");
            addMsgString(1002, "<1002@x>");
            OP_CLOSE(0, TABLE::MsgString);
        }
        // A single message is written completely in phase 1, so there are no steps of phase 2.
        EXPECT_EQ(exportRun({.operation = 1, .scope = 1, .messageId = 1002}), 0);
        EXPECT_EQ(file(c.file), c.expected);
        EXPECT_EQ(TableReferenceCount(TABLE::MsgString), 0);
    }
}

TEST_F(CopyMsgTest, MailFromLinesAreQuotedSoEachMessageHasOneFromLine) {
    mailFixture();
    setExport(61, 2);
    const std::string text =
        "Hello,\r\nFrom time to time we meet.\r\n"
        "From: not a header\r\n\r\nFrom here on, nothing.\r\nFromage is no separator";
    TXT.MSGNUMBER = 5002;
    TXT.MsgText = text;
    MsgText.add();
    TXT.MSGNUMBER = 5003;
    // The text itself begins with "From ", and the second such line follows a lone line feed. Both
    // places count as the start of a line and need the quoting.
    TXT.MsgText = "From time to time\nFrom a lone line feed too";
    MsgText.add();
    exportRun({.operation = 1, .scope = 6, .messageId = 5002});
    const std::string in = file("InBox.Mbx");
    const std::string out = file("OutBox.Mbx");
    // One separator for each mail and no more: 3 received, 2 sent. A line of text left unquoted
    // would raise the count, and a reader would split the mail there. "From:" header lines don't
    // match, because a colon stands where the blank would be.
    EXPECT_EQ(linesStarting(in, "From "), 3u) << in;
    EXPECT_EQ(linesStarting(out, "From "), 2u) << out;
    EXPECT_NE(in.find("\r\n>From time to time we meet.\r\n"), std::string::npos);
    EXPECT_NE(in.find("\r\nFrom: not a header\r\n"), std::string::npos) << "only \"From \" is a separator";
    EXPECT_NE(in.find("\r\n>From a lone line feed too\r\n"), std::string::npos);
    EXPECT_NE(in.find("\r\nFromage is no separator\r\n"), std::string::npos);

    setExport(61, 3);
    // Format 3 writes no separator lines, so a quote sign would only change the text. Exporting
    // the same mail again shows the line as it was stored.
    exportRun({.operation = 1, .scope = 1, .messageId = 5002});
    EXPECT_NE(file("InBox.Mbx").find("\r\nFrom time to time"), std::string::npos)
        << "the Unix RFC822 form has no From separators";
}

TEST(ExportTextLines, SplitsAndWraps) {
    const std::string word200(200, 'w');
    std::string words;  // "abcd " twenty times: 100 characters
    for (int i = 0; i < 20; ++i) words += "abcd ";
    struct Case {
        const char* name;
        std::string text;
        bool wrap;
        int width;
        std::vector<std::string> expected;
    };
    // A word without blanks is cut into pieces two shorter than the width: 200 characters at 78
    // give 76, 76 and 48. The rest is not cut once it fits the width, so "abcdef" at 3 gives a, b,
    // c and then def. The paragraph of 100 characters breaks at the blank after 74, and its last
    // line loses the closing blank, which leaves 24. Widths 0 and 2 are replaced by 78, since
    // pieces of width minus two would not advance.
    const Case cases[] = {
        {"empty text", "   ", true, 78, {}},
        {"lines at CR LF, last without one", "a\r\nb\r\n\r\nc", false, 78, {"a", "b", "", "c"}},
        {"closing CR LF adds no line", "a\r\n", false, 78, {"a"}},
        {"lone LF ends a line too", "a\nb", false, 78, {"a", "b"}},
        {"lone CR stays", "a\rb", false, 78, {"a\rb"}},
        {"no wrapping keeps long lines", word200, false, 78, {word200}},
        {"a word of 200 in pieces of 76",
         word200,
         true,
         78,
         {std::string(76, 'w'), std::string(76, 'w'), std::string(48, 'w')}},
        {"blank at the width: width - 1 written",
         std::string(77, 'x') + " yy",
         true,
         78,
         {std::string(77, 'x'), "yy"}},
        {"break at the last blank before", "aaaa bbbb cccc", true, 12, {"aaaa bbbb", "cccc"}},
        {"last line may be the width",
         std::string(10, 'a') + " " + std::string(12, 'b'),
         true,
         12,
         {std::string(10, 'a'), std::string(12, 'b')}},
        {"one more blank skipped before a letter", "aaaa bbbbbb  Cccc", true, 12, {"aaaa bbbbbb", "Cccc"}},
        {"three blanks keep two", "aaaa bbbbbb   Cccc", true, 12, {"aaaa bbbbbb", "  Cccc"}},
        {"paragraph in lines of at most 77", words, true, 78, {words.substr(0, 74), words.substr(75, 24)}},
        {"width 2 counts as 78",
         word200,
         true,
         2,
         {std::string(76, 'w'), std::string(76, 'w'), std::string(48, 'w')}},
        {"width 0 counts as 78",
         word200,
         true,
         0,
         {std::string(76, 'w'), std::string(76, 'w'), std::string(48, 'w')}},
        {"width 3 makes progress", "abcdef", true, 3, {"a", "b", "c", "def"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExportTextLines(c.text, c.wrap, c.width), c.expected);
    }
}

TEST(AnsiToOem, ReplacesBytesFrom128AndKeepsTheRest) {
    std::string ascii;
    // Built byte by byte so that NUL and the control characters are included.
    for (int b = 0; b < 128; ++b) ascii += static_cast<char>(b);
    // AnsiToOem changes its argument in place, so a second string keeps the original for the
    // comparison.
    std::string same = ascii;
    AnsiToOem(same);
    EXPECT_EQ(same, ascii);
    struct Case {
        unsigned char from, to;
    };
    // The pairs are single bytes given as numbers; 233 to 130 is the same change from E9 to 82
    // that the file test expects. Both 159 and 255 become 152, so the conversion can't be undone.
    const Case cases[] = {
        {128, 14},  {131, 159}, {143, 32},  {145, 247}, {159, 152}, {163, 156}, {167, 245},
        {176, 248}, {179, 252}, {191, 168}, {192, 183}, {196, 142}, {199, 128}, {201, 144},
        {209, 165}, {214, 153}, {220, 154}, {223, 225}, {224, 133}, {228, 132}, {231, 135},
        {233, 130}, {241, 164}, {246, 148}, {252, 129}, {255, 152},
    };
    for (const Case& c : cases) {
        std::string s(1, static_cast<char>(c.from));
        AnsiToOem(s);
        // Cast to unsigned, because a plain char may be signed and 130 would then compare as a
        // negative number.
        EXPECT_EQ(static_cast<unsigned char>(s[0]), c.to) << int(c.from);
    }
}

TEST_F(CopyMsgTest, ClipboardFramesTheMessage) {
    forumFixture();
    // The second line has 30 + 1 + 30 = 61 characters, more than the width of 40 used below, and
    // its only blank is the one place to break it.
    addText(1001, "First line\r\n" + std::string(30, 'x') + " " + std::string(30, 'y'));
    const std::string head =
        "----------------------------------------------------------------\r\n"
        "         Message retrieved by Quillery Message Archiver         \r\n"
        "----------------------------------------------------------------\r\n";
    const std::string forumHeader =
        "Subject: Modems and more\r\n"
        "From: John Smith 12345,678\r\n"
        "To: Jane Doe jane@example.org\r\n"
        "Date: 06-Jan-00\r\n"
        "Forum: Modem Forum/07 Hardware\r\n"
        "MsgNo: 1001\r\n"
        "----------------------------------------------------------------\r\n";
    const std::string tail =
        "----------------------------------------------------------------\r\n"
        "                            End Of Quote                        \r\n"
        "----------------------------------------------------------------\r\n"
        "\r\n";
    struct Case {
        const char* name;
        std::uint32_t id;
        int wrap, width;
        std::string expected;
    };
    // With wrapping off the width has no effect and the line of 61 characters stays whole. The
    // stored text has no CR LF at its end, so one is added to put the closing block on its own
    // line. Message 1002 has no text row, and its closing block follows the header directly. The
    // MsgNo line names a parent only for a reply.
    const Case cases[] = {
        {"an empty text keeps both blocks", 1002, 0, 78,
         head +
             "Subject: Modems and more\r\n"
             "From: Jane Doe jane@example.org\r\n"
             "To: John Smith 12345,678\r\n"
             "Date: 04-Jan-00\r\n"
             "Forum: Modem Forum/07 Hardware\r\n"
             "MsgNo: 1002 (reply to 1001)\r\n"
             "----------------------------------------------------------------\r\n" +
             tail},
        {"unwrapped text as it is, closing block on its own line", 1001, 0, 40,
         head + forumHeader + "First line\r\n" + std::string(30, 'x') + " " + std::string(30, 'y') + "\r\n" +
             tail},
        {"wrapped text", 1001, 1, 40,
         head + forumHeader + "First line\r\n" + std::string(30, 'x') + "\r\n" + std::string(30, 'y') +
             "\r\n" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDisplay(60, c.wrap);
        setDisplay(58, c.width);
        // Scope 0 is the clipboard. It is finished in phase 1, so the answer is 1 and no phase 2
        // follows.
        EXPECT_EQ(CopyMsg({.operation = 1, .scope = 0, .phase = 1, .messageId = c.id}), 1);
        EXPECT_EQ(rt::headless::clipboard(), c.expected);
    }
    EXPECT_FALSE(inTemp("SaveMsg.Txt"));
}

TEST_F(CopyMsgTest, MailOnTheClipboardHasItsMailTitleAndFileHeader) {
    mailFixture();
    setExport(61, 2);
    EXPECT_EQ(CopyMsg({.operation = 1, .scope = 0, .phase = 1, .messageId = 5001}), 1);
    EXPECT_EQ(rt::headless::clipboard(),
              "----------------------------------------------------------------\r\n"
              "         Mail retrieved by Quillery Message Archiver            \r\n"
              "----------------------------------------------------------------\r\n"
              "From ???@??? Tue Jan 04  9:05:00 2000\r\n"
              "To: Jane Doe <jane@example.org>\r\n"
              "From: John Smith <12345.678@compuserve.com>\r\n"
              "Subject: S5001\r\n"
              "----------------------------------------------------------------\r\n"
              "----------------------------------------------------------------\r\n"
              "                            End Of Quote                        \r\n"
              "----------------------------------------------------------------\r\n"
              "\r\n");
}

TEST_F(CopyMsgTest, ClipboardCopyDuringAnExportLeavesTheExportWhole) {
    forumFixture();
    ASSERT_EQ(CopyMsg({.operation = 1, .scope = 6, .phase = 1, .messageId = 1001}), 0);
    // Two steps into the set: some of the five messages are written and the run is still open when
    // the clipboard copy comes in between.
    ASSERT_EQ(CopyMsg({.operation = 1, .scope = 6, .phase = 2, .messageId = 1001}), 0);
    ASSERT_EQ(CopyMsg({.operation = 1, .scope = 6, .phase = 2, .messageId = 1001}), 0);
    // The browse's thread copies its current message meanwhile.
    rt::start([] { CopyMsg({.operation = 1, .scope = 0, .phase = 1, .messageId = 1003}); });
    // The copy must be over before the export goes on, so that it falls between two known steps.
    rt::waitForAllThreads();
    EXPECT_NE(rt::headless::clipboard().find("MsgNo: 1003"), std::string::npos);
    int steps = 0;
    // Takes the export to its end with a limit on the steps, so that a disturbed run fails the
    // test and does not loop.
    while (CopyMsg({.operation = 1, .scope = 6, .phase = 2, .messageId = 1001}) == 0 && ++steps < 100) {
    }
    // The messages written before and after the copy are all there, in date order. The copy of
    // 1003 has neither moved the position of the export nor reset its file.
    EXPECT_EQ(numbers(file("SaveMsg.Txt")), (Numbers{1004, 1002, 1003, 1001, 1005}));
}

TEST_F(CopyMsgTest, RunsThatCannotStartEndWithTheirBox) {
    mailFixture();
    setExport(61, 2);
    // Rows 35 and 36 hold the title and the text of the box about equal names. The test supplies
    // them, as its database starts without texts.
    writeNeo(35, "Export File Names");
    writeNeo(36, "The two files need different names.");
    struct Case {
        const char* name;
        CopyMsgRequest request;
        const char* title;  // of the box; none when empty
    };
    // Two names count as equal regardless of case and of trailing blanks: mail.mbx and "MAIL.MBX
    // " would be one file on a file system that ignores case. The comparison also applies to scope
    // 1, where only a single mail is written. A current message that doesn't exist ends the run
    // quietly, without a box.
    const Case cases[] = {
        {"equal mailbox names",
         {.operation = 1,
          .scope = 6,
          .messageId = 5002,
          .fileName = "Mail.Mbx",
          .secondFileName = "Mail.Mbx"},
         "Export File Names"},
        {"names equal but for case",
         {.operation = 1,
          .scope = 1,
          .messageId = 5002,
          .fileName = "mail.mbx",
          .secondFileName = "MAIL.MBX  "},
         "Export File Names"},
        {"a name reaching out of the temporary directory",
         {.operation = 1, .scope = 6, .messageId = 5002, .fileName = "..\\CFG\\IDX002.TPS"},
         "Export File Name"},
        {"a refused second name",
         {.operation = 1, .scope = 6, .messageId = 5002, .secondFileName = "out/box"},
         "Export File Name"},
        {"a missing current message", {.operation = 1, .scope = 6, .messageId = 4242}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::headless::reset();
        CopyMsgRequest r = c.request;
        r.phase = 1;
        EXPECT_EQ(CopyMsg(r), 1);
        r.phase = 2;
        // A caller that goes on to phase 2 in spite of the answer gets 1 again and so leaves its
        // loop.
        EXPECT_EQ(CopyMsg(r), 1) << "the run is over";
        // The names are checked before a file is opened, so a refused run leaves nothing in the
        // directory.
        EXPECT_TRUE(exportFiles().empty());
        const auto shown = boxes();
        if (*c.title) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].box.title, c.title);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    EXPECT_EQ(boxes().size(), 0u);
}

TEST(CheckExportName, RefusesNamesThatLeaveTheDirectory) {
    struct Case {
        const char* name;
        std::string file;
        bool ok;
    };
    // Trailing blanks don't count as part of the name: "..  " is refused like "..", and three
    // blanks like an empty name, while "my mail.mbx  " passes. The case with a NUL gives its
    // length of 3, as the literal alone would end after the a and look like a valid name.
    const Case cases[] = {
        {"plain", "SaveMsg.Txt", true},
        {"blanks inside", "my mail.mbx  ", true},
        {"accented", "Caf\xE9.txt", true},
        {"backslash", "..\\CFG\\IDX002.TPS", false},
        {"slash", "a/b", false},
        {"dot", ".", false},
        {"dot dot", "..  ", false},
        {"three dots are a name", "...", true},
        {"NUL", std::string("a\0b", 3), false},
        {"control character", "a\tb", false},
        {"DEL", "a\x7F", false},
        {"empty", "   ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::headless::reset();
        EXPECT_EQ(CheckExportName(c.file), c.ok);
        // A refusal shows one box by itself, so a caller needs no message of its own.
        EXPECT_EQ(rt::headless::messageBoxes().size(), c.ok ? 0u : 1u);
    }
}

TEST_F(CopyMsgTest, FileThatCannotBeCreatedEndsTheRunWithABox) {
    forumFixture();
    // A directory with the name of the export file makes both creating and appending fail.
    makeDir("TEMP/SaveMsg.Txt");
    struct Case {
        const char* name;
        std::uint8_t operation, scope;
    };
    const Case cases[] = {{"copy, one message", 1, 1}, {"append, a set", 2, 6}, {"copy, a set", 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::headless::reset();
        const int steps = exportRun({.operation = c.operation, .scope = c.scope, .messageId = 1001});
        // A single message fails in phase 1, which makes 0 steps; a set fails at its first message
        // in phase 2, which makes 1. More steps would mean that the run went on after the error,
        // perhaps with a box for each message.
        EXPECT_LE(steps, 1) << "the first message's failure ends the run";
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].box.text.find("SaveMsg.Txt"), std::string::npos) << shown[0].box.text;
        EXPECT_TRUE(std::filesystem::is_directory(os("TEMP/SaveMsg.Txt")));
    }
}

TEST_F(CopyMsgTest, MsgStringIsClosedOnEveryEnd) {
    // A newsgroup, because its headers take the Message-ID and References lines from MsgString, so
    // the run opens that table.
    open(kNews);
    add(Msg{.number = 1, .date = kJan3});
    add(Msg{.number = 2, .date = kJan3 + 1});
    struct Case {
        const char* name;
        std::uint8_t scope;
        std::uint32_t id;
        bool stopEarly;
    };
    const Case cases[] = {
        {"one message", 1, 1, false},  {"the clipboard", 0, 1, false},     {"a whole set", 6, 1, false},
        {"stopped early", 6, 1, true}, {"a missing message", 6, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyMsgRequest r{.operation = 1, .scope = c.scope, .phase = 1, .messageId = c.id};
        if (c.stopEarly) {
            ASSERT_EQ(CopyMsg(r), 0);
            // While the run is open the table must be in use. This shows that the count of 0 at
            // the end is due to closing and not to a table that was not opened.
            EXPECT_EQ(TableReferenceCount(TABLE::MsgString), 1);
            // Phase 3 gives up a run before its end and has to release what phase 1 opened.
            r.phase = 3;
            EXPECT_EQ(CopyMsg(r), 1);
        } else {
            exportRun(r);
        }
        // Checked after each kind of end, since one left open would keep the count above 0 for the
        // cases that follow.
        EXPECT_EQ(TableReferenceCount(TABLE::MsgString), 0);
    }
}

TEST_F(CopyMsgTest, LineWidthBelowThreeWrapsAt78) {
    open(kForum);
    add(Msg{.number = 1, .text = std::string(100, 'z')});
    setDisplay(60, 1);
    // A width of 2 is too small to wrap at and is replaced by 78, which cuts the 100 characters
    // into 76 and 24.
    setDisplay(58, 2);
    exportRun({.operation = 1, .scope = 1, .messageId = 1});
    EXPECT_NE(
        file("SaveMsg.Txt").find("\r\n" + std::string(76, 'z') + "\r\n" + std::string(24, 'z') + "\r\n"),
        std::string::npos);
}

TEST_F(CopyMsgTest, MissingRowsGiveBlankFields) {
    open(kForum);
    // Filled by hand and not through add(), which would take the section from the thread. The ids
    // 96 to 99 belong to no row, so each lookup for the header fails.
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = 7;
    MSG.SECSYSID = 99;
    MSG.THREADNUMBER = 98;
    MSG.FROMID = 97;
    MSG.TOID = 96;
    MSG.DATE = static_cast<std::int32_t>(kJan3);
    MsgNmbr.add();
    ok();
    exportRun({.operation = 1, .scope = 1, .messageId = 7});
    // The labels stay, without a blank after them, and the section number reads 0. Nothing may be
    // left in these fields from a row read earlier. The last two line ends are the blank line
    // after the header and the one that closes the message.
    EXPECT_EQ(file("SaveMsg.Txt"),
              "#: 7 S0/  [Modem Forum]\r\n"
              "    03-Jan-00 00:00:00\r\n"
              "Sb:\r\n"
              "Fm:\r\n"
              "To:\r\n"
              "\r\n"
              "\r\n");
}

}  // namespace
