/*
 * Checks that list format texts are parsed into columns and written back as text. A table of
 * formats is parsed, its columns are compared value by value, and the text written from the result
 * must equal the input or a given canonical form. A second test parses the written text again and
 * compares the two results, which covers field numbers and tree flags. The last one feeds in
 * broken texts, for which the parser must return no value.
 */
#include "runtime/ui/list_format.h"

#include <gtest/gtest.h>

namespace {

struct Col {
    int width;
    char align;
    int indent;  // -99: none given
    std::string header;
    std::string picture;
    std::string flags;  // |, M, *, I, T in the order they are set
    int fields;         // queue fields the column takes
};

struct Case {
    const char* name;
    const char* format;
    std::vector<Col> columns;
    const char* canonical;  // nullptr: the format itself
};

// Puts the flags in a fixed order, so a comparison does not depend on the order of the modifiers
// in the format.
std::string flagsOf(const rt::ListColumn& c) {
    std::string s;
    if (c.rightBorder) s += '|';
    if (c.resizable) s += 'M';
    if (c.colors) s += '*';
    if (c.icon) s += 'I';
    if (c.tree) s += 'T';
    return s;
}

TEST(ListFormat, ColumnsOfTheSystemsFormats) {
    const Case cases[] = {
        {"MailBrowse",
         "40L(2)|M*~Date~C(0)@D17@20L(2)|M*~Time~C(0)@T7@115L(2)|M*~Subject~C(0)@s50@",
         {{40, 'L', 2, "Date", "@D17", "|M*", 5},
          {20, 'L', 2, "Time", "@T7", "|M*", 5},
          {115, 'L', 2, "Subject", "@s50", "|M*", 5}},
         nullptr},
        {"ForumSectionColumnWithoutResize",
         "120L(2)|M*~Thread~C(0)@s50@100L(2)|*~Section~@s30@",
         {{120, 'L', 2, "Thread", "@s50", "|M*", 5}, {100, 'L', 2, "Section", "@s30", "|*", 5}},
         nullptr},
        {"ThreadTree", "800L*IT@s200@", {{800, 'L', -99, "", "@s200", "*IT", 7}}, nullptr},
        {"PlainColumnsWithoutHeaders",
         "50L@s50@20R(1)@n6@",
         {{50, 'L', -99, "", "@s50", "", 1}, {20, 'R', 1, "", "@n6", "", 1}},
         nullptr},
        {"LowerCaseModifiersReadAsCapitals",
         "30l(2)|m~Name~@s30@",
         {{30, 'L', 2, "Name", "@s30", "|M", 1}},
         "30L(2)|M~Name~@s30@"},
        {"HeaderAlignedLeftIsTheDefault",
         "30L~Name~L@s30@",
         {{30, 'L', -99, "Name", "@s30", "", 1}},
         "30L~Name~@s30@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = rt::parseListFormat(c.format);
        ASSERT_TRUE(f.has_value());
        ASSERT_EQ(f->columns.size(), c.columns.size());
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            const rt::ListColumn& got = f->columns[i];
            const Col& want = c.columns[i];
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.align, want.align);
            EXPECT_EQ(got.indent.value_or(-99), want.indent);
            EXPECT_EQ(got.header.value_or(""), want.header);
            EXPECT_EQ(got.picture, want.picture);
            EXPECT_EQ(flagsOf(got), want.flags);
            // A plain column takes one field. Colours add four, an icon and a tree level one each,
            // so "|M*" gives 1 + 4 = 5 and "*IT" gives 1 + 4 + 1 + 1 = 7.
            EXPECT_EQ(got.fieldCount(), want.fields);
        }
        EXPECT_EQ(rt::formatString(*f), c.canonical ? c.canonical : c.format);
    }
}

TEST(ListFormat, FieldNumbersAndTreeFlagsSurviveTheRoundTrip) {
    const auto f = rt::parseListFormat("60L(2)T(R)~Node~@s60@#3#");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->columns[0].field, 3);
    EXPECT_EQ(f->columns[0].treeFlags, "R");
    // Compares the parsed results and not the texts, so the writer may choose another spelling as
    // long as it reads back the same.
    EXPECT_EQ(rt::parseListFormat(rt::formatString(*f)), f);
}

TEST(ListFormat, MalformedTextsAreNoFormat) {
    const char* bad[] = {
        "",             // nothing
        "L(2)~Date~",   // no width
        "40L(2~Date~",  // indent never closed
        "40L~Date",     // header never closed
        "40L@D17",      // picture never closed
        "40L#0#",       // field numbers start at 1
        "40L!",         // unknown modifier
    };
    for (const char* text : bad) EXPECT_FALSE(rt::parseListFormat(text).has_value()) << text;
}

}  // namespace
