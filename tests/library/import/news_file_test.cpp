// The newsreader export reader over files we write: VirtualAccess header, comment and dash lines,
// the separators of Agent and Unix News files, what a message's text keeps, and where messages
// are staged or counted as skipped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "runtime/core/date.h"
#include "tests/fixtures/news_gen.h"
#include "tests/library/import/news_reader_support.h"

namespace {

using newstest::crlf;
using newstest::Outcome;

// A VirtualAccess message: the header line, the lines between it and the header block, then the
// header block and body.
std::string va(const std::string& header, const std::string& between, const std::string& subject,
               const std::string& body, const std::string& extra = {}) {
    return "==========\n" + header + "\n" + between + "Subject: " + subject +
           "\nFrom: Joe Bloggs <joe@example.org>\nDate: Tue, 5 Jan 1999 10:20:30 +0100\n" + extra + "\n" +
           body;
}

// Read as forum CIS:OS2USER, section number 9, section OS2, message number 12345 and date 12 Jan
// 2000. The Date: line in va() says 5 Jan 1999, so a date taken from the wrong place shows.
const std::string kHeader = "CIS:OS2USER/s9_OS2 #12345, from Joe Bloggs, 1234 chars, 12-Jan-2000 10:00";

// The first line begins with "From:", not with "From " and an address, so it does not pass for a
// separator line. The subject also makes the Message-ID, so two articles with one subject share an
// id.
std::string article(const std::string& group, const std::string& subject, const std::string& body,
                    const std::string& extra = {}) {
    return "From: Ann <ann@example.org>\nNewsgroups: " + group + "\nSubject: " + subject + "\nMessage-ID: <" +
           subject + "@x>\n" + extra + "\n" + body;
}

class NewsFileTest : public newstest::ReaderTest {
  protected:
    // Adds the two targets that MessagesThatAreNotImported expects to refuse messages. The forum
    // is named in capitals here while that test writes closed.forum, so its case also needs the
    // name matched whatever the case of its letters.
    void SetUp() override {
        ReaderTest::SetUp();
        addDatabase(12, "CLOSED.FORUM", 2, 1, 1);
        addDatabase(14, "closed.group", 4, 3, 1);
        loadTargets();
    }
};

TEST_F(NewsFileTest, VirtualAccessLinesAroundTheHeaderBlock) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> subjects;
        std::uint32_t skipped;
    };
    // Whether a message is counted depends on how far it gets. A lone separator counts nothing;
    // with a header line after it a message has begun, and it is skipped once if no proper dash
    // line follows. An extra "=" matters by its place: before the first message the last ten of
    // the eleven open it, while inside a message the line is text, so b is neither staged nor
    // counted.
    const Case cases[] = {
        {"ten dashes", va(kHeader, "----------\n", "a", "x\n"), {"a"}, 0},
        {"ten dashes and blanks", va(kHeader, "----------   \n", "a", "x\n"), {"a"}, 0},
        {"a comment line before the dashes",
         va(kHeader, "Comment to 10000.\n----------\n", "a", "x\n"),
         {"a"},
         0},
        {"eleven dashes", va(kHeader, "-----------\n", "a", "x\n"), {}, 1},
        {"no dash line", va(kHeader, "", "a", "x\n"), {}, 1},
        {"a dash line in line five", va(kHeader, "one\ntwo\n----------\n", "a", "x\n"), {}, 1},
        {"eleven = before a message open it at their last ten",
         "=" + va(kHeader, "----------\n", "a", "x\n"),
         {"a"},
         0},
        {"eleven = inside a message are text",
         va(kHeader, "----------\n", "a", "x\n") + "=" + va(kHeader, "----------\n", "b", "y\n"),
         {"a"},
         0},
        {"ten = inside a line are text", va(kHeader, "----------\n", "a", "x ==========\ny\n"), {"a"}, 0},
        {"a separator without a line end opens nothing",
         "==========x\n" + kHeader + "\n----------\nSubject: a\n\nx\n",
         {},
         0},
        {"a separator and a header line alone", "==========\n" + kHeader + "\n", {}, 1},
        {"a lone separator", "==========\n", {}, 0},
        {"bytes before the first message are passed over",
         "junk\n\x01\x02" + va(kHeader, "----------\n", "a", "x\n"),
         {"a"},
         0},
    };
    std::vector<std::string> files;
    for (bool withCrLf : {false, true})
        for (const Case& c : cases) files.push_back(withCrLf ? crlf(c.file) : c.file);
    const std::vector<Outcome> out = runAll(files, "VirtualAccess");
    for (std::size_t k = 0; k < files.size(); ++k) {
        // The 13 cases come first with LF and then again with CR LF, so file 15 is case 2 in its
        // CR LF form.
        const Case& c = cases[k % std::size(cases)];
        SCOPED_TRACE(std::string(c.name) + (k >= std::size(cases) ? " (CR LF)" : " (LF)"));
        EXPECT_EQ(out[k].subjects(), c.subjects);
        EXPECT_EQ(out[k].skipped, c.skipped);
        // The reader must end at the file's size even where it stages nothing: 11 for the lone
        // separator, 12 with CR LF.
        EXPECT_EQ(out[k].position, std::max<double>(1, static_cast<double>(files[k].size())));
    }
}

