// The window of the standard search: the search text with "Next" and "Options", and below them,
// shown only while the window is expanded, the options on four tabs.

#include "program/browse/standard_search_window.h"

#include "program/browse/standard_search.h"

namespace qy::browse {

// Builds the description of the search window and opens nothing itself. The text, "Case" and
// "Word" are bound to the shared Find, while the two radio choices and the date range go to the
// variables the caller passes in vars. The twins therefore differ only in texts and vars. The
// window starts collapsed, with the options described but hidden.
rt::WindowDesc FindWindow(const FindTwinTexts& texts, FindWindowVars vars) {
    using namespace rt::build;
    // Everything is placed in window coordinates, also inside a tab: the sheet covers 43 to 95
    // downwards, so the option box at 58 with height 30 ends at 88, within it.
    rt::ControlDesc sheetDesc = sheet(kFindSheet, {5, 43, 157, 52});
    sheetDesc.add(
        tab(kFindSearchTab, "Search")
            .add(option(kFindSearchIn, "", {10, 58, 140, 30})
                     .use(vars.searchIn)
                     .add(radio(kFindSearchInBoth, texts.searchBoth, {14, 62, 130, 10}).value("1"))
                     .add(radio(kFindSearchInSubject, texts.searchSubject, {14, 74, 130, 10}).value("2"))));
    // The radios' values are what startAt holds: 1 for newest, 2 for oldest, whatever wording the
    // twin gives them.
    sheetDesc.add(tab(kFindStartTab, "Start at")
                      .add(option(kFindStartAt, "", {10, 58, 140, 30})
                               .use(vars.startAt)
                               .add(radio(kFindStartNewest, texts.startNewest, {14, 62, 130, 10})
                                        .value("1")
                                        .tip(texts.tipNewest))
                               .add(radio(kFindStartOldest, texts.startOldest, {14, 74, 130, 10})
                                        .value("2")
                                        .tip(texts.tipOldest))));
    sheetDesc.add(tab(kFindMatchTab, "Match")
                      .add(check(kFindCase, "Case", {14, 62, 60, 10})
                               .use(Find.MatchCase)
                               .values("1", "0")
                               .tip("Text with matching character case only"))
                      .add(check(kFindWord, "Word", {14, 74, 60, 10})
                               .use(Find.WholeWord)
                               .values("1", "0")
                               .tip("Matching words only")));
    sheetDesc.add(tab(kFindDateTab, "Date range")
                      .add(prompt(kFindFromPrompt, "From:", {14, 62, 24, 10}))
                      .add(entry(kFindFromDate, {40, 61, 60, 10}, "@D17").use(vars.fromDate))
                      .add(prompt(kFindToPrompt, "To:", {14, 76, 24, 10}))
                      .add(entry(kFindToDate, {40, 75, 60, 10}, "@D17").use(vars.toDate)));

    // Collapsed, the window is 40 high, so the panel at 40 and the sheet at 43 lie below its edge.
    // The expanded height of 98 takes in both, as the panel ends at 96.
    rt::WindowDesc desc = window(" Standard Search ", {0, 0, kFindWidth, kFindCollapsed})
                              .system()
                              .help("~Standard_Search_and_Find");
    desc.add(entry(kFindTextEntry, {5, 8, 104, 11}, "@s20").use(Find.Text).tip("Text string to find"));
    desc.add(button(kFindNext, "Next", {113, 4, 50, 13}).defaultButton().tip("Find next occurance of text"));
    desc.add(button(kFindOptions, "Options", {113, 20, 50, 13}).tip("Show search options"));
    desc.add(panel(kFindPanel, {2, 40, 163, 56}).hide());
    // Hidden like the panel; a caller that expands the window has to unhide both as well as change
    // the height.
    desc.add(sheetDesc.hide());
    return desc;
}

}  // namespace qy::browse
