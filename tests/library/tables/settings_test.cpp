// The settings store on a real Control table in a scratch program directory: first loads and
// their defaults, stored items, whole-group saves with reserved bytes, the directory and word-index
// groups, the word-character tables and their stored layout, the identifier counter from threads
// and processes, the speed choices, the shipped texts and the failure boxes.

#include "library/tables/settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"
#include "runtime/headless/headless.h"
#include "tests/library/tables/halting.h"
#include "tests/library/tables/tables_support.h"

namespace {

namespace hl = rt::headless;

// Lowest number the identifier counter may hold. The tests expect a new counter to start here and
// a lower stored one to be raised to it. The first number drawn is the floor itself, and the
// record then holds the floor plus one.
constexpr std::uint32_t kFloor = 250000;
// These are the tests' own words. writeSettingsTexts stores them under numbers 27 and 28, so the
// failure-box test compares with a text it wrote itself and does not depend on the shipped
// wording.
constexpr const char* kSettingsText = "The settings could not be read or written.";
constexpr const char* kSettingsTitle = "Settings";

using Bytes = std::array<std::uint8_t, 200>;

// Copies the four bytes instead of casting the pointer, because several items lie at offsets that
// are no multiple of four, such as 167 or 187. There is no bounds check, so offset may be at most
// 196.
std::int32_t longAt(const Bytes& b, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}
void putLong(Bytes& b, std::size_t offset, std::int32_t v) { std::memcpy(b.data() + offset, &v, sizeof v); }
// Blanks the whole field before copying, so a short text ends in blanks and an empty one gives a
// blank field, which is not the same as the zero bytes of a fresh Bytes. A text longer than size
// is cut.
void putText(Bytes& b, std::size_t offset, std::size_t size, std::string_view s) {
    std::memset(b.data() + offset, ' ', size);
    std::memcpy(b.data() + offset, s.data(), std::min(size, s.size()));
}
// Takes the full field by length, so zero bytes and trailing blanks stay in the result and a
// comparison covers each byte of the field.
std::string textAt(const Bytes& b, std::size_t offset, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(b.data()) + offset, size);
}
// The form in which text comes back from a fixed-length field. The resize also cuts, so a text
// longer than size loses its end.
std::string padded(std::string_view s, std::size_t size) {
    std::string out(s);
    out.resize(size, ' ');
    return out;
}

// A missing record leaves next and bytes at zero, which looks the same as a stored record full of
// zeros. Check present before drawing a conclusion from the other two.
struct Stored {
    bool present = false;
    std::uint32_t next = 0;
    Bytes bytes{};
};

// Gives each test the program paths, the three directories and cleared word tables. Its static
// helpers reach the Control and Neo records directly, past the settings calls, so a test can
// prepare a record beforehand and compare the stored bytes afterwards.
class Settings : public tablestest::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        Mem.Net = sys();
        Mem.FileDir = sys("DATA");
        Mem.TempDir = sys("TEMP");
        MasIdxPath = sys("DATA");
        makeDir("CFG");
        makeDir("TEMP");
        makeDir("DATA");
        // The tables are process-wide; each test starts from them as a new process has them.
        for (std::uint8_t* t : {IsJunkHash, StartWordHash, InWordHash, EndWordHash}) std::memset(t, 0, 256);
    }
    void TearDown() override {
        // Threads started by a test may still have the tables open, so they have to end before the
        // files are closed.
        rt::waitForAllThreads();
        OP_CLOSE(4, TABLE::Control);
        OP_CLOSE(4, TABLE::Neo);
        TablesTest::TearDown();
    }

    // The Control record as stored, read without holding it.
    static Stored stored(std::uint8_t id) {
        Stored s;
        // Opens Control for this read and is matched by the OP_CLOSE(0) at the end. An early
        // return between the two would leave the table open and its count too high.
        OP_CLOSE(1, TABLE::Control);
        // The record goes through the global buffer CTL, so a call to this helper overwrites what
        // a test had placed there.
        CTL = ControlBuffer{};
        CTL.ID = id;
        Control.get(ControlBuffer::IdKey);
        if (rt::errorCode() == 0) {
            s.present = true;
            s.next = CTL.NEXTNUMBER;
            std::memcpy(s.bytes.data(), CTL.CTLFIELD, 200);
        }
        OP_CLOSE(0, TABLE::Control);
        return s;
    }
    static void store(std::uint8_t id, std::uint32_t next, const Bytes& bytes) {
        OP_CLOSE(1, TABLE::Control);
        CTL = ControlBuffer{};
        CTL.ID = id;
        Control.get(ControlBuffer::IdKey);
        // The result of the get decides between put and add, so it is kept at once, before the
        // buffer is filled and another table call can change the error code.
        const bool present = rt::errorCode() == 0;
        // Sets the key again after the read, so the record is written under the wanted ID whether
        // or not the get found one.
        CTL.ID = id;
        CTL.NEXTNUMBER = next;
        std::memcpy(CTL.CTLFIELD, bytes.data(), 200);
        if (present) {
            Control.put();
        } else {
            Control.add();
        }
        // ASSERT_EQ needs a function returning void and leaves just this helper, so the calling
        // test carries on after a failed write.
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Control);
    }
    // A missing record is no error here, so a test may call this simply to be sure that the record
    // is gone.
    static void erase(std::uint8_t id) {
        OP_CLOSE(1, TABLE::Control);
        CTL = ControlBuffer{};
        CTL.ID = id;
        Control.get(ControlBuffer::IdKey);
        if (rt::errorCode() == 0) Control.erase();
        OP_CLOSE(0, TABLE::Control);
    }
    // A Neo table of our own texts, written as the shipped one is: through the table's definition
    // under its owner password.
    static void writeNeo(std::initializer_list<std::pair<std::uint32_t, std::string_view>> texts) {
        OP_CLOSE(1, TABLE::Neo);
        for (const auto& [number, text] : texts) {
            // Clears the buffer before each text, so nothing of the previous entry is carried into
            // the next record.
            NEO = NeoBuffer{};
            NEO.ID = number;
            NEO.NEOGROUP = text;
            Neo.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        }
        OP_CLOSE(0, TABLE::Neo);
    }
    static void writeSettingsTexts() { writeNeo({{27, kSettingsText}, {28, kSettingsTitle}}); }

    static std::int32_t konfigGet(std::uint8_t op, std::uint8_t item) {
        // A marker that is no item's default. If Konfig leaves the variable alone, the caller sees
        // -12345 and the comparison fails instead of passing by chance.
        std::int32_t v = -12345;
        Konfig(op, item, v);
        return v;
    }
    // Takes the value by copy so that callers can pass a plain number, while Konfig gets a
    // variable it can refer to.
    static void konfigSet(std::uint8_t op, std::uint8_t item, std::int32_t v) { Konfig(op, item, v); }
};

// ---------------------------------------------------------------------------------------------
// Konfig: loads and their defaults

struct ItemCase {
    const char* name;
    // ID of the Control record that holds the group. Record 1 goes with operations 1 to 4, record
    // 9 with 6 to 9 and record 11 with 23 to 26, in the order load, set, get, save.
    std::uint8_t record;
    std::uint8_t getOp;
    std::uint8_t item;
    // Position in the 200 bytes of CTLFIELD, counted from zero.
    std::size_t offset;
    std::int32_t value;  // a font's size; unused for item 14
    // A null pointer marks a numeric item. An empty string is still a text item, one whose default
    // is blank, so the code tests the pointer and not the length.
    const char* text;    // text items only
};

