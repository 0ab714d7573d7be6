// The Unix mailbox reader over files we write: where messages begin, what a message's text keeps,
// and what is staged or counted as skipped; then over the real mailboxes of the shared corpus.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "runtime/core/date.h"
#include "tests/library/import/import_support.h"
#include "tests/support/corpus.h"

namespace {

using importtest::StagingTest;

// One staged message copied out of the NewHR record. The copy is needed because NHR is a single
// buffer that each next() fills again, while the tests compare messages after the whole table has
// been read.
struct Staged {
    std::string subject, sender, senderName, receiver, receiverName, text;
    std::uint32_t internal = 0, number = 0, ref = 0;
    std::int32_t date = 0, time = 0;
    int mailType = 0;
    std::string recipType;
};

// One row of CCTFile, a recipient beyond the one stored in the message itself. mailId holds the
// number of the message it belongs to, so it equals Staged::number, and runAll uses it to find the
// file.
struct Carbon {
    std::uint32_t mailId;
    std::string address, name, type;
};

// What one source file gave. calls leaves out the call that reported the end, because the loop
// breaks before it counts, and position is the last value the reader wrote.
struct Outcome {
    std::vector<Staged> staged;
    std::vector<Carbon> carbons;
    std::uint32_t skipped = 0;
    int calls = 0;
    double position = 0;
};

// "\n" line ends as written, or each made CR LF.
std::string withEnds(const std::string& lf, bool crlf) {
    // The text must come with bare "\n" ends: a CR is put before each "\n" without a look at the
    // byte in front, so "a\nb" becomes "a\r\nb", but text that already has CR LF would get two
    // CRs.
    if (!crlf) return lf;
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Builds one message. extra must be whole header lines, each with its own "\n", because the blank
// line that ends the headers follows it directly. The body is added as it stands, so a case
// decides itself whether its last line has an end.
std::string mail(const std::string& from, const std::string& subject, const std::string& body,
                 const std::string& extra = {}) {
    return "From: " + from + "\nTo: me@home.org\nSubject: " + subject +
           "\nDate: Tue, 5 Jan 1999 10:20:30 +0100\n" + extra + "\n" + body;
}

// The mbox line before a message. It carries a date after the sender, which sets it apart from a
// body line such as "From time to time" that has to stay in the text.
std::string separator(const std::string& sender = "joe@example.org") {
    return "From " + sender + " Tue Jan  5 10:20:30 1999\n";
}

class UnixMailTest : public StagingTest {
  protected:
    // The counter start makes the message numbers predictable: the first message of a run is
    // expected as 500000, the next as 500001. Mail is switched on and ImpNoMessages is 0 because
    // other values make the reader skip the messages, as a later test shows.
    void SetUp() override {
        StagingTest::SetUp();
        setCounter(500000);
        loadTargets();
        ImpFileType = "Unix Mail";
        ImpMailMsg = 1;
        ImpNoMessages = 0;
    }
    void TearDown() override {
        OP_CLOSE(4, TABLE::DOS);
        StagingTest::TearDown();
    }

    // Reads each file as the import reads its raw files, in one staging session, and returns what
    // each staged (told apart by the numbers it took) and skipped.
    std::vector<Outcome> runAll(const std::vector<std::string>& files, const char* type = "Unix Mail") {
        // out, numbers and files share one index, and out has its full size from the start, so
        // even an early return gives the caller one Outcome for each file.
        std::vector<Outcome> out(files.size());
        // For each file the half-open range of message numbers it took. A first file with two
        // messages has 500000 to 500002, the upper end not included. A file that moves the counter
        // nowhere has an empty range that no record can match.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> numbers(files.size());
        EXPECT_EQ(UpdateForumCount(24), 1);
        // This one counter goes through the first lock, every reader call and the last lock. It is
        // not set back between files, because their number ranges would then overlap and fileOf
        // could no longer tell the files apart.
        std::uint32_t counter = 0;
        EXPECT_EQ(ImportLock(1, counter), 1);
        const ReaderEntry* reader = qy::import::Reader(type);
        if (reader == nullptr || !reader->raw) {
            ADD_FAILURE() << "no reader for " << type;
            return out;
        }
        for (std::size_t f = 0; f < files.size(); ++f) {
            const std::string& bytes = files[f];
            Outcome& o = out[f];
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the reader opens it. Binary mode keeps the line ends exactly as
            // the case wrote them, and truncation removes the bytes of the file before it under
            // the same name.
            std::ofstream(os("SOURCE.MBX"), std::ios::binary | std::ios::trunc) << bytes;
            FileTmpName = sys("SOURCE.MBX");
            EXPECT_TRUE(OP_CLOSE(1, TABLE::DOS)) << rt::errorText();
            // The reader is given the size through this global, so it has to be set for each file
            // before the first call.
            InFileSize = static_cast<std::uint32_t>(bytes.size());
            // A fresh set of counters for each file, so that skipped below is this file's own
            // count and not the sum so far.
            ImportCounters = ImportCountersGroup{};
            numbers[f].first = counter;
            // The reader is called once with sub-state 199 before any message is read, and its
            // result is not looked at here. The calls with 99 then go on until one returns true.
            std::uint8_t sub = 199;
            reader->raw(sub, queue_, counter, o.position);
            // Every message takes one call; a file of n bytes has fewer than n messages.
            for (sub = 99; o.calls <= static_cast<int>(bytes.size()) + 1; ++o.calls) {
                const bool done = reader->raw(sub, queue_, counter, o.position);
                // The reader gets the sub-state by reference and could change it. During the
                // message calls it must leave it at 99, since the loop does not set it again.
                EXPECT_EQ(sub, 99);
                if (done) break;
            }
            // A normal end breaks out with calls at most size + 1. A reader that never returns
            // true leaves the loop at size + 2 and fails here instead of hanging the test. An
            // empty file is thus allowed two calls.
            EXPECT_LE(o.calls, static_cast<int>(bytes.size()) + 1) << "the reader never reported the end";
            numbers[f].second = counter;
            o.skipped = ImportCounters.skipped;
            OP_CLOSE(0, TABLE::DOS);
        }
        EXPECT_EQ(ImportLock(2, counter), 1);
        // Finds the file whose range holds the number. A number outside all ranges is reported as
        // a failure, and 0 is returned only so that the caller's index into out stays valid.
        const auto fileOf = [&](std::uint32_t number) {
            for (std::size_t f = 0; f < files.size(); ++f)
                if (number >= numbers[f].first && number < numbers[f].second) return f;
            ADD_FAILURE() << "a record numbered " << number << " outside every file's numbers";
            return std::size_t{0};
        };
        // The records are read after the session is over, since all the files stage into the same
        // table. The loop stops at the first error code, which is also how the end of the table
        // shows itself.
        NewHR.set();
        for (NewHR.next(); rt::errorCode() == 0; NewHR.next()) {
            Staged s;
            s.subject = NHR.HEADING.str();
            s.sender = NHR.S_CISADRESS.str();
            s.senderName = NHR.S_NAME.str();
            s.receiver = NHR.R_CISADRESS.str();
            s.receiverName = NHR.R_NAME.str();
            s.text = NHR.MSGTEXT.str();
            s.internal = NHR.INTERNAL;
            s.number = NHR.MSGNUMBER;
            s.ref = NHR.REFNUMBER;
            s.date = NHR.DATE;
            s.time = NHR.TIME;
            s.mailType = NHR.MAILTYPE;
            s.recipType = NHR.RECIPTYPE.str();
            // Records are appended in the order the table gives them, so the order of subjects in
            // a test is also a check on the staging order.
            out[fileOf(s.number)].staged.push_back(s);
        }
        CCTFile.set();
        for (CCTFile.next(); rt::errorCode() == 0; CCTFile.next())
            out[fileOf(CCT.MAILID)].carbons.push_back(
                {CCT.MAILID, CCT.R_CISADRESS.str(), CCT.R_NAME.str(), CCT.RECIPTYPE.str()});
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
        // Both scans above end by setting an error. It is cleared here so that it does not reach
        // the next errorCode check of a test that calls run again.
        rt::clearError();
        return out;
    }
    // One file in a session of its own. Element 0 exists even when no reader was found, because
    // runAll sizes its result by the number of files.
    Outcome run(const std::string& bytes, const char* type = "Unix Mail") { return runAll({bytes}, type)[0]; }

    // Lets a test check the number, the order and the subjects of the staged messages in a single
    // comparison.
    static std::vector<std::string> subjects(const Outcome& r) {
        std::vector<std::string> s;
        for (const Staged& m : r.staged) s.push_back(m.subject);
        return s;
    }
};

// Each case runs twice, once with LF and once with CR LF, against the same expected texts. Inner
// line ends are expected as CR LF either way, and the end of the last line is dropped, as is the
// blank line before a separator: "Hello\n\n" is expected as "Hello".
TEST_F(UnixMailTest, MessagesBeginWhereTheFileSaysInBothLineEnds) {
    // Used by two cases with opposite results. In a file without separators the inner From line
    // begins a new message. In a file that starts with a separator the same lines are ordinary
    // text, because only separators divide it.
    const std::string forwarded =
        "See below.\n\nFrom: ann@example.org\nDate: Mon, 4 Jan 1999 09:00:00\n"
        "To: joe@example.org\nSubject: inner\n\nforwarded text\n";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> subjects;
        std::vector<std::string> texts;
        std::uint32_t skipped;
    };
    // Longer than the reader takes in one piece, going by the name of its case. The expected text
    // shows that the pieces are joined without a line end between them.
    const std::string longLine(1000, 'w');
    const Case cases[] = {
        {"two From messages",
         separator() + mail("Joe <joe@example.org>", "first", "Hello\n") + "\n" +
             separator("ann@example.org") + mail("ann@example.org", "second", "Bye\n"),
         {"first", "second"},
         {"Hello", "Bye"},
         0},
        {"no separator, RETURN-PATH in capitals",
         "RETURN-PATH: <joe@example.org>\n" + mail("joe@example.org", "caps", "body\n"),
         {"caps"},
         {"body"},
         0},
        {"no separator, from in small letters",
         "from: joe@example.org\nto: me@home.org\nsubject: small\ndate: 5 Jan 1999 10:20\n\nbody\n",
         {"small"},
         {"body"},
         0},
        {"text before the first header is passed over",
         "junk line\nmore junk\n" + mail("joe@example.org", "late", "body\n"),
         {"late"},
         {"body"},
         0},
        {"a separator line without an address begins the next message in a file that starts without one",
         mail("joe@example.org", "one", "text\n") + "\nFrom MAILER-DAEMON Tue Jan  5 10:20:30 1999\n" +
             mail("ann@example.org", "two", "more\n"),
         {"one", "two"},
         {"text", "more"},
         0},
        {"a Date line and a blank line in a body stay in it",
         mail("joe@example.org", "one", "Date: tomorrow\n\nmore\n"),
         {"one"},
         {"Date: tomorrow\r\n\r\nmore"},
         0},
        {"a forwarded message splits a file without separators",
         mail("joe@example.org", "outer", forwarded),
         {"outer", "inner"},
         {"See below.", "forwarded text"},
         0},
        {"a forwarded message stays in an mbox message",
         separator() + mail("joe@example.org", "outer", forwarded),
         {"outer"},
         {"See below.\r\n\r\nFrom: ann@example.org\r\nDate: Mon, 4 Jan 1999 09:00:00\r\nTo: "
          "joe@example.org\r\n"
          "Subject: inner\r\n\r\nforwarded text"},
         0},
        {"a header name inside a line is joined again",
         mail("joe@example.org", "inline", "Fwd: To: whom it may concern\nend\n"),
         {"inline"},
         {"Fwd: To: whom it may concern\r\nend"},
         0},
        {"a line longer than an entry is one line",
         mail("joe@example.org", "long", longLine + "\nafter\n"),
         {"long"},
         {longLine + "\r\nafter"},
         0},
        {"a news article is counted as skipped",
         separator() + mail("joe@example.org", "news", "n\n", "Newsgroups: comp.mail\n") + "\n" +
             separator() + mail("joe@example.org", "kept", "k\n"),
         {"kept"},
         {"k"},
         1},
        {"a short last line without a line end is kept",
         separator() + mail("joe@example.org", "tail", "x\nok"),
         {"tail"},
         {"x\r\nok"},
         0},
        {"a one-byte last line is kept", mail("joe@example.org", "tiny", "y"), {"tiny"}, {"y"}, 0},
        {"a header block without a body", mail("joe@example.org", "empty", ""), {"empty"}, {""}, 0},
        {"mbox quoting and From lines without a date stay",
         separator() + mail("joe@example.org", "quoted", "From time to time\n>From here\n"),
         {"quoted"},
         {"From time to time\r\n>From here"},
         0},
        {"an empty file", "", {}, {}, 0},
        {"no header at all", "just some text\nand more\n", {}, {}, 0},
    };
    // All files go through one staging session: first every case with LF, then every case with CR
    // LF. The result of case k is therefore at k for LF and at k plus the number of cases for CR
    // LF.
    std::vector<std::string> files;
    for (bool crlf : {false, true})
        for (const Case& c : cases) files.push_back(withEnds(c.file, crlf));
    const std::vector<Outcome> outcomes = runAll(files);
    for (bool crlf : {false, true}) {
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(std::string(c.name) + (crlf ? " (CR LF)" : " (LF)"));
            const Outcome& r = outcomes[k + (crlf ? std::size(cases) : 0)];
            EXPECT_EQ(subjects(r), c.subjects);
            // This has to stop the test on a mismatch, because the loop below indexes staged by
            // the number of expected texts.
            ASSERT_EQ(r.staged.size(), c.texts.size());
            for (std::size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(r.staged[i].text, c.texts[i]) << i;
            EXPECT_EQ(r.skipped, c.skipped);
            // At the end the position equals the size of the file as written, so the CR LF form
            // counts its added bytes. It is at least 1: the empty file is expected to end at 1 and
            // not at 0.
            EXPECT_EQ(r.position, std::max<double>(1, static_cast<double>(withEnds(c.file, crlf).size())));
        }
    }
}

// Two messages in one mailbox, the first received by the owner and the second sent by the owner.
// They cover which side counts as the owner, which recipient is stored in the record and which go
// to the carbon rows.
TEST_F(UnixMailTest, StagedFieldsNumbersAndFurtherRecipients) {
    const std::string file =
        separator() +
        mail("Joe Bloggs <Joe@Example.org>", "Re: hello", "Hi\n", "Cc: carl@y.org, ME@work.org\n") + "\n" +
        separator("me@home.org") +
        "From: me@home.org\nTo: \"Ann\" <ann@x.org>, bob@x.org\nSubject: sent\n\nmine\n";
    const Outcome r = run(file);
    ASSERT_EQ(r.staged.size(), 2u);
    const Staged& in = r.staged[0];
    // The reply prefix is taken off: "Re: hello" is stored as "hello".
    EXPECT_EQ(in.subject, "hello");
    EXPECT_EQ(in.sender, "joe@example.org");
    EXPECT_EQ(in.senderName, "Joe Bloggs");
    EXPECT_EQ(in.receiver, "me@home.org");
    // The file gives only the bare address for this recipient, so the name must come from the
    // owner's stored data and not from the message.
    EXPECT_EQ(in.receiverName, "Home Mail");
    EXPECT_EQ(in.mailType, 1);
    EXPECT_EQ(in.recipType, "TO");
    EXPECT_EQ(in.internal, 13u);
    EXPECT_EQ(in.number, 500000u);
    EXPECT_EQ(in.ref, 500000u);
    EXPECT_EQ(in.date, rt::DATE(1, 5, 1999));
    // The time counts hundredths of a second from midnight, plus 1. For 10:20:30 that is 3600000 +
    // 120000 + 3000 + 1 = 3723001. The "+0100" of the Date line changes nothing: the clock time is
    // kept as written.
    EXPECT_EQ(in.time, 10 * 360000 + 20 * 6000 + 30 * 100 + 1);
    const Staged& out = r.staged[1];
    // The sender is the owner's own address, so this message is typed 2, where the received one
    // above is typed 1.
    EXPECT_EQ(out.mailType, 2);
    EXPECT_EQ(out.sender, "me@home.org");
    EXPECT_EQ(out.senderName, "Home Mail");
    EXPECT_EQ(out.receiver, "ann@x.org");
    EXPECT_EQ(out.receiverName, "Ann");
    EXPECT_EQ(out.number, 500001u);
    EXPECT_EQ(out.date, 0) << "no Date line";
    // The owner's addresses and the stored receiver are no further recipients.
    ASSERT_EQ(r.carbons.size(), 2u);
    EXPECT_EQ(r.carbons[0].mailId, 500000u);
    EXPECT_EQ(r.carbons[0].address, "carl@y.org");
    EXPECT_EQ(r.carbons[0].type, "CC");
    EXPECT_EQ(r.carbons[1].mailId, 500001u);
    EXPECT_EQ(r.carbons[1].address, "bob@x.org");
    EXPECT_EQ(r.carbons[1].type, "TO");
}

// Decoding has to follow the headers and not the look of the body, so "=E9" turns into one byte
// only where quoted-printable is declared. Base64 is decoded for text but left coded for an
// attachment that is the whole message.
TEST_F(UnixMailTest, TextPartsAndTransferEncodings) {
    struct Case {
        const char* name;
        std::string extra, body, text;
    };
    // In the first case "=E9" gives the byte E9, "=3D" gives "=", "=41" gives "A", and the "=" at
    // the line end joins "so" and "ft" into "soft".
    const Case cases[] = {
        {"quoted-printable decoded", "Content-Transfer-Encoding: quoted-printable\n",
         "Caf=E9 =3D =41 so=\nft\n", "Caf\xE9 = A soft"},
        {"=E9 in a plain text stays", "", "Caf=E9\n", "Caf=E9"},
        {"base64 text decoded", "Content-Type: text/plain\nContent-Transfer-Encoding: base64\n",
         "SGVsbG8gd29ybGQ=\n", "Hello world"},
        {"a base64 attachment as the whole message stays",
         "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n", "SGVsbG8=\n",
         "SGVsbG8="},
        {"alternative keeps the plain part",
         "MIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=\"XX\"\n",
         "--XX\nContent-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\nplain =E9\n--XX\n"
         "Content-Type: text/html\n\n<p>html</p>\n--XX--\n",
         "plain \xE9"},
        {"HTML made text", "Content-Type: text/html\n", "<p>Hello <b>there</b></p>\n", "Hello there"},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) files.push_back(separator() + mail("joe@example.org", "s", c.body, c.extra));
    const std::vector<Outcome> outcomes = runAll(files);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const Outcome& r = outcomes[k];
        // Stops here when nothing was staged, since the next line reads element 0.
        ASSERT_EQ(r.staged.size(), 1u);
        EXPECT_EQ(r.staged[0].text, c.text);
    }
    // A multipart message without its boundary is skipped.
    const Outcome r =
        run(separator() + mail("joe@example.org", "s", "x\n", "Content-Type: multipart/mixed\n"));
    EXPECT_EQ(r.staged.size(), 0u);
    EXPECT_EQ(r.skipped, 1u);
}

