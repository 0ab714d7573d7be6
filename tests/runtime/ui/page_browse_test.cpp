// Page-loaded lists over a real keyed table of 100,000 records: the rows of each page, read back
// from the list's queue, against the record ids the keys put there.

#include "runtime/ui/page_browse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/queue.h"
#include "runtime/file/file.h"
#include "runtime/ui/events.h"
#include "tests/runtime/ui/ui_support.h"
#include "tests/support/scratch_dir.h"

namespace {

#pragma pack(push, 1)
// Packed to 4 + 4 + 1 = 9 bytes, because sizeof(Rec) is the record length given to the RecordDef.
// Without the pack the struct would usually be padded to 12.
struct Rec {
    std::uint32_t ID;
    std::uint32_t GRP;  // ID % 100
    std::uint8_t PAD;
};
#pragma pack(pop)

struct Row {
    std::uint32_t ID;
};

// The record buffer of the file. It is one per thread, so the window's thread in a later test
// reads records without overwriting the test thread's buffer.
thread_local Rec t_rec;

constexpr int kList = 7;
constexpr std::uint32_t kRecords = 100'000;
constexpr int kRows = 30;

struct Table {
    // Members are set up in this order, and dir needs scratch. On the way out file is destroyed
    // before def and scratch, which were there before it.
    testsupport::ScratchDir scratch{"page_browse"};
    std::string dir = scratch.path();
    rt::RecordDef def{"REC", sizeof(Rec)};
    std::size_t idKey = 0;
    std::size_t groupKey = 0;  // GRP ascending, ID descending
    std::unique_ptr<rt::File> file;

    Table() {
        QY_FIELD(def, Rec, ID, rt::FieldType::ULong);
        QY_FIELD(def, Rec, GRP, rt::FieldType::ULong);
        QY_FIELD(def, Rec, PAD, rt::FieldType::Byte);
        idKey = def.addKey("IdKey", {"ID"});
        groupKey = def.addKey("GroupKey", {"GRP", "-ID"});
        // The callback is asked for the buffer, so it yields the t_rec of the thread that calls
        // it; a fixed pointer would tie the file to the thread that built the table.
        file =
            std::make_unique<rt::File>(def, rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_rec); });
        file->setName(dir + "/REC.TPS");
        file->create();
        file->open();
        file->stream();
        for (std::uint32_t i = 0; i < kRecords; ++i) {
            // 7919 has no factor in common with 100,000, so the ids 1 to 100,000 come up once
            // each: i = 0 gives 1, i = 1 gives 7920, i = 13 gives 2948. The largest product,
            // 791,892,081, still fits into 32 bits.
            const std::uint32_t id = (i * 7919u) % kRecords + 1;  // not in key order
            t_rec = Rec{id, id % 100, 0};
            file->add();
        }
        file->flush();
    }
    ~Table() { file->close(); }
};

// Shared by the tests of the suite, so a test that adds or erases records must put the table back
// as it was.
Table* g_table = nullptr;

class PageBrowseTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Built once for the suite, because adding 100,000 records before each test would be slow.
        g_table = new Table;
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        ASSERT_EQ(g_table->file->records(), static_cast<long>(kRecords));
    }
    static void TearDownTestSuite() {
        delete g_table;
        g_table = nullptr;
    }

    // Binds the list and fixes the page at 30 rows before a test starts. Tests that want another
    // key or a range call use() again.
    void SetUp() override {
        ASSERT_NE(rt::TC_INITBROWSE(kList), 0);
        rt::TC_PROP_BRW(kList, rt::brw::RowsPerPage, kRows);
        use(g_table->idKey);
    }
    // Drops the paging state, so the next test does not go on from the page this one ended on.
    void TearDown() override { rt::releaseBrowses(); }

    // The call keeps the pointer to the range and not a copy, so the range must live as long as
    // the call is used. Building the call anew also empties its position.
    void use(std::size_t key, const rt::BrowseRange* range = nullptr) {
        call = rt::BrowseCall{g_table->file.get(), key, &t_rec, range, rt::BrowseRows::of(rows), {}};
    }

    // The caller's loop for one event; returns the action it ended on.
    int loop(int event, int field = kList) {
        // At most 300 calls, so a pager that never completes fails the test and does not hang it.
        // Filling a page of 30 from even ids takes about 60 records, well below that.
        for (int guard = 0; guard < 10 * kRows; ++guard) {
            const int action = rt::TC_BROWSE(kList, call, event, field);
            EXPECT_EQ(action, rt::TC_PROP_BRW(kList, rt::brw::Action));
            // Record means that the next record is in t_rec and the caller has to take or reject
            // it and call again. Other actions end the loop.
            if (action != rt::brw::Record) return action;
            EXPECT_FALSE(call.position.empty());
            if (keep && !keep(t_rec)) {
                // Tells the pager that this record gets no row, so it does not count towards the
                // page and another one is fetched in its place.
                rt::TC_PROP_BRW(kList, rt::brw::Reject, 1);
                continue;
            }
            rows.buf.ID = t_rec.ID;
            // The row is added in the same way for both directions. That a page up still reads in
            // key order is the pager's work, which reaches the queue through BrowseRows.
            rows.add();
        }
        ADD_FAILURE() << "the page never completed";
        return 0;
    }

    std::vector<std::uint32_t> ids() const {
        std::vector<std::uint32_t> out;
        // Queue rows count from 1, so the last one is at records() itself.
        for (std::size_t i = 1; i <= rows.records(); ++i) out.push_back(rows[i].ID);
        return out;
    }

    // The page after one event, which must complete it.
    std::vector<std::uint32_t> page(int event) {
        EXPECT_EQ(loop(event), rt::brw::PageComplete);
        return ids();
    }

    rt::Queue<Row> rows;
    rt::BrowseCall call;
    // Decides whether a record gets a row; left empty, it lets every record through.
    std::function<bool(const Rec&)> keep;
};

// `count` ids from `first` on, `step` apart.
std::vector<std::uint32_t> run(std::uint32_t first, int count, int step = 1) {
    // The sum is made in signed numbers so that a negative step works: run(99907, 3, -100) gives
    // 99907, 99807, 99707.
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint32_t>(static_cast<int>(first) + i * step));
    return out;
}

struct PagingCase {
    const char* name;
    bool byGroup;  // GroupKey, else IdKey
    int group;     // >= 0: the range of one group
    std::vector<int> events;
    std::vector<std::uint32_t> expected;  // the last page
};