// The defaults and also the map of the three records. A font takes 24 bytes, 20 for the face and 4
// for the size: ListFont has its face at 40 to 59 and its size at 60 to 63, and TextFont follows
// at 64. Gaps between items, such as bytes 12 to 15 of record 1, are the reserved ranges of the
// save test. A changed offset here has to be changed there too.
const ItemCase kDefaults[] = {
    {"ToolTipsShown", 1, 3, 2, 0, 1, nullptr},       {"TypeAheadDelay", 1, 3, 3, 4, 15, nullptr},
    {"Reserved4", 1, 3, 4, 8, 1, nullptr},           {"NoDatabaseAtStartUp", 1, 3, 6, 16, 0, nullptr},
    {"Reserved9", 1, 3, 9, 28, 1, nullptr},          {"DateFormatWindows", 1, 3, 10, 32, 17, nullptr},
    {"LastVersion", 1, 3, 11, 36, 0, nullptr},       {"ImportFileType", 1, 3, 12, 40, 17, nullptr},
    {"TimeFormatWindows", 1, 3, 13, 44, 7, nullptr}, {"ThreadTreeItems", 1, 3, 16, 48, 2, nullptr},
    {"ImportDirectoryBlank", 1, 3, 14, 56, 0, ""},   {"ImportMailDatabase", 1, 3, 19, 156, 0, nullptr},
    {"CurrentTabColour", 9, 8, 22, 0, 255, nullptr}, {"ReadOnlyBackground", 9, 8, 23, 4, 0xC0C0C0, nullptr},
    {"KeepColour", 9, 8, 24, 8, 0x800000, nullptr},  {"DeleteColour", 9, 8, 25, 12, 255, nullptr},
    {"SpeedDuplicates", 9, 8, 26, 16, 4, nullptr},   {"SpeedPurge", 9, 8, 27, 20, 4, nullptr},
    {"SpeedIndexing", 9, 8, 28, 24, 4, nullptr},     {"SpeedFind", 9, 8, 29, 28, 4, nullptr},
    {"SpeedImport", 9, 8, 30, 32, 4, nullptr},       {"SearchTime", 9, 8, 32, 36, 0, nullptr},
    {"ListFont", 9, 8, 33, 40, 8, "Arial"},          {"TextFont", 9, 8, 34, 64, 8, "Arial"},
    {"EntryFont", 9, 8, 35, 88, 8, "Arial"},         {"TreeFont", 9, 8, 36, 112, 8, "Arial"},
    {"TreeFloating", 9, 8, 37, 136, 0, nullptr},     {"ForumBrowseTab", 9, 8, 38, 140, 1, nullptr},
    {"MailBrowseTab", 9, 8, 39, 144, 1, nullptr},    {"TreeStrategy", 9, 8, 40, 148, 0, nullptr},
    {"MainWindowMode", 9, 8, 42, 167, 0, nullptr},   {"QuietStart", 9, 8, 46, 171, 0, nullptr},
    {"QuietEnd", 9, 8, 47, 175, 0, nullptr},         {"TasksDeactivated", 9, 8, 48, 179, 0, nullptr},
    {"EndAfterRun", 9, 8, 57, 183, 0, nullptr},      {"ExportLineWidth", 9, 8, 58, 187, 78, nullptr},
    {"Reserved59", 9, 8, 59, 191, 1, nullptr},       {"ExportLineBreaks", 9, 8, 60, 195, 0, nullptr},
    {"ExportMail", 11, 25, 61, 0, 1, nullptr},       {"ExportForum", 11, 25, 62, 4, 1, nullptr},
    {"ExportNews", 11, 25, 63, 8, 3, nullptr},
};

// Checks an item twice, through the get operation, which reads the copy in memory, and in the
// stored bytes. The group must have been loaded before, or the memory side holds values from
// elsewhere.
void expectItem(const ItemCase& c, const Stored& s) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s.present);
    std::int32_t v = -12345;
    if (!c.text) {
        EXPECT_EQ(Konfig(c.getOp, c.item, v), 1);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(longAt(s.bytes, c.offset), c.value);
    } else if (c.item == 14) {
        // The old content is longer than the blank default, so a get that failed to overwrite the
        // whole buffer would leave letters behind and be noticed.
        rt::Str<100> text = "unchanged";
        EXPECT_EQ(Konfig(c.getOp, c.item, v, text), 1);
        EXPECT_EQ(text.view(), padded(c.text, 100));
        EXPECT_EQ(textAt(s.bytes, c.offset, 100), padded(c.text, 100));
    } else {
        rt::Str<20> face = "unchanged";
        EXPECT_EQ(Konfig(c.getOp, c.item, v, face), 1);
        EXPECT_EQ(face.view(), padded(c.text, 20));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(textAt(s.bytes, c.offset, 20), padded(c.text, 20));
        // The size follows the 20 bytes of the face. For TextFont at 64 that is offset 84.
        EXPECT_EQ(longAt(s.bytes, c.offset + 20), c.value);
    }
}

TEST_F(Settings, AFirstLoadOfEachGroupWritesItsDefaults) {
    // The loads must meet no table at all. With a file left over they would read stored values,
    // and the defaults would go untested.
    ASSERT_FALSE(exists("CFG/IDX008.TPS"));
    EXPECT_EQ(Konfig(1), 1);
    EXPECT_EQ(Konfig(6), 1);
    EXPECT_EQ(Konfig(23), 1);
    EXPECT_TRUE(boxes().empty());
    for (const ItemCase& c : kDefaults) expectItem(c, stored(c.record));
    // The counter belongs to record 1, so the other two groups leave their NEXTNUMBER at zero.
    EXPECT_EQ(stored(1).next, kFloor);
    EXPECT_EQ(stored(9).next, 0u);
    EXPECT_EQ(stored(11).next, 0u);

    // NextNr is called with Control already open. The other tests keep to the same frame of
    // OP_CLOSE(1) before and OP_CLOSE(0) after.
    OP_CLOSE(1, TABLE::Control);
    EXPECT_EQ(NextNr(), kFloor);
    OP_CLOSE(0, TABLE::Control);
}

