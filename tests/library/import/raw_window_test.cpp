// The raw input window over real files read through the DOS table, the line queue's split
// entries, and the clean-up's re-filter of a text that holds a whole mail.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "tests/library/tables/tables_support.h"

namespace {

// Every byte value occurs, none twice in a row, so that a misplaced byte shows.
std::string content(std::size_t size) {
    std::string s(size, '\0');
    // 131 is odd, so the values run through all 256 bytes before they repeat: 7, 138, 13 and so
    // on. A shift of 10,000 bytes shows too, since 10,000 is 16 more than a multiple of 256.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return s;
}

// Fixture that puts a source file behind the DOS table and looks into the window InWindow, which
// holds two records of 10,000 bytes each.
class RawWindow : public tablestest::TablesTest {
  protected:
    void TearDown() override {
        // A failed assertion leaves a test early with DOS still open, so it is closed here, before
        // the base class tears down.
        OP_CLOSE(4, TABLE::DOS);
        TablesTest::TearDown();
    }

    // Writes the file and opens it as the import opens a raw source.
    void openSource(const std::string& bytes) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the table opens the file.
        std::ofstream(os("SOURCE.MBX"), std::ios::binary) << bytes;
        FileTmpName = sys("SOURCE.MBX");
        ASSERT_TRUE(OP_CLOSE(1, TABLE::DOS)) << rt::errorText();
        // The last record is padded with blanks, so the window's content alone cannot tell where
        // the file ends.
        InFileSize = static_cast<std::uint32_t>(bytes.size());
    }

    // Window positions count from 1, so position 1 is data()[0].
    static char at(std::uint16_t windowPos) { return InWindow.data()[windowPos - 1]; }
    // True when the window holds nothing but blanks from this position up to its last, 20,000.
    static bool blankFrom(std::size_t windowPos) {
        return std::string_view(InWindow.data() + windowPos - 1, 20000 - windowPos + 1)
                   .find_first_not_of(' ') == std::string_view::npos;
    }
};

TEST_F(RawWindow, DeliversEveryByteInOrderAndStopsOnTheLast) {
    // Sizes around the 10,000-byte record: just below, full, one byte into the second. 25,000
    // bytes move the window once and 30,001 twice, ending exactly on window position 10,001.
    for (std::size_t size : {1u, 9999u, 10000u, 10001u, 25000u, 30001u}) {
        SCOPED_TRACE(size);
        const std::string bytes = content(size);
        openSource(bytes);
        std::uint16_t wp = 0;
        std::int32_t ip = 0;
        ASSERT_TRUE(qy::import::StartInWindow(wp, ip));
        EXPECT_EQ(wp, 1);
        EXPECT_EQ(ip, 1);
        // One record is read for a file that fits it: the later half stays blank.
        if (size <= 10000) {
            EXPECT_TRUE(blankFrom(10001));
        }

        std::size_t shifts = 0;
        // n is the position in the file counted from 1. The file position ip keeps step with it,
        // while wp falls back by 10,000 with each move: in the file of 25,000 bytes, byte 10,001
        // is at position 10,001 and byte 10,002 at position 2.
        for (std::size_t n = 1;; ++n) {
            ASSERT_EQ(ip, static_cast<std::int32_t>(n));
            ASSERT_EQ(wp, n - 10000 * shifts);
            ASSERT_EQ(at(wp), bytes[n - 1]) << "byte " << n;
            // The window moves on from position 10,001 while the file goes beyond it.
            if (wp == 10001 && size > n + 9999) ++shifts;
            if (n == size) break;
            ASSERT_TRUE(NextByte(wp, ip));
        }
        // 25,000 bytes give 2 - 1 = 1 move and 30,001 give 3 - 1 = 2. The small sizes are set
        // apart because 0 - 1 would wrap round in the unsigned type.
        EXPECT_EQ(shifts, size > 20000 ? (size - 1) / 10000 - 1 : 0);
        // A step beyond the last byte is refused and leaves both positions on that byte.
        EXPECT_FALSE(NextByte(wp, ip));
        EXPECT_EQ(ip, static_cast<std::int32_t>(size));
        EXPECT_EQ(wp, size - 10000 * shifts);
        // The short last record is padded with blanks behind the file's end.
        EXPECT_TRUE(blankFrom(wp + 1u));
        // The next size writes the same file again, so the table must let go of it first.
        OP_CLOSE(0, TABLE::DOS);
    }
}

TEST_F(RawWindow, AnEmptyFileEndsAtTheStart) {
    openSource("");
    std::uint16_t wp = 0;
    std::int32_t ip = 0;
    // The start fails without a byte to stand on, yet both positions are set to 1, and a further
    // step leaves them there.
    EXPECT_FALSE(qy::import::StartInWindow(wp, ip));
    EXPECT_FALSE(NextByte(wp, ip));
    EXPECT_EQ(ip, 1);
    EXPECT_EQ(wp, 1);
}

TEST_F(RawWindow, AFailedReadEndsTheStreamWithNothingMoved) {
    const std::string bytes = content(25000);
    openSource(bytes);
    std::uint16_t wp = 0;
    std::int32_t ip = 0;
    ASSERT_TRUE(qy::import::StartInWindow(wp, ip));
    while (ip < 10001) ASSERT_TRUE(NextByte(wp, ip));
    // At byte 10,001 of 25,000 the next step has to read the third record. Closing the table here
    // makes that read fail.
    OP_CLOSE(4, TABLE::DOS);
    EXPECT_FALSE(NextByte(wp, ip));
    EXPECT_EQ(ip, 10001);
    EXPECT_EQ(wp, 10001);
    // The window must not have been shifted before the read failed, so the current byte is still
    // in place.
    EXPECT_EQ(at(wp), bytes[10000]);
}

