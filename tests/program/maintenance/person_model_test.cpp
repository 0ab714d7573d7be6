// The person model's shared writes and the service address normalisation, on real tables.

#include <gtest/gtest.h>

#include "program/maintenance/maintenance.h"
#include "tests/program/maintenance/person_support.h"

namespace {

using namespace persontest;
using qy::maintenance::SortNameMatch;

// FixCISAddress returns 1 when it has rewritten the address and 0 when it leaves it untouched,
// which includes one already in the comma form.
TEST(FixCISAddressTest, ServiceIdsTakeOneForm) {
    const struct {
        const char* before;
        const char* after;
        int result;
    } cases[] = {
        {"12345.678", "12345,678", 1},
        {"12345. 678", "12345,678", 1},
        {"12345, 678", "12345,678", 1},
        {"[12345,678]", "12345,678", 1},
        {"[12345.678]", "12345,678", 1},
        {"12345.678@compuserve.com", "12345,678", 1},
        {"12345.678@CompuServe.COM", "12345,678", 1},
        {"12345.678@example.com", "12345.678@example.com", 0},
        {"1.2,345", "1.2,345", 0},
        {"a.b.cd", "a.b,cd", 1},
        {"12345.6", "12345.6", 0},
        {"[1234]", "[1234]", 0},
        {"1.2", "1.2", 0},
        {"", "", 0},
        {"12345,678", "12345,678", 0},
        {"ann@x.org", "ann@x.org", 0},
    };
    // The address goes in and comes back through the global person buffer. In "a.b.cd" only the
    // last dot becomes a comma. "12345.6" and "1.2", with a single character after the dot, stay
    // as they are, and "[1234]", without a separator, keeps its brackets.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        PER = PersonBuffer{};
        PER.ADDRESS = c.before;
        EXPECT_EQ(FixCISAddress(), c.result);
        EXPECT_EQ(PER.ADDRESS.str(), c.after);
    }
}

class PersonModelTest : public PersonTest {};