// The same two messages are read under three type names and then with mail switched off in two
// different ways. A message that is switched off is still read and counted, so skipped must be 2
// and not 0.
TEST_F(UnixMailTest, TheThreeTypesShareTheReaderAndMailOffSkipsAll) {
    const std::string file = separator() + mail("joe@example.org", "a", "1\n") + "\n" + separator() +
                             mail("joe@example.org", "b", "2\n");
    for (const char* type : {"Unix Mail", "Becky Mail", "Agent Mail"}) {
        SCOPED_TRACE(type);
        // The type is set twice: run looks the reader up by its argument, while ImpFileType is the
        // global import request. Both have to name the same type.
        ImpFileType = type;
        EXPECT_TRUE(qy::import::ReaderLanded(type));
        EXPECT_EQ(subjects(run(file, type)), (std::vector<std::string>{"a", "b"}));
    }
    ImpMailMsg = 0;
    const Outcome off = run(file);
    EXPECT_TRUE(off.staged.empty());
    EXPECT_EQ(off.skipped, 2u);
    // Mail is switched on again first, so that the skipping below can come only from
    // ImpNoMessages.
    ImpMailMsg = 1;
    ImpNoMessages = 2;
    const Outcome none = run(file);
    EXPECT_TRUE(none.staged.empty());
    EXPECT_EQ(none.skipped, 2u) << "the database is still registered, the messages skipped";
}