TEST_F(NewsFileTest, VirtualAccessHeaderLineGivesForumSectionNumberDateAndParent) {
    struct Case {
        const char* name;
        std::string header, comment;
        std::string forum, section;
        int sectionNumber;
        std::uint32_t number, parent;
        std::int32_t date;
    };
    const std::int32_t jan12 = static_cast<std::int32_t>(rt::DATE(1, 12, 2000));
    // A parent is kept only if it lies below the message and near enough: 12345 - 10000 = 2345
    // passes, 99999 is above, and 40000 - 9999 = 30001 is too far. Without "_" the whole word is
    // the section and its number is 0. A header line without "#" is still staged, with number 0,
    // unlike a written "#0" in MessagesThatAreNotImported. Where the header line has no date the
    // result is 0, not the date of the Date: line.
    const Case cases[] = {
        {"the worked line", kHeader, "", "CIS:OS2USER", "OS2", 9, 12345, 0, jan12},
        {"a two-digit year at the line's end", "cis:os2user/s9_OS2 #12345, from Joe, 12 chars, 12-Jan-98", "",
         "CIS:OS2USER", "OS2", 9, 12345, 0, static_cast<std::int32_t>(rt::DATE(1, 12, 1998))},
        {"a parent within reach", kHeader, "Comment to 10000.", "CIS:OS2USER", "OS2", 9, 12345, 10000, jan12},
        {"a parent above the message", kHeader, "Comment to 99999.", "CIS:OS2USER", "OS2", 9, 12345, 0,
         jan12},
        {"a parent too far back", "F/s1_A #40000, 1 chars, 12-Jan-2000", "Comment to 9999.", "F", "A", 1,
         40000, 0, jan12},
        {"a comment line too short", kHeader, "Comment to .", "CIS:OS2USER", "OS2", 9, 12345, 0, jan12},
        {"a section without _", "CIS:GARDEN/Roses #7, 5 chars, 01-Feb-2001", "", "CIS:GARDEN", "Roses", 0, 7,
         0, static_cast<std::int32_t>(rt::DATE(2, 1, 2001))},
        {"no # and no ,", "CIS:GARDEN/Roses and more", "", "CIS:GARDEN", "Roses", 0, 0, 0, 0},
        {"no blank after the section", "CIS:GARDEN/Roses", "", "CIS:GARDEN", "", 0, 0, 0, 0},
        {"no / at all", "just a line #5, 3 chars, 12-Jan-2000", "", "", "", 0, 0, 0, 0},
    };
    std::vector<std::string> files;
    for (const Case& c : cases)
        files.push_back(
            va(c.header, c.comment.empty() ? "----------\n" : c.comment + "\n----------\n", "s", "t\n"));
    const std::vector<Outcome> out = runAll(files, "VirtualAccess");
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        // An empty forum in a row stands for a message that is not staged, so the loop has to go
        // on before staged[0] is touched.
        if (c.forum.empty()) {
            EXPECT_TRUE(out[k].staged.empty()) << "no forum name";
            EXPECT_EQ(out[k].skipped, 1u);
            continue;
        }
        ASSERT_EQ(out[k].staged.size(), 1u);
        const newstest::Staged& m = out[k].staged[0];
        EXPECT_EQ(m.forum, c.forum);
        EXPECT_EQ(m.section, c.section);
        EXPECT_EQ(m.sectionNumber, c.sectionNumber);
        EXPECT_EQ(m.number, c.number);
        EXPECT_EQ(m.ref, c.parent);
        EXPECT_EQ(m.date, c.date);
        EXPECT_EQ(m.text, "t");
    }
}

