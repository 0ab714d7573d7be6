// Unix mailboxes imported end to end, the import process driven tick by tick with the real reader
// and storing: what lands in the mail database's Mail, MsgText and Person, from the shared
// corpus and from files we write: whole, cut short, garbled, given twice, with further recipients
// and with encoded words.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "tests/library/import/import_run_support.h"
#include "tests/support/corpus.h"

namespace {

using qy::import::ImportRun;
using qy::import::StepResult;
namespace hl = rt::headless;

constexpr std::uint32_t kHome = 13;

// One Mail row joined with its two persons and its text. The name is held as "first|last", so
// "|Alice" shows a person with a last name alone.
struct StoredMail {
    std::string subject, fromAddress, fromName, toAddress, text;
    std::int32_t date = 0, time = 0;
    std::uint8_t ccr = 0;
};

// What one import leaves behind: how the run ended, its counters, and the database as read back
// afterwards. The mails include those of earlier imports into the same directory, while the
// counters cover the last run.
struct Outcome {
    StepResult result = StepResult::More;
    std::uint32_t imported = 0, skipped = 0;
    std::vector<StoredMail> mails;  // by MAILID
    std::uint32_t personFromCounts = 0;
    std::int32_t count = 0;  // the database's message count
};

// Drives an import through the Imp globals, which SetUp and import() fill as the request. A test
// writes its mailboxes with writeMailbox or takes the corpus, calls import(), and compares the
// Outcome read back from the tables.
class UnixMailImport : public importtest::ImportRunSetup {
  protected:
    void SetUp() override {
        ImportRunSetup::SetUp();
        addMailOwner("Home Mail");
        ImpFileType = "Unix Mail";
        ImpMailMsg = 1;
        ImpForumMsg = 0;
        ImpNewsMsg = 0;
        ImpTargetKind = 2;
        // The target is given by name, so this must stay the name passed to addMailOwner above.
        ImpTargetName = "Home Mail";
    }

