// The merge window, which collects the two databases, and the worker window, which runs the merge
// from its timer.

#include <cstring>
#include <mutex>
#include <string>

#include "library/setup/merge_run.h"
#include "library/setup/setup.h"
#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

namespace {

// Held for the whole copy in either direction, so a thread that fetches the block cannot see one
// that another thread has half stored.
std::mutex stashGuard;
MergeParams stash;

}  // namespace

void StashMergeParams(std::uint8_t operation, std::size_t length, void* block) {
    std::lock_guard lock(stashGuard);
    // The smaller size wins: a length of 400 copies 330 bytes and leaves the caller's last 70
    // alone, while a length of 100 touches just the first 100 bytes of the destination.
    const std::size_t n = length < sizeof stash ? length : sizeof stash;
    if (operation == 2) std::memcpy(&stash, block, n);
    if (operation == 3) std::memcpy(block, &stash, n);
}

namespace qy::setup {

// Whether Start may go on: both chosen, two databases, one kind.
bool MergeChoiceValid(const MergeParams& p) {
    // Equal kinds are not enough, because two kinds of 0 are equal as well. Source 5 and target 9,
    // both of kind 2, pass; source 5 with target 5 fails, and so does kind 2 with kind 3.
    return p.SAVEFFORUMNO != 0 && p.SAVETFORUMNO != 0 && p.SAVEFFORUMNO != p.SAVETFORUMNO &&
           p.TYPEFROM == p.TYPETO && p.TYPEFROM != 0;
}

namespace {

// MergeMeny and MergeIt both fetch and store their place under this pair, so a place stored by one
// window is the one the other fetches next.
constexpr std::uint8_t kPlaceSet = 2;
constexpr std::uint8_t kPlaceSlot = 3;

// Values start at 1 because 0 addresses the window itself in setProp. MergeMeny names kMgLogo and
// kMgAbort, the first and last values, when it disables or enables its controls, so a new control
// belongs between them.
enum MergeControl {
    kMgLogo = 1,
    kMgInstrGroup,
    kMgInstr,
    kMgSourceGroup,
    kMgSource,
    kMgSourceLookup,
    kMgTargetGroup,
    kMgTarget,
    kMgTargetLookup,
    kMgStart,
    kMgAbort,
};

// kMiImportedPrompt and kMiImported have to stay neighbours: they are passed as a pair when the
// line is disabled and enabled. kMiProgress is a reserved number with no control in MergeItWindow.
enum MergeItControl {
    kMiLogo = 1,
    kMiHeading,
    kMiFromPrompt,
    kMiFrom,
    kMiToPrompt,
    kMiTo,
    kMiExistingPrompt,
    kMiExisting,
    kMiSkippedPrompt,
    kMiSkipped,
    kMiConvertedPrompt,
    kMiConverted,
    kMiImportedPrompt,
    kMiImported,
    kMiProgress,
    kMiAbort,
    kMiCaption,
};

// WorkerView::progressRange creates the progress bar at run time and sets these four values on it
// one by one.
constexpr rt::Rect kProgressAt{74, 128, 220, 10};

// A blank face leaves the control's font untouched, and the size is then ignored too.
void entryFont(rt::ControlDesc& c) {
    std::int32_t size = 0;
    rt::Str<40> face;
    Konfig(8, 35, size, face);
    if (!face.clipped().empty()) c.font(face.clipped(), size);
}

// The controls are bound to the caller's `p` and `instructions`, so both must outlive the window;
// MergeMeny declares them before it.
rt::WindowDesc mergeWindow(MergeParams& p, rt::Str<2500>& instructions) {
    using namespace rt::build;
    rt::ControlDesc source =
        entry(kMgSource, {80, 100, 190, 11}, "@s100").use(p.FORUMFROM).tip("Enter name of Source Forum");
    rt::ControlDesc target =
        entry(kMgTarget, {80, 130, 190, 11}, "@s100").use(p.FORUMTO).tip("Enter name of Target Forum");
    entryFont(source);
    entryFont(target);
    // Start and Abort occupy the same rectangle, with Abort hidden at first. startMerge swaps
    // them, so they must not be visible together.
    return window(" Merge databases", {0, 0, 300, 170})
        .system()
        .help("~Merging_databases")
        .add(image(kMgLogo, "~Quillery", {4, 6, 64, 64}))
        .add(group(kMgInstrGroup, " Instructions for database merging ", {74, 4, 220, 82})
                 .boxed()
                 .add(textBox(kMgInstr, {80, 14, 208, 68}).readOnly().vscroll().use(instructions)))
        .add(group(kMgSourceGroup, " Merge this database ... ", {74, 90, 220, 26})
                 .boxed()
                 .add(std::move(source))
                 .add(button(kMgSourceLookup, "...", {274, 99, 14, 13}).tip("Look up Forum name")))
        .add(group(kMgTargetGroup, " ... into this database:", {74, 120, 220, 26})
                 .boxed()
                 .add(std::move(target))
                 .add(button(kMgTargetLookup, "...", {274, 129, 14, 13}).tip("Look up Forum name")))
        .add(button(kMgStart, "S&tart", {244, 152, 50, 14}))
        .add(button(kMgAbort, "Abort", {244, 152, 50, 14}).tip("Quit the Import Wizard").hide());
}

}  // namespace

// The fields are bound to MergeFromField, MergeToField and MergeCounters rather than to data
// passed in, so new values appear when the window is redisplayed.
rt::WindowDesc MergeItWindow() {
    using namespace rt::build;
    std::int32_t readOnlyColor = 0;
    Konfig(8, 23, readOnlyColor);
    const auto field = [&](int feq, rt::Rect at, rt::UseVar var, std::string_view picture) {
        rt::ControlDesc c = entry(feq, at, picture).use(var).readOnly();
        entryFont(c);
        // A setting of 0 or below keeps the control's default colour.
        if (readOnlyColor > 0) c.color(readOnlyColor);
        return c;
    };
    return window(" Merging databases", {0, 0, 300, 166})
        .system()
        .help("~Merging_databases")
        .add(image(kMiLogo, "~Quillery", {4, 6, 64, 64}))
        .add(
            string(kMiHeading, "Database Merging", {74, 4, 220, 12}).set(rt::prop::FontStyle, rt::font::Bold))
        .add(prompt(kMiFromPrompt, " Converting from: ", {74, 20, 220, 10}))
        .add(field(kMiFrom, {74, 30, 220, 11}, MergeFromField, "@s100"))
        .add(prompt(kMiToPrompt, " Converting to: ", {74, 44, 220, 10}))
        .add(field(kMiTo, {74, 54, 220, 11}, MergeToField, "@s100"))
        .add(prompt(kMiExistingPrompt, "Existing messages in database:", {74, 72, 120, 10}))
        .add(field(kMiExisting, {200, 71, 40, 11}, MergeCounters.existing, "@n6"))
        .add(prompt(kMiSkippedPrompt, "Messages skipped:", {74, 86, 120, 10}))
        .add(field(kMiSkipped, {200, 85, 40, 11}, MergeCounters.skipped, "@n6"))
        .add(prompt(kMiConvertedPrompt, "Messages converted:", {74, 100, 120, 10}))
        .add(field(kMiConverted, {200, 99, 40, 11}, MergeCounters.converted, "@n6"))
        .add(prompt(kMiImportedPrompt, "New messages imported:", {74, 114, 120, 10}))
        .add(field(kMiImported, {200, 113, 40, 11}, MergeCounters.imported, "@n6"))
        .add(string(kMiCaption, "", {74, 140, 160, 10}))
        .add(button(kMiAbort, "Abort", {244, 146, 50, 14}));
}

namespace {

// Lets MergeRun report to the window without knowing its control numbers. It holds a reference, so
// the window must live longer than the view.
class WorkerView final : public MergeView {
  public:
    explicit WorkerView(rt::Window& win) : win_(win) {}
    void caption(std::string_view text) override { win_.setProp(kMiCaption, rt::prop::Text, text); }
    void prompts(std::string_view from, std::string_view to) override {
        win_.setProp(kMiFromPrompt, rt::prop::Text, from);
        win_.setProp(kMiToPrompt, rt::prop::Text, to);
    }
    void enableImported() override { rt::ENABLE(win_.id(), kMiImportedPrompt, kMiImported); }
    void redisplay() override {
        // Nothing is drawn while the window is iconized; the merge itself goes on.
        if (!win_.prop(0, rt::prop::Iconize).on()) rt::DISPLAY();
    }
    // Replaces the bar instead of adjusting it, so each call starts again from 0 with its own
    // upper limit. A created control has no place from the window description, hence the position
    // and size; it is shown last, once fully set up.
    void progressRange(long high) override {
        rt::DESTROY(kMiProgress);
        rt::CREATE(kMiProgress, rt::ControlKind::Progress);
        win_.setProp(kMiProgress, rt::prop::Xpos, kProgressAt.x);
        win_.setProp(kMiProgress, rt::prop::Ypos, kProgressAt.y);
        win_.setProp(kMiProgress, rt::prop::Width, kProgressAt.w);
        win_.setProp(kMiProgress, rt::prop::Height, kProgressAt.h);
        win_.setProp(kMiProgress, rt::prop::RangeLow, 0);
        win_.setProp(kMiProgress, rt::prop::RangeHigh, high);
        win_.setProp(kMiProgress, rt::prop::Value, 0);
        rt::UNHIDE(kMiProgress);
    }
    void progressValue(long value) override { win_.setProp(kMiProgress, rt::prop::Value, value); }

