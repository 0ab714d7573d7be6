/*
 * Builds small databases row by row, runs a purge or count over them and checks the result against
 * counts made from the rows themselves. A test calls activate(), fills the tables with the add
 * functions, calls runToEnd() and then asks faults() and the lookup functions what is left. All of
 * them work through the global record buffers (MSG, MAI, PER and so on), so each call overwrites
 * what an earlier one left there. The tables must be open, which activate() sees to, and the
 * fixture keeps its own references so that they stay open after the engine has closed its own.
 */
#pragma once
// What the purge tests share: a scratch per-user directory with one active database, writers of
// the rows an import leaves, a run of the engine to its end, and an independent check that no row
// points at a missing one and every count equals a recount.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/startup.h"
#include "program/maintenance/purge_run.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/events.h"
#include "tests/program/browse/browse_support.h"
#include "tests/support/scratch_dir.h"

namespace purgetest {

using browsetest::kDay;
// Opened and closed as one list, so that the references taken by activate() and given back by
// closeAll() stay in balance.
constexpr int kAllTables[] = {TABLE::MsgText,  TABLE::Person, TABLE::Mail,    TABLE::MsgNmbr, TABLE::Threads,
                              TABLE::Sections, TABLE::Forums, TABLE::SIndex,  TABLE::MasIdx,  TABLE::Codes,
                              TABLE::PLINK,    TABLE::CCR,    TABLE::WordList};

// Reads the error of the last file operation, so it has to follow the add directly. A failure
// marks the test as failed but returns only from this function; the caller goes on.
inline void must() { ASSERT_EQ(rt::errorCode(), 0) << rt::errorText(); }

inline void addText(std::uint32_t number, std::string_view text) {
    // The buffer is global and still holds the last row read or written; a fresh one keeps old
    // field values out of the new row. The other writers with a reset do it for the same reason.
    TXT = MsgTextBuffer{};
    TXT.MSGNUMBER = number;
    TXT.MsgText = text;
    MsgText.add();
    must();
}
inline void addPerson(std::uint32_t id, std::string_view last, std::uint8_t status = 0) {
    PER = PersonBuffer{};
    PER.PERSONID = id;
    // The id is part of the string, so two persons with the same last name still differ.
    PER.PERSONSTRING = std::string(last) + " " + std::to_string(id);
    PER.LASTNAME = last;
    PER.ADDRESS = std::string(last) + "@x.example";
    // DUMMY carries the status in every table here: 2 marks a row for deletion, 1 keeps it, 0
    // leaves it to the other rules.
    PER.DUMMY = status;
    Person.add();
    must();
}
inline void addAlias(std::uint32_t person, std::string_view text) {
    PLI = PLINKBuffer{};
    PLI.PERSONID = person;
    PLI.PERSONSTRING = text;
    PLINK.add();
    must();
}
inline void addThread(std::uint32_t number, std::uint32_t section, std::string_view heading,
                      std::uint8_t status = 0) {
    // MSGCOUNT is left at the buffer's default whatever messages follow; it is up to the run to
    // bring it in line with them.
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = number;
    THR.SECSYSID = section;
    THR.HEADING = heading;
    THR.DUMMY = status;
    Threads.add();
    must();
}
inline void addSection(std::uint32_t sysId, std::uint8_t status = 0) {
    SEC = SectionsBuffer{};
    SEC.SECSYSID = sysId;
    // The remainder keeps the number within its one byte: section 10 gets 10, section 300 would
    // get 100.
    SEC.SECTIONNUMBER = static_cast<std::uint8_t>(sysId % 200);
    SEC.DESCRIPTION = "Section " + std::to_string(sysId);
    SEC.DUMMY = status;
    Sections.add();
    must();
}
// A forum message of thread `thread` (whose heading starts with `alpha`), with its text unless
// `text` is empty.
inline void addMsg(std::uint32_t number, std::uint32_t section, std::uint32_t thread, std::string_view alpha,
                   std::uint32_t from, std::string_view fromAlpha, std::uint32_t to, std::string_view toAlpha,
                   std::int32_t date, std::uint8_t status = 0, std::string_view text = "text",
                   std::uint32_t ref = 0) {
    // The ids are taken as given, without a look at whether the section, thread or persons exist,
    // so a test can also build rows with a missing partner, such as a ref to a message that was
    // never added.
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = number;
    MSG.SECSYSID = section;
    MSG.THREADNUMBER = thread;
    MSG.THREADALPHA = alpha;
    MSG.FROMID = from;
    MSG.FROMALPHA = fromAlpha;
    MSG.TOID = to;
    MSG.TOALPHA = toAlpha;
    MSG.DATE = date;
    MSG.DUMMY = status;
    MSG.REFNUMBER = ref;
    MsgNmbr.add();
    must();
    // An empty text means no text row at all, not a row with empty text; the purge meets both
    // kinds of message.
    if (!text.empty()) addText(number, text);
}
inline void addMail(std::uint32_t id, std::int32_t date, std::int32_t time, std::string_view subject,
                    std::uint32_t from, std::string_view fromAlpha, std::uint32_t to,
                    std::string_view toAlpha, std::uint32_t pair, std::string_view pairAlpha,
                    std::uint8_t status = 0, std::string_view text = "text") {
    // The partner is given apart from sender and receiver, since either of them can be the partner
    // of a mail.
    MAI = MailBuffer{};
    MAI.MAILID = id;
    MAI.DATE = date;
    MAI.TIME = time;
    MAI.SUBJECT = subject;
    MAI.FROMID = from;
    MAI.FROMALPHA = fromAlpha;
    MAI.TOID = to;
    MAI.TOALPHA = toAlpha;
    MAI.PAIRID = pair;
    MAI.PAIRALPHA = pairAlpha;
    MAI.DUMMY = status;
    Mail.add();
    must();
    if (!text.empty()) addText(id, text);
}
inline void addLink(std::uint32_t code, std::uint32_t message) {
    // Without a reset, so both fields are assigned before every add.
    SIN.ID = code;
    SIN.MSGNUMBER = message;
    SIndex.add();
    must();
}
inline void addCode(std::uint32_t id, std::uint8_t type, std::string_view index, std::uint32_t count = 0) {
    COD = CodesBuffer{};
    COD.ID = id;
    COD.TYPE = type;
    COD.INDEX = index;
    // A test may store a wrong count on purpose: the forum test adds a code with 9 and expects the
    // run to bring it to 1.
    COD.COUNT = count;
    Codes.add();
    must();
}
inline void addWord(std::int32_t id, std::string_view word, std::int32_t count) {
    WOR = WordListBuffer{};
    WOR.WORDID = id;
    WOR.THEWORD = word;
    // Stored as given. Adding a posting does not raise it, so the caller must pass the number of
    // postings if the count is to be right from the start.
    WOR.WORDCOUNT = count;
    WordList.add();
    must();
}
inline void addPosting(std::uint32_t message, std::uint32_t word) {
    MAS.SYSID = message;
    MAS.WORDID = word;
    MasIdx.add();
    must();
}
inline void addCopy(std::uint32_t mail, std::string_view address) {
    CCR = CCRBuffer{};
    CCR.MAILID = mail;
    CCR.R_CISADRESS = address;
    CCR.R_NAME = "Copy";
    CCRFile.add();
    must();
}

inline bool hasMsg(std::uint32_t number) {
    // The key goes into the global buffer and the row found replaces that buffer. A walk over the
    // same table must not call this between two steps, as it would lose its row.
    MSG.MSGNUMBER = number;
    MsgNmbr.get(MsgNmbrBuffer::IdKey);
    return rt::errorCode() == 0;
}
inline bool hasMail(std::uint32_t id) {
    MAI.MAILID = id;
    Mail.get(MailBuffer::IdKey);
    return rt::errorCode() == 0;
}
inline bool hasText(std::uint32_t number) {
    TXT.MSGNUMBER = number;
    MsgText.get(MsgTextBuffer::IdKey);
    return rt::errorCode() == 0;
}
inline std::optional<ThreadsBuffer> thread(std::uint32_t number) {
    THR.THREADNUMBER = number;
    Threads.get(ThreadsBuffer::ThreadKey);
    if (rt::errorCode() != 0) return std::nullopt;
    // Returns a copy of the buffer, so the result stays valid when later reads overwrite THR; the
    // lookups below do the same.
    return THR;
}
inline std::optional<SectionsBuffer> section(std::uint32_t sysId) {
    SEC.SECSYSID = sysId;
    Sections.get(SectionsBuffer::SysIdKey);
    if (rt::errorCode() != 0) return std::nullopt;
    return SEC;
}
inline std::optional<PersonBuffer> person(std::uint32_t id) {
    PER.PERSONID = id;
    Person.get(PersonBuffer::PersonKey);
    if (rt::errorCode() != 0) return std::nullopt;
    return PER;
}
inline std::optional<WordListBuffer> word(std::int32_t id) {
    WOR.WORDID = id;
    WordList.get(WordListBuffer::by_WordId);
    if (rt::errorCode() != 0) return std::nullopt;
    return WOR;
}
inline std::optional<ForumsBuffer> database() {
    // Looks up the active database, whose id is in Mem.ForumNumber.
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    if (rt::errorCode() != 0) return std::nullopt;
    return FOR;
}
// The predicate takes no argument because next() has already filled the table's global buffer,
// which it reads instead. The walk starts over from the first row and ends at the first error,
// normally the end of the table.
template <class F>
long countRows(rt::File& file, F&& keep) {
    long n = 0;
    file.set();
    for (file.next(); rt::errorCode() == 0; file.next())
        if (keep()) ++n;
    return n;
}

// Every row that points at a missing one, and every count that differs from a recount.
inline std::vector<std::string> faults(std::uint8_t type) {
    // Works in passes: first the ids and the true counts are gathered from persons and messages,
    // then each dependent table is held against them. The order matters, since a set must be
    // complete before a row is looked up in it. An empty result means that no fault was found.
    std::vector<std::string> out;
    const bool mail = type == qy::maintenance::kMailDb;
    std::set<std::uint32_t> messages, persons, codes, words;
    // The first number counts messages sent, the second those received; a message to oneself adds
    // one to each.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> personCounts;
    std::map<std::uint32_t, std::uint32_t> threadCounts;
    std::map<std::uint32_t, std::int32_t> wordCounts;
    Person.set();
    for (Person.next(); rt::errorCode() == 0; Person.next()) persons.insert(PER.PERSONID);
    if (mail) {
        Mail.set();
        for (Mail.next(); rt::errorCode() == 0; Mail.next()) {
            messages.insert(MAI.MAILID);
            ++personCounts[MAI.FROMID].first;
            ++personCounts[MAI.TOID].second;
        }
    } else {
        MsgNmbr.set();
        for (MsgNmbr.next(); rt::errorCode() == 0; MsgNmbr.next()) {
            messages.insert(MSG.MSGNUMBER);
            ++personCounts[MSG.FROMID].first;
            ++personCounts[MSG.TOID].second;
            ++threadCounts[MSG.THREADNUMBER];
        }
    }
    // From here on the set of messages is complete, whichever table it came from, so the checks
    // that follow serve mail and forum databases alike.
    MsgText.set();
    for (MsgText.next(); rt::errorCode() == 0; MsgText.next())
        if (!messages.count(TXT.MSGNUMBER)) out.push_back("text of gone " + std::to_string(TXT.MSGNUMBER));
    Codes.set();
    for (Codes.next(); rt::errorCode() == 0; Codes.next()) codes.insert(COD.ID);
    // Codes are walked twice: once for their ids, which the links are checked against, and again
    // after the links have been counted, to compare the stored counts.
    std::map<std::uint32_t, std::uint32_t> links;
    SIndex.set();
    for (SIndex.next(); rt::errorCode() == 0; SIndex.next()) {
        ++links[SIN.ID];
        if (!messages.count(SIN.MSGNUMBER)) out.push_back("link of gone " + std::to_string(SIN.MSGNUMBER));
        // Id 0 stands for no code and is no fault.
        if (SIN.ID != 0 && !codes.count(SIN.ID)) out.push_back("link of gone code " + std::to_string(SIN.ID));
    }
    Codes.set();
    // A code without links gets 0 from the map, so a stored count above 0 is reported.
    for (Codes.next(); rt::errorCode() == 0; Codes.next())
        if (COD.COUNT != links[COD.ID]) out.push_back("code count " + std::to_string(COD.ID));
    MasIdx.set();
    for (MasIdx.next(); rt::errorCode() == 0; MasIdx.next()) {
        if (!messages.count(MAS.SYSID)) out.push_back("posting of gone " + std::to_string(MAS.SYSID));
        ++wordCounts[MAS.WORDID];
    }
    WordList.set();
    for (WordList.next(); rt::errorCode() == 0; WordList.next()) {
        // The id is signed in this table and unsigned in the postings; the cast brings both to the
        // key type of the map.
        const auto id = static_cast<std::uint32_t>(WOR.WORDID);
        if (WOR.WORDCOUNT != wordCounts[id]) out.push_back("word count " + std::to_string(WOR.WORDID));
    }
    PLINK.set();
    for (PLINK.next(); rt::errorCode() == 0; PLINK.next())
        if (!persons.count(PLI.PERSONID)) out.push_back("alias of gone " + std::to_string(PLI.PERSONID));
    Person.set();
    for (Person.next(); rt::errorCode() == 0; Person.next()) {
        // A person no message names gets the pair 0 and 0 here, so counts left over from deleted
        // messages show up.
        const auto& c = personCounts[PER.PERSONID];
        if (PER.FROMCOUNT != c.first || PER.TOCOUNT != c.second)
            out.push_back("person count " + std::to_string(PER.PERSONID));
        // Only a forum or newsgroup must be rid of such persons; in a mail database the owner
        // stays even without mails.
        if (!mail && c.first + c.second == 0)
            out.push_back("person without messages " + std::to_string(PER.PERSONID));
    }
    if (mail) {
        CCRFile.set();
        for (CCRFile.next(); rt::errorCode() == 0; CCRFile.next())
            if (!messages.count(CCR.MAILID)) out.push_back("copy of gone " + std::to_string(CCR.MAILID));
    } else {
        // A section's count is checked against the sum of its threads' stored counts, which were
        // themselves just compared with the messages: threads with 1 and 2 messages need a section
        // count of 3. An empty thread or section is a fault even if its count of 0 is true,
        // because the purge should have removed it.
        std::map<std::uint32_t, std::uint32_t> sectionCounts;
        Threads.set();
        for (Threads.next(); rt::errorCode() == 0; Threads.next()) {
            if (THR.MSGCOUNT != threadCounts[THR.THREADNUMBER] || THR.MSGCOUNT == 0)
                out.push_back("thread count " + std::to_string(THR.THREADNUMBER));
            sectionCounts[THR.SECSYSID] += THR.MSGCOUNT;
        }
        Sections.set();
        for (Sections.next(); rt::errorCode() == 0; Sections.next())
            if (SEC.MSGCOUNT != sectionCounts[SEC.SECSYSID] || SEC.MSGCOUNT == 0)
                out.push_back("section count " + std::to_string(SEC.SECSYSID));
    }
    if (auto db = database()) {
        // Marked rows count as well if they are still there, as after a run in count mode.
        if (db->MSGCOUNT != messages.size()) out.push_back("database count");
        if (db->COUNTFLAG != 0) out.push_back("count flag");
    }
    return out;
}

// The browse tests' scratch directory and settings, with every table of a purge open.
class PurgeTest : public browsetest::BrowseTest {
  protected:
    // The tables are closed before the base class takes down what it set up.
    void TearDown() override {
        closeAll();
        BrowseTest::TearDown();
    }