    // Imports the files of `dir` (a system path) as the wizard asks for them: by name (`names`
    // separated by ";") or, without names, the whole tree; then reads what the mail database holds.
    Outcome import(const std::string& dir, const std::string& names = {}) {
        ImpPath = dir;
        ImpSelMethod = names.empty() ? 0 : 2;
        ImpMasks = "*.*";
        ImpFileNames = names;
        std::uint8_t unused = 0;
        rt::Str<60> a, b;
        OwnAddress(2, kHome, unused, a, b);
        Outcome out;
        {
            // The view is declared first because the run refers to it and must be destroyed before
            // it. The block ends both before the tables are opened for reading.
            qy::import::ImportView view;
            ImportRun run(view);
            run.start();
            // The bound turns an import that never ends into a failed test: after 100,000 steps
            // the result is still More, not the Finished the tests expect.
            for (int i = 0; i < 100'000 && out.result == StepResult::More; ++i) out.result = run.step();
            run.close();
        }
        out.imported = ImportCounters.imported;
        out.skipped = ImportCounters.skipped;
        useDatabase(kHome, directory_, 2);
        OP_CLOSE(1, TABLE::Mail, TABLE::MsgText, TABLE::Person);
        Mail.set(MailBuffer::IdKey);
        // The rows are copied out before any lookup. The loop ends on the shared error code and
        // reads the shared buffer MAI, and the Person and MsgText reads below set that same error
        // code.
        std::vector<MailBuffer> rows;
        for (Mail.next(); rt::errorCode() == 0; Mail.next()) rows.push_back(MAI);
        // IdKey delivers the highest MAILID first, hence the reversal; tests that index mails[0]
        // rely on it.
        std::reverse(rows.begin(), rows.end());  // oldest first
        for (const MailBuffer& m : rows) {
            StoredMail s;
            s.subject = m.SUBJECT.str();
            s.date = m.DATE;
            s.time = m.TIME;
            s.ccr = m.CCR;
            // The buffer is cleared before the key is set, so nothing of the previous person is
            // left in it. If the person is not found, address and name stay empty in the result.
            PER = PersonBuffer{};
            PER.PERSONID = m.FROMID;
            Person.get(PersonBuffer::PersonKey);
            if (rt::errorCode() == 0) {
                s.fromAddress = PER.ADDRESS.str();
                s.fromName = rt::CLIP(PER.FIRSTNAME.view()) + "|" + rt::CLIP(PER.LASTNAME.view());
            }
            PER = PersonBuffer{};
            PER.PERSONID = m.TOID;
            Person.get(PersonBuffer::PersonKey);
            if (rt::errorCode() == 0) s.toAddress = PER.ADDRESS.str();
            TXT.MSGNUMBER = m.MAILID;
            MsgText.get(MsgTextBuffer::IdKey);
            // The marker keeps a mail without a text record apart from one whose text is empty,
            // which several corpus mails have.
            s.text = rt::errorCode() == 0 ? TXT.MsgText.str() : "<no text>";
            out.mails.push_back(s);
        }
        // Reads the whole table without a key, since the counts are summed over all persons and
        // the order does not matter.
        Person.set();
        for (Person.next(); rt::errorCode() == 0; Person.next()) out.personFromCounts += PER.FROMCOUNT;
        OP_CLOSE(0, TABLE::Mail, TABLE::MsgText, TABLE::Person);
        // The loops above end by running into the end of a table, which leaves an error set; it is
        // cleared before the next table access.
        rt::clearError();
        const ForumsBuffer row = database(kHome);
        EXPECT_EQ(row.COUNTFLAG, 0) << "the counts are up to date";
        out.count = static_cast<std::int32_t>(row.MSGCOUNT);
        EXPECT_EQ(out.count, static_cast<std::int32_t>(out.mails.size()));
        // The sum can match just when storing a mail raises its sender's count by one and a
        // skipped duplicate raises none.
        EXPECT_EQ(out.personFromCounts, out.mails.size()) << "each mail counted once at its sender";
        return out;
    }

    // Makes the mail database's directory data\F<dir>, a fresh one for each number.
    void moveDatabase(std::uint32_t dir) {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        // The record is read by its key before DIRNUMBER is changed, so the put writes the other
        // fields back as they were.
        FOR.ID = kHome;
        Forums.get(ForumsBuffer::ForumKey);
        FOR.DIRNUMBER = dir;
        Forums.put();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Forums);
        // import() opens the tables through this number. Left at the old one, it would read the
        // mails of the previous directory.
        directory_ = dir;
    }
    // Binary mode keeps the line ends as given, on which the CR LF and noise tests depend. The
    // target is the "in" directory the tests pass to import().
    void writeMailbox(const std::string& name, const std::string& bytes) const {
        std::ofstream(os("in/" + name), std::ios::binary | std::ios::trunc) << bytes;
    }

