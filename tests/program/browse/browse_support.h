/*
 * Builds the state a browse test runs against, from an empty settings directory up to filled
 * tables. The fixture first starts the program on a scratch directory with a fixed clock. A test
 * then calls activate, which lists a database and opens its tables, and after that the writers,
 * which fill the global record buffers and add them. Since buffers, tables and clock are shared by
 * the whole process, the fixture resets them on both sides of a test. Teardown ends the window
 * threads before it closes the tables.
 */
#pragma once
// What the browse tests share: a scratch per-user directory with the program's settings, one
// active database of a chosen type, and writers that put messages, persons, threads, sections and
// texts into its tables as the import leaves them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/startup.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/events.h"
#include "runtime/ui/ui.h"
#include "tests/support/scratch_dir.h"

namespace browsetest {

constexpr long kDay = 82'000;
// An hour is 360000 hundredths of a second, so nine hours plus one gives 3240001. addMail's 360001
// is one hour plus one on the same scale.
constexpr long kMorning = 9 * 360000 + 1;

// Writers of the records an import leaves, into the active database's open tables.
inline void addText(std::uint32_t number, std::string_view text) {
    // Each writer starts from a fresh buffer, because the buffer is global and would otherwise
    // carry fields over from the record before.
    TXT = MsgTextBuffer{};
    TXT.MSGNUMBER = number;
    TXT.MsgText = text;
    MsgText.add();
    // A failed ASSERT leaves only this function; the calling test runs on with the failure
    // recorded, unless it checks for it.
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}
inline void addPerson(std::uint32_t id, std::string_view last, std::string_view first,
                      std::string_view address, std::uint8_t status = 0, std::uint32_t sent = 0,
                      std::uint32_t received = 0) {
    PER = PersonBuffer{};
    PER.PERSONID = id;
    // The identifier keeps persons with equal addresses apart: address "anna" with id 7 gives
    // "anna 7".
    PER.PERSONSTRING = std::string(address) + " " + std::to_string(id);
    PER.LASTNAME = last;
    PER.FIRSTNAME = first;
    PER.ADDRESS = address;
    PER.DUMMY = status;
    PER.FROMCOUNT = sent;
    PER.TOCOUNT = received;
    Person.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}
inline void addThread(std::uint32_t number, std::uint32_t section, std::string_view heading,
                      std::uint8_t status = 0, std::uint32_t count = 0) {
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = number;
    // This is the sysId given to addSection, not its section number.
    THR.SECSYSID = section;
    THR.HEADING = heading;
    THR.DUMMY = status;
    // The count is stored as passed; nothing here derives it from the messages added.
    THR.MSGCOUNT = count;
    Threads.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}
inline void addSection(std::uint32_t sysId, std::uint8_t number, std::string_view description,
                       std::uint8_t status = 0, std::uint32_t count = 0) {
    SEC = SectionsBuffer{};
    SEC.SECSYSID = sysId;
    SEC.SECTIONNUMBER = number;
    SEC.DESCRIPTION = description;
    SEC.DUMMY = status;
    SEC.MSGCOUNT = count;
    Sections.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}
inline void addMail(std::uint32_t id, std::int32_t date, const char* subject, std::uint32_t from,
                    const char* fromAlpha, std::uint32_t to, const char* toAlpha, std::uint32_t pair,
                    const char* pairAlpha, std::uint8_t status = 0) {
    MAI = MailBuffer{};
    MAI.MAILID = id;
    MAI.DATE = date;
    // A mail without a date gets no time either: date 0 stores time 0.
    MAI.TIME = date ? 360'001 : 0;
    MAI.SUBJECT = subject;
    MAI.FROMID = from;
    MAI.FROMALPHA = fromAlpha;
    MAI.TOID = to;
    MAI.TOALPHA = toAlpha;
    MAI.PAIRID = pair;
    MAI.PAIRALPHA = pairAlpha;
    MAI.DUMMY = status;
    Mail.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}
// Writes the message header only. Its text goes in through addText under the same number, and the
// names are stored as passed, not looked up from the persons.
inline void addMsg(std::uint32_t number, std::uint32_t section, std::uint32_t thread, const char* threadAlpha,
                   std::uint32_t from, const char* fromAlpha, std::uint32_t to, const char* toAlpha,
                   std::int32_t date, std::uint8_t status = 0, std::uint32_t replyTo = 0) {
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = number;
    MSG.SECSYSID = section;
    MSG.THREADNUMBER = thread;
    MSG.THREADALPHA = threadAlpha;
    MSG.FROMID = from;
    MSG.FROMALPHA = fromAlpha;
    MSG.TOID = to;
    MSG.TOALPHA = toAlpha;
    MSG.DATE = date;
    MSG.DUMMY = status;
    MSG.REFNUMBER = replyTo;
    MsgNmbr.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}

// A stand-in frame on thread 1, which the browse posts to; it ends on CloseDown.
inline void startStandInFrame() {
    // The expected result 1 is the thread number, so call this before any other thread is started.
    ASSERT_EQ(rt::start([] {
                  rt::Window win(rt::build::window("Quillery", {0, 0, 500, 300}).application());
                  win.open();
                  while (win.accept())
                      if (rt::EVENT() == rt::event::CloseDown) break;
              }),
              1);
    // Returning only once the window is there lets the test post to thread 1 straight away.
    rt::headless::waitForWindow(1);
}

class BrowseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", scratch_.path().c_str(), 1);
        ResetLibraryGlobals();
        rt::headless::reset();
        rt::clearError();
        rt::setTestClock(rt::TestClock{kDay, kMorning});
        // Needs the scratch directory and clock set above. On failure the test body is skipped,
        // but TearDown still runs.
        ASSERT_NE(InitProgram(), 0);
        data_ = scratch_.path() + "/quillery";
    }
    void TearDown() override {
        // Only threads 1 to 8 are told to close; one with a higher number must end by itself, or
        // the wait below does not return.
        for (int t = 1; t <= 8; ++t)
            if (rt::threadRunning(t)) rt::post(rt::event::CloseDown, 0, t);
        // Threads may still be using the tables, so they have to finish before closeAll.
        rt::waitForAllThreads();
        closeAll();
        rt::setTestClock(std::nullopt);
        rt::headless::reset();
        ResetLibraryGlobals();
        ::unsetenv("XDG_DATA_HOME");
    }

    // A listed database made the active one; its tables are opened afresh for it.
    void activate(std::uint8_t type, std::uint8_t status = 0, std::uint32_t id = 300, std::uint32_t dir = 4,
                  std::string_view name = "Garden club") {
        // The previous database's tables must be closed before the active one changes.
        closeAll();
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
        FOR = ForumsBuffer{};
        FOR.ID = id;
        // Names are unique: a second database of a test is named by its identifier too.
        FOR.DESCRIPTION = std::string(name) + (id == 300 ? "" : " " + std::to_string(id));
        FOR.TYPE = type;
        FOR.DIRNUMBER = dir;
        FOR.DUMMY = status;
        Forums.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Forums);
        // The directory has to exist before the tables are opened; dir 4 gives F4 under data_. A
        // second database in a test needs its own dir as well as its own id, or both share F4.
        std::filesystem::create_directories(data_ + "/F" + std::to_string(dir));
        // FOR still holds the record just added, though Forums is closed again.
        SetActiveDatabase(FOR);
        ASSERT_TRUE(OP_CLOSE(1, TABLE::MsgText, TABLE::Person, TABLE::Mail, TABLE::MsgNmbr, TABLE::Threads,
                             TABLE::Sections, TABLE::Forums, TABLE::SIndex, TABLE::MasIdx, TABLE::Codes));
        opened_ = true;
    }
    // Does nothing unless activate got all its tables open, so it can be called repeatedly or in a
    // test that never activates. Its table list must match the one activate opens.
    void closeAll() {
        if (!opened_) return;
        OP_CLOSE(0, TABLE::MsgText, TABLE::Person, TABLE::Mail, TABLE::MsgNmbr, TABLE::Threads,
                 TABLE::Sections, TABLE::Forums, TABLE::SIndex, TABLE::MasIdx, TABLE::Codes);
        opened_ = false;
    }

    testsupport::ScratchDir scratch_{"browse"};
    std::string data_;
    bool opened_ = false;
};

}  // namespace browsetest
