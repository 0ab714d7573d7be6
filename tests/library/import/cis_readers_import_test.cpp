// The online-service readers end to end: a file of each type imported by the import process, tick
// by tick with the real readers and storing, into the forum and mail databases; and the process's
// own paths for their files: unreadable dBase rows, a missing memo file, a capture file of no kind.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/import_request.h"
#include "tests/fixtures/capture_gen.h"
#include "tests/fixtures/dbase_gen.h"
#include "tests/library/import/import_run_support.h"

namespace {

namespace db = fixtures::dbase;
namespace cg = fixtures::capture;
using qy::import::ImportRun;
using qy::import::StepResult;

// `result` starts at More because the tick loop runs only while it holds that value. A run that
// uses up its ticks keeps More, so a test expecting Finished fails.
struct Outcome {
    StepResult result = StepResult::More;
    std::uint32_t imported = 0, skipped = 0, converted = 0;
};

// Sets up one mail owner and one forum database, "TARGET", with the request pointing at the forum.
// A test that wants mail stored must change both ImpTargetKind and ImpTargetName, as the table
// test does for kind 2.
class CisReadersImport : public importtest::ImportRunSetup {
  protected:
    void SetUp() override {
        ImportRunSetup::SetUp();
        addMailOwner("Home Mail");
        addDatabase(14, "TARGET", 4, 1);
        makeDir("data/F3");
        makeDir("data/F4");
        std::uint8_t unused = 0;
        rt::Str<60> a, b;
        OwnAddress(2, 13, unused, a, b);
        ImpMailMsg = ImpForumMsg = ImpNewsMsg = 1;
        ImpTargetKind = 1;
        ImpTargetName = "TARGET";
    }

