// The import process driven tick by tick without its window: conversion of the input files
// through a plugged reader, the ways it passes a file over, and the ends of a run.

#include "library/import/import_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/settings.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/dialogs.h"
#include "tests/library/import/import_run_support.h"

namespace {

using importtest::ImportRunSetup;
using importtest::LineReader;
using importtest::PluggedReader;
using qy::import::ImportRun;
using qy::import::ImportView;
using qy::import::StepResult;
namespace st = qy::import::state;
namespace hl = rt::headless;

// Keeps what a run shows, so tests can check it without a window. Captions and ranges pile up in
// call order, so `back()` is the latest and `front()` the first; `filePrompt` holds just the last
// file prompt, and the second prompt text is dropped.
struct RecordingView : ImportView {
    std::vector<std::string> captions;
    std::string filePrompt;
    bool countersEnabled = false;
    std::vector<long> ranges;
    void caption(std::string_view t) override { captions.emplace_back(t); }
    void prompts(std::string_view file, std::string_view) override { filePrompt = file; }
    void enableCounters() override { countersEnabled = true; }
    void progressRange(long high) override { ranges.push_back(high); }
};

// Holds one reader, view and run per test. The tests plug `reader_.entry()`, which captures the
// address of `reader_`, through a `PluggedReader` local to the test body; that local is gone, and
// the former reader back in place, before the fixture's members are destroyed.
class ImportRunTest : public ImportRunSetup {
  protected:
    // The run is closed before the base fixture closes the tables. Some tests have already closed
    // `run_` in their body, so `close` must bear a second call, and also a call on a run that was
    // never started.
    void TearDown() override {
        run_.close();
        ImportRunSetup::TearDown();
    }
    // Ticks until the run leaves `until` states behind or ends; the last result.
    StepResult tickUntil(std::uint8_t stopAt) {
        // The bound turns a run that hangs into a failed test. `More` is returned then too, so a
        // caller expecting `More` sees no difference itself; the `ADD_FAILURE` is what fails the
        // test.
        for (int i = 0; i < 10'000; ++i) {
            // The state is compared before the step, so the run stops with `stopAt` reached but
            // not yet carried out. `More` therefore means the stop was reached, and another value
            // means the run ended first.
            if (run_.state == stopAt) return StepResult::More;
            const StepResult r = run_.step();
            if (r != StepResult::More) return r;
        }
        ADD_FAILURE() << "the run does not end";
        return StepResult::More;
    }
    // 255 serves as a stop that is not met while the run still returns `More`, so the loop goes on
    // until `step` reports an end.
    StepResult runToEnd() { return tickUntil(255); }
    // Another run from its start to its end; the last result.
    static StepResult startAndRun(ImportRun& run) {
        // Running out of ticks adds no failure here: `More` comes back, and the caller's
        // comparison with `Finished` has to catch it. Closing the run is also left to the caller.
        run.start();
        StepResult r = StepResult::More;
        for (int i = 0; i < 10'000 && r == StepResult::More; ++i) r = run.step();
        return r;
    }
    // Lists the boxes in the order shown. Tests that loop over cases call `hl::reset()` first, so
    // that index 0 belongs to the case at hand.
    static std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const hl::ShownMessageBox& b : hl::messageBoxes()) texts.push_back(b.box.text);
        return texts;
    }

    LineReader reader_;
    // Declared before `run_`, which is built on it and reports to it; members are destroyed in
    // reverse order, so the view outlives the run.
    RecordingView view_;
    ImportRun run_{view_};
};

