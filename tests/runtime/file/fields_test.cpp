/*
 * Compiles filter expressions against registered record fields and matches them against a live
 * buffer. The fixture registers a definition together with a function that returns the calling
 * thread's buffer, then fills that buffer with known values; this has to come before a compile,
 * which looks the field names up. A compile gives either a filter or an error text, and a filter
 * reads the buffer each time it matches. The registry is shared by the tests, so the one on
 * replacing definitions uses a prefix of its own.
 */
#include "runtime/file/fields.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "runtime/core/str.h"

namespace {

#pragma pack(push, 1)
struct FltNames {
    rt::Str<3> FIRST;
    rt::Str<3> LAST;
};
// Byte packing puts DATE at offset 1, SIZE at 5 and RATE at 9, so numeric fields are read at
// unaligned addresses. A field added here also needs its line in fltDefinition().
struct FltBuffer {
    std::uint8_t FLAG;
    std::int32_t DATE;
    std::uint32_t SIZE;
    double RATE;
    rt::Str<10> SUBJECT;
    rt::Str<5> NUMTEXT;
    rt::Str<4> EMPTY;
    std::int32_t SCORE[3];
    FltNames NAMES;
};
#pragma pack(pop)

// The values that SetUp() writes exist only in the thread that ran it; another thread has to fill
// its own buffer before it matches.
thread_local FltBuffer fltBuffer;

rt::RecordDef fltDefinition() {
    rt::RecordDef def("Fltt", sizeof(FltBuffer));
    QY_FIELD(def, FltBuffer, FLAG, rt::FieldType::Byte);
    QY_FIELD(def, FltBuffer, DATE, rt::FieldType::Long);
    QY_FIELD(def, FltBuffer, SIZE, rt::FieldType::ULong);
    QY_FIELD(def, FltBuffer, RATE, rt::FieldType::Real);
    QY_FIELD(def, FltBuffer, SUBJECT, rt::FieldType::String);
    QY_FIELD(def, FltBuffer, NUMTEXT, rt::FieldType::String);
    QY_FIELD(def, FltBuffer, EMPTY, rt::FieldType::String);
    // Elements count from 1 in an expression: FLTT:SCORE[2] reads SCORE[1], which is -20, and
    // subscripts 0 and 4 name no field.
    QY_ARRAY(def, FltBuffer, SCORE, rt::FieldType::Long, 3);
    QY_GROUP(def, FltBuffer, NAMES);
    // The offset is that of the group plus that of the member inside it, since the definition
    // counts from the start of the buffer. The name carries no group part, so an expression says
    // FLTT:LAST.
    def.addField("FIRST", rt::FieldType::String, offsetof(FltBuffer, NAMES) + offsetof(FltNames, FIRST), 3);
    def.addField("LAST", rt::FieldType::String, offsetof(FltBuffer, NAMES) + offsetof(FltNames, LAST), 3);
    return def;
}

void fillStandard(FltBuffer& b) {
    b.FLAG = 7;
    b.DATE = 72687;
    // Above 2147483647, the largest signed 32-bit value. Read as signed it would be -294967296,
    // and the row that expects SIZE > 2147483647 would fail.
    b.SIZE = 4000000000u;
    b.RATE = 2.5;
    b.SUBJECT = "Hello";
    b.NUMTEXT = "42";
    b.EMPTY = "";
    b.SCORE[0] = 10;
    b.SCORE[1] = -20;
    b.SCORE[2] = 0;
    b.NAMES.FIRST = "Ann";
    b.NAMES.LAST = "Lee";
}

class FilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A function gives the address instead of a stored pointer, because &fltBuffer differs
        // from thread to thread. It can run before each test, since registering a prefix again
        // replaces its fields.
        rt::registerFields(fltDefinition(), [] { return static_cast<void*>(&fltBuffer); });
        fillStandard(fltBuffer);
    }
};