  private:
    rt::Window& win_;
};

// MergeMeny registers itself under this name when it opens. An id of 0 means it is not registered,
// and the event is then dropped.
void postToMergeMeny(int event) {
    if (const long window = TmGetId("MergeMeny")) rt::post(event, 0, static_cast<int>(window));
}

}  // namespace

}  // namespace qy::setup

// Runs the merge in small steps between window events. OpenWindow opens the source and starts the
// timer, each tick takes one step, and each outcome goes through `end`, which posts CloseDown to
// leave the loop. The window, view and run are declared in the order they depend on each other, so
// they are destroyed in reverse.
void MergeIt() {
    using namespace qy::setup;
    rt::Window win(MergeItWindow());
    WorkerView view(win);
    MergeRun run(view);
    run.start();
    win.open();
    qy::tables::fetchWindowPlace(win, kPlaceSet, kPlaceSlot, false);
    // The imported count stays greyed until the run calls enableImported.
    rt::DISABLE(win.id(), kMiImportedPrompt, kMiImported);
    rt::SELECT(kMiAbort);
    const auto timer = [&win](long period) { win.setProp(0, rt::prop::Timer, period); };
    timer(0);
    bool ending = false;
    // The merge window hears once how the worker ended.
    const auto end = [&](bool finished) {
        // Several endings can be queued together, such as a close request behind a failed step.
        // The first one decides the result and the later ones do nothing.
        if (ending) return;
        ending = true;
        timer(0);
        run.close();
        // After a finished merge the merge window is told to close; otherwise WorkerDone brings it
        // back into view.
        postToMergeMeny(finished ? rt::event::CloseWindow : EVENT::WorkerDone);
        // Posted rather than closing here, so that storing the place and closing the window happen
        // in the CloseDown case.
        rt::post(rt::event::CloseDown);
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                // This registration in "ImportGroup" is what makes startMerge refuse a second run
                // and makes MergeMeny wait before it closes.
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "MergeIt", "", "ImportGroup");
                if (run.openSource() == MergeResult::Failed) {
                    end(false);
                    break;
                }
                timer(1);
                break;
            case rt::event::Timer:
                // A tick may already be queued when the timer is stopped, and it must not step a
                // run that has been closed.
                if (ending) break;
                switch (run.step()) {
                    // The timer keeps running, so the next tick takes the next step and an Abort
                    // click can be handled in between.
                    case MergeResult::More:
                        break;
                    case MergeResult::Finished:
                        end(true);
                        break;
                    case MergeResult::Failed:
                        end(false);
                        break;
                }
                break;
            case rt::event::Accepted:
                // `ending` is tested first, so a closed run is not asked. When abortRequested
                // returns false, the merge carries on.
                if (rt::FIELD() == kMiAbort && !ending && run.abortRequested()) end(false);
                break;
            // Unlike the Abort button, these end the merge without asking the run.
            case rt::event::CloseWindow:
            case EVENT::MenuAction:
                end(false);
                break;
            case rt::event::CloseDown:
                timer(0);
                qy::tables::storeWindowPlace(win, kPlaceSet, kPlaceSlot);
                win.close();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            default:
                break;
        }
    }
    // Covers a CloseDown that arrived without passing through `end`. After a normal ending this is
    // the second call, so close must tolerate being repeated.
    run.close();
    TmDestroy(rt::THREAD());
}