// Both lines name a database closed to imports, so `stageLine` counts them as skipped: 2. The
// empty file still gets its initialise call, which makes `files` 2, and its first work call ends
// it because no line is left. The database count stays at the two from `SetUp`.
TEST_F(ImportRunTest, FilesWithoutAnAcceptedMessageEndTheRunAndMakeNoDatabase) {
    PluggedReader plug("VirtualAccess", reader_.entry());
    writeInput("closed.txt", {"Closed Forum;101", "Closed Forum;102"});
    writeInput("empty.txt", {});
    chooseFiles("closed.txt;empty.txt");
    run_.start();
    EXPECT_EQ(runToEnd(), StepResult::Finished);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.text, "No messages found in selected file(s)!\r\nImport unsuccessful!");
    EXPECT_EQ(boxes()[0].box.title, "Warning!");
    EXPECT_EQ(view_.captions.back(), "No messages to import!");
    EXPECT_EQ(ImportCounters.skipped, 2u);
    EXPECT_EQ(reader_.files, 2);
    run_.close();
    EXPECT_EQ(databases(), 2);
    EXPECT_FALSE(exists("data/F3"));
    EXPECT_FALSE(exists("TEMP/IDX010.TPS")) << "the staging tables go with the run";
}

// The missing name stands between two good ones, to show that the run carries on after it. `a.txt`
// gives 3 records and `b.txt` 1, hence 4. With two lines per call, `a.txt` takes two work calls,
// and the reader reports positions 26 and 39 (12 characters and a newline per line).
TEST_F(ImportRunTest, AMissingFileIsReportedAndTheOthersAreStaged) {
    PluggedReader plug("VirtualAccess", reader_.entry());
    writeInput("a.txt", {"CIS:GARDEN;1", "CIS:GARDEN;2", "CIS:GARDEN;3"});
    writeInput("b.txt", {"CIS:NEW;7"});
    chooseFiles("a.txt;gone.txt;b.txt");
    run_.start();
    // Stopping here leaves conversion complete and the staged records still in `NewHR`, where they
    // can be counted.
    EXPECT_EQ(tickUntil(st::kNextDatabase), StepResult::More);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"The file " + sys("in") +
                                                   "\\gone.txt does not exist and will be skipped!"});
    EXPECT_EQ(boxes()[0].box.title, " Import Error ");
    EXPECT_EQ(ImportCounters.converted, 4u);
    EXPECT_EQ(NewHR.records(), 4);
    EXPECT_EQ(run_.databases.records(), 2u) << "the existing forum and the new one, both touched";
    EXPECT_EQ(view_.filePrompt, " Importing from: ");
    EXPECT_TRUE(view_.countersEnabled);
    EXPECT_EQ(view_.captions.back(), "Importing messages");
    EXPECT_EQ(ImportFileField.clipped(), "Temporary File");
    EXPECT_EQ(view_.ranges.back(), 4) << "the bar counts the staged records";
    EXPECT_GT(counter(), 300000u) << "the counter taken is stored again";
}

// `SetUp` gives a path without a trailing backslash; this one has it. The expected text has a
// single backslash before the name in both cases. The result of `runToEnd` is ignored because only
// the first box matters.
TEST_F(ImportRunTest, ADriveRootJoinsItsNamesWithoutASecondSeparator) {
    PluggedReader plug("VirtualAccess", reader_.entry());
    ImpPath = sys("in") + "\\";
    chooseFiles("gone.txt");
    run_.start();
    runToEnd();
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_EQ(boxTexts()[0], "The file " + sys("in") + "\\gone.txt does not exist and will be skipped!");
}