TEST_F(PageBrowseTest, PagesByKeyWithinRange) {
    using namespace rt::event;
    // By GroupKey group 0 comes first with its highest id, 100,000. The last page lies in group
    // 99, whose ids run down to 99, so it starts at 99 + 100 * 29 = 2999. Group 7 has the ids
    // 99907 down to 7, and its second page starts at 99907 - 3000 = 96907.
    const std::vector<PagingCase> cases = {
        {"first page by id", false, -1, {OpenWindow}, run(1, kRows)},
        {"page down", false, -1, {OpenWindow, PageDown, PageDown}, run(61, kRows)},
        {"page down and back up", false, -1, {OpenWindow, PageDown, PageDown, PageUp}, run(31, kRows)},
        {"page up at the top stays", false, -1, {OpenWindow, PageUp}, run(1, kRows)},
        {"bottom", false, -1, {OpenWindow, ScrollBottom}, run(kRecords - kRows + 1, kRows)},
        {"page down past the end stays on the last page",
         false,
         -1,
         {OpenWindow, ScrollBottom, PageDown},
         run(kRecords - kRows + 1, kRows)},
        {"paging down to the end",
         false,
         -1,
         {OpenWindow, ScrollBottom, PageUp, PageUp, PageDown, PageDown, PageDown},
         run(kRecords - kRows + 1, kRows)},
        {"up from the bottom",
         false,
         -1,
         {OpenWindow, ScrollBottom, PageUp},
         run(kRecords - 2 * kRows + 1, kRows)},
        {"top after paging", false, -1, {OpenWindow, PageDown, ScrollTop}, run(1, kRows)},
        {"first page by group", true, -1, {OpenWindow}, run(kRecords, kRows, -100)},
        {"group key page down", true, -1, {OpenWindow, PageDown}, run(kRecords - 100 * kRows, kRows, -100)},
        {"group key bottom", true, -1, {OpenWindow, ScrollBottom}, run(99 + 100 * (kRows - 1), kRows, -100)},
        {"range of one group", true, 7, {OpenWindow}, run(99907, kRows, -100)},
        {"range paged down and up",
         true,
         7,
         {OpenWindow, PageDown, PageDown, PageUp},
         run(99907 - 100 * kRows, kRows, -100)},
        {"range bottom", true, 7, {OpenWindow, ScrollBottom}, run(7 + 100 * (kRows - 1), kRows, -100)},
        {"range page down past its end stays",
         true,
         7,
         {OpenWindow, ScrollBottom, PageDown, PageDown},
         run(7 + 100 * (kRows - 1), kRows, -100)},
        {"range page up past its start stays", true, 7, {OpenWindow, PageUp}, run(99907, kRows, -100)},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new binding, which needs its page size again, and from an empty
        // queue. Otherwise the page of the case before would be the starting point.
        rt::releaseBrowses();
        ASSERT_NE(rt::TC_INITBROWSE(kList), 0);
        rt::TC_PROP_BRW(kList, rt::brw::RowsPerPage, kRows);
        rows.free();
        // Declared outside the if because the call refers to it while the events of this case run.
        rt::BrowseRange range;
        if (c.group >= 0) {
            // With one key component the range is taken from GRP; the ID of 0 plays no part.
            t_rec = Rec{0, static_cast<std::uint32_t>(c.group), 0};
            range = rt::keyRange(g_table->def, g_table->groupKey, &t_rec, 1);
        }
        use(c.byGroup ? g_table->groupKey : g_table->idKey, c.group >= 0 ? &range : nullptr);
        // Each event must complete its page, but just the page after the last one is compared.
        for (int e : c.events) EXPECT_EQ(loop(e), rt::brw::PageComplete);
        EXPECT_EQ(ids(), c.expected);
    }
}

TEST_F(PageBrowseTest, RangeFromLowAndHighRecords) {
    rt::BrowseRange range;
    // The bounds are whole record images, so they need the full record length before a Rec is
    // written into them.
    range.low.resize(sizeof(Rec));
    range.high.resize(sizeof(Rec));
    *reinterpret_cast<Rec*>(range.low.data()) = Rec{500, 0, 0};
    *reinterpret_cast<Rec*>(range.high.data()) = Rec{520, 0, 0};
    use(g_table->idKey, &range);
    // Both bounds belong to the range: 500 to 520 makes 21 rows. That is less than a page, so
    // paging down or up leaves the same rows.
    EXPECT_EQ(page(rt::event::OpenWindow), run(500, 21));
    EXPECT_EQ(page(rt::event::PageDown), run(500, 21));
    EXPECT_EQ(page(rt::event::PageUp), run(500, 21));
}

