#pragma once
// What the import engine tests share: the program, data and word-index directories with the
// settings loaded (the database list fixture), and a database directory whose tables open next.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/import/import.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "tests/library/tables/database_list_support.h"

namespace importtest {

class ImportTest : public dblisttest::DatabaseListTest {
  protected:
    void TearDown() override {
        OP_CLOSE(4, TABLE::MsgNmbr, TABLE::Person, TABLE::Threads, TABLE::Mail, TABLE::MsgString,
                 TABLE::TempID, TABLE::NewHR, TABLE::CCT, TABLE::SaveFile);
        DatabaseListTest::TearDown();
    }

    // Makes data\F<dir> the database whose tables open next.
    void useDatabase(std::uint32_t id, std::uint32_t dir, std::uint8_t type) {
        makeDir("data/F" + std::to_string(dir));
        Mem.Dirnamn = "F" + std::to_string(dir);
        Mem.ForumNumber = id;
        Mem.ForumType = type;
    }

    // The mail database 13 (directory 3) of the owner Me@Home.org, also me@work.org.
    static void addMailOwner(const std::string& name, std::uint32_t personId = 0) {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = 13;
        FOR.DESCRIPTION = name;
        FOR.DIRNUMBER = 3;
        FOR.TYPE = 2;
        FOR.MAILADDRESS = "Me@Home.org";
        FOR.ALTADDRESS[0] = "me@work.org";
        FOR.PERSONID = personId;
        Forums.add();
        ASSERT_EQ(rt::errorCode(), 0);
        OP_CLOSE(0, TABLE::Forums);
    }

    static void addPerson(std::uint32_t id, const std::string& first, const std::string& last,
                          const std::string& address) {
        PER = PersonBuffer{};
        PER.PERSONID = id;
        PER.FIRSTNAME = first;
        PER.LASTNAME = last;
        PER.ADDRESS = address;
        PER.PERSONSTRING = std::to_string(id);
        Person.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
};

// The readers' and header parsers' set-up: the mail database "Home Mail" (id 13, directory 3) of the
// owner Me@Home.org (also me@work.org), the import's queue of databases loaded, and that owner
// loaded as OwnAddress 2 loads it.
class StagingTest : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        addMailOwner("Home Mail");
    }
    void TearDown() override {
        std::uint32_t id = 0;
        std::uint8_t kind = 0, allowed = 0;
        FindOrAddForum(0, "", queue_, id, kind, allowed);
        ImportTest::TearDown();
    }
    // Call after adding any further database.
    void loadTargets() {
        std::uint32_t id = 0;
        std::uint8_t kind = 0, allowed = 0;
        ASSERT_EQ(FindOrAddForum(2, "", queue_, id, kind, allowed), 1);
        std::uint8_t result = 0;
        rt::Str<60> a, b;
        OwnAddress(2, 13, result, a, b);
    }

    ImportDbQueue queue_;
};

}  // namespace importtest