    // Runs one whole import of `names` from in/, where the files must already lie. The request
    // travels through globals, so they are filled before the run is made. The counters are read
    // after close(). Callers compare them with figures for a single file, so they rely on each run
    // starting its counts afresh.
    Outcome import(const char* type, const std::string& names) {
        ImpFileType = type;
        ImpPath = sys("in");
        ImpSelMethod = 2;
        ImpFileNames = names;
        Outcome out;
        {
            // The view is declared before the run that is given it, and so is destroyed after it.
            qy::import::ImportView view;
            ImportRun run(view);
            run.start();
            // The limit of 100,000 ticks turns an import that never ends into a failed check
            // instead of a hanging test.
            for (int i = 0; i < 100'000 && out.result == StepResult::More; ++i) out.result = run.step();
            run.close();
        }
        out.imported = ImportCounters.imported;
        out.skipped = ImportCounters.skipped;
        out.converted = ImportCounters.converted;
        return out;
    }
};

db::Row row(std::map<std::string, std::string> cells) {
    db::Row r;
    r.cells = std::move(cells);
    return r;
}

// The cases share the two databases, and what one stores is still there for the next. They also
// share the file name F, so each case carries a writer that runs just before its own import.
// Writing all the files up front would leave only the last one of each name.
TEST_F(CisReadersImport, AFileOfEachTypeIsStored) {
    struct Case {
        const char* type;
        std::uint8_t targetKind;
        std::function<void()> write;  // into in/, the file named "F" + extension
        const char* names;
        std::uint32_t imported, skipped;
    };
    const std::string in = os("in");
    const auto capture = [&](const std::string& text) {
        // The inner lambda copies the path and text because it runs later, when the argument
        // `text` may be gone. The unnamed stream is destroyed at the end of the statement, which
        // flushes and closes the file before the import opens it.
        return [in, text] { std::ofstream(in + "/F.TXT", std::ios::binary | std::ios::trunc) << text; };
    };
    cg::Message m;
    // Two messages that differ only in their number, in one file, so a forum case expects 2
    // imported.
    const auto forum = [&](const char* type) {
        cg::Message second = m;
        second.number = "12346";
        return capture(cg::crlf(cg::forumMessage(type, m)) + cg::crlf(cg::forumMessage(type, second)));
    };
    // Each type's mails differ from the others', which the store would take as the same mails.
    const auto mail = [&](const char* type) {
        cg::Message received = m;
        received.subject = type;
        cg::Message sent = received;
        sent.sent = true;
        return capture(cg::crlf(cg::mailMessage(type, received)) + cg::crlf(cg::mailMessage(type, sent)));
    };
    // The second row has message number 0 and no other cell. It is the one skipped in the first
    // case, which expects 1 imported and 1 skipped.
    const std::vector<db::Row> cco = {
        row({{"MSG_NUMBER", "101"},
             {"MSG_DATE", "19920105"},
             {"MSG_SUBJEC", "Roses"},
             {"MSG_SENDER", "Joe"},
             {"MSG_SENDID", "76543,210"},
             {"MSG_RECVR", "All"},
             {"MSG_SECTNO", "3"},
             {"MSG_SECT", "General"},
             {"MSG_TEXT", "Text"}}),
        row({{"MSG_NUMBER", "0"}}),
    };
    // The mail layout of the same type: CISCOMM appears twice in the cases, once with these
    // columns and target kind 2.
    const std::vector<db::Row> cma = {
        row({{"MSG_DATE", "19920105"},
             {"MSG_TIME", "10:00"},
             {"MSG_SUBJEC", "Hi"},
             {"MSG_SENDER", "Joe"},
             {"MSG_SENDID", "joe@example.org"},
             {"MSG_RECVR", "Me"},
             {"MSG_RECVID", "me@home.org"},
             {"MSG_TEXT", "Mail"}}),
    };
    // `text` goes into the subject as well as the body, so rows with different texts differ in
    // both. It is a std::string because one case passes a NUL inside it: "a\0b" built with length
    // 3 keeps all three bytes.
    const auto hre = [](const char* internal, const char* number, const std::string& text) {
        return row({{"INTERNAL", internal},
                    {"FORUM_NAME", "cooking"},
                    {"MSG_NUMBER", number},
                    {"SEC_NUMBER", "1"},
                    {"SEC_NAME", "Recipes"},
                    {"SUBJECT", "Soup " + text},
                    {"SEND_ID", "joe@example.org"},
                    {"SEND_NAME", "Joe"},
                    {"RECV_ID", "me@home.org"},
                    {"MSG_DATE", "05-Jan-92"},
                    {"MSG_TIME", "9:15"},
                    {"MSG_TEXT", text}});
    };
    // The returned lambda holds copies of the columns, rows and memo kind, since these parameters
    // end with the call while the table is built only when the case is run.
    const auto table = [&](std::vector<db::Column> columns, std::vector<db::Row> rows, db::Memo memo) {
        return [=] { db::save(db::build(memo, columns, rows), memo, in, "F"); };
    };
    // The second row has an empty MSG_EXTRA and so no header to read; it accounts for the 1
    // skipped of the OUI case.
    const std::vector<db::Row> oui = {
        row({{"MSG_EXTRA", "From: joe@example.org\r\nTo: me@home.org\r\nSubject: Hi\r\n"},
             {"MSG_BODY", "Body"}}),
        row({{"MSG_EXTRA", ""}, {"MSG_BODY", "no header"}}),
    };
    // The two NavCIS types differ in what they accept: rows 0/0 and 5/77 both count as imported
    // for 1.6x, while for 1.7x- the rows 0/0 and 5/0 give one imported and one skipped.
    const Case cases[] = {
        {"CISCOMM", 1, table(db::ccoColumns(), cco, db::Memo::Dbt), "F.DBF", 1, 1},
        {"CISCOMM", 2, table(db::cmaColumns(), cma, db::Memo::Fpt), "F.DBF", 1, 0},
        {"NavCIS 1.6x", 1,
         table(db::hreColumns(), {hre("0", "0", std::string("a\0b", 3)), hre("5", "77", "c")}, db::Memo::Dbt),
         "F.DBF", 2, 0},
        {"NavCIS 1.7x-", 1,
         table(db::hreColumns(), {hre("0", "0", "a\nb"), hre("5", "0", "c")}, db::Memo::Fpt), "F.DBF", 1, 1},
        {"OUI", 1, table(db::ouiColumns(), oui, db::Memo::Fpt), "F.DBF", 1, 1},
        {"OzCIS", 1, forum("OzCIS"), "F.TXT", 2, 0},
        {"OzWin I", 2, mail("OzWin I"), "F.TXT", 2, 0},
        {"OzWin II", 2, mail("OzWin II"), "F.TXT", 2, 0},
        {"TAPCIS 5.x", 1, forum("TAPCIS 5.x"), "F.TXT", 2, 0},
        {"TAPCIS 6.x", 2, mail("TAPCIS 6.x"), "F.TXT", 2, 0},
        {"AUTOSIG", 2, mail("AUTOSIG"), "F.TXT", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.targetKind));
        ImpTargetKind = c.targetKind;
        ImpTargetName = c.targetKind == 2 ? "Home Mail" : "TARGET";
        c.write();
        const Outcome o = import(c.type, c.names);
        EXPECT_EQ(o.result, StepResult::Finished);
        EXPECT_EQ(o.imported, c.imported);
        EXPECT_EQ(o.skipped, c.skipped);
    }
    // The same forum file again: every message was imported before.
    ImpTargetKind = 1;
    ImpTargetName = "TARGET";
    // The first call makes the writer and the second runs it. F.TXT must be written again because
    // the later capture cases have replaced its contents.
    forum("OzCIS")();
    const Outcome again = import("OzCIS", "F.TXT");
    EXPECT_EQ(again.imported, 0u);
    EXPECT_EQ(again.skipped, 2u);
}

// The block number is put in as raw field bytes, four blanks and six digits filling ten
// characters. The other cells name columns of both table layouts the next test builds, so one row
// serves both.
db::Row damaged(const char* number) {
    db::Row r = row({{"MSG_NUMBER", number}, {"INTERNAL", "5"}, {"FORUM_NAME", "x"}});
    r.raw["MSG_TEXT"] = "    999999";  // a memo block far past the memo file's end
    return r;
}

TEST_F(CisReadersImport, UnreadableRowsOfDbaseTables) {
    const std::string in = os("in");
    // CISCOMM counts every unreadable record and reads to the last.
    std::vector<db::Row> rows(6, damaged("5"));
    db::save(db::build(db::Memo::Dbt, db::ccoColumns(), rows), db::Memo::Dbt, in, "F");
    Outcome o = import("CISCOMM", "F.DBF");
    EXPECT_EQ(o.result, StepResult::Finished);
    EXPECT_EQ(o.imported, 0u);
    EXPECT_EQ(o.skipped, 6u);

    // NavCIS passes over four and ends the file at the fifth.
    std::vector<db::Row> hre(5, damaged("5"));
    db::Row good = row({{"MSG_NUMBER", "6"}, {"INTERNAL", "5"}, {"FORUM_NAME", "x"}, {"MSG_TEXT", "t"}});
    // With D for damaged and G for good, the rows become D D G D D D G. The first G is imported,
    // the fifth D is the sixth row, and the last G is never reached, hence 1 imported. The good
    // row does not restart the count: after it only three damaged rows follow, which would not end
    // the file.
    hre.insert(hre.begin() + 2, good);
    hre.push_back(good);
    db::save(db::build(db::Memo::Dbt, db::hreColumns(), hre), db::Memo::Dbt, in, "F");
    o = import("NavCIS 1.7x-", "F.DBF");
    EXPECT_EQ(o.result, StepResult::Finished);
    EXPECT_EQ(o.imported, 1u);
    // Unlike CISCOMM, NavCIS does not add the damaged rows it passes over to the skipped count.
    EXPECT_EQ(o.skipped, 0u);

    // A table without its memo file is reported and skipped.
    db::save(db::build(db::Memo::Fpt, db::ouiColumns(), {row({{"MSG_EXTRA", "x"}})}), db::Memo::Fpt, in, "F",
             false);
    // The `false` given to save() leaves the memo file out. The tables saved earlier in this test
    // used the other memo kind, so they leave no matching one behind.
    o = import("OUI", "F.DBF");
    EXPECT_EQ(o.converted, 0u);
    EXPECT_EQ(o.imported, 0u);
}

TEST_F(CisReadersImport, ACaptureFileOfNoKindIsRefused) {
    std::ofstream(os("in/F.TXT"), std::ios::binary | std::ios::trunc) << "Nothing\r\nof a capture file\r\n";
    const Outcome o = import("OzCIS", "F.TXT");
    EXPECT_EQ(o.converted, 0u);
    EXPECT_EQ(o.imported, 0u);
    // A refused file adds nothing to the skipped count, which is about messages and not files.
    EXPECT_EQ(o.skipped, 0u);
}

}  // namespace
