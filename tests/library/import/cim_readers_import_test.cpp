// The online service's file types imported end to end: the import process driven tick by tick
// with the real readers and storing, one file of each type, and the filing cabinet's own steps
// (its first-pass caption and the warning for a file that is none).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/import_request.h"
#include "runtime/headless/headless.h"
#include "tests/fixtures/cis_gen.h"
#include "tests/library/import/import_run_support.h"

namespace {

using qy::import::ImportRun;
using qy::import::StepResult;
namespace hl = rt::headless;

// Collects the captions a run announces, which import() then hands to the tests in its RunResult.
// A caption equal to the one before is dropped, because a run may announce the same step on many
// ticks: A, A, B, A is kept as A, B, A. The order of the steps and a return to an earlier one
// therefore stay visible.
struct CaptionView : qy::import::ImportView {
    std::vector<std::string> captions;
    void caption(std::string_view t) override {
        if (captions.empty() || captions.back() != t) captions.emplace_back(t);
    }
};

struct RunResult {
    // Must start as More, or the loop in import() would not take a single step. It is still More
    // afterwards if the run did not end within the allowed steps.
    StepResult result = StepResult::More;
    std::uint32_t imported = 0, skipped = 0;
    std::vector<std::string> captions, boxes;
};

class CimReadersImport : public importtest::ImportRunSetup {
  protected:
    // "Home Mail" must exist before a test runs, as import() names it as the target for kind 2.
    void SetUp() override {
        ImportRunSetup::SetUp();
        addMailOwner("Home Mail");
        makeDir("data/F3");
    }

