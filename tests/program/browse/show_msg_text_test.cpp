// The text pager: which texts are paged, where the cuts fall, what each page shows and that every
// character of a text stands on exactly one page at the place the window values say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/browse/browse.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;

constexpr std::string_view kMore = " ..........<MORE>>";
constexpr std::string_view kContinued = "<CONTINUED>> \r\n";

// Words of seven letters and a blank: blanks stand at every multiple of 8 (23,952 the first in
// the first cut's window, 47,064 in the second's). The last character is never a blank.
std::string words(std::size_t length) {
    std::string s(length, ' ');
    for (std::size_t p = 1; p <= length; ++p)
        s[p - 1] = p % 8 == 0 ? ' ' : static_cast<char>('a' + (p / 8) % 26);
    if (!s.empty() && s.back() == ' ') s.back() = 'z';
    return s;
}
// The same without a blank in the cut windows.
std::string noBlankAtCuts(std::size_t length) {
    std::string s = words(length);
    for (std::size_t p = 23'940; p <= 23'990 && p <= length; ++p) s[p - 1] = 'q';
    for (std::size_t p = 47'050; p <= 47'110 && p <= length; ++p) s[p - 1] = 'r';
    return s;
}

struct Shown {
    std::uint8_t result = 0;
    std::string page;  // clipped
    std::int32_t start = 0, end = 0, offset = 0;
};

class ShowMsgTextTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        activate(1);
    }
    // The text as text number 7 (replacing what was there).
    void store(const std::string& text) {
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = 7;
        MsgText.get(MsgTextBuffer::IdKey);
        const bool there = rt::errorCode() == 0;
        TXT.MSGNUMBER = 7;
        TXT.MsgText = text;
        if (there)
            MsgText.put();
        else
            MsgText.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    Shown show(std::uint8_t mode, std::string_view subject = {}, std::uint32_t number = 7) {
        Shown s;
        s.result = ShowMsgText(mode, number, pages, page, s.end, s.start, s.offset, subject);
        s.page = std::string(page.clipped());
        return s;
    }
    std::uint8_t pages = 0;
    rt::Str<kPageChars> page;
};

