// PrintMessages: the print lines of a text, the person forms, and the bands of a printed set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "program/maintenance/maintenance.h"
#include "runtime/headless/headless.h"
#include "tests/program/maintenance/msgset_support.h"

namespace {

using namespace msgsettest;
using Lines = std::vector<std::string>;

std::string rep(char c, std::size_t n) { return std::string(n, c); }

TEST(PrintLines, BreaksAtBlanksIntoLinesOf99) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"   ", {""}},
        {rep('a', 99), {"", rep('a', 99)}},
        {rep('a', 100), {"", rep('a', 97), "aaa"}},
        {rep('a', 120), {"", rep('a', 97), rep('a', 23)}},
        // A blank at 99: 98 characters, the rest from 100 on.
        {rep('a', 98) + " " + rep('b', 51), {"", rep('a', 98), rep('b', 51)}},
        // Blanks at 99 and 100 before a letter: the rest from 101 on.
        {rep('a', 98) + "  " + rep('b', 50), {"", rep('a', 98), rep('b', 50)}},
        // Otherwise the last blank of 1 to 98, and a second blank after it before a letter.
        {rep('w', 50) + "  " + rep('x', 60), {"", rep('w', 50), rep('x', 60)}},
        {rep('w', 50) + "   " + rep('x', 60), {"", rep('w', 50), rep('x', 60)}},
        {rep('w', 97) + " " + rep('x', 10) + " " + rep('y', 10),
         {"", rep('w', 97), rep('x', 10) + " " + rep('y', 10)}},
        // CR LF ends a line; at the end it adds none; doubled it leaves an empty line.
        {"abc\r\n", {"", "abc"}},
        {"a\r\n\r\nb", {"", "a", "", "b"}},
        {"a  \r\nb  ", {"", "a", "b"}},
        // A lone CR or LF stays in its line, drawn as a blank.
        {"a\rb\nc", {"", "a b c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintLines(c.text), c.lines) << c.text.size();
}

TEST(PrintLines, Only33000CharactersPrint) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += rep('x', 39) + "\r\n";  // 41,000 characters
    // 804 lines of 41 fill 32,964 characters; the cut leaves 36 of the next line.
    const Lines lines = PrintLines(text);
    ASSERT_EQ(lines.size(), 1u + 804u + 1u);
    EXPECT_EQ(lines[804], rep('x', 39));
    EXPECT_EQ(lines.back(), rep('x', 36));
}

TEST(PrintPersons, MailAndNewsgroupForms) {
    EXPECT_EQ(MailPrintPerson("John ", "Smith ", "12345,678 "), "John Smith 12345,678");
    EXPECT_EQ(MailPrintPerson("", "Smith", "a@b.c"), "Smith a@b.c");
    EXPECT_EQ(MailPrintPerson("John", "", "a@b.c"), "a@b.c");
    EXPECT_EQ(MailPrintPerson("", "", rep('z', 70)), rep('z', 60));
    EXPECT_EQ(NewsPrintPerson("Jane", "Doe", "jane@example.org"), "Jane Doe <jane@example.org>");
    EXPECT_EQ(NewsPrintPerson("Jane", "", "jane@example.org"), "<jane@example.org>");
    EXPECT_EQ(NewsPrintPerson("John", "Smith", "12345,678"), "John Smith <12345,678@compuserve.com>");
    EXPECT_EQ(NewsPrintPerson("", "", "12345,678"), "<12345,678@compuserve.com>");
    EXPECT_EQ(NewsPrintPerson("", "Smith", ""), "Smith");
    EXPECT_EQ(NewsPrintPerson("", "", ""), "");
}

class PrintTest : public MsgSetTest {
  protected:
    // A whole run kept as a document; returns the text of its pages joined.
    static std::string print(PrintRun& run, std::uint8_t scope, std::uint32_t current, bool range = false,
                             long from = 0, long to = 0) {
        run.toPrinter = false;
        if (PrintMessages(run, 3, scope, 1, current, from, to, range) == 0) {
            for (int guard = 0; PrintMessages(run, 3, scope, 2, current, from, to, range) == 0; ++guard) {
                if (guard > 100) {
                    ADD_FAILURE() << "the run does not end";
                    break;
                }
            }
        }
        std::string all;
        for (const std::string& page : rt::textPages(run.document)) all += page + "\f";
        return all;
    }
    static bool holds(const PrintRun& run, const std::string& text) {
        for (const rt::ReportPage& page : run.document.pages)
            for (const rt::ReportItem& item : page.items)
                if (item.text == text) return true;
        return false;
    }
    // The texts of the document's text-line bands, in order.
    static Lines textLines(const PrintRun& run) {
        Lines out;
        for (const rt::ReportPage& page : run.document.pages)
            for (const rt::ReportItem& item : page.items)
                if (item.fontName == "Times New Roman") out.push_back(item.text);
        return out;
    }
};

