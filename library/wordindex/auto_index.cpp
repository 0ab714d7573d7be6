// AutoIndex: the indexing window. It shows how far the active database is indexed, runs the
// indexer, and in a scheduled run follows its own advice hidden and reports the step.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_services.h"
#include "library/wordindex/index_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

namespace {

using namespace qy::wordindex;

constexpr std::uint8_t kSpeedItem = 28;
constexpr std::int32_t kDefaultSpeed = 4;

// Advice 0 and 2 both stand for a partial run and 1 for a full one. The value tested elsewhere for
// nothing to do is 99, which falls under the default here.
std::string_view adviceText(std::uint8_t advice) {
    switch (advice) {
        case 0:
        case 2:
            return "Partial indexing recommended!";
        case 1:
            return "Full indexing needed!";
        default:
            return "No indexing needed!";
    }
}

// The text ends in an open bracket; the caller adds the description and the closing one. An empty
// result leaves the window its own title.
std::string_view titleOf(std::uint8_t type) {
    switch (type) {
        case 1:
            return " Indexing of Forum database [";
        case 2:
            return " Indexing of Mail database [";
        case 3:
            return " Indexing of Newsgroup database [";
        default:
            return {};
    }
}

// Fills the global FOR, from which fixup() and runIndexer() take the index position and the
// counts, so it must have succeeded before either is called.
bool readDatabaseRow() {
    FOR = ForumsBuffer{};
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    return rt::errorCode() == 0;
}

// What the event loop, the indexer run and the closing share. The advice comes from
// WSIndexFixup(), the mode is what INDEXFILE1() is told to do, and result and elapsed are what a
// scheduled run reports at its end.
struct AutoIndexState {
    std::uint8_t advice = 0;
    std::uint8_t mode = 0;
    std::uint8_t taskStep = 0;  // scheduled: 1 start, 2 running, 3 done
    // Stays 2 when the window closes before anything was indexed. Advice 99 makes it 1, and a run
    // replaces it with the result of INDEXFILE1().
    std::uint8_t result = 2;
    std::int32_t elapsed = 0;
    // Set once a time is held, so that a second run in the same window does not replace the first
    // one's.
    bool elapsedKept = false;
};

// The position and count are handed over as copies, so FOR keeps its own values whatever the call
// does to them; the advice goes straight into the state.
void fixup(AutoIndexState& s, std::uint8_t adviseOnly, std::uint8_t force) {
    std::uint32_t position = FOR.LASTMSGID;
    std::uint32_t count = FOR.RECSLASTTIME;
    WSIndexFixup(s.advice, position, count, adviseOnly, force);
}

// Partial can be pressed only for advice 0 or 2, while Full is open for any advice. The Partial
// button relies on this when it uses the advice as its mode.
void showAdvice(AutoIndexState& s) {
    if (s.advice == 0 || s.advice == 2) {
        rt::ENABLE(kAutoPartial);
    } else {
        rt::DISABLE(kAutoPartial);
    }
    rt::ENABLE(kAutoFull);
    if (s.advice == 99) s.result = 1;
    rt::setProp(kAutoAdvice, rt::prop::Text, adviceText(s.advice));
}

// AutoIndexRun.
void runIndexer(AutoIndexState& s) {
    StartStop(1, 1);
    // Stays set until the database row is written and the time is taken; there is no early return
    // in between that would leave it on.
    IndexingInProgress = 1;
    std::int32_t speed = 0;
    // A speed that cannot be read or lies outside 1 to 7 becomes 4.
    if (!Konfig(8, kSpeedItem, speed) || speed < 1 || speed > 7) speed = kDefaultSpeed;
    std::uint32_t position = FOR.LASTMSGID;
    std::uint32_t count = FOR.RECSLASTTIME;
    std::int32_t keyFlag = FOR.WORDLISTINDEXNEEDSUPDATE;
    s.result = INDEXFILE1(s.mode, speed, position, Mem.ForumNumber, Mem.ForumType, keyFlag, count);
    FOR.LASTMSGID = position;
    FOR.RECSLASTTIME = count;
    FOR.WORDLISTINDEXNEEDSUPDATE = keyFlag;
    Mem.WordListIndexNeedsUpdate = keyFlag;

    // Holding the record can refill FOR from the table, so the run's results are set aside here
    // and put back before UppDat() writes them.
    const ForumsBuffer row = FOR;
    if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, {})) {
        FOR = row;
        UppDat(Forums, 2, 7);
    }
    // Put back once more for the case that the row could not be held: FOR then still carries the
    // new position, count and flag.
    FOR = row;
    if (!s.elapsedKept) {
        s.elapsed = StartStop(2, 1);
        s.elapsedKept = true;
    }
    IndexingInProgress = 0;
    // In a scheduled run the next Timer event finds this 3 and closes the window.
    s.taskStep = 3;
}

}  // namespace