    std::uint32_t directory_ = 3;
};

// Times count hundredths of a second from midnight, plus one, so 10:20 is 3720001. There is no
// parameter for seconds because they are not kept: a Date line with 10:20:30 is expected as at(10,
// 20).
std::int32_t at(int h, int m) { return h * 360000 + m * 6000 + 1; }

// What a stored mail shows, in one line, its text cut to `textSize`.
std::string line(const StoredMail& m, std::size_t textSize = 40) {
    return m.subject + " | " + m.fromAddress + " | " + m.fromName + " | " + std::to_string(m.date) + " " +
           std::to_string(m.time) + " | " + m.text.substr(0, textSize);
}
// Sorted so that the order of storing does not matter. Equal lines are kept, so a mail stored
// twice still makes the comparison fail.
std::vector<std::string> lines(const Outcome& o) {
    std::vector<std::string> out;
    for (const StoredMail& m : o.mails) out.push_back(line(m));
    std::sort(out.begin(), out.end());
    return out;
}

// The text comes out as "Hello\r\nthere": line ends become CR LF and the last one is dropped.
const std::string kFirst =
    "From joe@example.org Tue Jan  5 10:20:30 1999\n"
    "From: Joe Bloggs <joe@example.org>\nTo: me@home.org\nSubject: first\n"
    "Date: Tue, 5 Jan 1999 10:20:30 +0100\n\nHello\nthere\n";
// The empty line at the start belongs to the separator between the two messages and must not show
// up at the end of the first one's text.
const std::string kSecond =
    "\nFrom ann@example.org Wed Jan  6 11:00:00 1999\n"
    "From: ann@example.org\nTo: me@home.org\nSubject: second\n"
    "Date: Wed, 6 Jan 1999 11:00:00 +0100\n\nBye\n";

TEST_F(UnixMailImport, CorpusMailboxesGiveTheirSubjectsPersonsDatesAndTexts) {
    const std::filesystem::path dir = testsupport::corpusDir("mbox");
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    const Outcome o = import(std::filesystem::canonical(dir).string(),
                             "cpython-mailbox_01.mbox;cpython-mailbox_02.mbox;thunderbird-bugmail1.mbox");
    EXPECT_EQ(o.result, StepResult::Finished);
    EXPECT_EQ(o.imported, 3u);
    EXPECT_EQ(o.skipped, 0u);
    // Without a Date line a mail has no date; the later Subject line wins, cut to its field.
    EXPECT_EQ(lines(o),
              (std::vector<std::string>{
                  "Only one Subject header allowed, don't store this | primaryemail1@test.invalid | "
                  "Name|Unknown | 75736 5370001 | Do not reply to this email.  You can add",
                  "unquoted From in body; extra info on From line | foo | Name|Unknown | 0 0 | "
                  "Hello\r\n\r\nFrom time to time",
                  "unquoted From in body; invalid extra info on From | foo | Name|Unknown | 0 0 | "
                  "Hello\r\n\r\nFrom time to time",
              }));
    for (const StoredMail& m : o.mails) EXPECT_EQ(m.toAddress, "me@home.org") << "the owner receives";
}

TEST_F(UnixMailImport, BrokenMessagesOfTheCorpusAreEachStoredOnce) {
    const std::filesystem::path dir = testsupport::corpusDir("rfc822-broken");
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    const Outcome o = import(std::filesystem::canonical(dir).string());
    EXPECT_EQ(o.result, StepResult::Finished);
    // A display name of one word is stored as the last name, which leaves the part before the bar
    // empty.
    const std::string alice = " | alice@example.org | |Alice | ";
    const std::string rt = " | rt-xxx@xxxxxxx-xxxxxxxxxxxxxxxxx-xxxxxxxxx-xxxxxxxxx.de |  via|RT | ";
    const std::string june16 = std::to_string(rt::DATE(6, 16, 2016)) + " ";
    const std::string june17 = std::to_string(rt::DATE(6, 17, 2016)) + " ";
    // Subjects are cut to fifty characters, which is why "[support." ends at "#33575" and the
    // encoded word below stops in the middle without its closing mark.
    std::vector<std::string> expected = {
        // Two messages alike but for a text more than 20 characters longer are two mails.
        "child message" + alice + june17 + std::to_string(at(22, 14)) + " | ",
        "child message" + alice + june17 + std::to_string(at(22, 14)) +
            " | This is a normal-ish reply, and has both",
        "grand-child message" + alice + june17 + std::to_string(at(22, 24)) + " | ",
        "grand-child message" + alice + june17 + std::to_string(at(22, 24)) +
            " | This has the references headers in the w",
        "grand-child message 2 | daniel@example.org | |Daniel | " + june17 + std::to_string(at(22, 34)) +
            " | ",
        "great grand-child message" + alice + june17 + std::to_string(at(22, 44)) + " | ",
        "root message" + alice + june16 + std::to_string(at(22, 14)) + " | This message has no in-reply-to",
        "root message" + alice + june16 + std::to_string(at(22, 14)) + " | This message has no reply-to",
        "fake root message | mallory@example.org | |Mallory | " + june16 + std::to_string(at(22, 14)) +
            " | This message has an in-reply-to pointing",
        "referencing in-reply-to-loop-21" + alice + june16 + std::to_string(at(22, 14)) +
            " | Note Message-ID and In-Reply-To: in file",
        "referencing in-reply-to-loop-12" + alice + june17 + std::to_string(at(22, 14)) +
            " | Note Message-ID and In-Reply-To: in file",
        // The second cc line is one more header of the message.
        "wowsers!" + alice + june16 + std::to_string(at(22, 14)) + " | Note the Cc: and cc: headers.",
        "FYI: xxxx  xxxxxxx  xxxxxxxxxxxx xxx | g.zattler@xxxxxxx-xxxxxxxxx.de | Gregor|Zattler | " +
            std::to_string(rt::DATE(6, 19, 2016)) + " " + std::to_string(at(18, 26)) + " | ",
        "[support.xxxxxxxxxxx-xxxxxxxxx-xxxxxxxxx.de #33575" + rt + std::to_string(rt::DATE(6, 19, 2016)) +
            " " + std::to_string(at(18, 26)) + " | ",
        "[support.xxxxxxxxxxx-xxxxxxxxx-xxxxxxxxx.de #33575" + rt + std::to_string(rt::DATE(6, 26, 2016)) +
            " " + std::to_string(at(14, 44)) + " | According to our records, your request h",
        // A UTF-8 encoded word stays as it is; the text is the plain part of the multipart.
        "=?utf-8?q?Post_to_freebsd-hackers=40FreeBSD.org_de | freebsd-hackers+owner@freebsd.org | "
        "Name|Unknown | " +
            std::to_string(rt::DATE(6, 23, 2026)) + " " + std::to_string(at(5, 47)) +
            " | Hi, this is the Mlmmj program managing t",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines(o), expected);
    // The counter is checked besides the lines, so it has to agree with what was really stored.
    EXPECT_EQ(o.imported, expected.size());
    EXPECT_EQ(o.skipped, 0u) << "the licence text beside them holds no message";
}

// A mailbox cut at some byte must end the run normally and keep the messages before the cut.
TEST_F(UnixMailImport, EveryPrefixOfAMailboxStoresWhatIsWhole) {
    const std::string file = kFirst + kSecond;
    const std::size_t firstEnd = kFirst.size();
    // Cuts in the separator, the header block and the text of each message, and at the first
    // one's last bytes. Each run opens its tables anew, which takes long, so not every byte.
    const std::size_t cuts[] = {0, 20, 70, firstEnd - 1, firstEnd + 30, firstEnd + 90, file.size()};
    for (std::size_t n : cuts) {
        SCOPED_TRACE(n);
        // Each cut gets a directory of its own, 100 for the empty file and 405 for the whole one.
        // In a shared directory the first mail would be a duplicate from the second time on, and
        // the mails of earlier cuts would be counted again.
        moveDatabase(100 + static_cast<std::uint32_t>(n));
        writeMailbox("a.mbx", file.substr(0, n));
        hl::reset();
        const Outcome o = import(sys("in"), "a.mbx");
        ASSERT_EQ(o.result, StepResult::Finished);
        ASSERT_LE(o.mails.size(), 2u);
        // firstEnd - 1 lacks just the final line feed, and the message already counts as whole.
        // For the shorter cuts nothing is required beyond the upper limit of two mails.
        if (n >= firstEnd - 1) {
            ASSERT_GE(o.mails.size(), 1u);
            // A separator cut short is no separator: what there is of it stays in the text.
            EXPECT_EQ(line(o.mails[0], 12), "first | joe@example.org | Joe|Bloggs | " +
                                                std::to_string(rt::DATE(1, 5, 1999)) + " " +
                                                std::to_string(at(10, 20)) + " | Hello\r\nthere");
        }
        if (n == file.size()) {
            ASSERT_EQ(o.mails.size(), 2u);
            EXPECT_EQ(o.mails[1].subject, "second");
            EXPECT_EQ(o.mails[1].text, "Bye");
        }
    }
}

TEST_F(UnixMailImport, GarbageEndsTheRunWithTheWholeMessagesStored) {
    std::string noise;
    // A fixed seed gives the same noise on every run, so a failure can be repeated. The
    // multiplication wraps at 32 bits by design, and each byte is taken from bits 16 to 23.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245 + 12345;
        noise += static_cast<char>(seed >> 16);
    }
    std::string headers = "From: joe@example.org\n";
    // No empty line follows, so the header block runs to the end of the file.
    for (int i = 0; i < 5000; ++i) headers += "X-H: " + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The last row drops the "From " line of kFirst, so the mail has to be recognised by its
    // headers after an empty line. It stands last on purpose: finding it shows that the run got
    // past all the files before it.
    const Case cases[] = {
        {"noise", noise},
        {"NULs", std::string(5000, '\0')},
        {"a header block that never ends", headers},
        {"separators only", std::string(200, '\n') + "From x Tue Jan  5 10:20:30 1999\n\n"},
        {"a megabyte line", std::string(1'000'000, 'z')},
        {"noise, then a whole mail", noise + "\n\n" + kFirst.substr(kFirst.find('\n') + 1)},
    };
    std::string names;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        // The files are named g0 to g5 and go into one request joined by ";", so the damage in one
        // of them must not keep the next from being read.
        writeMailbox("g" + std::to_string(k), cases[k].bytes);
        names += (names.empty() ? "" : ";") + std::string("g") + std::to_string(k);
    }
    const Outcome o = import(sys("in"), names);
    ASSERT_EQ(o.result, StepResult::Finished);
    bool whole = false;
    for (const StoredMail& m : o.mails) {
        // However long the input, a stored text stays within 64000 bytes; the megabyte line is
        // there to press on this limit.
        EXPECT_LE(m.text.size(), 64000u);
        whole = whole || (m.subject == "first" && m.text == "Hello\r\nthere");
    }
    EXPECT_TRUE(whole) << "the mail behind the noise";
}

