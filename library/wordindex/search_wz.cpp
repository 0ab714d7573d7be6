// SearchWz: the word-index set-up wizard. It edits the word-index settings page by page and
// applies a new set of word rules together with the deletion of every database's word index.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "library/wordindex/index_windows.h"
#include "library/wordindex/search_wz_windows.h"
#include "library/wordindex/stop_list_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

using namespace qy::wordindex;

namespace {

// Runs the six-page wizard on one Wizard record that the window is bound to, so edits land in it
// directly. SearchWz reads the settings, opens the tables, builds the window and then handles
// events until the window closes. Two saves are separate: storeSettings runs on Finish, while
// saveAndReindex puts the word rules into use at once from page 4. showPage is the one place that
// lays out a page, and it also resets what that page edits. Closing goes through a posted
// MenuAction, which stores the window place before the window goes.
constexpr std::uint8_t kPlaceSlot = 22;
// The lowest pause count checkPause lets through; a smaller entry is replaced before it can be
// stored.
constexpr std::int32_t kLowestPause = 1000;
constexpr std::string_view kTitle = "Word Index Setup Wizard";

// Page 1 falls to the default and gets a blank heading, as its welcome text needs none.
const char* instructionTitle(int page) {
    switch (page) {
        case 2:
            return " Instructions for indexing of numbers ";
        case 3:
            return " Instructions for indexing of message headers/footers ";
        case 4:
            return " Instructions for defining words to index ";
        case 5:
            return " Instructions for building the list of non indexed words";
        case 6:
            return " Instructions for setting search pause behaviour";
        default:
            return " ";
    }
}

// Fills the settings and derives the two footer ticks from them. A failed item does not stop the
// loop, but the result is then false and SearchWz gives up before it opens a table or window.
bool readSettings(SearchWzValues& v) {
    bool ok = true;
    for (auto [item, value] : {std::pair{49, &v.numbers},
                               {53, &v.stopForum},
                               {54, &v.stopNews},
                               {55, &v.stopMail},
                               {51, &v.forumFooters},
                               {50, &v.pause},
                               {52, &v.newsFooters}}) {
        if (!WSVars(3, static_cast<std::uint8_t>(item), *value)) ok = false;
        // These items are one-byte settings, so only the low byte counts. Item 50, the pause
        // count, must keep its full width: 10000 masked with 0xFF would become 16.
        if (item != 50) *value &= 0xFF;
    }
    // The stored value and the tick run opposite ways: the box says "Do not index", so a stored 0
    // shows as ticked and a nonzero value as unticked.
    v.forumFootersTick = v.forumFooters == 0 ? 1 : 0;
    v.newsFootersTick = v.newsFooters == 0 ? 1 : 0;
    return ok;
}

bool storeSettings(SearchWzValues& v) {
    // Turns the ticks back into stored values. Unticked gives 1 for forums but 2 for newsgroups,
    // while readSettings only asks whether the value is zero.
    v.forumFooters = v.forumFootersTick ? 0 : 1;
    v.newsFooters = v.newsFootersTick ? 0 : 2;
    bool ok = true;
    for (auto [item, value] : {std::pair{49, v.numbers},
                               {53, v.stopForum},
                               {54, v.stopNews},
                               {55, v.stopMail},
                               {51, v.forumFooters},
                               {52, v.newsFooters},
                               {50, v.pause}}) {
        if (!WSVars(2, static_cast<std::uint8_t>(item), value)) ok = false;
    }
    // WSVars(4) stands first so that it runs even when an item above failed; with the operands
    // swapped, one failure would skip it. The result is true only if the items and this call
    // succeeded.
    return WSVars(4) && ok;
}

// The wizard's whole state. It must outlive the window, whose controls refer to v, rules and sets.
struct Wizard {
    SearchWzValues v;
    rt::Queue<WordRuleRow> rules;
    rt::Queue<WordSetNameRow> sets;
    rt::Str<40> chosen;
    long indexed = 0;
    int page = 1;
    // The last pause count taken as good, which checkPause falls back to. showPage sets it again
    // on arrival at page 6.
    std::int32_t pauseEntered = 10000;
};

// The count control was given a copy of the text when the window was described, so a new number
// has to be set as a property too.
void showCount(Wizard& w) {
    w.v.count = std::to_string(w.indexed);
    rt::setProp(kWzCount, rt::prop::Text, w.v.count.str());
}

// LoadWordRuleSet empties and refills both queues, so the highlighted rows must be set again.
// Names are compared without regard to case or trailing blanks, the same way the loader matches
// them.
void loadSet(Wizard& w) {
    LoadWordRuleSet(w.chosen.view(), w.rules, w.sets);
    for (std::size_t i = 1; i <= w.sets.records(); ++i) {
        if (rt::UPPER(rt::CLIP(w.sets[i].SETNAME.view())) == rt::UPPER(rt::CLIP(w.chosen.view())))
            rt::setProp(kWzSets, rt::prop::Selected, static_cast<long>(i));
    }
    rt::setProp(kWzRules, rt::prop::Selected, 1);
}

// Brings the window into line with w.page, which the caller has already changed. Finish shows on
// page 6 alone, so the pause count has been through the line that remembers it before settings are
// stored.
void showPage(rt::Window& win, Wizard& w) {
    win.setProp(kWzSheet, rt::prop::Selected, w.page);
    win.setProp(kWzBack, rt::prop::Hide, w.page == 1 ? 1 : 0);
    win.setProp(kWzNext, rt::prop::Hide, w.page == 6 ? 1 : 0);
    win.setProp(kWzFinish, rt::prop::Hide, w.page == 6 ? 0 : 1);
    win.setProp(kWzInstructionGroup, rt::prop::Text, instructionTitle(w.page));
    // The instruction texts are numbered in page order from 32: page 1 takes 32 and page 6 takes
    // 37.
    win.setProp(kWzInstructions, rt::prop::Value,
                rt::CLIP(GetMenuText(static_cast<std::uint8_t>(31 + w.page)).view()));
    // The pages from 4 on need the width: their instructions go below them.
    const bool beside = w.page <= 3;
    // Left, top, width and height of the group. Page 3 gives 152, 5, 180, 175 beside the options;
    // page 4 gives 3, 128, 329, 56, just under the rule list, which ends at 125.
    const int box[4] = {beside ? 152 : 3, beside ? 5 : 128, beside ? 180 : 329, beside ? 175 : 56};
    win.setProp(kWzInstructionGroup, rt::prop::Xpos, box[0]);
    win.setProp(kWzInstructionGroup, rt::prop::Ypos, box[1]);
    win.setProp(kWzInstructionGroup, rt::prop::Width, box[2]);
    win.setProp(kWzInstructionGroup, rt::prop::Height, box[3]);
    // The text keeps inside the group's border and below its heading: a group at 3, 128 of 329 by
    // 56 gives a text at 8, 138 of 319 by 42.
    win.setProp(kWzInstructions, rt::prop::Xpos, box[0] + 5);
    win.setProp(kWzInstructions, rt::prop::Ypos, box[1] + 10);
    win.setProp(kWzInstructions, rt::prop::Width, box[2] - 10);
    win.setProp(kWzInstructions, rt::prop::Height, box[3] - 14);
    if (w.page == 4) {
        // Clicks not applied with "Save && Reindex" go.
        w.chosen = "Current Selection";
        loadSet(w);
    }
    if (w.page == 6) w.pauseEntered = w.v.pause;
    rt::DISPLAY();
}

// A click into a row's Start, Inside or End cell toggles that rule; choosing a row otherwise
// changes nothing.
void toggle(rt::Window& win, Wizard& w) {
    // Makes Start 1, Inside 2 and End 3, the numbers ToggleWordRule expects. The code and
    // character columns come out below 1 and are left alone.
    const long column = win.prop(kWzRules, rt::prop::ClickColumn).num() - kWzStartColumn + 1;
    if (column < 1 || column > 3) return;
    const long row = win.prop(kWzRules, rt::prop::Selected).num();
    // get copies the row into the queue's buffer, the toggle changes that buffer, and put writes
    // it back. Without put the click would be lost.
    if (!w.rules.get(static_cast<std::size_t>(row))) return;
    ToggleWordRule(w.rules.buf, static_cast<int>(column));
    w.rules.put();
    rt::DISPLAY();
}

// Puts the rules on page 4 into use, then deletes the indexes built with the old ones. The cheap
// checks come before the questions, and both questions default to Cancel. The new rules count from
// here on, so leaving the wizard with Cancel does not bring the old ones back.
void saveAndReindex(Wizard& w) {
    if (w.chosen.blank()) {
        rt::SELECT(kWzSets);
        return;
    }
    if (!RulesDiffer(w.rules)) {
        rt::MESSAGE("Nothing has changed!|No save needed.", "No Changes", rt::icon::Exclamation);
        return;
    }
    if (rt::MESSAGE("This will save the set: |" + rt::CLIP(w.chosen.view()) +
                        "|as your current word definition.|Is that what you want to do?",
                    "Save Word Definition", rt::icon::Question, rt::button::Yes | rt::button::Cancel,
                    rt::button::Cancel) != rt::button::Yes)
        return;
    // The second question is asked only when there is an index to lose.
    if (w.indexed > 0 &&
        rt::MESSAGE(
            "Are you SURE you want to save and REINDEX?|It may take hours!|Searching will not work until you "
            "reindex.",
            "Save and Reindex", rt::icon::Exclamation, rt::button::Yes | rt::button::Cancel,
            rt::button::Cancel) != rt::button::Yes)
        return;
    rt::SETCURSOR(rt::cursor::Wait);
    ApplyRules(w.rules);
    if (w.indexed > 0) {
        DeleteAllWordIndexes();
        // Counted afresh rather than set to zero, since the deletion can leave files it could not
        // remove.
        w.indexed = CountIndexedDatabases();
        showCount(w);
    }
    rt::SETCURSOR();
}

// A pause count below the lowest takes back what the entry held before.
void checkPause(Wizard& w) {
    if (w.v.pause < kLowestPause) {
        // With 10000 remembered, an entry of 500 becomes 10000 again. If the remembered count was
        // itself too low, say 800 from the settings, the lowest, 1000, is taken.
        w.v.pause = w.pauseEntered >= kLowestPause ? w.pauseEntered : kLowestPause;
        rt::DISPLAY();
        rt::SELECT(kWzPause);
    } else {
        w.pauseEntered = w.v.pause;
    }
}

}  // namespace