// Cuts the mailbox after every byte, so that the end of the file falls once at each place: inside
// the separator, a header name, the blank line or the text. Each cut is read as a file of its own.
TEST_F(UnixMailTest, EveryPrefixOfAMailboxEndsWithWhatIsWhole) {
    const std::string file = separator() + mail("Joe <joe@example.org>", "first", "Hello\nthere\n") + "\n" +
                             separator("ann@example.org") + mail("ann@example.org", "second", "Bye\n");
    std::vector<std::string> prefixes;
    // The bound includes the full size, so the prefixes run from the empty file to the whole
    // mailbox, one more than it has bytes.
    for (std::size_t n = 0; n <= file.size(); ++n) prefixes.push_back(file.substr(0, n));
    const std::vector<Outcome> outcomes = runAll(prefixes);
    for (std::size_t n = 0; n <= file.size(); ++n) {
        SCOPED_TRACE(n);
        const Outcome& r = outcomes[n];
        // A cut may lose a message or have it skipped, but it must never make more than the two
        // that the mailbox holds.
        ASSERT_LE(r.staged.size() + r.skipped, 2u);
        if (n == file.size()) {
            EXPECT_EQ(subjects(r), (std::vector<std::string>{"first", "second"}));
        }
        // The position found is the line end after "Hello", so adding 1 gives the shortest prefix
        // that contains this line end. From that length on the first message has a complete body
        // line and must be staged with its subject.
        if (n >= file.find("\nthere") + 1) {
            ASSERT_GE(r.staged.size(), 1u);
            EXPECT_EQ(r.staged[0].subject, "first");
        }
    }
}