TEST_F(NewsFileTest, MessagesThatAreNotImported) {
    // Put after each refused VirtualAccess message, this good one shows that the reader drops just
    // the one and still finds the next separator.
    const std::string open = va(kHeader, "----------\n", "kept", "x\n");
    struct Case {
        const char* name;
        std::string file;
        const char* type;
        std::vector<std::string> subjects;
        std::uint32_t skipped;
    };
    const Case cases[] = {
        {"a message number that is no number",
         va("CIS:A/s1_B #12x45, 3 chars, 12-Jan-2000", "----------\n", "n", "x\n") + open,
         "VirtualAccess",
         {"kept"},
         1},
        {"message number 0",
         va("CIS:A/s1_B #0, 3 chars, 12-Jan-2000", "----------\n", "n", "x\n") + open,
         "VirtualAccess",
         {"kept"},
         1},
        {"a forum closed to imports",
         va("closed.forum/s1_B #5, 3 chars, 12-Jan-2000", "----------\n", "n", "x\n") + open,
         "VirtualAccess",
         {"kept"},
         1},
        {"a newsgroup closed to imports",
         "========\n" + article("closed.group", "n", "x\n") + "========\n" +
             article("alt.test", "kept", "x\n"),
         "Agent News",
         {"kept"},
         1},
        {"a blank newsgroup",
         "========\n" + article(" ", "n", "x\n") + "========\n" + article("alt.test", "kept", "x\n"),
         "Agent News",
         {"kept"},
         1},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) {
        // The type differs by row and runAll takes one type for all its files, so each row is a
        // run of its own. The vector's type is spelled out because runAll has a second overload
        // for Input, which a string converts to.
        const std::vector<Outcome> out = runAll(std::vector<std::string>{c.file}, c.type);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(out[0].subjects(), c.subjects);
        EXPECT_EQ(out[0].skipped, c.skipped);
    }
    // The kinds the request leaves out are counted too.
    ImpForumMsg = 0;
    EXPECT_EQ(run(open, "VirtualAccess").skipped, 1u);
    // Each switch goes back to 1 before the next is cleared, so each count of 1 has a single
    // cause. The last one may stay at 0, as SetUp sets all three again.
    ImpForumMsg = 1;
    ImpNewsMsg = 0;
    EXPECT_EQ(run("========\n" + article("alt.test", "n", "x\n"), "Agent News").skipped, 1u);
    ImpNewsMsg = 1;
    ImpMailMsg = 0;
    EXPECT_EQ(run("========\nFrom: a@b.org\nTo: me@home.org\n\nx\n", "Agent News").skipped, 1u);
}

