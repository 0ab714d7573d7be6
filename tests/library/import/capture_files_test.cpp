// The capture-file readers (OzWin I and II, OzCIS, TAPCIS 5.x and 6.x, AUTOSIG) over files we
// write by columns with CR LF line ends and code page 850 bytes, and over the shared corpus: the
// kind test, what each header layout stages, and what is counted as skipped. The files are read
// through the text-line driver as the import opens them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "runtime/core/date.h"
#include "tests/fixtures/capture_gen.h"
#include "tests/library/import/import_support.h"
#include "tests/library/import/staged_support.h"
#include "tests/support/corpus.h"

namespace {

namespace cg = fixtures::capture;
using cg::at;
using cg::crlf;
using importtest::Staged;
using importtest::StagingTest;

// Each test builds a file from lines, has it read by the reader registered for its type and
// compares the staged records with the expected ones. The usual path is run(): begin() opens a
// staging session, read() does the kind test and the work calls, and end() closes the session and
// collects the records. The request globals, the text-line driver and the counter are shared by
// all steps, so a test sets the globals before it runs a file. The kind test is also tried without
// staging, and the prefix test keeps one session open over many reads.
struct Outcome {
    std::uint8_t kind = 0;
    std::vector<Staged> staged;
    std::uint32_t skipped = 0;
    int calls = 0;
};

// Times are hundredths of a second since midnight plus 1, so midnight is 1 and 0 is left for no
// time. 20:06 gives 7,200,000 + 36,000 + 1 = 7,236,001.
std::int32_t clock(int h, int m, int s = 0) { return h * 360000 + m * 6000 + s * 100 + 1; }
// DATE takes the month first: this is 5 January, not 1 May.
const std::int32_t kJan5 = static_cast<std::int32_t>(rt::DATE(1, 5, 1992));

// Sets up two databases for the forum cases: GARDEN, which a header can name in parentheses, and
// TARGET, which receives messages whose header names no forum.
class CaptureFiles : public StagingTest {
  protected:
    void SetUp() override {
        StagingTest::SetUp();
        addDatabase(11, "GARDEN", 1, 1);
        addDatabase(12, "TARGET", 2, 1);
        setCounter(500000);
        loadTargets();
        makeDir("in");
        // These request settings are globals that outlive a test. Setting them here for every test
        // lets a test switch a kind off or change the target kind without undoing it.
        ImpMailMsg = ImpForumMsg = ImpNewsMsg = 1;
        ImpNoMessages = 0;
        ImpReimport = 0;
        ImpTargetKind = 1;
        ImpTargetName = "TARGET";
    }

    // Opens a session. It must come before read(), and each begin() needs its end(), which gives
    // back the lock taken here with mode 1.
    void begin() {
        EXPECT_EQ(UpdateForumCount(24), 1);
        EXPECT_EQ(ImportLock(1, counter_), 1);
    }

    // One file read as the import reads a capture file: the kind test, then work calls to the end.
    Outcome read(const char* type, const std::string& bytes) {
        Outcome out;
        ImpFileType = type;
        // The temporary stream is destroyed at the end of this statement, so the bytes are written
        // and the file closed before the driver opens it with deny-all access.
        std::ofstream(os("in/CAPTURE.TXT"), std::ios::binary | std::ios::trunc) << bytes;
        ASCFileName = sys("in/CAPTURE.TXT");
        ASCFile.close();
        ASCFile.setName(ASCFileName.clipped());
        ASCFile.open(rt::access::kReadOnlyDenyAll);
        EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
        // The reader comes from the import's own table of types, so a type missing there, or
        // lacking one of the two functions, fails the test instead of calling an empty function.
        const ReaderEntry* reader = qy::import::Reader(type);
        if (reader == nullptr || !reader->capture || !reader->captureType) {
            ADD_FAILURE() << "no reader for " << type;
            return out;
        }
        ImportCounters = ImportCountersGroup{};
        // The first call carries 199 and comes before the kind test; the work calls below carry
        // 99.
        std::uint8_t sub = 199;
        reader->capture(sub, queue_, counter_, out.kind);
        out.kind = reader->captureType();
        if (out.kind != 0) {
            // The kind test has read from the same open file, so reading has to go back to the
            // start or the first messages would be missed.
            ASCFile.set();
            // A bound that lets a reader which never reports the end fail the test instead of
            // hanging it. An empty file has a limit of 2, so the loop gives up after three calls,
            // with calls at 3.
            const long limit = static_cast<long>(bytes.size()) + 2;
            for (sub = 99; out.calls <= limit; ++out.calls) {
                const bool done = reader->capture(sub, queue_, counter_, out.kind);
                // The reader gets sub by reference and has to leave it at 99; another value would
                // send the next call down a different path.
                EXPECT_EQ(sub, 99);
                // The call that reports the end is not counted, so a file finished in one call
                // leaves calls at 0.
                if (done) break;
            }
            EXPECT_LE(out.calls, limit) << "the reader never reported the end";
        }
        ASCFile.close();
        // Copied out because the counters are global and the next read() resets them.
        out.skipped = ImportCounters.skipped;
        return out;
    }

