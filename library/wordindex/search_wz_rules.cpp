// The steps of the word-index set-up wizard that work on tables and tables of characters: the
// rule sets, the toggle rule, and the count and deletion of every database's word index.

#include <cstdio>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "library/wordindex/search_wz_windows.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"

namespace qy::wordindex {

namespace {
// Keeps the word rules as a queue of 256 rows, one per character code, and moves them between the
// stored sets, the screen and the three tables in use. A rule value of 0 allows the character in
// that position and a nonzero value bars it. Rows are matched to codes by position, row i standing
// for code i - 1, so the queue must stay in code order. The index functions walk the Forums table
// and take a database as indexed by its IDX029.TPS file; they need that table open.
constexpr int kCodes = 256;
constexpr std::string_view kCurrent = "Current Selection";

// Code 65 gives "065" and "A". Three digits and the terminator just fill the buffer, which is
// enough for codes up to 255.
WordRuleRow ruleRow(int code, std::uint8_t start, std::uint8_t inside, std::uint8_t end) {
    WordRuleRow r;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", code);
    r.IDX = digits;
    r.CHAR = std::string(1, static_cast<char>(code));
    r.STARTWORD = start;
    r.INWORD = inside;
    r.ENDWORD = end;
    SetRuleIcons(r);
    return r;
}
}  // namespace

void SetRuleIcons(WordRuleRow& row) {
    // Icon 1 is the yes icon and 2 the no icon in the rule list, so a rule of 0 shows as allowed.
    // Call this after each change of a rule, or the list shows the old state.
    row.STARTWORDICO = row.STARTWORD == 0 ? 1 : 2;
    row.INWORDICO = row.INWORD == 0 ? 1 : 2;
    row.ENDWORDICO = row.ENDWORD == 0 ? 1 : 2;
}

// Keeps the rule that a character barred inside a word is barred at its end as well. From Inside 0
// and End 0, a click on Inside gives 1 and 1; End then refuses to change until Inside is back at
// 0. Clearing Inside leaves End at 1, to be cleared by its own click.
void ToggleWordRule(WordRuleRow& row, int column) {
    switch (column) {
        case 1:
            row.STARTWORD = row.STARTWORD == 0 ? 1 : 0;
            break;
        case 2:
            // A character that ends a word cannot stay at its end either.
            if (row.INWORD == 0) {
                row.INWORD = 1;
                row.ENDWORD = 1;
            } else {
                row.INWORD = 0;
            }
            break;
        case 3:
            if (row.ENDWORD == 0) {
                row.ENDWORD = 1;
            } else if (row.INWORD == 0) {
                row.ENDWORD = 0;
            }
            break;
        default:
            break;
    }
    SetRuleIcons(row);
}

// Lists the set names and loads the rows of the wanted one in a single pass. A name is added when
// it differs from the row before, so the rows of a set must lie together.
void LoadWordRuleSet(std::string_view name, rt::Queue<WordRuleRow>& rules, rt::Queue<WordSetNameRow>& sets) {
    rules.free();
    sets.free();
    const std::string wanted = rt::UPPER(rt::CLIP(name));
    std::string previous;
    bool first = true;
    WordSets.set();
    for (WordSets.next(); rt::errorCode() == 0; WordSets.next()) {
        const std::string setName = rt::CLIP(WD.SETNAME.view());
        // The flag gets the first set listed even if its name is blank, which would equal the
        // empty previous name.
        if (first || setName != previous) {
            sets.buf.SETNAME = WD.SETNAME;
            sets.add();
            previous = setName;
            first = false;
        }
        if (rt::UPPER(setName) == wanted) {
            rules.buf = ruleRow(WD.ID, WD.STARTWORD, WD.INWORD, WD.ENDWORD);
            rules.add();
        }
    }
    bool listed = false;
    for (std::size_t i = 1; i <= sets.records(); ++i) {
        if (rt::UPPER(rt::CLIP(sets[i].SETNAME.view())) == wanted) listed = true;
    }
    if (!listed) {
        sets.buf.SETNAME = name.empty() ? kCurrent : name;
        sets.add();
    }
    // A set is used only when it has a row for each code. With 200 rows, or none, the partial load
    // is dropped and the rules in use are shown instead.
    if (rules.records() != kCodes) {
        rules.free();
        for (int c = 0; c < kCodes; ++c) {
            rules.buf = ruleRow(c, StartWordHash[c], InWordHash[c], EndWordHash[c]);
            rules.add();
        }
    }
}

// Compares the rows with the tables in use, not with the set they were loaded from.
bool RulesDiffer(const rt::Queue<WordRuleRow>& rules) {
    for (std::size_t i = 1; i <= rules.records() && i <= kCodes; ++i) {
        const WordRuleRow& r = rules[i];
        const std::size_t c = i - 1;
        if (r.STARTWORD != StartWordHash[c] || r.INWORD != InWordHash[c] || r.ENDWORD != EndWordHash[c])
            return true;
    }
    return false;
}

void ApplyRules(const rt::Queue<WordRuleRow>& rules) {
    for (std::size_t i = 1; i <= rules.records() && i <= kCodes; ++i) {
        const std::size_t c = i - 1;
        StartWordHash[c] = rules[i].STARTWORD;
        InWordHash[c] = rules[i].INWORD;
        EndWordHash[c] = rules[i].ENDWORD;
    }
}

// One trailing separator is dropped so that it is not doubled: "D:\Idx\" and "D:\Idx" both give
// "D:\Idx\F7" for number 7.
std::string WordIndexDirOf(std::uint32_t dirNumber) {
    std::string top = rt::CLIP(MasIdxPath.view());
    if (!top.empty() && (top.back() == '\\' || top.back() == '/')) top.pop_back();
    return top + "\\F" + std::to_string(dirNumber);
}

namespace {
std::string masterIndexOf(std::uint32_t dirNumber) { return WordIndexDirOf(dirNumber) + "\\IDX029.TPS"; }
}  // namespace

long CountIndexedDatabases() {
    long n = 0;
    Forums.set();
    for (Forums.next(); rt::errorCode() == 0; Forums.next()) {
        const std::string file = masterIndexOf(FOR.DIRNUMBER);
        if (DOSFunc(5, "", file) != 1) continue;
        // A File of its own: the catalogue's MasIdx stays with the active database.
        rt::File probe(MasIdx.def(), MasIdx.driver(), [] { return static_cast<void*>(&MAS); });
        probe.setName(file);
        // An index file without records does not count as an indexed database.
        if (probe.storedRecords() > 0) ++n;
    }
    // The loop ends on the error of reading past the last row; left set, it would look like a
    // failure to later code.
    rt::clearError();
    return n;
}

// Unlike the count, this goes by the file's presence alone, so an empty index is removed too. A
// file that cannot be removed is noted in the result and the rest are still tried.
std::vector<std::string> DeleteAllWordIndexes() {
    std::vector<std::string> kept;
    Forums.set();
    for (Forums.next(); rt::errorCode() == 0; Forums.next()) {
        if (DOSFunc(5, "", masterIndexOf(FOR.DIRNUMBER)) != 1) continue;
        const std::string dir = WordIndexDirOf(FOR.DIRNUMBER);
        // The removal refuses a file that is open in this program, and its box names it.
        for (const char* name : {"IDX028.DAT", "IDX029.TPS", "IDX033.DAT"}) {
            const std::string file = dir + "\\" + name;
            if (DOSFunc(3, "", file) != 1) kept.push_back(file);
        }
    }
    rt::clearError();
    return kept;
}

}  // namespace qy::wordindex
