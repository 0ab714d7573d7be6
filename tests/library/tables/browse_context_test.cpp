// The browse context stores: what a window beside a browse fetches is what the browse stored last,
// each kind of browse keeps its own, and groups of other lengths are cut or padded as texts.

#include "library/tables/browse_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

MsgBrowseContext forumContext() {
    MsgBrowseContext c;
    c.SORTORDER = 4;
    c.MAXNUMBER = 1234;
    c.XMSGID = 250'017;
    c.XTHREADALPHA = "GARDEN";
    c.XTHREADNUMBER = 250'003;
    c.XSECSYSID = 9;
    c.XSENDID = 250'100;
    c.XSENDERALPHA = "SMITH";
    c.XRECEIVEID = 250'101;
    c.XRECEIVERALPHA = "JONES";
    c.XSINDEXID = 77;
    c.XTOPICSID = 88;
    return c;
}

MailBrowseContext mailContext() {
    MailBrowseContext c;
    c.SORTORDER = 3;
    c.MAXNUMBER = 42;
    c.XMAILID = 260'001;
    c.XPAIRALPHA = "Fairweather";
    c.XPAIRID = 260'500;
    c.XSENDID = 260'501;
    c.XSENDERALPHA = "FAIRWEATHE";
    c.XRECEIVEID = 260'502;
    c.XRECEIVERALPHA = "OWNER";
    c.XSINDEXID = 5;
    c.XTOPICSID = 6;
    return c;
}

template <class Group>
bool same(const Group& a, const Group& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs first in its process (each test is a process of its own): nothing was stored yet.
TEST(BrowseContextTest, AFetchBeforeAnyStoreIsEmpty) {
    MsgBrowseContext forum = forumContext();
    Context(3, forum);
    EXPECT_EQ(forum.SORTORDER, 0);
    EXPECT_EQ(forum.XMSGID, 0u);
    EXPECT_EQ(forum.XTHREADNUMBER, 0u);
    EXPECT_EQ(forum.XSENDID, 0u);
    EXPECT_TRUE(forum.XTHREADALPHA.blank());
    EXPECT_TRUE(forum.XRECEIVERALPHA.blank());
    MailBrowseContext mail = mailContext();
    MailContext(3, mail);
    EXPECT_EQ(mail.SORTORDER, 0);
    EXPECT_EQ(mail.XMAILID, 0u);
    EXPECT_EQ(mail.XPAIRID, 0u);
    EXPECT_TRUE(mail.XPAIRALPHA.blank());
}

TEST(BrowseContextTest, EachKindOfBrowseKeepsItsOwnContext) {
    MsgBrowseContext forum = forumContext();
    Context(2, forum);
    MailBrowseContext mail = mailContext();
    MailContext(2, mail);

    MsgBrowseContext forumBack;
    Context(3, forumBack);
    EXPECT_TRUE(same(forumBack, forumContext())) << "the mail store left it alone";
    MailBrowseContext mailBack;
    MailContext(3, mailBack);
    EXPECT_TRUE(same(mailBack, mailContext()));

    // A second store of one kind replaces only that kind.
    forum.XMSGID = 1;
    Context(2, forum);
    MailContext(3, mailBack);
    EXPECT_TRUE(same(mailBack, mailContext()));
    Context(3, forumBack);
    EXPECT_EQ(forumBack.XMSGID, 1u);
}

TEST(BrowseContextTest, OperationsOtherThanStoreAndFetchChangeNothing) {
    MsgBrowseContext stored = forumContext();
    Context(2, stored);
    for (std::uint8_t op : {0, 1, 4, 255}) {
        SCOPED_TRACE(op);
        MsgBrowseContext other;
        other.SORTORDER = 9;
        other.XMSGID = 5;
        const MsgBrowseContext before = other;
        Context(op, other);
        EXPECT_TRUE(same(other, before)) << "the caller's group";
        MsgBrowseContext back;
        Context(3, back);
        EXPECT_TRUE(same(back, forumContext())) << "the store";
    }
    Context(3, sizeof stored, nullptr);  // no group: nothing to do
}

TEST(BrowseContextTest, GroupsOfOtherLengthsAreCutOrPaddedWithBlanks) {
    // A short group: the rest of the store becomes blanks.
    const std::string shortGroup =
        "\x02"
        "ABCD";
    Context(2, shortGroup.size(), const_cast<char*>(shortGroup.data()));
    std::string back(63, '\0');
    Context(3, back.size(), back.data());
    EXPECT_EQ(back, shortGroup + std::string(63 - shortGroup.size(), ' '));

    // A longer caller's group gets the store and blanks after it; a shorter one its first bytes.
    MailBrowseContext mail = mailContext();
    MailContext(2, mail);
    std::string wide(80, 'x');
    MailContext(3, wide.size(), wide.data());
    EXPECT_EQ(wide.substr(0, 74), std::string(reinterpret_cast<const char*>(&mail), 74));
    EXPECT_EQ(wide.substr(74), std::string(6, ' '));
    std::string narrow(5, 'x');
    MailContext(3, narrow.size(), narrow.data());
    EXPECT_EQ(narrow, std::string(reinterpret_cast<const char*>(&mail), 5));
}

}  // namespace
