#pragma once
// What the database list and person tests share: a program directory with its settings loaded,
// a data directory and a word-index directory, and helpers that write the list, the identifier
// counter and a database's tables through the tables themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/library/tables/tables_support.h"

namespace dblisttest {

class DatabaseListTest : public tablestest::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        Mem.Net = sys();
        makeDir("CFG");
        makeDir("TEMP");
        makeDir("data");
        makeDir("index");
        Mem.FileDir = sys("data");
        Mem.TempDir = sys("TEMP");
        MasIdxPath = sys("index");
        ASSERT_EQ(Konfig(1), 1);
        ASSERT_EQ(Konfig(6), 1);
        ASSERT_EQ(Konfig(23), 1);
        ASSERT_EQ(WindowPos(1), 1);
        ASSERT_EQ(WindowPos2(1), 1);
        ASSERT_EQ(ListCol(1), 1);
    }
    void TearDown() override {
        rt::waitForAllThreads();
        OP_CLOSE(4, TABLE::Forums, TABLE::Person, TABLE::Control, TABLE::DbRef, TABLE::PLINK, TABLE::Batch,
                 TABLE::TaskBatch);
        TablesTest::TearDown();
    }

    // A row of the list, written as the list services write it.
    static void addDatabase(std::uint32_t id, const std::string& name, std::uint32_t dir,
                            std::uint8_t type = 1, std::uint8_t noImport = 0) {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = id;
        FOR.DESCRIPTION = name;
        FOR.DIRNUMBER = dir;
        FOR.TYPE = type;
        FOR.NOIMPORT = noImport;
        Forums.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Forums);
    }
    // The list's row of `id`; ID 0 when there is none.
    static ForumsBuffer database(std::uint32_t id) {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = id;
        Forums.get(ForumsBuffer::ForumKey);
        ForumsBuffer row = rt::errorCode() == 0 ? FOR : ForumsBuffer{};
        if (rt::errorCode() != 0) row.ID = 0;
        OP_CLOSE(0, TABLE::Forums);
        return row;
    }
    static long databases() {
        OP_CLOSE(1, TABLE::Forums);
        const long n = Forums.records();
        OP_CLOSE(0, TABLE::Forums);
        return n;
    }
    // The next number NextNr draws; the highest number makes it fail.
    static void setCounter(std::uint32_t next) {
        OP_CLOSE(1, TABLE::Control);
        CTL = ControlBuffer{};
        CTL.ID = 1;
        Control.get(ControlBuffer::IdKey);
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        CTL.NEXTNUMBER = next;
        Control.put();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Control);
    }
    static std::uint32_t counter() {
        OP_CLOSE(1, TABLE::Control);
        CTL = ControlBuffer{};
        CTL.ID = 1;
        Control.get(ControlBuffer::IdKey);
        const std::uint32_t next = CTL.NEXTNUMBER;
        OP_CLOSE(0, TABLE::Control);
        return next;
    }
    // Makes `dir` the database whose tables open next.
    static void useDirectory(const std::string& dir) { Mem.Dirnamn = dir; }
};

}  // namespace dblisttest
