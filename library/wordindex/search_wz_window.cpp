// The window of SearchWz, the word-index set-up wizard.

#include "library/wordindex/search_wz_windows.h"
#include "runtime/core/keys.h"

namespace qy::wordindex {

// Describes the wizard's window: six tab pages without visible tabs, with the instruction box and
// the four buttons outside the sheet so that they serve each page. Controls are bound to the
// caller's values and queues, which must therefore live as long as the window. The number,
// stop-list and pause controls edit their settings directly, while the footer boxes edit separate
// ticks that the wizard converts when it reads and stores. Nothing here reacts to input; the
// control numbers are what the wizard's event loop and page layout go by.
rt::WindowDesc SearchWzWindow(SearchWzValues& v, rt::Queue<WordRuleRow>& rules,
                              rt::Queue<WordSetNameRow>& sets, const SearchWzLook& look) {
    using namespace rt::build;
    using R = WordRuleRow;
    rt::ControlDesc ruleList =
        list(kWzRules, {5, 15, 150, 110},
             "24R(2)|~ASCII~@s3@14C|~~@s1@34C|I~Start~@s3@34C|I~Inside~@s3@34C|I~End~@s3@")
            .from(rules, rt::fields(&R::IDX, &R::CHAR, &R::STARTWORDDUMMY, &R::STARTWORDICO, &R::INWORDDUMMY,
                                    &R::INWORDICO, &R::ENDWORDDUMMY, &R::ENDWORDICO))
            .vscroll()
            .iconList({"~yes.ico", "~no.ico"})
            .tip("Rules for forming words.");
    // Starts at 160, right of the rule list, which ends at 155. Its single column is 40 characters
    // wide, like the name the wizard keeps of the chosen set.
    rt::ControlDesc setList = list(kWzSets, {160, 5, 170, 50}, "160L(2)|~Saved Sets~@s40@")
                                  .from(sets, rt::fields(&WordSetNameRow::SETNAME))
                                  .vscroll()
                                  .tip("Sets of rules for forming words");
    // The position and text here are only a start: the wizard moves the box and changes its text
    // whenever it shows a page.
    rt::ControlDesc instructions = textBox(kWzInstructions, {155, 15, 175, 160})
                                       .readOnly()
                                       .vscroll()
                                       .set(rt::prop::Value, look.instructions);
    // Zero stands for no colour set, and the box then keeps its default colour.
    if (look.readOnlyColor > 0) instructions.color(look.readOnlyColor);
    // An empty face means no font was chosen. Both lists take the same font, and the other
    // controls keep the window's own.
    if (!look.entryFace.empty()) {
        ruleList.font(look.entryFace, look.entrySize);
        setList.font(look.entryFace, look.entrySize);
    }

    // The wizard selects a page by its position in the sheet, so the tabs must be added in the
    // order of their numbers. Putting a page in between shifts the later ones and the page numbers
    // the wizard tests.
    const auto page = [](int feq, std::string_view name) { return tab(feq, name); };
    // The sheet ends at 185 and the buttons stand at 190, clear of it. Escape has to be alerted
    // here to reach the wizard as a key event, where it closes like Cancel. Page 4 keeps its
    // controls above 128, since the wizard puts the instruction group there from that page on;
    // pages 1 to 3 keep theirs left of 152, where the group stands beside them. Both lists are
    // moved into the page, so their fonts had to be set before this point. The check boxes write 1
    // when ticked and 0 when not, which the conversion of the footer ticks relies on.
    return window("Word Index Setup Wizard", {0, 0, 335, 210})
        .system()
        .alert(rt::key::kEsc)
        .help("~Word_Index_SetUp_Wizard")
        .add(sheet(kWzSheet, {0, 0, 335, 185})
                 .noSheet()
                 .add(page(kWzPage1, "1")
                          .add(image(kWzLogo, "~Quillery", {10, 10, 60, 60}))
                          .add(string(kWzWelcome, " Welcome to the Word Index Setup Wizard!",
                                      {10, 80, 140, 10}))
                          .add(string(kWzCountLine1, "Mail, Forum and Newsgroup databases",
                                      {10, 100, 140, 10}))
                          .add(string(kWzCountLine2, "currently indexed for PRO Search:", {10, 110, 120, 10}))
                          .add(string(kWzCount, v.count.str(), {130, 110, 20, 10})))
                 .add(page(kWzPage2, "2")
                          .add(check(kWzNumbers, " Index Numbers ", {10, 20, 120, 12})
                                   .use(v.numbers)
                                   .values("1", "0")
                                   .tip("Check to index numbers, uncheck to save disk space.")))
                 .add(page(kWzPage3, "3")
                          .add(group(kWzFooterGroup, " Do not index signature blocks/footers",
                                     {5, 10, 145, 50})
                                   .boxed())
                          .add(check(kWzForumFooter, " Forum messages ", {12, 25, 120, 12})
                                   .use(v.forumFootersTick)
                                   .values("1", "0"))
                          .add(check(kWzNewsFooter, " Newsgroup messages ", {12, 40, 120, 12})
                                   .use(v.newsFootersTick)
                                   .values("1", "0")))
                 .add(page(kWzPage4, "4")
                          // The list's header has one line, so the heading over Start, Inside and
                          // End stands above it.
                          .add(string(kWzPositionHeading, "Character Position in Word", {51, 5, 100, 10}))
                          .add(std::move(ruleList))
                          .add(std::move(setList))
                          .add(group(kWzLegendGroup, " Legend ", {160, 60, 170, 24}).boxed())
                          .add(image(kWzLegendNoIcon, "~no.ico", {168, 70, 10, 10}))
                          .add(string(kWzLegendNo, "Not indexed", {181, 70, 60, 10}))
                          .add(image(kWzLegendYesIcon, "~yes.ico", {250, 70, 10, 10}))
                          .add(string(kWzLegendYes, "Indexed", {263, 70, 60, 10}))
                          .add(button(kWzSaveReindex, "Save && Reindex", {160, 90, 80, 14})
                                   .tip("Destroy indexes and save new word definitions")))
                 .add(page(kWzPage5, "5")
                          .add(group(kWzStopGroup, " Automatically add common words to stop list ",
                                     {5, 10, 145, 64})
                                   .boxed())
                          .add(check(kWzStopMail, " Mail databases ", {12, 25, 120, 12})
                                   .use(v.stopMail)
                                   .values("1", "0"))
                          .add(check(kWzStopForum, " Forum databases ", {12, 40, 120, 12})
                                   .use(v.stopForum)
                                   .values("1", "0"))
                          .add(check(kWzStopNews, " Newsgroup databases ", {12, 55, 120, 12})
                                   .use(v.stopNews)
                                   .values("1", "0")))
                 .add(page(kWzPage6, "6")
                          .add(string(kWzPauseLine1, "Pause and ask to continue", {10, 20, 130, 10}))
                          .add(string(kWzPauseLine2, "after scanning this many records:", {10, 30, 130, 10}))
                          .add(entry(kWzPause, {10, 45, 60, 11}, "@n9")
                                   .use(v.pause)
                                   .tip("Pause after searching this many records"))))
        .add(group(kWzInstructionGroup, " ", {152, 5, 180, 175}).boxed())
        .add(std::move(instructions))
        .add(button(kWzBack, "&Back", {115, 190, 50, 14}).tip("Go back to the previous page."))
        .add(button(kWzNext, "&Next", {170, 190, 50, 14}).tip("Go to the next page of options."))
        .add(button(kWzFinish, "&Finish", {225, 190, 50, 14})
                 .tip("Save all the options on ALL the pages and exit."))
        .add(button(kWzCancel, "&Cancel", {280, 190, 50, 14}).tip("Exit without saving."));
}

}  // namespace qy::wordindex
