// The IE and Outlook Express news reader over files we write: articles found at their index
// entries or header lines, where an article ends, what the index entry gives, and what is staged or
// counted as skipped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "tests/fixtures/news_gen.h"
#include "tests/library/import/news_reader_support.h"

namespace {

using newstest::Outcome;

// An index entry, byte by byte: 0xBC at 0x00, the entry's own 21 bytes (sizes, flags, times), the
// Message-ID from 0x16 (0xBC + 22), then the NUL-ended subject, sender, references, a word and
// the group with its article number; two more bytes and the line end before the article.
const unsigned char kEntry[] = {
    0xBC, 0x01, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x10, 0x20,  // 0x00-0x0A
    0x30, 0x40, 0x00, 0x00, 0x00, 0x00, 0x05, 0x06, 0x07, 0x08, 0x09,  // 0x0B-0x15
    '<',  'a',  '1',  '@',  'x',  '>',  0x00,                          // 0x16 Message-ID
    'H',  'e',  'l',  'l',  'o',  0x00,                                // 0x1D subject
    'A',  'n',  'n',  ' ',  '<',  'a',  'n',  'n',  '@',  'x',  '.',  'o', 'r',  'g',
    '>',  0x00,                                                                         // 0x23 sender
    '<',  'r',  '1',  '@',  'x',  '>',  ' ',  '<',  'r',  '2',  '@',  'x', '>',  0x00,  // 0x33 references
    'n',  'e',  'w',  's',  0x00,                                                       // 0x41 a word
    'a',  'l',  't',  '.',  't',  'e',  's',  't',  ':',  '1',  '2',  '3', 0x00,        // 0x46 group:number
    0x01, 0x02, '\r', '\n'};                                                            // 0x53

// The length is given because the entry contains NULs. Built from the pointer alone, the string
// would end at the third byte and hold two.
const std::string kEntryBytes(reinterpret_cast<const char*>(kEntry), sizeof kEntry);
// Twice the six NULs that are enough to end an article without a usable line count.
const std::string kNuls(12, '\0');

// Builds a compact entry in the layout of kEntry. The NULs are appended as single characters,
// because inside a literal they would end the text. The group is passed with its article number,
// as in "alt.test:5", and the sender is Bob, unlike the Ann that art() writes.
std::string entry(const std::string& id, const std::string& subject, const std::string& group,
                  const std::string& refs = {}) {
    return std::string("\xBC") + std::string(21, '\x11') + id + '\0' + subject + '\0' + "Bob <bob@x.org>" +
           '\0' + refs + '\0' + "w" + '\0' + group + '\0' + "\r\n";
}

// Has no index entry in front, so the reader must find it by its header lines. Extra header lines
// go in behind the subject and must bring their own CRLF, or they would run into the empty line
// that ends the header.
std::string art(const std::string& subject, const std::string& body, const std::string& lines = {},
                const std::string& group = "alt.test") {
    return "From: Ann <ann@x.org>\r\nNewsgroups: " + group + "\r\nSubject: " + subject + "\r\n" + lines +
           "\r\n" + body;
}

class IENewsTest : public newstest::ReaderTest {
  protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // The trailing 1 closes the group to imports, and loadTargets() follows so that the group
        // is among the targets loaded.
        addDatabase(14, "closed.group", 4, 3, 1);
        loadTargets();
    }
};

TEST_F(IENewsTest, TheHandWrittenIndexEntryGivesTheArticlesFields) {
    // Ties the byte table to the offsets in its comments before anything is read. The id begins at
    // 1 + 21 = 22 (0x16), and its six characters and NUL put the subject at 29 (0x1D).
    ASSERT_EQ(kEntryBytes[0x16], '<');
    ASSERT_EQ(kEntryBytes.substr(0x1D, 5), "Hello");
    // The header lines give only a subject and a line count. Group, sender, id and reference can
    // therefore come from nowhere but the index entry.
    const Outcome o = run(kEntryBytes + "Subject: Hello\r\nLines: 1\r\n\r\nthe body\r\n" + kNuls, "IE News");
    ASSERT_EQ(o.staged.size(), 1u);
    const newstest::Staged& m = o.staged[0];
    EXPECT_EQ(m.subject, "Hello");
    // The group without its article number; a leading Subject line leaves the article news.
    EXPECT_EQ(m.forum, "alt.test");
    EXPECT_EQ(m.section, "alt.test");
    EXPECT_EQ(m.sectionNumber, 1);
    EXPECT_EQ(m.sender, "ann@x.org");
    EXPECT_EQ(m.text, "the body");
    // The staged record carries numbers, and ids_ leads from a number back to the id it stands
    // for.
    EXPECT_EQ(ids_[m.number], "<a1@x>");
    EXPECT_EQ(ids_[m.ref], "<r2@x>") << "only the last reference";
    EXPECT_EQ(m.receiverName, "Unknown");
}

