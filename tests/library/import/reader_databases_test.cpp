// The reader-database readers (CISCOMM, NavCIS, OUI) over dBase III and FoxPro tables we write:
// what each record stages or counts as skipped. The tables are read through the dBase driver as
// the import opens them, one record into the table's buffer before each reader call.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/catalogue.h"
#include "library/tables/import_request.h"
#include "runtime/core/date.h"
#include "tests/fixtures/dbase_gen.h"
#include "tests/library/import/import_support.h"
#include "tests/library/import/staged_support.h"

namespace {

namespace db = fixtures::dbase;
using importtest::Staged;
using importtest::StagingTest;

// What one run gives back. opened tells a table that was refused at opening from one that opened
// but staged nothing.
struct Outcome {
    bool opened = false;
    std::vector<Staged> staged;
    std::uint32_t skipped = 0;
};

// A record from the named columns alone; it is not marked as deleted unless the test does so
// afterwards.
db::Row cellsRow(std::map<std::string, std::string> cells) {
    db::Row r;
    r.cells = std::move(cells);
    return r;
}

// Hundredths of a second since midnight plus 1: 9:15 is 3,240,000 + 90,000 + 1 = 3,330,001.
// Midnight is therefore 1, and 0 stays free for a record without a time.
std::int32_t at(int h, int m, int s = 0) { return h * 360000 + m * 6000 + s * 100 + 1; }

// Fixture that writes a source table, opens it through its catalogue entry and calls the reader
// once for each record. The readers take nothing but the queue and the counter; the record itself
// reaches them through the table's global buffer, the request through the Imp globals.
class ReaderDatabases : public StagingTest {
  protected:
    void SetUp() override {
        StagingTest::SetUp();
        // Two forum databases: GARDEN, with the ID 11 that staged records refer to, and one that
        // the last argument closes to imports.
        addDatabase(11, "GARDEN", 1, 1);
        addDatabase(12, "Closed Forum", 2, 1, 1);
        // Mails get their numbers from this counter, so the first one staged is number 500,000.
        // Forum messages keep the number of their record.
        setCounter(500000);
        loadTargets();
        makeDir("in");
        // The request that each test starts from: all kinds of message wanted, messages stored,
        // GARDEN as the target. A test that changes it within a loop has to put it back itself.
        ImpMailMsg = ImpForumMsg = ImpNewsMsg = 1;
        ImpNoMessages = 0;
        ImpReimport = 0;
        ImpTargetKind = 1;
        ImpTargetName = "GARDEN";
    }

