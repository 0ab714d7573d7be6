// MailFind and FindText: the standard search window beside a message browse. Its timer runs the
// walk (standard_search_walk.cpp) one slice a tick while a pass lasts.

#include "program/browse/standard_search.h"

#include <span>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/browse/standard_search_window.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

namespace qy::browse {

namespace {

// Runs one search window on its own thread, for mail or forum messages depending on the FindTwin
// passed in. standardSearch opens the tables, builds the walk and the window, then handles events
// until the window closes. Accepting the find button starts a pass; timer events then drive tick,
// which takes one slice of the walk at a time until there is a hit or the range ends. Results
// reach the browse as posted events, with the details in the process-wide Find, so Find must be
// right before an event is posted. The walk keeps its position between passes, so the next pass
// goes on after the last hit.
struct FindTwin {
    bool mail;
    const char* name;
    const char* browse;
    FindTwinTexts texts;
    // Number handed to StartStop at the start of a pass and at its end; the twins use different
    // ones, 5 and 4.
    std::uint8_t stopwatch;
};

constexpr FindTwin kMailFind{
    true,
    "MailFind",
    "BrowseMail",
    {" Mail text/Mail subject", " Mail subject only", " Newest mail", " Oldest mail",
     "Start search with oldest mail message", "Start search with newest mail message"},
    5};
constexpr FindTwin kFindText{false,
                             "FindText",
                             "BrowseMsgNmbr",
                             {" Msgtext/Thread subject", " Thread subject only", " Newest msg", " Oldest msg",
                              "Start search with oldest message", "Start search with newest message"},
                             4};

// The key-word tab walks the word index's postings, as the browse lists them.
constexpr int kMailTables[] = {TABLE::Mail, TABLE::MsgText, TABLE::Search, TABLE::SIndex, TABLE::MasIdx};
constexpr int kForumTables[] = {TABLE::Threads, TABLE::MsgNmbr, TABLE::Search,
                                TABLE::SIndex,  TABLE::MsgText, TABLE::MasIdx};

// Both twins store and fetch their window place under this one slot.
constexpr std::uint8_t kWindowSlot = 14;

std::int32_t displayItem(std::uint8_t item) {
    std::int32_t value = 0;
    Konfig(8, item, value);
    return value;
}

struct Finder {
    const FindTwin& twin;
    rt::Window& win;
    FindWalk& walk;
    std::uint8_t passState = 1;  // 1 idle, 2 searching
    std::int32_t tabColour = rt::color::None, normalTabColour = rt::color::None;
    // 0 until the first paintTabs, which then has no earlier tab to give its colour back to.
    int paintedTab = 0;
    bool beepAndTime = false;

    // The browse is looked up for each event, so one that has gone in the meantime simply gets
    // nothing.
    void toBrowse(int event) const {
        if (const long thread = TmGetId(twin.browse, "", "NotToolsGroup"))
            rt::post(event, 0, static_cast<int>(thread));
    }

    // The option tab chosen takes the current-tab colour, the one left its own back.
    void paintTabs() {
        // Selected counts from 1 and the tab controls are numbered in a row: a value of 2 gives
        // kFindSearchTab + 1.
        const int chosen =
            kFindSearchTab + static_cast<int>(win.prop(kFindSheet, rt::prop::Selected).num()) - 1;
        if (paintedTab && paintedTab != chosen) win.setProp(paintedTab, rt::prop::FontColor, normalTabColour);
        win.setProp(chosen, rt::prop::FontColor, tabColour);
        paintedTab = chosen;
    }
    void selectSearchTab() {
        win.setProp(kFindSheet, rt::prop::Selected, 1);
        paintTabs();
    }
    // Either way the sheet goes back to its first tab, so the options never reopen on the tab last
    // used.
    void showOptions(bool shown) {
        win.setProp(0, rt::prop::Height, shown ? kFindExpanded : kFindCollapsed);
        selectSearchTab();
        win.setProp(kFindPanel, rt::prop::Hide, shown ? 0 : 1);
        win.setProp(kFindSheet, rt::prop::Hide, shown ? 0 : 1);
    }
    void controls(bool enabled) {
        for (int c : {static_cast<int>(kFindNext), static_cast<int>(kFindOptions)})
            win.setProp(c, rt::prop::Disable, enabled ? 0 : 1);
        if (enabled)
            rt::ENABLE(kFindSheet, kFindToDate);
        else
            rt::DISABLE(kFindSheet, kFindToDate);
    }