// Method 1 looks in one directory and method 0 in the whole tree, while `SetUp` chooses 2, the
// list of names. `notes.doc` exists but does not match the mask, so a run that wrongly used the
// old name list would call the reader and raise `files` above 0.
TEST_F(ImportRunTest, DirectoriesWithoutAMatchingFileEndTheRun) {
    struct Case {
        const char* name;
        std::uint8_t method;
    };
    const Case cases[] = {{"one directory", 1}, {"a tree", 0}};
    PluggedReader plug("VirtualAccess", reader_.entry());
    makeDir("in/sub/deeper");
    writeInput("notes.doc", {"CIS:GARDEN;1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        // Each case gets a run of its own. The fixture's `run_` is not started here, just closed
        // by `TearDown`.
        ImportRun run(view_);
        ImpSelMethod = c.method;
        // Path, masks and names are set again for each case, so that the second does not depend on
        // what the first run left in these globals.
        ImpPath = sys("in");
        ImpMasks = "*.txt";
        ImpFileNames = "notes.doc";  // an earlier listing must not be taken for this one
        run.start();
        StepResult r = StepResult::More;
        for (int i = 0; i < 100 && r == StepResult::More; ++i) r = run.step();
        EXPECT_EQ(r, StepResult::Finished);
        EXPECT_EQ(reader_.files, 0);
        EXPECT_EQ(boxTexts(),
                  std::vector<std::string>{"No messages found in selected file(s)!\r\nImport unsuccessful!"});
        run.close();
    }
}

// `top.txt` holds one message and `sub/low.txt` two, which makes 3 converted from 2 files.
// `other.doc` lies in a visited directory but fails the mask, so its message must not be counted.
TEST_F(ImportRunTest, ATreeIsReadDirectoryByDirectory) {
    PluggedReader plug("VirtualAccess", reader_.entry());
    makeDir("in/sub");
    writeInput("top.txt", {"CIS:GARDEN;1"});
    writeInput("sub/low.txt", {"CIS:GARDEN;2", "CIS:GARDEN;3"});
    writeInput("sub/other.doc", {"CIS:GARDEN;4"});
    ImpSelMethod = 0;
    ImpMasks = "*.txt";
    run_.start();
    EXPECT_EQ(tickUntil(st::kNextDatabase), StepResult::More);
    EXPECT_EQ(reader_.files, 2);
    EXPECT_EQ(ImportCounters.converted, 3u);
    EXPECT_TRUE(boxes().empty());
}

// A work call that returns false must have moved the position, or the run gives the file up;
// otherwise such a reader would keep it in conversion for ever. Two files with one initialise and
// one work call each make the 4 calls.
TEST_F(ImportRunTest, AReaderCallThatMovesNothingEndsItsFile) {
    int calls = 0;
    ReaderEntry stuck;
    stuck.raw = [&calls](std::uint8_t&, ImportDbQueue&, std::uint32_t&, double&) {
        ++calls;
        return false;
    };
    PluggedReader plug("VirtualAccess", std::move(stuck));
    writeInput("a.txt", {"CIS:GARDEN;1"});
    writeInput("b.txt", {"CIS:GARDEN;2"});
    chooseFiles("a.txt;b.txt");
    run_.start();
    EXPECT_EQ(runToEnd(), StepResult::Finished);
    EXPECT_EQ(calls, 4) << "each file: its initialise call and one work call";
}

TEST_F(ImportRunTest, FilesOfTheWrongKindArePassedOver) {
    int work = 0;
    ReaderEntry cs3;
    // Returning true from the initialise call (sub-state 199) is how this reader says that the
    // file is not of its kind; `LineReader` returns false there.
    cs3.raw = [](std::uint8_t& subState, ImportDbQueue&, std::uint32_t&, double&) { return subState == 199; };
    ReaderEntry capture;
    capture.capture = [&work](std::uint8_t& subState, ImportDbQueue&, std::uint32_t&, std::uint8_t) {
        // Counts calls after the initialise pass. The check at the end of the test wants 0: once
        // the type is refused, the reader must not be asked for messages.
        if (subState != 199) ++work;
        return true;
    };
    // Type 0 makes the run refuse the file; the next test returns 1 and is accepted.
    capture.captureType = [] { return std::uint8_t{0}; };
    PluggedReader plugCs3("CompuServe 3.x", std::move(cs3));
    PluggedReader plugCapture("OzCIS", std::move(capture));
    writeInput("a.txt", {"anything"});
    chooseFiles("a.txt");
    const std::string path = sys("in") + "\\a.txt";
    struct Case {
        const char* type;
        std::string box;
    };
    const Case cases[] = {
        {"CompuServe 3.x", path + " is not a CompuServe 3.x file!\r\nThis file will be skipped!"},
        {"OzCIS", "Not a Forum message or mail file!\r\nMessages will not be imported!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        hl::reset();
        ImpFileType = c.type;
        ImportRun run(view_);
        run.start();
        StepResult r = StepResult::More;
        for (int i = 0; i < 100 && r == StepResult::More; ++i) r = run.step();
        EXPECT_EQ(r, StepResult::Finished);
        // The first box gives the reason for passing the file over. The second is the closing
        // warning that no messages were found, since the only file was skipped.
        ASSERT_EQ(boxTexts().size(), 2u);
        EXPECT_EQ(boxTexts()[0], c.box);
        run.close();
    }
    EXPECT_EQ(work, 0);
}

// A capture file is gone through twice: at sub-state 199 to find its type, then for its messages.
// Both passes read the shared `ASCFile` forward, so without a return to the top the line taken by
// the first pass would be missing from `lines`.
TEST_F(ImportRunTest, ACaptureFileIsReadAgainFromItsFirstLine) {
    std::vector<std::string> lines;
    ReaderEntry capture;
    capture.capture = [&lines](std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t&,
                               std::uint8_t kind) {
        // The kind is 0 during the first pass, when the type is not yet known, and afterwards the
        // 1 that `captureType` gives.
        EXPECT_EQ(kind, subState == 199 ? 0 : 1);
        ASCFile.next();
        // An error after `next` means there is no further line, and returning true ends the pass.
        if (rt::errorCode() != 0) return true;
        const std::string line(ASC.LINE.clipped());
        // Only lines read at sub-state 99 are recorded and staged; those of the first pass are
        // merely consumed.
        if (subState == 99) {
            lines.push_back(line);
            importtest::stageLine(line, queue);
        }
        return false;
    };
    capture.captureType = [] { return std::uint8_t{1}; };
    PluggedReader plug("OzCIS", std::move(capture));
    ImpFileType = "OzCIS";
    writeInput("a.txt", {"CIS:GARDEN;1", "CIS:GARDEN;2"});
    chooseFiles("a.txt");
    run_.start();
    EXPECT_EQ(tickUntil(st::kNextDatabase), StepResult::More);
    EXPECT_EQ(lines, (std::vector<std::string>{"CIS:GARDEN;1", "CIS:GARDEN;2"}));
    EXPECT_EQ(ImportCounters.converted, 2u);
}

TEST_F(ImportRunTest, ATypeWithoutItsReaderIsRefused) {
    importtest::Wizard wizard;
    // An empty entry takes away whatever reader the type has, and the destructor puts it back. The
    // wizard is started beforehand so that it is there to receive the event.
    const importtest::PluggedReader noReader("Gravity", {});
    ImpFileType = "Gravity";
    run_.start();
    EXPECT_EQ(run_.step(), StepResult::Aborted);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.text, "Gravity files cannot be imported yet.");
    EXPECT_EQ(boxes()[0].box.title, "Import Wizard");
    // `received` waits for the event rather than looking once, because the wizard logs it on its
    // own thread.
    EXPECT_TRUE(wizard.received(EVENT::WorkerDone));
}

TEST_F(ImportRunTest, NoCounterTellsTheWizardAndEnds) {
    PluggedReader plug("VirtualAccess", reader_.entry());
    importtest::Wizard wizard;
    // A counter of 0 means that no number can be taken. The reader is plugged in so that the run
    // is not refused for lacking one, and the first step must end it and still tell the wizard.
    setCounter(0);
    run_.start();
    EXPECT_EQ(run_.step(), StepResult::Aborted);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.text, "No access to Control File!\r\nImport will not proceed!\r\n");
    EXPECT_TRUE(wizard.received(EVENT::WorkerDone));
}

