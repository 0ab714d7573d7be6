/*
 * Fills the person, alias and forum tables and reads them back through the global record buffers,
 * so a call to a helper overwrites what its buffer held before. The adders clear the buffer, set
 * the fields and assert on the runtime's error code. The readers walk a table until that code is
 * nonzero and hand back copies that later calls cannot change. PersonTest::open has to run before
 * any alias is added or read, because it opens PLINK on top of the tables the base fixture
 * activates.
 */
#pragma once
// What the person tests share: the browse tests' database of one type with PLINK open as well,
// and readers of what the tables hold afterwards.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/tables/catalogue.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "tests/program/browse/browse_support.h"

namespace persontest {

using namespace browsetest;

// ASSERT_EQ returns from this helper only: after a failed add the calling test is marked as failed
// but still runs on.
inline void addAlias(std::string_view text, std::uint32_t person) {
    PLI = PLINKBuffer{};
    PLI.PERSONSTRING = text;
    PLI.PERSONID = person;
    PLINK.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}

// A person with its own text given.
inline void addPersonText(std::uint32_t id, std::string_view text, std::string_view last,
                          std::string_view address, std::string_view first = "") {
    PER = PersonBuffer{};
    PER.PERSONID = id;
    PER.PERSONSTRING = text;
    PER.LASTNAME = last;
    PER.FIRSTNAME = first;
    PER.ADDRESS = address;
    Person.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}

// On success PER holds the whole record. Callers rely on this to check its fields or to erase it
// straight afterwards.
inline bool personExists(std::uint32_t id) {
    PER = PersonBuffer{};
    PER.PERSONID = id;
    Person.get(PersonBuffer::PersonKey);
    return rt::errorCode() == 0;
}

inline std::set<std::uint32_t> personIds() {
    std::set<std::uint32_t> ids;
    Person.set();
    // Any error ends the walk, so a read failure looks the same as the end of the table.
    for (Person.next(); rt::errorCode() == 0; Person.next()) ids.insert(PER.PERSONID);
    return ids;
}

// Alias text -> person.
inline std::map<std::string, std::uint32_t> aliases() {
    std::map<std::string, std::uint32_t> all;
    PLINK.set();
    // Two aliases with the same text would share one entry, which keeps the person read last.
    for (PLINK.next(); rt::errorCode() == 0; PLINK.next()) all[PLI.PERSONSTRING.str()] = PLI.PERSONID;
    return all;
}

// Every message: number -> (from, from alpha, to, to alpha).
struct Names {
    std::uint32_t from;
    std::string fromAlpha;
    std::uint32_t to;
    std::string toAlpha;
    // Stays 0 for forum messages, which have no pair, so that whole Names values can be compared
    // in both kinds of base.
    std::uint32_t pair = 0;
    std::string pairAlpha;
    bool operator==(const Names&) const = default;
};
inline std::map<std::uint32_t, Names> messages() {
    std::map<std::uint32_t, Names> all;
    MsgNmbr.set();
    for (MsgNmbr.next(); rt::errorCode() == 0; MsgNmbr.next())
        all[MSG.MSGNUMBER] = {MSG.FROMID, MSG.FROMALPHA.str(), MSG.TOID, MSG.TOALPHA.str(), 0, {}};
    return all;
}
inline std::map<std::uint32_t, Names> mails() {
    std::map<std::uint32_t, Names> all;
    Mail.set();
    for (Mail.next(); rt::errorCode() == 0; Mail.next())
        all[MAI.MAILID] = {MAI.FROMID,        MAI.FROMALPHA.str(), MAI.TOID,
                           MAI.TOALPHA.str(), MAI.PAIRID,          MAI.PAIRALPHA.str()};
    return all;
}

// The message numbers a key walk from (sort name, person) finds while both match, as a person's
// messages are read.
inline std::vector<std::uint32_t> sentBy(std::string_view last, std::uint32_t id) {
    std::vector<std::uint32_t> found;
    MSG = MsgNmbrBuffer{};
    MSG.FROMALPHA = last;
    MSG.FROMID = id;
    // The start value is the highest number, so within one person the key has to run from high to
    // low for next() to reach the messages.
    MSG.MSGNUMBER = 0xFFFFFFFF;
    MsgNmbr.setFromBuffer(MsgNmbrBuffer::FromKey);
    // Both sides are compared in upper case without trailing blanks, and the name is first cut to
    // ten characters: "Featherstone" is looked for as "FEATHERSTO".
    const std::string sortName = rt::UPPER(rt::Str<10>(last).clipped());
    for (MsgNmbr.next();
         rt::errorCode() == 0 && MSG.FROMID == id && rt::UPPER(MSG.FROMALPHA.clipped()) == sortName;
         MsgNmbr.next())
        found.push_back(MSG.MSGNUMBER);
    return found;
}
inline std::vector<std::uint32_t> receivedBy(std::string_view last, std::uint32_t id) {
    std::vector<std::uint32_t> found;
    MSG = MsgNmbrBuffer{};
    MSG.TOALPHA = last;
    MSG.TOID = id;
    MSG.MSGNUMBER = 0xFFFFFFFF;
    MsgNmbr.setFromBuffer(MsgNmbrBuffer::ToKey);
    const std::string sortName = rt::UPPER(rt::Str<10>(last).clipped());
    for (MsgNmbr.next();
         rt::errorCode() == 0 && MSG.TOID == id && rt::UPPER(MSG.TOALPHA.clipped()) == sortName;
         MsgNmbr.next())
        found.push_back(MSG.MSGNUMBER);
    return found;
}

class PersonTest : public BrowseTest {
  protected:
    void open(std::uint8_t type, std::uint32_t owner = 0) {
        activate(type);
        if (owner) {
            // The record is read before the owner is set, so put() keeps its other fields.
            FOR = ForumsBuffer{};
            FOR.ID = Mem.ForumNumber;
            Forums.get(ForumsBuffer::ForumKey);
            FOR.PERSONID = owner;
            Forums.put();
            ASSERT_EQ(rt::errorCode(), 0);
            // The owner is held twice, in the forum record and here; a test can clear this copy
            // alone.
            Mem.PersonID = owner;
        }
        // 1 opens the table and 0 closes it. The flag is set only after success, so TearDown
        // closes PLINK only if it was opened here.
        ASSERT_TRUE(OP_CLOSE(1, TABLE::PLINK));
        plink_ = true;
    }
    void TearDown() override {
        if (plink_) OP_CLOSE(0, TABLE::PLINK);
        plink_ = false;
        BrowseTest::TearDown();
    }
    bool plink_ = false;
};

}  // namespace persontest