// Each of the four files holds one message that strains a limit. Whether it is staged or skipped
// is left open: it must be counted exactly once, and the reader has to reach the end.
TEST_F(UnixMailTest, BadBytesEndInStagedMessages) {
    // The length 4 is given because the text has a zero byte inside: built from the literal alone,
    // the string would end after "a".
    std::string nuls = separator() + mail("joe@example.org", "nul", std::string("a\0b\n", 4));
    // A header line of 20000 characters whose colon comes only at its end, with no blank line
    // after it to close the headers.
    const std::string endless = "From: joe@example.org\nSubject: endless\n" + std::string(20000, 'x') + ":\n";
    std::string headers = "From: joe@example.org\n";
    for (int i = 0; i < 3000; ++i) headers += "X-H: " + std::to_string(i) + "\n";
    const std::string megaLine =
        separator() + mail("joe@example.org", "mega", std::string(300000, 'z') + "\n");
    for (const Outcome& r : runAll({nuls, endless, headers, megaLine})) {
        EXPECT_EQ(r.staged.size() + r.skipped, 1u);
        // Staged text is limited to 64000 bytes, so the line of 300000 characters cannot come
        // through whole.
        for (const Staged& s : r.staged) EXPECT_LE(s.text.size(), 64000u);
    }
}