TEST_F(RawWindow, LastTwoBytesNotesTheBytesStepped) {
    const std::string bytes = "Xab\ncd";
    openSource(bytes);
    std::uint16_t wp = 0;
    std::int32_t ip = 0;
    ASSERT_TRUE(qy::import::StartInWindow(wp, ip));
    // Before the first step only one byte is known, so the older place is a blank.
    std::string expected = " X";
    for (;;) {
        // Operation 2 notes the byte at the current position and answers with an empty string;
        // operation 3 gives the two bytes noted last. One note is made for each byte, before the
        // next step.
        EXPECT_EQ(LastTwoBytes(2, wp, ip).str(), "");
        EXPECT_EQ(std::string(LastTwoBytes(3, wp, ip).data(), 2), expected);
        // Any other operation neither answers nor changes the register.
        EXPECT_EQ(std::string(LastTwoBytes(7, wp, ip).data(), 2), "  ");
        EXPECT_EQ(std::string(LastTwoBytes(3, wp, ip).data(), 2), expected);
        if (!NextByte(wp, ip)) break;
        // The older byte drops out and the one just stepped on comes in: " X", "Xa", "ab", up to
        // "cd".
        expected = std::string{expected[1], bytes[ip - 1]};
    }
    EXPECT_EQ(expected, "cd");
}

TEST(AddSplitLine, LinesOfUpToThreeEntries) {
    struct Case {
        std::size_t length;
        std::vector<std::pair<int, int>> entries;  // LEN, SPLITLINE
    };
    // A line is stored in pieces of 400 bytes, and SPLITLINE is 1 on each piece that another one
    // follows. 401 bytes give a full piece marked 1 and a piece of one byte marked 0. An empty
    // line still takes an entry.
    const Case cases[] = {
        {0, {{0, 0}}},
        {399, {{399, 0}}},
        {400, {{400, 0}}},
        {401, {{400, 1}, {1, 0}}},
        {800, {{400, 1}, {400, 0}}},
        {1000, {{400, 1}, {400, 1}, {200, 0}}},
        {1300, {{400, 1}, {400, 1}, {400, 0}}},  // cut at 1,200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string line = content(c.length);
        TQQueue q;
        // A leftover length in the queue's buffer must not reach the entries, which the empty line
        // would show.
        q.buf.LEN = 99;
        // An entry ahead of the line shows that new pieces are added behind what is there. They
        // start at record 2, hence k + 2 below.
        AddSplitLine(q, "first");
        AddSplitLine(q, line);
        ASSERT_EQ(q.records(), 1 + c.entries.size());
        std::string joined;
        for (std::size_t k = 0; k < c.entries.size(); ++k) {
            ASSERT_TRUE(q.get(k + 2));
            EXPECT_EQ(q.buf.LEN, c.entries[k].first);
            EXPECT_EQ(q.buf.SPLITLINE, c.entries[k].second);
            // Only LEN bytes of the piece belong to the line.
            joined.append(q.buf.LINE.data(), static_cast<std::size_t>(q.buf.LEN));
        }
        EXPECT_EQ(joined, line.substr(0, 1200));
    }
}

TEST(StripChar, RefiltersATextThatHoldsAWholeMail) {
    const std::string mime =
        "\r\nFrom: ann@example.org\r\nSubject: menu\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/alternative; boundary=\"XX\"\r\n\r\n"
        "--XX\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "Caf=E9 ok\r\n--XX\r\nContent-Type: text/html\r\n\r\n<p>Cafe</p>\r\n--XX--\r\n";
    // Longer than two entries, so the text passes through the queue in pieces of 400, 400 and 200
    // bytes.
    const std::string longLine(1000, 'w');
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::size_t size;
        std::string text;
        std::string expected;
    };
    // Mode 1 takes off the line ends around the text, two bytes at each side, and leaves the mail
    // inside as it is. For the cut at 30, the header and its blank line use 15 bytes, which leaves
    // the 15 of "body text that ". A From: line further down does not make a header when the first
    // line is none.
    const Case cases[] = {
        {"multipart keeps the plain part, decoded", 0, 64000, mime, "Caf\xE9 ok"},
        {"mode 1 only trims", 1, 64000, mime, mime.substr(2, mime.size() - 4)},
        {"a line longer than an entry is joined again", 2, 64000, "Subject: x\r\n\r\n" + longLine + "\r\nend",
         longLine + "\r\nend"},
        {"cut at the size first", 0, 30, "Date: today\r\n\r\nbody text that goes on", "body text that "},
        {"no header at the start", 0, 64000, "Hello\r\nFrom: ann\r\n", "Hello\r\nFrom: ann"},
    };
    for (const Case& c : cases) {
        // StripChar changes the text in place, so it works on a copy of the case's own.
        std::string text = c.text;
        StripChar(c.mode, c.size, text);
        // The rebuilt text ends its last line; the comparison looks at the lines.
        while (text.ends_with("\r\n")) text.resize(text.size() - 2);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

}  // namespace
