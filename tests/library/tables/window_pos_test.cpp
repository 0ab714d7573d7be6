// Window positions and list column widths through their defaults and user records in a real
// Control table of a scratch program directory; column widths taken from and given to a list of a
// headless window.

#include "library/tables/window_pos.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/tables_support.h"

namespace {

namespace hl = rt::headless;

// The 100 values of a stored layout record, read back from the file.
struct StoredRecord {
    // Stays false when the keyed read sets an error. The values are then all zero, so a test that
    // compares values alone can't tell a missing record from an empty one.
    bool found = false;
    std::uint32_t nextNumber = 0;
    // How the values divide depends on the record: a position record holds four runs of 25 (left,
    // top, width, height), the list record five runs of 20, one run per column.
    std::array<std::int16_t, 100> values{};
};

// Reads through the table's global buffer CTL, so whatever CTL held before the call is lost. The
// result is a copy and stays valid after later reads.
StoredRecord readRecord(std::uint8_t id) {
    StoredRecord r;
    OP_CLOSE(1, TABLE::Control);
    // The buffer is emptied before the key is set, so that bytes of a record read earlier can't
    // pass for this one's.
    CTL = ControlBuffer{};
    CTL.ID = id;
    Control.get(ControlBuffer::IdKey);
    if (rt::errorCode() == 0) {
        r.found = true;
        r.nextNumber = CTL.NEXTNUMBER;
        // Each value takes two bytes, low byte first. Bytes 0xF4 and 0xFF join to 0xFFF4, which
        // the cast to 16 bits turns into -12.
        for (std::size_t i = 0; i < r.values.size(); ++i)
            r.values[i] = static_cast<std::int16_t>(CTL.CTLFIELD[2 * i] | (CTL.CTLFIELD[2 * i + 1] << 8));
    }
    OP_CLOSE(0, TABLE::Control);
    return r;
}

// Overwrites a stored record's values, as another program run would have left them.
void writeRecord(std::uint8_t id, const std::array<std::int16_t, 100>& values) {
    OP_CLOSE(1, TABLE::Control);
    CTL = ControlBuffer{};
    CTL.ID = id;
    // The record must already exist, so a load has to come first. Reading it before the put also
    // fills the fields that are not overwritten here, such as NEXTNUMBER.
    Control.get(ControlBuffer::IdKey);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(rt::errorCode(), 0);
    // The reverse of the joining in readRecord: -12 is split into 0xF4 and 0xFF.
    for (std::size_t i = 0; i < values.size(); ++i) {
        CTL.CTLFIELD[2 * i] = static_cast<std::uint8_t>(values[i] & 0xFF);
        CTL.CTLFIELD[2 * i + 1] = static_cast<std::uint8_t>((values[i] >> 8) & 0xFF);
    }
    Control.put();
    ASSERT_EQ(rt::errorCode(), 0);
    OP_CLOSE(0, TABLE::Control);
}

// Slot s of a position record: left, top, width, height.
WindowPosition slotOf(const StoredRecord& r, int s) {
    // Slots count from 1 while the array counts from 0. Slot 3 gathers values 2, 27, 52 and 77.
    return {r.values[s - 1], r.values[25 + s - 1], r.values[50 + s - 1], r.values[75 + s - 1]};
}

bool operator==(const WindowPosition& a, const WindowPosition& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// Used as the failure text of the EXPECT_TRUE comparisons, which would otherwise report only that
// the result was false.
std::string show(const WindowPosition& p) {
    return std::to_string(p.left) + "," + std::to_string(p.top) + "," + std::to_string(p.width) + "," +
           std::to_string(p.height);
}

using PositionService = std::uint8_t (*)(std::uint8_t, std::uint8_t, WindowPosition&);
using WholeService = std::uint8_t (*)(std::uint8_t);

// Lets a test run the same steps on both sets. Each service name stands twice in a row of kSets,
// and the pointer's type picks the overload: with a slot and position, or for the whole set.
struct PositionSet {
    const char* name;
    PositionService service;
    WholeService whole;
    std::uint8_t defaultsRecord, userRecord;
};

// The order matters to the first test, which takes element 0 for record 3 and element 1 for record
// 8.
const PositionSet kSets[] = {
    {"WindowPos", WindowPos, WindowPos, 2, 3},
    {"WindowPos2", WindowPos2, WindowPos2, 7, 8},
};

// Operation 3 reads one slot. The position starts at -1 throughout, so a call that returns 1
// without filling it shows up in the caller's comparison.
WindowPosition fetch(const PositionSet& set, int slot) {
    WindowPosition p{-1, -1, -1, -1};
    EXPECT_EQ(set.service(3, static_cast<std::uint8_t>(slot), p), 1);
    return p;
}

class WindowPositions : public tablestest::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        // The directory setting and the CFG directory must be in place before a test makes its
        // first load.
        Mem.Net = sys();
        makeDir("CFG");
    }
    void TearDown() override {
        // Control is dealt with before the base class tears down, in the reverse order of the
        // set-up.
        OP_CLOSE(4, TABLE::Control);
        TablesTest::TearDown();
    }
};

