#pragma once
// What the import engine tests share: the program, data and word-index directories with the
// settings loaded (the database list fixture), and a database directory whose tables open next.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

    template <class Buffer>
    static std::vector<Buffer> rows(rt::File& file, Buffer& buffer) {
        std::vector<Buffer> all;
        file.set();
        for (file.next(); rt::errorCode() == 0; file.next()) all.push_back(buffer);
        return all;
    }

    // Every stored count of the open database equals what its stored messages give, and its flag
    // is clear: `kind` 1 forum, 2 mail, 3 newsgroup.
    static void expectCountsOfMessages(std::uint32_t id, std::uint8_t kind) {
        std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> persons;
        std::map<std::uint32_t, std::uint32_t> threads, sections;
        long messages = 0;
        if (kind == 2) {
            for (const MailBuffer& m : rows(Mail, MAI)) {
                ++persons[m.FROMID].first;
                ++persons[m.TOID].second;
                ++messages;
            }
        } else {
            for (const MsgNmbrBuffer& m : rows(MsgNmbr, MSG)) {
                ++persons[m.FROMID].first;
                ++persons[m.TOID].second;
                ++threads[m.THREADNUMBER];
                ++sections[m.SECSYSID];
                ++messages;
            }
        }
        for (const PersonBuffer& p : rows(Person, PER)) {
            SCOPED_TRACE("person " + p.PERSONSTRING.str());
            EXPECT_EQ(p.FROMCOUNT, persons[p.PERSONID].first);
            EXPECT_EQ(p.TOCOUNT, persons[p.PERSONID].second);
        }
        for (const ThreadsBuffer& t : rows(Threads, THR)) EXPECT_EQ(t.MSGCOUNT, threads[t.THREADNUMBER]);
        if (kind == 1) {
            for (const SectionsBuffer& s : rows(Sections, SEC)) EXPECT_EQ(s.MSGCOUNT, sections[s.SECSYSID]);
        }
        const ForumsBuffer row = database(id);
        EXPECT_EQ(row.MSGCOUNT, messages);
        EXPECT_EQ(row.COUNTFLAG, 0);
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