    // The bar goes at every restart and comes back when the walk says it is shown.
    void bar() {
        if (rt::hasControl(win.id(), kFindProgress)) rt::DESTROY(kFindProgress);
        if (!walk.progress.shown) return;
        rt::CREATE(kFindProgress, rt::ControlKind::Progress);
        win.setProp(kFindProgress, rt::prop::Xpos, 5);
        win.setProp(kFindProgress, rt::prop::Ypos, 28);
        win.setProp(kFindProgress, rt::prop::Width, 104);
        win.setProp(kFindProgress, rt::prop::Height, 7);
        win.setProp(kFindProgress, rt::prop::RangeLow, 0);
        win.setProp(kFindProgress, rt::prop::RangeHigh, walk.progress.range);
        win.setProp(kFindProgress, rt::prop::Value, 0);
        // restart raised this flag, and the 0 just set already shows that state.
        walk.progress.redraw = false;
        rt::UNHIDE(kFindProgress);
    }
    // The walk raises the flag only when more than a hundredth of the counted records has passed:
    // with 1,000 records, at every 11th read. The other ticks leave the control alone.
    void redrawBar() {
        if (!walk.progress.redraw || !rt::hasControl(win.id(), kFindProgress)) return;
        walk.progress.redraw = false;
        win.setProp(kFindProgress, rt::prop::Value, walk.progress.value);
    }
    void restart() {
        walk.restart();
        bar();
    }

    void startPass() {
        // Takes what is typed into Find.Text first, as the button can be reached with the entry
        // not yet stored; the blank test below relies on it.
        rt::UPDATE(kFindTextEntry);
        if (!rt::THREAD() || Find.Text.blank()) return;
        showOptions(false);
        // Without a restart the bar stays and goes on from the value it had at the last hit.
        if (walk.beginPass()) bar();
        controls(false);
        toBrowse(EVENT::FindStarted);
        passState = 2;
        win.setProp(0, rt::prop::Timer, 1);
        StartStop(1, twin.stopwatch);
    }

    void tick() {
        // A timer event still queued when the pass stopped must not read further records.
        if (passState != 2) return;
        const FindStep result = walk.step();
        redrawBar();
        if (result == FindStep::More) return;
        win.setProp(0, rt::prop::Timer, 0);
        passState = 1;
        if (result == FindStep::Ended) {
            toBrowse(EVENT::FindEnded);
            // The walk has already restarted itself on reaching the end, so only the bar is
            // rebuilt here; calling restart would position it a second time.
            bar();
            controls(true);
            rt::SELECT(kFindNext);
            walk.hitKind = 0;
            // Posted to this window itself, so the closing messages come from the event loop after
            // the controls are back.
            rt::post(EVENT::FindEnded);
            return;
        }
        // Must come before the event, since the browse reads Find on receiving it. Restart stays 1
        // when the hit is the message that was current as the pass began.
        if (Find.MsgId != walk.savedCurrentId()) Find.Restart = 0;
        toBrowse(result == FindStep::FoundInSubject ? EVENT::FoundInSubject : EVENT::FoundInText);
        controls(true);
        rt::SELECT(kFindNext);
    }

    // The time runs from the latest startPass, so after several hits it covers only the last
    // stretch.
    void endMessages() {
        const std::int32_t seconds = StartStop(2, twin.stopwatch);
        if (beepAndTime) {
            rt::BEEP(rt::beep::Asterisk);
            rt::MESSAGE("The time for completion was: " + std::to_string(seconds) + " seconds",
                        " Standard Search  ");
        }
        rt::MESSAGE("No more messages in this direction!", " End of File!");
    }