TEST_F(Settings, AStoredItemReplacesItsDefaultAndAZeroTakesIt) {
    // Everything not set below stays zero, and a zero item counts as not stored. That is how the
    // type-ahead delay at offset 4 comes to be expected as 15.
    Bytes general{};
    putLong(general, 0, 2);   // tool tips hidden
    putLong(general, 32, 6);  // dd-mm-yyyy
    putText(general, 56, 100, "C:\\Import\\Mail");
    putLong(general, 156, 250123);
    store(1, 1000, general);  // a counter below the floor
    Bytes display{};
    putLong(display, 0, 0x123456);
    putLong(display, 16, 7);
    putText(display, 64, 20, "Courier New");
    // Offset 84 is the size that belongs to the face at 64.
    putLong(display, 84, 10);
    putText(display, 112, 20, "");  // blank: takes the default face
    putLong(display, 187, 132);
    store(9, 0, display);
    Bytes exports{};
    putLong(exports, 4, 2);
    store(11, 0, exports);

    EXPECT_EQ(Konfig(1), 1);
    EXPECT_EQ(Konfig(6), 1);
    EXPECT_EQ(Konfig(23), 1);

    const ItemCase cases[] = {
        {"StoredToolTips", 1, 3, 2, 0, 2, nullptr},
        {"StoredDateFormat", 1, 3, 10, 32, 6, nullptr},
        {"StoredImportDirectory", 1, 3, 14, 56, 0, "C:\\Import\\Mail"},
        {"StoredImportDatabase", 1, 3, 19, 156, 250123, nullptr},
        {"ZeroTypeAheadTakesDefault", 1, 3, 3, 4, 15, nullptr},
        {"StoredTabColour", 9, 8, 22, 0, 0x123456, nullptr},
        {"StoredSpeed", 9, 8, 26, 16, 7, nullptr},
        {"ZeroSpeedTakesDefault", 9, 8, 27, 20, 4, nullptr},
        {"StoredFont", 9, 8, 34, 64, 10, "Courier New"},
        {"ZeroFontTakesDefault", 9, 8, 33, 40, 8, "Arial"},
        {"BlankTreeFontTakesDefault", 9, 8, 36, 112, 8, "Arial"},
        {"StoredLineWidth", 9, 8, 58, 187, 132, nullptr},
        {"StoredExportForum", 11, 25, 62, 4, 2, nullptr},
        {"ZeroExportNewsTakesDefault", 11, 25, 63, 8, 3, nullptr},
    };
    // The stored bytes are compared as well, so the load has to write the defaults it filled in
    // back to the record. SpeedPurge at offset 20 was stored as 0 and must now read 4 there too.
    for (const ItemCase& c : cases) expectItem(c, stored(c.record));
    EXPECT_EQ(stored(1).next, kFloor);  // raised at the load
}

TEST_F(Settings, ASecondLoadReadsTheStoredValuesAgain) {
    ASSERT_EQ(Konfig(6), 1);
    // The value 100 differs from the default 78, so the copy in memory and the record can be told
    // apart in the checks that follow.
    konfigSet(7, 58, 100);
    EXPECT_EQ(konfigGet(8, 58), 100);
    EXPECT_EQ(longAt(stored(9).bytes, 187), 78);  // set changes only the memory copy
    ASSERT_EQ(Konfig(6), 1);
    EXPECT_EQ(konfigGet(8, 58), 78);  // an unsaved change is lost
}

// ---------------------------------------------------------------------------------------------
// Konfig: saves

TEST_F(Settings, AGroupSavesAsAWholeAndReservedBytesSurvive) {
    struct Case {
        const char* name;
        std::uint8_t record, loadOp, setOp, saveOp;
        std::uint8_t item;
        std::size_t offset;
        // Byte ranges no item covers. A save has to give them back as it found them, although no
        // get or set operation reaches them.
        std::vector<std::pair<std::size_t, std::size_t>> reserved;  // offset, size
    };
    const Case cases[] = {
        {"General", 1, 1, 2, 4, 13, 44, {{12, 4}, {20, 8}, {52, 4}, {160, 40}}},
        {"Display", 9, 6, 7, 9, 60, 195, {{152, 15}, {199, 1}}},
        {"Export", 11, 23, 24, 26, 63, 8, {{12, 188}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b{};
        // A pattern from 0xA0 to 0xBE that holds neither zero nor blank. Its period of 31 makes a
        // shifted copy visible: byte 12 holds 0xAC, while byte 16 holds 0xB0.
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA0 + i % 31);
        // Every item that is not reserved holds a small non-zero value, so no default replaces it.
        for (const ItemCase& d : kDefaults) {
            if (d.record != c.record) continue;
            // Text items keep the pattern bytes. These are neither zero nor blank, so the load
            // does not put default faces in their place.
            if (!d.text) putLong(b, d.offset, 5);
        }
        // The counter lies above the floor, so the load has no reason to raise it and any later
        // change would come from the save.
        store(c.record, 300000, b);
        // The load has to come first, because a save writes the group as a whole from memory.
        // Without it the untouched items would not be the 5s stored above.
        ASSERT_EQ(Konfig(c.loadOp), 1);
        konfigSet(c.setOp, c.item, 3);
        if (c.record == 1) {
            // The directory is the one text item of the general group and needs its own call with
            // a text argument, in which the number plays no part.
            rt::Str<100> dir = "D:\\Incoming";
            std::int32_t unused = 0;
            Konfig(2, 14, unused, dir);
        }
        ASSERT_EQ(Konfig(c.saveOp), 1);
        EXPECT_TRUE(boxes().empty());

        const Stored s = stored(c.record);
        EXPECT_EQ(longAt(s.bytes, c.offset), 3);
        for (const auto& [offset, size] : c.reserved) {
            // Compares with b, the bytes stored before the load, so the reserved ranges are
            // followed through load, set and save.
            for (std::size_t i = offset; i < offset + size; ++i) EXPECT_EQ(s.bytes[i], b[i]) << "byte " << i;
        }
        for (const ItemCase& d : kDefaults) {
            // Leaves out the item that was changed, checked above, and the text items, which never
            // got the value 5.
            if (d.record != c.record || d.item == c.item || d.text) continue;
            EXPECT_EQ(longAt(s.bytes, d.offset), 5) << d.name;
        }
        if (c.record == 1) {
            EXPECT_EQ(textAt(s.bytes, 56, 100), padded("D:\\Incoming", 100));
        }
        // Checked for all three records. Saving a group must not disturb the NEXTNUMBER that
        // shares its record, even where the group has no use for it.
        EXPECT_EQ(s.next, 300000u);
    }
}

TEST_F(Settings, ASaveCreatesNoMissingRecord) {
    ASSERT_EQ(Konfig(1), 1);  // creates Control
    // Loading the general group creates the table but not the export record, which is the state
    // the save needs to meet.
    ASSERT_FALSE(stored(11).present);
    EXPECT_EQ(Konfig(26), 1);  // the hold's box says why; the save itself reports nothing more
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.text,
              "The record has been deleted by another user!\r\n                   Update is cancelled!");
    EXPECT_FALSE(stored(11).present);
}

