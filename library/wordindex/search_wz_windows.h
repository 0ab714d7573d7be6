#pragma once
// The word-index set-up wizard: control numbers, the rule and set-name rows, the window
// description, and the steps behind its buttons that tests drive without the window. Private to
// library/wordindex and its tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::wordindex {

enum SearchWzControl {
    kWzSheet = 941,
    kWzPage1,
    kWzPage2,
    kWzPage3,
    kWzPage4,
    kWzPage5,
    kWzPage6,
    kWzLogo,
    kWzWelcome,
    kWzCountLine1,
    kWzCountLine2,
    kWzCount,
    kWzNumbers,
    kWzFooterGroup,
    kWzForumFooter,
    kWzNewsFooter,
    kWzRules,
    kWzSets,
    kWzLegendGroup,
    kWzLegendNo,
    kWzLegendYes,
    kWzSaveReindex,
    kWzStopGroup,
    kWzStopMail,
    kWzStopForum,
    kWzStopNews,
    kWzPauseLine1,
    kWzPauseLine2,
    kWzPause,
    kWzInstructionGroup,
    kWzInstructions,
    kWzBack,
    kWzNext,
    kWzFinish,
    kWzCancel,
    kWzLegendNoIcon,
    kWzLegendYesIcon,
    kWzPositionHeading
};

// The rule list's columns that a click toggles: Start, Inside and End.
constexpr int kWzStartColumn = 3;

// WordRuleQ: one row per character code. A value 0 is "allowed" (icon 1, "~yes.ico").
struct WordRuleRow {
    rt::Str<3> IDX;
    rt::Str<1> CHAR;
    rt::Str<3> STARTWORDDUMMY;
    std::int32_t STARTWORDICO = 1;
    rt::Str<3> INWORDDUMMY;
    std::int32_t INWORDICO = 1;
    rt::Str<3> ENDWORDDUMMY;
    std::int32_t ENDWORDICO = 1;
    std::uint8_t STARTWORD = 0;
    std::uint8_t INWORD = 0;
    std::uint8_t ENDWORD = 0;
};

struct WordSetNameRow {
    rt::Str<40> SETNAME;
};

// What the wizard edits: the settings items as the pages show them.
struct SearchWzValues {
    std::int32_t numbers = 1;       // item 49, ticked 1
    std::int32_t forumFooters = 1;  // item 51: ticked (not indexed) 0, else 1
    std::int32_t newsFooters = 1;   // item 52: ticked 0, else 2
    std::int32_t stopMail = 1;      // item 55
    std::int32_t stopForum = 1;     // item 53
    std::int32_t stopNews = 1;      // item 54
    std::int32_t pause = 10000;     // item 50
    // The check boxes, ticked 1.
    std::int32_t forumFootersTick = 0;
    std::int32_t newsFootersTick = 0;
    rt::Str<12> count;  // the indexed databases, as page 1 shows them
};

struct SearchWzLook {
    std::string instructions;
    std::string entryFace;  // display item 35
    long entrySize = 0;
    long readOnlyColor = 0;  // display item 23
};

rt::WindowDesc SearchWzWindow(SearchWzValues& v, rt::Queue<WordRuleRow>& rules,
                              rt::Queue<WordSetNameRow>& sets, const SearchWzLook& look);

// ToggleWordRule: `column` 1 Start, 2 Inside, 3 End (the list's columns from kWzStartColumn on).
void ToggleWordRule(WordRuleRow& row, int column);
// The icons of a row from its values.
void SetRuleIcons(WordRuleRow& row);

// LoadWordRuleSet over the open WordSets: the set names, and the rules of `name`; a set that
// is not whole (256 rows) gives the rules now in use.
void LoadWordRuleSet(std::string_view name, rt::Queue<WordRuleRow>& rules, rt::Queue<WordSetNameRow>& sets);
// True when the rows differ from StartWordHash, InWordHash and EndWordHash.
bool RulesDiffer(const rt::Queue<WordRuleRow>& rules);
// The rows into the three tables.
void ApplyRules(const rt::Queue<WordRuleRow>& rules);

// The word-index directory of the database in directory F<dirNumber>: MasIdxPath, "\F" and the
// number. The active-database globals are not touched.
std::string WordIndexDirOf(std::uint32_t dirNumber);
// The databases of the open Forums whose master index holds postings.
long CountIndexedDatabases();
// Deletes the word list, master index and Purge file of every database of the open Forums whose
// master index file exists; returns the files that stayed because a window holds them (each
// reported by its own box).
std::vector<std::string> DeleteAllWordIndexes();

}  // namespace qy::wordindex