TEST_F(NewsFileTest, AgentAndUnixNewsSeparatorsAndKinds) {
    // These lines already end in CR LF and are joined to text that crlf() has converted. Passing
    // them through it too would give CR CR LF, since it puts a CR before every LF whatever stands
    // there.
    const std::string from1 = "From ann@example.org Tue Jan  5 10:20:30 1999\r\n";
    const std::string from2 = "From bob@example.org Wed Jan  6 10:20:30 1999\r\n";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> subjects;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"\"=\" lines",
         "========\n" + article("alt.test", "one", "a\n") + "========\n" + article("alt.test", "two", "b\n"),
         {"one", "two"},
         {"a", "b"}},
        {"\"=\" lines with CR LF",
         crlf("========\n" + article("alt.test", "one", "a\n") + "========\n" +
              article("alt.test", "two", "b\n")),
         {"one", "two"},
         {"a", "b"}},
        {"From lines",
         from1 + crlf(article("alt.test", "one", "a\n")) + from2 + crlf(article("alt.test", "two", "b\n")),
         {"one", "two"},
         {"a", "b"}},
        {"a From line with an address in a body ends its message",
         from1 + crlf(article("alt.test", "one", "a\n")) + "From me@there.org, see below\r\nmore\r\n",
         {"one"},
         {"a"}},
        {"a From line without an address stays in the body",
         from1 + crlf(article("alt.test", "one", "a\nFrom time to time\n")),
         {"one"},
         {"a\r\nFrom time to time"}},
        {"the first separator decides, also after 300 bytes",
         std::string(400, 'j') + "\n" + from1 + crlf(article("alt.test", "one", "a\n========\nb\n")),
         {"one"},
         {"a\r\n========\r\nb"}},
        {"the first separator decides: \"=\" lines, so From lines are text",
         crlf("========\n" +
              article("alt.test", "one", "a\nFrom ann@example.org Tue Jan  5 10:20:30 1999\nb\n")),
         {"one"},
         {"a\r\nFrom ann@example.org Tue Jan  5 10:20:30 1999\r\nb"}},
        {"a mail goes to the owner's mail database",
         "========\nFrom: Joe <joe@example.org>\nTo: me@home.org\nSubject: mail\nDate: Tue, 5 Jan 1999 "
         "10:20:30 +0100\n\nhi\n",
         {"mail"},
         {"hi"}},
        {"a last line without a line end is kept",
         "========\n" + article("alt.test", "one", "a\nz"),
         {"one"},
         {"a\r\nz"}},
        {"a one-byte last line is kept", "========\n" + article("alt.test", "one", "z"), {"one"}, {"z"}},
        {"no separator at all", article("alt.test", "one", "a\n"), {}, {}},
        {"an empty file", "", {}, {}},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) files.push_back(c.file);
    const std::vector<Outcome> out = runAll(files, "Agent News");
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(out[k].subjects(), cases[k].subjects);
        EXPECT_EQ(out[k].texts(), cases[k].texts);
    }
    // Rows are picked by position: 7 is the mail, 0 the "=" lines and, further down, 2 the From
    // lines. A row inserted before them shifts these numbers.
    ASSERT_EQ(out[7].staged.size(), 1u);
    EXPECT_EQ(out[7].staged[0].forum, "Home Mail");
    EXPECT_EQ(out[7].staged[0].internal, 13u);
    EXPECT_EQ(out[7].staged[0].recipType, "TO");
    ASSERT_EQ(out[0].staged.size(), 2u);
    EXPECT_EQ(out[0].staged[0].forum, "alt.test");
    EXPECT_EQ(out[0].staged[0].section, "alt.test");
    EXPECT_EQ(out[0].staged[0].sectionNumber, 1);
    // Unix News reads the same way.
    EXPECT_EQ(run(cases[2].file, "Unix News").subjects(), cases[2].subjects);
}

