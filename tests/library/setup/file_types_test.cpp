// The file-type table and the stored file lists of import procedures, written and read back
// through BatchFile.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "library/setup/setup.h"
#include "library/tables/import_request.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/file/file.h"
#include "tests/library/tables/database_list_support.h"

namespace {

using qy::setup::PresetOf;
using qy::setup::TypePreset;

// Each test gets a fresh database list; BatchFile is the table that the file lists go through.
class FileTypes : public dblisttest::DatabaseListTest {
  protected:
    void TearDown() override {
        OP_CLOSE(4, TABLE::BatchFile);
        DatabaseListTest::TearDown();
    }
    // Walks the whole table and keeps the entries stored under one id. It opens and releases the
    // table itself, so the caller must not rely on it being open afterwards. The rows come in the
    // order of the walk, so a caller that compares them in key order sorts them first.
    static std::vector<std::string> rowsOf(std::uint32_t id) {
        OP_CLOSE(1, TABLE::BatchFile);
        std::vector<std::string> out;
        BatchFile.set();
        // The loop stops at the first nonzero error code, which is how the end of the table shows
        // itself.
        for (BatchFile.next(); rt::errorCode() == 0; BatchFile.next())
            if (FLI.ID == id) out.push_back(FLI.FILESPEC.str());
        OP_CLOSE(0, TABLE::BatchFile);
        return out;
    }
};

// A code of 0 is replaced by 17, the WinCIM type, and the list stays empty. Any nonzero code tried
// here is kept and the list is filled, even when the code belongs to no listed type and the name
// comes back blank.
TEST_F(FileTypes, FillFileTypesListsTheRealTypesAndNamesTheCode) {
    FileTypeQueue list;
    rt::Str<22> name = "stale";
    std::uint32_t code = 0;
    FillFileTypes(code, name, list);
    EXPECT_EQ(code, 17u);
    EXPECT_EQ(name, "WinCIM");
    EXPECT_EQ(list.records(), 0u);

    const struct {
        std::uint32_t code;
        const char* name;
    } cases[] = {{35, ""}, {32, ""}, {1, "AUTOSIG"}, {11, "NavCIS 1.7x-"}, {31, "OUI"}, {99, ""}};
    // The first case, 35, starts with "WinCIM" still in name, so its blank result shows that an
    // old name is cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        code = c.code;
        FillFileTypes(code, name, list);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(name.str(), c.name);
        // The same list is passed each time and still has 31 records, so a call replaces the
        // records instead of adding to them.
        ASSERT_EQ(list.records(), 31u);
        for (std::size_t i = 1; i <= list.records(); ++i) {
            // Record and type number agree, counting from 1; that is why list[26] below can be
            // read as type 26.
            EXPECT_EQ(list[i].TYPENUMBER, i);
            EXPECT_FALSE(list[i].TYPESTRING.str().starts_with("Reserv"));
        }
    }
    EXPECT_EQ(list[26].TYPESTRING, "Unix Mail");
}

TEST_F(FileTypes, SetDefaultMasksTakesTheTypesMasksOrLeavesThem) {
    const struct {
        std::uint32_t code;
        const char* masks;
    } cases[] = {{16, "*."}, {3, "FCABINET.DAT"}, {17, "*.THD;*.MSG;*.PLX"}, {0, "*.KEEP"}, {32, "*.KEEP"}};
    for (const auto& c : cases) {
        // Set again for each case, so "*.KEEP" afterwards means that the call left the masks
        // alone, as it does for codes 0 and 32.
        ImpMasks = "*.KEEP";
        SetDefaultMasks(c.code);
        EXPECT_EQ(ImpMasks.str(), c.masks) << c.code;
    }
}

