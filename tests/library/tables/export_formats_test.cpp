// The header lines of exported messages byte for byte, and the person, date and time forms.

#include <gtest/gtest.h>

#include <string>

#include "library/tables/export.h"
#include "runtime/core/date.h"

namespace {

using namespace qy::tables;

// Calls the header functions with fixed values and compares whole strings, so a changed blank,
// line order or line end fails a row. The date, time and person tests pin the pieces, the golden
// test pins the headers built from them, and the last test sends line breaks through the values.
// The builders mail(), forum() and news() return fresh values per call; a non-zero parent makes a
// reply. The fixed day and hour have one digit, which tells blank padding from zero padding.
const long kJan3 = rt::DATE(1, 3, 2000);           // a Monday
// A time counts hundredths of a second from midnight plus one, which leaves 0 free for no time.
// 9:05:00 is 32700 seconds, so the value is 3270001.
const long k0905 = (9 * 3600 + 5 * 60) * 100 + 1;  // 9:05:00

TEST(ExportFormats, DateAndTimeForms) {
    struct Case {
        const char* name;
        std::string got, expected;
    };
    // The texts are computed while the table is built, so the trace names the row for the
    // comparison only, not for the call. The question marks are escaped because two of them before
    // a hyphen form a trigraph, which older C++ turns into a tilde.
    const Case cases[] = {
        {"short date, day with a zero, two-digit year", ShortDate(kJan3), "03-Jan-00"},
        {"long date, day with a blank", LongDate(kJan3), " 3-Jan-2000"},
        {"two-digit day stays", LongDate(rt::DATE(12, 25, 1998)), "25-Dec-1998"},
        {"short date of 1998", ShortDate(rt::DATE(12, 25, 1998)), "25-Dec-98"},
        {"weekday", WeekdayName(kJan3), "Mon"},
        {"Sunday", WeekdayName(rt::DATE(1, 2, 2000)), "Sun"},
        {"month", MonthName(rt::DATE(9, 30, 2001)), "Sep"},
        {"time with a zero", TimeText(k0905, false), "09:05:00"},
        {"time with a blank", TimeText(k0905, true), " 9:05:00"},
        {"afternoon", TimeText((23 * 3600 + 59 * 60 + 59) * 100 + 1, true), "23:59:59"},
        {"no date", ShortDate(0), "00-\?\?\?-00"},
        {"no date, long", LongDate(0), " 0-\?\?\?-0000"},
        {"no time", TimeText(0, false), "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(ExportFormats, PersonForms) {
    const HeaderPerson full{"John", "Smith", "jsmith@example.org"};
    const HeaderPerson noFirst{"", "Smith", "jsmith@example.org"};
    const HeaderPerson noLast{"John", "", "jsmith@example.org"};
    const HeaderPerson id{"John", "Smith", "12345,678"};
    const HeaderPerson idNoFirst{"", "Smith", "12345,678"};
    const HeaderPerson idNoLast{"John", "", "12345,678"};
    struct Case {
        const char* name;
        PersonForm form;
        HeaderPerson person;
        // Varies for the two reader forms only. In a sent message ReaderSender gives an empty
        // text, while ReaderReceiver changes from the bare address to name and address.
        bool sent;
        std::string expected;
    };
    // A missing last name drops the first name too: John without Smith leaves just the address
    // part. An address without an @ is a service id: 12345,678 gets @compuserve.com in the news
    // form, and in the mailbox form its comma also becomes a dot. With an @ the comma stays. Where
    // digits follow \xB3 the literal is split in two, since the hex escape would otherwise take in
    // the digits.
    const Case cases[] = {
        {"forum", PersonForm::Forum, full, false, "John Smith jsmith@example.org"},
        {"forum, no first name", PersonForm::Forum, noFirst, false, "Smith jsmith@example.org"},
        {"forum, no last name", PersonForm::Forum, noLast, false, "jsmith@example.org"},
        {"forum, service id", PersonForm::Forum, id, false, "John Smith 12345,678"},
        {"news", PersonForm::News, full, false, "John Smith <jsmith@example.org>"},
        {"news, no first name", PersonForm::News, noFirst, false, "Smith <jsmith@example.org>"},
        {"news, no last name", PersonForm::News, noLast, false, "<jsmith@example.org>"},
        {"news, service id", PersonForm::News, id, false, "John Smith <12345,678@compuserve.com>"},
        {"mailbox", PersonForm::Mailbox, full, false, "John Smith <jsmith@example.org>"},
        {"mailbox, service id", PersonForm::Mailbox, id, false, "John Smith <12345.678@compuserve.com>"},
        {"mailbox, service id, no first", PersonForm::Mailbox, idNoFirst, false,
         "Smith <12345.678@compuserve.com>"},
        {"mailbox, service id, no last", PersonForm::Mailbox, idNoLast, false, "<12345.678@compuserve.com>"},
        {"mailbox, comma kept with @",
         PersonForm::Mailbox,
         {"A", "B", "a,b@x.org"},
         false,
         "A B <a,b@x.org>"},
        {"capture", PersonForm::Capture, full, false, "John Smith > INTERNET:jsmith@example.org"},
        {"capture, no first", PersonForm::Capture, noFirst, false, "Smith > INTERNET:jsmith@example.org"},
        {"capture, no last", PersonForm::Capture, noLast, false, "INTERNET:jsmith@example.org"},
        {"capture, service id", PersonForm::Capture, id, false, "John Smith 12345,678"},
        {"capture, service id, no first", PersonForm::Capture, idNoFirst, false, "Smith 12345,678"},
        {"capture, service id, no last", PersonForm::Capture, idNoLast, false, "12345,678"},
        {"reader sender", PersonForm::ReaderSender, full, false,
         "John Smith\xB3>INTERNET:jsmith@example.org"},
        {"reader sender, no first", PersonForm::ReaderSender, noFirst, false,
         "Smith\xB3>INTERNET:jsmith@example.org"},
        {"reader sender, no last", PersonForm::ReaderSender, noLast, false,
         "\xB3>INTERNET:jsmith@example.org"},
        {"reader sender, service id", PersonForm::ReaderSender, id, false,
         "John Smith\xB3"
         "12345,678"},
        {"reader sender, service id, no first", PersonForm::ReaderSender, idNoFirst, false,
         "Smith\xB3"
         "12345,678"},
        {"reader sender, service id, no last", PersonForm::ReaderSender, idNoLast, false,
         "\xB3"
         "12345,678"},
        {"reader sender, sent", PersonForm::ReaderSender, full, true, ""},
        {"reader receiver, received", PersonForm::ReaderReceiver, full, false, "jsmith@example.org"},
        {"reader receiver, received id", PersonForm::ReaderReceiver, id, false, "12345,678"},
        {"reader receiver, sent", PersonForm::ReaderReceiver, full, true,
         "John Smith >INTERNET:jsmith@example.org"},
        {"reader receiver, sent, no first", PersonForm::ReaderReceiver, noFirst, true,
         "Smith >INTERNET:jsmith@example.org"},
        {"reader receiver, sent, no last", PersonForm::ReaderReceiver, noLast, true,
         ">INTERNET:jsmith@example.org"},
        {"reader receiver, sent id", PersonForm::ReaderReceiver, id, true, "John Smith 12345,678"},
        {"reader receiver, sent id, no last", PersonForm::ReaderReceiver, idNoLast, true, "12345,678"},
        {"trailing blanks cut", PersonForm::Forum, {"John   ", "Smith  ", "x@y   "}, false, "John Smith x@y"},
        {"missing person", PersonForm::News, {}, false, "<@compuserve.com>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call runs under the row's trace. An empty person has no @ in its address, so the
        // news form still adds the domain and gives <@compuserve.com>.
        EXPECT_EQ(PersonText(c.form, c.person, c.sent), c.expected);
    }
}

// The sender has a service id and the receiver an address with an @, so one message takes both
// address paths of a header.
HeaderValues mail() {
    HeaderValues v;
    v.number = 300123;
    v.date = kJan3;
    v.time = k0905;
    v.subject = "Lunch on Friday";
    v.sender = {"John", "Smith", "12345,678"};
    v.receiver = {"Jane", "Doe", "jane@example.org"};
    return v;
}

// A parent of 0 means the message is no reply. No time is set, and the expected headers show it as
// 00:00:00.
HeaderValues forum(std::uint32_t parent) {
    HeaderValues v;
    v.number = 1234;
    v.parent = parent;
    v.date = kJan3;
    v.subject = "Modem settings";
    v.sender = {"John", "Smith", "12345,678"};
    // With a last name but no address, the blank between the two remains, which is why the
    // expected "To: All " lines have a blank before the line end.
    v.receiver = {"", "All", ""};
    v.database = "Modem Forum";
    // One digit shows both ways of printing the number: S7 in the file headers, 07 in the
    // clipboard header.
    v.sectionNumber = 7;
    v.sectionName = "Hardware";
    return v;
}

HeaderValues news(std::uint32_t parent) {
    HeaderValues v;
    v.number = 55;
    v.parent = parent;
    v.date = kJan3;
    v.subject = "Re: kernels";
    v.sender = {"Ann", "Lee", "ann@example.net"};
    v.database = "comp.os.linux";
    v.messageId = "<b@example.net>";
    // Changes together with the parent number: news(0) gives no References line, news(54) gives
    // one with this id.
    v.parentId = parent ? "<a@example.net>" : "";
    return v;
}

TEST(ExportFormats, GoldenHeaderLines) {
    struct Case {
        const char* name;
        std::string got, expected;
    };
    // Rows that compare two calls pin only that both agree; the literal text stands in another
    // row, so keep the two together. Format 2 of a sent mail writes the day as 03, puts To before
    // From and has no Date line. A reply to 1200 shows as #1200- before the subject in forum
    // format 1; format 4 puts 1200 over four of the eleven blanks after Par:, so Chd: keeps its
    // column.
    const Case cases[] = {
        {"mail format 1", MailHeader(1, false, mail()),
         "#: 300123 S0/CompuServe Mail  [MAIL]\r\n"
         "    03-Jan-00  09:05:00\r\n"
         "Sb: Lunch on Friday\r\n"
         "Fm: John Smith 12345,678\r\n"
         "To: Jane Doe > INTERNET:jane@example.org\r\n"},
        {"mail format 1 knows no sent form", MailHeader(1, true, mail()), MailHeader(1, false, mail())},
        {"mail format 2 received", MailHeader(2, false, mail()),
         "From ???@??? Mon Jan  3  9:05:00 2000\r\n"
         "Date: Mon,  3 Jan 2000  9:05:00\r\n"
         "From: John Smith <12345.678@compuserve.com>\r\n"
         "To: Jane Doe <jane@example.org>\r\n"
         "Subject: Lunch on Friday\r\n"},
        {"mail format 2 sent", MailHeader(2, true, mail()),
         "From ???@??? Mon Jan 03  9:05:00 2000\r\n"
         "To: Jane Doe <jane@example.org>\r\n"
         "From: John Smith <12345.678@compuserve.com>\r\n"
         "Subject: Lunch on Friday\r\n"},
        {"mail format 3", MailHeader(3, false, mail()),
         "From: John Smith <12345.678@compuserve.com>\r\n"
         "Date: Mon,  3 Jan 2000  9:05:00\r\n"
         "Subject: Lunch on Friday\r\n"
         "To: Jane Doe <jane@example.org>\r\n"},
        {"mail format 3 sent alike", MailHeader(3, true, mail()), MailHeader(3, false, mail())},
        {"mail format 4 received", MailHeader(4, false, mail()),
         "Date:  03-Jan-00 09:05:00  MsgID:             ToID: jane@example.org\r\n"
         "From:  John Smith\xB3"
         "12345,678\r\n"
         "Subj:  Lunch on Friday\r\n"
         "Chrg:          Imp:        Sens:        Receipt:       Parts:\r\n"},
        {"mail format 4 sent", MailHeader(4, true, mail()),
         "Date:  03-Jan-00 09:05:00  MsgID: OUTBOX\r\n"
         "MgTo:  Jane Doe >INTERNET:jane@example.org\r\n"
         "Subj:  Lunch on Friday\r\n"},
        {"forum format 1", ForumHeader(1, forum(0)),
         "#: 1234 S7/Hardware  [Modem Forum]\r\n"
         "    03-Jan-00 00:00:00 \r\n"
         "Sb: Modem settings\r\n"
         "Fm: John Smith 12345,678\r\n"
         "To: All \r\n"},
        {"forum format 1 reply", ForumHeader(1, forum(1200)),
         "#: 1234 S7/Hardware  [Modem Forum]\r\n"
         "    03-Jan-00 00:00:00 \r\n"
         "Sb: #1200-Modem settings\r\n"
         "Fm: John Smith 12345,678\r\n"
         "To: All \r\n"},
        {"forum format 4", ForumHeader(4, forum(0)),
         "#: 1234 S7/Hardware  (CIS:Modem Forum)\r\n"
         "    03-Jan-00 00:00:00 \r\n"
         "Sb: Modem settings\r\n"
         "Fm: John Smith 12345,678\r\n"
         "To: All \r\n"
         "Replies:      TID:           Par:           Chd:           Sib:\r\n"},
        {"forum format 4 reply", ForumHeader(4, forum(1200)),
         "#: 1234 S7/Hardware  (CIS:Modem Forum)\r\n"
         "    03-Jan-00 00:00:00 \r\n"
         "Sb: Modem settings\r\n"
         "Fm: John Smith 12345,678\r\n"
         "To: All \r\n"
         "Replies:      TID:           Par:1200       Chd:           Sib:\r\n"},
        {"forum format other than 1 or 4", ForumHeader(3, forum(1200)), ForumHeader(1, forum(1200))},
        {"forum clipboard", ForumClipboardHeader(forum(0)),
         "Subject: Modem settings\r\n"
         "From: John Smith 12345,678\r\n"
         "To: All \r\n"
         "Date: 03-Jan-00\r\n"
         "Forum: Modem Forum/07 Hardware\r\n"
         "MsgNo: 1234\r\n"},
        {"forum clipboard reply", ForumClipboardHeader(forum(1200)),
         "Subject: Modem settings\r\n"
         "From: John Smith 12345,678\r\n"
         "To: All \r\n"
         "Date: 03-Jan-00\r\n"
         "Forum: Modem Forum/07 Hardware\r\n"
         "MsgNo: 1234 (reply to 1200)\r\n"},
        {"newsgroup file", NewsHeader(false, news(0)),
         "From ???@??? Mon Jan  3 00:00:00 2000\r\n"
         "From: Ann Lee <ann@example.net>\r\n"
         "Newsgroups: comp.os.linux\r\n"
         "Date:  3-Jan-2000 00:00:00 \r\n"
         "Subject: Re: kernels\r\n"
         "Message-ID: <b@example.net>\r\n"},
        {"newsgroup file with references", NewsHeader(false, news(54)),
         "From ???@??? Mon Jan  3 00:00:00 2000\r\n"
         "From: Ann Lee <ann@example.net>\r\n"
         "Newsgroups: comp.os.linux\r\n"
         "Date:  3-Jan-2000 00:00:00 \r\n"
         "Subject: Re: kernels\r\n"
         "Message-ID: <b@example.net>\r\n"
         "References: <a@example.net>\r\n"},
        {"newsgroup clipboard", NewsHeader(true, news(54)),
         " From: Ann Lee <ann@example.net>\r\n"
         " Newsgroups: comp.os.linux\r\n"
         " Date:  3-Jan-2000 00:00:00 \r\n"
         " Subject: Re: kernels\r\n"
         " Message-ID: <b@example.net>\r\n"
         " References: <a@example.net>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

// A line break inside a value would start a header line of its own. CR and LF therefore become one
// blank each, and blanks at the end of a value are cut.
TEST(ExportFormats, LineBreaksInValuesBecomeBlanks) {
    HeaderValues v = news(54);
    v.subject = "two\r\nFrom: forged@example.org";
    // The break after Ann goes with the trailing blanks, leaving one blank before Lee; the CR LF
    // inside the address becomes two blanks.
    v.sender = {"Ann\n", "Lee", "ann@example.net\r\nBcc: x@y"};
    v.messageId = "<b@x>\r\nX-Injected: 1";
    v.parentId = "<a@x>\n";
    const std::string h = NewsHeader(false, v);
    // Comparing the full header catches an extra line as well as a wrong one. The parent id has
    // lost its final break.
    EXPECT_EQ(h,
              "From ???@??? Mon Jan  3 00:00:00 2000\r\n"
              "From: Ann Lee <ann@example.net  Bcc: x@y>\r\n"
              "Newsgroups: comp.os.linux\r\n"
              "Date:  3-Jan-2000 00:00:00 \r\n"
              "Subject: two  From: forged@example.org\r\n"
              "Message-ID: <b@x>  X-Injected: 1\r\n"
              "References: <a@x>\r\n");
    HeaderValues m = mail();
    m.subject = "a\rb";
    m.receiver.address = "x@y\n";
    const std::string mh = MailHeader(3, false, m);
    // The lone CR has become a single blank. The searched text includes \r\n, so the end of the
    // line is pinned too.
    EXPECT_NE(mh.find("Subject: a b\r\n"), std::string::npos);
    EXPECT_NE(mh.find("To: Jane Doe <x@y>\r\n"), std::string::npos);
}

}  // namespace