TEST_F(FilterTest, ExpressionsMatchOrFailToCompile) {
    enum Expect { False, True, Error };
    struct Case {
        const char* name;
        const char* expression;
        Expect expect;
        const char* error = "";  // part of the message when the expression must not compile
    };
    // A 1 and 400 zeros, beyond the largest double of about 1.8e308. The table keeps only a
    // pointer into this string, so it must outlive the rows.
    const std::string huge = "1" + std::string(400, '0');
    // Some rows hold only under one reading. FLAG = 7 OR FLAG = 1 AND DATE = 0 is true because AND
    // groups first: true OR (false AND false). NUMTEXT holds 42, so it is below the number 100 but
    // above the text '100', since the byte '4' sorts after '1'.
    const Case cases[] = {
        // Numbers against numeric fields.
        {"byte equals", "FLTT:FLAG = 7", True},
        {"names and keywords ignore case", "fltt:flag = 7 and not Fltt:Date = 0", True},
        {"not equal", "FLTT:FLAG <> 7", False},
        {"tilde not equal", "FLTT:FLAG ~= 8", True},
        {"long at bound", "FLTT:DATE >= 72687", True},
        {"long strictly above", "FLTT:DATE > 72687", False},
        {"long at most", "FLTT:DATE <= 72686", False},
        {"long below", "FLTT:DATE < 72688", True},
        {"ulong reads unsigned", "FLTT:SIZE > 2147483647", True},
        {"real with decimals", "FLTT:RATE = 2.5", True},
        {"signed numbers", "FLTT:RATE > -2.5 AND FLTT:RATE < +3", True},
        {"leading decimal point", "FLTT:RATE > .5", True},
        {"array element", "FLTT:SCORE[2] = -20", True},
        {"array elements compared", "FLTT:SCORE[1] > FLTT:SCORE[2]", True},
        {"blanks inside subscript", "FLTT:SCORE[ 1 ] = 10", True},
        // Texts.
        {"text equals", "FLTT:SUBJECT = 'Hello'", True},
        {"text padded with blanks", "FLTT:SUBJECT = 'Hello   '", True},
        {"double quotes", "FLTT:SUBJECT = \"Hello\"", True},
        {"text is case-sensitive", "FLTT:SUBJECT = 'hello'", False},
        {"text orders by byte", "FLTT:SUBJECT < 'Help'", True},
        {"longer text sorts after its prefix", "FLTT:SUBJECT > 'Hell'", True},
        {"text at least itself", "FLTT:SUBJECT >= 'Hello' AND FLTT:SUBJECT <= 'Hello'", True},
        {"text not above itself",
         "FLTT:SUBJECT > 'Hello' OR FLTT:SUBJECT < 'Hello' OR FLTT:SUBJECT <> 'Hello'", False},
        {"accented sorts above ASCII", "FLTT:SUBJECT < '\xC9'", True},
        {"doubled quote", "'it''s' = \"it's\"", True},
        {"doubled double quote", "\"say \"\"hi\"\"\" = 'say \"hi\"'", True},
        {"text field against number", "FLTT:NUMTEXT = 42", True},
        {"text against number compares numbers", "FLTT:NUMTEXT < 100", True},
        {"text against text compares bytes", "FLTT:NUMTEXT > '100'", True},
        {"texts do not compare as numbers", "FLTT:NUMTEXT = '42.0'", False},
        {"quoted text against numeric field", "FLTT:DATE = '72687'", True},
        {"group reads its bytes", "FLTT:NAMES = 'AnnLee'", True},
        {"field inside group", "FLTT:LAST = 'Lee'", True},
        // Lone operands.
        {"lone non-zero field", "FLTT:FLAG", True},
        {"lone zero field", "FLTT:SCORE[3]", False},
        {"lone text field", "FLTT:SUBJECT", True},
        {"lone blank field", "FLTT:EMPTY", False},
        {"lone blank text", "'   '", False},
        {"lone zero", "0", False},
        {"lone negative", "-1.5", True},
        // Logic.
        {"not", "NOT FLTT:FLAG = 7", False},
        {"double not", "NOT NOT FLTT:FLAG = 7", True},
        {"and binds tighter than or", "FLTT:FLAG = 7 OR FLTT:FLAG = 1 AND FLTT:DATE = 0", True},
        {"parentheses group or", "(FLTT:FLAG = 7 OR FLTT:FLAG = 1) AND FLTT:DATE = 0", False},
        {"not binds tighter than and", "NOT FLTT:FLAG = 7 AND FLTT:FLAG = 1", False},
        {"or of falses", "FLTT:FLAG = 1 OR FLTT:FLAG = 2 OR FLTT:FLAG = 3", False},
        {"comparison result is a number", "(FLTT:FLAG = 7) = 1", True},
        {"nested parentheses", "((((FLTT:FLAG = 7))))", True},
        {"any blanks between tokens", "\tFLTT:FLAG\n=\r\n7 ", True},
        {"operators without blanks", "FLTT:FLAG>=7AND FLTT:DATE<>0", True},
        // Errors.
        {"empty", "", Error, "empty"},
        {"only blanks", "   ", Error, "empty"},
        {"unknown field", "FLTT:NOPE = 1", Error, "unknown field FLTT:NOPE"},
        {"unknown prefix", "ZZZ:FLAG = 1", Error, "unknown field"},
        {"array without subscript", "FLTT:SCORE = 10", Error, "unknown field"},
        {"subscript zero", "FLTT:SCORE[0] = 10", Error, "unknown field"},
        {"subscript past the end", "FLTT:SCORE[4] = 10", Error, "unknown field"},
        {"subscript not a number", "FLTT:SCORE[x] = 10", Error, "subscript"},
        {"subscript not closed", "FLTT:SCORE[1 = 10", Error, "subscript"},
        {"open parenthesis not closed", "(FLTT:FLAG = 7", Error, "parenthes"},
        {"close parenthesis without open", "FLTT:FLAG = 7)", Error, "parenthes"},
        {"empty parentheses", "()", Error, "value"},
        {"trailing number", "FLTT:FLAG = 7 8", Error, "'8'"},
        {"chained comparison", "1 = 1 = 1", Error, "unexpected"},
        {"unterminated text", "FLTT:SUBJECT = 'Hello", Error, "unterminated"},
        {"unterminated double quote", "\"abc''", Error, "unterminated"},
        {"missing right operand", "FLTT:FLAG =", Error, "ends"},
        {"doubled operator", "FLTT:FLAG == 7", Error, "value"},
        {"keyword alone", "AND", Error, "value"},
        {"dangling and", "FLTT:FLAG = 7 AND", Error, "ends"},
        {"dangling not", "NOT", Error, "ends"},
        {"lone tilde", "~ FLTT:FLAG", Error, "'~'"},
        {"stray character", "FLTT:FLAG = 7 # 1", Error, "'#'"},
        {"sign without digits", "- 5", Error, "'-'"},
        {"point without digits", "FLTT:FLAG = .", Error, "'.'"},
        {"number out of range", huge.c_str(), Error, "range"},
        {"control byte", "FLTT:FLAG = \x01", Error, "0x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The leftover text shows that a successful compile clears the message, which the
        // comparison with an empty string below checks.
        std::string error = "stale";
        const auto filter = rt::Filter::compile(c.expression, &error);
        if (c.expect == Error) {
            EXPECT_FALSE(filter.has_value());
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(filter.has_value()) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(filter->matches(), c.expect == True);
    }
}

TEST_F(FilterTest, MatchReadsTheBufferAtEveryCall) {
    const auto filter = rt::Filter::compile("FLTT:FLAG = 7 AND FLTT:SUBJECT = 'Hello'");
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->matches());
    // One field changes at a time, and FLAG is put back before SUBJECT changes, so each false
    // result has a single cause.
    fltBuffer.FLAG = 8;
    EXPECT_FALSE(filter->matches());
    fltBuffer.FLAG = 7;
    fltBuffer.SUBJECT = "Bye";
    EXPECT_FALSE(filter->matches());
}

TEST_F(FilterTest, EachThreadSeesItsOwnBuffer) {
    // Both filters are compiled in the main thread and shared by the other two, so only the
    // address looked up at match time can tell the threads apart.
    const auto one = rt::Filter::compile("FLTT:FLAG = 1 AND FLTT:SUBJECT = 'one'");
    const auto two = rt::Filter::compile("FLTT:FLAG = 2 AND FLTT:SUBJECT = 'two'");
    ASSERT_TRUE(one && two);
    // Both threads fill their buffers before either matches, so a shared buffer would show the other's.
    std::barrier filled(2);
    // Indexed by thread, then by filter. Each thread writes only its own row and the main thread
    // reads after both joins, so no lock is needed.
    bool seen[2][2] = {};
    auto run = [&](int self) {
        fltBuffer.FLAG = static_cast<std::uint8_t>(self + 1);
        fltBuffer.SUBJECT = self == 0 ? "one" : "two";
        filled.arrive_and_wait();
        seen[self][0] = one->matches();
        seen[self][1] = two->matches();
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_TRUE(seen[0][0]);
    EXPECT_FALSE(seen[0][1]);
    EXPECT_FALSE(seen[1][0]);
    EXPECT_TRUE(seen[1][1]);
    EXPECT_FALSE(one->matches());  // this thread's buffer still holds FLAG 7
    EXPECT_TRUE(rt::Filter::compile("FLTT:FLAG = 7")->matches());
}

TEST(FieldRegistry, RegisteringAPrefixAgainReplacesItsFields) {
    struct OldBuffer {
        std::int32_t OLDFIELD;
    };
    struct NewBuffer {
        std::int32_t NEWFIELD;
        std::int32_t TAGS[2];
    };
    // Static, because the registered functions can be called after this test ends, and a lambda
    // without captures can name a static local.
    static OldBuffer oldBuffer{5};
    static NewBuffer newBuffer{6, {1, 2}};
    rt::RecordDef before("Rereg", sizeof(OldBuffer));
    QY_FIELD(before, OldBuffer, OLDFIELD, rt::FieldType::Long);
    // Differs from the first prefix only in case and must count as the same one.
    rt::RecordDef after("REREG", sizeof(NewBuffer));
    QY_FIELD(after, NewBuffer, NEWFIELD, rt::FieldType::Long);
    QY_ARRAY(after, NewBuffer, TAGS, rt::FieldType::Long, 2);
    // A prefix that begins with the other one keeps its fields.
    rt::RecordDef longer("REREG:SUB", sizeof(OldBuffer));
    QY_FIELD(longer, OldBuffer, OLDFIELD, rt::FieldType::Long);

    rt::registerFields(before, [] { return static_cast<void*>(&oldBuffer); });
    // REREG:SUB:OLDFIELD also starts with REREG:, so a replacement that went by the beginning of
    // the full name would remove it as well.
    rt::registerFields(longer, [] { return static_cast<void*>(&oldBuffer); });
    EXPECT_TRUE(rt::fieldRegistered("REREG:OLDFIELD"));
    EXPECT_TRUE(rt::fieldRegistered("rereg:oldfield"));
    const auto compiledBefore = rt::Filter::compile("REREG:OLDFIELD = 5");
    ASSERT_TRUE(compiledBefore);

    rt::registerFields(after, [] { return static_cast<void*>(&newBuffer); });
    EXPECT_FALSE(rt::fieldRegistered("REREG:OLDFIELD"));
    EXPECT_TRUE(rt::fieldRegistered("REREG:NEWFIELD"));
    EXPECT_TRUE(rt::fieldRegistered("REREG:TAGS[1]"));
    EXPECT_TRUE(rt::fieldRegistered("REREG:TAGS[2]"));
    EXPECT_FALSE(rt::fieldRegistered("REREG:TAGS[3]"));
    EXPECT_FALSE(rt::fieldRegistered("REREG:TAGS"));
    EXPECT_TRUE(rt::fieldRegistered("REREG:SUB:OLDFIELD"));

    std::string error;
    EXPECT_FALSE(rt::Filter::compile("REREG:OLDFIELD = 5", &error));
    EXPECT_NE(error.find("unknown field"), std::string::npos);
    EXPECT_TRUE(rt::Filter::compile("REREG:NEWFIELD = 6 AND REREG:TAGS[2] = 2")->matches());
    // A filter compiled earlier keeps the definition it was compiled against.
    EXPECT_TRUE(compiledBefore->matches());
}

TEST_F(FilterTest, LongChainsCompileAndDeepNestingFailsCleanly) {
    std::string chain = "FLTT:FLAG = 7";
    // Both added conditions are true, so the chain of 20001 conditions has to match. Operators in
    // a row must not count as nesting, or this would fail like the deep input below.
    for (int i = 0; i < 20000; ++i) chain += i % 2 ? " AND FLTT:DATE > 0" : " AND 1";
    const auto filter = rt::Filter::compile(chain);
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->matches());

    std::string error;
    // The parentheses balance, so depth is the only reason left to refuse the text. A parser that
    // recursed without a limit would run out of stack here.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_FALSE(rt::Filter::compile(deep, &error));
    EXPECT_NE(error.find("deep"), std::string::npos) << error;
    std::string nots;
    // NOT takes what follows as its operand, so a row of them nests as parentheses do.
    for (int i = 0; i < 100000; ++i) nots += "NOT ";
    EXPECT_FALSE(rt::Filter::compile(nots + "1", &error));
    EXPECT_NE(error.find("deep"), std::string::npos) << error;
}

TEST_F(FilterTest, RandomInputNeverCrashes) {
    // Pieces of valid expressions, some left open like the array name with its bracket, so random
    // texts get further into the parser than plain noise would.
    const char* pieces[] = {"FLTT:FLAG", "FLTT:SUBJECT", "FLTT:SCORE[", "FLTT:NAMES", "]",   "(",      ")",
                            "'",         "\"",           "AND",         "OR",         "NOT", "=",      "<>",
                            "<",         ">=",           "~",           "~=",         "-",   "+",      ".",
                            "5",         "0.25",         " ",           "[",          ":",   "'it''s'"};
    // A fixed seed used with plain remainders gives the same texts in each run, so a failure can
    // be repeated.
    std::mt19937 random(20240521);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            // About one piece in four is a raw byte from 0 to 255, zero and control bytes
            // included.
            if (random() % 4 == 0) {
                text += static_cast<char>(random() % 256);
            } else {
                text += pieces[random() % std::size(pieces)];
            }
        }
        std::string error;
        const auto filter = rt::Filter::compile(text, &error);
        if (filter) {
            // The result does not matter here; the call only has to return.
            filter->matches();
        } else {
            EXPECT_FALSE(error.empty()) << text;
        }
    }
}

}  // namespace
