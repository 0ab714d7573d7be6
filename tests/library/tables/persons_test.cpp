// Persons: the name split, and the lookup or addition of a person by the pair of name and address
// inside the caller's transaction, on a database written through its tables.

#include "library/tables/persons.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"
#include "tests/library/tables/database_list_support.h"

namespace {

using namespace dblisttest;

// Checks how ParseName splits a full name into last and first name, and how AddPers finds or adds
// the person for a name and address. AddPers looks for a person string, the name, a blank and the
// address in upper case, and leaves the person in the global record PER, which the tests read.
// PLINK rows are aliases that lead from another person string to a person's identifier. Most tests
// go through addInTransaction, which begins a transaction, calls AddPers and commits if the
// transaction is still open.
TEST(ParseName, SplitsLastWordAndKeepsGenerationSuffixes) {
    struct Case {
        const char* name;
        std::string input;
        std::string last;
        std::string first;
    };
    // With 300 letters in front, the last word and the suffix lie beyond 255 characters and must
    // still be found. The first name is then cut to the 25 characters of its field.
    const std::string longFirst(300, 'a');
    // The spelling of a suffix decides: III and lll stay with the last name, while iii and Jr are
    // taken as last names themselves. The split falls at the last blank, so two blanks leave one
    // on the first name, "John ". A blank in the first position does not split, and " Cher" stays
    // whole.
    const Case cases[] = {
        {"two words", "John Smith", "Smith", "John"},
        {"three words", "John Q. Public", "Public", "John Q."},
        {"capital suffix", "John Smith III", "Smith III", "John"},
        {"suffix with l", "John Smith lll", "Smith lll", "John"},
        {"lower-case i is no suffix", "John Smith iii", "iii", "John Smith"},
        {"only the nine suffixes", "Smith Jr", "Jr", "Smith"},
        {"suffix IV", "Jane Doe IV", "Doe IV", "Jane"},
        {"suffix V", "Jane Doe V", "Doe V", "Jane"},
        {"suffix after one word", "Smith III", "Smith III", ""},
        {"one word", "Cher", "Cher", ""},
        {"two blanks", "John  Smith", "Smith", "John "},
        {"trailing blanks", "John Smith   ", "Smith", "John"},
        {"leading blank is not examined", " Cher", " Cher", ""},
        {"empty", "", "", ""},
        {"cut to the fields", "Maximilian-Alexander-Theodor Vandenberghe-Ruysdael-Oosterhuis",
         "Vandenberghe-Ruysdael-Oos", "Maximilian-Alexander-Theo"},
        {"over 255 characters", longFirst + " Smith", "Smith", std::string(25, 'a')},
        {"suffix over 255 characters", longFirst + " Smith II", "Smith II", std::string(25, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both results start with a letter in them, so the empty name shows that they are cleared
        // and not left alone.
        rt::Str<25> last = "x";
        rt::Str<25> first = "y";
        ParseName(c.input, last, first);
        // The expected text goes through Str<25> as well, so both sides follow the same rules on
        // length and blanks.
        EXPECT_EQ(last.view(), rt::Str<25>(c.last).view());
        EXPECT_EQ(first.view(), rt::Str<25>(c.first).view());
    }
}

// The name is a view into LASTNAME, which is also an output. ParseName must have taken the first
// name out before it overwrites that field with "Smith", or "John" would be lost.
TEST(ParseName, NameMayLieInTheResults) {
    PersonBuffer p{};
    p.LASTNAME = "John Smith";
    ParseName(p.LASTNAME.view(), p.LASTNAME, p.FIRSTNAME);
    EXPECT_EQ(p.LASTNAME.str(), "Smith");
    EXPECT_EQ(p.FIRSTNAME.str(), "John");
}

class AddPersTest : public DatabaseListTest {
  protected:
    // F1 is made and chosen before the tables are opened, so that Person and PLINK are created in
    // that directory.
    void SetUp() override {
        DatabaseListTest::SetUp();
        makeDir("data/F1");
        useDirectory("F1");
        OP_CLOSE(1, TABLE::Control, TABLE::Person, TABLE::PLINK);
    }
    void TearDown() override {
        // A test stopped by a failed ASSERT may leave its transaction open, and that has to end
        // before the base class cleans up.
        if (rt::inTransaction()) rt::ROLLBACK();
        DatabaseListTest::TearDown();
    }
    // Names both tables that AddPers may change: Person gains the new row, and PLINK loses an
    // alias whose person is missing.
    static void begin() {
        rt::LOGOUT(5, {&Person, &PLINK});
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    // AddPers rolls back by itself when it fails, so the commit depends on a transaction still
    // being open. The result is 0 for a person found or added and 1 for a failure.
    static std::uint8_t addInTransaction(const std::string& address, const std::string& name) {
        begin();
        const std::uint8_t r = AddPers(address, name);
        if (rt::inTransaction()) rt::COMMIT();
        return r;
    }
    static void addAlias(const std::string& personString, std::uint32_t id) {
        PLI = PLINKBuffer{};
        PLI.PERSONSTRING = personString;
        PLI.PERSONID = id;
        PLINK.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    // Uses the PLI buffer for the lookup, so its earlier contents are lost.
    static bool hasAlias(const std::string& personString) {
        PLI = PLINKBuffer{};
        PLI.PERSONSTRING = personString;
        PLINK.get(PLINKBuffer::StringKey);
        return rt::errorCode() == 0;
    }
};

// The counter holds the next identifier to give: from 300000 the new person gets 300000 and the
// counter moves to 300001. The second call differs in letter case alone, finds the same row and
// leaves counter and record count as they are.
TEST_F(AddPersTest, NewPairBecomesAPersonAndAnotherCaseFindsIt) {
    setCounter(300000);
    ASSERT_EQ(addInTransaction("jsmith@example.org", "John Smith  "), 0);
    EXPECT_EQ(PER.PERSONID, 300000u);
    EXPECT_EQ(PER.PERSONSTRING.str(), "JOHN SMITH JSMITH@EXAMPLE.ORG");
    EXPECT_EQ(PER.ADDRESS.str(), "jsmith@example.org");
    EXPECT_EQ(PER.LASTNAME.str(), "Smith");
    EXPECT_EQ(PER.FIRSTNAME.str(), "John");
    EXPECT_EQ(PER.FROMCOUNT, 0u);
    EXPECT_EQ(PER.LASTDATE, 0);

    ASSERT_EQ(addInTransaction("JSmith@Example.ORG", "JOHN smith"), 0);
    EXPECT_EQ(PER.PERSONID, 300000u);
    EXPECT_EQ(counter(), 300001u) << "a person found draws no identifier";
    EXPECT_EQ(Person.records(), 1);
}

// The blank between name and address is kept even when there is no name, so x@y becomes " X@Y".
TEST_F(AddPersTest, EmptyNameGivesAPersonStringStartingWithBlank) {
    ASSERT_EQ(addInTransaction("x@y", ""), 0);
    EXPECT_EQ(PER.PERSONSTRING.str(), " X@Y");
    EXPECT_TRUE(PER.LASTNAME.blank());
}

TEST_F(AddPersTest, AliasGivesItsPerson) {
    ASSERT_EQ(addInTransaction("jane@example.org", "Jane Doe"), 0);
    const std::uint32_t jane = PER.PERSONID;
    addAlias("J. DOE JANE@EXAMPLE.ORG", jane);
    // Read after Jane was added, since adding her drew a number; the alias lookup must not draw
    // another.
    const std::uint32_t before = counter();
    ASSERT_EQ(addInTransaction("jane@example.org", "J. Doe"), 0);
    EXPECT_EQ(PER.PERSONID, jane);
    EXPECT_EQ(PER.LASTNAME.str(), "Doe");
    EXPECT_EQ(counter(), before);
    EXPECT_TRUE(hasAlias("J. DOE JANE@EXAMPLE.ORG"));
}

// The alias names person 123, who does not exist. AddPers treats the pair as new, adds a person
// under a fresh identifier and deletes the alias, so that the string leads to one place again.
TEST_F(AddPersTest, AliasOfMissingPersonBecomesNewPersonAndAliasGoes) {
    addAlias("GHOST G@X", 123);
    ASSERT_EQ(addInTransaction("g@x", "Ghost"), 0);
    EXPECT_NE(PER.PERSONID, 123u);
    EXPECT_EQ(PER.PERSONSTRING.str(), "GHOST G@X");
    const std::uint32_t added = PER.PERSONID;
    EXPECT_FALSE(hasAlias("GHOST G@X"));
    // Clearing the record and setting just the identifier makes the get prove that the row is
    // stored and can be found through PersonKey.
    PER = PersonBuffer{};
    PER.PERSONID = added;
    Person.get(PersonBuffer::PersonKey);
    EXPECT_EQ(rt::errorCode(), 0);
}

// The same case as before but without begin: the answer is still 0, while the alias stays.
TEST_F(AddPersTest, AliasOfMissingPersonOutsideTransactionDeletesNothing) {
    addAlias("GHOST G@X", 123);
    ASSERT_EQ(AddPers("g@x", "Ghost"), 0);
    EXPECT_TRUE(hasAlias("GHOST G@X"));
}

TEST_F(AddPersTest, FailuresRollBackAndStoreNothing) {
    struct Case {
        const char* name;
        bool alias;      // the pair is known as the alias of a missing person
        bool noId;       // NextNr fails
        bool aliasHeld;  // another thread holds the alias, so its delete fails
    };
    const Case cases[] = {
        {"no identifier", false, true, false},
        {"no identifier for an alias", true, true, false},
        {"alias delete fails", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person.empty();
        PLINK.empty();
        rt::headless::reset();
        if (c.alias) addAlias("GHOST G@X", 123);
        // The largest 32-bit value leaves no next identifier, so NextNr fails. With 400000 it can
        // succeed, which leaves the held alias as the step that fails.
        setCounter(c.noId ? 0xFFFFFFFFu : 400000u);

        // Keeps the two threads in step: 1 once the other thread has the alias, 2 to let it go.
        std::atomic<int> stage{0};
        if (c.aliasHeld) {
            rt::start([&] {
                PLI = PLINKBuffer{};
                PLI.PERSONSTRING = "GHOST G@X";
                // The hold is requested first and applies to the get that follows. stage turns to
                // 1 after that, so AddPers does not start before the row is held.
                PLINK.hold();
                PLINK.get(PLINKBuffer::StringKey);
                stage = 1;
                while (stage == 1) rt::sleep(1);
                PLINK.release();
            });
            ASSERT_TRUE(rt::headless::waitFor([&] { return stage == 1; }));
        }
        begin();
        EXPECT_EQ(AddPers("g@x", "Ghost"), 1);
        EXPECT_FALSE(rt::inTransaction()) << "rolled back";
        // Must come before the wait below, which would otherwise never end while the other thread
        // loops on stage 1. Without such a thread it has no effect.
        stage = 2;
        rt::waitForAllThreads();
        EXPECT_EQ(Person.records(), 0);
        // The alias is still there after the failure, whether its delete was undone, refused or
        // not reached.
        EXPECT_EQ(PLINK.records(), c.alias ? 1 : 0);
        EXPECT_FALSE(boxes().empty());
        if (c.noId) {
            bool said = false;
            for (const auto& b : boxes())
                said = said || b.box.text.find("A new person ID could not be generated") != std::string::npos;
            EXPECT_TRUE(said);
        }
    }
}

}  // namespace
