#pragma once
// The mail database the mail browse's screenshots show: "Office mail" with one mail from Ann
// Smith to the owner per subject, made before the window system starts.

#include <stdlib.h>

#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "tests/program/browse/browse_support.h"
#include "tests/runtime/qt/qt_support.h"
#include "tests/support/index_in_full.h"

namespace browsetest {

class MailScreenshotTest : public qttest::QtTest {
  protected:
    // Mails 601 on, newest first; text(i) is the i-th mail's text. `indexed`: the word index is
    // built over them.
    void setUpMails(const std::vector<std::string>& subjects,
                    const std::function<std::string(std::size_t)>& text, bool indexed) {
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        {
            rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
            EXPECT_NE(InitProgram(), 0);
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
            FOR = ForumsBuffer{};
            FOR.ID = 1;
            FOR.DESCRIPTION = "Office mail";
            FOR.DIRNUMBER = 1;
            FOR.TYPE = 2;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
            SetActiveDatabase(FOR);
            OP_CLOSE(1, TABLE::Person, TABLE::MsgText, TABLE::Mail);
            addPerson(500, "Owner", "Olga", "olga@home.example");
            addPerson(501, "Smith", "Ann", "ann.smith@garden.example");
            for (std::uint32_t i = 0; i < subjects.size(); ++i) {
                addMail(601 + i, 82'000 - static_cast<std::int32_t>(i), subjects[i].c_str(), 501, "SMITH",
                        500, "OWNER", 501, "Smith");
                addText(601 + i, text(i));
            }
            OP_CLOSE(0, TABLE::Person, TABLE::MsgText, TABLE::Mail);
            if (indexed) testsupport::IndexInFull(2);
            OP_CLOSE(0, TABLE::Forums);
            Mem.ForumNumber = 0;
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace browsetest
