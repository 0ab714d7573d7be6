// The small services of the windows: stopwatches and the type-ahead text against the test clock,
// progress scaling, the date and time formats of the general settings in a scratch Control table,
// and the instruction pages.

#include "library/tables/window_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "runtime/core/date.h"
#include "runtime/core/keys.h"
#include "runtime/core/picture.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/tables_support.h"

namespace {

namespace hl = rt::headless;

// A clock value: hundredths after midnight plus one.
constexpr long at(long h, long m, long s, long hundredths = 0) {
    // Midnight is 1, not 0, and the last hundredth of a day is at(23, 59, 59, 99) = 8,640,000. Ten
    // o'clock is 3,600,001.
    return h * 360'000 + m * 6'000 + s * 100 + hundredths + 1;
}

// Dates are day numbers, so kDay + 1 is the next day.
const long kDay = rt::DATE(3, 14, 2001);

// Date and time are set together, and the tests count on the clock standing still until the next
// call.
void setClock(long date, long time) { rt::setTestClock(rt::TestClock{date, time}); }

// ---------------------------------------------------------------------------------------------
// StartStop

class Stopwatches : public ::testing::Test {
  protected:
    // The stopwatches and the test clock outlive a test, so both are cleared here to keep one
    // test's starts and time out of the next.
    void TearDown() override {
        StartStop(0);
        rt::setTestClock(std::nullopt);
    }
};

TEST_F(Stopwatches, ElapsedWholeSecondsAcrossMidnightAndDays) {
    struct Case {
        const char* name;
        long startDate, startTime, stopDate, stopTime;
        std::int32_t seconds;
    };
    // Half a second to 1.49 seconds is 99 hundredths, which is cut to 0. Across midnight the time
    // of day falls from 8,634,001 to 6,001; with the day's 8,640,000 added, 12,000 hundredths or
    // 120 seconds remain.
    const Case cases[] = {
        {"SameDay", kDay, at(10, 0, 0), kDay, at(10, 0, 30), 30},
        {"HundredthsAreCutOff", kDay, at(10, 0, 0, 50), kDay, at(10, 0, 1, 49), 0},
        {"NoTimeAtAll", kDay, at(8, 0, 0), kDay, at(8, 0, 0), 0},
        {"AcrossMidnight", kDay, at(23, 59, 0), kDay + 1, at(0, 1, 0), 120},
        {"NextDayAfterTheStartTime", kDay, at(10, 0, 0), kDay + 1, at(11, 0, 0), 25 * 3600},
        {"ThreeDaysLater", kDay, at(23, 59, 0), kDay + 3, at(0, 1, 0), 120 + 2 * 86'400},
        {"AcrossTheYearsEnd", rt::DATE(12, 31, 2000), at(23, 0, 0), rt::DATE(1, 1, 2001), at(1, 0, 0), 7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setClock(c.startDate, c.startTime);
        // Every case uses stopwatch 7 without clearing it, so a new start must replace the one
        // before. Starting returns 0.
        EXPECT_EQ(StartStop(1, 7), 0);
        setClock(c.stopDate, c.stopTime);
        EXPECT_EQ(StartStop(2, 7), c.seconds);
    }
}

TEST_F(Stopwatches, TwentyIndependentStopwatchesAndNoOthers) {
    for (std::uint8_t n = 1; n <= 20; ++n) {
        // Stopwatch n starts n seconds after nine, so each has its own elapsed time at 9:01:00: 59
        // seconds for the first, 40 for the twentieth. A shared start would give equal results.
        setClock(kDay, at(9, 0, n));
        StartStop(1, n);
    }
    setClock(kDay, at(9, 1, 0));
    EXPECT_EQ(StartStop(2, 1), 59);
    EXPECT_EQ(StartStop(2, 20), 40);
    EXPECT_EQ(StartStop(2, 1), 59) << "stopping again measures from the same start";
    // Numbers next to the range 1 to 20 and the largest possible one: neither a start nor a stop
    // does anything for them but return 0.
    for (std::uint8_t n : {0, 21, 255}) {
        EXPECT_EQ(StartStop(1, n), 0);
        EXPECT_EQ(StartStop(2, n), 0);
    }
    EXPECT_EQ(StartStop(3, 1), 0);

    // Clearing all forgets every start: a cleared stopwatch measures nothing until started again.
    StartStop(0);
    EXPECT_EQ(StartStop(2, 5), 0);
    EXPECT_EQ(StartStop(2, 20), 0);
    // The clock still stands at 9:01:00 here, so ten seconds pass until the stop.
    StartStop(1, 5);
    setClock(kDay, at(9, 1, 10));
    EXPECT_EQ(StartStop(2, 5), 10);
}

// ---------------------------------------------------------------------------------------------
// CalcMax

TEST(CalcMax, SmallestDivisorThatBringsTheCountWithin32767) {
    struct Case {
        const char* name;
        double count;
        std::int32_t divisor;
        std::int16_t scaled;
    };
    // The divisor is the count over 32,767 rounded up, but at least 1, and the scaled value is cut
    // toward zero. 65,535 is just over twice the limit, so it needs 3 and gives 21,845; 1,000,000
    // needs 31 and gives 32,258. Negative counts are not divided, only held at -32,768, and a
    // count that isn't finite gives 1 and 0.
    const Case cases[] = {
        {"Zero", 0, 1, 0},
        {"Small", 1234, 1, 1234},
        {"Fraction", 10.9, 1, 10},
        {"Exactly32767", 32'767, 1, 32'767},
        {"OneMore", 32'768, 2, 16'384},
        {"TwiceTheMost", 65'534, 2, 32'767},
        {"JustAboveTwice", 65'535, 3, 21'845},
        {"HundredThousand", 100'000, 4, 25'000},
        {"ThreeTimesTheMost", 98'301, 3, 32'767},
        {"CutTowardZero", 98'302, 4, 24'575},
        {"AMillionMessages", 1'000'000, 31, 32'258},
        {"HugeCount", 1e12, 30'518'510, 32'766},
        {"Negative", -5, 1, -5},
        {"FarNegativeIsCut", -100'000, 1, -32'768},
        {"NotANumber", std::nan(""), 1, 0},
        {"Infinite", std::numeric_limits<double>::infinity(), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither output may keep this value: no row expects -1, so an output that was not written
        // fails the comparison.
        std::int32_t divisor = -1;
        std::int16_t scaled = -1;
        CalcMax(c.count, divisor, scaled);
        EXPECT_EQ(divisor, c.divisor);
        EXPECT_EQ(scaled, c.scaled);
    }
}

// ---------------------------------------------------------------------------------------------
// Settings in a scratch program directory

class WithSettings : public tablestest::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        Mem.Net = sys();
        makeDir("CFG");
        // Loads the settings, and so comes after the directory has been set up. setItem and the
        // services under test work on what is loaded here.
        ASSERT_EQ(Konfig(1), 1);
    }
    void TearDown() override {
        // Goes back to the real clock, which tests that never set one rely on.
        rt::setTestClock(std::nullopt);
        OP_CLOSE(4, TABLE::Control);
        TablesTest::TearDown();
    }
    // Changes the loaded settings only; a test that wants the value in the file must also call
    // Konfig(4).
    static void setItem(std::uint8_t item, std::int32_t value) { ASSERT_EQ(Konfig(2, item, value), 1); }
};

// ---------------------------------------------------------------------------------------------
// IncrementStep

class TypeAhead : public WithSettings {
  protected:
    // Each test types on a day of its own, so that no text of an earlier test goes on.
    void SetUp() override {
        WithSettings::SetUp();
        // Static, so it goes on counting over all tests of this fixture in the process: the first
        // runs ten days after kDay, the second twenty. The typed text is kept between calls to
        // IncrementStep and would otherwise reach into the next test.
        static long days = 0;
        day_ = kDay + ++days * 10;
        now_ = at(12, 0, 0);
        setClock(day_, now_);
    }
    // Well beyond any delay: the next key starts a new text.
    void pause() { advance(10 * 60 * 100); }
    // The time is not carried over into the next day, so a test must stay below 8,640,001. The
    // longest run, 35 pauses of 60,000 from noon, ends at 6,420,001.
    void advance(long hundredths) {
        now_ += hundredths;
        setClock(day_, now_);
    }
    // The type-ahead text after `keycode`, or "(not taken)".
    static std::string key(int keycode, std::size_t length = 10) {
        // The '#' filling shows whether the whole length was written: a short text must come back
        // padded with blanks, with no '#' left.
        std::string text(length, '#');
        if (!IncrementStep(length, text.data(), keycode)) return "(not taken)";
        return text;
    }
    static std::string typed(const char* keys) {
        std::string last;
        for (const char* k = keys; *k; ++k) last = key(*k);
        return last;
    }
    // Gives the expected text the ten characters that key returns by default.
    static std::string padded(std::string s) {
        s.resize(10, ' ');
        return s;
    }

    long day_ = 0;
    long now_ = 0;
};

TEST_F(TypeAhead, TakesTheKeysOfTheTypeAheadAndNoOthers) {
    struct Case {
        const char* name;
        int keycode;
        char taken;  // 0 when the key is not taken
    };
    // The rows stand at the edges of each accepted range and just outside. The shifted codes lie
    // 256 above the character they give, as 304 - 256 = 48 for '0'; those from 1328 on lie 1280
    // above. The digits of the keypad count, but its operators and its shifted digits do not.
    const Case cases[] = {
        {"Digit0", '0', '0'},
        {"Digit9", '9', '9'},
        {"KeypadDigit0IsADigit", rt::key::keypad(0), '0'},
        {"KeypadDigit9IsADigit", rt::key::keypad(9), '9'},
        {"Colon", ':', ':'},
        {"At", '@', '@'},
        {"LetterA", 'A', 'A'},
        {"LetterZ", 'Z', 'Z'},
        {"Space", rt::key::kSpace, ' '},
        {"ShiftDigit0", 304, '0'},
        {"ShiftA", rt::key::shift('A'), 'A'},
        {"ShiftZ", 346, 'Z'},
        {"First1328", 1328, '0'},
        {"Last1337", 1337, '9'},
        {"Code362", 362, 'j'},
        {"Code367", 367, 'o'},
        {"Code1386", 1386, 'j'},
        {"Code1391", 1391, 'o'},
        {"Slash", '/', 0},
        {"OpeningBracket", 91, 0},
        {"KeypadMultiply", rt::key::kKeypadMultiply, 0},
        {"KeypadPoint", rt::key::kKeypadPoint, 0},
        {"ShiftSlash", 303, 0},
        {"AfterShiftZ", 347, 0},
        {"Before1328", 1327, 0},
        {"After1337", 1338, 0},
        {"Code361", 361, 0},
        {"CtrlA", rt::key::ctrl('A'), 0},
        {"AltA", rt::key::alt('A'), 0},
        {"ShiftKeypad1", rt::key::shift(rt::key::keypad(1)), 0},
        {"Enter", rt::key::kEnter, 0},
        {"Backspace", rt::key::kBackspace, 0},
        {"Down", rt::key::kDown, 0},
        {"F1", rt::key::kF1, 0},
        {"NoKey", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the text of the row before, so a key that is taken must stand alone.
        pause();
        EXPECT_EQ(key(c.keycode), c.taken ? padded(std::string(1, c.taken)) : "(not taken)");
    }
}

TEST_F(TypeAhead, KeysWithinTheDelayAreAppendedAndAPauseStartsAgain) {
    struct Step {
        long after;  // hundredths since the key before
        char key;
        const char* text;
    };
    struct Case {
        const char* name;
        // The setting is in tenths and the steps are in hundredths, so a delay of 15 allows a gap
        // of 150.
        std::int32_t delay;  // general item 3, tenths
        std::vector<Step> steps;
    };
    // A gap equal to the delay still appends: 150 does, 151 starts again. Settings over 35 count
    // as 15, so with 50 a gap of 400 starts a new text although 500 would have been allowed. Once
    // ten characters are held, a further key is taken but adds nothing.
    const Case cases[] = {
        {"COM", 15, {{0, 'C', "C"}, {50, 'O', "CO"}, {50, 'M', "COM"}}},
        {"DelayCountsFromTheLastKey", 15, {{0, 'C', "C"}, {140, 'O', "CO"}, {140, 'M', "COM"}}},
        {"ExactlyTheDelayStillAppends", 15, {{0, 'C', "C"}, {150, 'O', "CO"}}},
        {"APauseRestarts", 15, {{0, 'C', "C"}, {50, 'O', "CO"}, {151, 'M', "M"}, {10, 'E', "ME"}}},
        {"LongerDelay", 30, {{0, 'C', "C"}, {290, 'O', "CO"}, {301, 'M', "M"}}},
        {"DelayAbove35Becomes15", 50, {{0, 'C', "C"}, {100, 'O', "CO"}, {400, 'M', "M"}}},
        {"Delay35IsKept", 35, {{0, 'C', "C"}, {340, 'O', "CO"}}},
        {"Delay36Becomes15", 36, {{0, 'C', "C"}, {151, 'O', "O"}}},
        {"TenCharactersAtMost",
         15,
         {{0, 'A', "A"},
          {1, 'B', "AB"},
          {1, 'C', "ABC"},
          {1, 'D', "ABCD"},
          {1, 'E', "ABCDE"},
          {1, 'F', "ABCDEF"},
          {1, 'G', "ABCDEFG"},
          {1, 'H', "ABCDEFGH"},
          {1, 'I', "ABCDEFGHI"},
          {1, 'J', "ABCDEFGHIJ"},
          {1, 'K', "ABCDEFGHIJ"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting must be changed before the pause and the first key, because the delay is
        // read only when a new text starts.
        setItem(3, c.delay);
        pause();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(std::string(1, s.key));
            advance(s.after);
            EXPECT_EQ(key(s.key), padded(s.text));
        }
    }
}

TEST_F(TypeAhead, TheDelayIsReadAgainOnlyWhenANewTextStarts) {
    setItem(3, 15);
    EXPECT_EQ(key('C'), padded("C"));
    setItem(3, 30);
    // 200 is over the 150 that the running text began with, though under the new 300, so 'O'
    // starts afresh. That text reads the new delay, and 290 then appends.
    advance(200);
    EXPECT_EQ(key('O'), padded("O")) << "the text began with a delay of 15";
    advance(290);
    EXPECT_EQ(key('M'), padded("OM")) << "the new text read 30";
}

TEST_F(TypeAhead, AKeyJustAfterMidnightFollowsOneJustBefore) {
    setItem(3, 15);
    setClock(day_, at(23, 59, 59, 50));
    EXPECT_EQ(key('C'), padded("C"));
    // From 23:59:59.50 to 0:00:00.20 is 70 hundredths, within the delay. The next key comes a day
    // less 10 hundredths later, and comparing the time of day alone would take it for an earlier
    // one.
    setClock(day_ + 1, at(0, 0, 0, 20));
    EXPECT_EQ(key('O'), padded("CO"));
    // The next day at an earlier hour is long after, not before.
    setClock(day_ + 2, at(0, 0, 0, 10));
    EXPECT_EQ(key('M'), padded("M"));
    // A clock set back starts a new text too.
    setClock(day_ + 2, at(0, 0, 0, 5));
    // The clock is now 5 hundredths behind the last key. A negative gap must not count as a short
    // one.
    EXPECT_EQ(key('E'), padded("E"));
}

TEST_F(TypeAhead, TheTextIsCopiedAtTheCallersLength) {
    setItem(3, 15);
    // The clock doesn't move in this test, so all keys belong to one text. The caller's length
    // limits only the copy: the third key still shows "CO", but the text held is "COM", as the
    // fourth key's "COME" proves.
    EXPECT_EQ(key('C', 2), "C ");
    EXPECT_EQ(key('O', 2), "CO");
    EXPECT_EQ(key('M', 2), "CO");
    EXPECT_EQ(key('E', 40), "COME" + std::string(36, ' '));
    rt::Str<100> description;
    description = "old text";
    EXPECT_EQ(IncrementStep(100, description.data(), '/'), 0);
    EXPECT_EQ(description, "old text") << "a key not taken leaves the caller's text alone";
}

TEST_F(TypeAhead, TypingIntoAListTakesTheKeyOfTheEvent) {
    constexpr int kList = 1;
    setItem(3, 15);
    std::vector<std::string> texts;  // written by the window's thread, read after it ended
    const int t = rt::start([&] {
        using namespace rt::build;
        rt::Str<10> locator;
        rt::Window win(
            window("Names", {0, 0, 100, 80}).add(list(kList, {0, 0, 100, 80}, "80L(2)~Name~@s20@").imm()));
        win.open();
        while (win.accept()) {
            // This form of IncrementStep gets no key code and takes the key from the event being
            // handled, so it is called inside the window's own event loop.
            if (rt::EVENT() == rt::event::Locate && IncrementStep(locator)) texts.push_back(locator.str());
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Names");
    for (int k : {'C', 'O', 'M'}) {
        // Waiting after each key lets the window deal with it before the next is pressed. The test
        // clock stands still, so the delay can't run out in between however slow the run is.
        ASSERT_TRUE(hl::pressKey(win, kList, k));
        ASSERT_TRUE(hl::waitIdle(t));
    }
    rt::requestClose(t);
    // The list of texts has no lock; it may be read only after the window's thread has ended.
    rt::waitForAllThreads();
    EXPECT_EQ(texts, (std::vector<std::string>{"C", "CO", "COM"}));
}

// ---------------------------------------------------------------------------------------------
// SetDate and SetTime

class DisplayFormats : public WithSettings {};

TEST_F(DisplayFormats, DateAndTimeFormatsOfEverySetting) {
    // Fixes what the desktop reports, so the two "Windows setting" rows show the same text on
    // every machine.
    rt::setDesktopDateTimeFormats("dd/MM/yyyy", "HH:mm");
    struct Case {
        const char* name;
        // The pointer's type selects the form that takes a length and a character pointer for each
        // text; the calls at the end of the test use the form for fixed strings.
        std::int32_t (*service)(std::size_t, char*, std::size_t, char*);
        std::uint8_t item;
        std::int32_t value;
        const char* label;
        const char* picture;
        const char* shown;  // 24 November 2001 or 14:30 through the picture
    };
    // A setting without a known format is still returned as it is, but both texts come back blank.
    // Such rows have no shown text, as there is no picture to format with.
    const Case cases[] = {
        {"MonthFirst", SetDate, 10, 2, "mm-dd-yyyy", "@D2-", "11-24-2001"},
        {"DayFirst", SetDate, 10, 6, "dd-mm-yyyy", "@D6-", "24-11-2001"},
        {"YearFirst", SetDate, 10, 10, "yyyy-mm-dd", "@D10-", "2001-11-24"},
        {"WindowsDate", SetDate, 10, 17, "Windows setting", "@D17", "24/11/2001"},
        {"UnknownDateFormat", SetDate, 10, 5, "", "", nullptr},
        {"HoursAndMinutes", SetTime, 13, 1, "hh:mm", "@T1", "14:30"},
        {"TwelveHours", SetTime, 13, 3, "hh:mmXM", "@T3", " 2:30PM"},
        {"WindowsTime", SetTime, 13, 7, "Windows setting", "@T7", "14:30"},
        {"UnknownTimeFormat", SetTime, 13, 4, "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setItem(c.item, c.value);
        // Both texts start with something in them, so the rows for unknown formats prove that they
        // are blanked and not merely left alone.
        rt::Str<20> label = "left over";
        rt::Str<10> picture = "@X";
        EXPECT_EQ(c.service(label.size(), label.data(), picture.size(), picture.data()), c.value);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(picture, c.picture);
        if (c.shown) {
            // Item 10 holds the date format; the other item in the table, 13, holds the time
            // format and needs a clock value.
            const long value = c.item == 10 ? rt::DATE(11, 24, 2001) : at(14, 30, 0);
            EXPECT_EQ(rt::FORMAT(value, picture.clipped()), c.shown);
        }
    }

    // The defaults of a first start, and texts cut to the caller's length.
    std::int32_t zero = 0;
    // Zero stands for no choice made. After the save and the load the two items have become 17 and
    // 7, the Windows settings.
    Konfig(2, 10, zero);
    Konfig(2, 13, zero);
    ASSERT_EQ(Konfig(4), 1);
    ASSERT_EQ(Konfig(1), 1);
    // Seven characters keep "Windows" of "Windows setting", and three cut "@D17" to "@D1". The
    // return value is not affected by the cut and stays 17.
    rt::Str<7> shortLabel;
    rt::Str<3> shortPicture;
    EXPECT_EQ(SetDate(shortLabel, shortPicture), 17);
    EXPECT_EQ(shortLabel, "Windows");
    EXPECT_EQ(shortPicture, "@D1");
    rt::Str<15> label;
    rt::Str<5> picture;
    EXPECT_EQ(SetTime(label, picture), 7);
    EXPECT_EQ(label, "Windows setting");
    EXPECT_EQ(picture, "@T7");
}

// ---------------------------------------------------------------------------------------------
// GetMenuText

TEST(GetMenuText, EveryPageBeginsWithItsFirstWordsAtAboutItsLength) {
    struct Page {
        std::uint8_t number;
        // An approximate length, checked to within a tenth: 105 allows 94 to 115 characters in
        // whole-number division.
        std::size_t characters;
        const char* begins;
    };
    // The numbers 7, 14, 39 and 40 are left out because they have no page; the next test covers
    // them. Some pages open with the same words, such as 2 and 21, or 22, 23, 25 and 27, so the
    // beginning alone does not identify a page.
    const Page pages[] = {
        {0, 1029, "With this Wizard you can easily import messages to the"},
        {1, 105, "Choose the kind of message file(s) that you want to"},
        {2, 1561, "Quillery can import three types of messages: mail messages, CompuServe"},
        {3, 291, "You can import selected message files or all message files"},
        {4, 124, "Push the Select button to choose the Message and Mail"},
        {5, 144, "Push the Select button to choose a directory from which"},
        {6, 566, "Normally already imported Newsgroup and Forum messages are not reimported."},
        {8, 827, "This procedure merges one Mail database with another, one Newsgroup"},
        {9, 1004, "Quillery can handle any number of mail databases so you"},
        {10, 1393, "With this utility you can both rebuild the database list"},
        {11, 296, "The size of the temporary files built during import will"},
        {12, 500, "The increase in size of your database files will be"},
        {13, 587, "The size of your Lexiscan index files will depend on"},
        {15, 911, "The professional Search and Index Engine indexes all words in"},
        {16, 594, "The Task Manager allows you to set up scheduled tasks,"},
        {17, 272, "You can repeat the task at certain weekdays or certain"},
        {18, 1316, "A task is a scheduled event that runs one or"},
        {19, 490, "After the import procedures have run the task manager can"},
        {20, 746, "When using the ImportWizard to import, you must make a"},
        {21, 1392, "Quillery can import three types of messages: mail messages, CompuServe"},
        {22, 665, "You must tell Quillery which message files you want to"},
        {23, 165, "You must tell Quillery which message files you want to"},
        {24, 745, "You can also set some additional import options. Checking Allow"},
        {25, 220, "You must tell Quillery which message files you want to"},
        {26, 167, "Push the Select button to choose the top directory in"},
        {27, 247, "You must tell Quillery which message files you want to"},
        {28, 400, "This Wizard is shown only when you start Quillery for"},
        {29, 626, "Quillery can import messages from a large number of mail"},
        {30, 979, "There are two independant search and indexing engines built into"},
        {31, 378, "Now you are all set to make your first import"},
        {32, 620, "This wizard will help you define how words are indexed"},
        {33, 573, "By default both words and numbers are indexed. While indexing"},
        {34, 227, "Internet mail headers (if present) are never indexed, and you"},
        {35, 1028, "These settings determine how messages are broken into words by"},
        {36, 926, "A search for common English words like 'the', 'and', or"},
        {37, 228, "Here you can define how many indexed words will be"},
        {38, 487, "There is a Task Monitoring background process in Quillery that"},
        {41, 217, "To be able to convert mail messages you must specify"},
    };
    std::vector<std::string> seen;
    for (const Page& p : pages) {
        SCOPED_TRACE(int(p.number));
        const rt::Str<2500> page = GetMenuText(p.number);
        // A view into page, which ends with this round of the loop. That is why seen stores
        // strings of its own and not views.
        const std::string_view text = page.clipped();
        EXPECT_EQ(text.substr(0, std::string_view(p.begins).size()), p.begins);
        EXPECT_GE(text.size(), p.characters * 9 / 10);
        EXPECT_LE(text.size(), p.characters * 11 / 10);
        EXPECT_EQ(text.find("\r\n\r\n\r\n"), std::string_view::npos) << "paragraphs are one blank line apart";
        EXPECT_EQ(text.find("  "), std::string_view::npos);
        // Compares with every page before it, which catches a number that returns the text of
        // another page with the same beginning.
        for (const std::string& other : seen) EXPECT_NE(other, text) << "each page has a text of its own";
        seen.emplace_back(text);
    }
}

TEST(GetMenuText, NumbersWithoutAPageAreBlank) {
    // The gaps in the numbering, the numbers just after the last page, and the largest the
    // parameter can hold.
    for (int n : {7, 14, 39, 40, 42, 43, 100, 255}) {
        SCOPED_TRACE(n);
        const rt::Str<2500> page = GetMenuText(static_cast<std::uint8_t>(n));
        // view() is compared in full length, so the result must consist of 2500 blanks and not
        // merely look empty once clipped.
        EXPECT_EQ(page.view(), std::string(2500, ' '));
    }
}

}  // namespace
