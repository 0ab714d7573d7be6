// Files of the newsreader and mail client types imported end to end, the import process driven
// tick by tick with the real readers and storing: each message in a database of its kind, the
// databases' counts right.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "runtime/core/error.h"
#include "tests/fixtures/news_gen.h"
#include "tests/library/import/import_run_support.h"

namespace {

using qy::import::ImportRun;
using qy::import::StepResult;

// One database as an import leaves it. The count has two sources: a mail database counts its Mail
// rows, whose subjects are kept as well; the other kinds take the record count of MsgNmbr and
// leave subjects empty.
struct Database {
    std::string name;
    int type = 0;
    long messages = 0;
    std::vector<std::string> subjects;
};

// Fixture that runs a whole import and then reads the databases back from disk. The request aims
// at the mail database "Home Mail", yet forum and newsgroup messages still go to databases of
// their own kind, which the test checks.
class NewsReadersImport : public importtest::ImportRunSetup {
  protected:
    void SetUp() override {
        ImportRunSetup::SetUp();
        addMailOwner("Home Mail");
        ImpTargetKind = 2;
        ImpTargetName = "Home Mail";
    }

    // Imports the file (and a Eudora mailbox's table of contents beside it) as `type`; the
    // databases that hold messages afterwards, by name.
    std::vector<Database> import(const char* type, const std::string& bytes, const std::string& toc = {}) {
        // Truncated on each call, so a second import in the same test reads the new bytes alone.
        std::ofstream(os("in/box.mbx"), std::ios::binary | std::ios::trunc) << bytes;
        if (!toc.empty()) std::ofstream(os("in/box.toc"), std::ios::binary | std::ios::trunc) << toc;
        ImpFileType = type;
        ImpPath = sys("in");
        ImpSelMethod = 2;
        ImpMasks = "*.*";
        ImpFileNames = "box.mbx";
        std::uint8_t unused = 0;
        rt::Str<60> a, b;
        // Operation 2 loads owner row 13 into the shared owner state before the run starts. The
        // two blank addresses and the result byte are there for the signature only.
        OwnAddress(2, 13, unused, a, b);
        StepResult result = StepResult::More;
        {
            // The inner scope ends the run before the view it refers to, and both before the
            // tables are opened again below.
            qy::import::ImportView view;
            ImportRun run(view);
            run.start();
            // Each step is one tick. The cap turns a run that never finishes into a failed check
            // on the result instead of a test that hangs.
            for (int i = 0; i < 100'000 && result == StepResult::More; ++i) result = run.step();
            run.close();
        }
        EXPECT_EQ(result, StepResult::Finished);
        // Copied at once, as the counters are global and the next import changes them.
        imported_ = ImportCounters.imported;
        skipped_ = ImportCounters.skipped;
        struct Row {
            std::uint32_t id, dir;
            std::uint8_t type;
            std::string name;
        };
        // The forum rows are copied out and Forums is closed before a database is selected, so the
        // second loop rests neither on the table's position nor on the buffer FOR.
        std::vector<Row> all;
        OP_CLOSE(1, TABLE::Forums);
        Forums.set();
        for (Forums.next(); rt::errorCode() == 0; Forums.next())
            all.push_back({FOR.ID, FOR.DIRNUMBER, FOR.TYPE, FOR.DESCRIPTION.str()});
        OP_CLOSE(0, TABLE::Forums);
        std::vector<Database> out;
        for (const Row& r : all) {
            useDatabase(r.id, r.dir, r.type);
            Database d{r.name, r.type, 0, {}};
            if (r.type == 2) {
                OP_CLOSE(1, TABLE::Mail, TABLE::MsgText, TABLE::Person);
                for (const MailBuffer& m : rows(Mail, MAI)) d.subjects.push_back(m.SUBJECT.str());
                d.messages = static_cast<long>(d.subjects.size());
                if (d.messages > 0) expectCountsOfMessages(r.id, 2);
                OP_CLOSE(0, TABLE::Mail, TABLE::MsgText, TABLE::Person);
            } else {
                OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Person, TABLE::Threads, TABLE::Sections);
                d.messages = MsgNmbr.records();
                if (d.messages > 0) expectCountsOfMessages(r.id, r.type);
                OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Person, TABLE::Threads, TABLE::Sections);
            }
            // An error code left by reading one database must not be taken for one of the next.
            rt::clearError();
            // Empty databases are left out, so one that gets its first messages later is missing
            // from the earlier list. The caller treats such a database as changed.
            if (d.messages > 0) out.push_back(d);
        }
        return out;
    }

    std::uint32_t imported_ = 0, skipped_ = 0;
};

long total(const std::vector<Database>& dbs) {
    long n = 0;
    for (const Database& d : dbs) n += d.messages;
    return n;
}

TEST_F(NewsReadersImport, EachTypeStoresItsMessagesInDatabasesOfTheirKind) {
    using fixtures::NewsFileKind;
    struct Case {
        const char* type;
        NewsFileKind kind;
        int databaseType;  // 1 forum, 2 mail, 3 newsgroup
    };
    const Case cases[] = {
        {"VirtualAccess", NewsFileKind::VirtualAccess, 1}, {"Agent News", NewsFileKind::AgentNews, 3},
        {"Unix News", NewsFileKind::UnixNews, 3},          {"IE News", NewsFileKind::IENews, 3},
        {"Outlook Express News", NewsFileKind::IENews, 3}, {"Eudora", NewsFileKind::Eudora, 2},
    };
    const std::size_t kSize = 8'000;
    std::vector<Database> before;
    std::uint64_t seed = 11;
    // Each file's messages again store nothing.
    {
        // Seed 99 lies outside the seeds 12 to 17 of the loop below, which gives those cases files
        // of their own.
        const fixtures::GeneratedFile f = fixtures::GenerateNewsFile(NewsFileKind::IENews, kSize, 99);
        const long first = total(import("IE News", f.bytes));
        EXPECT_EQ(imported_, f.messages);
        EXPECT_EQ(total(import("IE News", f.bytes)), first);
        EXPECT_EQ(imported_, 0u);
        // An empty file adds nothing, so this call only lists the databases as they stand, the
        // starting point for the first difference.
        before = import("Unix News", "");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const fixtures::GeneratedFile f = fixtures::GenerateNewsFile(c.kind, kSize, ++seed);
        const std::vector<Database> dbs = import(c.type, f.bytes, f.toc);
        EXPECT_EQ(imported_, f.messages);
        EXPECT_EQ(skipped_, 0u);
        // Databases pile up from case to case, so the growth is compared and not the total.
        EXPECT_EQ(total(dbs) - total(before), static_cast<long>(f.messages));
        for (const Database& d : dbs) {
            const auto was = std::find_if(before.begin(), before.end(),
                                          [&](const Database& b) { return b.name == d.name; });
            // Only a new database or one with another count was touched by this case. Those filled
            // by earlier cases may be of another kind: the forums of the first case are still
            // listed when the newsgroup cases run.
            if (was == before.end() || was->messages != d.messages) {
                EXPECT_EQ(d.type, c.databaseType) << d.name;
            }
        }
        before = dbs;
    }
}

}  // namespace