// Control passes to the worker and back through events: startMerge hides this window and starts
// MergeIt, which answers with CloseWindow after success or WorkerDone otherwise. Closing goes
// through MenuAction, which holds the window open while "ImportGroup" still has tasks.
void MergeMeny() {
    using namespace qy::setup;
    GlobalRequest = GlobalResponse = 0;
    OP_CLOSE(1, TABLE::Forums);
    MergeParams p;
    rt::Str<2500> instructions = GetMenuText(8);
    rt::Window win(mergeWindow(p, instructions));
    win.open();
    qy::tables::fetchWindowPlace(win, kPlaceSet, kPlaceSlot, false);
    bool started = false;  // Start raised the open-job count
    bool closing = false;

    // Clears the whole side when the lookup returns 0, so an id never stays behind without its
    // name and kind. A target is compared with the source's kind, so the source comes first: with
    // TYPEFROM still 0, a target of kind 2 is refused. A source changed later is not compared
    // here; MergeChoiceValid does that at Start.
    const auto choose = [&](bool target, std::uint8_t alwaysList) {
        std::uint32_t& id = target ? p.SAVETFORUMNO : p.SAVEFFORUMNO;
        rt::Str<100>& name = target ? p.FORUMTO : p.FORUMFROM;
        std::uint8_t& kind = target ? p.TYPETO : p.TYPEFROM;
        const int entryFeq = target ? kMgTarget : kMgSource;
        if (ForumLup(id, name, 0, alwaysList, kind) == 0) {
            id = 0;
            name = "";
            kind = 0;
            (target ? p.ADDRESSTO : p.ADDRESSFROM) = "";
            rt::SELECT(entryFeq);
        } else if (target && p.TYPETO != p.TYPEFROM) {
            id = 0;
            name = "";
            kind = 0;
            rt::MESSAGE(
                "You cannot merge different kinds of databases - they both will have to be either Mail, "
                "Forum or Newsgroup!",
                "Illegal selection!", rt::icon::Asterisk);
            rt::SELECT(entryFeq);
        }
        rt::DISPLAY(entryFeq);
    };

    const auto startMerge = [&] {
        // An import shares the temporary tables and the active-database globals.
        rt::Queue<TmQueueRow> rows;
        if (!MergeChoiceValid(p) || TmQuery(rows, "", "", "ImportGroup") != 0) {
            rt::BEEP();
            rt::SELECT(kMgStart);
            return;
        }
        // Raised once however often Start succeeds, because the exit lowers it once.
        if (!started) NextTask(12);
        started = true;
        // Kind 2 has its address read from Forums by ID. If that read fails, ADDRESSTO keeps what
        // it held.
        if (p.TYPETO == 2) {
            FOR = ForumsBuffer{};
            FOR.ID = p.SAVETFORUMNO;
            Forums.get(ForumsBuffer::ForumKey);
            if (rt::errorCode() == 0) p.ADDRESSTO = FOR.MAILADDRESS;
        } else {
            p.ADDRESSTO = "";
        }
        // Must come before rt::start, since the worker gets its parameters from this copy and not
        // from `p`.
        StashMergeParams(2, sizeof p, &p);
        rt::DISABLE(win.id(), kMgLogo, kMgAbort);
        win.setProp(0, rt::prop::Hide, 1);
        rt::start(MergeIt, 50'000);
        rt::HIDE(kMgStart);
        rt::UNHIDE(kMgAbort);
    };

    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "MergeMeny", "", "NotToolsGroup");
                break;
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kMgSource:
                    case kMgSourceLookup:
                    case kMgTarget:
                    case kMgTargetLookup: {
                        const int f = rt::FIELD();
                        // The "..." buttons pass alwaysList as 1, a name accepted in the entry
                        // passes 0.
                        choose(f == kMgTarget || f == kMgTargetLookup,
                               f == kMgSourceLookup || f == kMgTargetLookup);
                        break;
                    }
                    case kMgStart:
                        startMerge();
                        break;
                    case kMgAbort:
                        rt::requestClose(rt::THREAD());
                        break;
                    default:
                        break;
                }
                break;
            // Start stays hidden, so after a stopped merge the window offers Abort and not another
            // run.
            case EVENT::WorkerDone:
                rt::ENABLE(win.id(), kMgLogo, kMgAbort);
                rt::HIDE(kMgStart);
                win.setProp(0, rt::prop::Hide, 0);
                break;
            case rt::event::CloseWindow:
                // Keeps a repeated close request from posting the two events again.
                if (closing) break;
                closing = true;
                rt::post(EVENT::MenuAction);
                rt::post(EVENT::CloseDatabase, 0, 1);
                break;
            case EVENT::MenuAction: {
                rt::Queue<TmQueueRow> rows;
                // While a worker is registered, this asks the group to end and posts CloseDown,
                // which posts MenuAction again. The cycle repeats until the group is empty, and
                // then the window closes.
                if (TmQuery(rows, "", "", "ImportGroup") != 0) {
                    TmDestroyGroup("ImportGroup");
                    rt::post(rt::event::CloseDown);
                    break;
                }
                qy::tables::storeWindowPlace(win, kPlaceSet, kPlaceSlot);
                win.close();
                break;
            }
            case rt::event::CloseDown:
                rt::post(EVENT::MenuAction);
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            default:
                break;
        }
    }
    TmDestroy(rt::THREAD());
    // Balances the NextTask(12) of startMerge; a window closed without a start has nothing to
    // lower.
    if (started) NextTask(14);
    OP_CLOSE(0, TABLE::Forums);
}
