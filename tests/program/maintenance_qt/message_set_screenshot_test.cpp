// The message-set window for its four requests as Qt shows them, drawn on the offscreen platform
// into the build tree (screenshots/message_set_export.png, _print, _classify, _status), and a
// printed set written as a PDF file by Qt's writer.

#include <stdlib.h>

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/frame.h"
#include "program/frame/startup.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/error.h"
#include "runtime/qt/qt.h"
#include "runtime/ui/events.h"
#include "runtime/ui/thread_registry.h"
#include "tests/program/browse/browse_support.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace browsetest;

// Builds a small forum database in a temporary data folder, then runs the message-set procedures
// on threads of their own against it. SetUp writes the forum, two persons, a section, a thread and
// three messages before the Qt part of the fixture starts. One test opens the window once for each
// request and draws it. The other prints the three messages to a PDF and compares the page count
// with one worked out from the band heights. Test code takes the runtime lock only to set shared
// values and start threads, and gives it up before waiting.
class MessageSetScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        // The variable must point at the new folder before InitProgram runs, so that the program's
        // data lands there and each test starts with an empty set.
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        {
            rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
            EXPECT_NE(InitProgram(), 0);
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
            FOR = ForumsBuffer{};
            FOR.ID = 1;
            FOR.DESCRIPTION = "Garden forum";
            FOR.DIRNUMBER = 1;
            FOR.TYPE = 1;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            // The forum's folder is made before the database becomes active and its tables are
            // opened.
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
            SetActiveDatabase(FOR);
            OP_CLOSE(1, TABLE::Person, TABLE::MsgText, TABLE::MsgNmbr, TABLE::Threads, TABLE::Sections);
            addPerson(501, "Smith", "Ann", "76543.210@compuserve.com", 0, 12, 4);
            addPerson(502, "Gardener", "Gus", "gus@garden.example", 1, 3, 9);
            addSection(31, 1, "General", 0, 4);
            addThread(21, 31, "PRUNING   Pruning in spring", 0, 3);
            for (std::uint32_t n = 701; n <= 703; ++n) {
                addMsg(n, 31, 21, "PRUNING", n == 702 ? 502 : 501, "", 0, "",
                       82'000 + static_cast<std::int32_t>(n));
                std::string text = "Message " + std::to_string(n) + " about pruning.\r\nSecond line.\r\n";
                // 702 gets 60 lines so that the printed set runs past one page; 701 and 703 keep
                // two lines each.
                if (n == 702) {
                    text.clear();
                    for (int l = 1; l <= 60; ++l) text += "Line " + std::to_string(l) + " of 702\r\n";
                }
                addText(n, text);
            }
            OP_CLOSE(0, TABLE::Person, TABLE::MsgText, TABLE::MsgNmbr, TABLE::Threads, TABLE::Sections,
                     TABLE::Forums);
            // Leaves a browse context standing on message 701, the first of the three, for the
            // windows opened later.
            MsgBrowseContext c;
            c.XMSGID = 701;
            c.SORTORDER = 1;
            Context(2, c);
        }
        // The block above has ended, so the runtime lock is free again when the base class sets
        // up.
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        // The base class is taken down first, while the variable still names the data folder.
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    // Lives until the fixture is destroyed, after TearDown, and its destructor then removes the
    // folder with all it holds.
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(MessageSetScreenshot, TheFourRequests) {
    // Declared first and so destroyed last, also when an ASSERT returns from the test early.
    qttest::JoinOnExit join;
    const struct {
        std::uint8_t request;
        const char* name;
        const char* file;
    } requests[] = {{10, "ExportProc", "message_set_export.png"},
                    {11, "PrintProc", "message_set_print.png"},
                    {12, "ClassifyProc", "message_set_classify.png"},
                    {13, "StatusProc", "message_set_status.png"}};
    for (const auto& r : requests) {
        SCOPED_TRACE(r.name);
        int thread = 0;
        {
            // The request is set and the thread started under one lock. The block ends before the
            // waits below, which depend on the new thread getting on with its work.
            rt::RuntimeLockGuard lock;
            GlobalRequest = r.request;
            thread = rt::start(ProcessMessages);
        }
        const rt::WindowId w = qttest::waitForWindow(thread);
        ASSERT_NE(w, rt::WindowId{});
        // The window can exist before its procedure is registered under the name for this request.
        // Waiting for the name also proves that the request chose the right procedure.
        ASSERT_TRUE(qttest::waitFor([&] { return TmGetId(r.name, "", "FindGroup") != 0; }));
        ASSERT_TRUE(qttest::settle(thread));
        qttest::shootWindow(w, r.file);
        rt::post(rt::event::CloseWindow, 0, thread);
        // All four requests start ProcessMessages, so the next round begins only when this one is
        // no longer registered.
        ASSERT_TRUE(qttest::waitFor([&] { return TmGetId(r.name, "", "FindGroup") == 0; }));
    }
}

TEST_F(MessageSetScreenshot, APrintedSetWrittenAsPdf) {
    const std::string pdf = dir_->path().toStdString() + "/set.pdf";
    PrintRun run;
    run.pdfFile = pdf;
    int thread = 0;
    {
        rt::RuntimeLockGuard lock;
        thread = rt::start([&run] {
            OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections);
            // The first call passes 1 to begin the run, and the later ones pass 2 until a result
            // other than 0 ends it. If the first call already returns something else, the loop is
            // skipped.
            if (PrintMessages(run, 3, 4, 1, 701, 0, 0, 0) == 0)
                while (PrintMessages(run, 3, 4, 2, 701, 0, 0, 0) == 0) {
                }
            OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections);
        });
    }
    // The thread fills run through a reference, so its fields are read only after the thread has
    // ended.
    ASSERT_TRUE(qttest::waitFor([&] { return !rt::threadRunning(thread); }));
    EXPECT_TRUE(run.printed);
    EXPECT_EQ(run.messages, 3);
    // The pages the band heights give: a header band of 36 mm and a blank line and 60 text lines of
    // 4 mm for 702, two lines for the others, in the 230 mm below the page form.
    const auto mm = [](double v) { return static_cast<int>(v * 1000.0 / 25.4 + 0.5); };
    // 297 - 5 - 47 - 15 leaves 230 mm, which comes to 9055 units here.
    const int room = mm(297) - mm(5) - mm(47) - mm(15);
    std::size_t pages = 1;
    int y = 0;
    // Band 0 is the header and the rest are lines, the blank one included. 701 ends at 1417 + 3 *
    // 157 = 1888. The header of 702 takes that to 3305 and 36 of its lines to 8957; the next would
    // reach 9114, over 9055, so it opens page 2. The other lines and 703 fit there, which gives
    // two pages.
    for (const int lines : {3, 61, 3}) {
        for (int band = 0; band <= lines; ++band) {
            const int h = band == 0 ? mm(36) : mm(4);
            // A band is never split: one that does not fit moves whole to the top of the next
            // page.
            if (y + h > room) {
                ++pages;
                y = 0;
            }
            y += h;
        }
    }
    EXPECT_EQ(run.document.pages.size(), pages);
    EXPECT_GT(pages, 1u);
    // Every page has its title; the text lines follow one another in order.
    for (const std::string& page : rt::textPages(run.document))
        EXPECT_NE(page.find("Messages from the Quillery Message Archiver Database"), std::string::npos);
    std::vector<std::string> lines;
    // Picks the message text by its font and drops empty items, so the blank line under each
    // header is not counted.
    for (const rt::ReportPage& page : run.document.pages)
        for (const rt::ReportItem& item : page.items)
            if (item.fontName == "Times New Roman" && !item.text.empty()) lines.push_back(item.text);
    // Entries 0 and 1 belong to 701, 2 to 61 to 702, and 62 and 63 to 703.
    ASSERT_EQ(lines.size(), 2u + 60u + 2u);
    EXPECT_EQ(lines[0], "Message 701 about pruning.");
    EXPECT_EQ(lines[2], "Line 1 of 702");
    EXPECT_EQ(lines[61], "Line 60 of 702");
    EXPECT_EQ(lines[63], "Second line.");
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after Page matters: without it the search would also count the /Type /Pages
    // nodes of the page tree.
    const auto pageObjects =
        bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ");
    EXPECT_EQ(static_cast<std::size_t>(pageObjects), pages);
}

}  // namespace

namespace {

TEST(MessageSetHelp, TheFourRequestsHaveTheirPages) {
    for (const char* topic :
         {"~Export_Messages", "~Print_Messages", "~Classify_Message_Sets", "~Changing_Message_Status"}) {
        SCOPED_TRACE(topic);
        // Asks only that the topic leads somewhere other than the contents page, not which page it
        // is.
        EXPECT_NE(std::filesystem::path(rt::qt::helpPage(topic)).stem(), "Contents");
    }
}

}  // namespace
