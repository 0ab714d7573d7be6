// The mail and news client files imported end to end, the import process driven tick by tick with
// the real readers and storing: one file of each type, what lands in the mail database and in the
// newsgroup databases the import makes, with their counts; and the shared corpus's files.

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
#include "runtime/core/error.h"
#include "tests/fixtures/mailbox_gen.h"
#include "tests/library/import/import_run_support.h"
#include "tests/support/corpus.h"

namespace {

using qy::import::ImportRun;
using qy::import::StepResult;

// The number of the database that holds the mails of "Home Mail"; mails() opens it, and OwnAddress
// is called for it before each import.
constexpr std::uint32_t kHome = 13;

struct Outcome {
    StepResult result = StepResult::More;
    std::uint32_t imported = 0, skipped = 0;
};

// Lines end in a bare LF; cases whose format has CR LF pass the result through CrLfLines. The
// empty line after Date ends the header.
std::string mail(const std::string& subject, const std::string& from, const std::string& body) {
    return "From: " + from + "\nTo: me@home.org\nSubject: " + subject +
           "\nDate: Tue, 5 Jan 1999 10:20:30 +0100\n\n" + body + "\n";
}
// `extra` holds whole header lines, each with its own line end. The "\n" after it makes the empty
// line that ends the header, so a line end missing from `extra` would let the body run into the
// header.
std::string article(const std::string& group, const std::string& subject, const std::string& id,
                    const std::string& body, const std::string& extra = {}) {
    return "Newsgroups: " + group + "\nSubject: " + subject +
           "\nFrom: Ann <ann@example.org>\nDate: Wed, 6 Jan 1999 11:00:00 +0100\nMessage-ID: <" + id + ">\n" +
           extra + "\n" + body + "\n";
}

// Drives whole imports and reads the databases back as sorted lines of text. The import functions
// change the stored data, while mails() and newsgroupMessages() open what they need, check the
// counts and close it again, so they can be called between imports.
class ClientReadersImport : public importtest::ImportRunSetup {
  protected:
    void SetUp() override {
        ImportRunSetup::SetUp();
        addMailOwner("Home Mail");
        ImpForumMsg = 0;
        ImpTargetKind = 2;
        ImpTargetName = "Home Mail";
    }

