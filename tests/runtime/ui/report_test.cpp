// Reports laid out on pages and rendered as text, as headless prints them.

#include "runtime/ui/report.h"

#include <gtest/gtest.h>

#include "runtime/headless/headless.h"

namespace {

using namespace rt::build;

// Band numbers that print() takes. Neither is 0, which the steps of a later test use for ending a
// page.
enum { kLine = 1, kTall = 2 };

// A page of 30 characters by 12 lines: a header of two lines, one line per detail, a footer line.
struct MessageList {
    // The report's fields are bound to these members and read when a band prints, so a test can
    // build the Report first and set them afterwards. The MessageList has to outlive the Report.
    long number = 0;
    rt::Str<40> subject;

    rt::ReportDesc desc() {
        // A character is 100 units wide and a line about 167 high. Header and footer take 333 +
        // 167 of the 2000 units, which leaves 1500 for details: eight lines need 1336 and fit, a
        // ninth would need 1503 and starts a new page. The tall band, at 5000, fits on no page.
        return report("Messages")
            .page(3000, 2000)
            .margins(0, 0, 0, 0)
            .add(pageHeader(333)
                     .add(reportText({0, 0, 1500, 167}, "Messages"))
                     .add(pageNumber({2000, 0, 1000, 167}).right())
                     .add(reportLine({0, 167, 3000, 0})))
            .add(detailBand(kLine, 167)
                     .add(reportField({0, 0, 500, 167}, number, "@n3").right())
                     .add(reportField({600, 0, 2400, 167}, subject)))
            .add(detailBand(kTall, 5000).add(reportText({0, 0, 3000, 167}, "Tall")))
            .add(pageFooter(167).add(reportText({0, 0, 3000, 167}, "End of page").center()));
    }
};

std::string lines(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows) s += std::string(r) + "\n";
    // Takes off the last line break, as rendered pages end without one. This needs at least one
    // row.
    s.pop_back();
    return s;
}

TEST(Reports, DetailsFlowOverPagesBetweenTheHeaderAndTheFooterOfEachPage) {
    MessageList m;
    rt::Report rep(m.desc());
    EXPECT_EQ(rep.page(), 0);
    for (long n = 1; n <= 10; ++n) {
        m.number = n;
        m.subject = "Subject " + std::to_string(n);
        ASSERT_TRUE(rep.print(kLine));
    }
    // Eight details fill page 1, so the ninth opens page 2.
    EXPECT_EQ(rep.page(), 2);
    EXPECT_FALSE(rep.print(99)) << "no such band";
    const rt::ReportDocument doc = rep.close();
    EXPECT_EQ(doc.title, "Messages");
    EXPECT_EQ(doc.pageWidth, 3000);
    const auto pages = rt::textPages(doc);
    ASSERT_EQ(pages.size(), 2u);
    // The number is right-aligned in columns 0 to 4 and the subject starts at column 6. The blank
    // row is the space too low for a ninth detail. Rows carry no trailing blanks.
    EXPECT_EQ(pages[0],
              lines({"Messages                     1", "------------------------------", "    1 Subject 1",
                     "    2 Subject 2", "    3 Subject 3", "    4 Subject 4", "    5 Subject 5",
                     "    6 Subject 6", "    7 Subject 7", "    8 Subject 8", "", "         End of page"}));
    EXPECT_EQ(pages[1],
              lines({"Messages                     2", "------------------------------", "    9 Subject 9",
                     "   10 Subject 10", "", "", "", "", "", "", "", "         End of page"}));
}

TEST(Reports, EndPageAndBandsTallerThanAPageNeverLoseOrRepeatAPage) {
    struct Case {
        const char* name;
        std::vector<int> steps;  // band numbers; 0 ends the page
        std::size_t pages;
    };
    // A tall band shares its page neither with the detail before it nor with the one after, which
    // makes three pages. Printed first, it must not leave an empty page before itself.
    const Case cases[] = {
        {"NothingPrintedIsNoPage", {}, 0},
        {"EndPageStartsTheNextDetailOnANewPage", {kLine, 0, kLine}, 2},
        {"EndPageTwiceMakesNoEmptyPage", {kLine, 0, 0, kLine}, 2},
        {"TallBandOnAPageOfItsOwn", {kLine, kTall, kLine}, 3},
        {"TallBandFirstIsPrintedOnce", {kTall}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageList m;
        rt::Report rep(m.desc());
        for (int step : c.steps) {
            if (step == 0) {
                rep.endPage();
            } else {
                ASSERT_TRUE(rep.print(step));
            }
        }
        const auto doc = rep.close();
        ASSERT_EQ(doc.pages.size(), c.pages);
        for (std::size_t p = 0; p < doc.pages.size(); ++p) {
            const std::string text = rt::textPages(doc)[p];
            // Eight letters, 21 blanks and one digit fill the 30 columns, so this holds for page
            // numbers up to 9.
            EXPECT_EQ(text.substr(0, 30), "Messages                     " + std::to_string(p + 1));
            EXPECT_NE(text.find("End of page"), std::string::npos) << "every page has its footer";
        }
    }
}

TEST(Reports, PrintingGoesThroughTheBackendWhichHeadlessRecordsAsText) {
    // The size check below counts on no report being left from an earlier test.
    rt::headless::reset();
    MessageList m;
    rt::Report rep(m.desc());
    m.number = 7;
    m.subject = "Caf\xe9";  // code page 1252 stays as it is
    rep.print(kLine);
    EXPECT_TRUE(rt::printReport(rep.close(), "/tmp/messages.pdf"));
    const auto printed = rt::headless::printedReports();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].title, "Messages");
    EXPECT_EQ(printed[0].pdfFile, "/tmp/messages.pdf");
    ASSERT_EQ(printed[0].pages.size(), 1u);
    EXPECT_NE(printed[0].pages[0].find("    7 Caf\xe9"), std::string::npos);
    rt::headless::reset();
}

}  // namespace