TEST_F(IENewsTest, WhereArticlesBeginAndEnd) {
    // Follows most of the cases. If the reader misjudges where the article before it ends, this
    // one is lost or its text changes.
    const std::string next = art("next", "n\r\n") + kNuls;
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> subjects, texts;
        std::uint32_t skipped = 0;
    };
    // "Lines: 2" counts from behind the empty line, so "after" belongs to no article and is
    // dropped. "Lines:2" without the space is ignored, and all three lines up to the NULs are
    // kept. 4000000000 does not fit a signed 32-bit number, and the NULs must still end that
    // article. Entries cut short, or followed by a line without a colon, vanish without being
    // counted, while a blank or closed newsgroup adds one to skipped. The entry cut to 40 bytes
    // breaks off inside the sender: 22 bytes, 6 for the id, 6 for the subject and "Bob <b".
    const Case cases[] = {
        {"Lines: 2 ends after the empty line and two lines, without NULs",
         art("two", "b1\r\nb2\r\nafter\r\n", "Lines: 2\r\n") + next,
         {"two", "next"},
         {"b1\r\nb2", "n"}},
        {"the next index entry right behind the last line",
         art("two", "b1\r\nb2", "Lines: 2\r\n") + entry("<e@x>", "entry", "alt.test:5") +
             art("entry", "e\r\n") + kNuls,
         {"two", "entry"},
         {"b1\r\nb2", "e"}},
        {"a short Lines: line is passed over",
         art("short", "b1\r\nb2\r\nb3\r\n", "Lines:2\r\n") + kNuls + next,
         {"short", "next"},
         {"b1\r\nb2\r\nb3", "n"}},
        {"no Lines: ends at six NULs",
         art("none", "b1\r\nb2" + std::string(6, '\0') + "x\r\n") + next,
         {"none", "next"},
         {"b1\r\nb2", "n"}},
        {"Lines: four billion",
         art("huge", "b1\r\n", "Lines: 4000000000\r\n") + kNuls + next,
         {"huge", "next"},
         {"b1", "n"}},
        {"a header line in the body before the last line stays",
         art("in", "From: me\r\nb2\r\n", "Lines: 2\r\n") + kNuls,
         {"in"},
         {"From: me\r\nb2"}},
        {"articles of header lines alone",
         art("one", "1\r\n") + kNuls + art("two", "2\r\n") + kNuls,
         {"one", "two"},
         {"1", "2"}},
        {"an entry cut short by another entry",
         std::string("\xBC") + std::string(21, '\x11') + "<cut@x" + entry("<e@x>", "entry", "alt.test:5") +
             "Subject: entry\r\n\r\ne\r\n" + kNuls,
         {"entry"},
         {"e"}},
        {"a first line without a colon after an entry is dropped",
         entry("<e@x>", "entry", "alt.test:5") + "no colon here\r\nmore\r\n" + next,
         {"next"},
         {"n"}},
        {"an entry field of 400 bytes without NUL",
         std::string("\xBC") + std::string(21, '\x11') + "<" + std::string(500, 'q') + "\r\n" + next,
         {"next"},
         {"n"}},
        {"a blank newsgroup is counted",
         entry("<e@x>", "entry", ":5") + "Subject: entry\r\n\r\ne\r\n" + kNuls + next,
         {"next"},
         {"n"},
         1},
        {"a newsgroup closed to imports is counted",
         art("closed", "c\r\n", "", "closed.group") + kNuls + next,
         {"next"},
         {"n"},
         1},
        {"a last line without a line end is kept", art("tail", "t1\r\nt2"), {"tail"}, {"t1\r\nt2"}},
        {"a one-byte last line is kept", art("tail", "t"), {"tail"}, {"t"}},
        {"an entry cut by the file's end", entry("<e@x>", "entry", "alt.test:5").substr(0, 40), {}, {}},
        {"NULs only", std::string(5000, '\0'), {}, {}},
        {"an empty file", "", {}, {}},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) files.push_back(c.file);
    // All files are read through one call, and its results are matched to the cases by index, so
    // files must keep the order of cases.
    const std::vector<Outcome> out = runAll(files, "IE News");
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(out[k].subjects(), cases[k].subjects);
        EXPECT_EQ(out[k].texts(), cases[k].texts);
        EXPECT_EQ(out[k].skipped, cases[k].skipped);
        // Reading must end at the file's last byte whatever was staged: the 5000 NULs end at 5000.
        // An empty file reports 1, not 0.
        EXPECT_EQ(out[k].position, std::max<double>(1, static_cast<double>(files[k].size())));
    }
}

TEST_F(IENewsTest, GeneratedFilesAcrossWindowShiftsInBothTypes) {
    const fixtures::GeneratedFile f = fixtures::GenerateNewsFile(fixtures::NewsFileKind::IENews, 120'000, 5);
    for (const char* type : {"IE News", "Outlook Express News"}) {
        SCOPED_TRACE(type);
        const Outcome o = run(f.bytes, type);
        // The loop below pairs articles by position alone, so a wrong count has to stop the test
        // first.
        ASSERT_EQ(o.staged.size(), f.messages);
        EXPECT_EQ(o.skipped, 0u);
        // Started from the same 5 as the file, the generator repeats its articles in order. It is
        // created inside the loop because the second file type has to begin again at the first
        // article.
        fixtures::NewsGenerator gen(5);
        for (const newstest::Staged& m : o.staged) {
            const fixtures::NewsArticle a = gen.next();
            // The staged subject has lost its reply prefix, so the four characters of "Re: " are
            // cut from the expected one too.
            EXPECT_EQ(m.subject, a.subject.starts_with("Re: ") ? a.subject.substr(4) : a.subject);
            EXPECT_EQ(m.forum, a.group);
            EXPECT_EQ(m.text, newstest::textOf(a.body));
        }
    }
}

TEST_F(IENewsTest, EveryPrefixAndGarbage) {
    // One article stands behind an index entry and the other has only header lines, so the cuts
    // fall inside both ways of finding an article.
    expectPrefixesAndGarbage(kEntryBytes + "Subject: Hello\r\nLines: 1\r\n\r\nthe body\r\n" + kNuls +
                                 art("two", "b1\r\nb2\r\n", "Lines: 2\r\n") + kNuls,
                             "IE News");
}

}  // namespace