    // Imports the files `names` (separated by ";") of `dir` (a system path) as `type`.
    Outcome import(const char* type, const std::string& dir, const std::string& names) {
        // The request is passed in globals, so every field is set before the run is made. `dir`
        // may lie outside the test's own directories, as it does for the corpus.
        ImpFileType = type;
        ImpPath = dir;
        ImpSelMethod = 2;
        ImpMasks = "*.*";
        ImpFileNames = names;
        std::uint8_t unused = 0;
        rt::Str<60> a, b;
        OwnAddress(2, kHome, unused, a, b);
        Outcome out;
        {
            qy::import::ImportView view;
            ImportRun run(view);
            run.start();
            // Bounded so that an import that never finishes leaves `result` at More and fails the
            // test instead of hanging it.
            for (int i = 0; i < 100'000 && out.result == StepResult::More; ++i) out.result = run.step();
            run.close();
        }
        out.imported = ImportCounters.imported;
        out.skipped = ImportCounters.skipped;
        return out;
    }
    // Each call replaces the same in/file.in. The stream is a temporary and closes at the end of
    // its statement, before the import reads the file.
    Outcome importBytes(const char* type, const std::string& bytes) {
        std::ofstream(os("in/file.in"), std::ios::binary | std::ios::trunc) << bytes;
        return import(type, sys("in"), "file.in");
    }

    // Looks up the person a message refers to in the open database. A missing row gives a visible
    // marker, so a broken link shows up as a difference in the compared line.
    std::string personAddress(std::uint32_t id) {
        PER = PersonBuffer{};
        PER.PERSONID = id;
        Person.get(PersonBuffer::PersonKey);
        return rt::errorCode() == 0 ? PER.ADDRESS.str() : "<no person>";
    }
    // The buffer is used only after a successful get; otherwise it could still hold the text of
    // the message looked up before.
    std::string textOf(std::uint32_t number) {
        TXT.MSGNUMBER = number;
        MsgText.get(MsgTextBuffer::IdKey);
        return rt::errorCode() == 0 ? TXT.MsgText.str() : "<no text>";
    }

    // "subject | sender | text" of every mail of the mail database, sorted; its counts checked.
    std::vector<std::string> mails() {
        // The database has to be selected before its tables are opened, and Person and MsgText
        // must be open too, because each line joins a mail with both.
        useDatabase(kHome, 3, 2);
        OP_CLOSE(1, TABLE::Mail, TABLE::MsgText, TABLE::Person);
        std::vector<std::string> out;
        for (const MailBuffer& m : rows(Mail, MAI))
            out.push_back(m.SUBJECT.str() + " | " + personAddress(m.FROMID) + " | " + textOf(m.MAILID));
        // Checked while the database's tables are still open; the 2 is the database kind, the same
        // as in useDatabase above.
        expectCountsOfMessages(kHome, 2);
        OP_CLOSE(0, TABLE::Mail, TABLE::MsgText, TABLE::Person);
        rt::clearError();
        // Sorted so that the expected lists do not depend on the order in which messages were
        // stored.
        std::sort(out.begin(), out.end());
        return out;
    }

    // "group | thread heading | sender | text" of every message of every newsgroup database,
    // sorted; each database's counts checked.
    std::vector<std::string> newsgroupMessages() {
        // The newsgroups, forums of type 3, are gathered and the Forums table closed before the
        // loop below switches from one database to the next.
        std::vector<ForumsBuffer> groups;
        OP_CLOSE(1, TABLE::Forums);
        for (const ForumsBuffer& f : rows(Forums, FOR))
            if (f.TYPE == 3) groups.push_back(f);
        OP_CLOSE(0, TABLE::Forums);
        std::vector<std::string> out;
        for (const ForumsBuffer& g : groups) {
            useDatabase(g.ID, g.DIRNUMBER, 3);
            OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections);
            for (const MsgNmbrBuffer& m : rows(MsgNmbr, MSG)) {
                // The heading comes from the thread and not from the message, so a reply appears
                // under the heading of the thread it was stored in.
                THR = ThreadsBuffer{};
                THR.THREADNUMBER = m.THREADNUMBER;
                Threads.get(ThreadsBuffer::ThreadKey);
                const std::string heading = rt::errorCode() == 0 ? THR.HEADING.str() : "<no thread>";
                out.push_back(g.DESCRIPTION.str() + " | " + heading + " | " + personAddress(m.FROMID) +
                              " | " + textOf(m.MSGNUMBER));
            }
            expectCountsOfMessages(g.ID, 3);
            OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections);
        }
        rt::clearError();
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ClientReadersImport, OneFileOfEachTypeEndToEnd) {
    // The length is given because the bytes contain NULs; without it the string would end after
    // its first byte.
    const std::string oe = std::string("\x7F\0\x7F\x01\0", 5);
    struct Case {
        const char* type;
        std::string file;
    };
    // The way messages are parted differs by type: this marker before each mail, "From - " lines,
    // a 1A byte after each Pegasus mail, six NULs between Netscape News articles, and nothing at
    // all between Gravity ones. The second Pegasus mail has bare LF line ends, so both kinds occur
    // in one file. Subjects and ids are distinct throughout, as all cases store into the same
    // databases.
    const Case cases[] = {
        {"IE Mail", oe + fixtures::CrLfLines(mail("ie one", "a@x.example", "1")) + oe +
                        fixtures::CrLfLines(mail("ie two", "b@x.example", "2"))},
        {"Outlook Express Mail", oe + fixtures::CrLfLines(mail("oe one", "a@x.example", "3")) + oe +
                                     fixtures::CrLfLines(mail("oe two", "b@x.example", "4"))},
        {"Netscape Mail", "From - Tue Oct 02 00:26:47 2007\n" + mail("ns one", "a@x.example", "5") +
                              "From - Tue Oct 02 00:26:48 2007\n" + mail("ns two", "b@x.example", "6")},
        {"Pegasus", std::string("folder\0\0", 8) + fixtures::CrLfLines(mail("peg one", "a@x.example", "7")) +
                        "\x1A" + mail("peg two", "b@x.example", "8") + "\x1A"},
        {"Netscape News", article("news.a", "first", "n1@x", "n-one") + std::string(6, '\0') +
                              article("news.a", "Re: first", "n2@x", "n-two", "References: <n1@x>\n") +
                              std::string(6, '\0') + article("news.b", "other", "n3@x", "n-three")},
        {"Gravity", article("grav.a", "first", "g1@x", "g-one") +
                        article("grav.a", "Re: first", "g2@x", "g-two", "References: <g1@x>\n") +
                        article("grav.b", "other", "g3@x", "g-three")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Outcome o = importBytes(c.type, c.file);
        EXPECT_EQ(o.result, StepResult::Finished);
        EXPECT_EQ(o.skipped, 0u);
        // The mail files hold two messages each and the news files three. Mail types are told by
        // the ending "Mail", except Pegasus, which is compared as a std::string so that the
        // characters and not the pointers are compared.
        EXPECT_EQ(o.imported,
                  std::string_view(c.type).ends_with("Mail") || c.type == std::string("Pegasus") ? 2u : 3u);
    }
    // All four mail files together, eight mails in sorted order: "ns" comes before "oe" although
    // Outlook Express was imported first.
    EXPECT_EQ(mails(), (std::vector<std::string>{"ie one | a@x.example | 1", "ie two | b@x.example | 2",
                                                 "ns one | a@x.example | 5", "ns two | b@x.example | 6",
                                                 "oe one | a@x.example | 3", "oe two | b@x.example | 4",
                                                 "peg one | a@x.example | 7", "peg two | b@x.example | 8"}));
    // A reply joins its parent's thread.
    EXPECT_EQ(newsgroupMessages(),
              (std::vector<std::string>{
                  "grav.a | first | ann@example.org | g-one", "grav.a | first | ann@example.org | g-two",
                  "grav.b | other | ann@example.org | g-three", "news.a | first | ann@example.org | n-one",
                  "news.a | first | ann@example.org | n-two", "news.b | other | ann@example.org | n-three"}));
}

TEST_F(ClientReadersImport, CorpusMailboxAsNetscapeMail) {
    const std::filesystem::path dir = testsupport::corpusDir("mbox");
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    // The corpus file is read where it lies, through a full path without links.
    const Outcome o =
        import("Netscape Mail", std::filesystem::canonical(dir).string(), "thunderbird-bugmail1.mbox");
    EXPECT_EQ(o.result, StepResult::Finished);
    EXPECT_EQ(o.imported, 1u);
    const std::vector<std::string> stored = mails();
    // An ASSERT, since stored[0] below must exist.
    ASSERT_EQ(stored.size(), 1u);
    // The subject is cut to its field.
    EXPECT_TRUE(
        stored[0].starts_with("Only one Subject header allowed, don't store this | "
                              "primaryemail1@test.invalid | Do not reply to this "
                              "email."))
        << stored[0];
}

TEST_F(ClientReadersImport, CorpusArticlesAsGravityAndAsNetscapeNews) {
    const std::filesystem::path dir = testsupport::corpusDir("usenet");
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    // In the order newsgroupMessages() sorts them: after the common "Test article " comes '#',
    // which is smaller than '|', so article 3 stands before article 1.
    const std::vector<std::string> expected = {
        "example.test | Test article #3 with a |\t| tab | user@example.com | This is an example crossposted "
        "message.",
        "example.test | Test article | user@example.com | This is a test message to example.test in native "
        "format."};
    const Outcome gravity =
        import("Gravity", std::filesystem::canonical(dir).string(), "inn-article-1;inn-article-3");
    EXPECT_EQ(gravity.result, StepResult::Finished);
    EXPECT_EQ(gravity.imported, 2u);
    EXPECT_EQ(newsgroupMessages(), expected);
    // The same articles again are duplicates.
    const Outcome netscape =
        import("Netscape News", std::filesystem::canonical(dir).string(), "inn-article-1;inn-article-3");
    EXPECT_EQ(netscape.result, StepResult::Finished);
    EXPECT_EQ(netscape.imported, 0u);
    // The articles were stored by the Gravity run and now come through another reader, so a
    // duplicate is recognised whatever type of file brought it first.
    EXPECT_EQ(netscape.skipped, 2u);
    // The databases must be unchanged: no second copy, and counts that still agree with the
    // messages.
    EXPECT_EQ(newsgroupMessages(), expected);
}

}  // namespace