// No step is made: `start` alone takes the number from `GlobalRequest` and sets it to 0, so that a
// later start does not find it again. The two field texts are also in place before the first tick.
TEST_F(ImportRunTest, TheRequestsNavcisVersionIsTakenAndCleared) {
    GlobalRequest = 76;
    run_.start();
    EXPECT_EQ(run_.navcisVersion, 76);
    EXPECT_EQ(GlobalRequest, 0);
    EXPECT_EQ(ImportFileField.clipped(), "Temporary File");
    EXPECT_EQ(ImportTargetField.clipped(), "Temporary File");
}

TEST_F(ImportRunTest, AbortAsksOnlyOnceStoringHasBegun) {
    PluggedReader plug("VirtualAccess", reader_.entry());
    // Five lines at two per call need three work calls (2, 2 and 1), so the first of them cannot
    // finish the file and the abort request comes during conversion.
    writeInput("a.txt", {"CIS:GARDEN;1", "CIS:GARDEN;2", "CIS:GARDEN;3", "CIS:GARDEN;4", "CIS:GARDEN;5"});
    chooseFiles("a.txt");
    run_.start();
    EXPECT_EQ(tickUntil(st::kConvert), StepResult::More);
    run_.step();
    EXPECT_TRUE(run_.abortRequested());
    EXPECT_TRUE(boxes().empty()) << "conversion stores nothing: nothing to ask";

    ImportRun storing(view_);
    // The first run is closed before the second starts, since both work on the same global tables
    // and settings.
    run_.close();
    storing.start();
    StepResult r = StepResult::More;
    for (int i = 0; i < 100 && storing.state != st::kNextDatabase && r == StepResult::More; ++i)
        r = storing.step();
    // The loop can also stop because the run ended or the ticks ran out, so the state is checked
    // before the abort question is tried.
    ASSERT_EQ(storing.state, st::kNextDatabase);
    // The answer is set before the call that shows the box. No lets the run continue, while Yes,
    // set further down, lets the same request through.
    hl::answerMessageBox(rt::button::No);
    EXPECT_FALSE(storing.abortRequested());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "Import process interrupted");
    EXPECT_EQ(
        boxes()[0].box.text,
        "Stopping at this stage will cause message counts \r\nper section, thread and person to be "
        "incorrect.\r\nIf you do quit, please run the Count Messages process to correct the numbers! Are "
        "you sure you want to quit?");
    hl::answerMessageBox(rt::button::Yes);
    EXPECT_TRUE(storing.abortRequested());
    storing.close();
}