    // Writes the table, opens it as the import does and hands each readable record to the type's
    // reader.
    Outcome run(const char* type, int table, const std::vector<db::Column>& columns,
                const std::vector<db::Row>& rows, db::Memo memo = db::Memo::Dbt, bool withMemo = true) {
        Outcome out;
        ImpFileType = type;
        // With withMemo false the table is written without its memo file, which makes the opening
        // below fail.
        db::save(db::build(memo, columns, rows), memo, os("in"), "SOURCE", withMemo);
        EXPECT_EQ(UpdateForumCount(24), 1);
        std::uint32_t counter = 0;
        // The lock is taken before the first record and given back with operation 2 after the
        // last. The same counter variable goes through both calls and through the reader in
        // between.
        EXPECT_EQ(ImportLock(1, counter), 1);
        const ReaderEntry* reader = qy::import::Reader(type);
        EXPECT_TRUE(reader != nullptr && reader->record) << type;
        // Cleared here, so that the skipped count belongs to this run alone.
        ImportCounters = ImportCountersGroup{};
        FileTmpName = sys("in/SOURCE.DBF");
        // The table opens the file named in FileTmpName, so the name is set first. When the
        // opening fails, the record loop is passed over but the lock is still given back.
        out.opened = OP_CLOSE(1, table);
        if (out.opened && reader != nullptr) {
            rt::File& f = *TableCatalogue(table)->file;
            f.set();
            // next() fills the table's buffer and the reader works on that. The loop ends at the
            // first error code, whether the end of the table or a record that cannot be read.
            for (f.next(); rt::errorCode() == 0; f.next()) reader->record(queue_, counter);
            OP_CLOSE(0, table);
        }
        out.skipped = ImportCounters.skipped;
        EXPECT_EQ(ImportLock(2, counter), 1);
        // The staged records are copied out before the work tables are closed. Tests call run()
        // several times and expect each outcome to hold that run's records only.
        out.staged = importtest::StagedRecords();
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
        // Reading to the end of a table leaves an error code behind, which would end the next loop
        // of this kind before its first record.
        rt::clearError();
        return out;
    }
};

// A CISCOMM forum record that differs from test to test in its number and text only. The parent
// and section numbers have leading blanks, as a right-aligned column would, and must still be read
// as 12 and 3.
db::Row ccoRow(const std::string& number, const std::string& text = "Forum text") {
    return cellsRow({{"MSG_NUMBER", number},
                     {"MSG_DATE", "19920105"},
                     {"MSG_SUBJEC", "Roses"},
                     {"MSG_SENDER", "J\x94rg Bloggs"},  // code page 850 o-umlaut
                     {"MSG_SENDID", "76543,210"},
                     {"MSG_RECVR", "All"},
                     {"MSG_RECVID", "INTERNET:ab"},
                     {"MSG_PARENT", "    12"},
                     {"MSG_SECTNO", " 3"},
                     {"MSG_SECT", "General"},
                     {"MSG_TEXT", text}});
}

TEST_F(ReaderDatabases, CiscommForumRecordsByTheirNumbers) {
    // The same rows go through both memo formats and must stage the same.
    for (const db::Memo memo : {db::Memo::Dbt, db::Memo::Fpt}) {
        SCOPED_TRACE(memo == db::Memo::Dbt ? "DBT" : "FPT");
        // Its number is valid, so only the deletion mark keeps it out.
        db::Row deleted = ccoRow("102");
        deleted.deleted = true;
        const Outcome o = run("CISCOMM", TABLE::CCO, db::ccoColumns(),
                              {ccoRow("101", "\r\nLine one\r\nLine two\r\n"), deleted, ccoRow("0"),
                               ccoRow("9000000"), ccoRow("8999999"), ccoRow("12ab"), ccoRow("  ")},
                              memo);
        ASSERT_TRUE(o.opened);
        // Valid numbers run from 1 to 8,999,999, so 101 and 8,999,999 are left of the seven rows.
        ASSERT_EQ(o.staged.size(), 2u);
        const Staged& s = o.staged[0];
        EXPECT_EQ(s.number, 101u);
        // The number of the message replied to, taken from MSG_PARENT.
        EXPECT_EQ(s.ref, 12u);
        EXPECT_EQ(s.internal, 11u);
        EXPECT_EQ(s.forum, "GARDEN");
        EXPECT_EQ(s.sectionNumber, 3);
        EXPECT_EQ(s.section, "General");
        EXPECT_EQ(s.heading, "Roses");
        // The tables hold code page 850, where the o-umlaut is 94; staged texts hold it as F6.
        EXPECT_EQ(s.senderName, "J\xF6rg Bloggs");
        EXPECT_EQ(s.sender, "76543,210");
        EXPECT_EQ(s.receiver, "ab");  // the column holds 11 characters
        // DATE takes month, day, year; the column has them as year, month, day.
        EXPECT_EQ(s.date, rt::DATE(1, 5, 1992));
        // The row gives no time, and 0 stands for that.
        EXPECT_EQ(s.time, 0);
        // Line ends around the text are taken off, those inside are kept.
        EXPECT_EQ(s.text, "Line one\r\nLine two");
        EXPECT_EQ(o.staged[1].number, 8999999u);
        // 0, 9,000,000, a number with letters and a blank one; the deleted row is never read.
        EXPECT_EQ(o.skipped, 4u);
    }
}

TEST_F(ReaderDatabases, CiscommForumSkipsWhatTheRequestRefuses) {
    struct Case {
        const char* name;
        std::function<void()> request;
    };
    // Each entry changes one setting of the request, and each is a different reason to refuse a
    // forum message.
    const Case cases[] = {
        {"forum messages not imported", [] { ImpForumMsg = 0; }},
        {"databases only", [] { ImpNoMessages = 2; }},
        {"a database closed to imports", [] { ImpTargetName = "Closed Forum"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.request();
        const Outcome o = run("CISCOMM", TABLE::CCO, db::ccoColumns(), {ccoRow("101"), ccoRow("102")});
        EXPECT_TRUE(o.staged.empty());
        // A refused message is counted and not silently dropped: both records appear in the count.
        EXPECT_EQ(o.skipped, 2u);
        // All three settings go back, so the next case differs from the normal request in one
        // point only.
        ImpForumMsg = 1;
        ImpNoMessages = 0;
        ImpTargetName = "GARDEN";
    }
}

TEST_F(ReaderDatabases, CiscommMailTakesTheOwnersSide) {
    // The mail database takes the place of the forum that SetUp chose, as the records below are
    // mails.
    ImpTargetKind = 2;
    ImpTargetName = "Home Mail";
    const auto mail = [](const std::string& from, const std::string& to, const std::string& time) {
        // The sender column holds a second line, which must not get into the address.
        return cellsRow({{"MSG_DATE", "19991231"},
                         {"MSG_TIME", time},
                         {"MSG_SUBJEC", "Budget"},
                         {"MSG_SENDER", "Joe"},
                         {"MSG_SENDID", from + "\r\nsecond line"},
                         {"MSG_RECVR", "Someone"},
                         {"MSG_RECVID", to},
                         {"MSG_TEXT",
                          "Mail text \x81"
                          "ber"}});
    };
    const Outcome o =
        run("CISCOMM", TABLE::CMA, db::cmaColumns(),
            {mail("internet:joe@example.org", "me@home.org", "09:15"),
             mail("Me@Home.org", "INTERNET:ann@example.org", "9:15"), mail("76543,210", "x", "")});
    ASSERT_EQ(o.staged.size(), 3u);
    const Staged& in = o.staged[0];
    // The record has no number of its own, so the mail takes the counter's next value, and as its
    // own reference too.
    EXPECT_EQ(in.number, 500000u);
    EXPECT_EQ(in.ref, 500000u);
    // 1 is a received mail and 2 a sent one, decided by whether the sender's address is the
    // owner's.
    EXPECT_EQ(in.mailType, 1);
    // The "internet:" prefix is dropped, whichever case it is written in.
    EXPECT_EQ(in.sender, "joe@example.org");
    EXPECT_EQ(in.senderName, "Joe");
    // On the owner's side the database's name replaces the name in the record; here that is the
    // receiver, in the second mail the sender.
    EXPECT_EQ(in.receiverName, "Home Mail");
    EXPECT_EQ(in.recipType, "TO");
    EXPECT_EQ(in.time, at(9, 15));
    EXPECT_EQ(in.date, rt::DATE(12, 31, 1999));
    // 81 is the u-umlaut of code page 850 and FC the one expected. The literal is split because
    // the "be" that follows would be read as part of the hex escape.
    EXPECT_EQ(in.text,
              "Mail text \xFC"
              "ber");
    const Staged& out = o.staged[1];
    EXPECT_EQ(out.number, 500001u);
    EXPECT_EQ(out.mailType, 2);
    EXPECT_EQ(out.senderName, "Home Mail");
    EXPECT_EQ(out.receiver, "ann@example.org");
    EXPECT_EQ(out.receiverName, "Someone");
    // "9:15" and "09:15" are the same time.
    EXPECT_EQ(out.time, at(9, 15));
    EXPECT_EQ(o.staged[2].sender, "76543,210");
    EXPECT_EQ(o.staged[2].time, 0);
    EXPECT_EQ(o.skipped, 0u);
}

// A NavCIS record in which IS_MAIL is always "F", so a mail can only be told by INTERNAL being
// "0". Section name and subject end in CR LF, which must not reach the staged fields.
db::Row hreRow(const std::string& internal, const std::string& number, const std::string& time,
               const std::string& text) {
    return cellsRow({{"IS_MAIL", "F"},
                     {"FORUM_NAME", "Cooking"},
                     {"INTERNAL", internal},
                     {"SEC_NUMBER", "4"},
                     {"SEC_NAME", "Recipes\r\n"},
                     {"SUBJECT", "Soup\r\n"},
                     {"SEND_ID", "INTERNET:cook@example.org"},
                     {"SEND_NAME", "Cook"},
                     {"RECV_ID", "Me@Home.org"},
                     {"RECV_NAME", "Me"},
                     {"MSG_NUMBER", number},
                     {"MSG_PARENT", "7"},
                     {"MSG_DATE", "05-Jan-92"},
                     {"MSG_TIME", time},
                     {"MSG_TEXT", text}});
}

TEST_F(ReaderDatabases, NavCisKindsTimesAndTexts) {
    struct Case {
        const char* name;
        const char* type;
        db::Row row;
        std::string forum;
        std::int32_t time;
        std::string text;
        std::uint32_t number;
    };
    // Two records for the flags at the end of the test: KEEP alone, and KEEP together with
    // IS_DELETE.
    db::Row keep = hreRow("3", "55", "", "t");
    keep.cells["KEEP"] = "T";
    db::Row both = keep;
    both.cells["IS_DELETE"] = "T";
    // A time is read as h:mm or hh:mm:ss with its line end ignored; "9:1" fits neither length and
    // gives 0. Mails of the 1.7x type get CR LF for a lone LF, while forum texts keep it and lose
    // their time. The 1.6x type separates lines by NUL, for mails and forum messages alike, hence
    // the strings with explicit lengths of 13 and 3.
    const Case cases[] = {
        {"INTERNAL 0 is a mail whatever IS_MAIL says", "NavCIS 1.7x-", hreRow("0", "55", "9:15", "a\nb"),
         "Home Mail", at(9, 15), "a\r\nb", 500000},
        {"a time with seconds", "NavCIS 1.7x-", hreRow("0", "55", "10:15:30\r\n", "t"), "Home Mail",
         at(10, 15, 30), "t", 500000},
        {"a blank time", "NavCIS 1.7x-", hreRow("0", "55", "", "t"), "Home Mail", 0, "t", 500000},
        {"a time of another length", "NavCIS 1.7x-", hreRow("0", "55", "9:1", "t"), "Home Mail", 0, "t",
         500000},
        {"1.6x texts are lines separated by NUL", "NavCIS 1.6x",
         hreRow("0", "55", "", std::string("one\0two\0three", 13)), "Home Mail", 0, "one\r\ntwo\r\nthree",
         500000},
        {"a forum name upper-cased, LF texts of forum messages kept", "NavCIS 1.7x-",
         hreRow("3", "55", "10:00", "a\nb"), "COOKING", 0, "a\nb", 55},
        {"1.6x forum", "NavCIS 1.6x", hreRow("3", "56", "", std::string("x\0y", 3)), "COOKING", 0, "x\r\ny",
         56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.type, TABLE::HRE, db::hreColumns(), {c.row}, db::Memo::Fpt);
        ASSERT_EQ(o.staged.size(), 1u);
        const Staged& s = o.staged[0];
        EXPECT_EQ(s.forum, c.forum);
        EXPECT_EQ(s.time, c.time);
        EXPECT_EQ(s.text, c.text);
        // Only a forum message keeps the number of its record. A mail's number comes from the
        // counter, so the 500,000 in the table merely marks the case as a mail, and the lower
        // bound is checked further down.
        if (c.number < 500000) {
            EXPECT_EQ(s.number, c.number);
        }
        EXPECT_EQ(s.section, "Recipes");
        EXPECT_EQ(s.sectionNumber, 4);
        EXPECT_EQ(s.heading, "Soup");
        // A year of two digits, 92, is read as 1992.
        EXPECT_EQ(s.date, rt::DATE(1, 5, 1992));
        EXPECT_EQ(s.sender, "cook@example.org");
        if (c.forum == "Home Mail") {
            EXPECT_EQ(s.mailType, 1);
            EXPECT_EQ(s.receiverName, "Home Mail");
            EXPECT_EQ(s.recipType, "TO");
            EXPECT_GE(s.number, 500000u);
            // A mail refers to itself; the 7 in the parent column counts for forum messages only.
            EXPECT_EQ(s.ref, s.number);
        } else {
            EXPECT_EQ(s.ref, 7u);
            EXPECT_EQ(s.receiverName, "Me");
        }
    }
    // The new forum database takes the upper-case name.
    bool found = false;
    // Queue entries count from 1, and get fails behind the last one.
    for (std::size_t i = 1; queue_.get(i); ++i) found = found || queue_.buf.DESCRIPTION == "COOKING";
    EXPECT_TRUE(found);

    const Outcome flags =
        run("NavCIS 1.7x-", TABLE::HRE, db::hreColumns(), {keep, both, hreRow("3", "57", "", "t")});
    ASSERT_EQ(flags.staged.size(), 3u);
    // The flags end up in one field: 1 for a record to keep, 2 for a deleted one, 0 for neither.
    // When both are set, the deletion wins.
    EXPECT_EQ(flags.staged[0].dummy, 1);
    EXPECT_EQ(flags.staged[1].dummy, 2);
    EXPECT_EQ(flags.staged[2].dummy, 0);
}

TEST_F(ReaderDatabases, NavCisForumNumbersOutOfRangeAreSkipped) {
    // The same bounds as for CISCOMM, and a negative number is refused as well: 0, 9,000,000 and
    // -5 are counted as skipped and 8 is staged.
    const Outcome o = run("NavCIS 1.7x-", TABLE::HRE, db::hreColumns(),
                          {hreRow("3", "0", "", "t"), hreRow("3", "9000000", "", "t"),
                           hreRow("3", "-5", "", "t"), hreRow("3", "8", "", "t")});
    ASSERT_EQ(o.staged.size(), 1u);
    EXPECT_EQ(o.staged[0].number, 8u);
    EXPECT_EQ(o.skipped, 3u);
}

// An OUI record has two memos that matter here: MSG_EXTRA holds the header lines and MSG_BODY the
// text.
db::Row ouiRow(const std::string& extra, const std::string& body) {
    return cellsRow({{"IDENTIFIER", "x"}, {"MSG_EXTRA", extra}, {"MSG_BODY", body}});
}

TEST_F(ReaderDatabases, OuiHeaderMemoGivesTheKind) {
    const std::string mail =
        "From: Joe <joe@example.org>\r\nTo: me@home.org\r\nSubject: Hi\r\n"
        "Date: Tue, 5 Jan 1999 10:20:30 +0100\r\n";
    // This header has LF line ends only, and its last line carries the content type, so losing
    // that line would leave the tags in the text.
    const std::string htmlMail =
        "From: joe@example.org\nTo: me@home.org\nSubject: Page\n"
        "Content-Type: text/html\n";
    // Appended as one more header line, which works because the mail header above ends in CR LF.
    const std::string qpMail = mail + "Content-Transfer-Encoding: quoted-printable\r\n";
    const std::string news =
        "From: joe@example.org\r\nNewsgroups: comp.lang.c\r\nSubject: News\r\n"
        "Message-ID: <1@x>\r\n";
    const std::string forum = "Subject: Forum thing\r\nFrom: joe\r\n";
    // Seven records: a plain mail, an HTML mail, a quoted-printable mail, a news article, a forum
    // message, and two whose header memo holds no complete line. Four are staged and three
    // skipped, so each is accounted for.
    const Outcome o = run(
        "OUI", TABLE::OUI, db::ouiColumns(),
        {ouiRow(mail, "Body"), ouiRow(htmlMail, "<p>Hello <b>you</b></p>"), ouiRow(qpMail, "caf=E9 =3D ok"),
         ouiRow(news, "news body"), ouiRow(forum, "f"), ouiRow("", "no header"), ouiRow("no line end", "x")},
        db::Memo::Fpt);
    ASSERT_EQ(o.staged.size(), 4u);
    EXPECT_EQ(o.staged[0].heading, "Hi");
    // A mail goes to the owner's database, whose name also serves as section 1; an article goes to
    // the newsgroup that its header names.
    EXPECT_EQ(o.staged[0].forum, "Home Mail");
    EXPECT_EQ(o.staged[0].section, "Home Mail");
    EXPECT_EQ(o.staged[0].sectionNumber, 1);
    EXPECT_EQ(o.staged[0].recipType, "TO");
    EXPECT_EQ(o.staged[0].sender, "joe@example.org");
    EXPECT_EQ(o.staged[0].text, "Body");
    EXPECT_EQ(o.staged[0].time, at(10, 20, 30));
    // LF lines to the end: the last header line counts although only a LF ends it.
    EXPECT_EQ(o.staged[1].heading, "Page");
    // The tags are gone, and the end of the paragraph has become two line ends.
    EXPECT_EQ(o.staged[1].text, "Hello you\r\n\r\n");
    // =E9 and =3D are decoded because the header memo names the encoding, although the text is in
    // the other memo.
    EXPECT_EQ(o.staged[2].text, "caf\xE9 = ok");
    EXPECT_EQ(o.staged[3].forum, "comp.lang.c");
    EXPECT_EQ(o.staged[3].heading, "News");
    // The forum record, the empty header memo and the one without a line end.
    EXPECT_EQ(o.skipped, 3u);
}

TEST_F(ReaderDatabases, AMissingMemoFileIsReportedAndNothingRead) {
    // The table itself is whole; only its memo file is absent. That alone must make the opening
    // fail, so no record is staged with its text missing.
    const Outcome o = run("CISCOMM", TABLE::CCO, db::ccoColumns(), {ccoRow("101")}, db::Memo::Dbt, false);
    EXPECT_FALSE(o.opened);
    EXPECT_TRUE(o.staged.empty());
}

// Every prefix of a small table and of its memo file, and garbage of the table's size, read as the
// import reads a table: each ends, and none stages more than the whole table does.
TEST_F(ReaderDatabases, EveryPrefixAndGarbageEndCleanly) {
    db::Row deleted = ccoRow("103");
    deleted.deleted = true;
    // Three records, the last deleted, so the whole table yields two at most. The text of 700
    // bytes is longer than one 512-byte memo block, which lets a cut fall inside a text that goes
    // on into a further block.
    const db::Table whole = db::build(db::Memo::Dbt, db::ccoColumns(),
                                      {ccoRow("101"), ccoRow("102", std::string(700, 'y')), deleted});
    ImpFileType = "CISCOMM";
    EXPECT_EQ(UpdateForumCount(24), 1);
    std::uint32_t counter = 0;
    EXPECT_EQ(ImportLock(1, counter), 1);
    // Lock and counters are set up once for all the readings below, so staged and skipped records
    // pile up and each reading is judged by its growth.
    ImportCounters = ImportCountersGroup{};
    const auto readAll = [&](const std::string& dbf, const std::string& dbt) {
        std::ofstream(os("in/P.DBF"), std::ios::binary | std::ios::trunc) << dbf;
        std::ofstream(os("in/P.DBT"), std::ios::binary | std::ios::trunc) << dbt;
        const long before = NewHR.records();
        const std::uint32_t skipped = ImportCounters.skipped;
        FileTmpName = sys("in/P.DBF");
        // Refusing a damaged file is a good outcome; there is nothing to read or to close then.
        if (!OP_CLOSE(1, TABLE::CCO)) return;
        // The count comes from a table that may be damaged, so it bounds the loop but does not
        // alone decide when to stop. The three extra rounds let the loop run into the end of the
        // table.
        const long count = CCOFile.records();
        CCOFile.set();
        for (long i = 0; i < count + 3; ++i) {
            CCOFile.next();
            const int code = rt::errorCode();
            if (code == 0)
                ImpCISCOMM(queue_, counter);
            else if (i >= count || code == rt::err::kNotAvailable)
                break;
        }
        OP_CLOSE(0, TABLE::CCO);
        // Staged and skipped together may not exceed the two live records, so a damaged table
        // cannot invent messages. The two sizes in the output tell which prefix failed.
        ASSERT_LE(NewHR.records() - before + (ImportCounters.skipped - skipped), 2)
            << dbf.size() << " " << dbt.size();
    };
    // From the empty file up to the whole table, always beside a complete memo file.
    for (std::size_t n = 0; n <= whole.dbf.size(); ++n) readAll(whole.dbf.substr(0, n), whole.memo);
    // Steps of five bytes keep the number of readings down, as the memo file is the longer part.
    for (std::size_t n = 0; n <= whole.memo.size(); n += 5) readAll(whole.dbf, whole.memo.substr(0, n));
    // A fixed start value gives the same garbage on each run, so a failure can be repeated.
    std::uint32_t seed = 11;
    for (int k = 0; k < 50; ++k) {
        std::string garbage = whole.dbf;
        for (std::size_t i = 0; i < garbage.size(); ++i) {
            seed = seed * 1103515245 + 12345;
            // About one byte in nine is replaced, which leaves enough of the table intact for some
            // damage to get past the header. The upper bits are used because the low bits of such
            // a generator repeat after a short period.
            if (seed % 9 == 0) garbage[i] = static_cast<char>(seed >> 16);
        }
        readAll(garbage, whole.memo);
    }
    EXPECT_EQ(ImportLock(2, counter), 1);
    OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
}

// The bytes a hand-written hex file stands for: hex bytes, "NN*k" for k times NN, "#" comments.
std::string hexFixture(const std::string& name) {
    // A file that is not there gives an empty string, which the size checks of the caller then
    // report.
    std::ifstream in(std::string(QY_SOURCE_DIR) + "/tests/fixtures/hex/" + name);
    std::string out, line;
    while (std::getline(in, line)) {
        // Without a "#", find gives npos and the whole line is kept.
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string w; words >> w;) {
            const std::size_t star = w.find('*');
            // "20*16" is the byte 20 sixteen times. Without a star the whole word is the byte and
            // it is added once.
            const auto byte = static_cast<char>(std::stoi(w.substr(0, star), nullptr, 16));
            out.append(star == std::string::npos ? 1 : std::stoul(w.substr(star + 1)), byte);
        }
    }
    return out;
}

TEST_F(ReaderDatabases, HandWrittenTableAndMemoFile) {
    const std::string dbf = hexFixture("cco_forum.dbf.hex"), dbt = hexFixture("cco_forum.dbt.hex");
    // Sizes come first, so that a mistake in the hex files shows as such and not as a fault of the
    // reader. The memo file is two blocks of 512 bytes.
    ASSERT_EQ(dbf.size(), 188u);
    ASSERT_EQ(dbt.size(), 1024u);
    std::ofstream(os("in/HEX.DBF"), std::ios::binary) << dbf;
    std::ofstream(os("in/HEX.DBT"), std::ios::binary) << dbt;
    ImpFileType = "CISCOMM";
    EXPECT_EQ(UpdateForumCount(24), 1);
    std::uint32_t counter = 0;
    EXPECT_EQ(ImportLock(1, counter), 1);
    FileTmpName = sys("in/HEX.DBF");
    ASSERT_TRUE(OP_CLOSE(1, TABLE::CCO)) << rt::errorText();
    int records = 0;
    CCOFile.set();
    // The same loop as in run(), written out because the files come from the fixture and not from
    // the table builder, so the reader is checked against bytes the builder had no part in.
    for (CCOFile.next(); rt::errorCode() == 0; CCOFile.next()) {
        ++records;
        ImpCISCOMM(queue_, counter);
    }
    // The source table is closed before the lock is given back, in the same order as in run().
    OP_CLOSE(0, TABLE::CCO);
    EXPECT_EQ(ImportLock(2, counter), 1);
    EXPECT_EQ(records, 1);
    // Reads the staged record straight from the work table. This has to happen before the last
    // line closes NewHR.
    NewHR.set();
    NewHR.next();
    ASSERT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(NHR.MSGNUMBER, 4711u);
    EXPECT_EQ(NHR.DATE, rt::DATE(1, 5, 1992));
    // The memo's text arrives with its line end inside and nothing behind its last word.
    EXPECT_EQ(NHR.MSGTEXT.str(), "Hello\r\nWorld");
    OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
}

}  // namespace