// The three imports share one directory, so the second and third meet the mails of the first. The
// counters start anew with each run: 2 imported at first, then 0 imported and 2 skipped.
TEST_F(UnixMailImport, TheSameMailboxTwiceStoresEveryMailOnce) {
    writeMailbox("a.mbx", kFirst + kSecond);
    const Outcome once = import(sys("in"), "a.mbx");
    EXPECT_EQ(once.imported, 2u);
    ASSERT_EQ(once.mails.size(), 2u);
    const Outcome twice = import(sys("in"), "a.mbx");
    EXPECT_EQ(twice.result, StepResult::Finished);
    EXPECT_EQ(twice.imported, 0u);
    EXPECT_EQ(twice.skipped, 2u) << "all duplicates";
    EXPECT_EQ(lines(twice), lines(once));
    // The same mails with CR LF line ends are the same mails.
    std::string crlf;
    // Puts a CR before each LF, which changes the bytes of both messages but neither their headers
    // nor their text once stored.
    for (char c : kFirst + kSecond) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    writeMailbox("a.mbx", crlf);
    const Outcome again = import(sys("in"), "a.mbx");
    EXPECT_EQ(again.imported, 0u);
    EXPECT_EQ(again.skipped, 2u);
}

TEST_F(UnixMailImport, FurtherRecipientsBecomeCarbonCopiesOfTheirMail) {
    writeMailbox("a.mbx",
                 "From ann@x.example Tue Jan  5 10:20:30 1999\n"
                 "From: Ann <ann@x.example>\nTo: me@home.org, \"Bob\" <bob@x.example>, carl@x.example\n"
                 "Cc: Dora <dora@x.example>, ME@work.org\nSubject: plans\n"
                 "Date: Tue, 5 Jan 1999 10:20:30 +0100\n\nthe plans\n"
                 "\nFrom me@home.org Wed Jan  6 11:00:00 1999\n"
                 "From: me@home.org\nTo: ann@x.example, bob@x.example\nCc: carl@x.example\n"
                 "Subject: answer\nDate: Wed, 6 Jan 1999 11:00:00 +0100\n\nyes\n"
                 "\nFrom ann@x.example Thu Jan  7 10:20:30 1999\n"
                 "From: ann@x.example\nTo: me@home.org\nSubject: alone\n\njust me\n");
    const Outcome o = import(sys("in"), "a.mbx");
    ASSERT_EQ(o.mails.size(), 3u);
    // CCR marks a mail that has further recipients in the CCR table. "plans" and "answer" have
    // some, while "alone" went to the owner only.
    EXPECT_EQ(o.mails[0].ccr, 1);
    EXPECT_EQ(o.mails[1].ccr, 1);
    EXPECT_EQ(o.mails[1].toAddress, "ann@x.example") << "a sent mail's first receiver is its partner";
    EXPECT_EQ(o.mails[2].ccr, 0);
    useDatabase(kHome, directory_, 2);
    OP_CLOSE(1, TABLE::Mail, TABLE::CCR);
    std::vector<std::string> copies;
    // Walks the copies in table order and finds the mail of each through its MAILID, so the
    // subject in the result proves the copy hangs on the right mail.
    CCRFile.set();
    for (CCRFile.next(); rt::errorCode() == 0; CCRFile.next()) {
        MAI.MAILID = CCR.MAILID;
        Mail.get(MailBuffer::IdKey);
        // A copy without a display name ends in a space, as the expected strings below do.
        copies.push_back(MAI.SUBJECT.str() + " " + CCR.RECIPTYPE.str() + " " + CCR.R_CISADRESS.str() + " " +
                         CCR.R_NAME.str());
    }
    OP_CLOSE(0, TABLE::Mail, TABLE::CCR);
    std::sort(copies.begin(), copies.end());
    // The owner's addresses are no copies.
    EXPECT_EQ(copies, (std::vector<std::string>{"answer CC carl@x.example ", "answer TO bob@x.example ",
                                                "plans CC dora@x.example Dora", "plans TO bob@x.example Bob",
                                                "plans TO carl@x.example "}));
}