// The corpus mailboxes as they are: each is read to its end, with its messages staged.
TEST_F(UnixMailTest, RealMailboxesOfTheCorpus) {
    const std::filesystem::path dir = testsupport::corpusDir("mbox");
    // Without the corpus the test is skipped and not failed, so the suite also runs on a machine
    // that does not have these files.
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    struct Case {
        const char* file;
        std::vector<std::string> subjects;
        const char* inText;
    };
    const Case cases[] = {
        {"cpython-mailbox_01.mbox", {"unquoted From in body; extra info on From line"}, "From time to time"},
        {"cpython-mailbox_02.mbox",
         {"unquoted From in body; invalid extra info on From line"},
         "From time to time"},
        // A later Subject line replaces the earlier.
        {"thunderbird-bugmail1.mbox",
         {"Only one Subject header allowed, don't store this one (but appears in all header view)."},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream f(dir / c.file, std::ios::binary);
        // The extra parentheses around the first iterator make this a variable. Without them the
        // line would be read as the declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // A file that cannot be opened gives no bytes, so it fails here under its own name and not
        // later as a missing subject.
        ASSERT_FALSE(bytes.empty());
        const Outcome r = run(bytes);
        EXPECT_EQ(subjects(r), c.subjects);
        EXPECT_EQ(r.skipped, 0u);
        if (!r.staged.empty()) {
            EXPECT_NE(r.staged[0].text.find(c.inText), std::string::npos);
        }
    }
}

// Single messages as a maildir holds them read as mailboxes: each is one message with its subject.
TEST_F(UnixMailTest, RealBrokenMessagesOfTheCorpus) {
    const std::filesystem::path dir = testsupport::corpusDir("rfc822-broken");
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    std::vector<std::string> files, names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        // Licence texts lie among the messages and would otherwise be read as mail. Directories
        // also turn up in the recursive walk and are passed over.
        if (!e.is_regular_file() || e.path().filename().string().starts_with("LICENSE")) continue;
        std::ifstream f(e.path(), std::ios::binary);
        files.emplace_back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        names.push_back(e.path().string());
    }
    // Guards against a folder that holds nothing but licences, where the loop below would check
    // nothing and still pass.
    ASSERT_FALSE(files.empty());
    const std::vector<Outcome> outcomes = runAll(files);
    for (std::size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(names[k]);
        const Outcome& r = outcomes[k];
        ASSERT_EQ(r.staged.size(), 1u);
        std::string subject;
        // The search text starts with the line end before the header and is 10 characters long. In
        // "\nSubject: hi\n" it is found at 0 and the next line end is at 12, so 12 - 0 - 10 = 2
        // characters, "hi", are taken. Without such a line the expected subject stays empty.
        const std::size_t at = files[k].find("\nSubject: ");
        if (at != std::string::npos)
            subject = files[k].substr(at + 10, files[k].find('\n', at + 1) - at - 10);
        // Decoding and removal of prefixes use the library's own functions, so this checks which
        // header line was taken and the cut at 100 characters, not the decoding. Clipping comes
        // last because the cut can leave blanks at the end.
        EXPECT_EQ(r.staged[0].subject,
                  rt::CLIP(NormalizeSubject(qy::import::DecodedField(subject, 100)).substr(0, 100)));
        EXPECT_NE(r.staged[0].date, 0);
    }
}

}  // namespace