TEST_F(PrintTest, ForumHeaderWithReplyAndSection) {
    open(kForum);
    message({6, day(6), 10, 100, 101}, 2);
    text(6, "Hello\r\nWorld\r\n");
    PrintRun run;
    const std::string page = print(run, 1, 6);
    for (const char* part :
         {"Messages from the Quillery Message Archiver Database", "Subject:", "Modems and more",
          "From:", "John Smith 12345,678", "To:", "Jane Doe jane@example.org",
          "Forum:", "Modem Forum/07 Hardware", "MsgNo:", "6  (reply to 2)"})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    EXPECT_EQ(textLines(run), (Lines{"", "Hello", "World"}));
    EXPECT_EQ(run.messages, 1);
    // No parent: the number alone.
    EXPECT_NE(print(run, 1, 3).find("MsgNo:"), std::string::npos);
    EXPECT_EQ(print(run, 1, 3).find("reply to"), std::string::npos);
}

TEST_F(PrintTest, MissingRowsPrintBlankAndGoneMessagesNothing) {
    open(kForum);
    message({7, day(6), 55, 555, 556});  // thread, section, persons and text all missing
    PrintRun run;
    const std::string page = print(run, 1, 7);
    EXPECT_NE(page.find("Modem Forum/00"), std::string::npos) << page;
    EXPECT_EQ(textLines(run), (Lines{""}));
    EXPECT_EQ(run.messages, 1);
    print(run, 1, kGone);
    EXPECT_EQ(run.messages, 0);
    EXPECT_TRUE(run.document.pages.empty());
    print(run, 7, 1);  // the word's postings: 2 and 5, the gone one passed over
    EXPECT_EQ(run.messages, 2);
    print(run, 6, 1, true, day(2), day(3));
    EXPECT_EQ(run.messages, 2);
}

TEST_F(PrintTest, NewsgroupAndMailHeaders) {
    open(kNews);
    OP_CLOSE(1, TABLE::MsgString);
    MST = MsgStringBuffer{};
    MST.MSGNUMBER = 2;
    MST.IDSTRING = "<two@host>";
    MsgString.add();
    MST.MSGNUMBER = 6;
    MST.IDSTRING = "<six@host>";
    MsgString.add();
    OP_CLOSE(0, TABLE::MsgString);
    message({6, day(6), 10, 100, 102}, 2);
    PrintRun run;
    const std::string page = print(run, 1, 6);
    for (const char* part : {"Modem Forum", "<six@host>", "<two@host>",
                             "John Smith <12345,678@compuserve.com>", "<bob@example.net>"})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    // The text form cuts the longer labels to their field; the document holds them whole.
    for (const char* label : {"Newsgroups:", "Message-Id:", "References:"})
        EXPECT_TRUE(holds(run, label)) << label;
    open(kMail);
    text(1, "Dear Jane");
    const std::string mail = print(run, 1, 1);
    for (const char* part : {"Mail from the Quillery Message Archiver Database", "From:",
                             "John Smith 12345,678", "Subject:", "S1", "To:", "Jane Doe jane@example.org"})
        EXPECT_NE(mail.find(part), std::string::npos) << part << "\n" << mail;
    EXPECT_EQ(textLines(run), (Lines{"", "Dear Jane"}));
}

TEST_F(PrintTest, FinishedRunGoesToThePrinterOrAPdfFile) {
    open(kForum);
    PrintRun run;
    run.pdfFile = "/tmp/none.pdf";
    ASSERT_EQ(PrintMessages(run, 3, 4, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(PrintMessages(run, 3, 4, 3, 1, 0, 0, 0), 1);  // stopped early: what was printed goes out
    const auto printed = rt::headless::printedReports();
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back().pdfFile, "/tmp/none.pdf");
    EXPECT_EQ(PrintMessages(run, 3, 4, 2, 1, 0, 0, 0), 1);
}

}  // namespace
