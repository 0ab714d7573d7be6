/*
 * Pins down how header lines, sender fields, dates, whole header blocks and line ends of imported
 * mail are read. Most tests loop over a table of inputs with expected results and print the row's
 * name on a mismatch, so a new rule is added as a row. Expected dates come from rt::DATE and
 * expected times from hms, while the address tests that take a mode share AddressCase and
 * expectParts. The header block parser receives its boundary finder as an argument, and
 * boundaryAfter fills that place here. No state passes between the tests, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/kit/kit.h"
#include "runtime/core/date.h"

namespace {

// Times count hundredths of a second from midnight, plus 1, so midnight itself is 1 and 0 stays
// free for "no time". 10:20:30 gives 3,600,000 + 120,000 + 3,000 + 1 = 3,723,001.
long hms(long h, long m, long s) { return h * 360'000 + m * 6'000 + s * 100 + 1; }

// Header names match in any letter case and need their colon. A line starting with "From " and no
// colon counts as a separator only if an at sign or an early dash backs it up, so ordinary prose
// starting with "From" is not taken for one.
TEST(HeaderKind, ClassifiesLinesByTheirName) {
    struct Case {
        const char* name;
        const char* line;
        // 1 to 6 each stand for one header, 99 for a recognised line that has no number of its
        // own, and 0 for everything else.
        int kind;
    };
    // The separator rows probe columns, counted from 1: a dash in column 6 or 7 is accepted, one
    // in column 10 is not, and an at sign past column 50 no longer helps. A date alone is not
    // enough either, as the row with a plain name and a date expects 0.
    const Case cases[] = {
        {"from", "From: Joe <joe@example.com>", 1},
        {"date lower case", "date: Tue, 5 Jan 1999", 2},
        {"to", "To: ann@example.com", 3},
        {"subject", "Subject: hello", 4},
        {"newsgroups", "Newsgroups: comp.mail", 5},
        {"message id", "Message-ID: <1@x>", 6},
        {"received", "Received: from mail.example.com", 99},
        {"authentication warning mixed case", "x-Authentication-WARNING: host", 99},
        {"reply-to", "Reply-To: ann@example.com", 99},
        {"transfer encoding", "Content-Transfer-Encoding: base64", 99},
        {"mbox separator with address", "From joe@example.com Tue Jan  5 10:20:30 1999", 99},
        {"mbox separator with dash", "From - Tue Jan  5 10:20:30 1999", 99},
        {"dash one column later", "From  - Tue Jan  5 10:20:30 1999", 99},
        {"dash further on", "From Joe - Tue Jan  5 10:20:30 1999", 0},
        {"from with a plain name and a date", "From Joe Bloggs Tue Jan  5 10:20:30 1999", 0},
        {"at sign beyond column 50", "From xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx joe@x", 0},
        {"unknown header", "X-Priority: 3", 0},
        {"word starting like a header", "Fromage", 0},
        {"separator word alone", "From ", 0},
        {"empty", "", 0},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows each
    // failing row by its name.
    for (const Case& c : cases) EXPECT_EQ(HeaderKind(c.line), c.kind) << c.name;
}

// The address comes back in small letters while the name keeps its case. Text without an at sign
// becomes the address as a whole and leaves the name empty.
TEST(SplitAddress, SeparatesAddressAndName) {
    struct Case {
        const char* name;
        const char* text;
        const char* address;
        const char* addressName;
    };
    // The last two rows fix the unwrapping of names. Quotes go only if something stands between
    // them, so a name of just two quotes stays. They must also go before the parentheses, because
    // in the last row the parentheses reach the ends of the name only once the quotes are off.
    const Case cases[] = {
        {"quoted name, address in brackets", "\"Joe Bloggs\" <Joe@Example.COM>", "joe@example.com",
         "Joe Bloggs"},
        {"address, name in parentheses", "joe@example.com (Joe Bloggs)", "joe@example.com", "Joe Bloggs"},
        {"name before a bare address", "Joe Bloggs joe@example.com", "joe@example.com", "Joe Bloggs"},
        {"bare address", "Joe@Example.com", "joe@example.com", ""},
        {"brackets only", "<joe@example.com>", "joe@example.com", ""},
        {"closing bracket without opening", "joe@example.com>", "joe@example.com>", ""},
        {"no at sign: all address", "Joe Bloggs", "joe bloggs", ""},
        {"quotes of a two-character name stay", "\"\" <a@b>", "a@b", "\"\""},
        {"quotes, then parentheses", "\"(Joe)\" <a@b>", "a@b", "Joe"},
    };
    for (const Case& c : cases) {
        const auto parts = SplitAddress(c.text);
        EXPECT_EQ(parts.address, c.address) << c.name;
        EXPECT_EQ(parts.name, c.addressName) << c.name;
    }
}

// Both parts are limited to 60 characters, and the cut comes after the quotes and brackets are
// taken off. Cutting the raw name first would leave its opening quote in the result and only 59
// letters.
TEST(SplitAddress, CutsBothPartsAtTheirFields) {
    const std::string longName(80, 'n'), longAddress = std::string(70, 'a') + "@example.com";
    // The whole input is 167 characters long, so the split itself must cope with more text than
    // either field holds. The address has 82 characters and loses its domain to the cut.
    const auto parts = SplitAddress("\"" + longName + "\" <" + longAddress + ">");
    EXPECT_EQ(parts.address, longAddress.substr(0, 60));
    EXPECT_EQ(parts.name, longName.substr(0, 60));
}

// The comma, or failing that the last point, separates the two numbers and ends up as a comma. An
// at sign before the separator marks an internet address, which is left alone. There is no check
// for digits, as "a.b.c" turning into "a.b,c" shows.
TEST(FixCISId, NormalisesServiceIds) {
    struct Case {
        const char* name;
        const char* text;
        // True means that the text was accepted as a service id, not that it differs from the
        // input: the row with a comma before an at sign expects true and the same text.
        bool changed;
        const char* result;
    };
    // Square brackets are removed only together with a separator, so "[76543]" keeps them. Rows
    // that expect false also expect the text back untouched, which lets a caller go on with the
    // original after a refusal.
    const Case cases[] = {
        {"point between the numbers", "76543.210", true, "76543,210"},
        {"blank behind the comma", "76543, 210", true, "76543,210"},
        {"square brackets", "[76543,210]", true, "76543,210"},
        {"last point counts", "a.b.c", true, "a.b,c"},
        {"comma before an at sign", "76543,210@x", true, "76543,210@x"},
        {"internet address", "joe@example.com", false, "joe@example.com"},
        {"at sign before the comma", "joe@x, 1", false, "joe@x, 1"},
        {"neither comma nor point", "Joe Bloggs", false, "Joe Bloggs"},
        {"brackets without separator stay", "[76543]", false, "[76543]"},
        {"empty", "", false, ""},
    };
    for (const Case& c : cases) {
        // The function edits its argument in place, so every row works on a fresh copy.
        std::string text = c.text;
        EXPECT_EQ(FixCISId(text), c.changed) << c.name;
        EXPECT_EQ(text, c.result) << c.name;
    }
}

// Row type shared by the tests of FindCISAdress, SplitServiceId and ParseAddressLine, which all
// return an address and a name.
struct AddressCase {
    const char* name;
    // The meaning depends on the test: FindCISAdress takes 1 or 2 as its own way of working, the
    // other two take the kind of message.
    int mode;
    const char* text;
    const char* address;
    const char* addressName;
};

// A failure is reported at the line in this helper and not at the calling test, so the row name is
// what leads back to the input. Both parts are compared even if the first one differs.
void expectParts(const AddressCase& c, const qy::kit::AddressParts& parts) {
    EXPECT_EQ(parts.address, c.address) << c.name;
    EXPECT_EQ(parts.name, c.addressName) << c.name;
}

// Mode 1 accepts only a numeric id as the address and otherwise returns the whole text as the
// name. Mode 2 falls back to the last word, so the same two plain words give an empty address in
// mode 1 and the second word in mode 2.
TEST(FindCISAdress, SeparatesServiceIdsAndAddresses) {
    // The row with the box line splits its literal after \xB3 because a hex escape takes in all
    // hex digits that follow. Written in one piece, the digits of the id would become part of the
    // escape. The word in front of a colon is dropped from the address, but not in the row whose
    // address holds a point without being an id.
    const AddressCase cases[] = {
        {"name and id", 1, "Joe Bloggs 76543,210", "76543,210", "Joe Bloggs"},
        {"id joined by a point", 1, "Joe Bloggs 76543.210", "76543,210", "Joe Bloggs"},
        {"blank behind the comma", 2, "Joe 76543, 210", "76543,210", "Joe"},
        {"id alone in brackets", 1, "[76543,210]", "76543,210", ""},
        {"bracketed id behind a name", 1, "Joe Bloggs [76543,210]", "76543,210", "Joe Bloggs"},
        {"box line before the id", 1,
         "Joe Bloggs\xB3"
         "76543,210",
         "76543,210", "Joe Bloggs"},
        {"trailing bracket and blanks of the name", 2, "Joe> 76543,210", "76543,210", "Joe"},
        {"plain name, mode 1", 1, "Joe Bloggs", "", "Joe Bloggs"},
        {"plain name, mode 2", 2, "Joe Bloggs", "Bloggs", "Joe"},
        {"address behind a colon", 2, "Joe Bloggs MCI:12345", "12345", "Joe Bloggs"},
        {"a point that is no id leaves the colon", 2, "Joe INTERNET:joe@x.com", "INTERNET:joe@x.com", "Joe"},
        {"single word, mode 2", 2, "joe@example.com", "joe@example.com", ""},
        {"gateway word", 2, "Joe Bloggs VAVERO: joe@example.com", "joe", "Joe Bloggs"},
        {"gateway word, short address kept", 2, "Joe VAVERO:a@b", "a@b", "Joe"},
        {"gateway word only in mode 2", 1, "Joe VAVERO: joe@example.com", "", "Joe VAVERO: joe@example.com"},
        {"gateway word inside another word", 2, "Joe XVAVERO: joe@x.com", "joe@x.com", "Joe XVAVERO:"},
        {"point in a name, mode 1", 1, "J. Bloggs", "", "J. Bloggs"},
        {"point in a name, mode 2", 2, "J. Bloggs", "Bloggs", "J."},
        {"non-numeric name before the id", 1, "Joe x76543,210", "", "Joe x76543,210"},
        {"empty", 1, "", "", ""},
    };
    for (const AddressCase& c : cases) expectParts(c, FindCISAdress(c.mode, c.text));
}

// The optional arguments limit the address first and the name second. The id must be recognised
// before the cut, since the five characters that remain, "76543", no longer hold the comma that
// identifies it.
TEST(FindCISAdress, CutsPartsAtTheBufferSizes) {
    const auto parts = FindCISAdress(1, "Joe Bloggs 76543,210", 5, 3);
    EXPECT_EQ(parts.address, "76543");
    EXPECT_EQ(parts.name, "Joe");
}

// Only kind 2 turns the last word of a plain text into the address; forum and newsgroup texts
// without an id stay names. A point that belongs to no id keeps the text together even in mail, so
// "Mr. Smith" is all name, unlike "J. Bloggs" in mode 2 of FindCISAdress.
TEST(SplitServiceId, SplitsTextsWithoutAtSign) {
    // `mode` is the message kind here: 1 forum, 2 mail, 3 newsgroup.
    const AddressCase cases[] = {
        {"name and id", 1, "Joe Bloggs 76543,210", "76543,210", "Joe Bloggs"},
        {"point becomes a comma", 3, "Joe Bloggs 76543.210", "76543,210", "Joe Bloggs"},
        {"blank behind the comma", 1, "76543, 210", "76543,210", ""},
        {"id alone", 1, "76543,210", "76543,210", ""},
        {"id in brackets behind a name", 1, "Joe Bloggs [76543,210]", "76543,210", "Joe Bloggs"},
        {"id in brackets alone", 1, "[76543,210]", "76543,210", ""},
        {"a name stays a name outside mail", 1, "Joe Bloggs", "", "Joe Bloggs"},
        {"mail splits at the last blank", 2, "Joe Bloggs> jbloggs", "jbloggs", "Joe Bloggs"},
        {"mail address behind a colon", 2, "Joe MCI:12345", "12345", "Joe"},
        {"mail single word", 2, "postmaster", "postmaster", ""},
        {"a point in a name is kept", 1, "Mr. Smith", "", "Mr. Smith"},
        {"a point in a mail name is kept", 2, "Mr. Smith", "", "Mr. Smith"},
        {"non-numeric part before the comma", 1, "Joe Bloggs x1,2", "", "Joe Bloggs x1,2"},
        {"too short for an id", 2, "1,2", "1,2", ""},
    };
    // AddressCase stores the mode as int for all its users, and the cast narrows it to the byte
    // this function takes. The values 1 to 3 lose nothing.
    for (const AddressCase& c : cases)
        expectParts(c, SplitServiceId(static_cast<std::uint8_t>(c.mode), c.text));
}

// Unlike SplitAddress, this one keeps the case of the address. If a forum line has no name, the
// part before the at sign serves as the name, and if that is empty too, the whole text does. The
// rows without an at sign follow the rules of the SplitServiceId table for the same kind.
TEST(ParseAddressLine, SeparatesAddressAndName) {
    // `mode` is the message kind: 1 forum, 2 mail, 3 newsgroup.
    const AddressCase cases[] = {
        {"name and address in brackets", 2, "Joe Bloggs <Joe@Example.com>", "Joe@Example.com", "Joe Bloggs"},
        {"quoted name", 1, "\"Joe Bloggs\" <joe@example.com>", "joe@example.com", "Joe Bloggs"},
        {"brackets first: name before the at sign", 1, "<joe@example.com>", "joe@example.com", "joe"},
        {"nothing before the at sign: whole text", 1, "<@example.com>", "@example.com", "<@example.com>"},
        {"gateway word with colon", 1, "Joe Bloggs INTERNET:joe@example.com", "joe@example.com",
         "Joe Bloggs"},
        {"gateway word at the start", 2, "INTERNET:joe@example.com", "joe@example.com", ""},
        {"name trailing bracket dropped", 1, "Joe> INTERNET:joe@example.com", "joe@example.com", "Joe"},
        {"name before a bare address", 3, "Joe Bloggs joe@example.com", "joe@example.com", "Joe Bloggs"},
        {"bare address: name before the at sign", 1, "  joe@example.com", "joe@example.com", "joe"},
        {"service id", 1, "Joe Bloggs 76543.210", "76543,210", "Joe Bloggs"},
        {"plain name in a forum", 1, "Joe Bloggs", "", "Joe Bloggs"},
        {"plain name in a mail", 2, "Joe Bloggs", "Bloggs", "Joe"},
    };
    for (const AddressCase& c : cases)
        expectParts(c, ParseAddressLine(static_cast<std::uint8_t>(c.mode), c.text));
}

// The address behind the opening bracket ends at the first closing bracket or after 60 characters,
// whichever comes first.
TEST(ParseAddressLine, TakesAtMostAFieldBehindTheBracket) {
    const std::string address = std::string(70, 'a') + "@example.com";
    // The closing bracket lies 82 characters behind the opening one and so outside the field. The
    // result must not depend on reaching it.
    EXPECT_EQ(ParseAddressLine(1, "Joe <" + address + ">").address, address.substr(0, 60));
    // A later closing bracket must not stretch the address to "a@b> more".
    EXPECT_EQ(ParseAddressLine(1, "Joe <a@b> more>").address, "a@b");
}

// Months are accepted in capitals or capitalised, in English or German, but not in small letters.
// Whatever forms no real date gives 0, including a day the month does not have.
TEST(ParseDate, ReadsEnglishAndGermanMonths) {
    struct Case {
        const char* name;
        long day, year;
        const char* month;
        // Mind the argument orders: rt::DATE takes month, day, year, whereas ParseDate takes day,
        // year, month.
        long expected;
    };
    // The escapes \xC4 and \xE4 are the capital and small a with diaeresis in the Windows code
    // page. Two-digit years change century between 79 and 80: 79 becomes 2079 and 80 becomes 1980.
    // Year 0 is tested with 29 February because 2000 is a leap year, so a wrong century would show
    // as a missing date.
    const Case cases[] = {
        {"capitals", 5, 1999, "JAN", rt::DATE(1, 5, 1999)},
        {"capitalised", 5, 1999, "Dec", rt::DATE(12, 5, 1999)},
        {"German March in capitals", 1, 2001, "M\xC4R", rt::DATE(3, 1, 2001)},
        {"German March capitalised", 1, 2001, "M\xE4r", rt::DATE(3, 1, 2001)},
        {"German May", 1, 2001, "Mai", rt::DATE(5, 1, 2001)},
        {"German October", 1, 2001, "OKT", rt::DATE(10, 1, 2001)},
        {"German December", 1, 2001, "Dez", rt::DATE(12, 1, 2001)},
        {"small letters are no month", 5, 1999, "jan", 0},
        {"unknown month", 5, 1999, "XYZ", 0},
        {"year 79 is 2079", 1, 79, "JAN", rt::DATE(1, 1, 2079)},
        {"year 80 is 1980", 1, 80, "JAN", rt::DATE(1, 1, 1980)},
        {"year 00 is 2000", 29, 0, "FEB", rt::DATE(2, 29, 2000)},
        {"29 February of a common year", 29, 1999, "FEB", 0},
        {"31 April", 31, 1999, "APR", 0},
        {"day 0", 0, 1999, "JAN", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDate(c.day, c.year, c.month), c.expected) << c.name;
}

// Date and time are judged separately. An hour of 25 loses only the time and keeps the date, but a
// failed date also gives time 0 even if the time could be read. Month names may be in small
// letters here, which ParseDate itself refuses.
TEST(ParseMailDate, ReadsTheKnownForms) {
    struct Case {
        const char* name;
        const char* text;
        // Selects a narrower set of forms: with the flag set, the long weekday row that otherwise
        // yields a date expects 0 for both values.
        bool pegasus;
        long date, time;
    };
    // Shared by most rows and by the check after the loop. The month comes first in the call.
    const long jan5 = rt::DATE(1, 5, 1999);
    // Zone details do not shift the result: the rows ending in "+0100" and "GMT" expect the same
    // 10:20:30 as those without a zone. Missing seconds count as 0.
    const Case cases[] = {
        {"weekday, one-digit day, four-digit year, seconds", "Tue, 5 Jan 1999 10:20:30 +0100", false, jan5,
         hms(10, 20, 30)},
        {"weekday, two-digit day", "Tue, 05 Jan 1999 10:20:30 GMT", false, jan5, hms(10, 20, 30)},
        {"leading blanks, small letters", "   tue, 5 jan 1999 10:20:30", false, jan5, hms(10, 20, 30)},
        {"DD-MON-YY hh:mm", "05-Jan-99 10:20", false, jan5, hms(10, 20, 0)},
        {"DD MON YYYY", "05 Jan 1999 10:20:30", false, jan5, hms(10, 20, 30)},
        {"D MON YYYY", "5 Jan 1999 10:20:30", false, jan5, hms(10, 20, 30)},
        {"D-MON-YY", "5-Jan-99 10:20", false, jan5, hms(10, 20, 0)},
        {"long weekday, day before the second comma", "Tuesday, January 05, 1999 10:20:30", false, jan5,
         hms(10, 20, 30)},
        {"long weekday, one-digit day", "Tuesday, Jan 5, 1999 10:20", false, jan5, hms(10, 20, 0)},
        {"two-digit year 79", "Fri, 5 Jan 79 10:20:30", false, rt::DATE(1, 5, 2079), hms(10, 20, 30)},
        {"two-digit year 80", "Sat, 5 Jan 80 10:20:30", false, rt::DATE(1, 5, 1980), hms(10, 20, 30)},
        {"German month", "Mo, 1 M\xE4r 2001 08:00:00", false, 0, 0},
        {"German month, DD MON YYYY", "01 M\xE4r 2001 08:00:00", false, rt::DATE(3, 1, 2001), hms(8, 0, 0)},
        {"Pegasus with weekday", "Tue, 5 Jan 1999 10:20:30", true, jan5, hms(10, 20, 30)},
        {"Pegasus, two-digit year", "5 Jan 99 10:20", true, jan5, hms(10, 20, 0)},
        {"Pegasus knows no long weekday", "Tuesday, January 05, 1999 10:20:30", true, 0, 0},
        {"time out of range keeps the date", "Tue, 5 Jan 1999 25:00:00", false, jan5, 0},
        {"no time", "Tue, 5 Jan 1999", false, jan5, 0},
        {"day the month lacks", "Tue, 31 Feb 1999 10:00:00", false, 0, 0},
        {"unknown month", "Tue, 5 Foo 1999 10:00:00", false, 0, 0},
        {"no known form", "yesterday", false, 0, 0},
        {"ctime form", "Tue Jan  5 10:20:30 1999", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto got = ParseMailDate(c.text, c.pegasus);
        EXPECT_EQ(got.date, c.date) << c.name;
        EXPECT_EQ(got.time, c.time) << c.name;
    }
    // ParseHeaderDate takes the text alone, without the flag, and has to manage a form with a
    // one-digit day and a two-digit year.
    EXPECT_EQ(ParseHeaderDate("5 Jan 99 10:20").date, jan5);
}

// Stands in for the MIME tools: the text behind "boundary=" from the start position.
std::string boundaryAfter(std::size_t start, std::string_view upper, std::string_view raw) {
    // The search runs in the upper-case copy so that the keyword matches in any case, but the
    // result is cut from the raw line, because boundaries are case-sensitive. Both views must
    // therefore have the same positions. `start` counts from 1, hence the minus 1; a start of 0
    // would wrap around and find nothing.
    const std::size_t at = upper.find("BOUNDARY=", start - 1);
    // An empty string tells the parser that no boundary was found. The 9 is the length of
    // "BOUNDARY=": with the keyword at index 31, the boundary starts at index 40. Quotes are not
    // removed, so the quoted row expects them in the result.
    return at == std::string_view::npos ? std::string() : std::string(raw.substr(at + 9));
}

// Field values are returned raw behind the colon, including the blank that follows it, and a
// repeated header overwrites the earlier value. Lines after the first blank one are never read as
// headers, even if they look like one.
TEST(ParseMailHeaders, ReadsTheBlockUpToTheFirstBlankLine) {
    struct Case {
        const char* name;
        std::vector<std::string_view> lines;
        bool ok;
        // Kind of the content: 1 for HTML, 2 for enriched text, 0 for the rest.
        int kind;
        const char* from;
        const char* to;
        const char* subject;
        const char* date;
        const char* boundary;
        std::size_t next;
    };
    // The two refusals behave differently. A newsgroups line stops the reading at once, so `next`
    // is that line itself. A multipart/mixed without a boundary is read to the blank line all the
    // same, and the subject after it is still filled in.
    const Case cases[] = {
        {"plain mail",
         {"From: Joe <joe@x>", "To: ann@y", "Subject: Hi", "Date: Tue, 5 Jan 1999 10:20:30", "", "body"},
         true,
         0,
         " Joe <joe@x>",
         " ann@y",
         " Hi",
         " Tue, 5 Jan 1999 10:20:30",
         "",
         6},
        {"blank line ends the block without a To line",
         {"From: joe@x", "", "To: not@header", ""},
         true,
         0,
         " joe@x",
         "",
         "",
         "",
         "",
         3},
        {"later line replaces earlier",
         {"Subject: one", "SUBJECT: two", ""},
         true,
         0,
         "",
         "",
         " two",
         "",
         "",
         4},
        {"no blank line", {"From: joe@x"}, true, 0, " joe@x", "", "", "", "", 2},
        {"news article", {"From: joe@x", "Newsgroups: a.b", "", "x"}, false, 0, " joe@x", "", "", "", "", 2},
        {"HTML", {"Content-Type: text/html; charset=x", ""}, true, 1, "", "", "", "", "", 3},
        {"enriched", {"Content-Type: text/enriched", ""}, true, 2, "", "", "", "", "", 3},
        {"boundary on the type line",
         {"Content-Type: multipart/mixed; boundary=XYZ", ""},
         true,
         0,
         "",
         "",
         "",
         "",
         "XYZ",
         3},
        {"boundary on a continuation line",
         {"Content-Type: multipart/mixed;", "\tboundary=\"a;b\"", ""},
         true,
         0,
         "",
         "",
         "",
         "",
         "\"a;b\"",
         4},
        {"multipart without boundary",
         {"Content-Type: multipart/mixed", "Subject: x", ""},
         false,
         0,
         "",
         "",
         " x",
         "",
         "",
         4},
        {"digest is no multipart", {"Content-Type: multipart/digest", ""}, true, 0, "", "", "", "", "", 3},
    };
    for (const Case& c : cases) {
        const auto got = ParseMailHeaders(c.lines, 1, boundaryAfter);
        EXPECT_EQ(got.ok, c.ok) << c.name;
        EXPECT_EQ(got.contentKind, c.kind) << c.name;
        EXPECT_EQ(got.from, c.from) << c.name;
        EXPECT_EQ(got.to, c.to) << c.name;
        EXPECT_EQ(got.subject, c.subject) << c.name;
        EXPECT_EQ(got.date, c.date) << c.name;
        EXPECT_EQ(got.boundary, c.boundary) << c.name;
        EXPECT_EQ(got.nextLine, c.next) << c.name;
    }
}

TEST(ParseMailHeaders, StartsAtTheGivenLine) {
    const std::vector<std::string_view> lines = {"From x@y Tue Jan  5 10:20:30 1999", "Subject: s", "", "b"};
    const auto got = ParseMailHeaders(lines, 2, boundaryAfter);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.subject, " s");
    EXPECT_EQ(got.nextLine, 4u);
}

// Position and limit count from 1, and the limit is the last position looked at. If there is no
// text up to the limit, the position stays where it was instead of moving to the end, so a caller
// cannot tell that case from "already on text" by the position alone.
TEST(SkipBlanks, StopsAtTheFirstByteAboveBlank) {
    struct Case {
        const char* name;
        std::string line;
        std::size_t pos, limit, expected;
    };
    // Byte 160 tests that bytes are compared as unsigned values: as a signed char it would be
    // negative and pass for a blank. The last row gives a limit of 9 for a line of two characters,
    // so the line's own length must bound the scan as well.
    const Case cases[] = {
        {"blanks then text", "  ab", 1, 4, 3},       {"already on text", "ab", 1, 2, 1},
        {"blanks and tabs only", " \t \t", 1, 4, 1}, {"byte 160 is text", "  \xA0x", 1, 4, 3},
        {"text beyond the limit", "   x", 1, 3, 1},  {"position at the limit", "   x", 4, 4, 4},
        {"limit beyond the line", "  ", 1, 9, 1},
    };
    for (const Case& c : cases) {
        std::size_t pos = c.pos;
        SkipBlanks(c.line, pos, c.limit);
        EXPECT_EQ(pos, c.expected) << c.name;
    }
}

// A single CR LF in the text shows that lone line feeds are not its line ends, and then nothing is
// converted. A separator at the very start is removed rather than turned into an empty line.
TEST(MakeCrLf, ConvertsTheSeparatorOnlyWhereItIsTheLineEnd) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string text;
        char separator;
        std::string expected;
    };
    // The s suffix is needed for the rows with NULs, since a string built from a plain literal
    // would end at the first NUL.
    const Case cases[] = {
        {"line feeds", "a\nb\nc", '\n', "a\r\nb\r\nc"},
        {"a CR LF anywhere leaves every lone LF", "a\nb\r\nc", '\n', "a\nb\r\nc"},
        {"NULs", "a\0b\0c"s, '\0', "a\r\nb\r\nc"},
        {"two characters stay", "a\0"s, '\0', "a\0"s},
        {"leading separator is removed", "\nab\nc", '\n', "ab\r\nc"},
        {"other separators stay", "a\rb\rc", '\r', "a\rb\rc"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        MakeCrLf(64'000, text, c.separator);
        EXPECT_EQ(text, c.expected) << c.name;
    }
    // The size limit applies to the converted text: the full result would be "abc", CR LF and
    // "def" with 8 characters, and the first 5 remain.
    std::string cut = "abc\ndef";
    MakeCrLf(5, cut, '\n');
    EXPECT_EQ(cut, "abc\r\n") << "cut at the size";
}

// Breaks and the codes @b and @l go at both ends, but blanks go only at the back: "  a" keeps its
// indent. Breaks inside the text and other codes such as @x are content and stay.
TEST(StripChar, TrimsLineBreaksAndLineCodesAtBothEnds) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"codes and breaks around a word", "\r\n@bword@l\r\n", "word"},
        {"only breaks", "\r\n\n\r", ""},
        {"inner breaks stay", "\na\r\nb\n", "a\r\nb"},
        {"blanks before the end break", "a  \r\n  ", "a"},
        {"leading blanks stay", "  a", "  a"},
        {"other @ codes stay", "@xa@y", "@xa@y"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        StripChar(1, 64'000, text);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// Both functions drop blanks in front of a converted break and trim the end of the text. The trim
// is not reported: "ab" with one final line feed comes back shortened although the result is
// false.
TEST(LineBreakConversions, TurnLineFeedsAndLineCodesIntoCrLf) {
    struct Case {
        const char* name;
        // Chooses the function under test: AtCodesToCrLf if true, LfToCrLf if false.
        bool atCodes;
        std::string text;
        bool converted;
        std::string expected;
    };
    // The code @b counts only directly before a line break and merges with it, so @b and one line
    // feed give one CR LF, not two. Before other text it is left in place.
    const Case cases[] = {
        {"blanks before a run of two", false, "a  \n\nb", true, "a\r\n\r\nb"},
        {"two lines", false, "ab\ncd\n", true, "ab\r\ncd"},
        {"last line feed left to the trim", false, "ab\n", false, "ab"},
        {"no line feed", false, "ab", false, "ab"},
        {"@b and one line feed", true, "a@b\nb", true, "a\r\nb"},
        {"@b and two line feeds", true, "a @b\n\nb", true, "a\r\n\r\nb"},
        {"@b and CR LF", true, "a@b\r\nb", true, "a\r\nb"},
        {"@l stays", true, "a@l\nb", false, "a@l\nb"},
        {"@b before other text stays", true, "a@bxyz", false, "a@bxyz"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::size_t length = 0;
        const bool converted =
            c.atCodes ? AtCodesToCrLf(1, 64'000, text, length) : LfToCrLf(1, 64'000, text, length);
        EXPECT_EQ(converted, c.converted) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
        // The length is compared only after a conversion; what a false result leaves in it is not
        // fixed here.
        if (converted) {
            EXPECT_EQ(length, c.expected.size()) << c.name;
        }
    }
}

// The gateway word counts only in capitals and as a separate word. A colon behind it is dropped
// with it, but a blank stays at the front of the address. Ids with a point get their comma here
// too.
TEST(CleanAddress, KeepsTheAddressBehindTheGatewayWord) {
    struct Case {
        const char* name;
        const char* address;
        const char* expected;
    };
    const Case cases[] = {
        {"gateway with colon", "INTERNET:joe@example.com", "joe@example.com"},
        {"gateway with blank", "INTERNET joe@example.com", " joe@example.com"},
        {"gateway word in small letters", "internet:joe@example.com", "internet:joe@example.com"},
        {"word inside another", "XINTERNET:joe@example.com", "XINTERNET:joe@example.com"},
        {"plain internet address", "joe@example.com", "joe@example.com"},
        {"service id with a point", "76543.210", "76543,210"},
        {"name", "Joe Bloggs", "Joe Bloggs"},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanAddress(c.address), c.expected) << c.name;
    // The input has 152 characters, so the cut at 100 removes the at sign as well.
    EXPECT_EQ(CleanAddress(std::string(150, 'a') + "@b").size(), 100u);
}

// Characters without a chosen counterpart, such as box drawing, become a blank and are not left as
// they are, because the same byte would show as an unrelated letter in Windows text. The result
// tells whether any byte was replaced.
TEST(OemConvert, TranslatesDosTextToWindowsText) {
    struct Case {
        const char* name;
        // Codes are kept as int because those above 127 may not fit into a signed char.
        int from, to;
    };
    const Case cases[] = {
        {"u with diaeresis", 129, 252}, {"o with stroke", 155, 248}, {"f with hook", 159, 131},
        {"macron", 238, 175},           {"soft hyphen", 240, 173},   {"capital A with diaeresis", 142, 196},
        {"box drawing", 196, 32},       {"shade", 176, 32},          {"dotless i", 213, 32},
        {"double low line", 242, '='},  {"degree sign", 248, 32},    {"no-break space", 255, 32},
    };
    for (const Case& c : cases) {
        std::string text(1, static_cast<char>(c.from));
        EXPECT_TRUE(OemConvert(text, 1)) << c.name;
        // Without the cast, 252 would read as -4 where char is signed and never match.
        EXPECT_EQ(static_cast<unsigned char>(text[0]), c.to) << c.name;
    }
    std::string ascii = "plain text";
    EXPECT_FALSE(OemConvert(ascii, ascii.size()));
    EXPECT_EQ(ascii, "plain text");
    // The string holds two equal bytes and the length is 1, so the second byte shows whether the
    // length is respected.
    std::string partly = "\x81\x81";
    EXPECT_TRUE(OemConvert(partly, 1));
    EXPECT_EQ(partly, "\xFC\x81") << "bytes beyond the length stay";
}

// Demands a capital "From ", a sender and a date, and allows further text behind the date. In
// contrast to HeaderKind, the sender needs no at sign, but a sender without a date is refused. A
// line quoted with ">" is body text.
TEST(IsMboxSeparator, NeedsASenderAndADate) {
    // These rows have no name of their own; the line itself labels a failure.
    const std::pair<const char*, bool> cases[] = {
        {"From joe@example.org Tue Jan  5 10:20:30 1999", true},
        {"From MAILER-DAEMON Sun Aug  7 11:40:37 2022 extra info", true},
        {"From - Tue Oct 02 00:26:47 2007", true},
        {"From time to time", false},
        {"From: joe@example.org", false},
        {"from joe@example.org Tue Jan  5 10:20:30 1999", false},
        {"From joe@example.org", false},
        {"From ", false},
        {">From joe@example.org Tue Jan  5 10:20:30 1999", false},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(IsMboxSeparator(line), expected) << line;
}

}  // namespace
