// INDEXFILE1: the indexer's progress window, whose timer drives the indexer's steps.

#include <string>

#include "library/tables/globals.h"
#include "library/wordindex/index_run.h"
#include "library/wordindex/index_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

namespace {

using namespace qy::wordindex;

// Status texts longer than this are cut to their first 45 characters before they reach the window.
constexpr std::size_t kStatusWidth = 45;

// What the run shows, in the progress window while it is open.
class WindowView : public IndexView {
  public:
    explicit WindowView(rt::Window& win) : win_(win) {}

    // The run can report after the window has closed, as finish() does when the loop has ended
    // with the run still going; the isOpen() test here and in the other methods drops such calls.
    void status(std::string_view text) override {
        if (!win_.isOpen()) return;
        win_.setProp(kIdxStatus, rt::prop::Text, text.substr(0, kStatusWidth));
    }
    void caption(bool shown) override {
        if (!win_.isOpen()) return;
        win_.setProp(kIdxCaption, rt::prop::Hide, shown ? 0 : 1);
    }
    void counters(bool shown) override {
        if (!win_.isOpen()) return;
        for (int feq : {kIdxRead, kIdxOutOf, kIdxRange}) win_.setProp(feq, rt::prop::Hide, shown ? 0 : 1);
    }
    void redisplay(long read, long range) override {
        if (!win_.isOpen()) return;
        win_.setProp(kIdxRead, rt::prop::Text, std::to_string(read));
        // A resumed run can have a range below 0, when the table holds fewer texts than were
        // indexed before; the window then shows 0.
        win_.setProp(kIdxRange, rt::prop::Text, std::to_string(range < 0 ? 0 : range));
    }
    void progress(int percent) override {
        if (!win_.isOpen()) return;
        win_.setProp(kIdxProgress, rt::prop::Value, static_cast<long>(percent));
    }
    void breakEnabled(bool enabled) override {
        if (!win_.isOpen()) return;
        win_.setProp(kIdxBreak, rt::prop::Disable, enabled ? 0 : 1);
    }

  private:
    rt::Window& win_;
};

}  // namespace

// Result 1 can only come from run.finish(); refused settings and a declined full index give 2.
// lastMsgId, keyFlag and recsLastTime go to IndexRun by reference, so the run changes the caller's
// values directly.
std::uint8_t INDEXFILE1(std::uint8_t mode, std::int32_t slice, std::uint32_t& lastMsgId,
                        std::uint32_t /*database*/, std::uint8_t databaseType, std::int32_t& keyFlag,
                        std::uint32_t& recsLastTime) {
    rt::Window win(IndexingWindow(IndexingTitle(Mem.Description.view(), Mem.DoTask != 0)));
    WindowView view(win);
    IndexRun run(view, mode, slice, lastMsgId, databaseType, keyFlag, recsLastTime);
    if (!run.readSettings()) return 2;

    std::uint8_t result = 2;
    bool running = false;
    // Clearing `running` keeps a later event, or the check below the loop, from calling finish() a
    // second time.
    const auto end = [&] {
        if (running) result = run.finish();
        running = false;
        win.close();
    };
    win.open();
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                if (!run.open()) {
                    win.close();
                    break;
                }
                // Timer ticks before this are ignored, so step() never works on tables that open()
                // has not opened.
                running = true;
                break;
            case rt::event::Timer:
                if (running && run.step() == StepResult::Finished) end();
                break;
            case rt::event::Accepted:
                if (rt::FIELD() == kIdxBreak && run.breakRequested()) end();
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                // A close request counts as Break: never in the middle of a flush or a rewrite.
                if (!running || run.breakRequested()) end();
                break;
            default:
                break;
        }
    }
    // `running` is still set here when the loop ended without end(); finish() then still has to
    // flush, hand back the resume point and close the tables.
    if (running) result = run.finish();
    // Its own window is closed: the request closes the caller's.
    rt::post(rt::event::CloseWindow, 0, rt::THREAD());
    return result;
}
