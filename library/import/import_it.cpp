// The import window: it runs the import process from its timer and shows its progress.

#include <string>

#include "library/import/import.h"
#include "library/import/import_it_window.h"
#include "library/import/import_run.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/window_pos.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

ImportCountersGroup ImportCounters;
rt::Str<254> ImportFileField;
rt::Str<100> ImportTargetField;

namespace qy::import {

namespace {

constexpr std::uint8_t kWindowSlot = 17;

// What the run shows, put into the window's model.
class WindowView final : public ImportView {
  public:
    explicit WindowView(rt::Window& win) : win_(win) {}

    void caption(std::string_view text) override {
        if (win_.prop(kImpCaption, rt::prop::Text).text() != text)
            win_.setProp(kImpCaption, rt::prop::Text, text);
    }
    void prompts(std::string_view file, std::string_view target) override {
        win_.setProp(kImpFilePrompt, rt::prop::Text, file);
        win_.setProp(kImpTargetPrompt, rt::prop::Text, target);
    }
    void enableCounters() override { rt::ENABLE(win_.id(), kImpExistingPrompt, kImpImported); }
    void redisplay() override {
        if (!win_.prop(0, rt::prop::Iconize).on()) rt::DISPLAY();
    }
    void progressRange(long high) override {
        // The bar is made again, so that its old range and position go with it.
        rt::DESTROY(kImpProgress);
        rt::CREATE(kImpProgress, rt::ControlKind::Progress);
        win_.setProp(kImpProgress, rt::prop::Xpos, kImpProgressAt.x);
        win_.setProp(kImpProgress, rt::prop::Ypos, kImpProgressAt.y);
        win_.setProp(kImpProgress, rt::prop::Width, kImpProgressAt.w);
        win_.setProp(kImpProgress, rt::prop::Height, kImpProgressAt.h);
        win_.setProp(kImpProgress, rt::prop::RangeLow, 0);
        win_.setProp(kImpProgress, rt::prop::RangeHigh, high);
        win_.setProp(kImpProgress, rt::prop::Value, 0);
        rt::UNHIDE(kImpProgress);
    }
    void progressValue(long value) override { win_.setProp(kImpProgress, rt::prop::Value, value); }

  private:
    rt::Window& win_;
};

void setTimer(rt::Window& win, long period) { win.setProp(0, rt::prop::Timer, period); }

}  // namespace

}  // namespace qy::import

void ImportIt() {
    using namespace qy::import;
    rt::Window win(ImportItWindow());
    WindowView view(win);
    ImportRun run(view);
    run.start();

    win.open();
    if (Mem.DoTask != 0) win.setProp(0, rt::prop::Text, "Scheduled import");
    qy::tables::fetchWindowPlace(win, 1, kWindowSlot, false);
    win.setProp(kImpHeading, rt::prop::Text, rt::CLIP(ImpFileType.view()) + " Import Processing");
    rt::DISABLE(win.id(), kImpExistingPrompt, kImpExisting);
    rt::DISABLE(win.id(), kImpImportedPrompt, kImpImported);
    rt::SELECT(kImpAbort);
    setTimer(win, 0);
    view.progressRange(32'767);

    bool focused = false;
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "ImportIt", "", "ImportGroup");
                setTimer(win, 1);
                view.caption("Pre-import message conversion");
                break;
            case rt::event::Timer:
                switch (run.step()) {
                    case StepResult::More:
                        break;
                    case StepResult::Finished:
                        setTimer(win, 0);
                        break;
                    case StepResult::Aborted:
                        setTimer(win, 0);
                        win.close();
                        break;
                }
                break;
            case rt::event::Accepted:
                if (rt::FIELD() == kImpAbort && run.abortRequested()) {
                    setTimer(win, 0);
                    rt::post(EVENT::MenuAction);
                }
                break;
            case rt::event::CloseWindow:
            case EVENT::MenuAction:
                run.closeRequested();
                setTimer(win, 0);
                rt::post(rt::event::CloseDown);
                break;
            case rt::event::CloseDown:
                qy::tables::storeWindowPlace(win, 1, kWindowSlot);
                setTimer(win, 0);
                win.close();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::GainFocus:
                if (focused) {
                    rt::post(EVENT::Refocus);
                } else {
                    view.redisplay();
                }
                focused = true;
                break;
            case EVENT::Refocus:
                view.redisplay();
                break;
            default:
                break;
        }
    }
    run.close();
    TmDestroy(rt::THREAD());
}
