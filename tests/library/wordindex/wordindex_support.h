#pragma once
// What the word-index tests share: the program, data and word-index directories with the
// settings and word-character tables loaded, and a database whose message texts the test writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "library/tables/catalogue.h"
#include "library/tables/sema_fore.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "tests/library/tables/database_list_support.h"

namespace wordindextest {

class WordIndexTest : public dblisttest::DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        ASSERT_EQ(WSVars(1), 1);
    }
    void TearDown() override {
        rt::waitForAllThreads();
        OP_CLOSE(4, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Threads, TABLE::Mail, TABLE::WordList,
                 TABLE::MasIdx, TABLE::StopWords, TABLE::Purge, TABLE::WordSets);
        DatabaseListTest::TearDown();
    }

    // Makes data\F<dir> the active database, with its row in the list.
    void useDatabase(std::uint32_t id, std::uint32_t dir, std::uint8_t type,
                     const std::string& name = "Test") {
        makeDir("data/F" + std::to_string(dir));
        addDatabase(id, name, dir, type);
        Mem.Dirnamn = "F" + std::to_string(dir);
        Mem.ForumNumber = id;
        Mem.ForumType = type;
        Mem.Description = name;
    }

    // A forum or newsgroup message: its header row, its thread and its text.
    static void addMessage(std::uint32_t number, const std::string& text, const std::string& heading = {},
                           std::uint32_t thread = 0) {
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Threads);
        if (thread != 0) {
            THR = ThreadsBuffer{};
            THR.THREADNUMBER = thread;
            Threads.get(ThreadsBuffer::ThreadKey);
            if (rt::errorCode() != 0) {
                THR = ThreadsBuffer{};
                THR.THREADNUMBER = thread;
                THR.HEADING = heading;
                Threads.add();
                ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
            }
        }
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = number;
        MSG.THREADNUMBER = thread;
        MsgNmbr.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        addText(number, text);
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Threads);
    }
    static void addMail(std::uint32_t id, const std::string& subject, const std::string& text) {
        OP_CLOSE(1, TABLE::Mail, TABLE::MsgText);
        MAI = MailBuffer{};
        MAI.MAILID = id;
        MAI.SUBJECT = subject;
        Mail.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        addText(id, text);
        OP_CLOSE(0, TABLE::Mail, TABLE::MsgText);
    }
    // A text without a header row.
    static void addText(std::uint32_t number, const std::string& text) {
        OP_CLOSE(1, TABLE::MsgText);
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = number;
        TXT.MsgText = text;
        MsgText.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::MsgText);
    }
};

}  // namespace wordindextest

namespace wordindextest {
// Runs SemaFore(code) as the frame's menu does and returns the thread of the window it started,
// once that window has registered under `name` and waits; 0 when none did.
inline int startByDispatcher(std::uint8_t code, std::string_view name) {
    rt::start([code] { SemaFore(code); });
    long thread = 0;
    rt::headless::waitFor([&] { return (thread = TmGetId(name)) != 0; });
    if (thread != 0) rt::headless::waitIdle(static_cast<int>(thread));
    return static_cast<int>(thread);
}
}  // namespace wordindextest