    // Writes the files, fills the global import request, drives one run to its end and gathers
    // what it left behind. The input files are removed afterwards but stored messages remain, so a
    // second call in the same test meets them again.
    RunResult import(const std::string& type, std::uint8_t targetKind,
                     const std::vector<std::pair<std::string, std::string>>& files) {
        ImpFileType = type;
        ImpTargetKind = targetKind;
        ImpTargetName = targetKind == 2 ? "Home Mail" : "CIS:GARDEN";
        ImpSelMethod = 2;
        std::string names;
        for (const auto& [name, bytes] : files) {
            // The stream is a temporary that closes at the end of this statement, so the bytes are
            // on disk before the run opens the file. Binary mode keeps line ends as given.
            std::ofstream(os("in/" + name), std::ios::binary | std::ios::trunc) << bytes;
            // The request takes bare names joined by semicolons, as in "FCABINET.DAT;OTHER.DAT",
            // without the "in/" folder.
            names += (names.empty() ? "" : ";") + name;
        }
        ImpFileNames = names;
        std::uint8_t unused = 0;
        rt::Str<60> a, b;
        OwnAddress(2, 13, unused, a, b);
        // Has to stay ahead of the run, whose message boxes are read from the headless runtime
        // further down.
        hl::reset();
        RunResult out;
        CaptionView view;
        {
            // The inner block ends the run's life before its results are collected, while the view
            // is declared outside it and outlives the run.
            ImportRun run(view);
            run.start();
            // The limit turns a run that never finishes into a failed check on the result instead
            // of a test that hangs.
            for (int i = 0; i < 100'000 && out.result == StepResult::More; ++i) out.result = run.step();
            run.close();
        }
        out.imported = ImportCounters.imported;
        out.skipped = ImportCounters.skipped;
        out.captions = view.captions;
        for (const hl::ShownMessageBox& box : hl::messageBoxes()) out.boxes.push_back(box.box.text);
        for (const auto& [name, bytes] : files) std::remove(os("in/" + name).c_str());
        return out;
    }
};

// The sender is not the mailbox owner, so this is a received mail and imports as one message; a
// sent mail would give one for each recipient.
fixtures::CimMail cimMail() {
    fixtures::CimMail m;
    m.subject = "Budget";
    m.senderName = "Joe Bloggs";
    m.senderAddress = "76543,210";
    m.to = {{"Me", "me@home.org"}};
    m.text = "the budget";
    return m;
}

TEST_F(CimReadersImport, EachTypeStoresItsMessages) {
    fixtures::CimForum forum;
    forum.subject = "Roses";
    forum.senderName = "Joe";
    forum.senderAddress = "76543,210";
    forum.receiverName = "All";
    forum.number = 4711;
    forum.section = 2;
    forum.sectionName = "Flowers";
    forum.forum = "CIS:GARDEN";
    forum.text = "red";
    fixtures::CimThread thread;
    thread.section = 3;
    thread.forum = "CIS:GARDEN";
    thread.sectionName = "Trees";
    thread.subject = "Pruning";
    for (std::uint32_t k = 0; k < 3; ++k)
        thread.messages.push_back({5000 + k, 0, 1, 2, 1995, "Ann", "76543,211", "All", "", "cut"});
    // The kind picks the target in import(): 2 is the mailbox, and the 1 used in the other rows is
    // the forum.
    struct Case {
        const char* type;
        std::uint8_t kind;
        std::vector<std::pair<std::string, std::string>> files;
        std::uint32_t imported;
    };
    // The thread is imported under the mail target and its three messages still count, so a forum
    // file does not need a forum target.
    const Case cases[] = {
        {"NavCIS Save format", 1, {{"f.sav", fixtures::SaveFile(1, 30, 5)}}, 30},
        {"NavCIS Save format", 2, {{"m.sav", fixtures::SaveFile(2, 20, 5)}}, 20},
        {"GoldenCompass", 1, {{"f.msg", fixtures::CompassFile(1, 25)}}, 25},
        {"GoldenCompass", 2, {{"m.msg", fixtures::CompassFile(2, 10)}}, 10},
        {"WinCIM", 2, {{"a.thd", fixtures::CimThreadFile(thread)}}, 3},
        {"DOSCIM", 2, {{"a.msg", fixtures::CimMailFile(cimMail())}}, 1},
        {"CSNav", 1, {{"a.plx", fixtures::CimForumFile(forum)}}, 1},
    };
    // The rows store into the same database, so a new row needs message numbers not used before in
    // its forum; a known message would count as skipped, as the repeat at the end shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.kind));
        const RunResult r = import(c.type, c.kind, c.files);
        EXPECT_EQ(r.result, StepResult::Finished);
        EXPECT_EQ(r.imported, c.imported);
        EXPECT_EQ(r.skipped, 0u);
        EXPECT_TRUE(r.boxes.empty()) << (r.boxes.empty() ? "" : r.boxes[0]);
    }
    // Given again, the forum messages are known and the mails duplicates.
    const RunResult again = import("CSNav", 1, {{"a.plx", fixtures::CimForumFile(forum)}});
    EXPECT_EQ(again.imported, 0u);
    EXPECT_EQ(again.skipped, 1u);
}

TEST_F(CimReadersImport, TheFilingCabinetPassesFirstAndWarnsOfAFileThatIsNone) {
    const RunResult r =
        import("CompuServe 3.x", 2,
               {{"FCABINET.DAT", fixtures::CabinetFile(60'000)}, {"OTHER.DAT", "not a cabinet at all"}});
    EXPECT_EQ(r.result, StepResult::Finished);
    EXPECT_GT(r.imported, 20u);
    // The rejected file shows up only as a message box; the skipped count stays at zero.
    EXPECT_EQ(r.skipped, 0u);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0],
              sys("in\\OTHER.DAT") + " is not a CompuServe 3.x file!\r\nThis file will be skipped!");
    // Other captions are left out, as only the two passes matter here. Each must appear once and
    // in this order, so the file that is no cabinet may not start a further first pass.
    std::vector<std::string> passes;
    for (const std::string& c : r.captions)
        if (c.starts_with("Pre-import")) passes.push_back(c);
    EXPECT_EQ(passes, (std::vector<std::string>{"Pre-import first pass", "Pre-import message conversion"}));
}

}  // namespace