void AutoIndex() {
    AutoIndexState s;
    OP_CLOSE(1, TABLE::Forums, TABLE::MsgText);
    AutoIndexLook look;
    // The page comes padded to 2,500 characters; the trailing blanks are cut before it goes into
    // the text box.
    look.instructions = rt::CLIP(GetMenuText(15).view());
    std::int32_t size = 0;
    rt::Str<40> face;
    Konfig(8, 35, size, face);
    look.entryFace = face.str();
    look.entrySize = size;
    std::int32_t color = 0;
    Konfig(8, 23, color);
    look.readOnlyColor = color;

    rt::Window win(AutoIndexWindow(look));
    win.open();
    TmCreate(rt::THREAD(), static_cast<long>(win.id()), "AutoIndex", "", "NotToolsGroup");
    const bool scheduled = Mem.DoTask == 2;
    bool closing = false;

    // AutoIndexClose.
    const auto close = [&] {
        // Several events lead here, and so does the check after the loop. Without this flag the
        // step could be reported twice and the tables closed twice.
        if (closing) return;
        closing = true;
        TmDestroy(rt::THREAD());
        win.setProp(0, rt::prop::Timer, 0);
        // Mem.DoTask is looked at again at closing time: 2 reports the step, 0 posts
        // DatabaseSelected, and any other value does neither.
        if (Mem.DoTask == 2) {
            ReportTaskStep(s.result, s.elapsed);
        } else if (Mem.DoTask == 0) {
            rt::post(EVENT::DatabaseSelected, 0, 1);
        }
        NextTask(14);
        OP_CLOSE(0, TABLE::Forums, TABLE::MsgText);
        win.close();
    };

    // On failure a scheduled run shows no box, which would wait for an answer, and reports result
    // 2 with a time of 0.
    if (!readDatabaseRow()) {
        if (!scheduled)
            rt::MESSAGE("Unable to read forum data!|Indexing not possible now.", "Disk Error",
                        rt::icon::Exclamation);
        close();
    } else {
        const std::string_view head = titleOf(FOR.TYPE);
        if (!head.empty())
            win.setProp(0, rt::prop::Text, std::string(head) + rt::CLIP(Mem.Description.view()) + "]");
        fixup(s, 1, 0);
        showAdvice(s);
        if (scheduled) {
            s.mode = s.advice;
            win.setProp(0, rt::prop::Hide, 1);
            NextTask(12);
            // The run starts from the first Timer event, inside the event loop. taskStep then goes
            // from 1 to 2 while indexing and to 3 when done, and a later Timer event closes the
            // window.
            win.setProp(0, rt::prop::Timer, 1);
            s.taskStep = 1;
        }
    }

    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kAutoPartial:
                        NextTask(12);
                        win.setProp(0, rt::prop::Hide, 1);
                        // The button is enabled only for advice 0 or 2, so the mode is one of
                        // these two.
                        s.mode = s.advice;
                        runIndexer(s);
                        break;
                    case kAutoFull:
                        NextTask(12);
                        s.mode = 1;
                        win.setProp(0, rt::prop::Hide, 1);
                        runIndexer(s);
                        break;
                    case kAutoRecount:
                        // The row is read anew, so the recount starts from what the table holds
                        // now and not from values left in FOR.
                        if (!readDatabaseRow()) {
                            rt::MESSAGE("Unable to read forum data!|Recount not possible now.", "Disk Error",
                                        rt::icon::Exclamation);
                            close();
                            break;
                        }
                        // Set before the recount in both places; a run started afterwards passes
                        // the flag in FOR on to INDEXFILE1().
                        FOR.WORDLISTINDEXNEEDSUPDATE = 1;
                        Mem.WordListIndexNeedsUpdate = 1;
                        fixup(s, 0, 1);
                        showAdvice(s);
                        rt::MESSAGE(adviceText(s.advice), "Recommended Action", rt::icon::Exclamation);
                        break;
                    case kAutoCancel:
                        close();
                        break;
                    default:
                        break;
                }
                break;
            case rt::event::Timer:
                if (s.taskStep == 1) {
                    // With nothing to index the step counts as done: result 1, time 0, and the
                    // indexer is not called. The next Timer event closes the window.
                    if (s.advice == 99) {
                        s.result = 1;
                        s.elapsed = 0;
                        s.elapsedKept = true;
                        s.taskStep = 3;
                    } else {
                        // A Timer event that arrives at step 2 matches neither test, so it can
                        // neither start a second run nor close the window.
                        s.taskStep = 2;
                        runIndexer(s);
                    }
                } else if (s.taskStep == 3) {
                    close();
                }
                break;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) close();
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                close();
                break;
            case EVENT::BringToFront:
                // A hidden window, as in a scheduled run, is not brought up.
                if (!win.prop(0, rt::prop::Hide).on()) rt::input::activate(win.id());
                break;
            default:
                break;
        }
    }
    // If the loop ends without close(), the report and the closing of the tables still take place
    // here.
    if (!closing) close();
}