// `Mem.DoTask` 2 stands for a scheduled run. The result is 2 until the SaveFile step has run and 1
// from then on. A close request with result 2 changes `DoTask` to 6, while with result 1 it stays
// 2.
TEST_F(ImportRunTest, AScheduledRunShowsNoBoxHasItsResultAfterTheSaveFileStepAndACloseCancelsItBefore) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::uint8_t closeAt;  // the state at which the close request comes; 255 after the end
        std::uint8_t result;
        std::uint8_t doTask;
    };
    const Case cases[] = {
        {"no message at all", {"Closed Forum;101"}, 255, 2, 6},
        {"closed while storing", {"CIS:GARDEN;1", "CIS:GARDEN;2"}, st::kStore, 2, 6},
        {"closed after the SaveFile step", {"CIS:GARDEN;3", "CIS:GARDEN;4"}, 255, 1, 2},
    };
    PluggedReader plug("VirtualAccess", reader_.entry());
    std::int32_t on = 1;
    // Switches on the setting that shows the completion time, which would bring up a box in an
    // ordinary run. Together with the missing `gone.txt` this gives the run reasons for a box, and
    // none may appear.
    Konfig(7, 32, on);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        writeInput("a.txt", c.lines);
        chooseFiles("gone.txt;a.txt");
        Mem.DoTask = 2;
        RecordingView view;
        ImportRun run(view);
        run.start();
        StepResult r = StepResult::More;
        // Starts at 0 rather than 2, so that a result of 1 appearing before the run ever reached
        // `kSaveFileIndex` fails the check in the loop.
        std::uint8_t resultBefore88 = 0;
        for (int i = 0; i < 1000 && r == StepResult::More && run.state != c.closeAt; ++i) {
            if (run.state == st::kSaveFileIndex) resultBefore88 = run.result;
            r = run.step();
            if (run.result == 1) {
                EXPECT_EQ(resultBefore88, 2) << "1 only once the SaveFile step ran";
            }
        }
        EXPECT_EQ(r, c.closeAt == 255 ? StepResult::Finished : StepResult::More);
        EXPECT_EQ(run.result, c.result);
        // Comes after the end in the first and third case, and in the middle of storing in the
        // second, where the loop stopped at `kStore`.
        run.closeRequested();
        EXPECT_EQ(Mem.DoTask, c.doTask);
        run.close();
        EXPECT_TRUE(boxes().empty());
    }
}