TEST_F(PageBrowseTest, RangeOfLowAndHighPairsOnLeadingComponents) {
    // Groups 7 to 8 by GroupKey (ID descending within a group): all of group 7, then group 8.
    Rec low{0, 7, 0}, high{0, 8, 0};
    rt::BrowseRange range = rt::keyRange(g_table->def, g_table->groupKey, &low, &high, 1);
    use(g_table->groupKey, &range);
    EXPECT_EQ(page(rt::event::OpenWindow), run(99907, kRows, -100));
    // The last page lies wholly in group 8 and starts at 8 + 100 * 29 = 2908.
    EXPECT_EQ(page(rt::event::ScrollBottom), run(8 + 100 * (kRows - 1), kRows, -100));

    // Two pairs: group 7 with ids 1,000 to 5,000, given low and high by value although the ids
    // run downwards in the key.
    low = Rec{1'000, 7, 0};
    high = Rec{5'000, 7, 0};
    // The range is replaced in place and use() is not called again, since the call still points to
    // this variable.
    range = rt::keyRange(g_table->def, g_table->groupKey, &low, &high, 2);
    // Ends what the pager was doing with the old range, so that the next event starts from the new
    // one.
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    // Group 7 has no id 5,000, so the first row is the nearest one below, 4907. The lowest is
    // 1007, which makes 40 records, enough for the top and the bottom page to differ.
    EXPECT_EQ(page(rt::event::ScrollTop), run(4'907, kRows, -100));
    EXPECT_EQ(page(rt::event::ScrollBottom), run(1'007 + 100 * (kRows - 1), kRows, -100));
}

TEST_F(PageBrowseTest, EmptyRangeShowsNoRows) {
    t_rec = Rec{0, 100, 0};  // no record has group 100
    const rt::BrowseRange range = rt::keyRange(g_table->def, g_table->groupKey, &t_rec, 1);
    use(g_table->groupKey, &range);
    // A leftover row, which shows that an empty range clears the queue and does not just add
    // nothing to it.
    rows.buf.ID = 1;
    rows.add();
    EXPECT_TRUE(page(rt::event::OpenWindow).empty());
    EXPECT_TRUE(page(rt::event::PageDown).empty());
    // With no rows there is no current row, which is told by 0, as rows count from 1.
    EXPECT_EQ(rt::TC_PROP_BRW(kList, rt::brw::CurrentRow), 0);
}

TEST_F(PageBrowseTest, StartsFromAPositionOrAKeyValue) {
    EXPECT_EQ(page(rt::event::OpenWindow), run(1, kRows));
    t_rec.ID = 50'000;
    g_table->file->get(g_table->idKey);
    ASSERT_EQ(rt::errorCode(), 0);
    // With 1 the page starts at the record just read from the file, so the get must come first.
    rt::TC_PROP_BRW(kList, rt::brw::StartAt, 1);
    // Event 0 asks for nothing by itself; the page comes from the start that was set.
    EXPECT_EQ(page(0), run(50'000, kRows));
    EXPECT_EQ(page(rt::event::PageUp), run(50'000 - kRows, kRows));

    t_rec.ID = 77'777;
    // Unlike StartAt this works from the key value in the buffer, without reading the record
    // first.
    rt::TC_PROP_BRW(kList, rt::brw::Reposition, 1);
    EXPECT_EQ(page(0), run(77'777, kRows));

    // A key value past the end shows the last page.
    t_rec.ID = kRecords + 5;
    rt::TC_PROP_BRW(kList, rt::brw::Reposition, 1);
    // No record follows 100,005, so a full page is shown that ends with the last record: 99,971 to
    // 100,000.
    EXPECT_EQ(page(0), run(kRecords - kRows + 1, kRows));
}

TEST_F(PageBrowseTest, RejectedRecordsLeaveFullPages) {
    keep = [](const Rec& r) { return r.ID % 2 == 0; };
    EXPECT_EQ(page(rt::event::OpenWindow), run(2, kRows, 2));
    // The first page took the even ids 2 to 60, so the next one starts at 62. The rejected ids
    // leave no gaps in either page.
    EXPECT_EQ(page(rt::event::PageDown), run(62, kRows, 2));
    EXPECT_EQ(page(rt::event::PageUp), run(2, kRows, 2));
    EXPECT_EQ(page(rt::event::ScrollBottom), run(kRecords - 2 * (kRows - 1), kRows, 2));
}

TEST_F(PageBrowseTest, ScrollingMovesTheRowThenThePage) {
    EXPECT_EQ(page(rt::event::OpenWindow), run(1, kRows));
    EXPECT_EQ(rt::TC_PROP_BRW(kList, rt::brw::CurrentRow), 1);
    // Inside the page a scroll moves the current row and loads nothing, hence RowChanged and not
    // PageComplete.
    EXPECT_EQ(loop(rt::event::ScrollDown), rt::brw::RowChanged);
    EXPECT_EQ(rt::TC_PROP_BRW(kList, rt::brw::CurrentRow), 2);
    // From the last row a scroll has to fetch a record. The page slides by one to 2 to 31 and the
    // row stays last, so the next scroll slides it again.
    rt::TC_PROP_BRW(kList, rt::brw::SetRow, kRows);
    EXPECT_EQ(page(rt::event::ScrollDown), run(2, kRows));
    EXPECT_EQ(page(rt::event::ScrollDown), run(3, kRows));
    rt::TC_PROP_BRW(kList, rt::brw::SetRow, 1);
    EXPECT_EQ(page(rt::event::ScrollUp), run(2, kRows));
    EXPECT_EQ(page(rt::event::ScrollUp), run(1, kRows));
    // Record 1 is already at the top, so nothing is left to slide to.
    EXPECT_EQ(page(rt::event::ScrollUp), run(1, kRows));
}

TEST_F(PageBrowseTest, RestartingHalfWayFillsThePageAgain) {
    EXPECT_EQ(page(rt::event::OpenWindow), run(1, kRows));
    EXPECT_EQ(page(rt::event::PageDown), run(31, kRows));
    // A page down given up after five rows: the page shown is filled again.
    for (int i = 0; i < 5; ++i) {
        // Called directly and not through loop(), so that the page is left unfinished with a few
        // rows in the queue.
        ASSERT_EQ(rt::TC_BROWSE(kList, call, rt::event::PageDown, kList), rt::brw::Record);
        rows.buf.ID = t_rec.ID;
        rows.add();
    }
    // Gives up the page being filled. The next event, which does not page by itself, then has the
    // rows 31 to 60 loaded again.
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    EXPECT_EQ(page(rt::event::Accepted), run(31, kRows));
}

TEST_F(PageBrowseTest, OtherEventsLeaveThePage) {
    EXPECT_EQ(page(rt::event::OpenWindow), run(1, kRows));
    EXPECT_EQ(page(rt::event::Accepted), run(1, kRows));
    // PageDown would move the list if it were its own, but the field is 8. The call still answers
    // PageComplete, so the caller's loop ends as usual.
    EXPECT_EQ(loop(rt::event::PageDown, kList + 1), rt::brw::PageComplete);  // another control's
    EXPECT_EQ(ids(), run(1, kRows));
}

TEST_F(PageBrowseTest, InsertChangeDeleteAskTheCallerAndReload) {
    rt::File& f = *g_table->file;
    EXPECT_EQ(page(rt::event::OpenWindow), run(1, kRows));
    EXPECT_EQ(page(rt::event::PageDown), run(31, kRows));

    // Insert: the form adds a record; the page starts at it, a full page still shown.
    EXPECT_EQ(loop(rt::event::ListInsert), rt::brw::Insert);
    t_rec = Rec{kRecords + 1, 1, 0};
    f.add();
    ASSERT_EQ(rt::errorCode(), 0);
    // Resetting the action says that the insert was carried out; leaving it set would mean a
    // cancelled form, as in the change below.
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    rt::TC_PROP_BRW(kList, rt::brw::StartAt, 1);
    // The new record has id 100,001 and none after it, so the page is filled from above: 99,972 to
    // 100,001.
    EXPECT_EQ(page(rt::event::ListInsert), run(kRecords - kRows + 2, kRows));

    // A form that was cancelled leaves the page as it was.
    EXPECT_EQ(loop(rt::event::ListChange), rt::brw::Change);
    // Action still says Change here, so the second call takes the form as given up and completes
    // without a reload.
    EXPECT_EQ(loop(rt::event::ListChange), rt::brw::PageComplete);
    EXPECT_EQ(ids(), run(kRecords - kRows + 2, kRows));

    // Delete a row in the middle of a page: the page reloads in place without it.
    EXPECT_EQ(page(rt::event::ScrollTop), run(1, kRows));
    EXPECT_EQ(loop(rt::event::ListDelete), rt::brw::Delete);
    t_rec.ID = 15;
    // Reads the record by its id first, since erase works on the record last read.
    f.get(g_table->idKey);
    f.erase();
    ASSERT_EQ(rt::errorCode(), 0);
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    // With 2 the page is loaded again where it stands, not from a record just read.
    rt::TC_PROP_BRW(kList, rt::brw::StartAt, 2);
    // The page keeps 30 rows without 15: 14 rows from 1 to 14 and 16 rows from 16 to 31.
    std::vector<std::uint32_t> expected = run(1, 14);
    for (std::uint32_t id : run(16, kRows - 14)) expected.push_back(id);
    EXPECT_EQ(page(rt::event::ListDelete), expected);

    // Delete the first row: the page ends where it ended.
    EXPECT_EQ(loop(rt::event::ListDelete), rt::brw::Delete);
    t_rec.ID = 1;
    f.get(g_table->idKey);
    f.erase();
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    rt::TC_PROP_BRW(kList, rt::brw::StartAt, 2);
    // With 1 and 15 gone there are 13 rows from 2 to 14 and 17 rows from 16 to 32.
    expected = run(2, 13);
    for (std::uint32_t id : run(16, kRows - 13)) expected.push_back(id);
    EXPECT_EQ(page(rt::event::ListDelete), expected);

    // Reload shows records added elsewhere in place; they come back for the other tests.
    for (std::uint32_t id : {1u, 15u}) {
        // Puts back the two erased records, and the inserted one is erased below, because the
        // other tests count on the ids 1 to 100,000.
        t_rec = Rec{id, id % 100, 0};
        f.add();
    }
    t_rec.ID = kRecords + 1;
    f.get(g_table->idKey);
    f.erase();
    ASSERT_EQ(rt::errorCode(), 0);
    // The page still starts at 2, so record 1 stays above it while 15 shows again. Paging up then
    // finds a single record and fills the rest from below.
    EXPECT_EQ(page(rt::event::ListReload), run(2, kRows));
    EXPECT_EQ(page(rt::event::PageUp), run(1, kRows));
}

// A browse window as the program writes one: the paging loop on every event of its list.
TEST_F(PageBrowseTest, EventsPostedToTheListBecomeActions) {
    namespace hl = rt::headless;
    using namespace rt::build;
    // The fixture is a plain gtest one, so the headless state is reset here.
    hl::reset();
    constexpr int kSelectionMode = rt::event::User + 500;  // the window was started to select
    uitest::Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Queue<Row> shown;
        rt::Window win(
            window("Browse", {0, 0, 200, 200}).add(list(kList, {4, 4, 192, 150}, "40L(2)|M~Id~@n9@")));
        win.from(kList, shown, rt::fields(&Row::ID));
        win.open();
        // Built on the window's thread, so &t_rec is that thread's buffer, the same one the file's
        // callback yields there.
        rt::BrowseCall browse{
            g_table->file.get(), g_table->idKey, &t_rec, nullptr, rt::BrowseRows::of(shown), {}};
        // No RowsPerPage is set, so the page size follows the rows the list can show. A failed
        // binding would leave an entry that spoils the log comparisons.
        if (!rt::TC_INITBROWSE(kList, rt::THREAD())) log.add("not bound");
        while (win.accept()) {
            // Runs until the page is complete for the current event. One event can take many
            // calls, one per record and more for an action.
            for (;;) {
                const int action = rt::TC_BROWSE(kList, browse);
                if (action == rt::brw::Record) {
                    shown.buf.ID = t_rec.ID;
                    shown.add();
                    continue;
                }
                // Zero must end the loop as well: it is what an unbound list answers, and calling
                // again would go on without end.
                if (action == rt::brw::PageComplete || action == 0) break;
                log.add("action " + std::to_string(action));
                // A changed row needs no answer. The other actions stay set until they are
                // answered, so they are reset before the next call.
                if (action != rt::brw::RowChanged) {
                    // The form answered done: the page reloads where it is.
                    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
                    rt::TC_PROP_BRW(kList, rt::brw::StartAt, 2);
                }
            }
            // Handled after the paging loop, so the mode holds from the next event on.
            if (rt::EVENT() == kSelectionMode) rt::TC_PROP_BRW(kList, rt::brw::Selection, 1);
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
        rt::releaseBrowses(rt::THREAD());
    });
    const rt::WindowId win = hl::waitForWindow(t, "Browse");
    ASSERT_NE(win, rt::WindowId{});
    const long visible = rt::getProp(win, kList, rt::prop::Items).num();
    ASSERT_GT(visible, 1);
    // Gives an empty text until the list has all its visible rows, so a page still being filled
    // does not pass for a finished one.
    auto firstShown = [&] {
        const auto shown = rt::listRows(win, kList);
        return shown.size() == static_cast<std::size_t>(visible) ? shown[0].cells.at(0).text : std::string();
    };
    ASSERT_TRUE(hl::waitFor([&] { return firstShown() == "1"; })) << "a page of the visible rows";

    ASSERT_TRUE(rt::post(rt::event::PageDown, kList, t));
    ASSERT_TRUE(hl::waitFor([&] { return firstShown() == std::to_string(visible + 1); }));
    for (int e : {rt::event::ListInsert, rt::event::ListChange, rt::event::ListDelete, rt::event::ListReload})
        ASSERT_TRUE(rt::post(e, kList, t));
    // Insert, change and delete log one entry each and the reload none, so waitIdle has to cover
    // the reload before the first row is read.
    ASSERT_TRUE(hl::waitFor([&] { return log.size() >= 3; }));
    ASSERT_TRUE(hl::waitIdle(t));
    EXPECT_EQ(log.read(), (std::vector<std::string>{"action 3", "action 4", "action 5"}));
    EXPECT_EQ(firstShown(), std::to_string(visible + 1)) << "reloaded in place";

    // A row chosen with the mouse makes it current; Enter or a double click chooses it only in
    // selection mode.
    ASSERT_TRUE(hl::chooseRow(win, kList, 3));
    ASSERT_TRUE(hl::doubleClickRow(win, kList, 3));
    ASSERT_TRUE(rt::post(kSelectionMode, 0, t));
    // Selection mode must be on before the next double click is sent.
    ASSERT_TRUE(hl::waitIdle(t));
    ASSERT_TRUE(hl::doubleClickRow(win, kList, 4));
    ASSERT_TRUE(hl::waitFor([&] { return log.size() >= 6; }));
    ASSERT_TRUE(hl::waitIdle(t));
    // One "action 6" for two double clicks: the first came before selection mode was on.
    EXPECT_EQ(log.read(), (std::vector<std::string>{"action 3", "action 4", "action 5", "action 9",
                                                    "action 9", "action 6"}));
}

TEST_F(PageBrowseTest, TheListsOfAnEndedThreadAreGone) {
    int bound = -1;
    const int first = rt::start([&] {
        // The thread ends without releasing the list, which is the case under test.
        rt::TC_INITBROWSE(kList);
        bound = rt::TC_PROP_BRW(kList, rt::brw::Bound);
    });
    EXPECT_NE(bound, 0);
    // The second thread must get the number of the first, or finding no list there would prove
    // nothing. It reads Bound without binding.
    EXPECT_EQ(rt::start([&] { bound = rt::TC_PROP_BRW(kList, rt::brw::Bound); }), first);
    rt::waitForAllThreads();
    EXPECT_EQ(bound, 0) << "the next thread of that number finds no list";
    // SetUp bound this list on the test's own thread, and the end of the other threads must not
    // take it away.
    EXPECT_NE(rt::TC_PROP_BRW(kList, rt::brw::Bound), 0) << "the lists of other threads stay";
}

TEST_F(PageBrowseTest, UnboundListDoesNothing) {
    // Undoes the binding made by SetUp, so TC_BROWSE meets a list it does not know; the binding
    // made again below shows that the number can be reused.
    rt::releaseBrowses();
    EXPECT_EQ(rt::TC_BROWSE(kList, call, rt::event::OpenWindow, kList), 0);
    EXPECT_EQ(rt::TC_PROP_BRW(kList, rt::brw::Bound), 0);
    ASSERT_NE(rt::TC_INITBROWSE(kList), 0);
    EXPECT_NE(rt::TC_PROP_BRW(kList, rt::brw::Bound), 0);
}

}  // namespace