// SaveFileList splits the list at ';' into one row per entry and LoadFileList joins the rows in
// key order, so "*.OLD;*.MSG" comes back as "*.MSG;*.OLD". A trailing separator stores an empty
// entry that vanishes on loading. Entries differing only in case share one row, and the later
// spelling is the one kept.
TEST_F(FileTypes, FileListsComeBackInKeyOrder) {
    const struct {
        const char* name;
        std::uint8_t method;
        const char* list;
        std::vector<std::string> rows;  // in key order
        const char* back;
    } cases[] = {
        {"two masks", 1, "*.MSG;*.OLD", {"*.MSG", "*.OLD"}, "*.MSG;*.OLD"},
        {"reversed", 0, "*.OLD;*.MSG", {"*.MSG", "*.OLD"}, "*.MSG;*.OLD"},
        {"trailing separator", 1, "*.MSG;", {"", "*.MSG"}, "*.MSG"},
        {"one character", 1, "*", {"*"}, "*"},
        {"one-letter file", 2, "a", {"a"}, "a"},
        {"twice given", 2, "a.mbx;b.mbx;a.mbx", {"a.mbx", "b.mbx"}, "a.mbx;b.mbx"},
        {"twice in another case", 1, "*.MSG;*.msg", {"*.msg"}, "*.msg"},
        {"nothing", 2, "", {}, ""},
    };
    std::uint32_t id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own id, the first being 101, so rows left by earlier cases do not
        // show up in its result.
        ++id;
        ImpMasks = "";
        ImpFileNames = "";
        // Method 2 takes its list from ImpFileNames, methods 0 and 1 take theirs from ImpMasks.
        // Both were blanked above, so an entry can come only from the field set here.
        if (c.method == 2) {
            ImpFileNames = c.list;
        } else {
            ImpMasks = c.list;
        }
        OP_CLOSE(1, TABLE::BatchFile);
        EXPECT_EQ(SaveFileList(c.method, id), 1);
        OP_CLOSE(0, TABLE::BatchFile);
        std::vector<std::string> rows = rowsOf(id);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows);
        // Old text in both fields shows that loading overwrites the field it uses, even with an
        // empty result when no rows exist.
        ImpMasks = "old";
        ImpFileNames = "old";
        EXPECT_EQ(LoadFileList(c.method, id), c.rows.empty() ? 0 : 1);
        EXPECT_EQ(c.method == 2 ? ImpFileNames.str() : ImpMasks.str(), c.back);
        // LoadFileList is called with the table closed and leaves no reference to it behind.
        EXPECT_EQ(TableReferenceCount(TABLE::BatchFile), 0);
    }
    EXPECT_TRUE(boxes().empty());
}

// Opened for reading only, the table refuses the append. SaveFileList then returns 0 and shows a
// box, and neither of the two masks is stored.
TEST_F(FileTypes, AFailedAppendStoresNothing) {
    ImpMasks = "*.MSG;*.OLD";
    BatchFile.open(rt::access::kReadOnlyDenyNone);
    EXPECT_EQ(SaveFileList(1, 7), 0);
    // Closed here because rowsOf opens the table again for itself.
    BatchFile.close();
    EXPECT_TRUE(rowsOf(7).empty());
    EXPECT_FALSE(boxes().empty());
}

// The rows group the types that share a preset, and together they name each code from 1 to 31
// once.
TEST_F(FileTypes, PresetsFollowTheTypesGroup) {
    struct Row {
        std::vector<std::uint32_t> codes;
        TypePreset p;
    };
    // mail, forum, news, method, fixed target, entries shown, mail/forum/news lines, option
    const Row rows[] = {
        {{1, 2, 7, 12, 15, 19}, {0, 1, 0, 2, true, true, true, true, false, false}},
        {{4, 5, 17}, {1, 1, 0, 1, false, true, true, true, false, true}},
        {{3, 10, 11, 13, 14, 25}, {1, 1, 0, 2, false, true, true, true, false, true}},
        {{6, 8, 20, 22, 23, 26, 27, 30}, {1, 0, 0, 2, false, true, true, false, false, false}},
        {{9, 18, 21, 24, 28, 29}, {0, 0, 1, 2, false, false, false, false, true, true}},
        {{16}, {1, 1, 1, 2, false, true, true, true, true, true}},
        {{31}, {1, 0, 1, 2, false, true, true, false, true, true}},
    };
    int seen = 0;
    for (const Row& r : rows) {
        for (std::uint32_t code : r.codes) {
            SCOPED_TRACE(code);
            ++seen;
            // A fresh preset for each code, so that no value carries over from the code before.
            TypePreset p;
            ASSERT_TRUE(PresetOf(code, p));
            EXPECT_EQ(std::tie(p.mail, p.forum, p.news, p.method),
                      std::tie(r.p.mail, r.p.forum, r.p.news, r.p.method));
            EXPECT_EQ(p.fixedTarget, r.p.fixedTarget);
            EXPECT_EQ(p.entriesShown, r.p.entriesShown);
            EXPECT_EQ(std::tie(p.mailLine, p.forumLine, p.newsLine),
                      std::tie(r.p.mailLine, r.p.forumLine, r.p.newsLine));
            EXPECT_EQ(p.optionEnabled, r.p.optionEnabled);
        }
    }
    // Guards the table itself: a code dropped from a group would otherwise go unnoticed.
    EXPECT_EQ(seen, 31);
    TypePreset none;
    EXPECT_FALSE(PresetOf(0, none));
    EXPECT_FALSE(PresetOf(32, none));
}

}  // namespace