// The first run notes the three messages in the SaveFile. In the second, `stageLine` finds them
// there and, without a re-import, passes them over: 3 skipped, 0 converted. That `imported` falls
// from 3 to 0 shows the counters start afresh with each run.
TEST_F(ImportRunTest, AForumFileImportedAgainIsSkippedAtConversion) {
    PluggedReader plug("VirtualAccess", reader_.entry());
    writeInput("a.txt", {"CIS:GARDEN;1", "CIS:GARDEN;2", "CIS:GARDEN;3"});
    chooseFiles("a.txt");
    run_.start();
    EXPECT_EQ(runToEnd(), StepResult::Finished);
    EXPECT_EQ(ImportCounters.imported, 3u);
    EXPECT_EQ(view_.captions.back(), "The import process has finished!");
    run_.close();

    // A view of its own, so that the last caption cannot be one left by the first run.
    RecordingView view;
    ImportRun again(view);
    EXPECT_EQ(startAndRun(again), StepResult::Finished);
    EXPECT_EQ(ImportCounters.skipped, 3u);
    EXPECT_EQ(ImportCounters.converted, 0u);
    EXPECT_EQ(ImportCounters.imported, 0u);
    EXPECT_EQ(view.captions.back(), "No messages to import!");
    // The caption is the one for an import without messages, yet no warning box comes up, unlike
    // in the test with the closed forum.
    EXPECT_TRUE(boxes().empty());
    again.close();
    // Looks into the database itself: the messages are there once, so the second run added
    // nothing. `OP_CLOSE` opens the table when given 1 and closes it when given 0.
    useDatabase(11, 1, 1);
    OP_CLOSE(1, TABLE::MsgNmbr);
    EXPECT_EQ(MsgNmbr.records(), 3);
    OP_CLOSE(0, TABLE::MsgNmbr);
}

// With `ImpNoMessages` at 2, `stageLine` counts each line as skipped, but only after
// `FindOrAddForum` has seen its forum name. The first file has 5 lines and makes 3 databases,
// since "new a" is "New A" in another case and CIS:GARDEN exists. The second makes only "New D",
// so the total is 2 + 3 + 1 = 6.
TEST_F(ImportRunTest, ARequestThatOnlyMakesDatabasesMakesEachOnceAndNeverReusesAnId) {
    PluggedReader plug("VirtualAccess", reader_.entry());
    ImpNoMessages = 2;
    struct Import {
        std::vector<std::string> lines;
        std::vector<std::string> made;
    };
    const Import imports[] = {
        {{"New A;1", "New B;1", "new a;2", "New C;1", "CIS:GARDEN;5"}, {"New A", "New B", "New C"}},
        {{"NEW B;2", "New D;1"}, {"New D"}},
    };
    std::map<std::string, ForumsBuffer> made;
    for (const Import& imp : imports) {
        hl::reset();
        writeInput("a.txt", imp.lines);
        chooseFiles("a.txt");
        RecordingView view;
        ImportRun run(view);
        EXPECT_EQ(startAndRun(run), StepResult::Finished);
        // A run that stores no message still counts as successful when making databases was all it
        // was asked for.
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(ImportCounters.skipped, imp.lines.size());
        EXPECT_EQ(ImportCounters.imported, 0u);
        EXPECT_TRUE(boxes().empty());
        run.close();
        for (const std::string& name : imp.made) {
            SCOPED_TRACE(name);
            OP_CLOSE(1, TABLE::Forums);
            // The buffer is cleared and given the name so that `get` looks the row up by its
            // description alone. The row is then copied into `made`, because the next lookup
            // overwrites `FOR`.
            FOR = ForumsBuffer{};
            FOR.DESCRIPTION = name;
            Forums.get(ForumsBuffer::AlphaKey);
            ASSERT_EQ(rt::errorCode(), 0) << "made at its first import";
            made[name] = FOR;
            OP_CLOSE(0, TABLE::Forums);
            EXPECT_TRUE(exists("data/F" + std::to_string(made[name].DIRNUMBER)));
        }
    }
    EXPECT_EQ(databases(), 6);
    // Seeded with the ids and directories of the two databases from `SetUp`, so a clash with those
    // is caught as well as one among the new rows. `insert` reports false in `second` for a value
    // already present.
    std::set<std::uint32_t> ids{11, 12}, dirs{1, 2};
    for (const auto& [name, row] : made) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ids.insert(row.ID).second) << "an id issued twice";
        EXPECT_TRUE(dirs.insert(row.DIRNUMBER).second) << "a directory used twice";
        // The stored counter must already be past each id issued; otherwise a later run could
        // issue the same id again.
        EXPECT_LT(row.ID, counter());
        useDatabase(row.ID, row.DIRNUMBER, row.TYPE);
        OP_CLOSE(1, TABLE::MsgNmbr);
        EXPECT_EQ(MsgNmbr.records(), 0);
        OP_CLOSE(0, TABLE::MsgNmbr);
    }
    EXPECT_GT(made["New D"].ID, made["New C"].ID);
}