TEST_F(NewsFileTest, QuotedPrintableOnlyWhereTheHeadersSayAndLongLines) {
    // Has its own line end because it goes in as extra, after which article() adds only the empty
    // line.
    const std::string qp = "Content-Transfer-Encoding: quoted-printable\n";
    const std::string longLine(1000, 'w');
    struct Case {
        const char* name;
        std::string body, extra, text;
    };
    // The header alone decides whether =20 is kept or decoded. In the third row the "=" at the
    // line's end vanishes together with the line end, so "one" and "two" join, while "=3D" gives a
    // real "=".
    const Case cases[] = {
        {"=20 in a plain text stays", "a=20b\nc=\nd\n", "", "a=20b\r\nc=\r\nd"},
        {"=20 in a quoted-printable text is a blank", "a=20b\n", qp, "a b"},
        {"soft breaks join", "one=\ntwo =3D three\n", qp, "onetwo = three"},
        {"a line of 1,000 characters is one line", longLine + "\nnext\n", "", longLine + "\r\nnext"},
    };
    std::vector<std::string> files;
    for (bool withCrLf : {false, true})
        for (const Case& c : cases) {
            // All eight files carry the Message-ID <s@x> and are read in one session, yet each
            // must stage its message.
            const std::string f = "========\n" + article("alt.test", "s", c.body, c.extra);
            files.push_back(withCrLf ? crlf(f) : f);
        }
    const std::vector<Outcome> out = runAll(files, "Agent News");
    for (std::size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(std::string(cases[k % std::size(cases)].name) +
                     (k >= std::size(cases) ? " (CR LF)" : " (LF)"));
        EXPECT_EQ(out[k].texts(), std::vector<std::string>{cases[k % std::size(cases)].text});
    }
}

TEST_F(NewsFileTest, GeneratedFilesAcrossWindowShifts) {
    using fixtures::NewsFileKind;
    const std::pair<NewsFileKind, const char*> kinds[] = {{NewsFileKind::VirtualAccess, "VirtualAccess"},
                                                          {NewsFileKind::AgentNews, "Agent News"},
                                                          {NewsFileKind::UnixNews, "Unix News"}};
    for (const auto& [kind, type] : kinds) {
        SCOPED_TRACE(type);
        const fixtures::GeneratedFile f = fixtures::GenerateNewsFile(kind, 120'000, 3);
        const Outcome o = run(f.bytes, type);
        EXPECT_EQ(o.staged.size(), f.messages);
        EXPECT_EQ(o.skipped, 0u);
        // The calls stage 1, 2, 3 ... messages.
        EXPECT_LT(o.calls, static_cast<int>(f.messages));
        // Started with the same number as GenerateNewsFile above, so it yields the articles of
        // that file again; the two numbers must change together.
        fixtures::NewsGenerator gen(3);
        // next() moves on once for each staged record, so a lost or doubled message would put the
        // comparisons after it out of step.
        for (const newstest::Staged& m : o.staged) {
            const fixtures::NewsArticle a = gen.next();
            EXPECT_EQ(m.text, newstest::textOf(a.body));
        }
    }
}

// The helper reads the whole file first, then every shorter prefix in steps of one byte and four
// noise files of the same size. A prefix may stage no more messages than the whole file, with
// subjects that are known ones or the start of one, and may fall at most one message behind the
// best shorter prefix.
TEST_F(NewsFileTest, EveryPrefixAndGarbage) {
    const std::string file = crlf(va(kHeader, "Comment to 10000.\n----------\n", "one", "a\nb\n") +
                                  va(kHeader, "----------\n", "two", "c\n"));
    expectPrefixesAndGarbage(file, "VirtualAccess");
    expectPrefixesAndGarbage(
        std::string{"From a@b.org Tue Jan  5 10:20:30 1999\r\n" + crlf(article("alt.test", "one", "a\n")) +
                    "From c@d.org Tue Jan  5 10:20:30 1999\r\n" + crlf(article("alt.test", "two", "b\n"))},
        "Unix News");
}

}  // namespace
