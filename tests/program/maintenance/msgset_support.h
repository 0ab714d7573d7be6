/*
 * Builds a small database on real tables and reads rows back from it, for tests of the message
 * sets. A test calls open first, which closes the tables, changes to the type's directory, opens
 * them there and fills them through the static helpers. Mem.ForumType, set by open, decides
 * whether later calls work on messages or on mails. The helpers and the checks share the tables'
 * global record buffers, so each call overwrites the row that was current before it.
 */
#pragma once
// A small forum or mail database for the message-set engines: three persons, two sections with
// three threads, five messages (or mails), word postings, topic links and search rows, some of
// them pointing at messages that are gone.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "tests/library/tables/database_list_support.h"

namespace msgsettest {

// The type also names the directory, so a forum lies in data/F1 and mail in data/F2.
constexpr std::uint8_t kForum = 1;
constexpr std::uint8_t kMail = 2;
constexpr std::uint8_t kNews = 3;
constexpr std::uint32_t kWord = 77;
constexpr std::uint32_t kTopic = 5;
// No message or mail gets this number; postings, links and search rows use it to point at a
// missing row.
constexpr std::uint32_t kGone = 99;
inline long day(int d) { return rt::DATE(3, d, 2000); }  // March 2000

// number, date, thread, from, to (forum), or id, date, pair, from, to (mail)
struct Row {
    std::uint32_t id;
    long date;
    // The thread number for a message, the partner's person id for a mail.
    std::uint32_t group;
    std::uint32_t from;
    std::uint32_t to;
};

class MsgSetTest : public dblisttest::DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        addDatabase(1, "Modem Forum", 1);
        Mem.Description = "Modem Forum";
        Mem.ForumNumber = 1;
    }
    // The tables are closed before the base class clears up beneath them.
    void TearDown() override {
        closeAll();
        DatabaseListTest::TearDown();
    }
    static void closeAll() {
        OP_CLOSE(4, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections,
                 TABLE::Mail, TABLE::MasIdx, TABLE::SIndex, TABLE::Search, TABLE::MsgString);
        OP_CLOSE(4, TABLE::Forums);
    }
    // ASSERT leaves only this function, so a failed write is reported while the calling helper
    // goes on.
    static void ok() { ASSERT_EQ(rt::errorCode(), 0) << rt::errorText(); }

    // The database of `type`, its tables open as the message-set window has them.
    // Each type has a directory of its own.
    void open(std::uint8_t type, bool withSets = true) {
        // A second call in one test changes the directory, so the tables of the former one must be
        // closed first.
        closeAll();
        const std::string dir = "F" + std::to_string(type);
        makeDir("data/" + dir);
        useDirectory(dir);
        Mem.ForumType = type;
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections,
                 TABLE::Mail, TABLE::MasIdx, TABLE::SIndex, TABLE::Search, TABLE::Forums);
        person(100, "John", "Smith", "12345,678");
        person(101, "Jane", "Doe", "jane@example.org");
        // This person has an address but no name.
        person(102, "", "", "bob@example.net");
        section(20, 7, "Hardware");
        section(21, 8, "Software");
        // Threads must exist before the messages, because message copies the section and the sort
        // heading from the thread's row.
        thread(10, 20, "Modems and more");
        thread(11, 20, "Cables");
        thread(12, 21, "Drivers");
        if (type == kMail) {
            // Mail 4 is dated 0 at time 0: it still belongs to its partner's mails.
            for (const Row& r : std::vector<Row>{{1, day(2), 101, 100, 101},
                                                 {2, day(3), 101, 101, 100},
                                                 {3, day(4), 102, 100, 102},
                                                 {4, 0, 101, 101, 100},
                                                 {5, day(5), 102, 102, 101}})
                mail(r);
        } else {
            // Message 4 has the earliest date, 1 March, so the order by date differs from the
            // order by number. Thread 10 holds 1, 2 and 5, and person 100 sends 1, 3 and 5.
            for (const Row& r : std::vector<Row>{{1, day(2), 10, 100, 101},
                                                 {2, day(3), 10, 101, 100},
                                                 {3, day(4), 11, 100, 102},
                                                 {4, day(1), 12, 102, 101},
                                                 {5, day(5), 10, 100, 101}})
                message(r);
        }
        // Without the sets the browse context is left alone too.
        if (!withSets) return;
        // The word index, the topic links and the search result may lie outside the database's
        // directory: start them empty.
        for (rt::File* table : {&MasIdx, &SIndex, &Search}) {
            // The comma reads the next row and then tests the error code, so the loop ends on the
            // first read that fails, as at the end of the table.
            table->set();
            while (table->next(), rt::errorCode() == 0) table->erase();
        }
        for (const std::uint32_t id : {2u, kGone, 5u}) posting(kWord, id);
        // A posting for another word, like the link for another topic below, shows up a set that
        // ignores its key: the set of kWord is 2 and 5, without 1.
        posting(kWord + 1, 1);
        for (const std::uint32_t id : {1u, 3u, kGone}) link(kTopic, id);
        link(kTopic + 1, 2);
        for (const std::uint32_t id : {1u, 4u, kGone}) searchRow(id);
        browseShows(kWord, kTopic);
    }
    // Stores a context with just the word and the topic; its other fields keep their defaults.
    // Mail and messages each have a context of their own.
    static void browseShows(std::uint32_t word, std::uint32_t topic) {
        if (Mem.ForumType == kMail) {
            MailBrowseContext c;
            c.XSINDEXID = word;
            c.XTOPICSID = topic;
            MailContext(2, c);
        } else {
            MsgBrowseContext c;
            c.XSINDEXID = word;
            c.XTOPICSID = topic;
            Context(2, c);
        }
    }
    // Persons are shared by every database: a second database finds them there.
    static void person(std::uint32_t id, const char* first, const char* last, const char* address) {
        PER = PersonBuffer{};
        PER.PERSONID = id;
        Person.get(PersonBuffer::PersonKey);
        // An existing person is kept as it is, so a second open in one test adds no duplicate.
        if (rt::errorCode() == 0) return;
        // The buffer is cleared again so that nothing left by the failed lookup gets into the new
        // row.
        PER = PersonBuffer{};
        PER.PERSONID = id;
        PER.PERSONSTRING = std::to_string(id);
        PER.FIRSTNAME = first;
        PER.LASTNAME = last;
        PER.ADDRESS = address;
        Person.add();
        ok();
    }
    static void section(std::uint32_t id, std::uint8_t number, const char* name) {
        SEC = SectionsBuffer{};
        SEC.SECSYSID = id;
        SEC.SECTIONNUMBER = number;
        SEC.DESCRIPTION = name;
        Sections.add();
        ok();
    }
    static void thread(std::uint32_t number, std::uint32_t section, const char* heading) {
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = number;
        THR.SECSYSID = section;
        THR.HEADING = heading;
        Threads.add();
        ok();
    }
    static void text(std::uint32_t number, const std::string& t) {
        TXT.MSGNUMBER = number;
        TXT.MsgText = t;
        MsgText.add();
        ok();
    }
    static void message(const Row& r, std::uint32_t parent = 0) {
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = r.group;
        Threads.get(ThreadsBuffer::ThreadKey);
        // The heading is copied out as a string, independent of the buffer. With no such thread
        // the section becomes 0, and the message is still added.
        const std::string alpha(THR.ALPHA.view());
        const std::uint32_t sec = rt::errorCode() == 0 ? THR.SECSYSID : 0;
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = r.id;
        MSG.SECSYSID = sec;
        MSG.REFNUMBER = parent;
        MSG.THREADNUMBER = r.group;
        MSG.THREADALPHA = alpha;
        MSG.FROMID = r.from;
        MSG.FROMALPHA = "P" + std::to_string(r.from);
        MSG.TOID = r.to;
        MSG.TOALPHA = "p" + std::to_string(r.to);  // sort names compare without regard to case
        MSG.DATE = r.date;
        MsgNmbr.add();
        ok();
    }
    static void mail(const Row& r) {
        MAI = MailBuffer{};
        MAI.MAILID = r.id;
        MAI.DATE = r.date;
        // A mail without a date gets no time either, which makes mail 4 wholly undated.
        MAI.TIME = r.date == 0 ? 0 : 90000;
        MAI.SUBJECT = "S" + std::to_string(r.id);
        MAI.FROMID = r.from;
        MAI.FROMALPHA = "P" + std::to_string(r.from);
        MAI.TOID = r.to;
        MAI.TOALPHA = "P" + std::to_string(r.to);
        MAI.PAIRID = r.group;
        MAI.PAIRALPHA = "P" + std::to_string(r.group);
        Mail.add();
        ok();
    }
    // Neither part of the key is checked against other tables, so a posting can name a missing
    // message.
    static void posting(std::uint32_t word, std::uint32_t id) {
        MAS.WORDID = word;
        MAS.SYSID = id;
        MasIdx.add();
        ok();
    }
    static void link(std::uint32_t topic, std::uint32_t id) {
        SIN.ID = topic;
        SIN.MSGNUMBER = id;
        SIndex.add();
        ok();
    }
    static void searchRow(std::uint32_t id) {
        SEA.ID = id;
        Search.add();
        ok();
    }
    // The status byte of message or mail `id`; -1 when it is gone.
    static int status(std::uint32_t id) {
        if (Mem.ForumType == kMail) {
            MAI.MAILID = id;
            Mail.get(MailBuffer::IdKey);
            return rt::errorCode() == 0 ? MAI.DUMMY : -1;
        }
        MSG.MSGNUMBER = id;
        MsgNmbr.get(MsgNmbrBuffer::IdKey);
        return rt::errorCode() == 0 ? MSG.DUMMY : -1;
    }
    // Covers ids 1 to 5, the rows open adds; a deleted one shows as -1 in its place.
    static std::vector<int> statuses() {
        std::vector<int> out;
        for (std::uint32_t id = 1; id <= 5; ++id) out.push_back(status(id));
        return out;
    }
    static bool linked(std::uint32_t topic, std::uint32_t id) {
        // Both parts of the key are set, so the answer is about this one pair and not about the
        // topic in general.
        SIN.ID = topic;
        SIN.MSGNUMBER = id;
        SIndex.get(SIndexBuffer::IdKey);
        return rt::errorCode() == 0;
    }
};

}  // namespace msgsettest