TEST_F(PersonModelTest, ALongLastNameIsCutToTenInMessagesAndKeptWholeInThePartnerField) {
    open(2);
    addPerson(501, "Abercrombie", "Ann", "ann@x.org");
    addPerson(502, "Other", "", "o@x.org");
    // Sender and receiver hold the name in ten characters, so "Abercrombie" is stored as
    // "ABERCROMBI", while the last pair holds the partner's name whole. The rename has to find the
    // row by the cut form.
    addMail(601, 80'001, "One", 501, "ABERCROMBI", 502, "OTHER", 501, "Abercrombie");
    addMail(602, 80'002, "Two", 502, "OTHER", 501, "ABERCROMBI", 501, "Abercrombie");
    long written = 0;
    ASSERT_TRUE(qy::maintenance::RenameSortNames(2, 501, "Abercrombie", "Montgomery-Smith", 7, written));
    EXPECT_EQ(written, 2);
    const auto all = mails();
    // "Montgomery-Smith" is cut to "Montgomery" as sender or receiver and stays whole as partner.
    // The other person's name is not touched.
    EXPECT_EQ(all.at(601), (Names{501, "Montgomery", 502, "OTHER", 501, "Montgomery-Smith"}));
    EXPECT_EQ(all.at(602), (Names{502, "OTHER", 501, "Montgomery", 501, "Montgomery-Smith"}));
}

// Both last names are cut to the same "Vanderbilt", so the name alone cannot tell the two persons
// apart and the id has to decide.
TEST_F(PersonModelTest, LastNamesEqualInTheirFirstTenCharactersFindOnlyTheirOwnMessages) {
    open(1);
    addPerson(501, "Vanderbilt-A", "", "a@x.org");
    addPerson(502, "Vanderbilt-B", "", "b@x.org");
    addPerson(503, "Keeper", "", "k@x.org");
    addMsg(701, 1, 1, "T", 501, "VANDERBILT", 502, "VANDERBILT", 80'001);
    addMsg(702, 1, 1, "T", 502, "VANDERBILT", 501, "VANDERBILT", 80'002);
    addMsg(703, 1, 1, "T", 502, "VANDERBILT", 503, "KEEPER", 80'003);
    long written = 0;
    ASSERT_TRUE(qy::maintenance::RepointMessages(1, 501, "Vanderbilt-A", 503, "Keeper",
                                                 SortNameMatch::Required, 8, written));
    // Person 501 sends 701 and receives 702, which makes two rows. Message 703 carries the same
    // cut name but belongs to 502.
    EXPECT_EQ(written, 2);
    const auto all = messages();
    EXPECT_EQ(all.at(701), (Names{503, "Keeper", 502, "VANDERBILT", 0, {}}));
    EXPECT_EQ(all.at(702), (Names{502, "VANDERBILT", 503, "Keeper", 0, {}}));
    // "KEEPER" is still in capitals; a rewritten row would show "Keeper", as 702 does.
    EXPECT_EQ(all.at(703), (Names{502, "VANDERBILT", 503, "KEEPER", 0, {}}));
}

// The survivor's sort name lies after the merged one's, so every rewritten row moves ahead of the
// walk that found it.
TEST_F(PersonModelTest, AWalkRewritingItsKeyVisitsEveryForumRowOnce) {
    open(1);
    addPerson(501, "Adams", "", "a@x.org");
    addPerson(502, "Zeta", "", "z@x.org");
    // Even numbers are sent by Adams and odd ones received, so 15 rows fall to each of the two
    // walks.
    for (std::uint32_t n = 1; n <= 30; ++n) {
        const bool sent = n % 2 == 0;
        addMsg(700 + n, 1, 1, "T", sent ? 501 : 9, sent ? "ADAMS" : "X", sent ? 9 : 501, sent ? "X" : "ADAMS",
               80'000 + static_cast<std::int32_t>(n));
    }
    long written = 0;
    ASSERT_TRUE(
        qy::maintenance::RepointMessages(1, 501, "Adams", 502, "Zeta", SortNameMatch::Ignored, 8, written));
    // A row met again would raise the count above 30, and one passed over would lower it.
    EXPECT_EQ(written, 30);
    EXPECT_EQ(sentBy("Zeta", 502).size(), 15u);
    EXPECT_EQ(receivedBy("Zeta", 502).size(), 15u);
    EXPECT_TRUE(sentBy("Adams", 501).empty());
    EXPECT_TRUE(receivedBy("Adams", 501).empty());
}

TEST_F(PersonModelTest, MailsNamingThePersonOutsideThePartnerFieldAreRepointedToo) {
    open(2, 500);
    addPerson(500, "Owner", "", "me@home.org");
    addPerson(501, "Adams", "", "a@x.org");
    addPerson(502, "Zeta", "", "z@x.org");
    // Adams is partner in all twenty mails, as sender in the odd ones and as receiver in the even
    // ones.
    for (std::uint32_t n = 1; n <= 20; ++n)
        addMail(600 + n, 80'000 + static_cast<std::int32_t>(n), "S", n % 2 ? 501 : 500,
                n % 2 ? "ADAMS" : "OWNER", n % 2 ? 500 : 501, n % 2 ? "OWNER" : "ADAMS", 501, "Adams");
    // The owner as partner of a mail from Adams: Adams is sender, not partner.
    addMail(650, 80'100, "Own", 501, "ADAMS", 500, "OWNER", 500, "Owner");
    long written = 0;
    ASSERT_TRUE(
        qy::maintenance::RepointMessages(2, 501, "Adams", 502, "Zeta", SortNameMatch::Ignored, 8, written));
    // The twenty mails with Adams as partner and the one that names Adams just as sender. A search
    // by partner alone would stop at 20.
    EXPECT_EQ(written, 21);
    for (const auto& [id, names] : mails()) {
        SCOPED_TRACE(id);
        EXPECT_NE(names.from, 501u);
        EXPECT_NE(names.to, 501u);
        EXPECT_NE(names.pair, 501u);
        // Mail 650 keeps the owner as partner, so the new name is expected only where the partner
        // is now 502.
        if (names.pair == 502) {
            EXPECT_EQ(names.pairAlpha, "Zeta");
        }
    }
    EXPECT_EQ(mails().at(650), (Names{502, "Zeta", 500, "OWNER", 500, "Owner"}));
}

TEST_F(PersonModelTest, MovedAliasesKeepOneRowPerText) {
    open(1);
    addAlias("ANN 1", 501);
    addAlias("ANN 2", 501);
    addAlias("ANN OWN", 502);
    long written = 0;
    // The text passed in is to belong to the new person as well. Person 502 already has "ANN OWN",
    // so no second row appears, and the count covers the two moved aliases.
    ASSERT_TRUE(qy::maintenance::MoveAliases(501, 502, "ANN OWN", 8, written));
    EXPECT_EQ(written, 2);
    EXPECT_EQ(aliases(),
              (std::map<std::string, std::uint32_t>{{"ANN 1", 502}, {"ANN 2", 502}, {"ANN OWN", 502}}));
    // Here "ANN NEW" does not exist yet and is added, so the three moved rows become four, all
    // owned by 503.
    ASSERT_TRUE(qy::maintenance::MoveAliases(502, 503, "ANN NEW", 8, written));
    EXPECT_EQ(aliases().at("ANN NEW"), 503u);
    EXPECT_EQ(aliases().size(), 4u);
    long deleted = 0;
    ASSERT_TRUE(qy::maintenance::DeleteAliases(503, 8, deleted));
    EXPECT_EQ(deleted, 4);
    EXPECT_TRUE(aliases().empty());
}

}  // namespace