TEST_F(Settings, TextItemsArePaddedOrCut) {
    struct Case {
        const char* name;
        std::uint8_t setOp, getOp, item;
        std::string in;
        std::size_t outLength;
        std::string out;
    };
    // Longer than the 100 bytes of the directory item, so the set has something to cut.
    const std::string longText(150, 'x');
    const Case cases[] = {
        {"ShortDirectoryIsPadded", 2, 3, 14, "C:\\Mail", 100, padded("C:\\Mail", 100)},
        {"LongDirectoryIsCut", 2, 3, 14, longText, 100, std::string(100, 'x')},
        {"ShortBufferGetsTheStart", 2, 3, 14, "C:\\Mail", 4, "C:\\M"},
        {"LongBufferIsPadded", 2, 3, 14, "C:\\Mail", 120, padded("C:\\Mail", 120)},
        {"FontFace", 7, 8, 35, "Verdana", 20, padded("Verdana", 20)},
        {"LongFontFaceIsCut", 7, 8, 33, "Bitstream Vera Sans Mono", 20, "Bitstream Vera Sans "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Konfig is given a pointer to writable characters, so each pass works on its own copy and
        // the case table stays as it is.
        std::string in = c.in;
        std::int32_t size = 11;
        EXPECT_EQ(Konfig(c.setOp, c.item, size, in.size(), in.data()), 1);
        // The question marks show whether the get filled the buffer to its full length. In the
        // case with 120 characters, the 20 beyond the item must be blank too.
        std::string out(c.outLength, '?');
        std::int32_t got = 0;
        EXPECT_EQ(Konfig(c.getOp, c.item, got, out.size(), out.data()), 1);
        EXPECT_EQ(out, c.out);
        // The directory has no number of its own, so the 11 passed in comes back for fonts alone.
        if (c.item != 14) {
            EXPECT_EQ(got, 11);
        }
    }
    // Without a text a font keeps its face and takes the size.
    std::int32_t size = 14;
    // Item 35 still has the face from the FontFace case, since the case after it changes item 33.
    // This part therefore depends on the loop above.
    Konfig(7, 35, size);
    rt::Str<20> face;
    std::int32_t got = 0;
    Konfig(8, 35, got, face);
    // The buffer comes back padded to 20 characters. Comparing the Str itself disregards the
    // trailing blanks, whereas comparing its view() with a string would not.
    EXPECT_EQ(face, "Verdana");
    EXPECT_EQ(got, 14);
}

TEST_F(Settings, UnknownDisplayAndExportItemsAreIgnored) {
    struct Case {
        const char* name;
        std::uint8_t setOp, getOp;
        // Numbers next to the group's own range, numbers in its gaps and items of other groups.
        // Item 14 is the general directory, and 61 belongs to the export group and not to the
        // display group.
        std::vector<std::uint8_t> items;
    };
    const Case cases[] = {
        {"Display", 7, 8, {0, 2, 14, 17, 21, 31, 41, 43, 44, 61, 255}},
        {"Export", 24, 25, {0, 2, 22, 60, 64, 255}},
    };
    for (const Case& c : cases) {
        for (std::uint8_t item : c.items) {
            SCOPED_TRACE(std::string(c.name) + " item " + std::to_string(item));
            for (std::uint8_t op : {c.setOp, c.getOp}) {
                // Both markers must come back unchanged. The call still returns 1, so a caller
                // cannot learn from the result that the item does not exist.
                std::int32_t v = -7;
                rt::Str<20> text = "kept";
                EXPECT_EQ(Konfig(op, item, v, text), 1);
                EXPECT_EQ(v, -7);
                EXPECT_EQ(text, "kept");
            }
        }
    }
}

TEST_F(Settings, AnItemTheGeneralDirectoryOrWordIndexGroupLacksHalts) {
    struct Case {
        const char* name;
        // Kept as a function so that the call takes place in the child process. Made here, the
        // halt would end the test program itself.
        std::function<void()> call;
    };
    const Case cases[] = {
        {"KonfigSetItem15", [] { Konfig(2, 15); }},     {"KonfigGetItem22", [] { Konfig(3, 22); }},
        {"KonfigGetItem1", [] { Konfig(3, 1); }},       {"AutoPathSetItem16", [] { AutoPath(2, 16); }},
        {"AutoPathGetItem19", [] { AutoPath(3, 19); }}, {"WSVarsSetItem48", [] { WSVars(2, 48); }},
        {"WSVarsGetItem57", [] { WSVars(3, 57); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tablestest::ChildEnd end = tablestest::RunInChild(c.call);
        ASSERT_TRUE(end.exited);
        // The halt ends the process with status 1 after showing one box, and the same message goes
        // to standard error behind the program's name.
        EXPECT_EQ(end.status, 1);
        ASSERT_EQ(end.boxes.size(), 1u);
        EXPECT_EQ(end.boxes[0].text, "Internal Error - invalid xType");
        EXPECT_EQ(end.stderrText, "quillery: Internal Error - invalid xType\n");
    }
}

// ---------------------------------------------------------------------------------------------
// AutoPath

TEST_F(Settings, AutoPathCreatesItsRecordFromTheProgramDirectory) {
    // Record 4 does not exist yet, so this load has to work out both directories and store them,
    // which the checks on the stored bytes confirm.
    ASSERT_EQ(AutoPath(1), 1);
    rt::Str<100> temp, base;
    EXPECT_EQ(AutoPath(3, 17, temp), 1);
    EXPECT_EQ(AutoPath(3, 18, base), 1);
    EXPECT_EQ(temp, sys() + "\\TEMP");
    EXPECT_EQ(base, sys());
    const Stored s = stored(4);
    ASSERT_TRUE(s.present);
    // The two directories fill the record completely, with the temporary one in bytes 0 to 99 and
    // the base in 100 to 199.
    EXPECT_EQ(textAt(s.bytes, 0, 100), padded(sys() + "\\TEMP", 100));
    EXPECT_EQ(textAt(s.bytes, 100, 100), padded(sys(), 100));
}

TEST_F(Settings, AutoPathReadsAStoredRecordAndSavesBothDirectories) {
    Bytes b{};
    putText(b, 0, 100, "/srv/tmp");
    putText(b, 100, 100, "/srv/base");
    store(4, 0, b);
    ASSERT_EQ(AutoPath(1), 1);
    rt::Str<100> temp, base;
    AutoPath(3, 17, temp);
    AutoPath(3, 18, base);
    EXPECT_EQ(temp, "/srv/tmp");
    EXPECT_EQ(base, "/srv/base");

    // A set reaches the copy in memory alone, so the record keeps the old base until operation 4.
    // The untouched temporary directory must come through that save as well.
    rt::Str<100> moved = "/srv/moved";
    EXPECT_EQ(AutoPath(2, 18, moved), 1);
    EXPECT_EQ(textAt(stored(4).bytes, 100, 100), padded("/srv/base", 100));  // not saved yet
    EXPECT_EQ(AutoPath(4), 1);
    const Stored s = stored(4);
    EXPECT_EQ(textAt(s.bytes, 0, 100), padded("/srv/tmp", 100));
    EXPECT_EQ(textAt(s.bytes, 100, 100), padded("/srv/moved", 100));
}

// ---------------------------------------------------------------------------------------------
// WSVars

std::int32_t wsGet(std::uint8_t item) {
    // No item is expected to be -1, so this value in a failure message means that the call left
    // the variable alone.
    std::int32_t v = -1;
    WSVars(3, item, v);
    return v;
}

TEST_F(Settings, WSVarsFirstLoadWritesItsDefaultsAndTheCharacterTables) {
    ASSERT_EQ(WSVars(1), 1);
    rt::Str<100> dir;
    EXPECT_EQ(WSVars(3, 44, dir), 1);
    EXPECT_EQ(dir, sys("DATA"));
    const std::pair<std::uint8_t, std::int32_t> expected[] = {{49, 1}, {50, 10000}, {51, 0}, {52, 0},
                                                              {53, 1}, {54, 1},     {55, 1}, {56, 1}};
    for (const auto& [item, value] : expected) EXPECT_EQ(wsGet(item), value) << int(item);

    const Stored s = stored(10);
    ASSERT_TRUE(s.present);
    EXPECT_EQ(textAt(s.bytes, 0, 100), padded(sys("DATA"), 100));
    // The layout from here on is item 49 in byte 100, item 50 as a long in 101 to 104, and items
    // 51 to 56 in one byte each from 105 to 110. The remainder is blank.
    EXPECT_EQ(s.bytes[100], 1);
    EXPECT_EQ(longAt(s.bytes, 101), 10000);
    // The length is given because the text starts with zero bytes. Without it the string would end
    // at the first one and be empty.
    EXPECT_EQ(textAt(s.bytes, 105, 6), std::string("\0\0\1\1\1\1", 6));
    EXPECT_EQ(textAt(s.bytes, 111, 89), std::string(89, ' '));
    // Loading this group also loads the character tables, and that creates their five records.
    for (std::uint8_t r = 12; r <= 16; ++r) EXPECT_TRUE(stored(r).present) << int(r);
    EXPECT_FALSE(stored(11).present);  // the export group's record, not the tables'
}

TEST_F(Settings, WSVarsOptionBytesWrittenBlankTakeTheirDefaults) {
    Bytes b{};
    // The whole record is blank, so an option byte reads as 32 and the long in bytes 101 to 104 as
    // 0x20202020. Apart from item 56, the load must take these as not set.
    std::memset(b.data(), ' ', b.size());
    // Gives the directory a real value, so that it is kept while the options around it take their
    // defaults.
    putText(b, 0, 100, "/idx");
    store(10, 0, b);
    ASSERT_EQ(WSVars(1), 1);
    const std::pair<std::uint8_t, std::int32_t> expected[] = {
        {49, 1}, {50, 10000}, {51, 0}, {52, 0}, {53, 1}, {54, 1}, {55, 1}, {56, ' '}};  // 56 is left
    for (const auto& [item, value] : expected) EXPECT_EQ(wsGet(item), value) << int(item);
    rt::Str<100> dir;
    WSVars(3, 44, dir);
    EXPECT_EQ(dir, "/idx");
}

TEST_F(Settings, WSVarsSavesItsGroupThenTheCharacterTables) {
    Bytes b{};
    putText(b, 0, 100, "/idx");
    b[100] = 1;
    putLong(b, 101, 2000);
    // Fills the options and the rest with values from 0x40 to 0x53, which are neither zero nor
    // blank. The load then leaves them alone, and each byte can be followed to the save. Byte 106
    // starts as 0x46.
    for (std::size_t i = 105; i < 200; ++i) b[i] = static_cast<std::uint8_t>(0x40 + i % 20);
    store(10, 0, b);
    ASSERT_EQ(WSVars(1), 1);

    rt::Str<100> dir = "/index/here";
    WSVars(2, 44, dir);
    for (const auto& [item, value] : {std::pair<std::uint8_t, std::int32_t>{49, 0}, {50, 5000}, {52, 1}}) {
        std::int32_t v = value;
        EXPECT_EQ(WSVars(2, item, v), 1);
    }
    // Changes the table in memory and nowhere else. Finding it in record 14 afterwards proves that
    // operation 4 saves the tables together with the group.
    InWordHash[static_cast<unsigned char>('x')] = 1;
    ASSERT_EQ(WSVars(4), 1);
    EXPECT_TRUE(boxes().empty());

    const Stored s = stored(10);
    EXPECT_EQ(textAt(s.bytes, 0, 100), padded("/index/here", 100));
    EXPECT_EQ(s.bytes[100], 0);
    EXPECT_EQ(longAt(s.bytes, 101), 5000);
    // Item 52 lies in byte 106, the second of the single-byte options, so the comparison loop
    // below leaves that byte out.
    EXPECT_EQ(s.bytes[106], 1);
    for (std::size_t i = 105; i < 199; ++i) {
        if (i != 106) {
            EXPECT_EQ(s.bytes[i], b[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(s.bytes[199], ' ');              // the 200th byte is not the group's
    EXPECT_EQ(stored(14).bytes[120 - 88], 1);  // InWordHash 88-255 from byte 0 of record 14
}

// ---------------------------------------------------------------------------------------------
// The word-character tables

TEST_F(Settings, CharacterTablesDefaultToTheDocumentedClasses) {
    LoadWordCharTables();
    struct Case {
        const char* name;
        // Unsigned, because it serves as an index into the tables. A signed character would turn
        // 0xE9 into a negative index.
        unsigned char c;
        // The junk column holds a class from 0 to 3, the other three hold 0 or 1. A letter has 0
        // at the start, inside and at the end, a blank has 1 in all three, and a period has 0
        // inside alone.
        int junk, start, in, end;
    };
    const Case cases[] = {
        {"SmallLetter", 'a', 0, 0, 0, 0},
        {"HexLetter", 'A', 3, 0, 0, 0},
        {"HexLetterH", 'H', 3, 0, 0, 0},
        {"PlainCapital", 'G', 0, 0, 0, 0},
        {"TimeLetterM", 'M', 2, 0, 0, 0},
        {"TimeLetterX", 'X', 2, 0, 0, 0},
        {"Digit", '0', 1, 0, 0, 0},
        {"Nine", '9', 1, 0, 0, 0},
        {"Blank", ' ', 0, 1, 1, 1},
        {"Control", 0, 0, 1, 1, 1},
        {"Plus", '+', 1, 1, 1, 1},
        {"Minus", '-', 1, 1, 1, 1},
        {"PeriodStaysInside", '.', 1, 1, 0, 1},
        {"Slash", '/', 0, 1, 1, 1},
        {"ColonStaysInside", ':', 2, 1, 0, 1},
        {"Semicolon", ';', 0, 1, 1, 1},
        {"At", '@', 0, 1, 1, 1},
        {"OpeningBracket", '[', 2, 1, 1, 1},
        {"Backslash", '\\', 0, 0, 0, 0},
        {"ClosingBracket", ']', 2, 1, 1, 1},
        {"Caret", '^', 0, 0, 0, 0},
        {"Underscore", '_', 0, 1, 0, 1},
        {"Backquote", '`', 0, 1, 1, 1},
        {"Brace", '{', 0, 1, 1, 1},
        {"Tilde", '~', 0, 1, 0, 1},
        {"Ellipsis", 133, 0, 1, 1, 1},
        {"DoubleDagger", 135, 2, 1, 1, 1},
        {"TypographicQuote", 145, 0, 1, 0, 1},
        {"ClosingDoubleQuote", 148, 0, 1, 0, 1},
        {"NoBreakSpace", 160, 2, 1, 1, 1},
        {"Pound", 163, 2, 0, 0, 0},
        {"Acute", 180, 2, 1, 1, 1},
        {"AccentedLetter", 0xE9, 0, 0, 0, 0},
        {"Code200", 200, 0, 0, 0, 0},
        {"Code255", 255, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsJunkHash[c.c], c.junk);
        EXPECT_EQ(StartWordHash[c.c], c.start);
        EXPECT_EQ(InWordHash[c.c], c.in);
        EXPECT_EQ(EndWordHash[c.c], c.end);
    }
    // The upper-case step is not one fixed distance. 0xE9 goes to 0xC9, which is 0x20 lower, but
    // 0xFF goes to 0x9F and 0x9A to 0x8A, while 0xDF stays as it is.
    const std::pair<unsigned char, unsigned char> upper[] = {{'a', 'A'},   {'z', 'Z'},   {'A', 'A'},
                                                             {'1', '1'},   {0xE9, 0xC9}, {0xFF, 0x9F},
                                                             {0x9A, 0x8A}, {0xDF, 0xDF}};
    for (const auto& [c, u] : upper) EXPECT_EQ(UpperCaseTable[c], u) << int(c);
}

TEST_F(Settings, CharacterTablesAreStoredInRecords12To16) {
    LoadWordCharTables();
    // The tables are stored as one run of bytes, cut every 200. It holds IsJunkHash 200 to 255,
    // then StartWordHash, InWordHash and EndWordHash in full, which makes 56 + 3 * 256 = 824
    // bytes, or four full records and 24 bytes of a fifth. InWordHash[120] is byte 56 + 256 + 120
    // = 432, and so byte 32 of record 14.
    const Stored r12 = stored(12), r13 = stored(13), r14 = stored(14), r15 = stored(15), r16 = stored(16);
    for (const Stored* s : {&r12, &r13, &r14, &r15, &r16}) {
        ASSERT_TRUE(s->present);
        EXPECT_EQ(s->next, 0u);
    }
    for (int i = 0; i < 56; ++i) EXPECT_EQ(r12.bytes[i], IsJunkHash[200 + i]);
    for (int i = 0; i < 144; ++i) EXPECT_EQ(r12.bytes[56 + i], StartWordHash[i]) << i;
    for (int i = 0; i < 112; ++i) EXPECT_EQ(r13.bytes[i], StartWordHash[144 + i]) << i;
    for (int i = 0; i < 88; ++i) EXPECT_EQ(r13.bytes[112 + i], InWordHash[i]) << i;
    for (int i = 0; i < 168; ++i) EXPECT_EQ(r14.bytes[i], InWordHash[88 + i]) << i;
    for (int i = 0; i < 32; ++i) EXPECT_EQ(r14.bytes[168 + i], EndWordHash[i]) << i;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(r15.bytes[i], EndWordHash[32 + i]) << i;
    for (int i = 0; i < 24; ++i) EXPECT_EQ(r16.bytes[i], EndWordHash[232 + i]) << i;
    // The run ends after 24 bytes of record 16, and the rest of that record has to be zero.
    for (int i = 24; i < 200; ++i) EXPECT_EQ(r16.bytes[i], 0) << i;
    // Spot checks against the documented defaults, through the stored bytes.
    EXPECT_EQ(r12.bytes[56 + ' '], 1);   // StartWordHash[' ']
    EXPECT_EQ(r13.bytes[112 + '.'], 0);  // InWordHash['.']
    EXPECT_EQ(r14.bytes[168 + 31], 1);   // EndWordHash[31]
}

TEST_F(Settings, StoredCharacterTablesReplaceTheDefaults) {
    LoadWordCharTables();  // creates the records from the defaults
    // Works on copies of the stored records, so bytes that are not changed below go back as they
    // were.
    Stored r12 = stored(12), r13 = stored(13), r14 = stored(14), r15 = stored(15), r16 = stored(16);
    // Each value set here is the opposite of the default. For '^' the place is 56 + 94 = byte 150
    // of record 12.
    r12.bytes[56 + '^'] = 1;                        // StartWordHash['^']
    r13.bytes[112 + '/'] = 0;                       // InWordHash['/']
    r14.bytes['x' - 88] = 1;                        // InWordHash['x']
    r15.bytes['q' - 32] = 1;                        // EndWordHash['q']
    r16.bytes[255 - 232] = 1;                       // EndWordHash[255]
    for (int i = 0; i < 56; ++i) r12.bytes[i] = 9;  // IsJunkHash 200-255: never read back
    store(12, 0, r12.bytes);
    store(13, 0, r13.bytes);
    store(14, 0, r14.bytes);
    store(15, 0, r15.bytes);
    store(16, 0, r16.bytes);

    LoadWordCharTables();
    EXPECT_EQ(StartWordHash[static_cast<unsigned char>('^')], 1);
    EXPECT_EQ(InWordHash[static_cast<unsigned char>('/')], 0);
    EXPECT_EQ(InWordHash[static_cast<unsigned char>('x')], 1);
    EXPECT_EQ(EndWordHash[static_cast<unsigned char>('q')], 1);
    EXPECT_EQ(EndWordHash[255], 1);
    // The 9s stored for these codes must not turn up, as IsJunkHash keeps its built-in classes
    // whatever record 12 says.
    for (int i = 200; i < 256; ++i) EXPECT_EQ(IsJunkHash[i], 0) << i;
    EXPECT_EQ(IsJunkHash[static_cast<unsigned char>('5')], 1);
}

TEST_F(Settings, SavingCharacterTablesWritesOnlyExistingRecords) {
    LoadWordCharTables();
    // The tables in memory stay loaded and just the record goes, so the save finds four of its
    // five records.
    erase(12);
    EndWordHash[static_cast<unsigned char>('q')] = 1;
    StartWordHash[0] = 0;  // record 12, which is gone
    SaveWordCharTables();
    EXPECT_FALSE(stored(12).present);
    // Record 15 comes after the missing one. Its new value shows that the save goes on past record
    // 12 instead of stopping there.
    EXPECT_EQ(stored(15).bytes['q' - 32], 1);
    ASSERT_EQ(boxes().size(), 1u);  // HoldRec's, for record 12
}

// ---------------------------------------------------------------------------------------------
// NextNr

TEST_F(Settings, NextNrStartsAtTheFloorAndCountsOn) {
    struct Case {
        const char* name;
        bool present;
        std::uint32_t stored;
        std::uint32_t first;
    };
    const Case cases[] = {
        {"NoRecord", false, 0, kFloor},
        {"BelowTheFloor", true, 1000, kFloor},
        {"AboveTheFloor", true, 400000, 400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the record, so the counter left by the case before cannot be
        // taken for a result.
        erase(1);
        Bytes b{};
        // A recognisable value in the general group, used below to show that drawing numbers
        // changes the counter and nothing beside it.
        putLong(b, 0, 2);
        if (c.present) store(1, c.stored, b);
        OP_CLOSE(1, TABLE::Control);
        EXPECT_EQ(NextNr(), c.first);
        EXPECT_EQ(NextNr(), c.first + 1);
        OP_CLOSE(0, TABLE::Control);
        // The record holds the next number to give out, not the last one given. Two draws from
        // 400000 give 400000 and 400001 and leave 400002.
        EXPECT_EQ(stored(1).next, c.first + 2);
        if (c.present) {  // the group is left alone
            EXPECT_EQ(longAt(stored(1).bytes, 0), 2);
        }
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Settings, NextNrFromTwoThreadsGivesDistinctIncreasingNumbers) {
    ASSERT_EQ(Konfig(1), 1);
    constexpr int kDraws = 200;
    std::vector<std::uint32_t> drawn[2];
    for (auto& out : drawn) {
        // Each thread fills a vector of its own through the reference, so the vectors need no
        // lock. They outlive the threads because the test waits for both before reading them.
        rt::start([&out] {
            OP_CLOSE(1, TABLE::Control);
            for (int i = 0; i < kDraws; ++i) {
                out.push_back(NextNr());
                // Gives the other thread a turn after each draw, so that the two series mix
                // instead of running one after the other.
                rt::yield();
            }
            OP_CLOSE(0, TABLE::Control);
        });
    }
    rt::waitForAllThreads();
    std::set<std::uint32_t> all;
    for (const auto& out : drawn) {
        ASSERT_EQ(out.size(), static_cast<std::size_t>(kDraws));
        for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LT(out[i - 1], out[i]);
        all.insert(out.begin(), out.end());
    }
    // 400 different numbers, the lowest being the floor and the highest the floor plus 399, leave
    // no room for a duplicate or a gap.
    EXPECT_EQ(all.size(), 2u * kDraws);
    EXPECT_EQ(*all.begin(), kFloor);
    EXPECT_EQ(*all.rbegin(), kFloor + 2 * kDraws - 1);
    EXPECT_EQ(stored(1).next, kFloor + 2 * kDraws);
}

TEST_F(Settings, NextNrFromTwoProcessesGivesDistinctIncreasingNumbers) {
    // Creates the table and record 1 before the fork, so the children compete for the counter
    // alone and not for making the file.
    ASSERT_EQ(Konfig(1), 1);
    OP_CLOSE(4, TABLE::Control);  // a child must not share this process's open file
    constexpr int kDraws = 150;
    struct Child {
        pid_t pid;
        int fd;
    };
    std::vector<Child> children;
    for (int k = 0; k < 2; ++k) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            OP_CLOSE(1, TABLE::Control);
            for (int i = 0; i < kDraws; ++i) {
                const std::uint32_t id = NextNr();
                // 150 numbers of four bytes are 600 bytes, which fit into the pipe. The second
                // child is therefore not held up while the parent is still reading from the first.
                if (::write(fds[1], &id, sizeof id) != sizeof id) std::_Exit(2);
            }
            OP_CLOSE(0, TABLE::Control);
            // Ends the child on the spot. Returning from here would have it run the rest of the
            // test and the fixture's clean-up on the parent's directory.
            std::_Exit(0);
        }
        ::close(fds[1]);
        // The parent has closed its own writing end by now. That is needed for the read loop below
        // to see the end of the data once the child has ended.
        children.push_back({pid, fds[0]});
    }
    std::set<std::uint32_t> all;
    for (const Child& c : children) {
        std::vector<std::uint32_t> out;
        std::uint32_t id;
        while (::read(c.fd, &id, sizeof id) == sizeof id) out.push_back(id);
        ::close(c.fd);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(kDraws));
        for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LT(out[i - 1], out[i]);
        all.insert(out.begin(), out.end());
    }
    EXPECT_EQ(all.size(), 2u * kDraws);
    EXPECT_EQ(*all.begin(), kFloor);
    EXPECT_EQ(*all.rbegin(), kFloor + 2 * kDraws - 1);
    EXPECT_EQ(stored(1).next, kFloor + 2 * kDraws);
}

// Another thread holds Control's whole-file lock until `release` holds; `body` runs on the
// calling thread, which holds the runtime lock.
class ControlLocked {
  public:
    // Returns once the other thread has the lock, so whatever the caller does next is sure to meet
    // it. The thread goes on using this object's members, so after release() the caller has to
    // wait for all threads before the object goes out of scope.
    explicit ControlLocked(std::function<void()> whileLocked = {}) {
        rt::start([this, whileLocked] {
            OP_CLOSE(1, TABLE::Control);
            Control.lock();
            // Reported after lock() has returned and before whileLocked runs. The caller therefore
            // continues while whileLocked is still at work under the lock.
            wp_.update([&] { locked_ = true; });
            if (whileLocked) whileLocked();
            // The flag stays set, so a release() that came while whileLocked was running is not
            // missed, and the wait ends at once.
            wp_.wait([&] { return released_; });
            Control.unlock();
            OP_CLOSE(0, TABLE::Control);
        });
        wp_.wait([&] { return locked_; });
    }
    void release() {
        wp_.update([&] { released_ = true; });
    }
    // A second release after an explicit one merely sets the flag again. The destructor does not
    // wait for the thread.
    ~ControlLocked() { release(); }

  private:
    // Both flags are changed inside update() and tested inside wait() of this one wait point,
    // which is how the two threads learn of each other's progress.
    rt::WaitPoint wp_;
    bool locked_ = false;
    bool released_ = false;
};

TEST_F(Settings, NextNrWaitsForAnotherWriterAndReadsTheCounterAgain) {
    ASSERT_EQ(Konfig(1), 1);
    rt::RuntimeLockGuard guard;
    std::uint32_t drawn = 0;
    {
        // The holder raises the counter while it has the lock, then lets go after a pause in
        // which the drawer below is already waiting.
        ControlLocked locked([&] {
            // The pause leaves the drawer time to start and reach the lock before the counter is
            // raised.
            rt::sleep(30);
            CTL = ControlBuffer{};
            CTL.ID = 1;
            Control.get(ControlBuffer::IdKey);
            CTL.NEXTNUMBER = 400000;
            Control.put();
        });
        rt::start([&] {
            OP_CLOSE(1, TABLE::Control);
            // The counter must be read after the lock is won. Taken before, it would be 250000,
            // and writing back 250001 would undo the raise to 400000.
            drawn = NextNr();
            OP_CLOSE(0, TABLE::Control);
        });
        // Does not unlock at once. The holder first finishes its pause and the put, and then finds
        // the flag set.
        locked.release();
        rt::waitForAllThreads();
    }
    EXPECT_EQ(drawn, 400000u);
    EXPECT_EQ(stored(1).next, 400001u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Settings, TheGeneralGroupNeverWritesBackACounterThatWasRaisedMeanwhile) {
    struct Case {
        const char* name;
        std::uint8_t operation;
    };
    const Case cases[] = {{"Load", 1}, {"Save", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the counter back to the floor for each operation, since the pass before has left it
        // at 400000.
        store(1, kFloor, Bytes{});
        ASSERT_EQ(Konfig(1), 1);
        {
            rt::RuntimeLockGuard guard;
            // Another writer of the counter has the lock and raises it a moment later.
            ControlLocked locked([] {
                rt::sleep(30);
                CTL = ControlBuffer{};
                CTL.ID = 1;
                Control.get(ControlBuffer::IdKey);
                CTL.NEXTNUMBER = 400000;
                Control.put();
            });
            locked.release();
            // Runs into the lock while the holder pauses. Load and save both write record 1 as a
            // whole, so a counter remembered from before the wait would put 250000 over the
            // 400000.
            EXPECT_EQ(Konfig(c.operation), 1);
            rt::waitForAllThreads();
        }
        EXPECT_EQ(stored(1).next, 400000u);
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(Settings, NextNrReportsALockItCannotGetAndDrawsNothing) {
    ASSERT_EQ(Konfig(1), 1);
    {
        rt::RuntimeLockGuard guard;
        // Has no work to do and keeps the lock until release(), so the call below has to give up
        // waiting by itself.
        ControlLocked locked;
        OP_CLOSE(1, TABLE::Control);
        EXPECT_EQ(NextNr(), 0u);  // after the wait
        // The error code must still be there after NextNr has shown its box, so that a caller
        // given 0 can find out the reason.
        EXPECT_EQ(rt::errorCode(), rt::err::kLocked);
        OP_CLOSE(0, TABLE::Control);
        locked.release();
        rt::waitForAllThreads();
    }
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "Control File Error");
    EXPECT_EQ(boxes()[0].box.text,
              std::string(rt::standardErrorText(rt::err::kLocked)) + "\r\nNext ID cannot be generated!");
    // A failed draw uses up no number, and the next successful one would still get the floor.
    EXPECT_EQ(stored(1).next, kFloor);
}

TEST_F(Settings, NextNrAtTheCountersEndDrawsNothing) {
    // Value 0 shows the box, while 2 and 6 must stay silent. The number returned is 0 in all three
    // cases.
    for (std::uint8_t doTask : {0, 2, 6}) {
        SCOPED_TRACE(int(doTask));
        // The box count below is per pass, so boxes from the pass before have to be gone.
        hl::reset();
        Mem.DoTask = doTask;
        // Drawing this number would make the counter wrap from 4294967295 to 0 and start giving
        // out old numbers again. It therefore has to stay where it is.
        store(1, std::numeric_limits<std::uint32_t>::max(), Bytes{});
        OP_CLOSE(1, TABLE::Control);
        EXPECT_EQ(NextNr(), 0u);
        OP_CLOSE(0, TABLE::Control);
        EXPECT_EQ(stored(1).next, std::numeric_limits<std::uint32_t>::max());
        ASSERT_EQ(boxes().size(), doTask == 0 ? 1u : 0u);
        if (doTask == 0) {
            EXPECT_EQ(boxes()[0].box.title, "Control File Error");
        }
    }
    // SetUp above does not touch DoTask, so the value is put back here for whatever runs next in
    // this process.
    Mem.DoTask = 0;
}

// ---------------------------------------------------------------------------------------------
// SpeedVal

TEST_F(Settings, SpeedValTurnsEveryChoiceIntoTheSliceSizes) {
    struct Case {
        std::int32_t choice;
        std::int32_t sizes[6];  // kinds 26 to 31
    };
    // In this order: kind 31 keeps its value for a choice outside 1-7.
    const Case cases[] = {
        {1, {50, 50, 1, 1, 8, 10}},        {2, {100, 100, 3, 3, 16, 20}},   {3, {250, 200, 7, 7, 30, 20}},
        {4, {500, 275, 10, 10, 50, 25}},   {5, {750, 350, 20, 20, 70, 25}}, {6, {1000, 500, 30, 30, 85, 50}},
        {7, {1250, 700, 40, 40, 100, 50}}, {0, {500, 300, 4, 4, 4, 50}},    {8, {500, 300, 4, 4, 4, 50}},
        {2, {100, 100, 3, 3, 16, 20}},     {-1, {500, 300, 4, 4, 4, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // Sets the five speed items in memory without a load or save. SpeedVal(2) then works out
        // the sizes from them, and SpeedVal(3, kind) returns one.
        for (std::uint8_t item = 26; item <= 30; ++item) konfigSet(7, item, c.choice);
        EXPECT_EQ(SpeedVal(2), 1);
        for (std::uint8_t kind = 26; kind <= 31; ++kind) {
            // The order of the cases matters for kind 31. Choices 0 and 8 still show the 50 left
            // by choice 7, and -1 shows the 20 left by the repeated choice 2. The other kinds fall
            // back to fixed sizes.
            EXPECT_EQ(SpeedVal(3, kind), c.sizes[kind - 26]) << int(kind);
        }
        EXPECT_EQ(SpeedVal(3, 25), 0);
        EXPECT_EQ(SpeedVal(3, 32), 0);
    }
    // Each kind reads its own item; 31 follows item 30.
    const std::int32_t choices[] = {1, 2, 3, 4, 5};
    // Gives each item a different choice, so a kind that read the wrong item would show up. Kind
    // 28 has choice 3 and must give 7, and kind 31 shares choice 5 with item 30 and gives 25.
    for (std::uint8_t item = 26; item <= 30; ++item) konfigSet(7, item, choices[item - 26]);
    SpeedVal(2);
    const std::int32_t expected[] = {50, 100, 7, 10, 70, 25};
    for (std::uint8_t kind = 26; kind <= 31; ++kind) EXPECT_EQ(SpeedVal(3, kind), expected[kind - 26]);
    EXPECT_EQ(SpeedVal(1, 26), 0);
}

// ---------------------------------------------------------------------------------------------
// CallNeo and the failure boxes

TEST_F(Settings, CallNeoGivesTheTextOfItsNumber) {
    // Exactly the length of a stored text, so it has to come back neither cut nor padded.
    const std::string full(100, 'n');
    writeNeo({{5, "Five"}, {7, full}, {std::numeric_limits<std::uint32_t>::max(), "Last"}});
    const std::pair<std::uint32_t, std::string> cases[] = {
        {5, padded("Five", 100)},
        {7, full},
        {6, std::string(100, ' ')},
        {0, std::string(100, ' ')},
        {std::numeric_limits<std::uint32_t>::max(), padded("Last", 100)},
    };
    // A number without a text gives 100 blanks and no error, so the caller gets a string of the
    // same length either way.
    for (const auto& [number, text] : cases) EXPECT_EQ(CallNeo(number).view(), text) << number;
    // Each call has to let go of the table it opened, or the count would still be above zero after
    // the loop.
    EXPECT_EQ(TableReferenceCount(TABLE::Neo), 0);
}

// Reads the source file directly and needs neither a table nor the fixture. It covers what the box
// test cannot see, as that one writes its own texts.
TEST(SettingsTexts, TheShippedSourceHoldsTheTextsOfTheSettingsBox) {
    std::ifstream in(std::string(QY_SOURCE_DIR) + "/resources/neo.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::map<std::uint32_t, std::string> texts;
    for (std::string line; std::getline(in, line);) {
        // Empty lines and lines starting with # carry no text. Any other line must be a number, a
        // tab and the text, and a line without a tab fails the test.
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        texts[static_cast<std::uint32_t>(std::stoul(line.substr(0, tab)))] = line.substr(tab + 1);
    }
    for (std::uint32_t number : {27u, 28u}) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(texts.count(number));
        EXPECT_FALSE(texts[number].empty());
        // CallNeo returns 100 characters, so the end of a longer text would not fit.
        EXPECT_LE(texts[number].size(), 100u);
    }
}

TEST_F(Settings, AFailedLoadOrSaveShowsTheSettingsTexts) {
    writeSettingsTexts();
    // Done before the lock is taken, so that record 9 exists and the display group is in memory.
    // The later load and save then fail for the lock and for no other reason.
    ASSERT_EQ(Konfig(6), 1);
    struct Case {
        const char* name;
        std::uint8_t doTask;
        std::function<std::uint8_t()> call;
        // Start of the text of the first box, or null where the call is expected to show no box at
        // all.
        const char* firstBox;  // UppDat's, before the settings box
    };
    const Case cases[] = {
        {"DisplayLoad", 0, [] { return Konfig(6); }, "Record update error!"},
        {"DisplaySave", 0, [] { return Konfig(9); }, "Record update error!"},
        {"DirectoriesCreated", 0, [] { return AutoPath(1); }, "Record add error!"},
        {"UnattendedSave", 2, [] { return Konfig(9); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes record 4 away, so that AutoPath(1) has to add it and fails in the add rather than
        // in an update.
        erase(4);
        hl::reset();
        Mem.DoTask = c.doTask;
        {
            // Another thread's lock makes every write here fail once its wait ran out.
            rt::RuntimeLockGuard guard;
            ControlLocked locked;
            // The result 0 has to reach the caller in the unattended case too, where no box tells
            // of the failure.
            EXPECT_EQ(c.call(), 0);
            locked.release();
            rt::waitForAllThreads();
        }
        Mem.DoTask = 0;
        const auto shown = boxes();
        if (!c.firstBox) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 2u);
        // Compares just the beginning, since more text may follow it in the box.
        EXPECT_EQ(shown[0].box.text.substr(0, std::string(c.firstBox).size()), c.firstBox);
        EXPECT_EQ(shown[1].box.text, kSettingsText);
        EXPECT_EQ(shown[1].box.title, kSettingsTitle);
    }
}

}  // namespace