    // The staged records since begin(), in the order staged.
    std::vector<Staged> end() {
        // Ends the session in a fixed order: the lock is given back, the records are read while
        // the staging tables are still open, then the tables are closed and any error left by that
        // is cleared.
        EXPECT_EQ(ImportLock(2, counter_), 1);
        std::vector<Staged> all = importtest::StagedRecords();
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
        rt::clearError();
        return all;
    }

    // One session for one file. A test that calls this twice sees in the second result only what
    // the second file staged.
    Outcome run(const char* type, const std::string& bytes) {
        begin();
        Outcome o = read(type, bytes);
        o.staged = end();
        return o;
    }

    // Handed to the lock calls and to each reader call alike, so the files of one session share
    // one counter.
    std::uint32_t counter_ = 0;
};

// Body lines put after the forum headers. The blank first line stands between header and text.
const std::vector<std::string> kText = {"", "Hello there,", "", "a line of text."};
// The text expected for those body lines: the inner blank line stays, the lines are joined with CR
// LF, and no line end follows the last one.
const std::string kJoined = "Hello there,\r\n\r\na line of text.";

// Takes its first list by value, so the caller's list is unchanged and the case tables can build
// on shared header tails.
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Kind 0 means the file is not of the named type, 1 forum messages and 2 mail.
TEST_F(CaptureFiles, KindTestOfEachType) {
    struct Case {
        const char* type;
        std::vector<std::string> lines;
        std::uint8_t targetKind;
        std::uint8_t kind;
    };
    // The marker stands behind a blank and a junk line, so the test has to search past lines that
    // are no header.
    const std::vector<std::string> forum = {"", "junk", "#: 12345 S3/General", "    05-Jan-92", "Sb: x"};
    const std::vector<std::string> mail = {"Date:  05-Jan-92 20:06", "From:  Joe"};
    // For OzCIS and OzWin the lines decide: mail headers give 2 although the target kind is 1. For
    // TAPCIS the same forum lines give 1 or 2, following the target kind. For NavCIS the fourth
    // header line decides: Forum: gives 1, Date: gives 2 and Sent: gives 0, and a header broken
    // off after two lines does not hide a complete one after it.
    const Case cases[] = {
        {"OzCIS", forum, 1, 1},
        {"OzWin I", mail, 1, 2},
        {"OzWin II", {"Date:  05-Jan-92 20:06", "MgTo:  Joe"}, 1, 2},
        {"OzCIS", {"Date:  05-Jan-92 20:06", "Subj:  x"}, 1, 0},
        {"OzCIS", {"#: 12345", "    05-Jan-92", "Subject"}, 1, 0},
        {"OzCIS", {"no marker at all", "Date: one blank only"}, 1, 0},
        {"OzCIS", {}, 1, 0},
        {"TAPCIS 5.x", forum, 1, 1},
        {"TAPCIS 6.x", forum, 2, 2},
        {"AUTOSIG", mail, 2, 0},
        {"NavCIS Save format", {"x", "Subject:  a", "   From:  b", "     To:  c", "  Forum:  d"}, 1, 1},
        {"NavCIS Save format", {"Subject:  a", "   From:  b", "     To:  c", "   Date:  d"}, 1, 2},
        {"NavCIS Save format",
         {"Subject:  a", "   From:  b", "Subject:  a", "   From:  b", "     To:  c", "   Date:  d"},
         1,
         2},
        {"NavCIS Save format", {"Subject:  a", "   From:  b", "     To:  c", "  Sent:  d"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.lines.empty() ? "" : c.lines[0]));
        ImpTargetKind = c.targetKind;
        ImpFileType = c.type;
        std::ofstream(os("in/CAPTURE.TXT"), std::ios::binary | std::ios::trunc) << crlf(c.lines);
        ASCFile.close();
        ASCFile.setName(sys("in/CAPTURE.TXT"));
        ASCFile.open(rt::access::kReadOnlyDenyAll);
        EXPECT_EQ(ImpCaptureType(c.type), c.kind);
        ASCFile.close();
    }
}

// Each case is a file of one forum message. The date is staged but the time stays 0, even where
// the header shows 20:06.
TEST_F(CaptureFiles, ForumHeadersOfEachType) {
    struct Case {
        const char* name;
        const char* type;
        std::vector<std::string> lines;
        std::string forum, section;
        int sectionNumber;
        // A ref of 0 means that the message has no parent.
        std::uint32_t number, ref;
        std::string heading, sender, senderName, receiverName;
        std::int32_t date;
    };
    // The shared end of most headers. The receiver's name must come out as Ann Other, without the
    // number and the mark in parentheses.
    const std::vector<std::string> common = {"Fm: Joe Bloggs 76543,210", "To: Ann Other 70001,1111 (X)", ""};
    // A parent number is split off the subject: #12340-Re: Roses gives ref 12340 and heading Re:
    // Roses. For message 112345 the leading 12 is 112,333 lower, beyond the 30,000 allowed, so the
    // subject stays whole and ref is 0. For message 123 the four digits of #1234 are too many, so
    // ref is 0 and only the # is dropped. S12/Tips () gives section 12 with the name Tips (), as
    // blank parentheses name no forum.
    const Case cases[] = {
        {"OzCIS names its forum in parentheses, CIS: dropped", "OzCIS",
         plus({"#: 12345 S3/General (CIS:GARDEN)", "    05-Jan-92  20:06", "Sb: #12340-Re: Roses"}, common),
         "GARDEN", "General", 3, 12345, 12340, "Re: Roses", "76543,210", "Joe Bloggs", "Ann Other", kJan5},
        {"OzWin line without parentheses: the target, its section parsed", "OzWin I",
         plus({"#: 12345 S3/General", "    05-JAN-92", "Sb: Roses"}, common), "TARGET", "General", 3, 12345,
         0, "Roses", "76543,210", "Joe Bloggs", "Ann Other", kJan5},
        {"a marker before the section, blank parentheses", "OzWin I",
         plus({"#: 77 (R) S12/Tips ()", "    05-Jan-92", "Sb: x"}, common), "TARGET", "Tips ()", 12, 77, 0,
         "x", "76543,210", "Joe Bloggs", "Ann Other", kJan5},
        {"a parent more than 30,000 below keeps the whole subject", "OzCIS",
         plus({"#: 112345 S3/General (GARDEN)", "    05-Jan-92", "Sb: 12-Tips - Tricks"}, common), "GARDEN",
         "General", 3, 112345, 0, "12-Tips - Tricks", "76543,210", "Joe Bloggs", "Ann Other", kJan5},
        {"a parent reference longer than the message number is none", "OzCIS",
         plus({"#: 123 S3/General (GARDEN)", "    05-Jan-92", "Sb: #1234-x"}, common), "GARDEN", "General", 3,
         123, 0, "1234-x", "76543,210", "Joe Bloggs", "Ann Other", kJan5},
        {"OzWin II takes the parent from its Par: line",
         "OzWin II",
         {"#: 12345 S3/General (GARDEN)", "    05-Jan-92", "Sb: #12344-kept", "Fm: Joe Bloggs [76543,210]",
          "To: Ann Other 70001,1111", "  Par: 12000  ", "text"},
         "GARDEN",
         "General",
         3,
         12345,
         12000,
         "12344-kept",
         "76543,210",
         "Joe Bloggs",
         "Ann Other",
         kJan5},
        {"TAPCIS 5.x: @b marks, a movable one-digit day, the target",
         "TAPCIS 5.x",
         {"#: 500 S4/Help @b", "     5-Jan-92 9:15 @b", "Sb: Question @b", "Fm: Joe Bloggs 76543,210 @b",
          "To: All @b", "", "text"},
         "TARGET",
         "Help",
         4,
         500,
         0,
         "Question",
         "76543,210",
         "Joe Bloggs",
         "All",
         kJan5},
        {"TAPCIS 6.x ignores parentheses", "TAPCIS 6.x",
         plus({"#: 12345 S3/General (GARDEN)", "    05-Jan-92", "Sb: Roses"}, common), "TARGET",
         "General (GARDEN)", 3, 12345, 0, "Roses", "76543,210", "Joe Bloggs", "Ann Other", kJan5},
        {"AUTOSIG, a section without a slash", "AUTOSIG",
         plus({"#: 9 General talk", "    31-Dec-99", "Sb: #5 Re: old"}, common), "TARGET", "General talk", 0,
         9, 5, "Re: old", "76543,210", "Joe Bloggs", "Ann Other",
         static_cast<std::int32_t>(rt::DATE(12, 31, 1999))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.type, crlf(plus(c.lines, kText)));
        ASSERT_EQ(o.kind, 1);
        // Has to stop the test on failure, because the checks below read the first record.
        ASSERT_EQ(o.staged.size(), 1u);
        EXPECT_EQ(o.skipped, 0u);
        const Staged& s = o.staged[0];
        EXPECT_EQ(s.forum, c.forum);
        EXPECT_EQ(s.section, c.section);
        EXPECT_EQ(s.sectionNumber, c.sectionNumber);
        EXPECT_EQ(s.number, c.number);
        EXPECT_EQ(s.ref, c.ref);
        EXPECT_EQ(s.heading, c.heading);
        EXPECT_EQ(s.sender, c.sender);
        EXPECT_EQ(s.senderName, c.senderName);
        EXPECT_EQ(s.receiverName, c.receiverName);
        EXPECT_EQ(s.date, c.date);
        EXPECT_EQ(s.time, 0);
    }
}

// A message number must be all digits and lie between 1 and 8,999,999, and the header must be
// complete. Of the six messages only 8999999 passes; 0, 9000000, 12a, the wrong subject mark and
// the missing receiver make five skipped.
TEST_F(CaptureFiles, ForumMessagesThatAreSkipped) {
    // Builds a message that is complete unless the caller spoils its first or its subject line, so
    // each one fails for a single reason.
    const auto message = [](const std::string& head, const std::string& sb = "Sb: x") {
        return std::vector<std::string>{head, "    05-Jan-92", sb, "Fm: Joe 1,2", "To: All", "", "text"};
    };
    std::vector<std::string> lines;
    for (const char* head : {"#: 0 S1/a", "#: 9000000 S1/a", "#: 12a S1/a", "#: 8999999 S1/a"})
        lines = plus(lines, message(head));
    lines = plus(lines, message("#: 10 S1/a", "Subject: wrong"));
    lines = plus(lines, {"#: 11 S1/a", "    05-Jan-92", "Sb: x", "Fm: Joe"});  // its To: line is missing
    const Outcome o = run("OzWin I", crlf(lines));
    ASSERT_EQ(o.staged.size(), 1u);
    EXPECT_EQ(o.staged[0].number, 8999999u);
    EXPECT_EQ(o.skipped, 5u);

    // With forum messages switched off the same file stages nothing, and the good message joins
    // the five bad ones in the skipped count.
    ImpForumMsg = 0;
    const Outcome off = run("OzWin I", crlf(lines));
    EXPECT_TRUE(off.staged.empty());
    EXPECT_EQ(off.skipped, 6u);
}

TEST_F(CaptureFiles, MailHeadersOfEachType) {
    // Needed for the TAPCIS and AUTOSIG cases, whose mails begin with the same mark as forum
    // messages.
    ImpTargetKind = 2;
    struct Case {
        const char* name;
        const char* type;
        std::vector<std::string> lines;
        int mailType;
        std::string heading, sender, senderName, receiver, receiverName;
        std::int32_t time;
    };
    // The direction is found differently by type: From: or MgTo: for OzCIS and OzWin, /Inbox or
    // /Outbox for TAPCIS 5.x, and a sender equal to the owner's address for AUTOSIG. INTERNET: is
    // taken off addresses and quotes off names. The zone after the time is not applied, so 20:06
    // PST stays 20:06.
    const Case cases[] = {
        {"OzCIS received",
         "OzCIS",
         {"Date:  05-Jan-92 20:06 PST", "From:  Mark M. Mark [70001,1111]", "Subj:  A subject", ""},
         1,
         "A subject",
         "70001,1111",
         "Mark M. Mark",
         "me@home.org",
         "Home Mail",
         clock(20, 6)},
        {"OzWin I sent, seconds read at column 23",
         "OzWin I",
         {"Date:  05-Jan-92 20:06:15 PST", "MgTo:  Ann Other 70001,1111", "Subj:  Out", ""},
         2,
         "Out",
         "me@home.org",
         "Home Mail",
         "70001,1111",
         "Ann Other",
         clock(20, 6, 15)},
        {"OzWin II received: the text one line later",
         "OzWin II",
         {"Date:  05-Jan-92 20:06", "From:  \"Joe Bloggs\" INTERNET:joe@example.org", "Subj:  In", "", ""},
         1,
         "In",
         "joe@example.org",
         "Joe Bloggs",
         "me@home.org",
         "Home Mail",
         clock(20, 6)},
        {"TAPCIS 5.x received, a one-digit hour",
         "TAPCIS 5.x",
         {"#: 1 /Inbox", "    05-Jan-92  9:15", "Sb: Hello", "Fm: Joe Bloggs 76543,210", ""},
         1,
         "Hello",
         "76543,210",
         "Joe Bloggs",
         "me@home.org",
         "Home Mail",
         clock(9, 15)},
        {"TAPCIS 5.x /Outbox is sent, its receiver from To:",
         "TAPCIS 5.x",
         {"#: 2 /Outbox", "     5-Jan-92 10:15:00", "Sb: Bye", "Fm: me",
          "To: Ann Other INTERNET:ann@example.org", ""},
         2,
         "Bye",
         "me@home.org",
         "Home Mail",
         "ann@example.org",
         "Ann Other",
         clock(10, 15)},
        {"TAPCIS 6.x received",
         "TAPCIS 6.x",
         {"#: 3", "    05-Jan-92  20:06", "Sb: Six", "Fm: Joe Bloggs 76543,210", "To: Me 1,2", ""},
         1,
         "Six",
         "76543,210",
         "Joe Bloggs",
         "me@home.org",
         "Home Mail",
         clock(20, 6)},
        {"AUTOSIG sent by the owner, seconds",
         "AUTOSIG",
         {"#: 4", "    05-Jan-92  20:06:30", "Sb: Sig", "Fm: Me INTERNET:me@home.org",
          "To: Ann Other 70001,1111", ""},
         2,
         "Sig",
         "me@home.org",
         "Home Mail",
         "70001,1111",
         "Ann Other",
         clock(20, 6, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is the same for every case; OzWin II has a second blank line in its header
        // because its text starts one line later.
        const Outcome o = run(c.type, crlf(plus(c.lines, {"Hello there,", "", "a line of text."})));
        ASSERT_EQ(o.kind, 2);
        ASSERT_EQ(o.staged.size(), 1u);
        EXPECT_EQ(o.skipped, 0u);
        const Staged& s = o.staged[0];
        EXPECT_EQ(s.forum, "Home Mail");
        EXPECT_EQ(s.mailType, c.mailType);
        EXPECT_EQ(s.heading, c.heading);
        EXPECT_EQ(s.sender, c.sender);
        EXPECT_EQ(s.senderName, c.senderName);
        EXPECT_EQ(s.receiver, c.receiver);
        EXPECT_EQ(s.receiverName, c.receiverName);
        EXPECT_EQ(s.date, kJan5);
        EXPECT_EQ(s.time, c.time);
        // The value itself is left open: a mail only has to carry the same one as its number and
        // as its reference.
        EXPECT_EQ(s.number, s.ref);
        EXPECT_EQ(s.text, kJoined);
    }
}

TEST_F(CaptureFiles, TextsConvertedLongLinesCutLastMessageToTheEnd) {
    // The literal is split because the letter e is a hex digit and would otherwise be read as part
    // of the escape before it.
    const std::string oem =
        "Gr\x81\xE1"
        "e";  // u-umlaut and sharp s in code page 850
    // Longer than the 1,200 characters kept of a line. The other 300 are dropped and do not become
    // a line of their own.
    const std::string longLine(1500, 'x');
    const std::vector<std::string> lines = {
        "#: 1 S1/a", "    05-Jan-92", "Sb: x", "Fm: Joe", "To: All", "", oem, longLine, "last line"};
    // OzCIS texts are converted to the Windows code page, turning bytes 81 and E1 into FC and DF.
    const Outcome converted = run("OzCIS", crlf(lines));
    ASSERT_EQ(converted.staged.size(), 1u);
    EXPECT_EQ(converted.staged[0].text,
              "Gr\xFC\xDF"
              "e\r\n" +
                  std::string(1200, 'x') + "\r\nlast line");
    const Outcome asWritten = run("OzWin I", crlf(lines));
    ASSERT_EQ(asWritten.staged.size(), 1u);
    EXPECT_EQ(asWritten.staged[0].text.substr(0, 6), oem + "\r");
    // LF line ends and a last line without one.
    std::string lf;
    for (const std::string& l : lines) lf += l + "\n";
    // Takes off the last LF, so the file ends inside its last line, which must still be staged.
    lf.pop_back();
    const Outcome o = run("OzWin I", lf);
    ASSERT_EQ(o.staged.size(), 1u);
    EXPECT_TRUE(o.staged[0].text.ends_with("\r\nlast line"));
}

TEST_F(CaptureFiles, MessagesAcrossSlicesAreStagedOnce) {
    // 700 forum messages of nine lines: the queue of 2,500 rows ends inside a message, which the
    // carry-over line finishes; a mail file of one message longer than the queue.
    std::vector<std::string> lines;
    // 700 messages of nine lines are 6,300 lines, so the queue has to be filled at least three
    // times.
    for (int n = 1; n <= 700; ++n)
        lines = plus(
            lines, {"#: " + std::to_string(n) + " S1/a", "    05-Jan-92", "Sb: subject " + std::to_string(n),
                    "Fm: Joe", "To: All", "", "one", "two", "three"});
    const Outcome o = run("OzWin I", crlf(lines));
    ASSERT_EQ(o.staged.size(), 700u);
    for (std::uint32_t i = 0; i < 700; ++i) {
        // Consecutive numbers together with the exact count show that no message is lost, doubled
        // or moved at a slice border.
        EXPECT_EQ(o.staged[i].number, i + 1);
        EXPECT_EQ(o.staged[i].text, "one\r\ntwo\r\nthree");
    }
    // Guards the test itself: if the whole file fitted into one slice, the checks above would
    // prove nothing about borders.
    EXPECT_GT(o.calls, 1);

    ImpTargetKind = 2;
    // Four header lines and 3,000 text lines make the first mail longer than the queue of 2,500,
    // so its text has to be gathered over slices. The short mail after it shows that the long one
    // ends at the next header and takes in nothing of it.
    std::vector<std::string> mail = {"Date:  05-Jan-92 20:06", "From:  Joe 1,2", "Subj:  long", ""};
    for (int i = 0; i < 3000; ++i) mail.push_back("line " + std::to_string(i));
    mail = plus(mail, {"Date:  06-Jan-92 20:06", "From:  Joe 1,2", "Subj:  short", "", "end"});
    const Outcome m = run("OzCIS", crlf(mail));
    ASSERT_EQ(m.staged.size(), 2u);
    EXPECT_TRUE(m.staged[0].text.starts_with("line 0\r\nline 1\r\n"));
    EXPECT_TRUE(m.staged[0].text.ends_with("line 2999"));
    EXPECT_EQ(m.staged[1].text, "end");
}

TEST_F(CaptureFiles, CorpusMailCaptures) {
    const std::filesystem::path dir = testsupport::corpusDir("compuserve-mail-captures");
    // The corpus is optional, so a machine without it skips this test instead of failing.
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    // Read in binary so that the line ends reach the reader unchanged. A file that cannot be
    // opened gives an empty string, which then fails the check for kind 2.
    const auto bytes = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ImpTargetKind = 2;
    const Outcome two = run("OzCIS", bytes("compuserve.input.2"));
    ASSERT_EQ(two.kind, 2);
    ASSERT_EQ(two.staged.size(), 1u);
    const Staged& s = two.staged[0];
    EXPECT_EQ(s.heading, "A subject");
    EXPECT_EQ(s.date, kJan5);
    EXPECT_EQ(s.time, clock(20, 6));
    EXPECT_EQ(s.sender, "70001,1111");
    EXPECT_EQ(s.senderName, "Mark M. Mark");
    EXPECT_EQ(s.text, "Here is\r\nanother\r\n\r\nmessage.\r\n\r\n-- Mark.");
    EXPECT_EQ(two.skipped, 0u);

    // Being recognised as mail does not mean that anything is staged: both messages of this file
    // are counted as skipped.
    const Outcome one = run("OzCIS", bytes("compuserve.input.1"));
    EXPECT_EQ(one.kind, 2);
    EXPECT_TRUE(one.staged.empty());
    EXPECT_EQ(one.skipped, 2u);
}

// Every prefix of a small file of each kind, and garbage of its size, in one staging session: the
// reader ends each file, stages no more than the whole file does, and never what is cut.
TEST_F(CaptureFiles, EveryPrefixAndGarbageEndCleanly) {
    struct Case {
        const char* type;
        std::uint8_t targetKind;
        std::string file;
    };
    cg::Message m;
    const Case cases[] = {
        {"OzCIS", 1, crlf(plus(cg::forumMessage("OzCIS", m), cg::forumMessage("OzCIS", m)))},
        {"OzWin II", 2, crlf(plus(cg::mailMessage("OzWin II", m), cg::mailMessage("OzWin II", m)))},
        {"TAPCIS 5.x", 2, crlf(cg::mailMessage("TAPCIS 5.x", m))},
    };
    // One session holds all the reads, as opening the tables for every prefix would be slow. The
    // records therefore pile up, and what a file staged is the growth of the record count.
    begin();
    std::uint32_t seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ImpTargetKind = c.targetKind;
        const Outcome whole = read(c.type, c.file);
        // The whole file's messages are already staged, so this count is the base for the first
        // prefix.
        std::size_t before = static_cast<std::size_t>(NewHR.records());
        ASSERT_GE(before, 1u);
        // Runs from the empty file to the complete one, both included.
        for (std::size_t n = 0; n <= c.file.size(); ++n) {
            const Outcome o = read(c.type, c.file.substr(0, n));
            const auto now = static_cast<std::size_t>(NewHR.records());
            // No case holds more than two messages, so a prefix may not stage and skip more than
            // two beyond what the whole file skips. The subtraction is unsigned: a falling record
            // count would wrap to a huge value and fail too.
            ASSERT_LE(now - before + o.skipped, 2u + whole.skipped) << n;
            before = now;
            std::string garbage(n, '\0');
            for (char& ch : garbage) {
                // A fixed start value and wrapping 32-bit arithmetic give the same garbage in
                // every run, so a failure can be repeated.
                seed = seed * 1103515245 + 12345;
                // The characters come from header marks and line ends, so the garbage comes closer
                // to real headers than random bytes would.
                ch = "#:Date  \r\nSb:Fm:To:(X)\x1A\x00\xB3"[seed % 24];
            }
            read(c.type, garbage);
            // Garbage may happen to stage something, so the base is taken again and the next
            // prefix is not charged with it.
            before = static_cast<std::size_t>(NewHR.records());
        }
    }
    // The records are not needed here; the call is made to give back the lock and close the
    // tables.
    end();
}

}  // namespace