TEST_F(ShowMsgTextTest, TextsArePagedByTheirLength) {
    const struct {
        const char* name;
        std::string text;
        const char* subject;
        std::uint8_t result, pages;  // pages 0: a one-page text leaves the count alone
        std::int32_t firstEnd;
    } cases[] = {
        {"empty", "", "", 0, 0, 0},
        {"24,000 is one page", words(24'000), "", 0, 0, 24'000},
        {"24,001 pages in two", words(24'001), "", 1, 2, 23'951},
        {"the subject line counts", words(23'982), "Hello", 0, 0, 24'000},
        {"... and takes it over", words(23'983), "Hello", 1, 2, 23'953},  // 18 characters in front
        {"47,937 has two", words(47'937), "", 1, 2, 23'951},
        {"47,938: page 2 would pass the box", words(47'938), "", 1, 3, 23'951},
        {"48,000: page 2 would pass the box too", words(48'000), "", 1, 3, 23'951},
        {"without a blank at the cut: up to 47,966 in two", noBlankAtCuts(47'966), "", 1, 2, 23'980},
        {"... 47,967 in three", noBlankAtCuts(47'967), "", 1, 3, 23'980},
        {"48,001 has three", words(48'001), "", 1, 3, 23'951},
        {"64,000 has three", words(64'000), "", 1, 3, 23'951},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.text);
        pages = 0;
        const Shown s = show(1, c.subject);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(s.start, 1);
        EXPECT_EQ(s.end, c.firstEnd);
        EXPECT_EQ(s.offset, 0);
        if (c.result == 1) {
            EXPECT_EQ(s.page.substr(s.page.size() - kMore.size()), kMore);
        }
    }
}

TEST_F(ShowMsgTextTest, PagesBeginAndEndWithTheirMarkersAroundTheCut) {
    // A cut window without a blank: page 1 ends at 23,980, page 2 starts at 23,982.
    const std::string text = noBlankAtCuts(30'000);
    store(text);
    Shown s = show(1);
    ASSERT_EQ(pages, 2);
    EXPECT_EQ(s.page, text.substr(0, 23'980) + std::string(kMore));
    s = show(3);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.page, std::string(kContinued) + text.substr(23'981));
    EXPECT_EQ(s.start, 23'982);
    EXPECT_EQ(s.end, 30'000);
    EXPECT_EQ(s.offset, 23'981 - 15);
    // A hit at p on page 2 stands at p - (C1 - 15).
    const std::int32_t p = 25'000;
    EXPECT_EQ(s.page[static_cast<std::size_t>(p - s.offset) - 1], text[p - 1]);
    s = show(2);
    EXPECT_EQ(s.page, text.substr(0, 23'980) + std::string(kMore)) << "back to page 1";
}

TEST_F(ShowMsgTextTest, ASubjectLineStandsInFrontAndStaysInTheMemo) {
    store("Dear all,\r\nthe roses are out.");
    Shown s = show(1, "Roses   ");
    EXPECT_EQ(s.page, "Subject: Roses\r\n\r\nDear all,\r\nthe roses are out.");
    EXPECT_EQ(std::string(TXT.MsgText.clipped()), s.page) << "what the hit builders read";
    s = show(1);
    EXPECT_EQ(s.page, "Dear all,\r\nthe roses are out.") << "a blank subject adds nothing";
    // A missing text: an empty page, or the subject line alone.
    s = show(1, "", 99);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.page, "");
    EXPECT_EQ(s.end, 0);
    s = show(1, "Lost", 99);
    EXPECT_EQ(s.page, "Subject: Lost\r\n\r\n");
    // A subject in front of a full text: the end is cut at 64,000.
    store(words(64'000));
    show(1, "Long");
    EXPECT_EQ(TXT.MsgText.clipped().size(), 64'000u);
}

TEST_F(ShowMsgTextTest, PageStepsOutOfTurnChangeNothing) {
    store(words(30'000));
    show(1);
    ASSERT_EQ(pages, 2);
    const Shown first = show(2);
    // Mode 4 without a third page, and mode 3 with a page count of a one-page text.
    for (std::uint8_t count : {2, 0, 1, 4}) {
        SCOPED_TRACE(count);
        pages = count;
        const std::uint8_t mode = count == 2 ? 4 : 3;
        const Shown s = show(mode);
        EXPECT_EQ(s.result, 0);
        EXPECT_EQ(s.page, first.page);
        EXPECT_EQ(s.start, 0) << "the window values stay the caller's";
    }
    // A third page straight after the load is the one of this text.
    const std::string text = words(60'000);
    store(text);
    show(1);
    ASSERT_EQ(pages, 3);
    const Shown third = show(4);
    EXPECT_EQ(third.result, 1);
    EXPECT_EQ(third.start, 47'065);
    EXPECT_EQ(third.page, std::string(kContinued) + text.substr(47'064));
}

// Every character stands on exactly one page at p - offset; only the characters at the cuts are
// on none.
TEST_F(ShowMsgTextTest, EveryCharacterIsShownExactlyOnce) {
    std::vector<std::string> texts;
    for (std::size_t n = 23'900; n <= 64'000; n += 97) texts.push_back(words(n));
    for (std::size_t n = 47'930; n <= 48'010; ++n) texts.push_back(words(n));
    texts.push_back(noBlankAtCuts(47'966));
    texts.push_back(noBlankAtCuts(47'967));
    // NUL bytes, lone CR and LF and no blank at all.
    std::string odd(64'000, 'x');
    for (std::size_t p = 0; p < odd.size(); p += 7) odd[p] = p % 3 == 0 ? '\0' : p % 3 == 1 ? '\r' : '\n';
    odd.back() = 'x';
    texts.push_back(odd);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        store(text);
        pages = 0;
        const Shown one = show(1);
        std::vector<int> seen(text.size() + 1, 0);
        std::vector<Shown> shown{one};
        if (one.result == 1) {
            shown.push_back(show(3));
            if (pages == 3) shown.push_back(show(4));
        }
        for (const Shown& s : shown) {
            ASSERT_LE(s.page.size(), kPageChars);
            for (std::int32_t p = s.start; p <= s.end; ++p) {
                ++seen[static_cast<std::size_t>(p)];
                ASSERT_EQ(s.page[static_cast<std::size_t>(p - s.offset) - 1],
                          text[static_cast<std::size_t>(p) - 1])
                    << "position " << p;
            }
        }
        std::size_t missing = 0;
        for (std::size_t p = 1; p <= text.size(); ++p) {
            ASSERT_LE(seen[p], 1) << "position " << p;
            if (seen[p] == 0) {
                ++missing;
                EXPECT_TRUE(text[p - 1] == ' ' || p == 23'981 || p == 47'101) << "position " << p;
            }
        }
        EXPECT_EQ(missing, shown.size() - 1) << "one character per cut";
    }
}

}  // namespace