void SearchWz() {
    // A new rule set deletes the word indexes, the one being built among them.
    if (RefusedWhileIndexing(kTitle)) return;
    Wizard w;
    if (!readSettings(w.v)) {
        rt::MESSAGE("Unable to read configuration file.", "Config Problem", rt::icon::Exclamation);
        return;
    }
    SearchWzLook look;
    look.instructions = rt::CLIP(GetMenuText(32).view());
    const ListFont entryFont = DisplayFontOf(35);
    look.entryFace = entryFont.face;
    look.entrySize = entryFont.size;
    std::int32_t color = 0;
    Konfig(8, 23, color);
    look.readOnlyColor = color;

    // Both tables must be open before the databases are counted or a rule set is loaded. The early
    // returns above come before this, so they have nothing to close.
    OP_CLOSE(1, TABLE::Forums, TABLE::WordSets);
    // The window refers to w, which is declared earlier and therefore destroyed later.
    rt::Window win(SearchWzWindow(w.v, w.rules, w.sets, look));
    win.open();
    TmCreate(rt::THREAD(), static_cast<long>(win.id()), "SearchWz", "", "NotToolsGroup");
    WindowPosition place;
    // A width of zero means no usable place is stored, and the window keeps its default. The size
    // is restored only when both sides exceed 100: a stored 90 by 300 moves the window without
    // resizing it.
    if (WindowPos2(3, kPlaceSlot, place) && place.width > 0) {
        win.setProp(0, rt::prop::Xpos, place.left);
        win.setProp(0, rt::prop::Ypos, place.top);
        if (place.width > 100 && place.height > 100) {
            win.setProp(0, rt::prop::Width, place.width);
            win.setProp(0, rt::prop::Height, place.height);
        }
    }
    rt::SETCURSOR(rt::cursor::Wait);
    w.indexed = CountIndexedDatabases();
    showCount(w);
    rt::SETCURSOR();
    showPage(win, w);
    rt::SELECT(kWzNext);

    // Escape, Cancel, Finish and the system's close can follow one another before the posted event
    // is handled. The flag lets only the first post it, so the closing steps run once.
    bool closing = false;
    const auto requestClose = [&] {
        if (!closing) rt::post(EVENT::MenuAction);
        closing = true;
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kWzNext:
                        if (w.page < 6) ++w.page;
                        showPage(win, w);
                        break;
                    case kWzBack:
                        if (w.page > 1) --w.page;
                        showPage(win, w);
                        break;
                    case kWzSaveReindex:
                        saveAndReindex(w);
                        break;
                    case kWzPause:
                        checkPause(w);
                        break;
                    case kWzFinish:
                        // Brings what is still being typed into the variables, so that the check
                        // and the store see it.
                        rt::UPDATE();
                        checkPause(w);
                        if (!storeSettings(w.v))
                            rt::MESSAGE("Unable to save changes.", "Not Saved", rt::icon::Exclamation);
                        requestClose();
                        break;
                    case kWzCancel:
                        requestClose();
                        break;
                    default:
                        break;
                }
                break;
            case rt::event::Rejected:
                if (rt::FIELD() == kWzPause) {
                    // Input the entry's picture refuses never reaches the variable. Zero is below
                    // the lowest, so checkPause restores the remembered count.
                    w.v.pause = 0;
                    checkPause(w);
                }
                break;
            case rt::event::NewSelection:
                if (rt::FIELD() == kWzRules) toggle(win, w);
                if (rt::FIELD() == kWzSets) {
                    const long row = win.prop(kWzSets, rt::prop::Selected).num();
                    if (w.sets.get(static_cast<std::size_t>(row))) {
                        w.chosen = w.sets.buf.SETNAME;
                        // Choosing a set replaces the rules shown, and toggles not yet applied go
                        // with them.
                        loadSet(w);
                        rt::DISPLAY();
                    }
                }
                break;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) requestClose();
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                requestClose();
                break;
            case EVENT::MenuAction:
                // The place of a minimised window is not worth restoring, so the earlier one
                // stays.
                if (!win.prop(0, rt::prop::Iconize).on()) qy::tables::storeWindowPlace(win, 2, kPlaceSlot);
                TmDestroy(rt::THREAD());
                win.close();
                break;
            default:
                break;
        }
    }
    OP_CLOSE(0, TABLE::Forums, TABLE::WordSets);
    // The frame activates a database again on ToolClosed, so the clearing comes first.
    Mem.ForumNumber = 0;
    rt::post(EVENT::ToolClosed, 0, 1);
}