// In a Q-encoded word "=E9" stands for one byte and "_" for a space. The name is decoded before it
// is split, so "Ren=E9_M=FCller" gives a first and a last name instead of a single word.
TEST_F(UnixMailImport, EncodedWordsReachTheSubjectAndThePerson) {
    writeMailbox(
        "a.mbx",
        "From rene@x.example Tue Jan  5 10:20:30 1999\n"
        "From: =?ISO-8859-1?Q?Ren=E9_M=FCller?= <rene@x.example>\nTo: me@home.org\n"
        "Subject: =?iso-8859-1?q?Caf=E9?= au lait\nDate: Tue, 5 Jan 1999 10:20:30 +0100\n\nthe plans\n");
    const Outcome o = import(sys("in"), "a.mbx");
    ASSERT_EQ(o.mails.size(), 1u);
    // The ISO-8859-1 bytes are expected unchanged, not as UTF-8. When editing these strings, mind
    // that a hex escape takes in every hex digit after it, so a letter from a to f must not follow
    // directly.
    EXPECT_EQ(line(o.mails[0]), "Caf\xE9 au lait | rene@x.example | Ren\xE9|M\xFCller | " +
                                    std::to_string(rt::DATE(1, 5, 1999)) + " " + std::to_string(at(10, 20)) +
                                    " | the plans");
}

}  // namespace