TEST_F(WindowPositions, FirstLoadStoresTheBuiltInTablesInTheDefaultsAndUserRecords) {
    ASSERT_EQ(WindowPos(1), 1);
    ASSERT_EQ(WindowPos2(1), 1);
    ASSERT_EQ(ListCol(1), 1);
    // Records 2 and 3 belong to the first position set, 5 and 6 to the list columns, 7 and 8 to
    // the second set; the lower number of each pair holds the defaults.
    for (std::uint8_t id : {2, 3, 5, 6, 7, 8}) {
        const StoredRecord r = readRecord(id);
        // The cast makes the message show a number, since a std::uint8_t would be streamed as a
        // character.
        EXPECT_TRUE(r.found) << "record " << int(id);
        EXPECT_EQ(r.nextNumber, 1u) << "record " << int(id);
    }
    EXPECT_EQ(readRecord(2).values, readRecord(3).values);
    EXPECT_EQ(readRecord(5).values, readRecord(6).values);
    EXPECT_EQ(readRecord(7).values, readRecord(8).values);

    struct Slot {
        const char* name;
        std::uint8_t record;
        int slot;
        WindowPosition expected;
    };
    // Each row is checked twice, in the file and through the service. For slot 3 of record 3 the
    // file must hold 408, 0, 120 and 282 at indexes 2, 27, 52 and 77.
    const Slot slots[] = {
        {"FirstSetSlot1", 3, 1, {0, 0, 324, 147}},
        {"FirstSetSlot3HasALeft", 3, 3, {408, 0, 120, 282}},
        {"FirstSetSlot4HasALeft", 3, 4, {304, 0, 116, 209}},
        {"FirstSetSlot14", 3, 14, {0, 0, 191, 84}},
        {"FirstSetSlot22", 3, 22, {0, 0, 528, 282}},
        {"FirstSetSlot25", 3, 25, {0, 0, 272, 105}},
        {"SecondSetSlot1", 8, 1, {0, 0, 310, 120}},
        {"SecondSetSlot6", 8, 6, {0, 0, 100, 90}},
        {"SecondSetSlot24", 8, 24, {0, 0, 173, 107}},
        {"SecondSetSlot25HasNoDefault", 8, 25, {0, 0, 0, 0}},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.name);
        const WindowPosition stored = slotOf(readRecord(s.record), s.slot);
        EXPECT_TRUE(stored == s.expected) << show(stored);
        const WindowPosition fetched = fetch(s.record == 3 ? kSets[0] : kSets[1], s.slot);
        EXPECT_TRUE(fetched == s.expected) << show(fetched);
    }

    // Five arrays of 20: list l's column c at (c - 1) * 20 + l - 1.
    struct Column {
        const char* name;
        int list, column;
        std::int16_t width;
    };
    const Column columns[] = {
        {"List1Column1", 1, 1, 53},   {"List1Column5", 1, 5, 192},  {"List3HasNoWidths", 3, 2, 0},
        {"List7Column3", 7, 3, 35},   {"List12Column4", 12, 4, 10}, {"List19Column5", 19, 5, 42},
        {"List20Column2", 20, 2, 25}, {"List20Column3", 20, 3, 0},
    };
    const StoredRecord lists = readRecord(6);
    for (const Column& c : columns) {
        SCOPED_TRACE(c.name);
        // List 7, column 3 is found at (3 - 1) * 20 + 7 - 1 = 46 and must hold 35.
        EXPECT_EQ(lists.values[(c.column - 1) * 20 + c.list - 1], c.width);
    }
}