    // Collapsed first, so the height stored is never that of the open options.
    void storePlace() {
        win.setProp(0, rt::prop::Height, kFindCollapsed);
        qy::tables::storeWindowPlace(win, 1, kWindowSlot);
    }
};

// The walk is declared before the window, whose entries work on its fields, and so outlives it.
void standardSearch(const FindTwin& twin) {
    FindWalk walk(twin.mail);
    const std::span<const int> tables =
        twin.mail ? std::span<const int>(kMailTables) : std::span<const int>(kForumTables);
    // Open before openingDates, which already reads the message table.
    OP_CLOSE(1, tables);
    walk.openingDates();
    rt::Window win(FindWindow(twin.texts, {walk.searchIn, walk.startAt, walk.fromDate, walk.toDate}));
    win.open();
    // Registered before the browse goes on, so that a second start finds this one.
    TmCreate(rt::THREAD(), static_cast<long>(win.id()), twin.name, "", "FindGroup");
    qy::tables::fetchWindowPlace(win, 1, kWindowSlot, false);
    win.setProp(0, rt::prop::Height, kFindCollapsed);
    rt::Str<30> label;
    rt::Str<20> picture;
    SetDate(label, picture);
    if (!picture.blank())
        for (int c : {static_cast<int>(kFindFromDate), static_cast<int>(kFindToDate)})
            win.setProp(c, rt::prop::Picture, picture);
    win.setProp(0, rt::prop::Timer, 0);

    walk.searchIn = 1;
    walk.startAt = 1;
    walk.defaultRange = true;
    Find.Text = "";
    Find.MatchCase = 0;
    Find.WholeWord = 0;
    // The context decides tab, key and filter, so it has to be there before the restart below
    // positions the walk.
    walk.fetchContext();
    Finder s{twin, win, walk};
    s.restart();

    rt::Str<30> face;
    std::int32_t size = 0;
    Konfig(8, 35, size, face);
    for (int c :
         {static_cast<int>(kFindTextEntry), static_cast<int>(kFindFromDate), static_cast<int>(kFindToDate)}) {
        if (!face.blank()) win.setProp(c, rt::prop::FontName, face);
        if (size > 0) win.setProp(c, rt::prop::FontSize, size);
    }
    // Read before the first paintTabs, which overwrites this very colour on the chosen tab.
    s.normalTabColour = static_cast<std::int32_t>(win.prop(kFindSearchTab, rt::prop::FontColor).num());
    s.tabColour = displayItem(22);
    s.paintTabs();
    s.beepAndTime = displayItem(32) == 1;
    walk.slice = SpeedVal(3, 29);
    rt::DISPLAY();
    rt::SELECT(kFindTextEntry);

    bool focused = false;
    bool closing = false;
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                // The closing steps run once, even if a second close event arrives while they are
                // under way.
                if (closing || !rt::THREAD()) break;
                closing = true;
                s.storePlace();
                // Sent even with no pass running, so a close in the middle of one still tells the
                // browse that it is over.
                s.toBrowse(EVENT::FindEnded);
                s.toBrowse(EVENT::FindClosed);
                // Deregistered before the window closes, so that a new start no longer finds this
                // thread and posts to it.
                TmDestroy(rt::THREAD());
                win.close();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::GainFocus:
                // The first focus comes with the opening, where the window has just been
                // displayed; only later ones ask for a redraw.
                if (focused) rt::post(EVENT::Refocus);
                focused = true;
                break;
            case EVENT::Refocus:
                rt::DISPLAY();
                break;
            case rt::event::Timer:
                s.tick();
                break;
            case EVENT::FindEnded:
                s.endMessages();
                break;
            case rt::event::NewSelection:
                if (rt::FIELD() == kFindSheet) s.paintTabs();
                break;
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kFindNext:
                        s.startPass();
                        break;
                    case kFindOptions:
                        s.showOptions(true);
                        break;
                    case kFindStartAt:
                        // A new direction begins at the other end of the range, so the position is
                        // given up at once.
                        s.restart();
                        break;
                    case kFindFromDate:
                    case kFindToDate:
                        // Changed dates do not move the walk. They count from the next pass, when
                        // beginPass works out the range again.
                        walk.datesChanged();
                        break;
                }
                break;
        }
    }
    // Matches the opening call with the same table list, once the event loop has ended.
    OP_CLOSE(0, tables);
}

}  // namespace

}  // namespace qy::browse

void MailFind() { qy::browse::standardSearch(qy::browse::kMailFind); }
void FindText() { qy::browse::standardSearch(qy::browse::kFindText); }
