// Mail exported in the Eudora mailbox form reads back through the Unix mailbox reader as the same
// number of messages, also when texts hold lines beginning "From ".

#include <gtest/gtest.h>

#include <string>

#include "library/import/import.h"
#include "library/tables/export.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "runtime/core/date.h"
#include "tests/library/import/import_support.h"

namespace {

// Takes mails through a full round trip: they are added to the mail database, exported to mailbox
// files under TEMP, and read again by the Unix mailbox reader. exportMails must run first, since
// readBack opens the files it leaves there. Both work through global buffers, settings and tables,
// so each opens what it needs and closes it again. The result compared is the number of staged
// records.
class ExportReadBackTest : public importtest::StagingTest {
  protected:
    // The mail database 13 with `count` mails, every other one the owner's, each text holding
    // "From " lines as mail often does.
    void exportMails(std::uint32_t count) {
        // Person 700 is made the owner, and this decides the file a mail is exported to: odd mails
        // are from 700 and even ones to 700, so six mails give three in each box.
        useDatabase(13, 3, 2);
        Mem.PersonID = 700;
        OP_CLOSE(1, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections);
        addPerson(700, "", "Home", "me@home.org");
        addPerson(701, "Joe", "Bloggs", "joe@example.org");
        for (std::uint32_t i = 1; i <= count; ++i) {
            MAI = MailBuffer{};
            MAI.MAILID = 300000 + i;
            MAI.DATE = static_cast<std::int32_t>(rt::DATE(1, 3, 2000) + i);
            // Times are hundredths of a second since midnight plus one: 9 * 360000 + 5 * 6000 + 1
            // is 9:05.
            MAI.TIME = 3270001;
            MAI.SUBJECT = "Mail " + std::to_string(i);
            MAI.FROMID = i % 2 ? 700 : 701;
            MAI.TOID = i % 2 ? 701 : 700;
            Mail.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
            TXT.MSGNUMBER = MAI.MAILID;
            // The second "From " line follows a blank line, just where a mailbox separator would
            // stand. Left unquoted, such lines could be taken for new messages and raise the
            // count.
            TXT.MsgText = "Dear Joe,\r\nFrom time to time we meet.\r\n\r\nFrom the garden, with love\r\nAnn";
            MsgText.add();
        }
        std::int32_t format = 2;
        Konfig(24, 61, format);
        CopyMsgRequest r{.operation = 1, .scope = 6, .phase = 1, .messageId = 300001};
        // The first call runs with phase 1 and every later one with phase 2, until CopyMsg returns
        // nonzero.
        for (std::uint8_t done = CopyMsg(r); !done; done = CopyMsg(r)) r.phase = 2;
        OP_CLOSE(4, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections);
    }

    // The messages the Unix mailbox reader stages from the file.
    long readBack(const std::string& file) {
        setCounter(500000);
        loadTargets();
        ImpFileType = "Unix Mail";
        ImpMailMsg = 1;
        ImpNoMessages = 0;
        EXPECT_EQ(UpdateForumCount(24), 1);
        std::uint32_t counter = 0;
        EXPECT_EQ(ImportLock(1, counter), 1);
        const ReaderEntry* reader = qy::import::Reader("Unix Mail");
        // ASSERT macros need a void function, so a missing reader is reported by hand, and -1
        // can't match an expected count.
        if (reader == nullptr || !reader->raw) {
            ADD_FAILURE() << "no Unix mailbox reader";
            return -1;
        }
        FileTmpName = sys("TEMP\\" + file);
        EXPECT_TRUE(OP_CLOSE(1, TABLE::DOS)) << rt::errorText();
        InFileSize = static_cast<std::uint32_t>(testsupport::readBytes(os("TEMP/" + file)).size());
        ImportCounters = ImportCountersGroup{};
        double position = 0;
        // The reader is called once with 199 before the repeated calls with 99. The limit of 1000
        // calls keeps a reader that never reports its end from hanging the test.
        std::uint8_t sub = 199;
        reader->raw(sub, queue_, counter, position);
        for (int calls = 0; calls < 1000; ++calls) {
            sub = 99;
            if (reader->raw(sub, queue_, counter, position)) break;
        }
        OP_CLOSE(0, TABLE::DOS);
        EXPECT_EQ(ImportLock(2, counter), 1);
        EXPECT_EQ(ImportCounters.skipped, 0u);
        // The count has to be taken while NewHR is still open, before the close below.
        const long staged = NewHR.records();
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
        return staged;
    }
};

TEST_F(ExportReadBackTest, EudoraMailboxesReadBackWithEveryMessage) {
    exportMails(6);
    const std::string in = testsupport::readBytes(os("TEMP/InBox.Mbx"));
    // Shows that the export itself puts ">" before the line, so the counts below do not rest on
    // the reader alone.
    EXPECT_NE(in.find("\r\n>From time to time we meet.\r\n"), std::string::npos) << in;
    EXPECT_EQ(readBack("InBox.Mbx"), 3);
    EXPECT_EQ(readBack("OutBox.Mbx"), 3);
}

}  // namespace