TEST_F(WindowPositions, LaterLoadReadsTheUserRecordAndNeverTheDefaultsRecord) {
    for (const PositionSet& set : kSets) {
        SCOPED_TRACE(set.name);
        ASSERT_EQ(set.whole(1), 1);
        std::array<std::int16_t, 100> user{};
        // A value names its own index, so a mix-up of slots or runs is visible: slot 25 must come
        // back as 1024, 1049, 1074 and 1099, from indexes 24, 49, 74 and 99.
        for (std::size_t i = 0; i < user.size(); ++i) user[i] = static_cast<std::int16_t>(1000 + i);
        user[0] = -12;  // a window left of the screen's edge
        std::array<std::int16_t, 100> strayDefaults{};
        // 777 occurs nowhere in the user values, so a load that took anything from the defaults
        // record would fail the fetches below.
        strayDefaults.fill(777);
        writeRecord(set.userRecord, user);
        writeRecord(set.defaultsRecord, strayDefaults);

        ASSERT_EQ(set.whole(1), 1);
        EXPECT_TRUE(fetch(set, 1) == (WindowPosition{-12, 1025, 1050, 1075}));
        EXPECT_TRUE(fetch(set, 25) == (WindowPosition{1024, 1049, 1074, 1099}));
        EXPECT_EQ(readRecord(set.defaultsRecord).values, strayDefaults) << "only written when missing";
        EXPECT_EQ(readRecord(set.userRecord).values, user) << "a load does not write the user record";
    }
}