    // A listed database made the active one, its tables open for the test.
    void activate(std::uint8_t type, std::uint8_t status = 0, std::uint32_t id = 300, std::uint32_t dir = 4,
                  std::uint32_t owner = 0) {
        // Gives back the tables of the previous database, so a test can call this in a loop, once
        // per case.
        closeAll();
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
        FOR = ForumsBuffer{};
        FOR.ID = id;
        FOR.DESCRIPTION = "Garden club " + std::to_string(id);
        FOR.TYPE = type;
        FOR.DIRNUMBER = dir;
        FOR.DUMMY = status;
        FOR.PERSONID = owner;
        Forums.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        // Gives back only the reference taken above for adding the row; the list opened below
        // includes Forums again.
        OP_CLOSE(0, TABLE::Forums);
        // The directory has to be there before the tables are opened. Directory number 4 gives F4,
        // and a loop that takes a new number per case starts with empty tables each time.
        std::filesystem::create_directories(data_ + "/F" + std::to_string(dir));
        SetActiveDatabase(FOR);
        ASSERT_TRUE(OP_CLOSE(1, std::span<const int>(kAllTables)));
        // Set only once the open has succeeded, as a failed assertion returns before it;
        // closeAll() then won't give back references that were never taken.
        purgeOpen_ = true;
    }
    void closeAll() {
        // Makes a second call harmless, which matters because activate(), TearDown() and the kill
        // test all call this without knowing the state.
        if (!purgeOpen_) return;
        OP_CLOSE(0, std::span<const int>(kAllTables));
        purgeOpen_ = false;
    }