// Three boxes are expected in order: the missing file, no messages found, and the time. The time
// itself varies, so only the beginning of the text and its last 8 characters are compared.
TEST_F(ImportRunTest, TheCompletionTimeIsShownWhenTheSettingAsksForIt) {
    PluggedReader plug("VirtualAccess", reader_.entry());
    chooseFiles("gone.txt");
    std::int32_t on = 1;
    Konfig(7, 32, on);
    run_.start();
    runToEnd();
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(boxes()[2].box.title, " Import Processing ");
    EXPECT_EQ(boxes()[2].box.text.rfind("The time for completion was: ", 0), 0u);
    EXPECT_EQ(boxes()[2].box.text.substr(boxes()[2].box.text.size() - 8), " seconds");
    EXPECT_FALSE(run_.abortAsks);
}

}  // namespace

namespace {

// A dBase III table of character columns, without memos; a row's first cell "*" marks it deleted.
void writeDbf(const std::string& path, const std::vector<std::pair<std::string, int>>& columns,
              const std::vector<std::vector<std::string>>& rows) {
    // Writes a number with its lowest byte first, as the dBase header wants it: a row count of 4
    // becomes 04 00 00 00.
    const auto le = [](std::string& s, std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Starts at 1 for the deletion mark that precedes each record. Two columns of 10 give 1 + 10 +
    // 10 = 21.
    std::size_t rowLength = 1;
    for (const auto& c : columns) rowLength += static_cast<std::size_t>(c.second);
    std::string t(32, '\0');
    t[0] = 0x03;
    t[1] = 124, t[2] = 1, t[3] = 15;
    le(t, 4, static_cast<std::uint32_t>(rows.size()), 4);
    // The header length covers the 32 fixed bytes, 32 for each column and the closing 0x0D: 97 for
    // two columns. Readers find the first record by it, so it must agree with what is appended
    // below.
    le(t, 8, static_cast<std::uint32_t>(32 + 32 * columns.size() + 1), 2);
    le(t, 10, static_cast<std::uint32_t>(rowLength), 2);
    for (const auto& c : columns) {
        std::string d(32, '\0');
        // Replaces as many bytes as it inserts, so the descriptor stays 32 bytes long. A name may
        // have at most 10 characters, which leaves the zero that ends it before the type at byte
        // 11.
        d.replace(0, c.first.size(), c.first);
        d[11] = 'C';
        d[16] = static_cast<char>(c.second);
        t += d;
    }
    t += '\x0D';
    for (const auto& r : rows) {
        const bool deleted = r[0] == "*";
        t += deleted ? '*' : ' ';
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // In a deleted row the "*" takes the first cell, so the values sit one place further
            // on: {"*", "b", "12"} gives the columns "b" and "12".
            std::string cell = r[deleted ? i + 1 : i];
            // Pads with spaces or cuts, so that each record has exactly the length given in the
            // header.
            cell.resize(static_cast<std::size_t>(columns[i].second), ' ');
            t += cell;
        }
    }
    t += '\x1A';
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a run opens it.
    std::ofstream(path, std::ios::binary) << t;
}

TEST_F(ImportRunTest, ADbaseTableIsReadRecordByRecordThroughItsTypesTable) {
    struct Case {
        const char* type;
        std::uint8_t targetKind;
        const char* column;
        // A function and not a value, because the buffer changes with each record and must be read
        // during the reader's call.
        std::function<std::string()> number;  // the column as the type's table buffer has it
        int table;
    };
    const Case cases[] = {
        {"OUI", 0, "MSG_NUMBER", [] { return std::string(OUI.MSG_NUMBER.clipped()); }, TABLE::OUI},
        {"CISCOMM", 1, "MSG_NUMBER", [] { return std::string(CCO.MSG_NUMBER.clipped()); }, TABLE::CCO},
        {"CISCOMM", 2, "MSG_NUMBER", [] { return std::string(CMA.MSG_NUMBER.clipped()); }, TABLE::CMA},
        {"NavCIS 1.7x-", 0, "SUBJECT", [] { return std::string(HRE.SUBJECT.clipped()); }, TABLE::HRE},
    };
    chooseFiles("msgs.dbf");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.targetKind));
        hl::reset();
        std::vector<std::string> seen;
        ReaderEntry entry;
        entry.record = [&](ImportDbQueue& queue, std::uint32_t&) {
            seen.push_back(c.number());
            // A blank column is recorded in `seen` but not staged, since `std::stoul` in
            // `stageLine` throws on an empty number.
            if (!seen.back().empty()) importtest::stageLine("CIS:GARDEN;" + seen.back(), queue);
        };
        PluggedReader plug(c.type, std::move(entry));
        ImpFileType = c.type;
        ImpTargetKind = c.targetKind;
        writeDbf(os("in/msgs.dbf"), {{"IDENTIFIER", 10}, {c.column, 10}},
                 {{"a", "11"}, {"*", "b", "12"}, {"c", "13"}, {"d", "14"}});
        RecordingView view;
        ImportRun run(view);
        run.start();
        // Stopping before anything is stored matters to the cases that follow: they stage the same
        // message numbers, which would be skipped had an earlier case imported them.
        for (int i = 0; i < 100 && run.state != st::kNextDatabase; ++i)
            ASSERT_EQ(run.step(), StepResult::More);
        EXPECT_EQ(seen, (std::vector<std::string>{"11", "13", "14"})) << "the deleted row is passed over";
        EXPECT_EQ(ImportCounters.converted, 3u);
        // The file's header says 4 rows, the deleted one included, yet the bar's range is 3.
        EXPECT_EQ(view.ranges.front(), 3) << "the bar counts the table's records";
        EXPECT_EQ(TableReferenceCount(c.table), 0);
        EXPECT_TRUE(boxes().empty());
        run.close();
    }
}

TEST_F(ImportRunTest, AnInputFileThatCannotBeOpenedIsPassedOver) {
    ReaderEntry oui;
    // Does nothing, as no record should reach it, but it has to be there: a type with an empty
    // entry is refused before any file is opened.
    oui.record = [](ImportDbQueue&, std::uint32_t&) {};
    PluggedReader plug("OUI", std::move(oui));
    ImpFileType = "OUI";
    // These 11 bytes are shorter than the 32 byte header of a table, so opening must fail.
    std::ofstream(os("in/bad.dbf"), std::ios::binary) << "not a table";
    chooseFiles("bad.dbf");
    run_.start();
    EXPECT_EQ(runToEnd(), StepResult::Finished);
    ASSERT_EQ(boxes().size(), 2u);
    // Only the beginning and the last 28 characters are compared, which leaves the error text
    // between them free to vary. The second box is the warning that no messages were found.
    EXPECT_EQ(boxes()[0].box.text.rfind(sys("in") + "\\bad.dbf cannot be opened\r\n", 0), 0u)
        << boxes()[0].box.text;
    EXPECT_EQ(boxes()[0].box.text.substr(boxes()[0].box.text.size() - 28), "\r\nThis file will be skipped!");
}

}  // namespace