TEST_F(WindowPositions, StoredPositionsSurviveASaveAndTheNextStart) {
    struct Step {
        const char* name;
        int slot;
        WindowPosition stored;
        WindowPosition kept;  // what the slot holds afterwards
    };
    // The steps build on each other and must keep their order. Each value is judged on its own: in
    // the third step 2000, 2001 and 32000 are refused, leaving 10, 30 and 310 from before, while
    // 1999 is taken.
    const Step steps[] = {
        {"AllFourTaken", 5, {10, 20, 300, 200}, {10, 20, 300, 200}},
        {"LeftOffTheScreenKeepsTheOldLeft", 5, {2500, 30, 310, 210}, {10, 30, 310, 210}},
        {"EveryValueAt2000OrMoreIsKept", 5, {2000, 2001, 32000, 1999}, {10, 30, 310, 1999}},
        {"NegativeValuesAreTaken", 6, {-4, -8, 1, 2}, {-4, -8, 1, 2}},
        {"LastSlot", 25, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const PositionSet& set : kSets) {
        SCOPED_TRACE(set.name);
        ASSERT_EQ(set.whole(1), 1);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            // The service takes a reference to a changeable position, so it gets a copy and the
            // table of steps stays constant.
            WindowPosition p = s.stored;
            EXPECT_EQ(set.service(2, static_cast<std::uint8_t>(s.slot), p), 1);
            EXPECT_TRUE(fetch(set, s.slot) == s.kept) << show(fetch(set, s.slot));
        }
        // Operation 4 writes the working copy to the user record. The change to slot 5 that
        // follows is never saved, so the next load must drop it.
        ASSERT_EQ(set.whole(4), 1);
        WindowPosition unsaved{1, 1, 1, 1};
        set.service(2, 5, unsaved);
        ASSERT_EQ(set.whole(1), 1);  // the next start
        EXPECT_TRUE(fetch(set, 5) == (WindowPosition{10, 30, 310, 1999}));
        EXPECT_TRUE(fetch(set, 6) == (WindowPosition{-4, -8, 1, 2}));
        EXPECT_TRUE(slotOf(readRecord(set.userRecord), 25) == (WindowPosition{1, 2, 3, 4}));
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(WindowPositions, ResetBringsBackTheBuiltInPositionsOnceSaved) {
    for (const PositionSet& set : kSets) {
        SCOPED_TRACE(set.name);
        ASSERT_EQ(set.whole(1), 1);
        // Has to be fetched before the user record is overwritten, as it is the yardstick for the
        // reset.
        const WindowPosition builtIn = fetch(set, 3);
        std::array<std::int16_t, 100> user{};
        user.fill(55);
        writeRecord(set.userRecord, user);
        ASSERT_EQ(set.whole(1), 1);
        ASSERT_TRUE(fetch(set, 3) == (WindowPosition{55, 55, 55, 55}));

        // Operation 5 changes only the working copy. The file keeps its 55s until operation 4,
        // which is why the record is compared both before and after the save.
        ASSERT_EQ(set.whole(5), 1);
        EXPECT_TRUE(fetch(set, 3) == builtIn);
        EXPECT_EQ(readRecord(set.userRecord).values, user) << "a reset alone writes nothing";
        ASSERT_EQ(set.whole(4), 1);
        ASSERT_EQ(set.whole(1), 1);
        EXPECT_TRUE(fetch(set, 3) == builtIn);
        EXPECT_EQ(readRecord(set.userRecord).values, readRecord(set.defaultsRecord).values);
    }
}

TEST_F(WindowPositions, UnknownSlotsAndOperationsChangeNothing) {
    for (const PositionSet& set : kSets) {
        SCOPED_TRACE(set.name);
        ASSERT_EQ(set.whole(1), 1);
        const WindowPosition before = fetch(set, 1);
        // The nearest numbers outside 1 to 25, and the largest the parameter can hold. A refused
        // call returns 0 and leaves the caller's position untouched.
        for (std::uint8_t slot : {0, 26, 255}) {
            WindowPosition p{9, 9, 9, 9};
            EXPECT_EQ(set.service(2, slot, p), 0);
            EXPECT_EQ(set.service(3, slot, p), 0);
            EXPECT_TRUE(p == (WindowPosition{9, 9, 9, 9}));
        }
        WindowPosition p{9, 9, 9, 9};
        EXPECT_EQ(set.service(6, 1, p), 0);
        EXPECT_EQ(set.whole(0), 0);
        EXPECT_TRUE(fetch(set, 1) == before);
    }
}

// ---------------------------------------------------------------------------------------------
// List columns

bool operator==(const ColumnWidths& a, const ColumnWidths& b) {
    for (int c = 0; c < 5; ++c)
        if (a.width[c] != b.width[c]) return false;
    return true;
}

// With 0 in place of a list control the widths travel through the structure. All five are stored
// although the store passes a column count of 2, and 3, 700 and -1 pass unchanged, which the
// limits for a real list would not allow.
TEST_F(WindowPositions, SplitterValuesOfListSlots1And2TravelWhole) {
    ASSERT_EQ(ListCol(1), 1);
    for (std::uint8_t slot : {1, 2}) {
        SCOPED_TRACE(int(slot));
        ColumnWidths w;
        ASSERT_EQ(ListCol(3, slot, 0, w, 5), 1);
        EXPECT_TRUE(w == (ColumnWidths{{53, 76, 175, 80, 192}}));
        ColumnWidths splitters{{3, 700, -1, 0, static_cast<std::int16_t>(100 + slot)}};  // no limits apply
        ASSERT_EQ(ListCol(2, slot, 0, splitters, 2), 1);
    }
    ASSERT_EQ(ListCol(4), 1);
    ColumnWidths scratch{{1, 1, 1, 1, 1}};
    ListCol(2, 1, 0, scratch, 5);  // not saved
    ASSERT_EQ(ListCol(1), 1);
    for (std::uint8_t slot : {1, 2}) {
        ColumnWidths w;
        ASSERT_EQ(ListCol(3, slot, 0, w, 2), 1);
        EXPECT_TRUE(w == (ColumnWidths{{3, 700, -1, 0, static_cast<std::int16_t>(100 + slot)}}));
    }
    ColumnWidths w;
    // List slots run from 1 to 20, so 21 and 0 are the nearest that must be refused.
    EXPECT_EQ(ListCol(2, 21, 0, w, 5), 0);
    EXPECT_EQ(ListCol(3, 0, 0, w, 5), 0);
}

// A window with a five-column list whose thread takes (event kTake) and gives back (kGive) the
// widths of list slot `slot` with `columns` columns.
enum { kList = 1, kTake = rt::event::User + 1, kGive = rt::event::User + 2 };

// The test's thread sets slot and columns while the window's thread reads them, hence the atomics.
// The window's thread works on this object through a captured pointer, so the object must outlive
// it.
struct ListWindow {
    std::atomic<int> slot{3};
    std::atomic<int> columns{5};
    std::atomic<int> results{0};  // the number of calls that returned 1
    int thread = 0;
    rt::WindowId id{};

    void start() {
        thread = rt::start([this] {
            using namespace rt::build;
            rt::Window win(window("Columns", {0, 0, 300, 100})
                               .add(list(kList, {5, 5, 290, 90},
                                         "40L(2)|M~A~@s10@40L(2)|M~B~@s10@40L(2)|M~C~@s10@40L(2)|M~D~@s10@"
                                         "40L(2)|M~E~@s10@")
                                        .from("one|two")));
            win.open();
            while (win.accept()) {
                // Only fills the parameter: with a control number given, the test looks for the
                // widths in the list itself.
                ColumnWidths unused;
                const auto s = static_cast<std::uint8_t>(slot.load());
                const auto n = static_cast<std::uint8_t>(columns.load());
                switch (rt::EVENT()) {
                    case kTake:
                        results += ListCol(2, s, kList, unused, n);
                        break;
                    case kGive:
                        results += ListCol(3, s, kList, unused, n);
                        break;
                    case rt::event::CloseWindow:
                        win.close();
                        break;
                }
            }
        });
        // The id is needed by widths and resize, so start must have returned before either is
        // used.
        id = hl::waitForWindow(thread, "Columns");
    }
    void send(int event) {
        // Posting alone doesn't wait. Only once the thread is idle may the test read the widths or
        // choose another slot.
        rt::post(event, 0, thread);
        ASSERT_TRUE(hl::waitIdle(thread));
    }
    std::vector<long> widths() const {
        std::vector<long> w;
        for (int c = 1; c <= 5; ++c) w.push_back(rt::getProp(id, kList, rt::prop::ColumnWidth, c).num());
        return w;
    }
    void resize(const std::vector<int>& w) const {
        for (int c = 1; c <= 5; ++c) ASSERT_TRUE(hl::resizeColumn(id, kList, c, w[c - 1]));
    }
};

TEST_F(WindowPositions, ColumnWidthsOfAListAreTakenWithinLimitsAndGivenBack) {
    ASSERT_EQ(ListCol(1), 1);
    ListWindow lw;
    lw.start();

    struct Case {
        const char* name;
        int slot, columns;
        std::vector<long> givenAtOpen;  // the list's widths after giving back the stored ones
        std::vector<int> resized;       // what the user makes of them
        std::vector<long> next;         // given back after taking and a save and a new start
    };
    // In the first case 3 is raised to the lower limit 5, 700 is over 600 and leaves the stored
    // 45, and 77, 5 and 600 are taken as they are. A column count of 0 still covers columns one
    // and two. A stored width of 0 leaves the list's column alone, as columns four and five of
    // slot 13 show.
    const Case cases[] = {
        {"AllFiveColumns", 7, 5, {90, 45, 35, 45, 45}, {3, 700, 77, 5, 600}, {5, 45, 77, 5, 600}},
        {"OnlyAsManyColumnsAsTheListHas", 9, 3, {62, 45, 50, 40, 40}, {61, 44, 6, 7, 8}, {61, 44, 6, 40, 40}},
        {"ColumnsOneAndTwoAlways", 10, 0, {40, 20, 40, 40, 40}, {0, 601, 9, 9, 9}, {5, 20, 40, 40, 40}},
        {"NoStoredWidthLeavesTheListsOwn",
         13,
         5,
         {120, 180, 10, 40, 40},
         {120, 180, 10, 4, 30},
         {120, 180, 10, 5, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lw.slot = c.slot;
        lw.columns = c.columns;
        // Every column starts at 40, so a column that is not given back is recognised by that
        // width.
        lw.resize({40, 40, 40, 40, 40});
        lw.send(kGive);
        EXPECT_EQ(lw.widths(), c.givenAtOpen);
        lw.resize(c.resized);
        lw.send(kTake);
        ASSERT_EQ(ListCol(4), 1);
        ASSERT_EQ(ListCol(5), 1);  // forget the working copy: the next start reads it back
        ASSERT_EQ(ListCol(1), 1);
        lw.resize({40, 40, 40, 40, 40});
        lw.send(kGive);
        EXPECT_EQ(lw.widths(), c.next);
    }
    // Each of the four cases sends two gives and one take, and all twelve calls must have returned
    // 1.
    EXPECT_EQ(lw.results.load(), 3 * 4);
    rt::requestClose(lw.thread);
    // The window's thread must have ended before lw goes out of scope.
    rt::waitForAllThreads();
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