    // Runs the engine to its end; the steps it went through.
    std::vector<std::uint8_t> runToEnd(std::uint8_t mode, long slice = 0, bool aged = false,
                                       std::uint16_t weeks = 0) {
        // Declared before the run, which holds on to it, so that it is destroyed after it.
        qy::maintenance::PurgeView view;
        qy::maintenance::PurgeRun run(view, mode);
        run.open();
        // 0 keeps the engine's own slice. A small one, such as 2 records a tick, forces a step to
        // stop and resume many times.
        if (slice) run.slice = slice;
        // The options are set between open() and start(), so that they are in place when the run
        // begins.
        run.agedOption = aged;
        run.weeks = weeks;
        run.start(false);
        qy::maintenance::PurgeResult r = qy::maintenance::PurgeResult::More;
        // The limit turns a run that never finishes into a failed check below instead of a hanging
        // test.
        for (int tick = 0; tick < 100'000 && r == qy::maintenance::PurgeResult::More; ++tick) r = run.step();
        EXPECT_EQ(r, qy::maintenance::PurgeResult::Finished);
        EXPECT_EQ(run.runResult, 1);
        ticks_ = static_cast<long>(run.trace.size());
        // Closes the run's references only; those of the fixture remain, so the test can look at
        // the rows right afterwards.
        run.closeTables();
        return run.trace;
    }

    // True while the fixture holds references to the tables in kAllTables.
    bool purgeOpen_ = false;
    long ticks_ = 0;
};

}  // namespace purgetest
