// Reports written as PDF by the Qt backend.

#include "runtime/ui/report.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace rt::build;

class QtReports : public qttest::QtTest {};

enum { kLine = 1 };

struct Listing {
    long number = 0;
    rt::Str<40> subject;
    long date = 0;
};

// A message listing: a header with the title and page number on every page, one line per
// message, a footer line.
rt::ReportDocument sampleReport(int messages) {
    Listing l;
    rt::Report rep(report("Message listing")
                       .add(pageHeader(600)
                                .add(reportText({0, 0, 5000, 300}, "Quillery message listing")
                                         .font("Arial", 14, rt::font::Bold))
                                .add(pageNumber({6500, 0, 1000, 300}).right())
                                .add(reportText({0, 350, 800, 200}, "No.").right())
                                .add(reportText({1000, 350, 4000, 200}, "Subject"))
                                .add(reportText({5500, 350, 2000, 200}, "Date"))
                                .add(reportLine({0, 580, 7500, 0})))
                       .add(detailBand(kLine, 220)
                                .add(reportField({0, 0, 800, 200}, l.number, "@n5").right())
                                .add(reportField({1000, 0, 4300, 200}, l.subject))
                                .add(reportField({5500, 0, 2000, 200}, l.date, "@D17")))
                       .add(pageFooter(300)
                                .add(reportBox({0, 0, 7500, 280}))
                                .add(reportText({0, 40, 7500, 200}, "Quillery").center())));
    for (int n = 1; n <= messages; ++n) {
        l.number = n;
        l.subject = "Re: the archive, part " + std::to_string(n);
        l.date = 72687 + n;
        rep.print(kLine);
    }
    return rep.close();
}

// The pages of a PDF file, as its page objects say.
int pdfPages(const std::string& file) {
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("%PDF-")) return -1;
    return static_cast<int>(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page(?![s])")));
}

TEST_F(QtReports, ReportOfTwoPagesIsWrittenAsAPdfOfTwoPagesWithHeaderAndDetailBands) {
    const rt::ReportDocument doc = sampleReport(60);
    const auto pages = rt::textPages(doc);
    ASSERT_EQ(pages.size(), 2u) << "a letter page holds 41 lines of 0.22 inch under its header";
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        // Below the top margin of half an inch (three lines), inside the left one (five columns).
        EXPECT_EQ(pages[p].find("Quillery message listing"), std::string("\n\n\n     ").size());
        EXPECT_NE(pages[p].find("Re: the archive, part " + std::to_string(p == 0 ? 1 : 60)),
                  std::string::npos);
    }
    QTemporaryDir dir;
    const std::string file = dir.filePath("sample_report.pdf").toStdString();
    ASSERT_TRUE(rt::qt::writePdf(doc, file));
    EXPECT_EQ(pdfPages(file), 2);
    qttest::publish(QString::fromStdString(file), "sample_report.pdf");

    // The first page as a preview shows it, for people to look at: ink in the header band and in
    // the first detail band, none between the last detail and the footer.
    const QImage preview = rt::qt::pageImage(doc, 0, 100);
    ASSERT_EQ(preview.size(), QSize(850, 1100));
    ASSERT_TRUE(preview.save(dir.filePath("sample_report_page1.png")));
    qttest::publish(dir.filePath("sample_report_page1.png"), "sample_report_page1.png");
    const auto inked = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 50; x < 800; ++x) n += qGray(preview.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(inked(50, 80), 100) << "the title";
    EXPECT_GT(inked(110, 130), 50) << "the first detail";
    EXPECT_EQ(inked(1012, 1018), 0) << "below the last detail";
}

TEST_F(QtReports, ProcedurePrintsToAPdfFileThroughTheBackend) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("printed_report.pdf").toStdString();
    std::atomic<int> printed{-1};
    qttest::JoinOnExit join;
    rt::start([&] { printed = rt::printReport(sampleReport(3), file) ? 1 : 0; });
    ASSERT_TRUE(qttest::waitFor([&] { return printed != -1; }));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(pdfPages(file), 1);
}

}  // namespace
